// Reflection records, tests, asymmetric units, list generators and index
// transformations on small hand-built groups and hand-derived values.

// This program counts its allocations (cmake/heap_request_counter.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <set>
#include <thread>
#include <tuple>

#include "cmake/heap_request_counter.h"
#include "library/structure/reflections.h"
#include "library/structure/tests/reflection_fixtures.h"

using namespace qv;

using namespace reflections;
using namespace fixtures;


namespace {

// Labels failure messages, for example "1,-2,3".
std::string text(const Hkl& h) {
  return std::to_string(h[0]) + "," + std::to_string(h[1]) + "," + std::to_string(h[2]);
}

TEST(ReflectionRecords, InitReflectionList) {
  Hkl_Reflection_List_Type list;
  Init_Reflection_List(list, 5);
  ASSERT_EQ(list.NRef, 5);
  ASSERT_EQ(list.Ref.size(), 5u);
  for (const auto& r : list.Ref) {
    EXPECT_EQ(r.H, (Hkl{0, 0, 0}));
    EXPECT_EQ(r.Mult, 0);
    EXPECT_EQ(r.Fobs + r.Fc + r.SFobs + r.Phase + r.F_Real + r.F_Imag, 0.0f);
  }
  // A negative size is stored in NRef as given, but no records are made. The same list is used
  // throughout, so each call must also discard the records of the one before.
  Init_Reflection_List(list, -3);
  EXPECT_EQ(list.NRef, -3);
  EXPECT_TRUE(list.Ref.empty());
  Init_Reflection_List(list);
  EXPECT_EQ(list.NRef, 0);
  EXPECT_TRUE(list.Ref.empty());
}

TEST(ReflectionRecords, EqualityAndSinThetaOverLambda) {
  EXPECT_TRUE(Hkl_Equal({1, -2, 3}, {1, -2, 3}));
  EXPECT_FALSE(Hkl_Equal({1, -2, 3}, {1, 2, 3}));
  // The real comparison allows a small difference in each index: 1.5e-4 passes here and 3.0e-4
  // does not.
  EXPECT_TRUE(Hkl_Equal_R({0.5f, 0, 0}, {0.5f + 1.5e-4f, 0, -1.5e-4f}));
  EXPECT_FALSE(Hkl_Equal_R({0.5f, 0, 0}, {0.5f, 3.0e-4f, 0}));

  // s = 1/(2d): orthorhombic d^-2 = h^2/a^2 + k^2/b^2 + l^2/c^2; hexagonal
  // d(100) = a sqrt(3)/2; triclinic from the same cell's metric by hand.
  const auto ortho = make_cell(4, 5, 8, 90, 90, 90);
  const auto hexa = make_cell(3, 3, 5, 90, 90, 120);
  // Worked values: for the hexagonal (1,0,0), d = 3 * sqrt(3) / 2, so s = 1 / (3 * sqrt(3)) =
  // 0.19245. For (0,0,2), d = 5/2 and s = 0.2.
  const struct {
    const cell::Cell_Type* c;
    Hkl h;
    double want;
  } cases[] = {
      {&ortho, {1, 2, 3}, 0.5 * std::sqrt(1.0 / 16 + 4.0 / 25 + 9.0 / 64)},
      {&ortho, {0, 0, 0}, 0.0},
      {&ortho, {-2, 0, 1}, 0.5 * std::sqrt(4.0 / 16 + 1.0 / 64)},
      {&hexa, {1, 0, 0}, 1.0 / (3.0 * std::sqrt(3.0))},
      {&hexa, {1, 1, 0}, 0.5 / 1.5},  // d(110) = a/2
      {&hexa, {0, 0, 2}, 0.2},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Calc_SinTh_Lda(c.h, *c.c), c.want, 2e-7) << text(c.h);
    // The same indices as reals must give the same s as the integer routine.
    const Hkl_R r{static_cast<float>(c.h[0]), static_cast<float>(c.h[1]),
                  static_cast<float>(c.h[2])};
    EXPECT_NEAR(Calc_SinTh_Lda_R(r, *c.c), c.want, 2e-7) << text(c.h);
  }
}

