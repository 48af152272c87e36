// Domain populations, the sums of the moment restraints, the magnetization
// per unit cell, and the form-factor parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "moment_fixture.h"
#include "refinement/reflection_lists/generate_reflections.h"
#include "refinement/results/magnetic_results/magnetic_results.h"
#include "refinement/tables/restraint_tables.h"

using namespace qv;
using test::Moment_Fixture;

namespace {

// Links phase 1 to domain set 1 and clears that set, which is global and would otherwise keep the
// populations and parameter numbers of an earlier test.
tables::Magnetic_Domain_Set_Type& domains(int nd, bool chiral) {
  tables::Phase_Tables(1).Domain_Set_Index = 1;
  auto& set = tables::Magnetic_Domain_Sets[1];
  set = tables::Magnetic_Domain_Set_Type{};
  set.nd = nd;
  set.Chirality = chiral;
  return set;
}

// The multiplicity is taken from the number of matrices, so the two cannot disagree; an empty list
// gives a group with multiplicity 0.
void group(const std::vector<math3d::Matrix3<int>>& ops) {
  magnetic::Magnetic_Space_Group_Type g;
  g.Multiplicity = static_cast<int>(ops.size());
  for (const auto& R : ops) {
    magnetic::Magnetic_Operator_Type o;
    o.Rotation = R;
    g.Magnetic_Operators.push_back(o);
  }
  reflection_lists::Phase_Magnetic_Group[1] = g;
}

math3d::Matrix3<int> diag(int a, int b, int c) {
  math3d::Matrix3<int> m{};
  m(1, 1) = a;
  m(2, 2) = b;
  m(3, 3) = c;
  return m;
}

// Takes the matrix row by row from 0-based arrays into the 1-based Matrix3, for operators that
// exchange axes and so cannot be written with diag().
math3d::Matrix3<int> rows(std::array<std::array<int, 3>, 3> r) {
  math3d::Matrix3<int> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i + 1, j + 1) = r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  return m;
}

// The group is global. A destructor clears it even when a failing ASSERT leaves the test early.
struct Group_Reset {
  ~Group_Reset() { reflection_lists::Phase_Magnetic_Group[1].reset(); }
};

}  // namespace

// Domain 1 goes from 0.4 to 0.5 and domain 2 stays at 0.3, so domain 3 must become 1 - 0.5 - 0.3 =
// 0.2 although no parameter is tied to it. The second block does the same with the chiral halves
// counted in.
TEST(DomainPopulations, LastPopulationIsOneMinusTheOthers) {
  {
    Moment_Fixture f;
    auto& set = domains(3, false);
    const float start[3] = {0.4f, 0.3f, 0.3f};
    for (int d = 1; d <= 3; ++d) set.Population[static_cast<std::size_t>(d)][0] = start[d - 1];
    set.Population_Number[1][0] = 1;
    set.Population_Code[1][0] = 1.0f;
    set.Population_Number[2][0] = 2;
    set.Population_Code[2][0] = -1.0f;  // a negative multiplier moves but records nothing
    Moment_Fixture::solution(1, 0.1f, 0.0004f);
    Moment_Fixture::solution(2, 0.0f, 0.0001f);
    f.run();
    EXPECT_FLOAT_EQ(set.Population[1][0], 0.5f);
    EXPECT_FLOAT_EQ(set.Population[3][0], 0.2f);
    EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.VALX(1), 0.5f);
    EXPECT_EQ(dimensions::Refinement_Arrays.VALX(2), 0.0f);
    const auto out = f.files.lines(7), sum = f.files.lines(8);
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[2], " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): ");
    EXPECT_EQ(out[4], "      Domain # 1 Pop:     0.50000     0.10000     0.02000");
    // The shift is -1 times 0, a negative zero, and is printed with its sign. The last column is
    // -1 times sqrt(0.0001).
    EXPECT_EQ(out[5], "      Domain # 2 Pop:     0.30000    -0.00000    -0.01000");  // sigma keeps the sign of m
    // The dependent population is recomputed rather than shifted, so its shift and sigma columns
    // read 0 although its value changed.
    EXPECT_EQ(out[6], "      Domain # 3 Pop:     0.20000     0.00000     0.00000");
    EXPECT_EQ(out[7], " ");
    EXPECT_EQ(sum[2], " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ");
    EXPECT_EQ(sum[6], "      Domain # 3 Pop:     0.20000     0.00000");
  }
  {
    // Two chiral domains: (2, 2) follows the other three, fixed or not.
    Moment_Fixture f;
    auto& set = domains(2, true);
    // The second number of each pair is the chiral half. The 0.9 is deliberately inconsistent: it
    // has to be replaced by 1 - 0.3 - 0.2 - 0.1 = 0.4.
    set.Population[1] = {0.3f, 0.2f};
    set.Population[2] = {0.1f, 0.9f};
    f.run();
    EXPECT_FLOAT_EQ(set.Population[2][1], 0.4f);
    const auto out = f.files.lines(7);
    EXPECT_EQ(out[5], " Chir-Domain # 1 Pop:     0.20000     0.00000     0.00000");
    EXPECT_EQ(out[7], " Chir-Domain # 2 Pop:     0.40000     0.00000     0.00000");
  }
}

