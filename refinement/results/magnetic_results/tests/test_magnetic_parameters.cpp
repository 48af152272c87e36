// The moment slots of every form: the update rule with its fix-ups, moduli
// and components with their standard deviations against numpy and cctbx,
// the helical constraint, the listings and archive records.
#include "refinement/results/magnetic_results/magnetic_parameters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "moment_fixture.h"
#include "refinement/tables/phase_symmetry_tables.h"

using namespace qv;
using test::Moment_Fixture;

namespace {

// The reference covariance block on parameters 1..3 and their multipliers
// on slots first..first+2 of atom a.
void reference_block(tables::Atom_Entry& a, int first) {
  // The covariance is stored as nine numbers row by row, so element (i, j) counted from 1 is
  // number (i - 1) * 3 + j - 1. Its off-diagonal terms let the tests see whether the correlations
  // enter a standard deviation.
  const auto ref = test::Moment_Reference();
  const auto& V = ref.at("rjac");
  const auto& m = ref.at("mult");
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) R.RJAC(i, j) = static_cast<float>(V[static_cast<std::size_t>((i - 1) * 3 + j - 1)]);
  // Parameter i + 1 belongs to slot first + i, each with its own multiplier, so a formula that
  // forgets a multiplier misses the reference.
  for (int i = 0; i < 3; ++i) Moment_Fixture::refine(a, first + i, i + 1, static_cast<float>(m[static_cast<std::size_t>(i)]));
}

}  // namespace

// One row per case: slot, k, m, VX, RJAC(k,k), limits, phase form -> value,
// listed shift and sigma, VALX/SVALX/DVX.
TEST(MagneticParameters, UpdateRuleTable) {
  // `start` is the slot before the cycle, `vx` the solution and `rjac` its variance; a k of 0
  // means the slot is not refined. The shift and sigma columns are compared through DVX and SVALX,
  // so they count in the rows where `records` is true.
  struct Row {
    const char* what;
    int jbt, hel, spherical, slot, k;
    float m, start, vx, rjac;
    bool limited;
    float lo, hi;
    float value, shift, sigma;
    bool records;
  };
  // The raw result is start + m vx, then the fix-up of the form acts on it. Reductions keep the
  // sign: -350 - 20 = -370 becomes -10, not 350. Floors lift small results: 0.01 - 0.0095 = 0.0005
  // becomes 0.001 in slot 6. The shift column stays unmodified, so the clipped row still shows 5
  // although the value moved from 1 to 2.
  const Row rows[] = {
      {"k 0 keeps the value", 1, 0, 0, 7, 0, 0, 0.5f, 0, 0, false, 0, 0, 0.5f, 0, 0, false},
      {"plain move", 1, 0, 0, 6, 1, 1, 1.0f, 0.25f, 0.0004f, false, 0, 0, 1.25f, 0.25f, 0.02f, true},
      {"multiplier -2", 1, 0, 0, 7, 1, -2, 1.0f, 0.25f, 0.0004f, false, 0, 0, 0.5f, -0.5f, 0.04f, false},
      {"limits clip", 1, 0, 0, 8, 1, 1, 1.0f, 5.0f, 0.0004f, true, -2, 2, 2.0f, 5.0f, 0.02f, true},
      {"MagPh 1.3 -> 0.3", 1, 0, 0, 12, 1, 1, 1.0f, 0.3f, 0.0004f, false, 0, 0, 0.3f, 0.3f, 0.02f, true},
      {"MagPh -1.3 -> -0.3", 1, 0, 0, 12, 1, 1, -1.0f, -0.3f, 0.0004f, false, 0, 0, -0.3f, -0.3f, 0.02f, true},
      {"spherical phi modulo 360", -1, 0, 1, 7, 1, 1, 350.0f, 20.0f, 1.0f, false, 0, 0, 10.0f, 20.0f, 1.0f, true},
      {"spherical theta modulo 360 keeps the sign", -1, 0, 1, 8, 1, 1, -350.0f, -20.0f, 1.0f, false, 0, 0,
       -10.0f, -20.0f, 1.0f, true},
      {"spherical Im not reduced", -1, 0, 1, 9, 1, 1, 350.0f, 20.0f, 1.0f, false, 0, 0, 370.0f, 20.0f, 1.0f, true},
      {"negative Jbt floors slot 6", -1, 0, 1, 6, 1, 1, 0.01f, -0.0095f, 1.0e-6f, false, 0, 0, 0.001f, -0.0095f,
       0.001f, true},
      {"Hel 2 floors Mi", 1, 2, 0, 7, 1, 1, 0.001f, -0.001f, 1.0e-6f, false, 0, 0, 0.0001f, -0.001f, 0.001f, true},
      {"Hel 2 Chi modulo 360", 1, 2, 0, 8, 1, 1, 359.0f, 2.0f, 1.0f, false, 0, 0, 1.0f, 2.0f, 1.0f, true},
      {"Hel 2 leaves Phas unreduced", 1, 2, 0, 12, 1, 1, 1.0f, 0.3f, 0.0004f, false, 0, 0, 1.3f, 0.3f, 0.02f, true},
      {"Jbt 5 P7 modulo 360", 5, 0, 0, 7, 1, 1, 350.0f, 20.0f, 1.0f, false, 0, 0, 10.0f, 20.0f, 1.0f, true},
      {"Jbt 5 P8 not reduced", 5, 0, 0, 8, 1, 1, 350.0f, 20.0f, 1.0f, false, 0, 0, 370.0f, 20.0f, 1.0f, true},
      {"Jbt 5 P14 modulo 360", 5, 0, 0, 14, 1, 1, 350.0f, 20.0f, 1.0f, false, 0, 0, 10.0f, 20.0f, 1.0f, true},
  };
  for (const Row& r : rows) {
    // A new fixture per row resets the tables and starts a new cycle; otherwise the parameter
    // already used by one row would not move in the next.
    Moment_Fixture f;
    auto& ph = tables::Phase_Tables(1);
    ph.Jbt = r.jbt;
    ph.Hel = r.hel;
    auto& a = f.atom("Fe1");
    // Slots 6 and 7 get a nonzero moment first and the slot under test is set after them, so its
    // start value wins when it is one of these two.
    a.Value[6] = 1.0f;
    a.Value[7] = 1.0f;
    a.Value[static_cast<std::size_t>(r.slot)] = r.start;
    // There is no parameter 0 to hold a solution, so a fixed slot skips both calls.
    if (r.k != 0) {
      Moment_Fixture::refine(a, r.slot, r.k, r.m);
      Moment_Fixture::solution(r.k, r.vx, r.rjac);
    }
    if (r.limited) {
      // The limits are given for the parameter whose number stands in NUMPAR, and Nre says how
      // many such entries there are. Here 1 + 5 = 6 is cut to the upper limit 2.
      tables::Job_Controls.Nre = 1;
      auto& R = dimensions::Refinement_Arrays;
      R.NUMPAR(1) = 1;
      R.VLIM1(1) = r.lo;
      R.VLIM2(1) = r.hi;
    }
    f.run(r.spherical, true, false);
    EXPECT_NEAR(a.Value[static_cast<std::size_t>(r.slot)], r.value, 1e-5) << r.what;
    auto& R = dimensions::Refinement_Arrays;
    if (r.records) {
      // VALX receives the value after the fix-up, DVX the shift before it.
      EXPECT_NEAR(R.VALX(1), r.value, 1e-5) << r.what;
      EXPECT_NEAR(R.SVALX(1), r.sigma, 1e-6) << r.what;
      EXPECT_NEAR(R.DVX(1), r.shift, 1e-6) << r.what;
    } else {
      // A fixed slot or a negative multiplier leaves the record at its initial 0, even where the
      // slot itself moved.
      EXPECT_EQ(R.VALX(1), 0.0f) << r.what;
    }
  }
}