TEST(ReflectionTests, AbsencesAndLatticeAbsence) {
  const auto i = i222();
  const auto p = p1();
  // The 2-fold along b maps (h,k,l) to (-h,k,-l), and the shift of b/2 gives a phase of k/2. Only
  // invariant reflections with odd k are absent: (0,1,0) is, (0,2,0) is not, and (1,1,0) is not
  // invariant.
  const auto screw = make_group(4, "2/m", "b", {op(I3), op(Two_Y, {0, 0.5f, 0})}, 1);
  // A slightly inexact translation, as rounding may leave, must not make (0,2,0) absent.
  const auto near = make_group(4, "2/m", "b", {op(I3), op(Two_Y, {0, 0.5f + 0.5e-4f, 0})}, 1);
  const struct {
    const symmetry::SpaceGroup_Type* g;
    Hkl h;
    bool absent;
  } cases[] = {
      {&i, {1, 0, 0}, true},      {&i, {1, 1, 0}, false},
      {&i, {2, 1, 1}, false},     {&i, {0, 0, 0}, false},
      {&p, {1, 2, 3}, false},     {&screw, {0, 1, 0}, true},  // phase 1/2
      {&screw, {0, 2, 0}, false}, {&screw, {1, 1, 0}, false},
      {&near, {0, 2, 0}, false},  // 1.0001: within 2.0e-4 of an integer
  };
  for (const auto& c : cases) EXPECT_EQ(Check_Hkl_Absent(c.h, *c.g), c.absent) << text(c.h);

  EXPECT_TRUE(Check_Hkl_Absent_R({0, 1.0f, 0}, screw));
  EXPECT_FALSE(Check_Hkl_Absent_R({0.5f, 1.0f, 0}, screw));  // not invariant

  // A reflection is absent when h.t is not whole: (1,0,0) gives 2/3, while (1,1,0) gives 2/3 + 1/3
  // = 1. INT_MAX is odd, but as a float it becomes 2147483648, whose half is whole, and that case
  // expects no absence.
  const struct {
    Hkl h;
    math3d::Vector3<float> t;
    int n;
    bool absent;
  } lat[] = {
      {{1, 0, 0}, {0.5f, 0.5f, 0.5f}, 2, true},
      {{1, 1, 0}, {0.5f, 0.5f, 0.5f}, 2, false},
      {{1, 0, 0}, {0.5f, 0.5f, 0.5f}, 1, false},  // fewer than 2 lattice points
      {{1, 0, 0}, {2 / 3.0f, 1 / 3.0f, 1 / 3.0f}, 3, true},
      {{1, 1, 0}, {2 / 3.0f, 1 / 3.0f, 1 / 3.0f}, 3, false},  // -h + k + l = 0 mod 3
      {{0, 1, 0}, {2 / 3.0f, 1 / 3.0f, 1 / 3.0f}, 3, true},
      {{INT_MAX, 0, 0}, {0.5f, 0, 0}, 2, false},
  };
  for (const auto& c : lat) EXPECT_EQ(Check_Lattice_Absence(c.h, c.t, c.n), c.absent) << text(c.h);

  // No operators: never absent, never equivalent, multiplicity 1 or 2.
  symmetry::SpaceGroup_Type empty;
  // A default group has no operators to loop over. Even h compared with itself is then not
  // equivalent, because equivalence is established through an operator.
  EXPECT_FALSE(Check_Hkl_Absent({1, 0, 0}, empty));
  EXPECT_FALSE(Check_Hkl_Equivalent({1, 0, 0}, {1, 0, 0}, empty));
  EXPECT_EQ(Count_Hkl_Multiplicity({1, 0, 0}, empty, false), 1);
  EXPECT_EQ(Count_Hkl_Multiplicity({1, 0, 0}, empty, true), 2);
  // Counts beyond the stored operators are cut to them.
  auto liar = p2();
  // The group claims 99 operators but stores only those of p2. The loops must stop at the stored
  // ones or they would read past the vector; the results are then those of a plain p2.
  liar.Multiplicity = 99;
  liar.Num_Reduced_Ops = 99;
  EXPECT_EQ(Count_Hkl_Multiplicity({1, 2, 3}, liar, false), 2);
  EXPECT_FALSE(Check_Hkl_Absent({1, 2, 3}, liar));
  EXPECT_TRUE(Check_Hkl_Equivalent({1, 2, 3}, {-1, 2, -3}, liar));
}

TEST(ReflectionTests, MultiplicityAndEquivalence) {
  const auto a = p1(), b = p_1(), c = p2();
  // In the groups without inversion the plain count takes h and -h as one, so (1,0,2) under p2,
  // whose image is (-1,0,-2), counts 1. With the inversion among the operators, as in p_1, both
  // members count and the flag changes nothing.
  const struct {
    const symmetry::SpaceGroup_Type* g;
    Hkl h;
    int plain, friedel;
  } cases[] = {
      {&a, {1, 2, 3}, 1, 2}, {&b, {1, 2, 3}, 2, 2},
      {&c, {1, 0, 2}, 1, 2},  // the 2-fold image is -h
      {&c, {0, 1, 0}, 1, 2},  // invariant
      // Mended: (0,0,0) is one reflection, not a pair, under either flag.
      {&c, {1, 2, 3}, 2, 4}, {&c, {0, 0, 0}, 1, 1}, {&b, {0, 0, 0}, 1, 1},
  };
  for (const auto& x : cases) {
    EXPECT_EQ(Count_Hkl_Multiplicity(x.h, *x.g, false), x.plain) << text(x.h);
    EXPECT_EQ(Count_Hkl_Multiplicity(x.h, *x.g, true), x.friedel) << text(x.h);
  }
  EXPECT_FALSE(Check_Hkl_Equivalent({1, 2, 3}, {-1, -2, -3}, a));
  EXPECT_TRUE(Check_Hkl_Equivalent({1, 2, 3}, {-1, -2, -3}, a, true));
  EXPECT_TRUE(Check_Hkl_Equivalent({1, 2, 3}, {-1, 2, -3}, c));
  EXPECT_FALSE(Check_Hkl_Equivalent({1, 2, 3}, {1, -2, 3}, c));
  // The 2-fold sends (1,2,3) to (-1,2,-3), and the Friedel mate of that image is (1,-2,3). Only
  // with the flag set are the two equivalent.
  EXPECT_TRUE(Check_Hkl_Equivalent({1, 2, 3}, {1, -2, 3}, c, true));
  EXPECT_TRUE(Check_Hkl_Equivalent_R({0.5f, 0, 0.25f}, {-0.5f, 0, -0.25f + 1e-4f}, c));
}

// The two origin choices of P n n n describe one group: with the centre off
// the origin (code 0) the inversion copies count just as at the origin.
TEST(ReflectionTests, CentreOffTheOriginCountsAsCentric) {
  const auto o1 = pnnn_1(), o2 = pnnn_2();
  // Guards the premise: if the fixture did not carry code 0, the comparison below would not
  // exercise a centre off the origin.
  ASSERT_EQ(o1.Centrosymmetry, 0);
  // Covers 125 index triples, among them (0,0,0), the axes and the planes, where special
  // multiplicities and absences occur.
  for (int h = -2; h <= 2; ++h)
    for (int k = -2; k <= 2; ++k)
      for (int l = -2; l <= 2; ++l) {
        const Hkl x{h, k, l};
        EXPECT_EQ(Count_Hkl_Multiplicity(x, o1, false), Count_Hkl_Multiplicity(x, o2, false))
            << text(x);
        EXPECT_EQ(Check_Hkl_Absent(x, o1), Check_Hkl_Absent(x, o2)) << text(x);
        // No Friedel flag is passed, so -h must be reached through the group's own operators.
        EXPECT_TRUE(Check_Hkl_Equivalent(x, {-h, -k, -l}, o1)) << text(x);
        int n1 = 0, n2 = 0;
        std::vector<Hkl> l1, l2;
        Get_Equivalent_Hkls(x, o1, false, n1, l1);
        Get_Equivalent_Hkls(x, o2, false, n2, l2);
        EXPECT_EQ(n1, n2) << text(x);
      }
  const auto cl = make_cell(5, 6, 7, 90, 90, 90);
  std::vector<Hkl_Entry_Type> e1(3000), e2(3000);
  int n1 = 0, n2 = 0;
  Gen_Entries_In_Range(cl, o1, 0, 0.5f, n1, e1);
  Gen_Entries_In_Range(cl, o2, 0, 0.5f, n2, e2);
  ASSERT_EQ(n1, n2);
  // Equal entry counts could still hide different multiplicities, so the totals are compared as
  // well.
  int m1 = 0, m2 = 0;
  for (int i = 0; i < n1; ++i) {
    m1 += e1[static_cast<std::size_t>(i)].Mult;
    m2 += e2[static_cast<std::size_t>(i)].Mult;
  }
  EXPECT_EQ(m1, m2);
}

