// The magnetic CIF in P1: the fixtures' files against numpy's expansion
// (tests/data/gen_mcif_p1.py), the layout, and the duplicate removal against
// the plain pair test. The files stay in mcif_p1_output/ of the test output
// folder, where tests/data/check_mcif_p1.py gives them to spglib and gemmi.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "library/magnetic/magnetic.h"
#include "library/magnetic_structures/magnetic_cif.h"
#include "library/spacegroups/symop_text.h"
#include "refinement/structure_exports/mcif_p1.h"
#include "refinement/structure_exports/tests/scene_fixture.h"

using namespace qv;
using test::Scene_Atom;

namespace {

// Each image holds the atom's base label, without the running number of the file's labels, and x,
// y, z, mx, my, mz in the order in which the file must list them.
struct Expected {
  std::array<int, 3> mult{};
  std::vector<std::pair<std::string, std::array<float, 6>>> images;
};

// A line that begins with "fixture" opens an entry by name; each later line is one image of it, up
// to the next such line. A blank line inside an entry would count as an image with an empty label
// and zeros. If the reference file is absent the map is empty, and ref.at() in the tests throws.
std::map<std::string, Expected> numpy_images() {
  std::map<std::string, Expected> m;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/mcif_p1_images.txt");
  Expected* cur = nullptr;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string w;
    s >> w;
    if (w == "fixture") {
      std::string name;
      s >> name;
      // The pointer stays valid as more fixtures are added, because std::map does not move its
      // elements.
      cur = &m[name];
      s >> cur->mult[0] >> cur->mult[1] >> cur->mult[2];
    } else if (cur != nullptr) {
      std::array<float, 6> v{};
      for (auto& x : v) s >> x;
      cur->images.emplace_back(w, v);
    }
  }
  return m;
}

class McifP1 : public test::Scene_Tables {
 protected:
  // FixturesAgreeWithNumpy also calls this in mid-test to set the tables up again between its
  // fixtures. It does not empty the folder, so files of earlier runs can still be there.
  void SetUp() override {
    Scene_Tables::SetUp();
    dir_ = std::string(QV_TEST_OUTPUT_DIR) + "/mcif_p1_output";
    std::filesystem::create_directories(dir_);
  }
  // Phase 1 with the operators given, k vectors, and the name of its file.
  tables::Phase_Entry& p1(const std::string& name, const char* symbol, std::array<float, 6> c,
                          std::initializer_list<const char*> ops, std::vector<std::array<float, 3>> k, int jbt = 1) {
    // The phase number and the extension follow this code: "afm" gives afm1.mcif.
    tables::Run_File_Names.File_Code() = dir_ + "/" + name;
    auto& ph = phase(1, name + " test", symbol, c, "", jbt);
    // These sigmas must grow with the cell: when a doubles from 4 to 8, 0.001 becomes 0.002 and
    // prints as 8.000(2); an undoubled a prints as 4.0000(10).
    tables::Phase_Cell[1].Length_Std = {0.001f, 0.002f, 0.003f};
    auto& sym = tables::Phase_Symmetry_Tables(1);
    // Counts the listed operators only. Lattice centring comes from the symbol, and an inversion
    // is added through Cen, as the centric fixture does.
    sym.Nsym = static_cast<int>(ops.size());
    for (const char* t : ops) {
      symmetry::Symmetry_Operator_Type op;
      symmetry::Read_SymOp_String(t, 1, op.Rotation, &op.Translation);
      ph.Space_Group.Ops.push_back(op);
    }
    for (int s = 1; s <= sym.Nsym; ++s) sym.Mag_Index[static_cast<std::size_t>(s)][1] = 1;
    ph.Nvk = static_cast<int>(k.size());
    for (std::size_t v = 0; v < k.size(); ++v) tables::Phase_Line_Tables(1).Vk[v + 1] = k[v];
    return ph;
  }
  // The file written, after its read-back by the library's magnetic-CIF
  // reader has given the same atoms and moments as its rows.
  std::vector<std::string> write(const std::string& name) {
    // A failed ASSERT in expect_read_back leaves only that helper, which is why it is a separate
    // void function: gtest does not allow ASSERT in a function that returns a value. The lines are
    // returned either way.
    structure_exports::Write_MCIF_P1(1, 0);
    const std::string path = dir_ + "/" + name + "1.mcif";
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    expect_read_back(path, lines);
    return lines;
  }
  static void expect_read_back(const std::string& path, const std::vector<std::string>& lines);
  std::string dir_;
};

