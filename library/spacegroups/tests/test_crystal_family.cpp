/*
 * Checks the crystal family derived from a list of rotations, or of operator texts, against the
 * crystal system that cctbx gives each tabulated setting, and spot-checks the names of Laue
 * classes and point groups. Reference operators are first reduced to distinct rotations, because
 * the result depends on which rotations are counted; matrices and texts then go through the two
 * overloads. All calls report through the global Symmetry_Error_State. The family routine does not
 * clear it on entry, so a test that reads the flag or message has to reset it beforehand or allow
 * for what is left there.
 */
#include "library/spacegroups/crystal_family.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/tests/symop_reference.h"

using namespace qv;

namespace {

using namespace symmetry;
using math3d::Matrix3;
using runtime::Fixed_Text;
using symop_test::from_rows;

// Serves to recognise the partner -R of a rotation already kept.
Matrix3<int> negated(const Matrix3<int>& m) {
  Matrix3<int> n;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) n(i, j) = -m(i, j);
  return n;
}

// Returns a reference into the static table, valid for the whole run. An unknown symbol is
// recorded as a failure and the first setting is returned, so that the caller still has something
// to work on.
const symop_test::Ref_Setting& setting(const std::string& hall) {
  for (const auto& s : symop_test::settings())
    if (s.hall == hall) return s;
  ADD_FAILURE() << "no setting " << hall;
  return symop_test::settings().front();
}

// The distinct rotations of a setting (centring removed) with their texts;
// with `pairs`, only the first of each pair R, -R.
void rotations_of(const symop_test::Ref_Setting& s, bool pairs, std::vector<Matrix3<int>>& rot,
                  std::vector<Fixed_Text<50>>& texts) {
  // Both lists grow together, so text k always belongs to rotation k; the text keeps the
  // translation of the first operator with that rotation. Results are appended, and the callers
  // pass empty lists.
  for (const auto& op : s.ops) {
    const Matrix3<int> r = from_rows(op.r);
    bool known = false;
    // Centring copies differ in translation alone and are dropped by k == r. With pairs set, "-P
    // 2y" shrinks from four rotations to two: the identity or inversion, and the two-fold axis or
    // mirror.
    for (const auto& k : rot) known = known || k == r || (pairs && k == negated(r));
    if (known) continue;
    rot.push_back(r);
    texts.emplace_back(op.text);
  }
}

TEST(CrystalFamily, EverySettingAgainstCctbx) {
  const std::map<std::string, int> codes = {{"Triclinic", 1},  {"Monoclinic", 2}, {"Orthorhombic", 3},
                                            {"Tetragonal", 4}, {"Trigonal", 5},   {"Hexagonal", 6},
                                            {"Cubic", 7}};
  // Indexed by the family code, with a blank for the unused 0. Trigonal (5) and hexagonal (6)
  // share the letter h, so the letter alone cannot tell them apart and the code is checked as
  // well.
  const char letters[] = " amothhc";
  for (const auto& s : symop_test::settings()) {
    std::vector<Matrix3<int>> rot;
    std::vector<Fixed_Text<50>> texts;
    rotations_of(s, true, rot, texts);
    const int want = codes.at(s.crystal_system);
    int code = -1;
    Fixed_Text<1> letter;
    Reset_Symmetry_Error();
    Get_Crystal_Family(static_cast<int>(rot.size()), rot, code, letter);
    EXPECT_FALSE(Symmetry_Error_State.flag) << s.hall;
    EXPECT_EQ(code, want) << s.hall << " " << s.hm;
    EXPECT_EQ(letter.str(), std::string(1, letters[want])) << s.hall;
    // Set back to a value no family has, so that the answer of the matrix overload cannot stand in
    // for that of the text overload.
    code = -1;
    Get_Crystal_Family(static_cast<int>(texts.size()), texts, code, letter);
    EXPECT_FALSE(Symmetry_Error_State.flag) << s.hall;
    EXPECT_EQ(code, want) << s.hall << " from texts";
  }
}

