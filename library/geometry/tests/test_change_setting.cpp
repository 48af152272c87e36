/*
 * Checks how a list of atom orbits is carried into a new cell: which orbits split, how the parts
 * are labelled, and their multiplicities and occupancies. Most cases start from one monoclinic
 * fixture whose orbits are built from its group, cell and atoms, then pass a matrix to
 * Change_Setting_SG and read the atom list it fills. Errors come back through the shared
 * Geometry_Error_State, which stays set until it is reset, so tests that expect success reset it
 * first. The last case follows the optional debug file and therefore works in a temporary
 * directory.
 */
#include "library/geometry/change_setting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "library/geometry/geometry_error.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "platform/runtime/units.h"

using namespace qv;

namespace {

// The orbits are derived from the other three members, so a change to the group, cell or atoms
// calls for another Set_Atom_Orbits. Change_Setting_SG is given just the group and the orbits.
struct Fixture {
  symmetry::SpaceGroup_Type sg;
  cell::Cell_Type cell;
  atoms::Atom_Site_List_Type atoms;
  atoms::Atom_Orbit_List_Type orbits;
};

// Four sites chosen to mix multiplicities: Fe1_1 and S1 are general positions with 4 images, while
// O1 at the origin and O2_x at (1/2, 0, 1/2) lie on inversion centres and have 2. Two labels carry
// an underscore so that the cutting of the suffix is exercised as well.
Fixture p21c() {
  Fixture s;
  symmetry::Set_SpaceGroup("-P 2ybc", s.sg, std::nullopt, std::nullopt, "HAL");
  cell::Set_Cell_Params({5, 6, 7}, {90, 100, 90}, s.cell);
  const std::pair<const char*, math3d::Vector3<float>> sites[] = {
      {"Fe1_1", {0.1f, 0.2f, 0.3f}}, {"O1", {0, 0, 0}}, {"O2_x", {0.5f, 0, 0.5f}}, {"S1", {0.37f, 0.25f, 0.61f}}};
  atoms::Allocate_Atom_List(4, s.atoms);
  for (int i = 0; i < 4; ++i) {
    s.atoms.Atoms[i].Label = sites[i].first;
    s.atoms.Atoms[i].X = sites[i].second;
  }
  // Has to come last, because the orbits are computed from the labels and positions filled in
  // above.
  atoms::Set_Atom_Orbits(s.sg, s.cell, s.atoms, s.orbits);
  return s;
}

// Determinant 2: the a edge doubles, so a fractional x is halved, for example 0.1 to 0.05, while y
// and z stay.
const math3d::Matrix3<float> doubled_a = math3d::Matrix3<float>::from_rows({{2, 0, 0}, {0, 1, 0}, {0, 0, 1}});

}  // namespace

TEST(ChangeSetting, IdentityGivesOneAtomPerOldAtom) {
  geometry::Reset_Geometry_Error();  // set by an earlier failure, never cleared by the routine
  const Fixture s = p21c();
  atoms::Atom_Site_List_Type out;
  geometry::Reset_Geometry_Error();
  geometry::Change_Setting_SG(s.sg, s.orbits, math3d::Matrix3<float>::identity(), {0, 0, 0}, out);
  ASSERT_FALSE(geometry::Geometry_Error_State.flag);
  ASSERT_EQ(out.N_Atoms, 4);
  const char* names[] = {"Fe1", "O1", "O2", "S1"};
  const int mult[] = {4, 2, 2, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out.Atoms[i].Label.trimmed(), names[i]);
    EXPECT_EQ(out.Atoms[i].Mult, mult[i]);
    // The divisor is the general multiplicity of the group, 4, so the oxygens on inversion centres
    // get 2 / 4 = 0.5 and the general sites get 1.
    EXPECT_FLOAT_EQ(out.Atoms[i].Occ, mult[i] / 4.0f);
    // Exact comparison: with the unit matrix and no origin shift the first image must come through
    // without any rounding.
    EXPECT_EQ(out.Atoms[i].X, s.orbits.Orbits[i].Positions[0]);
    EXPECT_EQ(out.Atoms[i].Biso, 0.0f);  // the other fields keep their defaults
  }
}