// The atom rows and moment rows of a file: label, x, y, z, mx, my, mz.
std::vector<std::pair<std::string, std::array<float, 6>>> rows(const std::vector<std::string>& lines) {
  std::vector<std::pair<std::string, std::array<float, 6>>> out;
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != "_atom_site_occupancy") ++i;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) {
    std::istringstream s(lines[i]);
    std::string label, type;
    std::array<float, 6> v{};
    s >> label >> type >> v[0] >> v[1] >> v[2];
    out.emplace_back(label, v);
  }
  while (i < lines.size() && lines[i] != "_atom_site_moment.crystalaxis_z") ++i;
  std::size_t n = 0;
  // The bound on n keeps surplus moment rows from writing past the atoms already read.
  for (++i; i < lines.size() && !lines[i].empty() && n < out.size(); ++i, ++n) {
    std::istringstream s(lines[i]);
    std::string label;
    s >> label >> out[n].second[3] >> out[n].second[4] >> out[n].second[5];
    EXPECT_EQ(label, out[n].first);
  }
  return out;
}

void McifP1::expect_read_back(const std::string& path, const std::vector<std::string>& lines) {
  cell::Cell_Type cell;
  magnetic::Magnetic_Space_Group_Type group;
  atoms::Magnetic_Atom_List_Type atoms;
  // The error state is global, so a failure left by an earlier read would otherwise trip the
  // assertion below.
  magnetic::Reset_Magnetic_Error();
  magnetic_structures::Load_Magnetic_CIF(path, cell, group, atoms);
  ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << path << ": " << magnetic::Magnetic_Error_State.message.trimmed();
  const auto want = rows(lines);
  ASSERT_EQ(atoms.N_Atoms, static_cast<int>(want.size())) << path;
  EXPECT_EQ(group.Multiplicity, 1) << path;  // P1, every image an atom
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto& a = atoms.Atoms[i];
    EXPECT_EQ(std::string(a.Label.trimmed()), want[i].first) << path;
    for (int c = 0; c < 3; ++c) {
      // The tolerance can be this tight because both sides parse the same printed digits.
      EXPECT_NEAR(a.X[c], want[i].second[static_cast<std::size_t>(c)], 1e-6f) << path << " " << want[i].first;
      EXPECT_NEAR(a.Rk[0][c], want[i].second[static_cast<std::size_t>(3 + c)], 1e-6f) << path << " " << want[i].first;
    }
  }
}

// Compares image by image in order, so a change in the order of expansion fails even when the set
// of images is the same.
void expect_numpy(const std::vector<std::string>& lines, const Expected& want, const std::string& what) {
  const auto got = rows(lines);
  ASSERT_EQ(got.size(), want.images.size()) << what;
  std::map<std::string, int> count;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto& [label, v] = got[i];
    const auto& [base, w] = want.images[i];
    // The running number is kept per base label and starts at 1: Fe1_1, Fe1_2, then O_1.
    EXPECT_EQ(label, base + "_" + std::to_string(++count[base])) << what;
    // Coordinates are printed with five decimals, so rounding alone can differ by 5e-6; the rest
    // allows for single precision.
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(v[c], w[c], 6e-6f) << what << " image " << i << " item " << c;
  }
}