// One parameter drives two slots in opposite directions: 1 - 0.1 = 0.9 and 2 + 0.1 = 2.1. The slot
// with multiplier -1 records nothing, so VALX holds 2.1 and the recorded shift is +0.1.
TEST(MagneticParameters, SharedParameterRecordsFromTheLaterPositiveSlot) {
  Moment_Fixture f;
  auto& a = f.atom("Fe1");
  a.Value[6] = 1.0f;
  a.Value[7] = 2.0f;
  Moment_Fixture::refine(a, 6, 1, -1.0f);
  Moment_Fixture::refine(a, 7, 1, 1.0f);
  Moment_Fixture::solution(1, 0.1f, 0.0001f);
  f.run();
  EXPECT_FLOAT_EQ(a.Value[6], 0.9f);
  EXPECT_FLOAT_EQ(a.Value[7], 2.1f);
  const auto& R = dimensions::Refinement_Arrays;
  EXPECT_FLOAT_EQ(R.VALX(1), 2.1f);
  EXPECT_FLOAT_EQ(R.SVALX(1), 0.01f);
  EXPECT_FLOAT_EQ(R.DVX(1), 0.1f);
  // A second call of the same cycle moves nothing again.
  f.run();
  EXPECT_FLOAT_EQ(a.Value[7], 2.1f);
}

