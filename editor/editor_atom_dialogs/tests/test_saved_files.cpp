// Jobs loaded, edited in an atoms dialog and saved, read back by the
// refinement program's reader: after OK without a change the tables equal
// those of the original file (but for the normalisations listed), and after
// one change they differ by exactly that change.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "editor/editor_atom_dialogs/tests/atom_fixture.h"
#include "editor/editor_atom_dialogs/tests/saved_job.h"

using namespace atoms_test;
namespace fs = std::filesystem;

namespace {

const fs::path Phases = fs::path(QV_SOURCE_DIR) / "refinement/control_file/tests/data/phases";

struct Saved_Case {
  const char* name;
  const char* fixture;
  int phase;
  void (*open)(int phase);
  std::string unchanged;  // the script of OK without a change
  std::string change;     // the script of one change and OK
  // The keys of the refinement's dump that the change changes, as a
  // pattern over the whole key.
  std::string changed_keys;
  // What a save of this job normalises besides the common list: keys whose
  // values may differ, and how far the numbers of the rest may move (the
  // decimals the writer gives them).
  std::string normal_keys = "";
  double tolerance = 0.0;
};

// What OK and a save change by design, whatever the dialog did: the
// anisotropic atom's Biso, shown 0 and read-only in the nuclear dialogs, is
// stored 0 (the dump leaves zero values out).

// The count of refined parameters on the file's line is the numbering's.
bool normalisation(const std::string& difference) {
  static const std::regex anisotropic_biso(R"(phase1\.atom2\.v4: 0\.400000006 -> \(none\))");
  static const std::regex count(R"(Number_Of_Refined_Parameters: .*)");
  return std::regex_match(difference, anisotropic_biso) || std::regex_match(difference, count);
}

bool close_numbers(const std::string& d, double tolerance) {
  const std::size_t colon = d.find(": "), arrow = d.find(" -> ");
  if (tolerance <= 0.0 || colon == std::string::npos || arrow == std::string::npos) return false;
  const std::string a = d.substr(colon + 2, arrow - colon - 2), b = d.substr(arrow + 4);
  char* end = nullptr;
  const double x = a == "(none)" ? 0.0 : std::strtod(a.c_str(), &end);
  if (a != "(none)" && (end == nullptr || *end != '\0')) return false;
  const double y = b == "(none)" ? 0.0 : std::strtod(b.c_str(), &end);
  if (b != "(none)" && (end == nullptr || *end != '\0')) return false;
  return std::fabs(x - y) <= tolerance;
}

std::vector<std::string> cases_differences(const saved_job::Dump& a, const saved_job::Dump& b, const std::string& normal_keys = "",
                                           double tolerance = 0.0) {
  const std::regex keys(normal_keys.empty() ? std::string("$^") : normal_keys);
  std::vector<std::string> v;
  for (const auto& d : saved_job::differences(a, b))
    if (!normalisation(d) && !std::regex_match(d.substr(0, d.find(':')), keys) && !close_numbers(d, tolerance))
      v.push_back(d);
  return v;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += "  " + x + "\n";
  return s;
}

class Saved : public Atoms {
 protected:
  fs::path place(const Saved_Case& k) {
    const fs::path dir = fs::current_path() / "scratch_saved" / k.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* ext : {".pcr", ".dat"}) {
      const fs::path from = Phases / (std::string(k.fixture) + ext);
      if (fs::exists(from)) fs::copy_file(from, dir / (std::string(k.fixture) + ext));
    }
    const fs::path pcr = dir / (std::string(k.fixture) + ".pcr");
    return pcr;
  }
  // A folder beside the original's with a copy of its data file, for a
  // save under the job's own name.
  fs::path beside(const fs::path& pcr, const char* name) {
    const fs::path dir = pcr.parent_path() / name;
    fs::create_directories(dir);
    const fs::path dat = fs::path(pcr).replace_extension(".dat");
    if (fs::exists(dat)) fs::copy_file(dat, dir / dat.filename(), fs::copy_options::overwrite_existing);
    return dir / pcr.filename();
  }
  // Loads, runs the dialog with `script`, saves as `out`.
  void edit_and_save(const Saved_Case& k, const fs::path& pcr, const std::string& script, const fs::path& out) {
    std::string why;
    ASSERT_TRUE(saved_job::load(pcr, why)) << why;
    play(script, [&] { k.open(k.phase); });
    ASSERT_TRUE(saved_job::save(out, why)) << why;
  }
};