TEST_F(McifP1, AntiferromagnetDoublesTheCellWholeLayout) {
  const auto ref = numpy_images();
  // With k = 1/2 along a, the moment changes sign after one cell, as cos(2π·1/2) = -1, and repeats
  // after two. Hence a = 8, and x is halved: the O at 0.5 gives images at 0.25 and 0.75.
  auto& ph = p1("afm", "P 1", {4, 5, 6, 90, 90, 90}, {"x,y,z"}, {{0.5f, 0, 0}});
  (void)ph;
  atom(1, {"Fe1", "MFE3", 0, 0, 0, "", 1, 1, 1, {0, 0, 3, 0, 0, 0, 0}});
  // An offset of 0.0004 is below the duplicate limit of 0.001, so Fe1 stays, being first, and no
  // Fe2 row is expected.
  atom(1, {"Fe2", "MFE3", 0.0004f, 0, 0, "", 1, 1, 1, {0, 0, 3, 0, 0, 0, 0}});  // a duplicate
  atom(1, {"O", "O", 0.5f, 0.5f, 0.5f, "", 0, 0, 0, {0, 0, 0, 0, 0, 0, 0}});
  const auto lines = write("afm");
  // Guards the fixed line indices used below.
  ASSERT_GT(lines.size(), 70u);
  const std::vector<std::string> head = {"#  ---------------------------------------------",
                                         "#  Magnetic CIF file generated by Quorvane in P1",
                                         "#  ---------------------------------------------",
                                         "# This is a simple mCIF in P1 in the magnetic unit cell",
                                         "# This is valid only for simple commensurate structures",
                                         "# (waiting for a more appropriate tool in the future...)",
                                         "# MagCIF file for: afm test"};
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]);
  // Only the start is compared, since the date changes from run to run.
  EXPECT_EQ(lines[7].rfind("#   Date: ", 0), 0u) << lines[7];
  EXPECT_EQ(lines[8], " ");
  EXPECT_EQ(lines[9], "data_");
  EXPECT_EQ(lines[21], "_atomic_positions_source_other    .  ");
  EXPECT_EQ(lines[30], "_parent_space_group.name_H-M  \"P 1\"");
  EXPECT_EQ(lines[38], "_cell_length_a    8.000(2)");
  EXPECT_EQ(lines[39], "_cell_length_b    5.000(2)");
  EXPECT_EQ(lines[40], "_cell_length_c    6.000(3)");
  EXPECT_EQ(lines[43], "_cell_angle_gamma 90.0000");
  EXPECT_EQ(lines[48], "Kv_1  '1/2,0,0'");
  EXPECT_EQ(lines[53], "1   x,y,z,+1");
  EXPECT_EQ(lines[62], "Fe1_1     Fe         0.00000       0.00000       0.00000  1.0000");
  EXPECT_EQ(lines.back(), "");
  expect_numpy(lines, ref.at("afm"), "afm");
}

TEST_F(McifP1, FixturesAgreeWithNumpy) {
  const auto ref = numpy_images();
  {
    // Basis functions, one real function along b, and Nvk 0.
    auto& ph = p1("basis", "P 1 21 1", {5, 6, 7, 90, 100, 90}, {"x,y,z", "-x,y+1/2,-z"}, {});
    ph.Isy = -2;
    auto& sym = tables::Phase_Symmetry_Tables(1);
    sym.N_Bas = 1;
    // The first index of real() is the operator, the second the function. Both operators carry (0,
    // 1, 0), so the atom's first moment value, 2.5, is the coefficient along b for both images.
    tables::Phase_Symmetry_Tables.Basis[1].real(1, 1) = {0, 1, 0};
    tables::Phase_Symmetry_Tables.Basis[1].real(2, 1) = {0, 1, 0};
    atom(1, {"Fe1", "MFE3", 0.1f, 0.25f, 0.3f, "", 1, 1, 0, {2.5f, 0, 0, 0, 0, 0, 0}});
    const auto lines = write("basis");
    // With no k vector given, the file must still list the zero vector, under the name GM.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GM  '0,0,0'"), lines.end());
    expect_numpy(lines, ref.at("basis"), "basis");
  }
  {
    SetUp();
    // An integral k needs no larger cell, but the centring (1/2, 1/2, 1/2) gives the phase 2π·1/2,
    // so the body-centre image has mz = -2.
    p1("icentred", "I 1", {4, 4, 6, 90, 90, 90}, {"x,y,z"}, {{0, 0, 1}});
    atom(1, {"Mn", "MMN2", 0, 0, 0, "", 1, 1, 1, {0, 0, 2, 0, 0, 0, 0}});
    expect_numpy(write("icentred"), ref.at("icentred"), "icentred");
  }
  {
    SetUp();
    // The first n that makes 0.3·n an integer is 10, beyond the limit, so the cell stays as it is.
    p1("incommensurate", "P 1", {4, 5, 6, 90, 90, 90}, {"x,y,z"}, {{0.3f, 0, 0}});
    atom(1, {"Fe", "FE3+", 0, 0, 0, "", 1, 1, 1, {0, 0, 3, 0, 3, 0, 0.1f}});
    const auto lines = write("incommensurate");
    EXPECT_EQ(lines[38], "_cell_length_a    4.0000(10)");  // no multiplier up to 8
    const auto at = std::find(lines.begin(), lines.end(), "_atom_site_occupancy");
    ASSERT_NE(at, lines.end());
    // The type FE3+ keeps its charge in the type column, whereas the magnetic type MFE3 of the
    // first test is written as plain Fe.
    EXPECT_EQ((at + 1)->substr(8, 6), "  Fe3+") << *(at + 1);
    expect_numpy(lines, ref.at("incommensurate"), "incommensurate");
  }
  {
    SetUp();
    auto& ph = p1("centric", "P -1", {5, 6, 7, 80, 100, 95}, {"x,y,z"}, {});
    (void)ph;
    auto& sym = tables::Phase_Symmetry_Tables(1);
    // The inversion doubles the images of the single listed operator. A moment is an axial vector
    // that inversion alone leaves unchanged, so the sign change comes from Time_Reversal[2].
    sym.Cen = 2;
    sym.Time_Reversal[1] = 1;
    sym.Time_Reversal[2] = -1;  // the inversion reverses the moments
    atom(1, {"Co", "MCO2", 0.1f, 0.2f, 0.3f, "", 1, 1, 1, {1, 0, 0, 0, 0, 0, 0}});
    expect_numpy(write("centric"), ref.at("centric"), "centric");
  }
  // A perturbed reference fails.
  auto bad = ref.at("icentred");
  // Item 5 is mz of the body-centre image; +2 in place of -2 is a difference of 4, well above the
  // limit checked below.
  bad.images[1].second[5] = 2.0f;
  SetUp();
  p1("icentred", "I 1", {4, 4, 6, 90, 90, 90}, {"x,y,z"}, {{0, 0, 1}});
  atom(1, {"Mn", "MMN2", 0, 0, 0, "", 1, 1, 1, {0, 0, 2, 0, 0, 0, 0}});
  const auto got = rows(write("icentred"));
  EXPECT_GT(std::fabs(got.at(1).second[5] - bad.images[1].second[5]), 1.0f);
}