// Each class routine first picks the Friedel mate by the sign of l, then k, then h where its rule
// calls for it, and answers (0,0,0) when the reflection lies outside the unit.
TEST(AsymmetricUnit, ClassRoutines) {
  enum Cls { tric, mono, tetra, trig, hexa, cubic };
  // Class texts match despite leading blanks or a change of case, as " B" and " 4/M" show. "-3m1"
  // and "m3m" are refused here although Get_Asu_Hkl accepts them. Trigonal rules can keep a
  // negative l: (2,1,-3) stays as it is under -3m, whereas the tetragonal (-2,-1,-3) becomes
  // (2,1,3).
  const struct {
    Cls cls;
    const char* sym;
    Hkl h, want;
  } cases[] = {
      {tric, "", {1, -2, -3}, {-1, 2, 3}},       {tric, "", {0, -1, 0}, {0, 1, 0}},
      {tric, "", {0, 0, 0}, {0, 0, 0}},          {mono, "b", {1, -2, -3}, {-1, 2, 3}},
      {mono, "", {1, -2, -3}, {-1, 2, 3}},       {mono, " B", {-1, 2, 0}, {0, 0, 0}},
      {mono, "c", {1, -1, 2}, {0, 0, 0}},        {mono, "a", {2, 3, 0}, {2, 3, 0}},
      {mono, "a", {2, -3, 0}, {0, 0, 0}},        {mono, "a", {0, -1, 1}, {0, -1, 1}},
      {mono, "a", {0, 1, -1}, {0, -1, 1}},       {mono, "q", {1, 2, 3}, {0, 0, 0}},
      {tetra, "4/mmm", {2, 1, 3}, {2, 1, 3}},    {tetra, "4/mmm", {1, 2, 3}, {0, 0, 0}},
      {tetra, "4/mmm", {-2, -1, -3}, {2, 1, 3}}, {tetra, " 4/M", {2, 1, 3}, {2, 1, 3}},
      {tetra, "4/m", {0, -1, 2}, {0, 0, 0}},     {tetra, "", {2, 1, 3}, {0, 0, 0}},
      {trig, "-3", {1, -1, 1}, {0, 0, 0}},       {trig, "-3", {2, -1, 1}, {2, -1, 1}},
      {trig, "-3", {1, 0, 0}, {1, 0, 0}},        {trig, "-3m", {2, 1, -3}, {2, 1, -3}},
      {trig, "-3m", {1, 2, 3}, {1, 2, 3}},       {trig, "-3m", {1, 2, -3}, {0, 0, 0}},
      {trig, "-31m", {1, 0, -2}, {0, 0, 0}},     {trig, "-31m", {1, 1, -2}, {1, 1, -2}},
      {trig, "-3m1", {1, 0, 0}, {0, 0, 0}},      {hexa, "6/mmm", {3, 1, 0}, {3, 1, 0}},
      {hexa, "6/m", {-1, -2, -1}, {1, 2, 1}},    {cubic, "m-3", {3, 1, 1}, {3, 1, 1}},
      {cubic, "m-3", {3, 2, 1}, {3, 2, 1}},      {cubic, "m-3", {2, 3, 1}, {2, 3, 1}},
      {cubic, "m-3", {1, 3, 2}, {0, 0, 0}},      {cubic, "m-3m", {3, 2, 1}, {3, 2, 1}},
      {cubic, "m-3m", {2, 3, 1}, {0, 0, 0}},     {cubic, "m3m", {3, 2, 1}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Hkl got;
    switch (c.cls) {
      case tric:
        got = Asu_Hkl_Triclinic(c.h);
        break;
      case mono:
        got = Asu_Hkl_Monoclinic(c.h, c.sym);
        break;
      case tetra:
        got = Asu_Hkl_Tetragonal(c.h, c.sym);
        break;
      case trig:
        got = Asu_Hkl_Trigonal(c.h, c.sym);
        break;
      case hexa:
        got = Asu_Hkl_Hexagonal(c.h, c.sym);
        break;
      case cubic:
        got = Asu_Hkl_Cubic(c.h, c.sym);
        break;
    }
    EXPECT_EQ(got, c.want) << c.sym << " " << text(c.h);
  }
  // (-1,2,3) already has the preferred sign of l, and its negative h puts it outside. (-1,-2,-3)
  // is inverted first and then passes.
  EXPECT_EQ(Asu_Hkl_Orthorhombic({-1, 2, 3}), (Hkl{0, 0, 0}));
  EXPECT_EQ(Asu_Hkl_Orthorhombic({-1, -2, -3}), (Hkl{1, 2, 3}));
}

TEST(AsymmetricUnit, ClassFromNumberTextAndAxis) {
  // IT 14 with setting -c1 uses axis c; b1 and other letters axis b (here
  // from the group's own 2-fold along b).
  auto p21c = make_group(14, "2/m", "-c1", {op(I3), op(Two_Y, {0, 0.5f, 0.5f})}, 2);
  // (2,-1,0): the axis-c rule keeps (-2,1,0), the axis-b rule nothing.
  EXPECT_EQ(Get_Asu_Hkl({2, -1, 0}, p21c), (Hkl{-2, 1, 0}));
  p21c.Setting_Choice.assign("b1");
  EXPECT_EQ(Get_Asu_Hkl({2, -1, 0}, p21c), (Hkl{0, 0, 0}));
  // (1,-2,-3) becomes (-1,2,3), which the axis-b rule accepts because h may be negative when k and
  // l are positive.
  EXPECT_EQ(Get_Asu_Hkl({1, -2, -3}, p21c), (Hkl{-1, 2, 3}));
  p21c.Setting_Choice.assign("q");
  EXPECT_EQ(Get_Asu_Hkl({2, -1, 0}, p21c), (Hkl{0, 0, 0}));
  // No axis letter and a 2-fold along c: axis c, not b.
  auto p112 = make_group(3, "2/m", "", {op(I3), op(Two_Z)}, 1);
  EXPECT_EQ(Get_Asu_Hkl({2, -1, 0}, p112), (Hkl{-2, 1, 0}));

  // Number 0 takes the class from the stored text: "-3m1" is -3m, like 164.
  const auto g164 = p_3m1();
  // The two groups differ only in Number, so any difference in the loop below comes from how the
  // class is chosen.
  auto g0 = g164;
  g0.Number = 0;
  Reset_Reflections_Error();
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l)
        ASSERT_EQ(Get_Asu_Hkl({h, k, l}, g0), Get_Asu_Hkl({h, k, l}, g164));
  EXPECT_FALSE(Reflections_Error_State.flag);
  // The stored text is read leniently: leading blanks, the short form m3m and a trailing " R"
  // still find their class.
  const struct {
    const char* laue;
    Hkl h, want;
  } texts[] = {
      {"  m3m", {3, 2, 1}, {3, 2, 1}},
      {"-31m", {1, 1, -2}, {1, 1, -2}},
      {"-3m R", {1, 0, 0}, {1, 0, 0}},
      {"6/mmm", {-3, -1, 0}, {3, 1, 0}},
  };
  for (const auto& t : texts) {
    g0.Laue_Class.assign(t.laue);
    EXPECT_EQ(Get_Asu_Hkl(t.h, g0), t.want) << t.laue;
  }
  EXPECT_FALSE(Reflections_Error_State.flag);
  // An unknown text: nothing is in the asymmetric unit, and the state says why.
  g0.Laue_Class.assign("-3 Q");
  // (0,0,0) is also the normal answer for a reflection outside the unit. Callers can tell an
  // unknown class apart only by the error flag.
  EXPECT_EQ(Get_Asu_Hkl({1, 0, 0}, g0), (Hkl{0, 0, 0}));
  EXPECT_TRUE(Reflections_Error_State.flag);
  EXPECT_NE(Reflections_Error_State.message.view().find("'-3 Q'"), std::string_view::npos)
      << Reflections_Error_State.message.view();
  g0.Laue_Class.assign("");
  Reset_Reflections_Error();
  EXPECT_EQ(Get_Asu_Hkl({1, 0, 0}, g0), (Hkl{0, 0, 0}));
  EXPECT_TRUE(Reflections_Error_State.flag);
  Reset_Reflections_Error();
}

