// Identification of the tabulated setting: every settings row rebuilt from
// its own operators in mode GEN comes back as itself (or as an earlier row
// with its Hall symbol), except the pinned rows, each with its reason; and
// the worked cases of the calculated symbols.
#include "library/spacegroups/identify_setting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "group_checks.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_error.h"

using namespace qv;

namespace qv::symmetry {
namespace {

using Texts = std::vector<runtime::Fixed_Text<50>>;

// The generators of a built group: its reduced set, the inversion operator
// when centric, and the identity with each centring vector.
Texts generators_of(const SpaceGroup_Type& g) {
  // Op_Texts is read as one block of o operators per lattice point: the n reduced ones, then, when
  // centric, the same n times the inversion. With n = 2, a centre and two lattice points, o is 4,
  // and the entries taken are 0 and 1, then 2 for the inversion and 4 for the centring vector.
  Texts t;
  const int n = g.Num_Reduced_Ops;
  // Code 1 is the acentric group; every other code, whether the centre is at the origin or not,
  // doubles the block.
  const int o = g.Centrosymmetry != 1 ? 2 * n : n;
  for (int i = 0; i < n; ++i) t.push_back(g.Op_Texts[static_cast<std::size_t>(i)]);
  // The first reduced operator is the identity, so the first entry after the reduced set is the
  // inversion itself, with its translation if the centre is off the origin.
  if (o > n) t.push_back(g.Op_Texts[static_cast<std::size_t>(n)]);
  // Starts at 1 because block 0 is the reduced set already taken; the first entry of each later
  // block is the identity plus one centring vector.
  for (int j = 1; j < g.Num_Lattice_Points; ++j) t.push_back(g.Op_Texts[static_cast<std::size_t>(j * o)]);
  return t;
}

// Rows whose symbol written from the generators is not the table's, and
// why: Set_SpaceGroup finds them by their operators.
const std::map<int, std::string>& rows_found_by_operators() {
  static const std::map<int, std::string> rows = [] {
    std::map<int, std::string> m;
    for (int r : {505, 507, 537, 538, 539, 540})
      m[r] = "Hall symbol with an origin shift, which is never written";
    for (int r : {510, 516, 518, 524, 526})
      m[r] = "rhombohedral axes: the three diagonal two-folds all become generators";
    for (int r : {362, 365})
      m[r] = "explicit centre on a centring vector: -1 is at the origin";
    return m;
  }();
  return rows;
}

// Each row goes through three steps: built from its Hall symbol, rebuilt from the generators of
// that group in mode GEN, then looked up by the symbol the rebuilt group carries. Operator sets
// are compared, not texts, so the order of the operators does not matter.
TEST(IdentifySetting, EveryRowRebuiltFromItsOperators) {
  sg_tables::Fill_Setting_Table();
  std::map<int, std::string> failed;
  for (int n = 1; n <= sg_tables::Num_Settings; ++n) {
    const sg_tables::Spg_Setting_Type& r = *sg_tables::setting_row(n);
    SpaceGroup_Type built;
    Set_SpaceGroup(r.Hall_Symbol.view(), built, std::nullopt, std::nullopt, "HAL");
    // Stops the whole test, since without a built group there are no generators to go on with.
    ASSERT_FALSE(Symmetry_Error_State.flag) << n;
    const Texts gens = generators_of(built);
    SpaceGroup_Type g;
    Set_SpaceGroup("", g, text::Const_Text_Array(gens), static_cast<int>(gens.size()), "GEN");
    // Failures are gathered by row and reported together at the end, so one run shows all the rows
    // affected.
    if (Symmetry_Error_State.flag) {
      failed[n] = std::string(Symmetry_Error_State.message.trimmed());
      continue;
    }
    bool exact = true;
    if (!(sg_test::op_set(g, exact) == sg_test::op_set(built, exact))) {
      failed[n] = "rebuilt with other operators";
      continue;
    }
    // Row 0 stands for not found, which also covers a group that came back without the tabulated
    // type.
    const int found = g.Setting_Type.trimmed() == "Tabulated Setting" ? sg_tables::find_setting_by_stored_hall(g.Hall_Symbol.view()) : 0;
    // Two rows can hold the same operators, and the search may stop at the first. An earlier row
    // is therefore accepted if its own Hall symbol builds the same set; a later one is not.
    if (found == 0 || found > n || !(sg_test::op_set(sg_test::from_hall(sg_tables::setting_row(found)->Hall_Symbol.view()), exact) == sg_test::op_set(built, exact))) {
      failed[n] = "found row " + std::to_string(found) + " for \"" + r.Hall_Symbol.str() + "\"";
      continue;
    }
    EXPECT_EQ(g.Number, r.Spg_Number) << n;
    EXPECT_EQ(g.Wyckoff.Num_Orbits, built.Wyckoff.Num_Orbits) << n;
    // The symbol written from the generators alone misses these rows.
    SpaceGroup_Type alone = built;
    // Works on a copy of the group built from the Hall symbol and skips the search by operators
    // that Set_SpaceGroup adds, so this checks the written symbol by itself.
    Identify_Tabulated_Setting(alone);
    // Compares both ways: a row missed without being pinned fails, and so does a pinned row that
    // is found. The map has to follow any change in how symbols are written.
    EXPECT_EQ(alone.Setting_Type.trimmed() == "Non-standard Setting", rows_found_by_operators().count(n) == 1) << n;
  }
  std::string report;
  for (const auto& [row, why] : failed) report += "\n  row " + std::to_string(row) + ": " + why;
  EXPECT_TRUE(report.empty()) << "rows not identified:" << report;
}

// Fills just the fields set below, without going through Set_SpaceGroup. The operators are the
// reduced set with the identity first; the inversion and the centring are given by code and letter
// and are not counted in Multiplicity. Code 1 is acentric, 2 has the centre at the origin, and 0
// has it at centre.
SpaceGroup_Type reduced_group(std::initializer_list<const char*> ops, int code, const char* letter,
                              math3d::Vector3<float> centre = {}) {
  SpaceGroup_Type g;
  for (const char* t : ops) {
    Symmetry_Operator_Type op;
    Read_SymOp_String(t, 1, op.Rotation, &op.Translation);
    g.Ops.push_back(op);
  }
  g.Num_Reduced_Ops = g.Multiplicity = static_cast<int>(g.Ops.size());
  g.Centrosymmetry = code;
  g.Centre_Coord = centre;
  g.Bravais_Letter = letter;
  return g;
}

// Each case gives a group and the symbol expected from its operators. A number above 0 means the
// symbol is in the table and the group takes over that row's data; 0 means the symbol is written
// but matches no row.
TEST(IdentifySetting, CalculatedSymbols) {
  sg_tables::Fill_Setting_Table();
  const struct {
    const char* what;
    SpaceGroup_Type g;
    const char* symbol;
    int number;  // 0: not found
    const char* hm;
  } cases[] = {
      {"P 1", reduced_group({"x,y,z"}, 1, "P"), " P 1", 1, "P 1"},
      {"P -1", reduced_group({"x,y,z"}, 2, "P"), "-P 1", 2, "P -1"},
      {"P 1 2/m 1", reduced_group({"x,y,z", "-x,y,-z"}, 2, "P"), "-P 2y", 10, "P 1 2/M 1"},
      {"P 1 21/c 1", reduced_group({"x,y,z", "-x,y+1/2,-z+1/2"}, 2, "P"), "-P 2ybc", 14, "P 1 21/C 1"},
      {"P 2 2 2, axes x, y, z", reduced_group({"x,y,z", "x,-y,-z", "-x,y,-z", "-x,-y,z"}, 1, "P"), " P 2 2", 16,
       "P 2 2 2"},
      {"P -4 m 2",
       reduced_group({"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "-x,y,z", "-y,-x,-z", "x,-y,z", "y,x,-z"}, 1, "P"),
       " P -4 -2", 115, "P -4 M 2"},
      {"P 3 1 2", reduced_group({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 1, "P"),
       " P 3 2", 149, "P 3 1 2"},
      {"P 3 2 1", reduced_group({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 1, "P"),
       " P 3 2\"", 150, "P 3 2 1"},
      {"P 61", sg_test::from_hall("P 61"), " P 61", 169, "P 61"},
      {"P 63/m", sg_test::from_hall("-P 6c"), "-P 6c", 176, "P 63/M"},
      {"P 32", sg_test::from_hall("P 32"), " P 32", 145, "P 32"},
      {"P n n n:1", sg_test::from_hall("P 2 2 -1n"), " P 2 2 -1n", 48, "P N N N:1"},
      {"F d -3 m:1", sg_test::from_hall("F 4d 2 3 -1d"), " F 4d 2 3 -1d", 227, "F D -3 M:1"},
      // -1 at the origin, (1/2, 0, 1/2) being the B centring: the symbol is
      // not the table's "B 2ab 2c -1ac" (Set_SpaceGroup finds it by operators).
      {"B m m b:1, centre on the centring vector", sg_test::from_hall("B 2ab 2c -1ac"), "-B 2ab 2c", 0, ""},
      {"P m -3 m: first of two rows", sg_test::from_hall("-P 4 2 3"), "-P 4 2 3", 221, "P M -3 M"},
      {"P 41: a 4-fold with a quarter turn written 4w",
       reduced_group({"x,y,z", "-y,x,z+1/4", "-x,-y,z+1/2", "y,-x,z+3/4"}, 1, "P"), " P 4w", 76, "P 41"},
      // The C centring is not taken out: 2n is no tabulated generator.
      {"C 2 2 21 with the two-fold stored as 2n",
       reduced_group({"x,y,z", "-x+1/2,-y+1/2,z+1/2", "-x,y,-z+1/2", "x,-y,-z"}, 1, "C"), " C 2n 2", 0, ""},
      {"four-fold along x", reduced_group({"x,y,z", "x,-z,y", "x,-y,-z", "x,z,-y"}, 1, "P"), " P 2x", 0, ""},
      {"rhombohedral axes, diagonal two-folds",
       reduced_group({"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"}, 2, "P"), "-P 2' 2' 3 2", 0, ""},
  };
  for (const auto& c : cases) {
    // A copy, because the call changes the group and the not-found branch compares it with the
    // untouched case.
    SpaceGroup_Type g = c.g;
    // The filler shows up in the comparison below if the call leaves the text unwritten.
    runtime::Fixed_Text<20> calculated("stale");
    Identify_Tabulated_Setting(g, calculated);
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
    // The leading blank of an acentric symbol is part of the result, in the place where a centric
    // one has its minus sign; only trailing blanks are dropped.
    EXPECT_EQ(calculated.trimmed(), c.symbol);
    if (c.number > 0) {
      EXPECT_EQ(g.Number, c.number);
      EXPECT_EQ(g.HM_Symbol.trimmed(), c.hm);
      EXPECT_EQ(g.Setting_Type.trimmed(), "Tabulated Setting");
    } else {
      EXPECT_EQ(g.HM_Symbol.trimmed(), "Unknown");
      EXPECT_EQ(g.Setting_Choice.view(), "Gen. ");
      EXPECT_EQ(g.Setting_Type.trimmed(), "Non-standard Setting");
      // When no row matches, the number and Hall symbol the group came with stay, and the
      // calculated symbol is handed out through the second argument alone.
      EXPECT_EQ(g.Number, c.g.Number);
      EXPECT_EQ(g.Hall_Symbol, c.g.Hall_Symbol);
    }
  }
}

TEST(IdentifySetting, FifthGeneratorAndOverlongCounts) {
  sg_tables::Fill_Setting_Table();
  // Rhombohedral axes with the centre away from the origin need a fifth
  // generator: error, group and text unchanged.
  SpaceGroup_Type g = reduced_group({"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"}, 0, "P",
                                    {0.25f, 0.25f, 0.25f});
  // Kept to show that a failed call does not half-update the group.
  const SpaceGroup_Type before = g;
  runtime::Fixed_Text<20> calculated("stale");
  Identify_Tabulated_Setting(g, calculated);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Error in generators");
  EXPECT_EQ(calculated.trimmed(), "stale");
  EXPECT_EQ(g.HM_Symbol, before.HM_Symbol);
  EXPECT_EQ(g.Setting_Type, before.Setting_Type);

  // One operator is stored but 30 are announced. The count has to be checked against Ops before
  // the operators are read, or the loop would run past the end of the vector.
  SpaceGroup_Type short_ops = reduced_group({"x,y,z"}, 1, "P");
  short_ops.Num_Reduced_Ops = 30;
  Identify_Tabulated_Setting(short_ops);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  // The flag was already set by the failure above, so it is the message that identifies this one.
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " More reduced operators than the group holds");
}

}  // namespace
}  // namespace symmetry
