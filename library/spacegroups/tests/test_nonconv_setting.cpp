// Setting changes to non-conventional groups against cctbx change_basis
// (tests/data/setting_changes.txt), the copy back and the change text.
#include "library/spacegroups/nonconv_setting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "group_checks.h"
#include "library/spacegroups/symmetry_error.h"
#include "periphery_reference.h"

using namespace qv;
using sg_test::real_ops;
using sg_test::rows;
using symmetry::NonConv_SpaceGroup_Type;
using symmetry::Setting_Change_NonConv;

// Runs every change from the data file forward through Setting_Change_NonConv and back through
// Copy_NonConv_To_SpaceGroup. The forward step must succeed even for a refused case, because its
// result can hold fractional rotations; only the copy back turns them down.
TEST(NonConvSetting, CasesMatchCctbxChangeBasis) {
  const auto cases = sg_test::change_cases();
  // Guards against a missing or cut data file, with which the loop would check little or nothing
  // and still pass.
  ASSERT_GE(cases.size(), 50u);
  int accepted = 0;
  for (const auto& c : cases) {
    const symmetry::SpaceGroup_Type g = sg_test::from_hall(c.hall);
    NonConv_SpaceGroup_Type n;
    Setting_Change_NonConv(c.rows, c.origin, g, n);
    // Also needs the change to clear the global error flag, which the copy of a refused case
    // leaves raised for the next round.
    ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << c.text << symmetry::Symmetry_Error_State.message.trimmed();
    EXPECT_EQ(static_cast<int>(n.Ops.size()), n.Multiplicity) << c.text;
    symmetry::SpaceGroup_Type back;
    symmetry::Copy_NonConv_To_SpaceGroup(n, back);
    if (c.refused) {
      // cctbx refuses exactly the changes that leave a rotation fractional.
      EXPECT_TRUE(symmetry::Symmetry_Error_State.flag) << c.text;
      EXPECT_EQ(back.Multiplicity, 0) << c.text;
      continue;
    }
    ++accepted;
    EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << c.text;
    EXPECT_EQ(n.Num_Lattice_Points, c.n_ltr) << c.text;
    EXPECT_EQ(n.Multiplicity, c.order) << c.text;
    // Centrosymmetry has three values here: 1 without a centre, 2 with the inversion at the
    // origin, 0 with it elsewhere. Hence "not 1" means centric, and only 2 means centric at the
    // origin.
    EXPECT_EQ(n.Centrosymmetry != 1, c.centric) << c.text;
    EXPECT_EQ(n.Centrosymmetry == 2, c.origin_centric) << c.text;
    const auto ours = real_ops(n);
    // Asked in both directions, so neither list may hold an operator that the other lacks.
    EXPECT_TRUE(sg_test::contained(ours, c.ops) && sg_test::contained(c.ops, ours)) << c.text;
    EXPECT_EQ(back.Multiplicity, n.Multiplicity) << c.text;
  }
  // Refused cases skip the operator comparison, so this keeps a minimum number of cases that
  // really reach it.
  EXPECT_GE(accepted, 40);
}

TEST(NonConvSetting, IdentityKeepsTheGroupAndWritesItsTexts) {
  const symmetry::SpaceGroup_Type g = sg_test::from_hall("-P 2ybc");
  NonConv_SpaceGroup_Type n;
  Setting_Change_NonConv(math3d::Matrix3<float>::identity(), {}, g, n);
  EXPECT_EQ(n.HM_Symbol.trimmed(), "P121/c1");
  EXPECT_EQ(n.Hall_Symbol.trimmed(), "From:-P 2ybc");
  // The stored text is the change text with the determinant added; Write_Setting_Change alone ends
  // after the origin.
  EXPECT_EQ(n.Setting_Type.trimmed(), "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:   1.00");
  EXPECT_EQ(n.Centre_Text.trimmed(), "Centric, -1 at (0,0,0)");
  EXPECT_EQ(n.Centrosymmetry, 2);
  ASSERT_EQ(n.Multiplicity, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n.Op_Texts[static_cast<std::size_t>(i)].trimmed(), g.Op_Texts[static_cast<std::size_t>(i)].trimmed());
  EXPECT_FALSE(n.Generalized_Hall.is_blank());

  symmetry::SpaceGroup_Type back;
  symmetry::Copy_NonConv_To_SpaceGroup(n, back);
  ASSERT_FALSE(symmetry::Symmetry_Error_State.flag);
  // Compares the whole operator list, so the trip through real-valued rotations must keep both the
  // values and their order.
  EXPECT_EQ(back.Ops, g.Ops);
  EXPECT_EQ(back.Number, 14);
}

