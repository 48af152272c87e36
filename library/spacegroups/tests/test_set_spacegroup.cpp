// Set_SpaceGroup: every settings row built from its Hermann-Mauguin symbol
// and from its Hall symbol, every IT number, every Hall text of the cctbx
// reference, each against cctbx's operators and the table; the edge cases
// and the failure table.
#include "library/spacegroups/set_spacegroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "group_checks.h"
#include "library/spacegroups/laue_point_group.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/vocabulary.h"

using namespace qv;

namespace qv::symmetry {
namespace {

using Texts = std::vector<runtime::Fixed_Text<50>>;

std::string upper_left_adjusted(std::string_view s) {
  std::string t(s);
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

Texts texts(std::initializer_list<const char*> list) {
  Texts t;
  for (const char* s : list) t.emplace_back(s);
  return t;
}

struct Expected {
  int order, n_ltr;
  bool centric;
  std::string system;
  const sg_test::Op_Set* ops;
  int row;  // the settings row the group should name; 0 for none
};

// Checks one build; returns the first fault, or "".
std::string fault(const SpaceGroup_Type& g, const Expected& e) {
  if (Symmetry_Error_State.flag) return "error: " + std::string(Symmetry_Error_State.message.trimmed());
  if (g.Multiplicity != e.order) return "Multiplicity " + std::to_string(g.Multiplicity);
  if (g.Num_Lattice_Points != e.n_ltr) return "Num_Lattice_Points " + std::to_string(g.Num_Lattice_Points);
  if ((g.Centrosymmetry != 1) != e.centric) return "Centrosymmetry " + std::to_string(g.Centrosymmetry);
  if (g.Crystal_System.trimmed() != e.system) return "Crystal_System " + g.Crystal_System.str();
  bool exact = true;
  if (sg_test::op_set(g, exact) != *e.ops || !exact) return "operators differ from the reference";
  if (const std::string f = sg_test::order_rule_fault(g); !f.empty()) return f;
  runtime::Fixed_Text<5> laue, pg;
  if (e.row > 0) {
    const sg_tables::Spg_Setting_Type& r = *sg_tables::setting_row(e.row);
    if (g.Number != r.Spg_Number) return "Number " + std::to_string(g.Number);
    laue.assign(Laue_Class_Names(r.Laue_Index));
    pg.assign(Point_Group_Names(r.Point_Group_Index));
  } else {
    Get_Laue_And_Point_Group(g, laue, pg);
    Reset_Symmetry_Error();
  }
  if (!(g.Laue_Class == laue) || !(g.Point_Group == pg))
    return "classes " + g.Laue_Class.str() + " " + g.Point_Group.str() + ", expected " + laue.str() + " " + pg.str();
  return "";
}

Expected from_row(const sg_test::Ref_Row& r, int row) {
  return {r.order, r.n_ltr, r.centric, r.system, &r.op_set, row};
}

TEST(SetSpaceGroup, EveryRowThreeWays) {
  sg_tables::Fill_Setting_Table();
  const auto& rows = sg_test::reference_rows();
  ASSERT_EQ(rows.size(), 612u);
  SpaceGroup_Type g;
  int n_faults = 0;
  auto check = [&](const std::string& what, const Expected& e) {
    const std::string f = fault(g, e);
    if (!f.empty() && ++n_faults <= 30) ADD_FAILURE() << what << ": " << f;
  };
  for (int n = 1; n <= sg_tables::Num_Settings; ++n) {
    const sg_tables::Spg_Setting_Type& r = *sg_tables::setting_row(n);
    // By its symbol, with no mode: the first row of that symbol.
    const int by_hm = sg_tables::find_setting_by_hm(r.Spg_Symbol.view());
    Set_SpaceGroup(r.Spg_Symbol.view(), g);
    check("row " + std::to_string(n) + " \"" + r.Spg_Symbol.str() + "\"",
          from_row(rows[static_cast<std::size_t>(by_hm - 1)], by_hm));
    // By its Hall symbol, mode HAL: the first row of that Hall symbol.
    const int by_hall = sg_tables::find_setting_by_hall(r.Hall_Symbol.view());
    Set_SpaceGroup(r.Hall_Symbol.view(), g, std::nullopt, std::nullopt, "HAL");
    check("row " + std::to_string(n) + " HAL \"" + r.Hall_Symbol.str() + "\"",
          from_row(rows[static_cast<std::size_t>(by_hall - 1)], by_hall));
    EXPECT_EQ(g.Setting_Type.trimmed(), "Generated from Hall symbol");
  }
  for (int it = 1; it <= 230; ++it) {
    const int row = sg_tables::find_setting_by_number(it);
    Set_SpaceGroup(std::to_string(it), g);
    check("number " + std::to_string(it), from_row(rows[static_cast<std::size_t>(row - 1)], row));
  }
  for (const auto& s : sg_test::reference_settings()) {
    Set_SpaceGroup(s.hall, g, std::nullopt, std::nullopt, "HAL");
    check("setting " + std::to_string(s.index) + " HAL \"" + s.hall + "\"",
          {s.order, s.n_ltr, s.centric, s.system, &s.ops, sg_tables::find_setting_by_hall(s.hall)});
  }
  EXPECT_EQ(n_faults, 0);
}

// Mended fault: cctbx spells 57 of its settings otherwise than the table
// ("A -2yab" for "A -2yac", "P 31 2 (0 0 4)", "-F 4ud 2vw 3"); the text found
// no row, and the group came out with number 0, no symbol and no special
// positions. Each now takes the fields of the first row with its operators
// (the rows' operator sets are cctbx's, from settings_reference.txt) and
// keeps the Hall symbol as given.
TEST(SetSpaceGroup, HallSymbolsSpeltOtherwiseAreIdentifiedByTheirOperators) {
  sg_tables::Fill_Setting_Table();
  const auto& rows = sg_test::reference_rows();
  int n_otherwise = 0, n_with_positions = 0;
  for (const auto& s : sg_test::reference_settings()) {
    SpaceGroup_Type g;
    Set_SpaceGroup(s.hall, g, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(Symmetry_Error_State.flag) << s.hall;
    EXPECT_EQ(g.Number, s.number) << s.hall;
    if (sg_tables::find_setting_by_hall(s.hall) > 0) continue;
    ++n_otherwise;
    const auto same = std::find_if(rows.begin(), rows.end(), [&](const sg_test::Ref_Row& r) { return r.op_set == s.ops; });
    ASSERT_NE(same, rows.end()) << s.hall;
    SpaceGroup_Type t;
    Set_SpaceGroup(sg_tables::setting_row(same->row)->Hall_Symbol.view(), t, std::nullopt, std::nullopt, "HAL");
    EXPECT_EQ(g.HM_Symbol, t.HM_Symbol) << s.hall;
    EXPECT_EQ(g.Setting_Choice, t.Setting_Choice) << s.hall;
    EXPECT_EQ(g.Laue_Class, t.Laue_Class) << s.hall;
    EXPECT_EQ(g.Point_Group, t.Point_Group) << s.hall;
    EXPECT_EQ(g.Hall_Symbol.trimmed(), upper_left_adjusted(s.hall)) << s.hall;
    EXPECT_EQ(g.Setting_Type.trimmed(), "Generated from Hall symbol") << s.hall;
    // The Wyckoff table covers some of these rows only (the standard
    // settings of A e m 2, C m c e, P 31 1 2, F -4 3 c, F d -3 c, ...).
    n_with_positions += t.Wyckoff.Num_Orbits > 0;
    EXPECT_EQ(g.Wyckoff.Num_Orbits, t.Wyckoff.Num_Orbits) << s.hall;
    for (int k = 0; k < t.Wyckoff.Num_Orbits; ++k) {
      const auto& a = g.Wyckoff.Orbits[static_cast<std::size_t>(k)];
      const auto& b = t.Wyckoff.Orbits[static_cast<std::size_t>(k)];
      EXPECT_EQ(a.Multiplicity, b.Multiplicity) << s.hall << " orbit " << k + 1;
      EXPECT_EQ(a.Positions[0], b.Positions[0]) << s.hall << " orbit " << k + 1;
    }
  }
  EXPECT_EQ(n_otherwise, 57);
  EXPECT_EQ(n_with_positions, 17);
}

// Mended fault: "B 2ab 2c -1ac" (row 362) and "C 2bc 2n -1ab" (row 365) got
// code 0 with the centre at (1/4,0,1/4) and (1/4,1/4,0), though their -1
// translation is a centring vector, so that -1 is at the origin. Over every
// row and every cctbx setting, code 2 exactly when (-I, 0) is in the group;
// the generator and fixed routes the same.
TEST(SetSpaceGroup, InversionAtTheOriginWheneverTheGroupHoldsIt) {
  sg_tables::Fill_Setting_Table();
  const sg_test::Op minus_one{{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}};
  auto check = [&](std::string_view hall, const sg_test::Op_Set& ops) {
    SpaceGroup_Type g;
    Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
    const bool at_origin = std::binary_search(ops.begin(), ops.end(), minus_one);
    EXPECT_EQ(g.Centrosymmetry == 2, at_origin) << hall;
    if (at_origin) {
      EXPECT_EQ(g.Centre_Text.trimmed(), "Centric (-1 at origin)") << hall;
    }
  };
  for (const auto& r : sg_test::reference_rows()) check(sg_tables::setting_row(r.row)->Hall_Symbol.view(), r.op_set);
  for (const auto& s : sg_test::reference_settings()) check(s.hall, s.ops);

  SpaceGroup_Type g;
  Set_SpaceGroup("B M M B:1", g);
  EXPECT_EQ(g.Centrosymmetry, 2);
  EXPECT_EQ(g.Centre_Coord, (math3d::Vector3<float>{}));
  EXPECT_EQ(g.Number, 63);
  // Its generators, the inversion with the B centring vector as translation.
  const Texts gens = texts({"x+1/2,y,z+1/2", "-x+1/2,-y+1/2,z", "x,-y,-z+1/2", "-x+1/2,-y,-z+1/2"});
  Set_SpaceGroup("", g, text::Const_Text_Array(gens), 4, "GEN");
  ASSERT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
  EXPECT_EQ(g.Centrosymmetry, 2);
  EXPECT_EQ(g.Centre_Coord, (math3d::Vector3<float>{}));
  EXPECT_EQ(g.Number, 63);
  const Texts fixed = texts({"x,y,z", "x+1/2,y,z+1/2", "-x+1/2,-y,-z+1/2"});
  Set_SpaceGroup("", g, text::Const_Text_Array(fixed), 3, "FIX");
  ASSERT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
  EXPECT_EQ(g.Centrosymmetry, 2);
  EXPECT_EQ(g.Centre_Coord, (math3d::Vector3<float>{}));
}

TEST(SetSpaceGroup, RowsWhoseSymbolsDecodeDifferentlyAreBuiltFromTheirHallSymbols) {
  sg_tables::Fill_Setting_Table();
  const auto& rows = sg_test::reference_rows();
  for (int n : {211, 213, 215, 375, 429, 457, 463}) {
    const sg_tables::Spg_Setting_Type& r = *sg_tables::setting_row(n);
    for (const std::optional<std::string_view> mode : {std::optional<std::string_view>(), std::optional<std::string_view>("HMS")}) {
      SpaceGroup_Type g;
      Set_SpaceGroup(r.Spg_Symbol.view(), g, std::nullopt, std::nullopt, mode);
      EXPECT_EQ(fault(g, from_row(rows[static_cast<std::size_t>(n - 1)], n)), "") << n << (mode ? " HMS" : "");
      EXPECT_EQ(g.Setting_Type.trimmed(), "Generated from Hall symbol") << n;
      EXPECT_EQ(g.Hall_Symbol, r.Hall_Symbol) << n;
    }
  }
}

TEST(SetSpaceGroup, Routes) {
  const struct {
    const char* symbol;
    std::optional<std::string_view> mode;
    bool hall_request;
    int number;
    const char* hm;
    const char* hall;
    const char* setting_type;
    const char* choice;
    int multiplicity, n_generators;
  } cases[] = {
      {"14", {}, false, 14, "P 1 21/c 1", "-P 2ybc", "Generated from Hall symbol", "b1", 4, 1},
      {"P 1 21/C 1", {}, false, 14, "P 1 21/c 1", "-P 2ybc", "IT (Generated from Hermann-Mauguin symbol)", "b1", 4, 1},
      {"p 21/c", {}, false, 14, "P 21/c", "-P 2ybc", "IT (Generated from Hermann-Mauguin symbol)", "b1", 4, 1},
      {"P 21/c", {}, true, 14, "P 21/c", "-P 2ybc", "Generated from Hall symbol", "b1", 4, 1},
      {"C 4 2 21", {}, false, 90, "C 4 2 21", "C 4b 2", "Generated from Hall symbol", "", 16, 2},
      {"R -3 C:R", {}, false, 167, "R -3 c:r", "-P 3* 2n", "Generated from Hall symbol", "R", 12, 2},
      {"-p 2YBC", {}, false, 14, "P 1 21/c 1", "-P 2ybc", "Generated from Hall symbol", "b1", 4, 1},
      {"P M -3 M", {}, false, 221, "P m -3 m", "-P 4 2 3", "IT (Generated from Hermann-Mauguin symbol)", "", 48, 3},
      {"P m -3 m", {"itc"}, false, 221, "P m -3 m", "-P 4 2 3", "Generated from explicit IT generators", "", 48, 4},
      {"221", {"ITC"}, false, 221, "P m -3 m", "-P 4 2 3", "Generated from explicit IT generators", "", 48, 4},
      // 48: no mode takes origin choice 1, the first row of the number;
      // ITC the IT generators, origin choice 2, and names that row.
      {"48", {}, false, 48, "P n n n:1", "P 2 2 -1n", "Generated from Hall symbol", "1", 8, 2},
      {"48", {"ITC"}, false, 48, "P n n n", "-P 2ab 2bc", "Generated from explicit IT generators", "2", 8, 2},
      {"-P 2ac 2n", {" hal"}, false, 62, "P n m a", "-P 2ac 2n", "Generated from Hall symbol", "", 8, 2},
      // A Hall symbol that is in no row.
      {"-P 4x", {"HAL"}, false, 0, "", "-P 4X", "Generated from Hall symbol", "", 8, 1},
  };
  for (const auto& c : cases) {
    SpaceGroup_Type g;
    Set_SpaceGroup(c.symbol, g, std::nullopt, std::nullopt, c.mode, c.hall_request);
    SCOPED_TRACE(c.symbol);
    ASSERT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
    // Reading the special positions leaves no message behind.
    EXPECT_TRUE(Symmetry_Error_State.message.is_blank()) << Symmetry_Error_State.message.trimmed();
    EXPECT_EQ(g.Number, c.number);
    EXPECT_EQ(g.HM_Symbol.trimmed(), c.hm);
    EXPECT_EQ(g.Hall_Symbol.trimmed(), c.hall);
    EXPECT_EQ(g.Setting_Type.trimmed(), c.setting_type);
    EXPECT_EQ(g.Setting_Choice.trimmed(), c.choice);
    EXPECT_EQ(g.Multiplicity, c.multiplicity);
    EXPECT_EQ(g.Num_Generators, c.n_generators);
    EXPECT_TRUE(g.Generalized_Hall.is_blank());
    EXPECT_EQ(sg_test::order_rule_fault(g), "");
  }
}

TEST(SetSpaceGroup, OperatorOrderAndCentreTexts) {
  SpaceGroup_Type g;
  Set_SpaceGroup("C 1 2/C 1", g);
  std::vector<std::string> ops;
  for (const auto& t : g.Op_Texts) ops.emplace_back(t.trimmed());
  EXPECT_EQ(ops, (std::vector<std::string>{"x,y,z", "-x,y,-z+1/2", "-x,-y,-z", "x,-y,z+1/2", "x+1/2,y+1/2,z",
                                           "-x+1/2,y+1/2,-z+1/2", "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z+1/2"}));
  EXPECT_EQ(g.Centre_Text.trimmed(), "Centric (-1 at origin)");
  EXPECT_EQ(g.Bravais_Text.trimmed(), "  C: { 000; 1/2 1/2  0  }+");
  EXPECT_EQ(g.Lattice_Symbol.view(), "mC");

  // A centre away from the origin is named with its operator.
  Set_SpaceGroup("P 2 2 -1n", g, std::nullopt, std::nullopt, "HAL");
  EXPECT_EQ(g.Centrosymmetry, 0);
  EXPECT_EQ(g.Centre_Text.trimmed(), "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y+1/2,-z+1/2");
  EXPECT_EQ(g.Op_Texts[4].trimmed(), "-x+1/2,-y+1/2,-z+1/2");
  EXPECT_EQ(g.HM_Symbol.trimmed(), "P n n n:1");
  EXPECT_EQ(g.Wyckoff.Num_Orbits, 12);
}

TEST(SetSpaceGroup, GeneratorsAndFixedLists) {
  SpaceGroup_Type g;
  // GEN, also as "gen" and "GENERATORS": identified as P 1 21/c 1.
  for (const char* mode : {"GEN", "gen", "GENERATORS"}) {
    const Texts t = texts({"-x,y+1/2,-z+1/2", "-x,-y,-z"});
    Set_SpaceGroup("", g, t, 2, mode);
    ASSERT_FALSE(Symmetry_Error_State.flag) << mode;
    EXPECT_EQ(g.Number, 14) << mode;
    EXPECT_EQ(g.HM_Symbol.trimmed(), "P 1 21/c 1") << mode;
    EXPECT_EQ(g.Setting_Type.trimmed(), "Tabulated Setting") << mode;
    EXPECT_EQ(g.Crystal_System.trimmed(), "Monoclinic") << mode;
    EXPECT_EQ(g.Multiplicity, 4) << mode;
    EXPECT_EQ(g.Wyckoff.Num_Orbits, 4) << mode;
  }
  // A single identity generator: one operator, classes from the operators,
  // then identified as P 1.
  const Texts one = texts({"x,y,z"});
  Set_SpaceGroup("", g, one, 1, "GEN");
  EXPECT_EQ(g.Multiplicity, 1);
  EXPECT_EQ(g.Laue_Class.trimmed(), "-1");
  EXPECT_EQ(g.Point_Group.trimmed(), "1");
  EXPECT_EQ(g.Number, 1);
  // A four-fold along x is no tabulated setting.
  const Texts four_x = texts({"x,-z,y"});
  Set_SpaceGroup("", g, four_x, 1, "GEN");
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_EQ(g.HM_Symbol.trimmed(), "Unknown");
  EXPECT_EQ(g.Setting_Choice.view(), "Gen. ");
  EXPECT_EQ(g.Setting_Type.trimmed(), "Non-standard Setting");
  EXPECT_EQ(g.Laue_Class.trimmed(), "4/m");
  EXPECT_EQ(g.Point_Group.trimmed(), "4");
  EXPECT_EQ(g.Wyckoff.Num_Orbits, 0);
  // Texts chosen by the symbol when no mode is given.
  const Texts p21c = texts({"-x,y+1/2,-z+1/2", "-x,-y,-z"});
  Set_SpaceGroup("my group", g, p21c, 2);
  EXPECT_EQ(g.Number, 14);

  // FIX keeps the operators as given: C 1 2/m 1 without its centred copies.
  const Texts c2m = texts({"x,y,z", "-x,y,-z", "-x,-y,-z", "x+1/2,y+1/2,z"});
  Set_SpaceGroup("C", g, c2m, 4, "FIX");
  ASSERT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Num_Reduced_Ops, 4);
  EXPECT_EQ(g.Num_Generators, 3);
  EXPECT_EQ(g.Setting_Choice.view(), "Fixed");
  EXPECT_EQ(g.HM_Symbol.trimmed(), "unknown");
  EXPECT_EQ(g.Hall_Symbol.trimmed(), "unknown");
  EXPECT_EQ(g.Setting_Type.trimmed(), "Non-Conventional (user-given operators)");
  EXPECT_TRUE(g.Crystal_System.is_blank());
  ASSERT_EQ(g.Op_Texts.size(), 4u);
  EXPECT_EQ(g.Op_Texts[3].trimmed(), "x+1/2,y+1/2,z");
  // FIX with a centre away from the origin: no inversion block to name it.
  const Texts off = texts({"x,y,z", "-x+1/2,-y,-z"});
  Set_SpaceGroup("P", g, off, 2, "FIX");
  EXPECT_EQ(g.Centrosymmetry, 0);
  EXPECT_EQ(g.Centre_Text.trimmed(), "Centric (-1 not at origin)");
}

TEST(SetSpaceGroup, Failures) {
  const Texts two = texts({"-x,y+1/2,-z+1/2", "-x,-y,-z"});
  const Texts bad_det = texts({"2x,y,z"});
  const Texts non_integer = texts({"0.5x,y,z"});
  const Texts unreadable = texts({"x,y,z", "x,q,z", "x,-y,z"});
  const std::vector<runtime::Fixed_Text<20>> many(400, runtime::Fixed_Text<20>("x,y,z"));
  const struct {
    const char* what;
    const char* symbol;
    const Texts* gens;
    std::optional<int> n;
    std::optional<std::string_view> mode;
    std::string message;
    bool default_group;
  } cases[] = {
      {"0", "0", nullptr, {}, {}, " Number of Space Group out of limits", true},
      {"231", "231", nullptr, {}, {}, " Number of Space Group out of limits", true},
      {"0 ITC", "0", nullptr, {}, "ITC", " The number of the space group should be in the interval [1,230]", true},
      {"231 ITC", "231", nullptr, {}, "ITC", " The number of the space group should be in the interval [1,230]", true},
      {"mode IT", "P 21/c", nullptr, {}, "IT", " Problems in SpaceGroup", true},
      {"blank mode", "P 21/c", nullptr, {}, "  ", " Problems in SpaceGroup", true},
      {"FIX without texts", "P", nullptr, {}, "FIX", " Generators should be provided if FIX option is Used", true},
      {"FIX without count", "P", &two, {}, "FIX", " Generators should be provided if FIX option is Used", true},
      {"GEN without texts", "", nullptr, 2, "GEN", " Generators should be provided in GEN calling Set_SpaceGroup", true},
      {"GEN determinant", "", &bad_det, 1, "GEN",
       "The matrix corresponding to a generator has a determinant with absolute value different of 1.0", true},
      {"GEN non-integer", "", &non_integer, 1, "GEN", "The matrix corresponding to a generator has non-integer values!",
       true},
      {"ITC unknown symbol", "P 21/q", nullptr, {}, "ITC",
       " Problems in SpaceGroup: P 21/Q => the HM symbol or the number is incorrect ", true},
      {"more than given", "", &two, 3, "GEN", " Set_SpaceGroup: Num_Given = 3 exceeds the 2 operator texts given", true},
      {"negative count", "", &two, -1, "FIX", " Set_SpaceGroup: Num_Given = -1 exceeds the 2 operator texts given", true},
      {"unreadable second text", "P", &unreadable, 3, "FIX", " Invalid character... q in operator string", true},
      {"unknown Hall symbol", "Q 2", nullptr, {}, {}, " IBRAVL is Equal Zero", false},
      {"origin choice of a type with one origin", "P 21/c:2", nullptr, {}, {},
       " Wrong space-group symbol: P 21/C:2: \":2\" names no setting of P 21/C: it has one origin", true},
      {"rhombohedral axes of no R type", "Pnnn :R", nullptr, {}, "HMS",
       " Wrong space-group symbol: PNNN :R: \":R\" names no setting of PNNN: it is no rhombohedral type", true},
      {"unknown extension", "I 41/a:3", nullptr, {}, {},
       " Wrong space-group symbol: I 41/A:3: \":3\" is none of the extensions :1, :2, :S, :Z, :H and :R", true},
      {"extension of no tabulated symbol", "P 21/n 21/m 21/a:2", nullptr, {}, {},
       " Wrong space-group symbol: P 21/N 21/M 21/A:2: no tabulated Hermann-Mauguin symbol before the \":\"", true},
      {"full symbol read as a Hall symbol", "P 4/m 2/m 2/m", nullptr, {}, {},
       " Wrong Hall symbol 'P 4/M 2/M 2/M', operator '4/M': '/' is no axis, translation letter or screw digit", false},
      {"blank symbol", "", nullptr, {}, {}, " IBRAVL is Equal Zero", false},
  };
  for (const auto& c : cases) {
    SpaceGroup_Type g;
    Set_SpaceGroup("P 21/c", g);  // a full group first: nothing of it may survive
    if (c.gens) {
      Set_SpaceGroup(c.symbol, g, text::Const_Text_Array(*c.gens), c.n, c.mode);
    } else {
      Set_SpaceGroup(c.symbol, g, std::nullopt, c.n, c.mode);
    }
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Symmetry_Error_State.flag);
    EXPECT_EQ(Symmetry_Error_State.message.trimmed(), runtime::Trim_Right(c.message));
    EXPECT_TRUE(g.Ops.empty());
    EXPECT_TRUE(g.Op_Texts.empty());
    EXPECT_EQ(g.Multiplicity, 0);
    EXPECT_EQ(g.Asym_Unit[1][0], 1.0f);
    EXPECT_EQ(g.Asym_Unit[0][0], 0.0f);
    if (c.default_group) {
      EXPECT_EQ(g.Number, 0);
      EXPECT_TRUE(g.HM_Symbol.is_blank());
      EXPECT_EQ(g.Num_Lattice_Points, 0);
    }
  }
  // Beyond the capacity of 384 texts.
  SpaceGroup_Type g;
  Set_SpaceGroup("", g, text::Const_Text_Array(many), 400, "FIX");
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Set_SpaceGroup: Num_Given = 400 exceeds the capacity of 384 operators");
  // A generator list whose identification needs a fifth generator: the
  // identification leaves the group as it was built.
  const Texts rhombohedral = texts({"z,x,y", "-y,-x,-z", "-x+1/2,-y+1/2,-z+1/2"});
  Set_SpaceGroup("", g, rhombohedral, 3, "GEN");
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Error in generators");
  EXPECT_EQ(g.HM_Symbol.trimmed(), "unknown");
  EXPECT_EQ(g.Multiplicity, 12);
}

// Mended fault: "I 41/a:2" fell through to the Hall reader, which took
// "41/A:2" for a fourfold screw with a translation a and built a group of 8
// operators without an error; "P n n n:2", "I 41/a m d:2" and "F d -3 m:2"
// failed. Every settings row by its symbol without the table's suffix, with
// each extension (:1 :2 :S :Z :H :R or none) in the table's, cctbx's
// ("I 41/a :2") and the blank-free spelling: a symbol cctbx reads builds the
// operators cctbx builds from it, a row's own symbol that cctbx does not
// read ("C 4 2 21", "P M N B:1") that row's, and any other is refused with
// its text in the message (hm_extension_reference.txt, from cctbx).
TEST(SetSpaceGroup, SymbolsWithExtensionsAsCctbxReadsThem) {
  sg_tables::Fill_Setting_Table();
  const auto& rows = sg_test::reference_rows();
  int n_faults = 0;
  for (const std::string& line : sg_test::data_lines(std::string(QV_TEST_DATA_DIR) + "/hm_extension_reference.txt")) {
    const std::vector<std::string> f = sg_test::split_tabs(line);
    ASSERT_EQ(f.size(), 3u) << line;
    const std::string& symbol = f[0];
    const int row = std::stoi(f[1]);
    SpaceGroup_Type g;
    Set_SpaceGroup(symbol, g);
    std::string fault;
    if (row == 0) {
      if (!Symmetry_Error_State.flag)
        fault = "built, not refused";
      else if (Symmetry_Error_State.message.view().find(upper_left_adjusted(symbol)) == std::string_view::npos)
        fault = "message without the symbol: " + std::string(Symmetry_Error_State.message.trimmed());
    } else {
      const sg_test::Ref_Row& r = rows[static_cast<std::size_t>(row - 1)];
      bool exact = true;
      if (Symmetry_Error_State.flag)
        fault = "error: " + std::string(Symmetry_Error_State.message.trimmed());
      else if (sg_test::op_set(g, exact) != r.op_set || !exact)
        fault = "operators differ from row " + f[1];
      else if (g.Number != r.number)
        fault = "Number " + std::to_string(g.Number);
    }
    if (!fault.empty() && ++n_faults <= 30) ADD_FAILURE() << "\"" << symbol << "\" (" << f[2] << "): " << fault;
  }
  EXPECT_EQ(n_faults, 0);
  // The same with the mode given, for the extensions a user meets.
  for (const char* symbol : {"I 41/a:2", "P n n n:2", "I 41/a m d:2", "F d -3 m:2", "Fd-3m:1", "R -3 c:H"}) {
    SpaceGroup_Type with_mode, without;
    Set_SpaceGroup(symbol, with_mode, std::nullopt, std::nullopt, "HMS");
    ASSERT_FALSE(Symmetry_Error_State.flag) << symbol << ": " << Symmetry_Error_State.message.trimmed();
    Set_SpaceGroup(symbol, without);
    bool exact = true;
    EXPECT_EQ(sg_test::op_set(with_mode, exact), sg_test::op_set(without, exact)) << symbol;
    EXPECT_EQ(with_mode.HM_Symbol, without.HM_Symbol) << symbol;
  }
  SpaceGroup_Type g;
  Set_SpaceGroup("I 41/a:2", g);
  EXPECT_EQ(g.Multiplicity, 16);
  EXPECT_EQ(g.HM_Symbol.trimmed(), "I 41/a");
  EXPECT_EQ(g.Setting_Type.trimmed(), "Generated from Hall symbol");
}

TEST(SetSpaceGroup, LongHallSymbolsAreReadWhole) {
  // 21 characters: the origin shift (1, -1, 2)/12 is read in full. The group
  // is that of "-F 4vw 2vw 3" moved by V G V^-1: t' = t + v - R v.
  SpaceGroup_Type plain, moved;
  Set_SpaceGroup("-F 4vw 2vw 3", plain, std::nullopt, std::nullopt, "HAL");
  Set_SpaceGroup("-F 4vw 2vw 3 (1 -1 2)", moved, std::nullopt, std::nullopt, "HAL");
  ASSERT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
  EXPECT_EQ(moved.Number, 0);  // no row has this symbol
  EXPECT_EQ(moved.Hall_Symbol.trimmed(), "-F 4VW 2VW 3 (1");
  const int v[3] = {2, -2, 4};  // in 24ths
  std::vector<sg_test::Op> want;
  bool exact = true;
  for (const auto& op : plain.Ops) {
    sg_test::Op e = sg_test::exact_op(op, exact);
    for (int i = 0; i < 3; ++i) {
      int rv = 0;
      for (int k = 0; k < 3; ++k) rv += e.r[static_cast<std::size_t>(3 * i + k)] * v[k];
      e.t[static_cast<std::size_t>(i)] = sg_test::mod24(e.t[static_cast<std::size_t>(i)] + v[i] - rv);
    }
    want.push_back(e);
  }
  EXPECT_TRUE(sg_test::op_set(moved, exact) == sg_test::canonical(want));
  EXPECT_TRUE(exact);
}

TEST(SetSpaceGroup, HexagonalAxesSwitch) {
  SpaceGroup_Type g;
  Set_SpaceGroup("P 63/m m c", g);
  EXPECT_TRUE(g.Hexagonal_Axes);
  EXPECT_TRUE(Symmetry_Hexagonal_Axes);
  Set_SpaceGroup("R -3 m:R", g);
  EXPECT_FALSE(g.Hexagonal_Axes);
  EXPECT_FALSE(Symmetry_Hexagonal_Axes);
  Set_SpaceGroup("R -3 m", g);
  EXPECT_TRUE(g.Hexagonal_Axes);
}

}  // namespace
}  // namespace symmetry