// The weighted mean 0.5 over 2 restraints is a sum of 1.0; times Chi2 = 3 this gives SM = 3, and
// with S2 = 6 the ratio is 0.5. The phase has no atoms, so the block comes straight after the
// header lines.
TEST(MagneticSums, RestraintBlock) {
  Moment_Fixture f;
  tables::Phase_Tables(1).Mom = 1;
  auto& s = tables::Restraint_Summaries[1].Moment;
  s.Count = 2;
  s.Mean_Weighted = 0.5f;
  s.Rms = 0.25f;
  tables::Job_Controls.Chi2_Current = 3.0f;
  tables::Job_Controls.Wss_Total = 6.0f;
  f.run(0, true, false);
  const auto out = f.files.lines(7);
  ASSERT_GE(out.size(), 11u);
  EXPECT_EQ(out[5], "");
  EXPECT_EQ(out[6], " => Restraints(mag):");
  EXPECT_EQ(out[7], "         Sum{W(Mobs-Mcal)**2}/ 2 =   0.500E+00     SM/S2 =     0.50000");
  EXPECT_EQ(out[8], "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =   0.300E+01");
  EXPECT_EQ(out[9], "    S2=     Sum{w(yobs-ycal)**2} =   0.600E+01");
  EXPECT_EQ(out[10], "   Rms=Sqrt{Sum[Mobs-Mcal]**2/ 2}=    0.2500");
  // The summary table is global, so the entry is put back to its defaults for the tests that
  // follow.
  s = tables::Restraint_Summary{};
}

TEST(MagneticSums, MagnetizationPerCell) {
  Group_Reset reset;
  {
    // (0, 0, 2) with occupancy 0.5, four operators keeping c.
    Moment_Fixture f(12, {5, 5, 5, 90, 90, 90});
    // These four operators each turn (0, 0, 2) times 0.5 into (0, 0, 1). The expected 1.000 is
    // therefore the sum of 4 divided by the number of operators.
    group({diag(1, 1, 1), diag(-1, -1, 1), diag(-1, 1, 1), diag(1, -1, 1)});
    auto& a = f.atom("Fe1");
    a.Value[8] = 2.0f;
    a.Value[5] = 0.5f;
    f.run(0, true, true);
    const auto out = f.files.lines(7), sum = f.files.lines(8);
    ASSERT_GE(sum.size(), 9u);
    EXPECT_EQ(sum[7], "                                            Ma  (sMa)        Mb  (sMb)        Mc  (sMc)");
    EXPECT_EQ(sum[8], " => Vector Magnetization per unit cell:   0.000( 0.000)    0.000( 0.000)    1.000( 0.000)");
    EXPECT_EQ(sum[9], " => Module of Magnetization per unit cell:   1.000( 0.000)");
    EXPECT_EQ(out[out.size() - 1], sum[9]);
  }
  {
    // Two operators keep c, two reverse it.
    Moment_Fixture f(12, {5, 5, 5, 90, 90, 90});
    // The c components are +1, +1, -1 and -1, so they cancel exactly and the vector is zero.
    group({diag(1, 1, 1), diag(-1, -1, 1), diag(1, 1, -1), diag(-1, -1, -1)});
    auto& a = f.atom("Fe1");
    a.Value[8] = 2.0f;
    a.Value[5] = 0.5f;
    f.run(0, true, true);
    const auto sum = f.files.lines(8);
    EXPECT_EQ(sum[8], " => Vector Magnetization per unit cell:   0.000( 0.000)    0.000( 0.000)    0.000( 0.000)");
    // A middle cycle writes none.
    Moment_Fixture g(12, {5, 5, 5, 90, 90, 90});
    group({diag(1, 1, 1)});
    g.atom("Fe1").Value[8] = 2.0f;
    g.run(0, true, false);
    for (const auto& l : g.files.lines(7)) EXPECT_EQ(l.find("Magnetization"), std::string::npos);
  }
  {
    // Numpy: two atoms with sigmas over four operators.
    const auto ref = test::Moment_Reference();
    // The reference holds the three components first and their three standard deviations after
    // them.
    const auto& m = ref.at("magnetization");
    Moment_Fixture f(12, {5, 5, 5, 90, 90, 90});
    // Two of the operators exchange axes, so the components and sigmas of different axes mix;
    // diagonal operators alone would not test that. The cubic cell keeps the three axes
    // equivalent.
    group({diag(1, 1, 1), rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}), diag(1, -1, 1),
           rows({{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}})});
    // The moment table is written by hand and Cell_Magnetization called directly, so this case
    // depends neither on the update of the slots nor on the rounding of the listing.
    auto& e1 = tables::Magnetic_Moment_Table(1, 1);
    e1.Moment = {1.5f, 0.2f, -0.4f};
    e1.Sigma = {0.01f, 0.02f, 0.03f};
    e1.Occupancy = 0.5f;
    auto& e2 = tables::Magnetic_Moment_Table(1, 2);
    e2.Moment = {-0.3f, 2.0f, 1.1f};
    e2.Sigma = {0.04f, 0.0f, 0.05f};
    e2.Occupancy = 1.0f;
    std::vector<magnetic_results::Mat3> rot;
    for (const auto& o : reflection_lists::Phase_Magnetic_Group[1]->Magnetic_Operators) {
      // Mat3 counts from 0 while the operator's Rotation counts from 1, hence the i + 1 and j + 1
      // in the copy.
      magnetic_results::Mat3 r{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = float(o.Rotation(i + 1, j + 1));
      rot.push_back(r);
    }
    const auto mg = magnetic_results::Cell_Magnetization(1, 2, 4, rot);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(mg.M[static_cast<std::size_t>(i)], m[static_cast<std::size_t>(i)], 1e-6);
      EXPECT_NEAR(mg.sigma[static_cast<std::size_t>(i)], m[static_cast<std::size_t>(3 + i)], 1e-6);
    }
    // A reference moved by 1e-4, a hundred times the tolerance, has to fail, which shows that the
    // comparison above can tell such values apart.
    EXPECT_GT(std::fabs(mg.M[0] - (m[0] + 1e-4)), 1e-6);
  }
  {
    // A group without operators: one line saying why, no division by zero.
    Moment_Fixture f;
    group({});
    f.atom("Fe1").Value[8] = 2.0f;
    f.run(0, true, true);
    const auto sum = f.files.lines(8);
    EXPECT_EQ(sum.back(), " => Magnetization per unit cell not computed: the magnetic group of the phase has no operators");
  }
}