TEST(NonConvSetting, DoubledCellIsCentredAndDoublesTheOperators) {
  const symmetry::SpaceGroup_Type g = sg_test::from_hall("P 2");
  NonConv_SpaceGroup_Type n;
  // The determinant is 1*1 - 1*(-1) = 2, so the new cell holds two old ones. The old translation a
  // equals (a'-b')/2, which is (1/2,1/2,0) modulo whole cells: the C vector. Each operator
  // therefore appears twice.
  Setting_Change_NonConv(rows({{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}), {}, g, n);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  EXPECT_EQ(n.Bravais_Letter.trimmed(), "C");
  EXPECT_EQ(n.Lattice_Symbol.trimmed(), "mC");
  EXPECT_EQ(n.Num_Lattice_Points, 2);
  EXPECT_EQ(n.Multiplicity, 2 * g.Multiplicity);
  EXPECT_EQ(n.Setting_Type.trimmed(), "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0) det:   2.00");

  // "IT" reads the same matrix by columns.
  NonConv_SpaceGroup_Type t;
  // This is the transpose of the matrix above. Its columns are (1,1,0) and (-1,1,0), so reading by
  // columns gives a'=a+b and b'=-a+b again.
  Setting_Change_NonConv(rows({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}), {}, g, t, "IT");
  EXPECT_EQ(t.Setting_Type.trimmed(), n.Setting_Type.trimmed());
}

// An inversion moved onto the new C vector still lies at the new origin.
TEST(NonConvSetting, InversionOnACentringVectorIsAtTheOrigin) {
  const symmetry::SpaceGroup_Type g = sg_test::from_hall("-P 1");
  NonConv_SpaceGroup_Type n;
  // With the origin at p = (1/2,0,0), the inversion gains the translation -2p = -a. In the new
  // axes that is (-1/2,1/2,0), equal to the C vector modulo 1, so adding the centring gives a
  // plain -1 at the origin.
  Setting_Change_NonConv(rows({{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}), {0.5f, 0, 0}, g, n);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  EXPECT_EQ(n.Bravais_Letter.trimmed(), "C");
  EXPECT_EQ(n.Centrosymmetry, 2);
  EXPECT_EQ(n.Centre_Text.trimmed(), "Centric, -1 at (0,0,0)");

  // A quarter shift puts the centre away from the origin.
  Setting_Change_NonConv(math3d::Matrix3<float>::identity(), {0.25f, 0, 0}, g, n);
  // Here -2p = (-1/2,0,0), which no lattice vector of the primitive cell cancels. Modulo 1 it is
  // 1/2, and the centre lies at half of it, 1/4.
  EXPECT_EQ(n.Centrosymmetry, 0);
  EXPECT_EQ(n.Centre_Text.trimmed(), "Centric, -1 at (1/4,0,0)");
}

TEST(NonConvSetting, SingularAndNonFiniteMatricesGiveTheDefault) {
  const symmetry::SpaceGroup_Type g = sg_test::from_hall("-P 2ybc");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& m : {rows({{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}), rows({{nan, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
                        math3d::Matrix3<float>{}}) {
    NonConv_SpaceGroup_Type n;
    // A stale value, to show that a failed change resets the record instead of leaving it as it
    // was.
    n.Number = 9;
    Setting_Change_NonConv(m, {}, g, n);
    EXPECT_TRUE(symmetry::Symmetry_Error_State.flag);
    EXPECT_EQ(symmetry::Symmetry_Error_State.message.trimmed(), "Inversion Matrix Failed on: Setting_Change_NonConv");
    EXPECT_EQ(n.Number, 0);
    EXPECT_EQ(n.Multiplicity, 0);
    EXPECT_TRUE(n.Ops.empty());
  }
}

// Halves and 1.5 alike are no integral rotation.
TEST(NonConvSetting, CopyRefusesElementsAwayFromIntegers) {
  // The last two values are off by 0.01 and 0.006 and must be refused, while -1.004 below, off by
  // 0.004, is taken as -1. Together they bracket the tolerance.
  for (float x : {0.5f, 1.5f, 0.01f, 2.0f + 0.006f}) {
    NonConv_SpaceGroup_Type n;
    n.Multiplicity = 1;
    n.Ops.resize(1);
    n.Ops[0].Rotation = math3d::Matrix3<float>::identity();
    n.Ops[0].Rotation(1, 2) = x;
    symmetry::SpaceGroup_Type g;
    symmetry::Copy_NonConv_To_SpaceGroup(n, g);
    EXPECT_TRUE(symmetry::Symmetry_Error_State.flag) << x;
    EXPECT_EQ(symmetry::Symmetry_Error_State.message.trimmed(), "No copy was possible for SpgN to Spg") << x;
    EXPECT_EQ(g.Multiplicity, 0) << x;
  }
  NonConv_SpaceGroup_Type n;
  n.Multiplicity = 1;
  n.Ops.resize(1);
  n.Ops[0].Rotation = math3d::Matrix3<float>::identity();
  n.Ops[0].Rotation(1, 2) = -1.004f;
  symmetry::SpaceGroup_Type g;
  symmetry::Copy_NonConv_To_SpaceGroup(n, g);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  EXPECT_EQ(g.Ops.at(0).Rotation(1, 2), -1);
}

TEST(NonConvSetting, ChangeTexts) {
  const struct {
    math3d::Matrix3<float> m;
    math3d::Vector3<float> origin;
    const char* convention;
    const char* want;
  } cases[] = {
      {math3d::Matrix3<float>::identity(), {0, 0, 0.5f}, nullptr, "a'=a, b'=b, c'=c  -> Origin: (0,0,1/2)"},
      {rows({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}), {}, nullptr, "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)"},
      {rows({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}), {}, "IT", "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)"},
      {rows({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}), {}, "it", "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)"},
      {rows({{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}), {}, "It", "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)"},
      {rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}), {0.25f, 0, 0}, nullptr, "a'=c, b'=a, c'=b  -> Origin: (1/4,0,0)"},
  };
  // A null convention selects the call without that argument, so the default reading by rows is
  // tested too. "IT" and "it" switch to columns; the mixed "It" does not.
  for (const auto& c : cases) {
    runtime::Fixed_Text<80> t;
    if (c.convention)
      symmetry::Write_Setting_Change(c.m, c.origin, t, c.convention);
    else
      symmetry::Write_Setting_Change(c.m, c.origin, t);
    EXPECT_EQ(t.trimmed(), c.want);
  }
  runtime::Fixed_Text<10> cut;
  symmetry::Write_Setting_Change(math3d::Matrix3<float>::identity(), {}, cut);
  // The text is cut at the caller's length, here exactly ten characters, without padding or a
  // mark.
  EXPECT_EQ(cut.view(), "a'=a, b'=b");
}

// A cell of 512 old cells would need 512 lattice points: refused.
TEST(NonConvSetting, TooManyLatticePointsIsAnError) {
  const symmetry::SpaceGroup_Type g = sg_test::from_hall("P 1");
  NonConv_SpaceGroup_Type n;
  // A determinant of 10^5 (a typing slip) is refused at once, naming the
  // setting typed, not searched over 10^15 lattice points.
  for (const auto& m : {rows({{8, 0, 0}, {0, 8, 0}, {0, 0, 8}}), rows({{0, 100000, 0}, {0, 0, 1}, {1, 0, 0}})}) {
    Setting_Change_NonConv(m, {}, g, n);
    EXPECT_TRUE(symmetry::Symmetry_Error_State.flag);
    const std::string message(symmetry::Symmetry_Error_State.message.trimmed());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind(" Setting_Change_NonConv: the new cell needs more than 192 lattice points: a'=", 0), 0u)
        << message;
    // The determinant stands at the end of the change text, so finding it shows that the message
    // was not cut before it.
    EXPECT_NE(message.find("det:"), std::string::npos) << message;
    EXPECT_EQ(n.Multiplicity, 0);
  }
  // 4 x 4 x 4 fits: 64 points.
  Setting_Change_NonConv(rows({{4, 0, 0}, {0, 4, 0}, {0, 0, 4}}), {}, g, n);
  // The same record has just been through two refusals, so a good change must clear the flag and
  // refill it.
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  EXPECT_EQ(n.Num_Lattice_Points, 64);
  EXPECT_EQ(n.Multiplicity, 64);
}

// A default record (no operators) gives an empty result, never a crash.
TEST(NonConvSetting, DefaultSourceGivesAnEmptyGroup) {
  NonConv_SpaceGroup_Type n;
  Setting_Change_NonConv(math3d::Matrix3<float>::identity(), {}, symmetry::SpaceGroup_Type{}, n);
  EXPECT_EQ(n.Multiplicity, 0);
  EXPECT_TRUE(n.Ops.empty());
  symmetry::SpaceGroup_Type back;
  symmetry::Copy_NonConv_To_SpaceGroup(n, back);
  // An empty group copies to an empty group without an error, unlike a rotation that is not
  // integral.
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag);
  EXPECT_EQ(back.Multiplicity, 0);
}