// The rows pin down how the result depends on the list passed in. One cubic group gives 7 from the
// 24 rotations left after pairing, but 1 from all 48, whose doubled number of three-folds fits no
// family.
TEST(CrystalFamily, ThePointGroupCases) {
  const struct {
    const char* hall;
    bool pairs;  // one per R, -R
    int code;
  } cases[] = {
      {"-P 4 2 3", false, 1},  // m-3m, all 48: 16 three-folds
      {"-P 4 2 3", true, 7},   // the 24 without the inversion products
      {"P 4 2 3", false, 7},   // 432
      {"P -6", false, 6},      // 1, 3+, 3-, m, -6+, -6-: two -6
      {"P 3", false, 5},       {"-P 6 2", true, 6},  {"-P 3 2\"", true, 5},
      {"-P 4 2", true, 4},     {"-P 2 2", true, 3},  {"-P 2y", true, 2},
      {"P 1", false, 1},       {"-P 1", false, 1},
  };
  for (const auto& c : cases) {
    std::vector<Matrix3<int>> rot;
    std::vector<Fixed_Text<50>> texts;
    rotations_of(setting(c.hall), c.pairs, rot, texts);
    int code = -1;
    Fixed_Text<1> letter;
    Get_Crystal_Family(static_cast<int>(rot.size()), rot, code, letter);
    EXPECT_EQ(code, c.code) << c.hall << " with " << rot.size() << " rotations";
  }
  int code = -1;
  Fixed_Text<3> letter("???");
  // An empty list counts as triclinic and is no failure. The letter is padded with blanks to the
  // length of the caller's text, which removes all three question marks.
  Get_Crystal_Family(0, std::span<const Matrix3<int>>(), code, letter);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(letter.view(), "a  ");
}

TEST(CrystalFamily, RotationOfCodeZeroFails) {
  const std::vector<Matrix3<int>> rot = {from_rows({1, 0, 0, 0, 1, 0, 0, 0, 1}), from_rows({2, 0, 0, 0, 1, 0, 0, 0, 1})};
  // The 9 and the "q" are markers: a failed call must leave both outputs as they were.
  int code = 9;
  Fixed_Text<1> letter("q");
  Reset_Symmetry_Error();
  Get_Crystal_Family(2, rot, code, letter);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Axes rotation wrong");
  EXPECT_EQ(code, 9);
  EXPECT_EQ(letter.str(), "q");
  // The state is not cleared on entry: an earlier failure survives a good call.
  Get_Crystal_Family(1, rot, code, letter);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(code, 1);

  // Texts: an unreadable text leaves its message even when later ones read.
  const std::vector<Fixed_Text<50>> texts = {"x,y,z", "-x,-y,z+1/0", "-x,y,-z", "x,-y,-z"};
  Reset_Symmetry_Error();
  Get_Crystal_Family(4, texts, code, letter);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Zero denominator in operator string");
  // The family still comes out as orthorhombic, code 3, from the rotations of the list, so a
  // caller cannot detect the bad text from the code and has to look at the error state.
  EXPECT_EQ(code, 3);
  // The second text has no variable in its middle coordinate, so that row of the rotation is zero
  // and the determinant is 0. The state is not reset in between: the new message replaces the one
  // about the denominator.
  const std::vector<Fixed_Text<50>> singular = {"x,y,z", "x,1/4,z"};
  Get_Crystal_Family(2, singular, code, letter);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Axes rotation wrong");
}

// The rows mark the valid ranges, 1..16 for Laue classes and 1..41 for point groups, and the fit
// to the caller's length: "-1" is padded to eight characters, "4/m" is cut to "4/" in two.
TEST(CrystalFamily, LaueClassAndPointGroupNames) {
  const struct {
    bool laue;
    int index;
    int length;
    const char* want;  // nullptr: failure, output unchanged
  } cases[] = {
      {true, 6, 5, "-3 R "},  {true, 7, 5, "-3m R"},  {true, 1, 8, "-1      "}, {true, 5, 3, "4/m"},
      {true, 16, 5, "m3m  "}, {true, 0, 5, nullptr},  {true, 17, 5, nullptr},    {true, -2, 5, nullptr},
      {false, 1, 5, "1    "}, {false, 23, 5, "-3m  "}, {false, 41, 5, "m3m  "},  {false, 18, 2, "4/"},
      {false, 0, 5, nullptr}, {false, 42, 5, nullptr},
  };
  for (const auto& c : cases) {
    std::string out(static_cast<std::size_t>(c.length), '#');
    // Unlike the family routine, these two clear an earlier error when they succeed, which the
    // stale one planted here brings to light.
    lib::Set_Error(Symmetry_Error_State, "stale");
    if (c.laue)
      Get_Laue_Class_Name(c.index, runtime::Text_Ref(out));
    else
      Get_Point_Group_Name(c.index, runtime::Text_Ref(out));
    if (c.want) {
      EXPECT_FALSE(Symmetry_Error_State.flag) << c.index;
      EXPECT_EQ(out, c.want) << c.index;
    } else {
      EXPECT_TRUE(Symmetry_Error_State.flag) << c.index;
      EXPECT_EQ(Symmetry_Error_State.message.trimmed(),
                c.laue ? " Laue Number Incorrect" : " Point Group Number Incorrect");
      EXPECT_EQ(out, std::string(static_cast<std::size_t>(c.length), '#')) << c.index;
    }
  }
}

}  // namespace