TEST(AsymmetricUnit, ReduceToTheKeptMember) {
  // P1: the Friedel-normalised h (l first).
  EXPECT_EQ(Reduce_Hkl_To_Asu({1, -2, -3}, p1()), (Hkl{-1, 2, 3}));
  // P -3 m 1: (1,2,3) and its equivalent (2,1,-3) both pass the -3m rule;
  // both reduce to (1,2,3), the member with h, k, l >= 0.
  const auto g = p_3m1();
  // Establishes the premise: two members of one orbit pass the same rule, so the rule alone does
  // not single out a representative.
  ASSERT_TRUE(Check_Hkl_Equivalent({1, 2, 3}, {2, 1, -3}, g));
  EXPECT_EQ(Reduce_Hkl_To_Asu({1, 2, 3}, g), (Hkl{1, 2, 3}));
  EXPECT_EQ(Reduce_Hkl_To_Asu({2, 1, -3}, g), (Hkl{1, 2, 3}));
  EXPECT_EQ(Reduce_Hkl_To_Asu({0, 0, 0}, g), (Hkl{0, 0, 0}));
  symmetry::SpaceGroup_Type none;
  // With no operators there is nothing to reduce by, and the reflection comes back unchanged, not
  // even inverted.
  EXPECT_EQ(Reduce_Hkl_To_Asu({1, -2, 3}, none), (Hkl{1, -2, 3}));
}

using Key = std::tuple<int, int, int, int>;
// A set of indices and multiplicities lets lists be compared whatever their order. Only the first
// n entries are read, since the vectors are longer than the lists they hold, and duplicates merge.
std::set<Key> keys(const std::vector<Hkl_Entry_Type>& e, int n) {
  std::set<Key> out;
  for (int i = 0; i < n; ++i) {
    const auto& x = e[static_cast<std::size_t>(i)];
    out.insert({x.H[0], x.H[1], x.H[2], x.Mult});
  }
  return out;
}

