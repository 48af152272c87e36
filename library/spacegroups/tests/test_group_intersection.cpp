// Intersections of groups and multiplication tables: hand cases, and the
// tables of all 530 reference settings against exact products.
#include "library/spacegroups/group_intersection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "group_checks.h"
#include "library/spacegroups/symmetry_error.h"
#include "reference_data.h"

using namespace qv;
using symmetry::SpaceGroup_Type;

TEST(GroupIntersection, CommonSubgroups) {
  // The second row has two settings of one space group type whose 2-fold screws differ by 1/2
  // along x, as do their glides, so just the identity and the inversion are common: number 2,
  // multiplicity 2. In the third row the 2-folds lie along y and z, which leaves the identity.
  const struct {
    const char* a;
    const char* b;
    int number;
    int multiplicity;
  } cases[] = {
      {"-P 4 2", "-P 2 2", 47, 8},
      {"-P 2ybc", "-P 2yn", 2, 2},
      {"P 2y", "P 2", 1, 1},
      {"-P 2ybc", "-P 2ybc", 14, 4},
  };
  for (const auto& c : cases) {
    // The operators are compared as they stand, with no change of setting. Both groups must
    // therefore be given in the same axes and origin.
    const std::vector<SpaceGroup_Type> groups{sg_test::from_hall(c.a), sg_test::from_hall(c.b)};
    SpaceGroup_Type common;
    symmetry::Intersect_SpaceGroups(groups, common);
    EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << c.a << " " << c.b;
    EXPECT_EQ(common.Number, c.number) << c.a << " " << c.b;
    EXPECT_EQ(common.Multiplicity, c.multiplicity) << c.a << " " << c.b;
  }
  // One group of the list with the identity alone leaves the identity.
  const std::vector<SpaceGroup_Type> groups{sg_test::from_hall("-F 4 2 3"), sg_test::from_hall("P 1")};
  SpaceGroup_Type common;
  symmetry::Intersect_SpaceGroups(groups, common);
  EXPECT_EQ(common.Multiplicity, 1);
}

TEST(GroupIntersection, EmptyListIsAnError) {
  // Starts from a filled group so that the last two checks show the result being emptied, not just
  // left alone.
  SpaceGroup_Type common = sg_test::from_hall("-P 1");
  symmetry::Intersect_SpaceGroups({}, common);
  EXPECT_TRUE(symmetry::Symmetry_Error_State.flag);
  // The message begins with a blank, which trimmed() keeps; it takes off the padding at the end.
  EXPECT_EQ(symmetry::Symmetry_Error_State.message.trimmed(), " Intersect_SpaceGroups: no group given");
  EXPECT_EQ(common.Multiplicity, 0);
  EXPECT_TRUE(common.Ops.empty());
}

