// Space groups in transformed cells: hand cases checked with cctbx, and
// every result a subgroup of cctbx's transformed group
// (tests/data/setting_changes.txt).
#include "library/spacegroups/transformed_cell.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "group_checks.h"
#include "library/spacegroups/nonconv_setting.h"
#include "library/spacegroups/symmetry_error.h"
#include "periphery_reference.h"

using namespace qv;
using sg_test::real_ops;
using sg_test::rows;
using symmetry::similar_SG;
using symmetry::SpaceGroup_Type;

TEST(TransformedCell, SettingsFoundAgain) {
  const struct {
    const char* hall;
    math3d::Matrix3<float> m;
    int number;
    const char* hm;
  } cases[] = {
      {"P 2ac 2ab", math3d::Matrix3<float>::identity(), 19, "P 21 21 21"},
      {"-P 2ybc", rows({{1, 0, 0}, {0, 1, 0}, {1, 0, 1}}), 14, "P 1 21/N 1"},
      {"-C 2yc", rows({{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}), 15, "I 1 2/A 1"},
  };
  // The rows of the matrix are the new axes in terms of the old. The second case takes c' = a+c,
  // so the glide c/2 becomes (c'-a')/2, the diagonal glide N of the expected symbol.
  for (const auto& c : cases) {
    const SpaceGroup_Type old = sg_test::from_hall(c.hall);
    SpaceGroup_Type g;
    similar_SG(c.m, {}, old, g);
    EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << c.hall << symmetry::Symmetry_Error_State.message.trimmed();
    EXPECT_EQ(g.Number, c.number) << c.hall;
    EXPECT_EQ(g.HM_Symbol.trimmed(), c.hm) << c.hall;
    // The matrices here have determinant 1, so the cell volume and with it the number of operators
    // stay the same.
    EXPECT_EQ(g.Multiplicity, old.Multiplicity) << c.hall;
    runtime::Fixed_Text<80> change;
    symmetry::Write_Setting_Change(c.m, {}, change);
    EXPECT_EQ(g.Setting_Type.trimmed(), change.trimmed()) << c.hall;
  }
  // Symbols come from the settings table as it writes them; the identity
  // keeps the very operators.
  const SpaceGroup_Type old = sg_test::from_hall("P 2ac 2ab");
  SpaceGroup_Type g;
  similar_SG(math3d::Matrix3<float>::identity(), {}, old, g);
  EXPECT_EQ(g.Op_Texts, old.Op_Texts);
}

TEST(TransformedCell, EveryResultIsASubgroupOfCctbxsGroup) {
  int compared = 0;
  for (const auto& c : sg_test::change_cases()) {
    if (c.refused) continue;
    SpaceGroup_Type g;
    similar_SG(c.rows, c.origin, sg_test::from_hall(c.hall), g);
    if (g.Multiplicity == 0) {
      ADD_FAILURE() << c.text << symmetry::Symmetry_Error_State.message.trimmed();
      // Goes on to the next case, so one failed transformation does not hide the others.
      continue;
    }
    // Containment is tested in one direction only: the result may lack operators of the reference
    // group but may not add one.
    EXPECT_TRUE(sg_test::contained(real_ops(g), c.ops)) << c.text;
    EXPECT_EQ(g.Setting_Type.view().substr(0, 3), "a'=") << c.text;
    ++compared;
  }
  // Skipped and failed cases are not counted, so this floor keeps the test from passing on too few
  // comparisons.
  EXPECT_GE(compared, 40);
}

TEST(TransformedCell, LatticeTextAndLabels) {
  const SpaceGroup_Type old = sg_test::from_hall("P 2y");
  SpaceGroup_Type g;
  // A doubled cell named C: the centring text joins the generators.
  similar_SG(rows({{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}), {}, old, g, std::nullopt, "C");
  // The new axes a+b and -a+b double the cell, and the old a is now (a'-b')/2. That half-half
  // point is a lattice vector which only the C centring can express.
  EXPECT_EQ(g.Bravais_Letter.trimmed(), "C");
  // A lower-case letter adds no centring.
  similar_SG(rows({{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}), {}, old, g, std::nullopt, "c");
  EXPECT_EQ(g.Bravais_Letter.trimmed(), "P");
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  // A setting the tables do not hold keeps its label.
  similar_SG(math3d::Matrix3<float>::identity(), {0.25f, 0, 0.25f}, old, g);
  // The origin shift turns the twofold operator into one with halves in x and z. The group still
  // has its two operators, but its symbol only names the setting it came from.
  EXPECT_EQ(g.HM_Symbol.trimmed(), "From(P121)");
  EXPECT_EQ(g.Multiplicity, 2);
}

TEST(TransformedCell, SingularMatricesGiveTheDefault) {
  const SpaceGroup_Type old = sg_test::from_hall("-P 2ybc");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first matrix has proportional rows and determinant 0. The second has a NaN, which makes
  // comparisons false, so a plain test for a small determinant would let it through.
  for (const auto& m : {rows({{1, 0, 0}, {2, 0, 0}, {0, 0, 1}}), rows({{1, 0, 0}, {0, nan, 0}, {0, 0, 1}})}) {
    // Starts as a filled group, so the checks below show that a failure empties it.
    SpaceGroup_Type g = old;
    similar_SG(m, {}, old, g);
    EXPECT_TRUE(symmetry::Symmetry_Error_State.flag);
    EXPECT_EQ(symmetry::Symmetry_Error_State.message.trimmed(), "Inversion Matrix Failed on: similar_SG");
    EXPECT_EQ(g.Multiplicity, 0);
    EXPECT_TRUE(g.Ops.empty());
  }
}

TEST(TransformedCell, TooManyCandidateVectorsIsAnError) {
  SpaceGroup_Type g;
  // The first cell holds 8*8*8 = 512 old lattice points, the second 100000 along a single axis,
  // both beyond the limit of 192.
  for (const auto& m : {rows({{8, 0, 0}, {0, 8, 0}, {0, 0, 8}}), rows({{0, 100000, 0}, {0, 0, 1}, {1, 0, 0}})}) {
    similar_SG(m, {}, sg_test::from_hall("P 1"), g);
    EXPECT_TRUE(symmetry::Symmetry_Error_State.flag);
    const std::string message(symmetry::Symmetry_Error_State.message.trimmed());
    // Only the start of the message is compared, because the transformation text that follows
    // differs between the matrices.
    EXPECT_EQ(message.rfind(" similar_SG: more than 192 candidate lattice vectors: a'=", 0), 0u) << message;
    EXPECT_EQ(g.Multiplicity, 0);
  }
}

// An old group without operators is no error: the result holds one operator and is space group 1.
TEST(TransformedCell, DefaultOldGroupGivesTheIdentityGroup) {
  SpaceGroup_Type g;
  similar_SG(math3d::Matrix3<float>::identity(), {}, SpaceGroup_Type{}, g);
  EXPECT_EQ(g.Multiplicity, 1);
  EXPECT_EQ(g.Number, 1);
}