namespace {

// The base constructor has already set Jbt to 1 for a moment phase; this body runs after it and
// changes the phase to the kind the form-factor step handles.
struct Form_Factor_Fixture : Moment_Fixture {
  Form_Factor_Fixture() {
    auto& ph = tables::Phase_Tables(1);
    ph.Jbt = 0;
    ph.Atom_Term_Level = 3;
  }
  void run_ff(bool main = true, bool sum = true) { magnetic_results::Update_Form_Factor_Parameters(1, 0, main, sum); }
};

}  // namespace

// The limit is exclusive: a shift of exactly 10 is applied, 1 + 10 = 11, while 10.0001, still
// distinct from 10 in single precision, is dropped and the slot keeps 1.
TEST(FormFactorParameters, ShiftsAboveTenAreDroppedWithTheirWarnings) {
  for (float shift : {10.0f, 10.0001f}) {
    Form_Factor_Fixture f;
    auto& a = f.atom("Ni1", 4);
    a.Typ = "DIPO";
    a.Value[19] = 1.0f;
    Moment_Fixture::refine(a, 19, 1);
    Moment_Fixture::solution(1, shift, 0.0004f);
    f.run_ff(false, false);  // a cycle whose listing Sho suppresses
    const auto out = f.files.lines(7);
    if (shift == 10.0f) {
      EXPECT_FLOAT_EQ(a.Value[19], 11.0f);
      EXPECT_TRUE(out.empty());
      EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.SVALX(1), 0.02f);
    } else {
      EXPECT_FLOAT_EQ(a.Value[19], 1.0f);
      // The warning reaches the listing although both switches are clear, because a dropped shift
      // must not pass silently in a cycle that lists nothing.
      ASSERT_EQ(out.size(), 3u);
      EXPECT_EQ(out[1], " ----> Warning! Some form-factor parameter is undergoing a crazy variation!");
      EXPECT_EQ(out[2], "       Program is fixing such parameter to its previous value (s.d. unreliable)");
      EXPECT_NE(f.window.find(" Warning! A form-factor parameter is undergoing a crazy variation!"), std::string::npos);
      EXPECT_NE(f.window.find(" Program is fixing such parameter to its previous value!"), std::string::npos);
      // A dropped shift records the old value with a standard deviation of 0, not the 0.02 that
      // the variance alone would give.
      EXPECT_EQ(dimensions::Refinement_Arrays.SVALX(1), 0.0f);
      EXPECT_EQ(dimensions::Refinement_Arrays.VALX(1), 1.0f);
    }
  }
}