TEST(ChangeSetting, DoubledCellMatchesCctbx) {
  geometry::Reset_Geometry_Error();  // set by an earlier failure, never cleared by the routine
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/geometry/tests/data/change_setting_ref.txt");
  ASSERT_TRUE(in);
  std::vector<std::pair<std::string, std::vector<int>>> ref;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string label;
    int n = 0;
    ls >> label >> n;
    std::vector<int> m(static_cast<std::size_t>(n));
    for (int& x : m) ls >> x;
    // The reference keeps one line per old atom with the multiplicities of the orbits it splits
    // into. The label is cut at the underscore because the output labels are cut there too.
    ref.emplace_back(label.substr(0, label.find('_')), m);
  }
  const Fixture s = p21c();
  atoms::Atom_Site_List_Type out;
  // Both conventions: the matrix is symmetric.
  for (const char* code : {"", "it"}) {
    geometry::Change_Setting_SG(s.sg, s.orbits, doubled_a, {0, 0, 0}, out, code);
    ASSERT_FALSE(geometry::Geometry_Error_State.flag);
    int k = 0;
    for (const auto& [name, mults] : ref) {
      // k is not restarted between atoms, so the output must follow the order of the old atoms
      // with the parts of a split atom next to each other.
      for (std::size_t o = 0; o < mults.size(); ++o, ++k) {
        ASSERT_LT(k, out.N_Atoms);
        // The first part keeps the bare name and letters start with the second: o = 0 gives O1, o
        // = 1 gives O1a.
        const std::string want = o == 0 ? name : name + static_cast<char>('a' + o - 1);
        EXPECT_EQ(out.Atoms[k].Label.trimmed(), want) << code;
        EXPECT_EQ(out.Atoms[k].Mult, mults[o]) << want;
        // The divisor stays at 4, the value for the old cell, although the cell has doubled.
        EXPECT_FLOAT_EQ(out.Atoms[k].Occ, mults[o] / 4.0f) << want;
      }
    }
    // k now equals the number of orbits in the reference, so this catches surplus atoms at the
    // end, which the loop would not notice.
    EXPECT_EQ(out.N_Atoms, k);
  }
  // With a non-symmetric matrix the two conventions differ.
  const auto shear = math3d::Matrix3<float>::from_rows({{1, 0, 0}, {0, 1, 0}, {1, 0, 1}});
  atoms::Atom_Site_List_Type a, b;
  // The inverse of this matrix subtracts one coordinate from another. Applied as it stands it
  // takes (0.1, 0.2, 0.3) to z = 0.2; transposed, it gives x = -0.2 instead, so the first atom is
  // enough to tell the conventions apart.
  geometry::Change_Setting_SG(s.sg, s.orbits, shear, {0, 0, 0}, a);
  geometry::Change_Setting_SG(s.sg, s.orbits, shear, {0, 0, 0}, b, "IT");
  EXPECT_NE(a.Atoms[0].X, b.Atoms[0].X);
}