namespace {

// The fault of a table, or "": a Latin square whose first row and column
// read 1..d, every entry the exact product modulo the lattice (translations
// in 24ths).
std::string table_fault(const SpaceGroup_Type& g, const std::vector<std::vector<int>>& t, int d,
                        bool all_ops) {
  // Tested before anything is indexed, since the loops below read d rows of the table.
  if (static_cast<int>(t.size()) != d) return "size";
  bool ok = true;
  std::vector<sg_test::Op> ops;
  for (int i = 0; i < d; ++i) ops.push_back(sg_test::exact_op(g.Ops[static_cast<std::size_t>(i)], ok));
  if (!ok) return "translation not in 24ths";
  // With all_ops the table covers the centred operators too, so an entry must equal the product
  // itself and the identity is the one lattice translation tried.
  std::vector<sg_test::Op> lattice{sg_test::identity_op()};
  // The reduced table leaves the centring out, so a product may differ from its entry by a
  // centring vector. The loop starts at 1 because the identity already stands for the zero vector.
  if (!all_ops)
    for (std::size_t k = 1; k < g.Centring_Vectors.size(); ++k) {
      symmetry::Symmetry_Operator_Type s;
      s.Rotation = math3d::Matrix3<int>::identity();
      s.Translation = g.Centring_Vectors[k];
      lattice.push_back(sg_test::exact_op(s, ok));
    }
  for (int i = 0; i < d; ++i) {
    // Entries count from 1, so slot 0 stays unused and the vectors have d + 1 places.
    std::vector<bool> row(static_cast<std::size_t>(d) + 1), col(static_cast<std::size_t>(d) + 1);
    // Operator 1 is the identity, so 1 times j is j and i times 1 is i.
    if (t[0][static_cast<std::size_t>(i)] != i + 1 || t[static_cast<std::size_t>(i)][0] != i + 1) return "first row or column";
    for (int j = 0; j < d; ++j) {
      const int k = t[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      // The mirrored entry lets one pass over j check row i and column i together. A number met
      // twice in either one breaks the Latin square.
      const int kc = t[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      if (k < 1 || k > d || row[static_cast<std::size_t>(k)] || col[static_cast<std::size_t>(kc)]) return "not a Latin square";
      row[static_cast<std::size_t>(k)] = col[static_cast<std::size_t>(kc)] = true;
      // The row is the left factor and the column the right one. The products do not commute in
      // general, so a transposed table would fail here.
      const sg_test::Op p = sg_test::multiply(ops[static_cast<std::size_t>(i)], ops[static_cast<std::size_t>(j)]);
      bool found = false;
      for (const sg_test::Op& l : lattice)
        found = found || sg_test::multiply(l, ops[static_cast<std::size_t>(k - 1)]) == p;
      if (!found) return "entry (" + std::to_string(i + 1) + "," + std::to_string(j + 1) + ")";
    }
  }
  return "";
}

}  // namespace

TEST(GroupIntersection, MultiplicationTablesOfEverySetting) {
  for (const auto& s : sg_test::reference_settings()) {
    const SpaceGroup_Type g = sg_test::from_hall(s.hall);
    for (bool all : {false, true}) {
      // The old content must be replaced; a leftover 1 by 1 table would fail the size check in
      // nearly all settings.
      std::vector<std::vector<int>> t{{7}};
      symmetry::Build_Multiplication_Table(g, t, all);
      // Stops at the first failure, because table_fault would otherwise index a table that was not
      // built.
      ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << s.hall << symmetry::Symmetry_Error_State.message.trimmed();
      // The reduced table has the operators without centring, doubled where there is an inversion
      // (Centrosymmetry other than 1). For -F 4 2 3 that is 24 * 2 = 48 out of 192.
      const int d = all ? g.Multiplicity : g.Num_Reduced_Ops * (g.Centrosymmetry == 1 ? 1 : 2);
      EXPECT_EQ(table_fault(g, t, d, all), "") << s.hall << (all ? " all" : "");
    }
  }
}

// A Z group's table uses its own lattice, whatever group was built after it.
TEST(GroupIntersection, ZGroupTableIgnoresTheGroupBuiltLast) {
  SpaceGroup_Type z = sg_test::from_hall("R 3 -2\"c");
  // Just the letter changes. The group keeps its own centring vectors, and these are what the
  // table must use for a lattice without a standard letter.
  z.Bravais_Letter = "Z";
  std::vector<std::vector<int>> before, after;
  // The order of calls is the test: one table, then a group with another lattice, then the same
  // table again. Any lattice kept between calls would make the second differ from the first.
  symmetry::Build_Multiplication_Table(z, before);
  ASSERT_FALSE(symmetry::Symmetry_Error_State.flag);
  (void)sg_test::from_hall("-F 4 2 3");
  symmetry::Build_Multiplication_Table(z, after);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  EXPECT_EQ(before, after);
  // Equal tables could both be wrong, so one is also checked against exact products. The size is
  // 6: three rotations and three glides, with no inversion and the centring left out.
  EXPECT_EQ(table_fault(z, after, 6, false), "");
}

TEST(GroupIntersection, DefaultAndBrokenGroups) {
  // Filled beforehand, so the empty result shows that a default group clears the table without
  // raising an error.
  std::vector<std::vector<int>> t{{1, 2}, {3, 4}};
  symmetry::Build_Multiplication_Table(SpaceGroup_Type{}, t);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  EXPECT_TRUE(t.empty());

  SpaceGroup_Type g = sg_test::from_hall("-P 2ybc");
  // With 0.1 in one translation the operators no longer close: some products match no operator of
  // the list, and the table cannot be completed.
  g.Ops[1].Translation = {0.1f, 0.5f, 0.5f};
  symmetry::Build_Multiplication_Table(g, t);
  EXPECT_TRUE(symmetry::Symmetry_Error_State.flag);
  EXPECT_EQ(symmetry::Symmetry_Error_State.message.trimmed(),
            " Problems constructing the multiplication Table of the space group: P 1 21/c 1");
  g.Multiplicity = 400;  // counts beyond the operators held are cut
  g.Num_Reduced_Ops = 300;
  symmetry::Build_Multiplication_Table(g, t, true);
  // Just the upper bound is checked. The counts of 400 and 300 must not make the table larger than
  // the list of operators.
  EXPECT_LE(t.size(), g.Ops.size());
}
