// Laue class and point group from operators: the reduced set of each of the
// 530 settings against cctbx's classes and against the oriented names of
// the settings table, also with the operators shuffled; the edge cases and
// the orientation mends.
#include "library/spacegroups/laue_point_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "group_checks.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/vocabulary.h"
#include "symbol_reference.h"

using namespace qv;

namespace qv::symmetry {
namespace {

// The reduced set of a full operator list: one operator per rotation and,
// when centric, none whose rotation is minus one already kept; identity
// first. Hexagonal_Axes by the rule of the group builder.
SpaceGroup_Type reduced_group(const std::vector<sg_test::Op>& ops, bool centric) {
  SpaceGroup_Type g;
  std::vector<std::array<int, 9>> kept;
  for (const sg_test::Op& op : ops) {
    std::array<int, 9> minus;
    for (int i = 0; i < 9; ++i) minus[static_cast<std::size_t>(i)] = -op.r[static_cast<std::size_t>(i)];
    if (std::find(kept.begin(), kept.end(), op.r) != kept.end()) continue;
    if (centric && std::find(kept.begin(), kept.end(), minus) != kept.end()) continue;
    kept.push_back(op.r);
    g.Ops.push_back(sg_test::record_op(op));
  }
  g.Num_Reduced_Ops = static_cast<int>(g.Ops.size());
  g.Multiplicity = g.Num_Reduced_Ops;
  g.Centrosymmetry = centric ? 2 : 1;
  for (std::size_t k = 1; k < g.Ops.size() && !g.Hexagonal_Axes; ++k) {
    const auto& r = g.Ops[k].Rotation;
    g.Hexagonal_Axes = std::abs(r(1, 1)) + std::abs(r(2, 1)) + std::abs(r(3, 1)) >= 2 ||
                       std::abs(r(1, 2)) + std::abs(r(2, 2)) + std::abs(r(3, 2)) >= 2;
  }
  return g;
}

std::pair<std::string, std::string> classes(const SpaceGroup_Type& g) {
  runtime::Fixed_Text<5> laue, pg;
  Get_Laue_And_Point_Group(g, laue, pg);
  EXPECT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
  return {std::string(laue.trimmed()), std::string(pg.trimmed())};
}

// Oriented names read as their classes, as cctbx names them.
std::string unoriented(const std::string& name) {
  static const std::map<std::string, std::string> m = {
      {"m2m", "mm2"}, {"2mm", "mm2"}, {"-4m2", "-42m"}, {"-6m2", "-62m"},
      {"312", "32"},  {"31m", "3m"},  {"-31m", "-3m"},
  };
  const auto it = m.find(name);
  return it == m.end() ? name : it->second;
}

TEST(LauePointGroup, EverySettingAgainstCctbxAndTheOrientedTable) {
  sg_tables::Fill_Setting_Table();
  // The first table row of each setting of spacegroups.json.
  std::map<int, int> row_of_setting;
  for (const auto& r : sg_test::reference_rows())
    if (r.setting > 0 && !row_of_setting.count(r.setting)) row_of_setting[r.setting] = r.row;
  ASSERT_EQ(row_of_setting.size(), 530u);

  std::mt19937 shuffle_rng(20240611);
  for (const auto& s : sg_test::reference_settings()) {
    SCOPED_TRACE("setting " + std::to_string(s.index) + " " + s.hall);
    // The operators in the order of spacegroups.json, identity first.
    std::vector<sg_test::Op> ops;
    for (const auto& r : sg_test::symbol_reference()[static_cast<std::size_t>(s.index - 1)].ops) ops.push_back(r.op);
    ASSERT_EQ(ops.front(), sg_test::identity_op());
    SpaceGroup_Type g = reduced_group(ops, s.centric);
    ASSERT_EQ(g.Num_Reduced_Ops * (s.centric ? 2 : 1) * s.n_ltr, s.order);
    const auto [laue, pg] = classes(g);
    EXPECT_EQ(unoriented(laue), s.laue);
    EXPECT_EQ(unoriented(pg), s.point_group);

    // The orientation is the table's: point-group names as they are, the
    // trigonal Laue classes on hexagonal axes as -3m1 / -31m.
    const sg_tables::Spg_Setting_Type* row = sg_tables::setting_row(row_of_setting.at(s.index));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(pg, Point_Group_Names(row->Point_Group_Index)) << "row " << row_of_setting.at(s.index);
    const std::string_view table_laue = Laue_Class_Names(row->Laue_Index);
    if (table_laue == "-3m1" || table_laue == "-31m") {
      EXPECT_EQ(laue == "-31m" ? "-31m" : "-3m1", table_laue);
    }

    // The same set with the non-identity operators in another order.
    for (int round = 0; round < 2; ++round) {
      SpaceGroup_Type h = g;
      std::shuffle(h.Ops.begin() + 1, h.Ops.end(), shuffle_rng);
      EXPECT_EQ(classes(h), std::make_pair(laue, pg)) << "shuffled";
    }
  }
}

SpaceGroup_Type group_of(std::initializer_list<const char*> texts, int centrosymmetry, bool hexagonal = false) {
  SpaceGroup_Type g;
  for (const char* t : texts) {
    Symmetry_Operator_Type op;
    Read_SymOp_String(t, 1, op.Rotation, &op.Translation, false);
    g.Ops.push_back(op);
  }
  g.Num_Reduced_Ops = g.Multiplicity = static_cast<int>(g.Ops.size());
  g.Centrosymmetry = centrosymmetry;
  g.Hexagonal_Axes = hexagonal;
  return g;
}

TEST(LauePointGroup, EdgeCasesAndOrientationMends) {
  const struct {
    const char* what;
    SpaceGroup_Type g;
    const char* laue;
    const char* pg;
  } cases[] = {
      {"P 1", group_of({"x,y,z"}, 1), "-1", "1"},
      {"P -1 (reduced set)", group_of({"x,y,z"}, 2), "-1", "-1"},
      {"P m", group_of({"x,y,z", "x,-y,z"}, 1), "2/m", "m"},
      {"P -1 given as a list", group_of({"x,y,z", "-x,-y,-z"}, 1), "", ""},
      // -4 with mirrors: the first mirror minus entry 4, or another.
      {"P -4 m 2", group_of({"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "-x,y,z", "-y,-x,-z", "x,-y,z", "y,x,-z"}, 1),
       "4/mmm", "-4m2"},
      {"P -4 2 m", group_of({"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "x,-y,-z", "y,x,z", "-x,y,-z", "-y,-x,z"}, 1),
       "4/mmm", "-42m"},
      // -4m2 whose first mirror is the one normal to b (E = 27): the
      // orientation comes from all the mirrors.
      {"P -4 m 2, mirror normal to b first",
       group_of({"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "x,-y,z", "-y,-x,-z", "-x,y,z", "y,x,-z"}, 1), "4/mmm",
       "-4m2"},
      // Orthorhombic with one two-fold: along c, b, a.
      {"P m m 2", group_of({"x,y,z", "-x,-y,z", "x,-y,z", "-x,y,z"}, 1), "mmm", "mm2"},
      {"P m 2 m", group_of({"x,y,z", "-x,y,-z", "x,y,-z", "-x,y,z"}, 1), "mmm", "m2m"},
      {"P 2 m m", group_of({"x,y,z", "x,-y,-z", "x,y,-z", "x,-y,z"}, 1), "mmm", "2mm"},
      // Trigonal on hexagonal axes.
      {"P 3 1 2", group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 1, true), "-31m",
       "312"},
      {"P 3 2 1", group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 1, true), "-3m",
       "32"},
      {"P 3 1 2, two-fold along a+2b first",
       group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x+y,y,-z", "-y,-x,-z", "x,x-y,-z"}, 1, true), "-31m", "312"},
      {"P 3 1 m", group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,z", "x-y,-y,z", "-x,-x+y,z"}, 1, true), "-31m",
       "31m"},
      {"P 3 1 m, mirror normal to 2a+b first",
       group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x,-x+y,z", "x-y,-y,z", "y,x,z"}, 1, true), "-31m", "31m"},
      {"P 3 m 1", group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,z", "-x+y,y,z", "x,x-y,z"}, 1, true), "-3m",
       "3m"},
      // Centric: the reduced set of "-P 3 2" holds only two-folds; that of
      // "-P 3 2\"" too, along the other family.
      {"P -3 1 m from -P 3 2",
       group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 2, true), "-31m", "-31m"},
      {"P -3 m 1 from -P 3 2\"",
       group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 2, true), "-3m", "-3m"},
      {"P -3 1 m with mirrors", group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x-y,-y,z", "y,x,z", "-x,-x+y,z"}, 2, true),
       "-31m", "-31m"},
      // Rhombohedral axes: no orientation.
      {"R 3 2 (rhombohedral axes)", group_of({"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"}, 1),
       "-3m", "32"},
      // Hexagonal: -6 with two-folds along a, b, a+b, the one along a first.
      {"P -6 2 m, two-fold along a first",
       group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x,y,-z", "-y,x-y,-z", "-x+y,-x,-z", "x-y,-y,-z", "y,x,-z",
                 "-x,-x+y,-z", "x-y,-y,z", "y,x,z", "-x,-x+y,z"},
                1, true),
       "6/mmm", "-62m"},
      {"P -6 m 2",
       group_of({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x,y,-z", "-y,x-y,-z", "-x+y,-x,-z", "-y,-x,z", "-x+y,y,z",
                 "x,x-y,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"},
                1, true),
       "6/mmm", "-6m2"},
      // Counts that fit no rule: only the Laue class, or nothing.
      {"cubic set of 9", group_of({"x,y,z", "z,x,y", "y,z,x", "-z,-x,y", "-y,z,-x", "z,-x,-y", "-y,-z,x", "y,-z,-x", "-z,x,-y"}, 1),
       "", ""},
  };
  for (const auto& c : cases) {
    runtime::Fixed_Text<5> laue("stale"), pg("stale");
    lib::Set_Error(Symmetry_Error_State, "stale");
    Get_Laue_And_Point_Group(c.g, laue, pg);
    EXPECT_FALSE(Symmetry_Error_State.flag) << c.what;
    EXPECT_EQ(laue.trimmed(), c.laue) << c.what;
    EXPECT_EQ(pg.trimmed(), c.pg) << c.what;
  }
}

TEST(LauePointGroup, Errors) {
  const struct {
    const char* what;
    SpaceGroup_Type g;
    const char* message;
  } cases[] = {
      {"no operators", SpaceGroup_Type{}, " No symmetry operators are given"},
      {"not crystallographic", group_of({"x,y,z", "2x,y,z"}, 1), " Rotation Not Determined"},
      {"count beyond Ops",
       [] {
         SpaceGroup_Type g = group_of({"x,y,z"}, 1);
         g.Num_Reduced_Ops = 4;
         return g;
       }(),
       " More reduced operators than the group holds"},
  };
  for (const auto& c : cases) {
    runtime::Fixed_Text<5> laue("stale"), pg("stale");
    Get_Laue_And_Point_Group(c.g, laue, pg);
    EXPECT_TRUE(Symmetry_Error_State.flag) << c.what;
    EXPECT_EQ(Symmetry_Error_State.message.trimmed(), c.message) << c.what;
    EXPECT_TRUE(laue.is_blank() && pg.is_blank()) << c.what;
  }
}

}  // namespace
}  // namespace symmetry