// The reference lists the three components, then the modulus, then its standard deviation. The
// oblique cell and the correlated covariance block make both depend on the cosines and the
// off-diagonal terms.
TEST(MagneticParameters, CellAxesModulusAndSigmaAgainstCctbxAndNumpy) {
  const auto ref = test::Moment_Reference();
  const auto& c = ref.at("cell_axes");
  Moment_Fixture f;
  tables::Job_Controls.Rpa = 1;
  auto& a = f.atom("Fe1");
  for (int i = 0; i < 3; ++i) a.Value[static_cast<std::size_t>(6 + i)] = static_cast<float>(c[static_cast<std::size_t>(i)]);
  reference_block(a, 6);
  a.Value[5] = 0.75f;
  f.run();
  const auto sum = f.files.lines(8);
  ASSERT_GE(sum.size(), 6u);
  // M and sigma(M) from the summary line: 2.3837(413).
  const std::string& line = sum[5];
  EXPECT_EQ(line.substr(0, 7), " Fe1   ");
  // The line has fixed columns: the modulus takes seven characters from column 49, and the
  // standard deviation four characters after the opening bracket.
  const float M = std::stof(line.substr(49, 7));
  const int sM = std::stoi(line.substr(57, 4));
  EXPECT_NEAR(M, c[3], 1e-4);
  // The number in brackets is in units of the fourth decimal and is cut, not rounded: 0.04136 is
  // 413.6 units and prints as 413.
  EXPECT_EQ(sM, static_cast<int>(c[4] * 10000));
  // The moment table holds the components, the sigmas of the three slots
  // and the occupancy.
  const auto& e = tables::Magnetic_Moment_Table(1, 1);
  EXPECT_FLOAT_EQ(e.Moment[2], 2.1f);
  // The table keeps the standard deviations of the single components, not the one of the modulus,
  // because the magnetization per cell is later built from components.
  EXPECT_NEAR(e.Sigma[0], 0.02f, 1e-7);
  EXPECT_NEAR(e.Sigma[1], 0.015f, 1e-7);
  EXPECT_NEAR(e.Sigma[2], 0.05f, 1e-7);
  EXPECT_EQ(e.Occupancy, 0.75f);
  EXPECT_EQ(tables::Magnetic_Moment_Table.Count(1), 1);
  // Perturbed reference: the comparison fails.
  EXPECT_GT(std::fabs(M - (c[3] + 2e-3)), 1e-4);
  const auto rpa = f.files.lines(2);
  // One atom with a real part alone gives a pair of archive records, values and then standard
  // deviations. They carry five decimals, so 0.04136 appears here where the summary shows 413.
  ASSERT_EQ(rpa.size(), 2u);
  EXPECT_EQ(rpa[0], "MOMR Fe1      1.20000  -0.70000   2.10000   2.38368   0.00000");
  EXPECT_EQ(rpa[1], "SIGM        0.02000   0.01500   0.05000   0.04136   0.00000");
}

// Exact lines for three edge cases: a standard deviation too wide for its field, an atom without a
// moment, and a moment of zero with a refined component.
TEST(MagneticParameters, CellAxesGoldenLinesCapsAndZeroMoment) {
  Moment_Fixture f(12, {5, 5, 5, 90, 90, 90});
  auto& a = f.atom("Mn1");
  a.Value[8] = 2.0f;
  Moment_Fixture::refine(a, 8, 1);
  Moment_Fixture::solution(1, 0.5f, 2.25f);  // sigma 1.5 on a modulus of 2.5
  a.Value[12] = 0.25f;
  // The atom has N_t 0, so it gets no line: Mn2 follows Mn1 directly and the table ends with two
  // entries instead of three.
  f.atom("O1", 0);  // no moment, not counted
  auto& z = f.atom("Mn2");
  Moment_Fixture::refine(z, 6, 2);  // a zero moment with a refined component
  Moment_Fixture::solution(2, 0.0f, 0.01f);
  f.run();
  const auto out = f.files.lines(7), sum = f.files.lines(8);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(out[2], " => Magnetic moment parameters, shifts, and standard deviations");
  EXPECT_EQ(out[3], "");
  EXPECT_EQ(out[4], " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas dMPhas sMPhas");
  // The component keeps its 1.500, but the standard deviation of the modulus, also 1.5 here, is
  // capped at 0.9999 so that four digits can hold it in the summary.
  EXPECT_EQ(out[5], " Mn1       0.000  0.000  0.000   0.000  0.000  0.000   2.500  0.500  1.500   2.5000   0.9999  0.2500 0.0000 0.0000");
  // The refined Mx has the standard deviation 0.1, yet that of the modulus is 0, since it would
  // need a division by a modulus of 0.
  EXPECT_EQ(out[6], " Mn2       0.000  0.000  0.100   0.000  0.000  0.000   0.000  0.000  0.000   0.0000   0.0000  0.0000 0.0000 0.0000");
  ASSERT_GE(sum.size(), 7u);
  EXPECT_EQ(sum[1], " ==> MAGNETIC MOMENT PARAMETERS:");
  EXPECT_EQ(sum[3], "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas");
  // 1.5 is 1500 units of the third decimal and does not fit three digits, so the field fills with
  // stars; the capped 0.9999 prints as 9999.
  EXPECT_EQ(sum[5], " Mn1      0.000(  0)   0.000(  0)   2.500(***)    2.5000(9999)    0.2500(   0)");
  EXPECT_EQ(sum[6], " Mn2      0.000(100)   0.000(  0)   0.000(  0)    0.0000(   0)    0.0000(   0)");
  EXPECT_EQ(tables::Magnetic_Moment_Table.Count(1), 2);
  // Neither the capped standard deviation nor the zero modulus counts as a failure; that message
  // is for a negative variance sum.
  EXPECT_EQ(f.window.find("going wrong"), std::string::npos);
}