TEST(ReflectionLists, ShellsOrdersAndForms) {
  const auto cl = make_cell(5.1f, 6.2f, 7.3f, 90, 97, 90);
  const auto g = make_group(14, "2/m", "b1", {op(I3), op(Two_Y, {0, 0.5f, 0.5f})}, 2);
  std::vector<Hkl_Entry_Type> a(500), b(500);
  int na = 0, nb = 0;
  // Limits in either order; "r" takes d-spacings: 1 and 2 angstrom give
  // 0.25 <= s <= 0.5.
  Gen_Reflection_List(cl, g, true, 0.5f, 0.25f, "s", na, a);
  // With "R" the limits are d-spacings and s = 1/(2d), so 1.0 becomes 0.5 and 2.0 becomes 0.25.
  Gen_Reflection_List(cl, g, true, 1.0f, 2.0f, "R", nb, b);
  // Makes sure the comparisons are not between two empty or nearly empty lists.
  ASSERT_GT(na, 50);
  EXPECT_EQ(keys(a, na), keys(b, nb));
  for (int i = 0; i < nb; ++i) {
    // 0.25 and 0.5 are exact in binary, so the limits can be tested without a tolerance.
    EXPECT_GE(b[static_cast<std::size_t>(i)].S, 0.25f);
    EXPECT_LE(b[static_cast<std::size_t>(i)].S, 0.5f);
    EXPECT_EQ(b[static_cast<std::size_t>(i)].Kind, 0);
  }
  // no_sort keeps loop order, which is Gen_Unique_Reflections' order.
  std::vector<Hkl_Entry_Type> u(500);
  int nu = 0;
  // The last argument is no_sort. Entry-by-entry comparison below works only with it, since
  // sorting by s would change the order.
  Gen_Reflection_List(cl, g, true, 0.25f, 0.5f, "s", na, a, true);
  Gen_Unique_Reflections(cl, g, true, 0.25f, 0.5f, nu, u);
  ASSERT_EQ(na, nu);
  for (int i = 0; i < nu; ++i)
    EXPECT_EQ(a[static_cast<std::size_t>(i)].H, u[static_cast<std::size_t>(i)].H);

  // The three output forms hold the same reflections.
  std::vector<Hkl_Reflection_Type> arr(500);
  for (auto& r : arr) r.Fobs = 7.0f;  // untouched by Gen_Reflection_Array
  int n_arr = 0;
  Gen_Reflection_Array(cl, g, true, 0.25f, 0.5f, "s", n_arr, arr);
  Hkl_Reflection_List_Type list;
  // The 10000 is an upper limit, not a size: the list ends up with exactly as many records as
  // reflections.
  Gen_Hkl_Reflection_List(cl, g, true, 0.25f, 0.5f, "s", 10000, list);
  // Vector a still holds the unsorted run, so it is filled again with the same arguments as the
  // other two forms.
  Gen_Reflection_List(cl, g, true, 0.25f, 0.5f, "s", na, a);
  ASSERT_EQ(n_arr, na);
  ASSERT_EQ(list.NRef, na);
  ASSERT_EQ(list.Ref.size(), static_cast<std::size_t>(na));
  std::set<Key> ka = keys(a, na), k_arr, k_list;
  for (int i = 0; i < na; ++i) {
    const auto& r = arr[static_cast<std::size_t>(i)];
    k_arr.insert({r.H[0], r.H[1], r.H[2], r.Mult});
    EXPECT_EQ(r.Fobs, 7.0f);
    const auto& q = list.Ref[static_cast<std::size_t>(i)];
    k_list.insert({q.H[0], q.H[1], q.H[2], q.Mult});
    // Unlike the caller's array, whose Fobs of 7 survives, the list form makes new records, and
    // their other fields start at zero.
    EXPECT_EQ(q.Fobs + q.Fc + q.SFobs + q.Phase + q.F_Real + q.F_Imag, 0.0f);
  }
  EXPECT_EQ(ka, k_arr);
  EXPECT_EQ(ka, k_list);

  // Empty shell.
  Gen_Hkl_Reflection_List(cl, g, true, 0.001f, 0.002f, "s", 10, list);
  // The shell from 0.001 to 0.002 lies above the origin and below the first reflection, whose s is
  // near 0.07 for this cell. The list filled earlier must come back empty.
  EXPECT_EQ(list.NRef, 0);
  EXPECT_TRUE(list.Ref.empty());
}

// P1 without Friedel merging: one entry per pair h, -h (not both, nor one twice).
TEST(ReflectionLists, AcentricWithoutFriedelHoldsEachPairOnce) {
  const auto cl = make_cell(4.3f, 5.1f, 5.9f, 81, 97, 103);
  const auto g = p1();
  // The flag changes only Mult, 1 or 2 in P1; the same indices are listed either way.
  for (bool friedel : {false, true}) {
    std::vector<Hkl_Entry_Type> u(800), s(800);
    int nu = 0, ns = 0;
    Gen_Unique_Reflections(cl, g, friedel, 0, 0.45f, nu, u);
    Gen_Reflection_List(cl, g, friedel, 0, 0.45f, "s", ns, s);
    ASSERT_EQ(keys(u, nu), keys(s, ns)) << friedel;
    std::set<std::tuple<int, int, int>> seen;
    for (int i = 0; i < ns; ++i) {
      const Hkl& h = s[static_cast<std::size_t>(i)].H;
      EXPECT_TRUE(seen.insert({h[0], h[1], h[2]}).second) << text(h);
      // The origin is its own mate and is let through. For any other h, finding -h already in the
      // set means that the pair was listed twice.
      EXPECT_FALSE(seen.count({-h[0], -h[1], -h[2]}) && !(h == Hkl{0, 0, 0})) << text(h);
      EXPECT_EQ(s[static_cast<std::size_t>(i)].Mult, friedel ? 2 : 1);
    }
  }
}

