#include "refinement/results/shift_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "job_fixture.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using results::Apply_Shift_Rule;
using results::Cycle_Results_State;

namespace {
auto& R = dimensions::Refinement_Arrays;
auto& J = tables::Job_Controls;
}  // namespace

// Hand values: sigma = |m sqrt|RJAC(k,k)||, shift = R m VX(k); the first
// positive-multiplier slot of k records VALX, SVALX and DVX.
TEST(ShiftRule, HandValuesOfSharedAndLimitedParameters) {
  test::Job_Fixture job;
  struct Row {
    const char* what;
    int k;
    float m, relax, value;
    int nre;
    float want_value, want_shift, want_sigma;
  };
  // Parameter 1: VX 0.02, RJAC -0.0004 (a negative diagonal: sigma from |.|).
  // Parameter 2: VX -0.3, RJAC 0.09, limits [0.1, 0.9], first value 0.25.
  test::solution(1, 0.02f, -0.0004f);
  test::solution(2, -0.3f, 0.09f);
  test::limits(2, 0.1f, 0.9f);
  const Row rows[] = {
      {"k = 0 untouched", 0, 1.0f, 1.0f, 0.5f, 0, 0.5f, 0.0f, 0.0f},
      {"k 1, m -1 (never records)", 1, -1.0f, 0.5f, 2.0f, 0, 2.0f - 0.01f, -0.01f, 0.02f},
      {"k 1, m +2 (first positive: records)", 1, 2.0f, 0.5f, 1.0f, 0, 1.0f + 0.02f, 0.02f, 0.04f},
      {"k 1, m +1 (later: does not record)", 1, 1.0f, 0.5f, 7.0f, 0, 7.0f + 0.01f, 0.01f, 0.02f},
  };
  for (const auto& r : rows) {
    J.Nre = r.nre;
    float v = r.value;
    const auto m = Apply_Shift_Rule(v, r.m, r.k, r.relax);
    EXPECT_FLOAT_EQ(v, r.want_value) << r.what;
    EXPECT_FLOAT_EQ(m.shift, r.want_shift) << r.what;
    EXPECT_FLOAT_EQ(m.sigma, r.want_sigma) << r.what;
  }
  EXPECT_FLOAT_EQ(R.VALX(1), 1.02f);
  EXPECT_FLOAT_EQ(R.SVALX(1), 0.04f);
  EXPECT_FLOAT_EQ(R.DVX(1), 0.02f);

  // Nre 0: the limits of parameter 2 are ignored.
  J.Nre = 0;
  float free_value = 0.25f;
  Apply_Shift_Rule(free_value, 1.0f, 2, 1.0f);
  EXPECT_FLOAT_EQ(free_value, -0.05f);
  EXPECT_EQ(Cycle_Results_State.Limit_Count, 0);

  // Nre 1, a new call: parameter 2 drives three values; the first would fall
  // to -0.05 < VLIM1 and stops at 0.1; the others follow (0.1 - 0.25) x m.
  results::Start_Cycle_Results();
  R.IANA(2) = 0;
  J.Nre = 1;
  float v1 = 0.25f, v2 = 1.0f, v3 = -1.0f;
  Apply_Shift_Rule(v1, 1.0f, 2, 1.0f);
  Apply_Shift_Rule(v2, 2.0f, 2, 1.0f);
  Apply_Shift_Rule(v3, -1.0f, 2, 1.0f);
  EXPECT_FLOAT_EQ(v1, 0.1f);
  EXPECT_FLOAT_EQ(v2, 1.0f + (0.1f - 0.25f) * 2.0f);
  EXPECT_FLOAT_EQ(v3, -1.0f + (0.1f - 0.25f) * -1.0f);
  EXPECT_EQ(Cycle_Results_State.Limit_Count, 1);
  EXPECT_EQ(R.JPOUT(1), -2);
  // VALX holds the value at the limit; DVX the shift the rule formed.
  EXPECT_FLOAT_EQ(R.VALX(2), 0.1f);
  EXPECT_FLOAT_EQ(R.SVALX(2), 0.3f);
  EXPECT_FLOAT_EQ(R.DVX(2), -0.3f);
}

TEST(ShiftRule, ANonFiniteSolutionNeverReachesAParameter) {
  test::Job_Fixture job;
  test::solution(3, std::numeric_limits<float>::quiet_NaN(), 0.01f, "Biso_O1");
  test::solution(4, 0.1f, std::numeric_limits<float>::infinity(), "Scale_ph1");
  float a = 0.5f, b = 0.5f, c = 0.5f;
  const auto m = Apply_Shift_Rule(a, 1.0f, 3, 1.0f);
  Apply_Shift_Rule(b, 1.0f, 3, 1.0f);  // reported once
  Apply_Shift_Rule(c, 1.0f, 4, 1.0f);
  EXPECT_EQ(a, 0.5f);
  EXPECT_EQ(b, 0.5f);
  EXPECT_EQ(c, 0.5f);
  EXPECT_FALSE(m.moved);
  EXPECT_TRUE(tables::Cycle_Results_Failed);
  EXPECT_EQ(job.window,
            " => Non-finite shift or sigma, parameter left unchanged: Biso_O1 no.       3\r\n"
            " => Non-finite shift or sigma, parameter left unchanged: Scale_ph1 no.       4\r\n");
  // A number beyond the run arrays is treated as not refined.
  float d = 1.0f;
  EXPECT_FALSE(Apply_Shift_Rule(d, 1.0f, 99, 1.0f).moved);
  EXPECT_EQ(d, 1.0f);
  results::Start_Cycle_Results();
  EXPECT_FALSE(tables::Cycle_Results_Failed);
}

// Slots 13 to 18 are visited by the anisotropic and the form-factor steps:
// each moves once per call, the second visit getting the first one's values.
TEST(ShiftRule, EachAtomSlotMovesOncePerCall) {
  test::Job_Fixture job;
  test::solution(5, 0.001f, 1.0e-6f);
  auto& a = tables::Atom_Tables(7);
  a.Value[13] = 0.01f;
  a.Code[13] = 1.0f;
  a.Number[13] = 5;
  const auto first = results::Move_Atom_Slot(7, 13, 1.0f);
  const auto second = results::Move_Atom_Slot(7, 13, 1.0f);
  EXPECT_FLOAT_EQ(a.Value[13], 0.011f);
  EXPECT_EQ(second.shift, first.shift);
  EXPECT_EQ(second.sigma, first.sigma);
  EXPECT_EQ(Cycle_Results_State.Cycle_Shift[13], first.shift);
  results::Start_Cycle_Results();
  results::Move_Atom_Slot(7, 13, 1.0f);
  EXPECT_FLOAT_EQ(a.Value[13], 0.012f);  // the next call moves it again
}
