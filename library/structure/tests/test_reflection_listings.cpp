// The asymmetric-unit rule text and the reflection listing, byte for byte.
#include "library/structure/reflection_listings.h"

#include <gtest/gtest.h>

#include <string>

#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using symmetry::SpaceGroup_Type;

namespace {

// Unit_Output returns the text written to the unit while the callback runs, so both calls must
// name the same unit, 43.
std::string rule_listing(const SpaceGroup_Type& g) {
  return runtime_test::Unit_Output(43, [&] { reflections::Print_Hkl_Asu_Rule(g, 43); });
}

// resize fills with blanks up to n but also cuts a longer string, so the caller's text must fit in
// n characters.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

}  // namespace

TEST(ReflectionListings, AsuRules) {
  SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("62", g);
  const std::string out = rule_listing(g);
  const std::string line2 = "   " + pad(" [" + g.Laue_Class.str() + "]  " + "hkl: h >=0, k >=0, l >=0", 120);
  EXPECT_EQ(line2.size(), 123u);
  EXPECT_EQ(out, " => Reciprocal Asymmetric Unit \n" + line2 + "\n");
  // The module keeps the last rule line without its three leading blanks: 120 of the 123
  // characters. It has to be read before another rule is printed.
  EXPECT_EQ(reflections::Asu_Rule_Line.view(), line2.substr(3));

  // For number 4 the setting choice selects the rule, so the same class 2/m gives different texts
  // for -c1, a and b1. Numbers 0 and -5 name no space group, and there the class text alone
  // decides.
  const struct {
    int number;
    const char* laue;
    const char* setting;
    const char* rule;
  } cases[] = {
      {4, "2/m", "-c1", "hkl: k >=0, l >=0   h0l: h >=0"},
      {4, "2/m", "a", "hkl: h >=0, l >=0   0kl: l >=0"},
      {4, "2/m", "b1", "hkl: k >=0, l >=0   hk0: h >=0"},
      {4, "2/m", "Gen.", ""},
      {150, "-3m", "", "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0 "},
      {157, "-31m", "", "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"},
      {231, "m-3m", "", ""},
      {0, "6/mmm", "", "hkl: h >=0, k >=0, l >=0 with h >=k"},
      {0, "2/m", "", "hkl: k >=0, l >=0   hk0: h >=0"},
      {-5, "m-3", "", "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k"},
  };
  for (const auto& c : cases) {
    SpaceGroup_Type t;
    t.Number = c.number;
    t.Laue_Class = c.laue;
    t.Setting_Choice = c.setting;
    bool known = false;
    EXPECT_EQ(reflections::Hkl_Asu_Rule_Text(t, known).trimmed(), runtime::Trim_Right(c.rule)) << c.number << c.setting;
    // The flag, and not the text, tells whether the class was recognised, so it must be true for
    // each row.
    EXPECT_TRUE(known);
  }

  // An unknown class writes nothing and says so.
  reflections::Reset_Reflections_Error();
  SpaceGroup_Type t;
  t.Laue_Class = "8/m";
  EXPECT_EQ(rule_listing(t), "");
  EXPECT_TRUE(reflections::Reflections_Error_State.flag);
  EXPECT_EQ(reflections::Reflections_Error_State.message.trimmed(), " SpaceGroup Laue Wrong");
}

// NRef below the records held: the records past it are not listed and do
// not enter the extremes.
TEST(ReflectionListings, ReflectionList) {
  // Four records are held but only two are counted. The last one gets indices of 99 so that it
  // would show up in H_max or L_min if the loop ran past NRef.
  reflections::Hkl_Reflection_List_Type list;
  reflections::Init_Reflection_List(list, 4);
  list.NRef = 2;
  list.Ref[0].H = {1, -2, 3};
  list.Ref[0].Mult = 4;
  list.Ref[0].S = 0.125f;
  list.Ref[0].Fobs = 10.5f;
  list.Ref[0].SFobs = 0.25f;
  list.Ref[0].Fc = 10.0f;
  list.Ref[1].H = {-4, 0, 12};
  list.Ref[1].Mult = 2;
  list.Ref[1].S = 0.5f;
  list.Ref[1].Fobs = 100.0f;
  list.Ref[1].SFobs = 1.5f;
  list.Ref[1].Fc = 101.25f;
  list.Ref[3].H = {99, 99, -99};  // past NRef

  // Delta is |Fobs| - |Fc|: 10.5 - 10 = 0.5 and 100 - 101.25 = -1.25. The extremes are taken per
  // index, so H_max comes from the first record and L_max from the second.
  const std::string body =
      "\n"
      "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta\n"
      "\n"
      "   1  -2   3    4     0.12500    10.50000     0.25000    10.00000     0.50000\n"
      "  -4   0  12    2     0.50000   100.00000     1.50000   101.25000    -1.25000\n"
      " \n"
      " \n"
      " => Number of Reflections:      2\n"
      " => H_max:    1    K_max:    0    L_max:   12\n"
      " => H_min:   -4    K_min:   -2    L_min:    3\n"
      " \n";
  // An absent radiation prints the X-ray title without the two blank lines that an explicit code
  // puts before it. The code is matched in either case, and the underline is as long as the title,
  // 49 or 51.
  const struct {
    std::optional<std::string_view> radiation;
    std::string head;
  } cases[] = {
      {std::nullopt, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n    " + std::string(49, '=') + "\n"},
      {"XRA", "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n    " + std::string(49, '=') + "\n"},
      {"NUC", "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)\n    " + std::string(51, '=') + "\n"},
      {"nuc", "\n\n    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)\n    " + std::string(51, '=') + "\n"},
  };
  for (const auto& c : cases) {
    const std::string out = runtime_test::Unit_Output(
        44, [&] { EXPECT_EQ(reflections::Print_Reflection_List(list, 44, c.radiation), runtime::Io_Ok); });
    EXPECT_EQ(out, c.head + body) << c.radiation.value_or("none");
  }

  // A count past the records held lists what is there.
  list.NRef = 9;
  // The loop stops at the four records held, so the fourth now counts and H_max becomes 99. The
  // number line still prints NRef as given, 9.
  const std::string out = runtime_test::Unit_Output(44, [&] { reflections::Print_Reflection_List(list, 44); });
  EXPECT_NE(out.find(" => H_max:   99"), std::string::npos);
  EXPECT_NE(out.find(" => Number of Reflections:      9"), std::string::npos);
}