TEST(ChangeSetting, SplitLettersWrapAfterZ) {
  geometry::Reset_Geometry_Error();  // set by an earlier failure, never cleared by the routine
  // One atom in P 1 carried into a cell 30 times as large: 30 orbits.
  symmetry::SpaceGroup_Type sg;
  symmetry::Set_SpaceGroup("P 1", sg, std::nullopt, std::nullopt, "HAL");
  atoms::Atom_Orbit_List_Type orbits;
  // The orbit is written by hand instead of by Set_Atom_Orbits, so the image count, the labels and
  // the positions have to be kept consistent here.
  orbits.N_Atoms = 1;
  orbits.Orbits.resize(1);
  orbits.Orbits[0].N_Images = 1;
  orbits.Orbits[0].Labels = {runtime::Fixed_Text<20>("Cu_1")};
  orbits.Orbits[0].Positions = {{0.1f, 0.1f, 0.1f}};
  atoms::Atom_Site_List_Type out;
  geometry::Change_Setting_SG(sg, orbits, math3d::Matrix3<float>::from_rows({{30, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
                              {0, 0, 0}, out);
  // Npos = 2 x 1 x 30 = 60 and 30 distinct images.
  ASSERT_EQ(out.N_Atoms, 30);
  EXPECT_EQ(out.Atoms[0].Label.trimmed(), "Cu");
  EXPECT_EQ(out.Atoms[1].Label.trimmed(), "Cua");
  EXPECT_EQ(out.Atoms[26].Label.trimmed(), "Cuz");
  // Atom 26 took the last letter, so atom 27 starts again at 'a' and shares its label with atom 1.
  // Labels are therefore not unique once an atom splits into more than 27 parts.
  EXPECT_EQ(out.Atoms[27].Label.trimmed(), "Cua");
  // A determinant just above 1 adds nothing; a smaller cell keeps every image.
  geometry::Change_Setting_SG(sg, orbits, math3d::Matrix3<float>::from_rows({{1.00005f, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
                              {0, 0, 0}, out);
  EXPECT_EQ(out.N_Atoms, 1);
  // The image count and the positions are replaced together; the loop supplies exactly the 8
  // points announced here, at x = 0.1 to 0.8.
  orbits.Orbits[0].N_Images = 8;
  orbits.Orbits[0].Positions.clear();
  for (int i = 0; i < 8; ++i) orbits.Orbits[0].Positions.push_back({0.1f + 0.1f * i, 0.1f, 0.1f});
  geometry::Change_Setting_SG(sg, orbits, math3d::Matrix3<float>::from_rows({{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}),
                              {0, 0, 0}, out);
  // Npos = 2 x 8 x 0.125 = 2, yet all 8 images are kept: 2x reduced gives
  // 0.2, 0.4, 0.6, 0.8, 0, 0.2, 0.4, 0.6 along a, five orbits.
  EXPECT_FALSE(geometry::Geometry_Error_State.flag);
  EXPECT_EQ(out.N_Atoms, 5);
}

TEST(ChangeSetting, Failures) {
  const Fixture s = p21c();
  atoms::Atom_Site_List_Type out;
  // A successful call first, so that the list holds atoms and the later N_Atoms of 0 shows that a
  // failure empties it.
  geometry::Change_Setting_SG(s.sg, s.orbits, math3d::Matrix3<float>::identity(), {0, 0, 0}, out);
  // The second row is twice the first, so the determinant is 0 and the matrix has no inverse.
  geometry::Change_Setting_SG(s.sg, s.orbits, math3d::Matrix3<float>::from_rows({{1, 0, 0}, {2, 0, 0}, {0, 0, 1}}),
                              {0, 0, 0}, out);
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(), "Inversion Matrix Failed on: Change_Setting_SG");
  EXPECT_EQ(out.N_Atoms, 0);
  // Without this the flag left by the singular matrix would satisfy the next check by itself.
  geometry::Reset_Geometry_Error();
  geometry::Change_Setting_SG(s.sg, atoms::Atom_Orbit_List_Type{}, doubled_a, {0, 0, 0}, out);
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  // The count is right-aligned in a fixed field, so the run of blanks before the 0 belongs to the
  // expected text. An empty orbit list counts as an error, not as an empty result.
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(), " Error allocating PL for        0 values");
  EXPECT_EQ(out.N_Atoms, 0);
}

TEST(ChangeSetting, DebugFileOnlyWhenAskedAndOnAFreeUnit) {
  const Fixture s = p21c();
  geometry::Reset_Geometry_Error();
  namespace fs = std::filesystem;
  // The process number keeps test runs going on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("qv_change_setting_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  // The default debug file has a relative name and lands in the current directory, so the test
  // moves there and goes back before deleting it.
  fs::current_path(dir);
  atoms::Atom_Site_List_Type out;
  geometry::Change_Setting_SG(s.sg, s.orbits, doubled_a, {0, 0, 0}, out);
  EXPECT_FALSE(fs::exists(dir / "similar_debug.lis"));
  // A caller stream on unit 93 stays as it is.
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(93), runtime::Io_Ok);
  runtime::Write_Record(93, "caller line");
  // An empty file name asks for the default similar_debug.lis, whereas leaving the argument out,
  // as above, writes no file.
  geometry::Change_Setting_SG(s.sg, s.orbits, doubled_a, {0, 0, 0}, out, {}, "");
  EXPECT_FALSE(geometry::Geometry_Error_State.flag);
  EXPECT_EQ(runtime::Memory_Unit_Output(93), "caller line\n");
  EXPECT_TRUE(runtime::Unit_Is_Open(93));
  runtime::Close_Unit(93);
  std::ifstream f(dir / "similar_debug.lis");
  ASSERT_TRUE(f);
  std::string l1, l2, l3, l4;
  std::getline(f, l1);
  std::getline(f, l2);
  std::getline(f, l3);
  std::getline(f, l4);
  EXPECT_EQ(l1, "  Debugging SIMILAR calculations  ");
  EXPECT_EQ(l2, "  ============================== ");
  EXPECT_EQ(l3, "");
  EXPECT_EQ(l4, "   1  Atom: Fe1          at (  0.1000  0.2000  0.3000) trasform to (  0.0500  0.2000  0.3000)");
  // A path given by the caller; the file is closed on return (it can be removed and reopened).
  geometry::Change_Setting_SG(s.sg, s.orbits, doubled_a, {0, 0, 0}, out, {}, (dir / "mine.lis").string());
  EXPECT_TRUE(fs::exists(dir / "mine.lis"));
  // -1 means that no unit is connected to the file any more.
  EXPECT_EQ(runtime::Unit_Of_File((dir / "mine.lis").string()), -1);
  // An unwritable path names the file.
  geometry::Change_Setting_SG(s.sg, s.orbits, doubled_a, {0, 0, 0}, out, {}, (dir / "no/such/dir.lis").string());
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  EXPECT_NE(std::string(geometry::Geometry_Error_State.message.trimmed()).find("dir.lis"), std::string::npos);
  fs::current_path(old);
  fs::remove_all(dir);
}