const std::vector<Saved_Case>& saved_cases() {
  static const std::vector<Saved_Case> cases = {
      {"nuclear", "phase_nuclear", 1, ad::Edit_Atoms_Nuclear, "press 174 1\n", "check-cell 174 1353 4 3 on\npress 174 1\n",
       "phase1\\.atom3\\.c1|Number_Of_Refined_Parameters"},
      {"magnetic", "phase_magnetic_atoms", 1, ad::Edit_Atoms_Magnetic, "press 178 1\n",
       "set-int 178 1356 3\n"
       "set-cell 178 1357 1 3 \"Fe3\"\nset-cell 178 1357 2 3 \"MFE3\"\nset-cell 178 1357 3 3 \"1\"\nset-cell 178 1357 4 3 \"1\"\n"
       "set-cell 178 1357 5 3 \"0.5\"\nset-cell 178 1357 7 3 \"0.5\"\nset-cell 178 1357 9 3 \"0.5\"\n"
       "set-cell 178 1357 11 3 \"0.2\"\nset-cell 178 1357 13 3 \"1\"\n"
       "set-cell 178 1358 1 3 \"2\"\nset-cell 178 1358 3 3 \"0\"\nset-cell 178 1358 5 3 \"0\"\nset-cell 178 1358 7 3 \"0\"\n"
       "set-cell 178 1358 9 3 \"0\"\nset-cell 178 1358 11 3 \"0\"\nset-cell 178 1358 13 3 \"0\"\n"
       "set-cell 178 1272 1 3 \"0\"\nset-cell 178 1272 3 3 \"0\"\nset-cell 178 1272 5 3 \"0\"\npress 178 1\n",
       "phase1\\.(atom3\\..*|Nat)"},
      {"form factors", "phase_magnetic_atoms", 6, ad::Edit_Atoms_Moments_Spherical, "press 185 1\n",
       "set-cell 185 1363 1 1 \"1.5\"\npress 185 1\n", "phase6\\.atom2\\.v6"},
      {"rigid blocks", "phase_rigid_body", 1, ad::Edit_Atoms_Rigid_Blocks, "press 167 1\n",
       "set-cell 167 1407 9 1 \"35.0\"\npress 167 1\n", "phase1\\.atom2\\.v7|phase1\\.atom(3|5|9)\\.v[78]",
       // The atoms of a block carry its Theta and Phi (the file's lines of
       // the later atoms then show them); angles and internal coordinates
       // are written with three and five decimals.
       "phase1\\.atom(3|5|9)\\.v[78]", 5e-4},
      {"symmetry modes", "modes_explicit", 1, ad::Edit_Atoms_Symmetry_Modes, "press 115 1\n",
       "check-cell 115 1066 3 1 off\npress 115 1\n",
       "phase1\\.(modes\\.code1|pattern1\\.code98)|Number_Of_Refined_Parameters"},
      {"dependent vectors", "fourier_terms", 1, ad::Edit_Atoms_Moments_Cartesian, "press 189 1\n",
       "set-cell 189 1368 3 2 \"0.3\"\npress 189 1\n", "phase1\\.atom1\\.v27"},
  };
  return cases;
}

}  // namespace

TEST_F(Saved, ReadBackByTheRefinement) {
  for (const auto& k : saved_cases()) {
    SCOPED_TRACE(k.name);
    SetUp();
    const fs::path pcr = place(k);
    // The save closes up the numbers of a job numbered by hand: the codes
    // are compared as the constraints they give.
    const auto original = saved_job::codes_as_constraints(saved_job::dump(pcr, QV_PCR_TOOL));
    ASSERT_EQ(original.count("<failed>"), 0u) << original.at("<failed>");
    const fs::path same = beside(pcr, "same");
    edit_and_save(k, pcr, k.unchanged, same);
    const auto after = saved_job::codes_as_constraints(saved_job::dump(same, QV_PCR_TOOL));
    EXPECT_EQ(joined(cases_differences(original, after, k.normal_keys, k.tolerance)), "");
    SetUp();
    const fs::path changed = beside(pcr, "changed");
    edit_and_save(k, pcr, k.change, changed);
    const auto diff =
        cases_differences(original, saved_job::codes_as_constraints(saved_job::dump(changed, QV_PCR_TOOL)), "", k.tolerance);
    EXPECT_FALSE(diff.empty());
    const std::regex keys(k.changed_keys);
    for (const auto& d : diff) EXPECT_TRUE(std::regex_match(d.substr(0, d.find(':')), keys)) << d;
    std::cerr << k.name << ":\n" << joined(diff);
  }
}

// The rutile job with O's x and y (one parameter, 121.00 for both) fixed in
// the nuclear dialog: the saved file carries both codewords 0, and the
// refinement refines the 13 others with x(O) left at 0.30000.
TEST_F(Saved, RutileWithOxygenPositionFixed) {
  const fs::path dir = fs::current_path() / "scratch_saved" / "rutile";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"rutile.pcr", "rutile.dat"})
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile" / f, dir / f);
  const fs::path pcr = dir / "rutile.pcr";
  std::string why;
  ASSERT_TRUE(saved_job::load(pcr, why)) << why;
  play("expect-cell 174 1353 4 2 \"1\"\ncheck-cell 174 1353 4 2 off\ncheck-cell 174 1353 6 2 off\npress 174 1\n",
       [] { ad::Edit_Atoms_Nuclear(1); });
  EXPECT_EQ(code(2, 1), 0.0f);
  EXPECT_EQ(code(2, 2), 0.0f);
  // The job keeps Aut 0 and its own numbers: the save closes the hole that
  // number 12 leaves, the numbers after it keeping their order.
  ASSERT_TRUE(saved_job::save(pcr, why)) << why;
  // pcr_tool codes lists every slot with a number: O's x and y are not among them.
  const fs::path codes = dir / "codes.txt";
  ASSERT_EQ(saved_job::run_to_file({QV_PCR_TOOL, "codes", pcr.string()}, codes, dir), 0) << saved_job::slurp(codes);
  const std::string listing = saved_job::slurp(codes);
  EXPECT_EQ(listing.find("O      slot  1"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("O      slot  2"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Ti     slot  4"), std::string::npos) << listing;
  // The run.
  const fs::path log = dir / "run.txt";
  ASSERT_EQ(saved_job::run_to_file({QV_ZQ2K, "rutile", "rutile.dat", "zq2k.log"}, log, dir), 0) << saved_job::slurp(log);
  const std::string rewritten = saved_job::slurp(pcr);
  EXPECT_NE(rewritten.find("      13    !Number of refined parameters"), std::string::npos) << rewritten;
  const std::regex oxygen(R"(\nO +O +0\.30000 +0\.30000 +0\.00000)");
  EXPECT_TRUE(std::regex_search(rewritten, oxygen)) << rewritten;
  const std::string out = saved_job::slurp(dir / "rutile.out");
  EXPECT_NE(out.find("Number of Least-Squares parameters varied:    13"), std::string::npos);
}