TEST(FormFactorParameters, MultipoleMomentAndListings) {
  Form_Factor_Fixture f;
  auto& a = f.atom("Ni1", 5);
  a.Typ = "MULT";
  // Each value is its slot number divided by 100, so a printed number names its slot: 0.33 can
  // only come from slot 33. A column in the wrong place shows up at once.
  for (int s = 13; s <= 64; ++s) a.Value[static_cast<std::size_t>(s)] = 0.01f * static_cast<float>(s);
  Moment_Fixture::refine(a, 19, 1);
  Moment_Fixture::refine(a, 21, 2);
  Moment_Fixture::solution(1, 0.0f, 0.0001f);
  Moment_Fixture::solution(2, 0.0f, 0.0004f);
  f.run_ff();
  const auto out = f.files.lines(7), sum = f.files.lines(8);
  ASSERT_GE(out.size(), 30u);
  // The header by format reversion: empty, " =>", two empty lines, the title, empty.
  EXPECT_EQ(out[1], " =>");
  EXPECT_EQ(out[3], "");
  EXPECT_EQ(out[4], " Form-Factor Parameters and ADPs:");
  EXPECT_EQ(out[7], " Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..");
  EXPECT_EQ(out[9], " Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23");
  EXPECT_EQ(out[11], " Ni1       0.130000    0.000000    0.000000    0.140000    0.000000    0.000000");
  EXPECT_EQ(out[14], "           0.190000    0.000000    0.010000    0.200000    0.000000    0.000000");
  // The 18 further coefficients, slots 33 to 50, in nine lines.
  EXPECT_EQ(out[23], "         0.330000    0.000000    0.000000    0.340000    0.000000    0.000000");
  EXPECT_EQ(out[31], "         0.490000    0.000000    0.000000    0.500000    0.000000    0.000000");
  // The summary puts seven slots on a line, here 19 to 25, with their standard deviations on the
  // next. Slots 19 and 21 are the refined ones, hence 0.01 and 0.02 in the first and third
  // columns.
  EXPECT_EQ(sum[9], " Ni1      0.19000   0.20000   0.21000   0.22000   0.23000   0.24000   0.25000");
  EXPECT_EQ(sum[10], "          0.01000   0.00000   0.02000   0.00000   0.00000   0.00000   0.00000");
  EXPECT_EQ(sum[18], "        0.47000   0.48000   0.49000   0.50000");
  // The moment is slot 19 plus slot 21, 0.19 + 0.21 = 0.40. Its uncertainty is the plain sum 0.01
  // + 0.02 = 0.03, not the root of the squares, which would be 0.0224.
  const std::string moment = "        Magnetic Moment:     0.4000 (+/-     0.0300) Bohr magnetons";
  bool found = false;
  for (const auto& l : out) found = found || l == moment;
  EXPECT_TRUE(found);
  found = false;
  for (const auto& l : sum) found = found || l == moment;
  EXPECT_TRUE(found);
  EXPECT_EQ(sum[1], " =>Form-Factor Parameters and ADPs:");
}

// Both atoms have a refined slot 20 with a shift of 0.5. With Jbt 4 the atom with N_t 1 keeps its
// 1.0 and the one with N_t 4 moves to 1.5.
TEST(FormFactorParameters, RigidBodyPhaseTouchesOnlyFormFactorAtoms) {
  Form_Factor_Fixture f;
  tables::Phase_Tables(1).Jbt = 4;
  auto& plain = f.atom("C1", 1);
  plain.Value[20] = 1.0f;
  Moment_Fixture::refine(plain, 20, 1);
  auto& obj = f.atom("Ni1", 4);
  obj.Typ = "QUAD";
  obj.Value[20] = 1.0f;
  Moment_Fixture::refine(obj, 20, 2);
  Moment_Fixture::solution(1, 0.5f, 0.0f);
  Moment_Fixture::solution(2, 0.5f, 0.0f);
  f.run_ff();
  EXPECT_EQ(plain.Value[20], 1.0f);
  EXPECT_EQ(obj.Value[20], 1.5f);
}

// Both calls belong to one cycle, since only the fixture's constructor starts one. The slot goes
// from 0.001 to 0.002; a second move would give 0.003.
TEST(FormFactorParameters, EachSlotMovesOncePerCycle) {
  Form_Factor_Fixture f;
  auto& a = f.atom("Ni1", 5);
  a.Value[13] = 0.001f;
  Moment_Fixture::refine(a, 13, 1);
  Moment_Fixture::solution(1, 0.001f, 1.0e-8f);
  f.run_ff(false, false);
  f.run_ff(false, false);  // the anisotropic step and this one share 13 to 18
  EXPECT_FLOAT_EQ(a.Value[13], 0.002f);
}
