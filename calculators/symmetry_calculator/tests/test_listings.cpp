// The listings: operator symbols, Wyckoff positions, reflection conditions,
// the orbit of a position and Metrics Data, as golden texts, with their
// failures.
#include <cmath>

#include "calculators/cell_metrics_listing/cell_metrics_listing.h"
#include "calculators/symmetry_calculator/tests/orlenza_fixture.h"
#include "library/structure/cell_settings.h"

namespace {

using namespace orlenza_test;

TEST_F(Orlenza, OperatorSymbolsByTheRadioChoice) {
  // Listing before any go() has no group to work on, so both the stored text and the field must
  // stay empty.
  sc::List_Operator_Symbols();
  EXPECT_EQ(sc::Info_Text, "");
  EXPECT_EQ(text(sc::F_Info), "");
  go("P 21/c");
  sc::List_Operator_Symbols();
  const std::string full =
      "SymmOp   1:  x,y,z                          Symbol: 1\r\n"
      "SymmOp   2:  -x,y+1/2,-z+1/2                Symbol: 2 (0,1/2,0) 0,y,1/4\r\n"
      "SymmOp   3:  -x,-y,-z                       Symbol: -1 0,0,0\r\n"
      "SymmOp   4:  x,-y+1/2,z+1/2                 Symbol: c x,1/4,z";
  // The last operator line carries no closing line break, unlike the Wyckoff and reflection
  // listings below, which end in one.
  EXPECT_EQ(sc::Info_Text, full);
  EXPECT_EQ(text(sc::F_Info), full);
  ASSERT_TRUE(gk::field_put_radio(sc::F_Reduced_Set));
  // The radio choice is read when the listing is made, so it has to be asked for again. Operators
  // 3 and 4 are 1 and 2 combined with the inversion at the origin: negating -x,y+1/2,-z+1/2 gives
  // x,-y+1/2,z+1/2 modulo whole cells. The reduced set therefore keeps the first two.
  sc::List_Operator_Symbols();
  EXPECT_EQ(sc::Info_Text, full.substr(0, full.find("\r\nSymmOp   3")));
}

// Orbits run from the last special letter down to a. The general position is left out, so P 1,
// which has no other, lists nothing.
TEST_F(Orlenza, WyckoffPositionsBackwardsWithRowsOfThree) {
  go("P 1");
  sc::List_Wyckoff_Positions();
  EXPECT_EQ(text(sc::F_Info), "");
  go("P 21/c");
  sc::List_Wyckoff_Positions();
  EXPECT_EQ(sc::Info_Text,
            "Special Wyckoff Positions for P 21/c\r\n"
            "    Multp    Site           Representative Coordinates (centring translations excluded)\r\n"
            "      2       d              1/2,0,1/2           1/2,1/2,0\r\n"
            "      2       c              0,0,1/2             0,1/2,0\r\n"
            "      2       b              1/2,0,0             1/2,1/2,1/2\r\n"
            "      2       a              0,0,0               0,1/2,1/2\r\n");
  // Eight representatives take three rows, only the first with the
  // multiplicity and the letter.
  go("P 4/m m m");
  sc::List_Wyckoff_Positions();
  const auto lines = lines_of(sc::Info_Text);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], "      8       t              x,1/2,z             1/2,x,z             -x,1/2,z");
  EXPECT_EQ(lines[3], "                             1/2,-x,z            -x,1/2,-z           1/2,-x,-z");
  EXPECT_EQ(lines[4], "                             x,1/2,-z            1/2,x,-z");
}

TEST_F(Orlenza, ReflectionConditionsOfThreeGroups) {
  // The wanted lists begin with an empty string because the text opens with a line break. P 21/c
  // has no screw axis along c, yet condition #48 is expected: it is the h=0 case of the glide
  // condition l=2n on (h 0 l).
  const struct { const char* group; std::vector<std::string> want; } cases[] = {
      {"P 21/c", {"", "  >>> Integral reflections conditions for centred lattices:",
                  " ----------------------------------------------------------", "",
                  "      =====>>> no general reflection condition", "",
                  "  >>> Zonal reflections conditions for glide planes:",
                  " ---------------------------------------------------", "",
                  "     #12: (  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)", "",
                  "  >>> Serial reflections conditions for screw axes:",
                  " ---------------------------------------------------", "",
                  "     #44: (0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
                  "     #48: (0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)"}},
      {"P 1", {"", "  >>> Integral reflections conditions for centred lattices:",
               " ----------------------------------------------------------", "",
               "      =====>>> no general reflection condition", "",
               "  >>> Zonal reflections conditions for glide planes:",
               " ---------------------------------------------------", "",
               "      =====>>> no zonal reflection condition", "",
               "  >>> Serial reflections conditions for screw axes:",
               " ---------------------------------------------------", "",
               "      =====>>> no serial reflection condition"}},
  };
  for (const auto& c : cases) {
    go(c.group);
    sc::List_Extinction_Conditions();
    EXPECT_EQ(lines_of(sc::Info_Text), c.want) << c.group;
    // The closing line break is checked on the raw text, apart from the comparison line by line.
    EXPECT_EQ(sc::Info_Text.substr(sc::Info_Text.size() - 2), "\r\n");
  }
  go("I a -3 d");
  sc::List_Extinction_Conditions();
  const auto lines = lines_of(sc::Info_Text);
  ASSERT_GE(lines.size(), 5u);
  // Index 4 is where the primitive groups above have "no general reflection condition"; a centred
  // lattice puts its condition there.
  EXPECT_EQ(lines[4], "     # 4: (h k l)  h+k+l=2n : body centred (I)");
}