// With 90 degree angles the gradient is (0, 0, 2), so V = 4 times -0.01 = -0.04 and sigma =
// sqrt(0.04) / 2 = 0.1, printed as 1000. The component prints 100, the same 0.1 in units of the
// third decimal.
TEST(MagneticParameters, NegativeVarianceSumWarnsOnceAndUsesItsMagnitude) {
  Moment_Fixture f(12, {5, 5, 5, 90, 90, 90});
  auto& a = f.atom("Mn1");
  a.Value[8] = 2.0f;
  Moment_Fixture::refine(a, 8, 1);
  Moment_Fixture::solution(1, 0.0f, -0.01f);
  f.run(0, false, true);
  EXPECT_NE(f.window.find("Something is going wrong in magnetic moment!"), std::string::npos);
  const auto sum = f.files.lines(8);
  EXPECT_EQ(sum[5].substr(0, 48), " Mn1      0.000(  0)   0.000(  0)   2.000(100)  ");
  EXPECT_NE(sum[5].find("2.0000(1000)"), std::string::npos) << sum[5];
}

// One NaN in a moment would spread through every later sum, so the shift is dropped, the slot
// keeps 1.5 and the cycle is marked as failed for the caller.
TEST(MagneticParameters, NonFiniteSolutionNeverReachesAMoment) {
  Moment_Fixture f;
  auto& a = f.atom("Mn1");
  a.Value[6] = 1.5f;
  Moment_Fixture::refine(a, 6, 1);
  Moment_Fixture::solution(1, std::nanf(""), 0.01f);
  f.run();
  EXPECT_EQ(a.Value[6], 1.5f);
  EXPECT_TRUE(tables::Cycle_Results_Failed);
}

// The reference holds modulus, phi and theta, then the three components, then their standard
// deviations. The same input runs with the summary switch clear and set.
TEST(MagneticParameters, SphericalComponentsAndSigmasAgainstNumpy) {
  const auto ref = test::Moment_Reference();
  const auto& s = ref.at("spherical");
  for (bool summary : {false, true}) {
    Moment_Fixture f;
    tables::Phase_Tables(1).Jbt = -1;
    auto& a = f.atom("Co1");
    for (int i = 0; i < 3; ++i) a.Value[static_cast<std::size_t>(6 + i)] = static_cast<float>(s[static_cast<std::size_t>(i)]);
    reference_block(a, 6);
    f.run(1, true, summary);
    const auto& e = tables::Magnetic_Moment_Table(1, 1);
    if (!summary) {
      // The table is filled only with the summary switch.
      EXPECT_EQ(e.Moment[0], 0.0f);
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(e.Moment[static_cast<std::size_t>(i)], s[static_cast<std::size_t>(3 + i)], 2e-5) << i;
      EXPECT_NEAR(e.Sigma[static_cast<std::size_t>(i)], s[static_cast<std::size_t>(6 + i)], 2e-6) << i;
      // A standard deviation wrong by one percent has to fail, so a forgotten small covariance
      // term would be seen too.
      EXPECT_GT(std::fabs(e.Sigma[static_cast<std::size_t>(i)] - (s[static_cast<std::size_t>(6 + i)] * 1.01)), 2e-6);
    }
    const auto sum = f.files.lines(8);
    ASSERT_GE(sum.size(), 8u);
    EXPECT_EQ(sum[3], "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas");
    EXPECT_EQ(sum[4], "          Mx      sMx      My      sMy      Mz      sMz");
    EXPECT_EQ(sum[6], " Co1       3.100( 0.020)   40.000( 0.015)   65.000( 0.050)    0.0000(   0)");
    // The first component is 2.549 and not the Cartesian 3.1 sin 65 cos 40 = 2.152, because the
    // components run along the oblique cell axes.
    EXPECT_EQ(sum[7], "         2.549( 0.016)    1.616( 0.011)    1.333( 0.009)");
  }
}

// With a modulus of 0 the angles 30 and 40 have no effect on the components. No slot is refined,
// so the floor does not raise the modulus and the standard deviations are 0 as well.
TEST(MagneticParameters, SphericalModulusZeroGivesZeroComponents) {
  Moment_Fixture f;
  tables::Phase_Tables(1).Jbt = -1;
  auto& a = f.atom("Co1");
  a.Value[6] = 0.0f;  // floored to 0.001 only when refined
  a.Value[7] = 30.0f;
  a.Value[8] = 40.0f;
  f.run(1);
  const auto& e = tables::Magnetic_Moment_Table(1, 1);
  for (float v : e.Moment) EXPECT_EQ(v, 0.0f);
  for (float v : e.Sigma) EXPECT_EQ(v, 0.0f);
}