// A full output keeps the reflections of lowest s and says so.
TEST(ReflectionLists, FullOutputKeepsTheLowestS) {
  const auto cl = make_cell(5.1f, 6.2f, 7.3f, 90, 90, 90);
  const auto g = i222();
  std::vector<Hkl_Entry_Type> all(2000);
  int n_all = 0;
  Reset_Reflections_Error();
  Gen_Reflection_List(cl, g, true, 0, 0.6f, "s", n_all, all);
  // An unset flag proves that 2000 entries were enough, so this run can serve as the complete
  // reference.
  ASSERT_FALSE(Reflections_Error_State.flag);
  ASSERT_GT(n_all, 40);
  std::vector<float> s_all;
  for (int i = 0; i < n_all; ++i) s_all.push_back(all[static_cast<std::size_t>(i)].S);
  const int cap = 17;
  // The reference is sorted by s, so entry 16 holds the 17th lowest value. Several reflections may
  // share it, and which of them are kept is left open by testing with <=.
  const float cut = s_all[static_cast<std::size_t>(cap - 1)];

  // The message must name the generator that ran out of room. The state is reset at the end so
  // that the next generator has to raise the flag itself and cannot pass on a stale one.
  auto check = [&](const std::vector<Hkl_Entry_Type>& e, int n, const char* who, bool sorted) {
    EXPECT_TRUE(Reflections_Error_State.flag) << who;
    EXPECT_NE(Reflections_Error_State.message.view().find(who), std::string_view::npos)
        << Reflections_Error_State.message.view();
    EXPECT_EQ(n, cap) << who;
    for (int i = 0; i < n; ++i) {
      EXPECT_LE(e[static_cast<std::size_t>(i)].S, cut) << who;
      if (sorted && i > 0) {
        EXPECT_LE(e[static_cast<std::size_t>(i - 1)].S, e[static_cast<std::size_t>(i)].S);
      }
    }
    Reset_Reflections_Error();
  };
  // The size of the vector is the limit: 17 entries for more than 40 reflections.
  std::vector<Hkl_Entry_Type> e(cap);
  int n = 0;
  Gen_Reflection_List(cl, g, true, 0, 0.6f, "s", n, e);
  check(e, n, "Gen_Reflection_List", true);
  // Leaving the order alone must not change which reflections survive: even unsorted, the result
  // holds the lowest s and not the first 17 found.
  Gen_Reflection_List(cl, g, true, 0, 0.6f, "s", n, e, true);
  check(e, n, "Gen_Reflection_List", false);
  Gen_Unique_Reflections(cl, g, true, 0, 0.6f, n, e);
  check(e, n, "Gen_Unique_Reflections", false);
  Hkl_Reflection_List_Type list;
  // Here the limit is the argument cap, as the list sizes its own records.
  Gen_Hkl_Reflection_List(cl, g, true, 0, 0.6f, "s", cap, list);
  // Only S is copied, because that is all check reads. The loop is bounded by both counts, so a
  // wrong NRef fails in check and does not run out of range.
  std::vector<Hkl_Entry_Type> from_list(cap);
  for (int i = 0; i < cap && i < list.NRef; ++i)
    from_list[static_cast<std::size_t>(i)].S = list.Ref[static_cast<std::size_t>(i)].S;
  check(from_list, list.NRef, "Gen_Hkl_Reflection_List", true);
  // The full list's lowest s: compare with its own complete run.
  std::vector<Hkl_Entry_Type> f_all(8000);
  int nf = 0;
  Gen_Entries_In_Range(cl, g, 0, 0.6f, nf, f_all);
  std::vector<float> sf;
  for (int i = 0; i < nf; ++i) sf.push_back(f_all[static_cast<std::size_t>(i)].S);
  // Gen_Entries_In_Range returns entries in loop order, so the reference values are sorted here
  // before the 17th is used as the limit.
  std::sort(sf.begin(), sf.end());
  std::vector<Hkl_Entry_Type> f(cap);
  Gen_Entries_In_Range(cl, g, 0, 0.6f, n, f);
  EXPECT_TRUE(Reflections_Error_State.flag);
  EXPECT_EQ(n, cap);
  for (const auto& x : f) EXPECT_LE(x.S, sf[cap - 1]);
  Reset_Reflections_Error();
}

TEST(ReflectionLists, FullListsOrderBoxAndCentring) {
  const auto cl = make_cell(4, 5, 6, 90, 90, 90);
  const auto g = i222();
  Hkl_Reflection_List_Type list;
  int n = 0;
  Gen_Reflections_In_Range(cl, g, 0, 0.4f, n, list, std::array<int, 3>{1, 2, 3});
  ASSERT_GT(n, 10);
  ASSERT_EQ(list.NRef, n);
  for (int i = 0; i < n; ++i) {
    const auto& r = list.Ref[static_cast<std::size_t>(i)];
    EXPECT_EQ((r.H[0] + r.H[1] + r.H[2]) % 2, 0) << text(r.H);  // I-centred
    EXPECT_EQ(r.Fobs + r.Fc + r.SFobs, 0.0f);
    EXPECT_EQ(r.Mult, Count_Hkl_Multiplicity(r.H, g, false));
    if (i > 0) {
      // (1,2,3): l outermost, h innermost.
      const auto& p = list.Ref[static_cast<std::size_t>(i - 1)];
      // Compares l first, then k, then h. The strict less-than also rules out duplicates.
      const auto lex = [](const Hkl& x) { return std::make_tuple(x[2], x[1], x[0]); };
      EXPECT_LT(lex(p.H), lex(r.H));
    }
  }
  // A box: only its part of the shell; a huge box is cut to the cell's.
  std::vector<Hkl_Entry_Type> e(4000), e2(4000);
  int n1 = 0, n2 = 0;
  // The box holds the three lower limits and then the three upper ones, so {0,0,0,9,9,9} asks for
  // non-negative indices. The nullopt keeps the default loop order.
  Gen_Entries_In_Range(cl, g, 0, 0.4f, n1, e, std::nullopt, std::array<int, 6>{0, 0, 0, 9, 9, 9});
  for (int i = 0; i < n1; ++i)
    EXPECT_TRUE(e[static_cast<std::size_t>(i)].H[0] >= 0 &&
                e[static_cast<std::size_t>(i)].H[2] >= 0);
  Gen_Entries_In_Range(cl, g, 0, 0.4f, n2, e2, std::nullopt,
                       std::array<int, 6>{-INT_MAX, -INT_MAX, -INT_MAX, INT_MAX, INT_MAX, INT_MAX});
  // The span from -INT_MAX to INT_MAX does not fit in an int, so the box has to be cut to the
  // cell's own limits before it is scanned. The result must equal the run without a box.
  EXPECT_EQ(n2, n);
  // A bad loop order and an index box that cannot be scanned.
  Reset_Reflections_Error();
  // The order names index 1 twice and index 2 not at all. It is refused, and n1 must be set to 0
  // although the earlier call left a count in it.
  Gen_Entries_In_Range(cl, g, 0, 0.4f, n1, e, std::array<int, 3>{1, 1, 3});
  EXPECT_EQ(n1, 0);
  EXPECT_TRUE(Reflections_Error_State.flag);
  EXPECT_NE(Reflections_Error_State.message.view().find("loop order"), std::string_view::npos);
  Reset_Reflections_Error();
  // With a = 4, an s of 1.0e6 allows |h| up to 2 * 1.0e6 * 4, or 8 million, and similar ranges for
  // k and l. The request must fail at once and not start such a scan.
  Gen_Unique_Reflections(cl, g, true, 0, 1.0e6f, n1, e);
  EXPECT_EQ(n1, 0);
  EXPECT_TRUE(Reflections_Error_State.flag);
  EXPECT_NE(Reflections_Error_State.message.view().find("index box"), std::string_view::npos);
  Reset_Reflections_Error();
  // Comparisons with NaN are false, so a NaN limit needs its own refusal; an ordinary range test
  // could let it through.
  Gen_Reflection_List(cl, g, true, 0, std::nanf(""), "s", n1, e);
  EXPECT_EQ(n1, 0);
  EXPECT_TRUE(Reflections_Error_State.flag);
  Reset_Reflections_Error();
}

