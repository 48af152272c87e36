// Generators named by the Hermann-Mauguin symbol.
#include "library/spacegroups/hm_generators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "group_checks.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/symmetry_error.h"

using namespace qv;
using symmetry::Get_HM_Symbol_Generators;
using symmetry::SpaceGroup_Type;

namespace {

// numbers holds places in Op_Texts counted from 1, with 0 for an element that no operator shows. n
// starts at -1, so a call that left it unwritten would not pass for an empty result.
struct Result {
  std::array<runtime::Fixed_Text<symmetry::Op_Text_Length>, symmetry::Max_HM_Generators> texts;
  std::array<int, symmetry::Max_HM_Generators> numbers{};
  int n = -1;
};

Result generators_of(const SpaceGroup_Type& g) {
  Result r;
  Get_HM_Symbol_Generators(g, r.texts, r.numbers, r.n);
  return r;
}

// Gives the first word of the geometric symbol of operator k. k counts from 1 like Result::numbers
// and must not be 0, the mark of an unmatched element, since k - 1 would then index far outside
// Op_Texts. A symbol without a blank is returned whole, because substr accepts npos as a length.
std::string geometric_word(const SpaceGroup_Type& g, int k) {
  runtime::Fixed_Text<60> s;
  symmetry::Make_Text_SymOp_Symbol(g.Op_Texts[static_cast<std::size_t>(k - 1)].view(), s);
  std::string w(runtime::Adjust_Left(s.view()));
  return w.substr(0, w.find(' '));
}

}  // namespace

TEST(HmGenerators, SymbolsOfTabulatedGroups) {
  // The short and the full symbol must give the same two generators, the axis before the plane:
  // the ones in the full symbol add none.
  for (const char* symbol : {"P 21/c", "P 1 21/c 1"}) {
    SpaceGroup_Type g;
    symmetry::Set_SpaceGroup(symbol, g);
    const Result r = generators_of(g);
    EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << symbol;
    ASSERT_EQ(r.n, 2) << symbol;
    // The first word of a screw axis is a bare "2", so this check does not tell 21 from 2.
    EXPECT_EQ(geometric_word(g, r.numbers[0]), "2") << symbol;
    EXPECT_EQ(geometric_word(g, r.numbers[1]), "c") << symbol;
    EXPECT_EQ(r.texts[0], g.Op_Texts[static_cast<std::size_t>(r.numbers[0] - 1)]);
    EXPECT_EQ(r.numbers[2], 0);
  }

  SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P m -3 m", g);
  Result r = generators_of(g);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  ASSERT_EQ(r.n, 3);
  EXPECT_EQ(geometric_word(g, r.numbers[0]), "m");
  // Only the first two characters are compared, which leaves open what follows "-3" in the word.
  EXPECT_EQ(geometric_word(g, r.numbers[1]).substr(0, 2), "-3");
  EXPECT_EQ(geometric_word(g, r.numbers[2]), "m");
  EXPECT_NE(r.numbers[0], r.numbers[2]);  // two different mirrors

  symmetry::Set_SpaceGroup("P 1", g);
  r = generators_of(g);
  // The identity is not a generator, so "P 1" gives an empty list and no error.
  EXPECT_EQ(r.n, 0);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  symmetry::Set_SpaceGroup("P -1", g);
  r = generators_of(g);
  ASSERT_EQ(r.n, 1);
  // Operator 1 is the identity, so the inversion of "P -1" is number 2.
  EXPECT_EQ(r.numbers[0], 2);
}

// The operator order of the International Tables for P 63/m m c.
TEST(HmGenerators, P63mmcInTheTablesOrder) {
  const std::vector<std::string> first = {"x,y,z",       "-y,x-y,z",     "-x+y,-x,z",     "-x,-y,z+1/2",
                                          "y,-x+y,z+1/2", "x-y,x,z+1/2", "y,x,-z",        "x-y,-y,-z",
                                          "-x,-x+y,-z",  "-y,-x,-z+1/2", "-x+y,y,-z+1/2", "x,x-y,-z+1/2"};
  // The group is filled by hand because the numbers checked below depend on the order of the
  // operators: twelve from the list, then their products with the inversion as 13 to 24.
  SpaceGroup_Type g;
  g.HM_Symbol = "P 63/m m c";
  for (int pass = 0; pass < 2; ++pass)
    for (const std::string& t : first) {
      math3d::Matrix3<int> r;
      math3d::Vector3<float> v{};
      symmetry::Read_SymOp_String(t, 1, r, &v);
      if (pass == 1) {  // the products with the inversion, translations in [0, 1)
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) r(i, j) = -r(i, j);
        // Zero is kept apart because 1 - 0 would give 1, outside the cell. A half maps to itself.
        for (float& x : v) x = x == 0.0f ? 0.0f : 1.0f - x;
      }
      runtime::Fixed_Text<symmetry::Op_Text_Length> text;
      symmetry::Write_SymOp_Triplet(r, v, text);
      g.Op_Texts.push_back(text);
    }
  g.Multiplicity = 24;
  const Result r = generators_of(g);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  ASSERT_EQ(r.n, 4);
  // 5 is the 63 axis. The others are inversion products: 16 = 12 + 4 is x,y,-z+1/2, the mirror
  // across the axis, 19 = 12 + 7 comes from y,x,-z, and 22 = 12 + 10 comes from -y,-x,-z+1/2.
  EXPECT_EQ((std::vector<int>(r.numbers.begin(), r.numbers.begin() + 4)), (std::vector<int>{5, 16, 19, 22}));
  EXPECT_EQ(r.texts[2].trimmed(), "-y,-x,z");
  EXPECT_EQ(r.texts[3].trimmed(), "y,x,z+1/2");
}

// Symbols no operator shows get no text and name themselves in the error.
TEST(HmGenerators, UnmatchedSymbolsAreReported) {
  SpaceGroup_Type g = sg_test::from_hall("-P 2ybc");
  g.HM_Symbol = "From(P121/c1)";
  Result r = generators_of(g);
  EXPECT_TRUE(symmetry::Symmetry_Error_State.flag);
  EXPECT_NE(symmetry::Symmetry_Error_State.message.view().find("no operator of the group shows the element"),
            std::string_view::npos);
  for (int k = 0; k < r.n; ++k) {
    if (r.numbers[static_cast<std::size_t>(k)] == 0) {
      EXPECT_TRUE(r.texts[static_cast<std::size_t>(k)].is_blank());
    }
  }

  symmetry::Set_SpaceGroup("64", g);
  // Replaced only after the group is built, so the operators stay those of group 64 while the
  // symbol asks for an element they cannot name.
  g.HM_Symbol = "C m c e";  // the e-glide symbol, which no geometric symbol writes
  r = generators_of(g);
  EXPECT_TRUE(symmetry::Symmetry_Error_State.flag);
  EXPECT_EQ(symmetry::Symmetry_Error_State.message.trimmed(),
            " Get_HM_Symbol_Generators: no operator of the group shows the element e");
  // n still counts all three elements of the symbol, so a caller has to look for a 0 in numbers
  // before using an entry.
  ASSERT_EQ(r.n, 3);
  EXPECT_EQ(r.numbers[2], 0);
  EXPECT_TRUE(r.texts[2].is_blank());
  EXPECT_NE(r.numbers[0], 0);

  r = generators_of(SpaceGroup_Type{});
  EXPECT_EQ(r.n, 0);
}