// The constraint replaces one parameter of the imaginary part: slot 11 for components along the
// cell axes, and for the spherical form the angle phi in slot 10, or theta in slot 11 as well when
// no phi can satisfy it.
TEST(MagneticParameters, HelicalConstraintMakesRealAndImaginaryPerpendicular) {
  const auto ref = test::Moment_Reference();
  {
    const auto& h = ref.at("helix_cell");
    Moment_Fixture f;
    auto& ph = tables::Phase_Tables(1);
    ph.Hel = 1;
    auto& a = f.atom("Fe1");
    for (int i = 0; i < 3; ++i) a.Value[static_cast<std::size_t>(6 + i)] = static_cast<float>(h[static_cast<std::size_t>(i)]);
    a.Value[9] = 0.4f;
    a.Value[10] = 1.1f;
    // This starting value does not satisfy the constraint and has to be overwritten by the
    // reference value.
    a.Value[11] = 0.3f;
    Moment_Fixture::refine(a, 8, 1);
    f.run();
    EXPECT_NEAR(a.Value[11], h[5], 1e-5);
    // Perpendicular in the metric of the cell.
    const float c[3] = {std::cos(80.0f * 0.017453292f), std::cos(95.0f * 0.017453292f), std::cos(100.0f * 0.017453292f)};
    const auto& v = a.Value;
    const float dot = v[6] * v[9] + v[7] * v[10] + v[8] * v[11] + (v[6] * v[10] + v[7] * v[9]) * c[2] +
                      (v[6] * v[11] + v[8] * v[9]) * c[1] + (v[7] * v[11] + v[8] * v[10]) * c[0];
    EXPECT_NEAR(dot, 0.0f, 1e-5);
  }
  {
    // A zero denominator leaves Iz and names the atom.
    Moment_Fixture f(12, {5, 5, 5, 90, 90, 90});
    // The z component of the imaginary part is found by dividing by Rz + Rx cos(beta) + Ry
    // cos(alpha). For R = (1, 0, 0) and right angles this vanishes, so no value can be solved for.
    tables::Phase_Tables(1).Hel = 1;
    auto& a = f.atom("Fe2");
    a.Value[6] = 1.0f;
    a.Value[11] = 0.7f;
    Moment_Fixture::refine(a, 8, 1);
    f.run();
    EXPECT_EQ(a.Value[11], 0.7f);
    EXPECT_NE(f.window.find("Helical constraint not applied to atom Fe2"), std::string::npos);
  }
  struct Case {
    float rphi, rth, ith, want_iphi, want_ith;
  };
  const auto& hs = ref.at("helix_spherical");
  // Perpendicular directions need cos(Iphi - Rphi) = -cot(Rth) cot(Ith). For 10 and 120 degrees
  // this is 3.27, which no angle has, so phi is set to 20 and theta to 10 + 90 = 100. For 90 and
  // 90 it is 0, so phi becomes 20 + 90 = 110. The third case comes from the reference and keeps
  // its theta.
  const Case cases[] = {{20, 10, 120, 20, 100},
                        {20, 90, 90, 110, 90},
                        {static_cast<float>(hs[0]), static_cast<float>(hs[1]), static_cast<float>(hs[2]),
                         static_cast<float>(hs[3]), static_cast<float>(hs[2])}};
  for (const Case& c : cases) {
    Moment_Fixture f;
    auto& ph = tables::Phase_Tables(1);
    ph.Jbt = -1;
    ph.Hel = 1;
    auto& a = f.atom("Fe1");
    a.Value[6] = 2.0f;
    a.Value[7] = c.rphi;
    a.Value[8] = c.rth;
    a.Value[9] = 1.0f;
    a.Value[11] = c.ith;
    Moment_Fixture::refine(a, 7, 1);
    f.run(1);
    EXPECT_NEAR(a.Value[10], c.want_iphi, 2e-4) << c.rth << " " << c.ith;
    EXPECT_NEAR(a.Value[11], c.want_ith, 2e-4);
    // The two unit vectors are perpendicular in Cartesian space.
    auto u = [](float phi, float th) {
      const float p = phi * 0.017453292f, t = th * 0.017453292f;
      return std::array<float, 3>{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
    };
    const auto r = u(a.Value[7], a.Value[8]), i = u(a.Value[10], a.Value[11]);
    EXPECT_NEAR(r[0] * i[0] + r[1] * i[1] + r[2] * i[2], 0.0f, 1e-5);
  }
}

// The two passes differ in the equivalence code of the vector: with 0 the imaginary part gets its
// own lines, with 1 it is left out of the listing and the archive.
TEST(MagneticParameters, ImaginaryPartListedUnlessTheVectorIsItsOwnOpposite) {
  for (int code : {0, 1}) {
    Moment_Fixture f(12, {5, 5, 5, 90, 90, 90});
    tables::Job_Controls.Rpa = 1;
    auto& ph = tables::Phase_Tables(1);
    ph.Atom_Term_Level = 2;
    ph.Nvk = 1;
    tables::Vector_Equivalence[1][1] = code;
    auto& a = f.atom("Fe1");
    a.Vek = 1;
    a.Value[8] = 1.0f;
    // The components 3 and 4 give a modulus of 5. With 0.03 on the first one, its standard
    // deviation is 3 * 0.03 / 5 = 0.018, printed as 180 in the summary.
    a.Value[9] = 3.0f;
    a.Value[10] = 4.0f;
    Moment_Fixture::refine(a, 9, 1);
    Moment_Fixture::solution(1, 0.0f, 0.0009f);
    f.run();
    const auto out = f.files.lines(7), sum = f.files.lines(8), rpa = f.files.lines(2);
    if (code == 1) {
      // Five header lines and the real part of one atom make six; the imaginary part would add a
      // seventh line, and two more archive records.
      EXPECT_EQ(out.size(), 6u);
      EXPECT_EQ(rpa.size(), 2u);
      continue;
    }
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[6], "           3.000  0.000  0.030   4.000  0.000  0.000   0.000  0.000  0.000   5.0000   0.0180  0.0000 0.0000 0.0000-> Imaginary components");
    EXPECT_EQ(sum[6], "        3.000( 30)   4.000(  0)   0.000(  0)    5.0000( 180)-> Imag. components");
    ASSERT_EQ(rpa.size(), 4u);
    EXPECT_EQ(rpa[2], "MOMI Fe1      3.00000   4.00000   0.00000   5.00000");
    EXPECT_EQ(rpa[3], "SIGM        0.03000   0.00000   0.00000   0.01800");
  }
}