TEST(IndexTransforms, WorkedValues) {
  EXPECT_EQ(
      Transform_Hkl({1, 2, 3}, math3d::Matrix3<int>::from_rows({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}})),
      (Hkl{2, 1, 3}));
  // The indices multiply the matrix from the left, as a row: the first result is 0.5 * -1 + 1 * 1
  // = 0.5. As a column they would give (-0.5, 0, 1.5). The symmetric matrix above cannot tell the
  // two apart.
  const auto r = Transform_Hkl_R(
      {0.5f, 0, 1}, math3d::Matrix3<int>::from_rows({{-1, 0, 0}, {0, 1, 0}, {1, 0, 1}}));
  EXPECT_EQ(r, (Hkl_R{0.5f, 0, 1}));

  // The new phase is phase - 360 * h.t, brought into one turn: 10 - 90 = -80 becomes 280. The
  // product uses the original h, not its image.
  const struct {
    float phase;
    math3d::Vector3<float> t;
    Hkl h;
    float want;
  } phases[] = {
      {10, {0.25f, 0, 0}, {1, 0, 0}, 280},  // h.t = 0.25
      {0, {0.5f, 0, 0}, {-1, 0, 0}, 180},   // h.t = -0.5
      {33, {0.5f, 0, 0}, {2, 0, 0}, 33},    // whole turns leave it
      {350, {0, 0, 0}, {1, 2, 3}, 350},
  };
  for (const auto& p : phases) {
    Hkl img;
    float ph = 0;
    Apply_SymOp_To_Hkl(p.h, p.phase, op(Two_Y, p.t), img, ph);
    EXPECT_EQ(img, (Hkl{-p.h[0], p.h[1], -p.h[2]}));
    EXPECT_NEAR(ph, p.want, 1e-4) << p.phase;
    Hkl_R imgr;
    Apply_SymOp_To_Hkl_R({float(p.h[0]), float(p.h[1]), float(p.h[2])}, p.phase, op(Two_Y, p.t),
                         imgr, ph);
    EXPECT_NEAR(ph, p.want, 1e-4) << p.phase;
    Hkl same = p.h;  // in place: image is h and image_phase is phase
    float same_ph = p.phase;
    // If the image were written before h.t is formed, (1,0,0) would already be (-1,0,0), and the
    // first case would give 10 + 90 = 100 and not 280.
    Apply_SymOp_To_Hkl(same, same_ph, op(Two_Y, p.t), same, same_ph);
    EXPECT_EQ(same, img);
    EXPECT_NEAR(same_ph, p.want, 1e-4) << p.phase;
  }

  const auto ortho = make_cell(4, 5, 8, 90, 90, 90);
  const auto cubic = make_cell(5, 5, 5, 90, 90, 90);
  const auto v1 = Make_Hkl_Unit_Vector({0, 0, 1}, ortho);
  EXPECT_NEAR(v1[0], 0, 1e-6);
  EXPECT_NEAR(v1[1], 0, 1e-6);
  EXPECT_NEAR(v1[2], 1, 1e-6);
  const auto v2 = Make_Hkl_Unit_Vector_Int({1, 1, 0}, cubic);
  EXPECT_NEAR(v2[0], 0.70710678, 1e-6);
  EXPECT_NEAR(v2[1], 0.70710678, 1e-6);
  EXPECT_NEAR(v2[2], 0, 1e-6);
  // The zero reflection has no direction. It must return zeros, not the NaN that dividing by its
  // length would produce.
  EXPECT_EQ(Make_Hkl_Unit_Vector_Int({0, 0, 0}, cubic), (math3d::Vector3<float>{0, 0, 0}));
  // In an oblique cell the unit vector of (1,0,0) is normal to b and c.
  const auto tri = make_cell(4.1f, 5.2f, 6.3f, 77, 95, 111);
  const auto v3 = Make_Hkl_Unit_Vector_Int({1, 0, 0}, tri);
  for (int j = 2; j <= 3; ++j) {
    double dot = 0;
    // Columns 2 and 3 of Cr_Orth_cel are b and c in Cartesian axes. The matrix is indexed from 1
    // and the vector from 0, hence the i - 1.
    for (int i = 1; i <= 3; ++i) dot += v3[static_cast<std::size_t>(i - 1)] * tri.Cr_Orth_cel(i, j);
    EXPECT_NEAR(dot, 0, 1e-5) << j;
  }
}

TEST(IndexTransforms, EquivalentReflections) {
  int n = 0;
  std::vector<Hkl> list;
  Get_Equivalent_Hkls({1, 2, 3}, p1(), true, n, list);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], (Hkl{-1, -2, -3}));
  Get_Equivalent_Hkls({1, 2, 3}, p1(), false, n, list);
  EXPECT_EQ(n, 1);
  // The 2-fold image of (1,0,2) is already its Friedel mate, so asking for mates adds nothing and
  // n stays 2.
  for (bool friedel : {false, true}) {
    Get_Equivalent_Hkls({1, 0, 2}, p2m(), friedel, n, list);
    ASSERT_EQ(n, 2) << friedel;
    EXPECT_EQ(list[0], (Hkl{1, 0, 2}));
    EXPECT_EQ(list[1], (Hkl{-1, 0, -2}));
    // The vector keeps room for four images while n says how many are distinct. Callers must read
    // only the first n entries, not the whole vector.
    EXPECT_EQ(list.size(), 4u);
  }
  // A general reflection of P -3 m 1: 12 equivalents, as its multiplicity.
  const auto g = p_3m1();
  Get_Equivalent_Hkls({1, 2, 3}, g, false, n, list);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(n, Count_Hkl_Multiplicity({1, 2, 3}, g, false));
  // n alone would not show a repeated entry; the set does, because its size would then fall below
  // 12.
  std::set<std::tuple<int, int, int>> distinct;
  for (int i = 0; i < n; ++i) {
    distinct.insert({list[static_cast<std::size_t>(i)][0], list[static_cast<std::size_t>(i)][1],
                     list[static_cast<std::size_t>(i)][2]});
    EXPECT_TRUE(Check_Hkl_Equivalent({1, 2, 3}, list[static_cast<std::size_t>(i)], g));
  }
  EXPECT_EQ(distinct.size(), 12u);
  std::vector<Hkl_R> lr;
  Get_Equivalent_Hkls_R({0.5f, 0, 0.25f}, p2(), true, n, lr);
  EXPECT_EQ(n, 2);  // the 2-fold image is the Friedel mate
  // With k not zero the 2-fold image (-0.5, 0.5, -0.25) differs from the mate, so both members and
  // both mates count.
  Get_Equivalent_Hkls_R({0.5f, 0.5f, 0.25f}, p2(), true, n, lr);
  EXPECT_EQ(n, 4);
  symmetry::SpaceGroup_Type none;
  // Without operators the reflection itself still heads the list, and its mate follows when
  // Friedel pairs are asked for.
  Get_Equivalent_Hkls({1, 2, 3}, none, true, n, list);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(list.size(), 2u);
}