TEST_F(Orlenza, OrbitOfAPositionAndItsErrors) {
  go("P 21/c");
  // The lines follow the operator order, each coordinate brought into 0 to 1. Operator 2,
  // -x,y+1/2,-z+1/2, takes (0.1,0.2,0.3) to (-0.1,0.7,0.2), listed as 0.9, 0.7, 0.2.
  const std::string want =
      "  Equivalent positions of the atom provided in Orbit of an Atom\r\n"
      "  =============================================================\r\n"
      "\r\n"
      "  1:   0.100000  0.200000  0.300000\r\n"
      "  2:   0.900000  0.700000  0.200000\r\n"
      "  3:   0.900000  0.800000  0.700000\r\n"
      "  4:   0.100000  0.300000  0.800000\r\n";
  for (const char* typed : {"0.1, 0.2, 0.3", "0.1 0.2 0.3", " 0.1,0.2 0.3"}) {
    // Without this, an input that listed nothing would still match the text left by the one before
    // it.
    sc::Info_Text.clear();
    put(sc::F_Coordinates, typed);
    sc::List_Position_Orbit();
    EXPECT_EQ(sc::Info_Text, want) << typed;
  }
  // Here the text is deliberately not cleared: each rejected input must leave the last good orbit
  // standing. An empty field is an error too, not a default position.
  for (const char* bad : {"Enter coordinates in this field", "0.1 0.2", "0.1 0.2 abc", ""}) {
    script().expect_box("Error Message", "The coordinates in (x,y,z)-field are not correct!").answer_box(1);
    put(sc::F_Coordinates, bad);
    sc::List_Position_Orbit();
    EXPECT_EQ(sc::Info_Text, want) << bad;  // unchanged
  }
}

TEST_F(Orlenza, MetricsDataInTheSettingOfTheCell) {
  // A blank angles field: nothing at all.
  put(sc::F_Axes, "5 6 7");
  put(sc::F_Angles, "  ");
  sc::Metrics_Data();
  EXPECT_EQ(sc::Info_Text, "");
  // The setting b,c,a lists the transformed cell; the origin plays no part.
  put(sc::F_Angles, "90 90 90");
  // The new axes are the old b, c and a, so 5 6 7 becomes 6 7 5. An origin shift alters neither
  // lengths nor angles.
  put(sc::F_Setting, "b,c,a;1/2,0,0");
  sc::Metrics_Data();
  qv::cell::Cell_Type want;
  qv::cell::Set_Cell_Params({6, 7, 5}, {90, 90, 90}, want);
  // The wanted text comes from the listing library itself, so this checks which cell is listed,
  // not how the listing is laid out.
  EXPECT_EQ(sc::Info_Text, qv::cell_metrics_listing::Cell_Metrics_Text(want));
  EXPECT_EQ(text(sc::F_Info), qv::runtime::Trim_Right(sc::Info_Text));
  // A blank setting is filled and the cell listed as entered.
  put(sc::F_Setting, "");
  sc::Metrics_Data();
  EXPECT_EQ(text(sc::F_Setting), "a,b,c;0,0,0");
  // From here on want holds the cell as entered; the unreadable setting below is compared with it
  // as well.
  qv::cell::Set_Cell_Params({5, 6, 7}, {90, 90, 90}, want);
  EXPECT_EQ(sc::Info_Text, qv::cell_metrics_listing::Cell_Metrics_Text(want));
  // An unreadable setting: its message, then the cell as entered.
  script().expect_box("Error Message").answer_box(1);
  // The origin part after the semicolon is missing, which makes the whole setting unreadable; its
  // axes are not applied on their own.
  put(sc::F_Setting, "b,c,a");
  sc::Metrics_Data();
  EXPECT_EQ(sc::Info_Text, qv::cell_metrics_listing::Cell_Metrics_Text(want));
  // Unreadable or impossible cells change nothing.
  const std::string before = sc::Info_Text;
  // Too few values and a value that is no number give the same message, with separate ones for
  // axes and angles. The last case reads well but is geometrically impossible: 170+170+170 = 510,
  // and three cell angles must sum to less than 360.
  const struct { const char* axes; const char* angles; const char* message; } bad[] = {
      {"5 6", "90 90 90", "Bad unit cell parameters!"},
      {"5 6 x", "90 90 90", "Bad unit cell parameters!"},
      {"5 6 7", "90 90", "Bad unit cell angles!"},
      {"5 6 7", "170 170 170", " Bad cell parameters"},
  };
  for (const auto& b : bad) {
    script().expect_box("Error Message", b.message).answer_box(1);
    put(sc::F_Axes, b.axes);
    put(sc::F_Angles, b.angles);
    sc::Metrics_Data();
    EXPECT_EQ(sc::Info_Text, before) << b.axes << " / " << b.angles;
  }
}

}  // namespace