// The archive is asked for and the main listing is on, but the archive follows the summary switch.
// Middle cycles therefore add no records to it.
TEST(MagneticParameters, NoArchiveWithTheSummarySwitchClear) {
  Moment_Fixture f;
  tables::Job_Controls.Rpa = 1;
  auto& a = f.atom("Fe1");
  a.Value[6] = 1.0f;
  f.run(0, true, false);
  EXPECT_TRUE(f.files.lines(2).empty());
  EXPECT_TRUE(f.files.lines(8).empty());
}

// The slots get recognisable values, so the listings show which slot goes to which column in three
// forms: the helix basis, coefficients of basis vectors, and user-defined parameters.
TEST(MagneticParameters, HelixBasisAndUserFormsListTheirSlots) {
  {
    Moment_Fixture f;
    tables::Phase_Tables(1).Hel = 2;
    auto& a = f.atom("Fe1");
    a.Value[6] = 2.0f;
    a.Value[7] = 1.0f;
    a.Value[8] = 10.0f;
    a.Value[9] = 20.0f;
    a.Value[10] = 30.0f;
    a.Value[12] = 0.5f;
    // The spherical switch is set here, but Hel 2 takes precedence: the lines are those of the
    // helix basis.
    f.run(1);
    const auto out = f.files.lines(7), sum = f.files.lines(8);
    EXPECT_EQ(out[3], "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi");
    EXPECT_EQ(out[5], " Fe1     2.000000  0.000000  0.000000  1.000000  0.000000  0.000000 10.000000  0.000000  0.000000");
    // Slot 11 is not part of this form, so the line goes from slot 10, 30.0, straight to slot 12,
    // 0.5.
    EXPECT_EQ(out[6], "          20.000000  0.000000  0.000000 30.000000  0.000000  0.000000  0.500000  0.000000  0.000000");
    EXPECT_EQ(sum[2], " => Magnetic moment parameters and standard deviations");
    EXPECT_EQ(sum[5], " Fe1       2.0000    1.0000   10.0000   20.0000   30.0000    0.5000");
    EXPECT_EQ(sum[6], "             0.0000    0.0000    0.0000    0.0000    0.0000    0.0000");
    EXPECT_EQ(tables::Magnetic_Moment_Table(1, 1).Moment[0], 0.0f);  // no table entry in this form
  }
  {
    Moment_Fixture f;
    auto& ph = tables::Phase_Tables(1);
    ph.Isy = -2;
    auto& sym = tables::Phase_Symmetry_Tables(1);
    sym.N_Bas = 12;
    // Odd coefficients get the indicator 1 and even ones 0, so a shift by one position in the
    // printed row changes every entry.
    for (int k = 1; k <= 12; ++k) sym.Bas_Indicator[static_cast<std::size_t>(k)] = k % 2;
    auto& a = f.atom("Fe1");
    for (int s = 6; s <= 15; ++s) a.Value[static_cast<std::size_t>(s)] = 0.1f * static_cast<float>(s);
    Moment_Fixture::refine(a, 13, 1);
    // The variance is the square of 0.00007, so the standard deviation is 0.7 units of the fourth
    // decimal, which tells rounding from cutting.
    Moment_Fixture::solution(1, 0.0f, 0.00007f * 0.00007f);
    f.run();
    const auto out = f.files.lines(7), sum = f.files.lines(8);
    ASSERT_GE(out.size(), 10u);
    EXPECT_EQ(out[1], " =>   Coefficients of basis vectors, shifts, and standard deviations:");
    EXPECT_EQ(out[6], "   Fe1     0.600000  0.000000  0.000000  0.700000  0.000000  0.000000  0.800000  0.000000  0.000000");
    EXPECT_EQ(out[8], "           1.300000  0.000000  0.000070  1.400000  0.000000  0.000000  1.500000  0.000000  0.000000");
    // Slot 12 is the phase and not a coefficient. It is listed last, after slots 13 to 15, which
    // hold coefficients 7 to 9.
    EXPECT_EQ(out[9], "           1.200000  0.000000  0.000000");
    ASSERT_GE(sum.size(), 11u);
    EXPECT_EQ(sum[2], " ==>  COEFFICIENTS OF BASIS VECTORS: ");
    EXPECT_EQ(sum[4], "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
    EXPECT_EQ(sum[5], "        C1:1    C2:0    C3:1    C4:0    C5:1    C6:0    C7:1    C8:0    C9:1  ");
    // The coefficient number has one digit in the format, so 10, 11 and 12 print as a star; their
    // indicators 0, 1 and 0 are still right.
    EXPECT_EQ(sum[6], "  C*:0    C*:1    C*:0  ");
    EXPECT_EQ(sum[7], " ");
    // sigma 0.00007 rounds to 1 in the basis-function summary.
    EXPECT_EQ(sum[10], "          C7=   1.3000(   1) C8=   1.4000(   0) C9=   1.5000(   0)");
    EXPECT_EQ(sum[11], "          Phase/2pi=   1.2000(   0)");
  }
  {
    Moment_Fixture f;
    tables::Phase_Tables(1).Jbt = 5;
    auto& a = f.atom("Fe1");
    for (int s = 6; s <= 15; ++s) a.Value[static_cast<std::size_t>(s)] = static_cast<float>(s);
    f.run();
    const auto out = f.files.lines(7), sum = f.files.lines(8);
    EXPECT_EQ(out[1], " =>   User-defined Magnetic Parameters :");
    EXPECT_EQ(out[6], " Fe1     6.000000  0.000000  0.000000  7.000000  0.000000  0.000000  8.000000  0.000000  0.000000");
    // In this form slot 12 has no special place: the slots run 6 to 15 in order, three to a line,
    // which leaves 15 alone on the fourth line.
    EXPECT_EQ(out[9], "          15.000000  0.000000  0.000000");
    EXPECT_EQ(sum[1], " ==>  User-defined Magnetic Parameters");
    EXPECT_EQ(sum[7], " Fe1       6.0000    7.0000    8.0000    9.0000   10.0000   11.0000");
    EXPECT_EQ(sum[9], "            12.0000   13.0000   14.0000   15.0000");
  }
}

namespace {

// Sets amplitude j of phase p in pattern 1. The position in the parameter table comes from
// Amplitude_Slot, so the tests count amplitudes and not slots. A number of 0 means the amplitude
// is fixed.
void amplitude(int p, int j, float value, float code, int number) {
  const int s = tables::Amplitude_Slot(j);
  tables::Phase_Parameters.Value(p, s, 1) = value;
  tables::Phase_Parameters.Code(p, s, 1) = code;
  tables::Phase_Parameters.Number(p, s, 1) = number;
}

}  // namespace

// The moment is summed from mode records, each adding amplitude times Coeff times V to the atom it
// names. The reference holds the components, their standard deviations, the modulus and its
// standard deviation.
TEST(MagneticParameters, ModeFormSumsTheModeRecordsLikeNumpy) {
  const auto ref = test::Moment_Reference();
  const auto& r = ref.at("modes");
  Moment_Fixture f;
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = -6;
  auto& M = tables::Mode_Tables;
  M.Allocate_Magnetic_Vectors(4, 1);
  M(1).N_magnetic_vector_modes = 4;
  // Magnetic mode n uses amplitude Mode_Count + n, so modes 1 and 2 read amplitudes 3 and 4, which
  // are set below.
  M(1).Mode_Count = 2;  // the magnetic amplitudes follow two structural ones
  M(1).Magnetic_Amplitudes_Active = true;
  const struct {
    int nm;
    const char* atm;
    float coeff;
    std::array<float, 3> v;
  } recs[] = {{1, "Fe1", 0.5f, {1.0f, 0.0f, 0.2f}}, {2, "Fe1", -0.3f, {0.1f, 1.0f, 0.0f}},
              {1, "Zz9", 9.0f, {1.0f, 1.0f, 1.0f}}, {1, "Fe1", 0.25f, {0.0f, 0.4f, 1.0f}}};
  for (int i = 0; i < 4; ++i) {
    auto& rec = M.Magnetic_Polarisation_Vectors(i + 1, 1);
    rec.Nm = recs[i].nm;
    rec.Atm = recs[i].atm;
    rec.Coeff = recs[i].coeff;
    rec.V = recs[i].v;
  }
  // The variance of this amplitude is 2 * 2 * 0.0004 = 0.0016, a standard deviation of 0.04, which
  // the records of mode 1 carry over to the components.
  amplitude(1, 3, 1.2f, 2.0f, 1);  // refined, multiplier 2
  amplitude(1, 4, 0.7f, 0.0f, 0);  // fixed: adds to the moment, not to its sigma
  Moment_Fixture::solution(1, 0.0f, 4.0e-4f);
  auto& a = f.atom("Fe1");
  a.Value[6] = 0.1f;
  a.Value[7] = 0.2f;
  a.Value[8] = 0.3f;
  a.Value[5] = 0.5f;
  f.atom("O1", 0);
  f.run(0);
  const auto& e = tables::Magnetic_Moment_Table(1, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(e.Moment[static_cast<std::size_t>(i)], r[static_cast<std::size_t>(i)], 1e-5) << i;
    EXPECT_NEAR(e.Sigma[static_cast<std::size_t>(i)], r[static_cast<std::size_t>(3 + i)], 1e-6) << i;
  }
  EXPECT_GT(std::fabs(e.Moment[0] - r[0] * 1.001), 1e-5);
  EXPECT_EQ(e.Occupancy, 0.5f);
  EXPECT_EQ(tables::Magnetic_Moment_Table.Count(1), 1);
  EXPECT_EQ(a.Value[6], 0.1f);  // the slots do not move in this form
  const auto out = f.files.lines(7), sum = f.files.lines(8);
  // Five header lines and one atom: O1 has N_t 0 and gets no line here either.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[2], " => Magnetic Moment Components and Standard Deviations");
  EXPECT_EQ(out[4], " Atom        Mx     sMx       My     sMy       Mz     sMz       M        sM");
  const float mod = std::stof(out[5].substr(60, 8)), smod = std::stof(out[5].substr(69, 8));
  EXPECT_NEAR(mod, r[6], 1e-4);
  EXPECT_NEAR(smod, r[7], 1e-4);
  EXPECT_EQ(sum[5], out[5]);
}

// Phase 2 takes the displaced position of the atom with the same label in phase 1: x = 0.1 + 2 *
// 0.5 * 0.02 = 0.12 and z = 0.3 - 2 * 0.5 * 0.04 = 0.26, while y has no displacement.
TEST(MagneticParameters, LinkedPositionsFromTheMarkedModePhase) {
  for (bool marked : {true, false}) {
    Moment_Fixture f;
    tables::Job_Controls.Nph = 2;
    auto& q = tables::Phase_Tables(1);
    q.Jbt = 6;
    q.Nat = 1;
    auto& s = tables::Atom_Tables(1);
    s = tables::Atom_Entry{};
    s.Label = "Fe1";
    s.Value[1] = 0.1f;
    s.Value[2] = 0.2f;
    s.Value[3] = 0.3f;
    auto& M = tables::Mode_Tables;
    M.Allocate_Vectors(2, 2);
    M(1).N_vector_modes = 2;
    auto& r1 = M.Polarisation_Vectors(1, 1);
    r1.Nm = 1;
    r1.Atm = "Fe1";
    r1.Coeff = 0.5f;
    r1.V = {0.02f, 0.0f, -0.04f};
    auto& r2 = M.Polarisation_Vectors(2, 1);
    r2.Nm = 1;
    // No atom carries this label, so the record must not displace Fe1; if it did, each coordinate
    // would be off by 2.
    r2.Atm = "O9";
    r2.Coeff = 1.0f;
    r2.V = {1.0f, 1.0f, 1.0f};
    // The amplitude is fixed, yet it still displaces the atom, since the position depends on its
    // value and not on its refinement.
    amplitude(1, 1, 2.0f, 0.0f, 0);
    auto& ph = tables::Phase_Tables(2);
    ph = tables::Phase_Entry{};
    ph.Jbt = 1;
    ph.Nat = 1;
    // The marker in the name is the one difference between the two passes; without it the atom
    // keeps its own 0.5.
    ph.Name = marked ? "Fe magnetic magph1 " : "Fe magnetic";
    tables::Phase_Pattern_Tables(2, 1).Contribution = 1;
    tables::Phase_Cell[2] = tables::Phase_Cell[1];
    // Atoms of successive phases lie one after another in the table, so the first atom of phase 2
    // is entry 2, and the call below passes 1 as the number of atoms before it.
    auto& m = tables::Atom_Tables(2);
    m = tables::Atom_Entry{};
    m.Label = "Fe1";
    m.N_t = 1;
    m.Value[1] = 0.5f;
    auto& S = results::Cycle_Results_State;
    // run() is tied to phase 1, so the update is called directly. Both listing switches are clear,
    // which shows that the positions are linked whether or not anything is printed.
    magnetic_results::Update_Magnetic_Parameters(1, 2, 1, S.Limit_Count, 0, false, false, S.First_Use_Flags.data());
    if (marked) {
      EXPECT_NEAR(m.Value[1], 0.12f, 1e-7);
      EXPECT_NEAR(m.Value[2], 0.2f, 1e-7);
      EXPECT_NEAR(m.Value[3], 0.26f, 1e-7);
    } else {
      EXPECT_EQ(m.Value[1], 0.5f);
    }
  }
}
