// The CIF import and bond-valence sums through the job: CIFs written by
// cctbx imported, the job run by a test tool in Vark_Nel's place that
// computes the library's sums, and the sums compared with a script's
// (tests/data/gen_references.py). BV_PERTURB_REFERENCE=bvs or =cell
// perturbs a reference, so that a run shows each comparison failing on it.
#include <cmath>
#include <cstdlib>
#include <map>

#include "calculators/bond_valence_job/tests/bv_fixture.h"

namespace {

using namespace bv_test;
constexpr int D = 101;

bool perturbed(const char* what) {
  const char* v = std::getenv("BV_PERTURB_REFERENCE");
  return v != nullptr && std::string(v) == what;
}

fs::path data(const char* name) { return fs::path(QV_BV_DATA) / name; }

class Import : public Scratch {};

TEST_F(Import, LiFePO4BecomesAJobEqualToCctbxs) {
  fs::create_directories("data");
  fs::copy_file(data("LiFePO4.cif"), "data/LiFePO4.cif");
  auto& s = script();
  s.command(40013).answer_file((dir / "data" / "LiFePO4.cif").string());
  s.expect_text(D, 1002, "LiFePO4_cfl").expect_text(D, 1004, "CFL-file imported from CIF-file:LiFePO4.cif");
  s.expect_check(D, 1009, true).expect_text(D, 1014, " 3.200 0.000").expect_rows(D, 1013, 6);
  s.expect_text(D, 1022, (dir / "data").string());
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("chooser open \"Vark_Nel GUI-Interface\""));
  const std::string cfl = read_file(dir / "data" / "LiFePO4_cfl.cfl");
  EXPECT_EQ(cfl.rfind("Title   CFL-file imported from CIF-file:LiFePO4.cif\n", 0), 0u) << cfl;
  EXPECT_NE(cfl.find("\nDISTANCE\nDMAX   3.200  0.000\n"), std::string::npos) << cfl;
  EXPECT_EQ(cfl.find("TITLE"), std::string::npos) << cfl;  // no title of the library's own

  const auto& j = bj::Bond_Valence_Job;
  std::istringstream ref(read_file(data("lifepo4_reference.txt")));
  std::string tag;
  double cell[6];
  ref >> tag >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> cell[4] >> cell[5];
  if (perturbed("cell")) cell[1] += 2e-4;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(j.Cell.Lengths[k], cell[k], 1e-4);
    EXPECT_NEAR(j.Cell.Angles[k], cell[k + 3], 1e-4);
  }
  int order = 0;
  ref >> tag >> order;
  EXPECT_EQ(j.Group.Multiplicity, order);
  EXPECT_EQ(j.Group.Number, 62);
  int n = 0;
  std::string label;
  double x, y, z;
  while (ref >> tag >> label >> x >> y >> z) {
    ASSERT_LT(n, j.Atoms.N_Atoms);
    const auto& a = j.Atoms.Atoms[static_cast<std::size_t>(n++)];
    EXPECT_EQ(a.Label.trimmed(), label);
    EXPECT_NEAR(a.X[0], x, 1e-4) << label;
    EXPECT_NEAR(a.X[1], y, 1e-4) << label;
    EXPECT_NEAR(a.X[2], z, 1e-4) << label;
  }
  EXPECT_EQ(n, 6);
  EXPECT_EQ(j.Atoms.N_Atoms, 6);
}

// An import over an earlier one asks first: No imports nothing and leaves
// the earlier file, Yes replaces it.
TEST_F(Import, ASecondImportAsksBeforeReplacingAndAFailedOneLoadsTheJobBesideIt) {
  fs::copy_file(data("LiFePO4.cif"), "LiFePO4.cif");
  write_file("LiFePO4_cfl.cfl", "an older import\n");
  write_file("x.cif", "data_x\n_cell.length_a 5\n");
  write_file("x.cfl", Rutile_Structure);
  auto& s = script();
  const char* question = "LiFePO4_cfl.cfl already exists. Do you want to replace it?";
  s.command(40013).answer_file("LiFePO4.cif").expect_box("Vark_Nel GUI-Interface", question).answer_box(2);
  s.expect_text(D, 1002, "");
  s.command(40013).answer_file("LiFePO4.cif").expect_box("Vark_Nel GUI-Interface", question).answer_box(1);
  s.expect_text(D, 1002, "LiFePO4_cfl");
  s.command(40013).answer_file("x.cif").expect_box("Error Message").answer_box(1);
  s.expect_text(D, 1002, "x").expect_text(D, 1004, "Rutile TiO2");
  s.command(40013).cancel_file().expect_text(D, 1002, "x");
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file("LiFePO4_cfl.cfl").rfind("Title   CFL-file imported from CIF-file:LiFePO4.cif\n", 0), 0u);
  EXPECT_FALSE(fs::exists("x_cfl.cfl"));
}