// The grid keeps exactly the images that the pair test keeps, on clusters
// of near images, images near cell edges and exact copies.
TEST(McifP1Duplicates, GridAgreesWithThePairTest) {
  // The fixed seed repeats the same points in each run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f), d(-0.0008f, 0.0008f);
  std::vector<std::array<float, 3>> x;
  for (int i = 0; i < 3000; ++i) {
    std::array<float, 3> p{u(rng), u(rng), u(rng)};
    if (i % 3 == 0) p[0] = 0.0005f * static_cast<float>(i % 7);  // crowd a plane
    x.push_back(p);
    // Up to three neighbours, each offset by at most 0.0008 per axis. The summed distance reaches
    // 0.0024, so some fall inside the limit of 0.001 and some outside.
    for (int c = 0; c < static_cast<int>(i % 4); ++c) x.push_back({p[0] + d(rng), p[1] + d(rng), p[2] + d(rng)});
    if (i % 5 == 0) x.push_back(p);
  }
  std::vector<char> grid;
  structure_exports::Remove_Duplicate_Images(x, grid);
  std::vector<char> pair(x.size(), 1);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // A removed image removes no others. With x at 0, 0.0008 and 0.0016, the first removes the
    // second, and the third stays although it is within 0.001 of the second. The grid must follow
    // this order of precedence.
    if (!pair[i]) continue;
    for (std::size_t j = i + 1; j < x.size(); ++j)
      if (pair[j] && std::fabs(x[i][0] - x[j][0]) + std::fabs(x[i][1] - x[j][1]) + std::fabs(x[i][2] - x[j][2]) <= 0.001f)
        pair[j] = 0;
  }
  EXPECT_EQ(grid, pair);
  // Shows that something was removed, so the agreement is not just two lists of ones.
  EXPECT_LT(std::count(grid.begin(), grid.end(), 1), static_cast<long>(x.size()));
}

TEST_F(McifP1, TooManyBasisFunctionsGiveNoFile) {
  auto& ph = p1("refused", "P 1", {4, 5, 6, 90, 90, 90}, {"x,y,z"}, {});
  ph.Isy = -2;
  tables::Phase_Symmetry_Tables(1).N_Bas = 12;
  // A file left by an earlier run would make the check below fail.
  std::filesystem::remove(dir_ + "/refused1.mcif");
  // Called directly, because write() would go on to read back a file that must not exist.
  structure_exports::Write_MCIF_P1(1, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/refused1.mcif"));
}

}  // namespace