TEST(IndexTransforms, EstimateMaxReflections) {
  // The 5 percent margin applies to the upper limit only, as the 0.25 case shows. The multiplicity
  // scales the already truncated count: m = 1 gives 2 * 439 = 878, whereas 2 * 439.8 would give
  // 879. Estimates too big for an int stop at INT_MAX, and negative or NaN ones give 0.
  const struct {
    float s_max, v;
    std::optional<float> s_min;
    std::optional<int> m;
    int want;
  } cases[] = {
      {0.5f, 100, {}, {}, 439},  // INT(1.05 * 4 pi * 100 / 3)
      {0.5f, 100, {}, 4, 219},           {0.5f, 100, {}, 1, 878},
      {0.5f, 100, {}, 0, 878},      // below 2 counts as 1
      {0.5f, 100, 0.25f, {}, 387},  // (1.05 - 0.125) * 4 pi * 100 / 3
      {0.5f, 100, 0.6f, {}, 0},     // a negative difference
      {100.0f, 1.0e9f, {}, {}, INT_MAX}, {0.5f, std::nanf(""), {}, {}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Estimate_Max_Reflections(c.s_max, c.v, c.s_min, c.m), c.want)
        << c.s_max << " " << c.v;
}

// The tests run once per candidate of every generation: none touches the heap.
TEST(ReflectionTests, PerReflectionTestsAllocateNothing) {
  const auto cl = make_cell(4.1f, 5.2f, 6.3f, 77, 95, 111);
  const auto g = p_3m1();
  auto g0 = g;
  // With Number 0 the class is found by parsing the stored text, so g and g0 together cover both
  // ways of choosing it.
  g0.Number = 0;
  const auto m = i222();
  magnetic::Magnetic_Space_Group_Type mg;
  mg.Group_Type = 1;
  mg.Operators = m.Ops;
  // The magnetic operators run parallel to the crystallographic ones, so both vectors get the same
  // length and the counts below are set to match it.
  mg.Magnetic_Operators.resize(m.Ops.size());
  for (auto& x : mg.Magnetic_Operators) x.Rotation = math3d::Matrix3<int>::identity();
  mg.Multiplicity = mg.Reduced_Count = static_cast<int>(m.Ops.size());
  // Collects every result so that the calls are used and cannot be optimised away.
  long sink = 0;
  // Read only after the groups, the cell and the vectors are built, because setting those up does
  // allocate.
  const long before = qv_test::Heap_Requests.load();
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l) {
        const Hkl x{h, k, l};
        // Halving h gives non-integral indices for odd values, so the real-valued routines also
        // take their not-invariant paths.
        const Hkl_R xr{h * 0.5f, k * 1.0f, l * 1.0f};
        sink += Check_Hkl_Absent(x, m) + Check_Hkl_Absent_R(xr, m) +
                Check_Hkl_Equivalent(x, {k, h, -l}, g, true) + Check_Hkl_Equivalent_R(xr, xr, g) +
                Count_Hkl_Multiplicity(x, g, false) + Count_Hkl_Multiplicity_R(xr, g, true) +
                Get_Asu_Hkl(x, g)[0] + Get_Asu_Hkl(x, g0)[1] + Reduce_Hkl_To_Asu(x, g)[2] +
                Asu_Hkl_Monoclinic(x, " c")[0] + Asu_Hkl_Trigonal(x, "  -31M")[0] +
                Asu_Hkl_Cubic(x, "m-3m")[0] + Check_Hkl_Absent_Mag(x, mg) +
                Test_Magnetic_Absence(x, mg) + Count_Hkl_Multiplicity_Mag(x, mg) +
                Check_Hkl_Equivalent_Mag(x, x, mg) +
                Check_Lattice_Absence(x, {0.5f, 0.5f, 0.5f}, 2) +
                static_cast<long>(Calc_SinTh_Lda(x, cl) + Calc_SinTh_Lda_R(xr, cl)) +
                Transform_Hkl(x, g.Ops[1].Rotation)[0];
      }
  // Exact equality over 343 index triples: a single allocation in any of the calls makes it fail.
  EXPECT_EQ(qv_test::Heap_Requests.load(), before);
  EXPECT_NE(sink, 0);
}

TEST(ReflectionsErrorState, IsPerThread) {
  Reset_Reflections_Error();
  auto g = p1();
  g.Number = 0;
  g.Laue_Class.assign("??");
  std::thread t([&] {
    EXPECT_EQ(Get_Asu_Hkl({1, 0, 0}, g), (Hkl{0, 0, 0}));
    EXPECT_TRUE(Reflections_Error_State.flag);
  });
  // The join must come before the last check. Otherwise the flag might be read before the thread
  // has failed, and its being unset would prove nothing; it also keeps g alive for the lambda,
  // which holds it by reference.
  t.join();
  EXPECT_FALSE(Reflections_Error_State.flag);
}

}  // namespace