TEST_F(Import, ACifNamedInCapitalsIsReadByItsOwnName) {
  fs::copy_file(data("LiFePO4.cif"), "X.CIF");
  auto& s = script();
  s.command(40013).answer_file("X.CIF").expect_text(D, 1002, "X_cfl").expect_rows(D, 1013, 6);
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file("X_cfl.cfl").rfind("Title   CFL-file imported from CIF-file:X.CIF\n", 0), 0u);
}

// The sums of the reference file: per structure its BVPARM lines and, per
// site, the sum and the sum with the first pair's R0 raised by 0.05.
struct Bvs_Case {
  std::string name;
  std::vector<std::string> bvparm;
  std::vector<std::string> labels;
  std::vector<double> sums, shifted;
};

std::vector<Bvs_Case> bvs_cases() {
  std::istringstream in(read_file(data("bvs_reference.txt")));
  std::string line;
  std::vector<Bvs_Case> out;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "case") {
      out.emplace_back();
      w >> out.back().name;
    } else if (tag == "bvparm") {
      out.back().bvparm.push_back(line.substr(7));
    } else if (tag == "site") {
      std::string label;
      double v, s;
      w >> label >> v >> s;
      out.back().labels.push_back(label);
      out.back().sums.push_back(perturbed("bvs") ? v + 2e-3 : v);
      out.back().shifted.push_back(s);
    }
  }
  return out;
}

// The sums of <code>_sum.bvs by label: the number before the last "(" of
// an atom line ("Ti1  6.00  1.9592(   0)  0.573  4.000  4.067(  0)").
std::map<std::string, double> summary_sums(const fs::path& file) {
  std::map<std::string, double> out;
  std::istringstream in(read_file(file));
  std::string line;
  while (std::getline(in, line)) {
    const auto open = line.rfind('(');
    if (open == std::string::npos || line.find("=>") != std::string::npos) continue;
    const auto start = line.find_last_of(' ', open);
    std::istringstream w(line);
    std::string label;
    w >> label;
    char* end = nullptr;
    const std::string number = line.substr(start + 1, open - start - 1);
    const double v = std::strtod(number.c_str(), &end);
    if (!label.empty() && end && *end == '\0' && !number.empty()) out[label] = v;
  }
  return out;
}

TEST_F(Import, BondValenceSumsThroughTheJobAgreeWithTheScript) {
  fs::create_directories(dir / "bin");
  fs::copy_file(QV_FAKE_VARK_NEL, dir / "bin" / "vark_nel");
  setenv("PATH", (dir / "bin").c_str(), 1);
  const auto cases = bvs_cases();
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(data((c.name + ".cif").c_str()), c.name + ".cif");
    const std::string code = c.name + "_cfl";
    // Import, distances, Dmax 3.2 and a tolerance on the radii that lets
    // Dmax alone choose the neighbours, the pairs' lines, Run.
    h.reset();
    h = std::make_unique<qv::guikit_session::test::Harness>(bj::Bond_Valence_Resources());
    h->set_runner(qv::guikit::Runner_Mode::Spawn);
    set_arguments({});
    auto& s = script();
    s.command(40013).answer_file(c.name + ".cif");
    s.check(D, 1009, true).set_text(D, 1014, "3.2 0.0").set_text(D, 1016, "100");
    s.set_int(D, 1025, static_cast<int>(c.bvparm.size()));
    for (std::size_t k = 0; k < c.bvparm.size(); ++k) s.set_cell(D, 1015, 1, static_cast<int>(k + 1), c.bvparm[k]);
    s.command(40002).close(60001);
    s.command(40004);
    EXPECT_EQ(run(), 0);
    passed();
    const auto plain = summary_sums(code + "_sum.bvs");
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      ASSERT_TRUE(plain.count(c.labels[k])) << read_file(code + "_sum.bvs") << read_file(code + ".cfl");
      EXPECT_NEAR(plain.at(c.labels[k]), c.sums[k], 1e-3) << c.labels[k];
    }
    // The job again, with the first pair's R0 raised: the sums move as the
    // script predicts.
    std::istringstream w(c.bvparm[0]);
    std::string cation, anion;
    double r0 = 0, b = 0;
    w >> cation >> anion >> r0 >> b;
    char raised[80];
    std::snprintf(raised, sizeof raised, "%s %s %.3f %.3f", cation.c_str(), anion.c_str(), r0 + 0.05, b);
    h.reset();
    h = std::make_unique<qv::guikit_session::test::Harness>(bj::Bond_Valence_Resources());
    h->set_runner(qv::guikit::Runner_Mode::Spawn);
    set_arguments({code + ".cfl"});
    auto& t = script();
    t.expect_cell(D, 1015, 1, 1, c.bvparm[0]).set_cell(D, 1015, 1, 1, raised);
    t.command(40002).close(60001).command(40004);
    EXPECT_EQ(run(), 0);
    passed();
    const auto moved = summary_sums(code + "_sum.bvs");
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      ASSERT_TRUE(moved.count(c.labels[k])) << read_file(code + "_sum.bvs");
      EXPECT_NEAR(moved.at(c.labels[k]), c.shifted[k], 1e-3) << c.labels[k];
    }
  }
}

}  // namespace
