// The extinction correction of a reflection: the base factor, the four
// models (Becker-Coppens against the factor of the observed data, the
// Shelx-like forms against a double-precision evaluation of their formulas),
// every derivative against a central difference of FF * CORR with base
// factors 1 and 2, and the warning path of an impossible sin θ.
#include "refinement/integrated_intensities/extinction_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/extinction_factor.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using integrated_intensities::Calc_Extinction;

namespace {

constexpr int N = 1, C = 1, R = 3;

class Extinction : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {10, 10, 12, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    tables::Extinction_Warning = {};
    auto& a = dimensions::Refinement_Arrays;
    a.FF(R, N) = 250.0f;
    a.REFS(R, 1, N) = 0.8f;   // T
    a.REFS(R, 2, N) = 0.4f;   // A
    a.REFS(R, 3, N) = 0.15f;  // B
    tables::Phase_Pattern_Tables(C, N).Jtyp = 1;
    const float e[] = {0.3f, 0.02f, 0.01f, 0.005f, 0.004f, -0.003f};
    for (int i = 0; i < 6; ++i) {
      slot(i + 1) = e[i];
      tables::Phase_Parameters.Number(C, 13 + i, N) = i + 1;
    }
  }
  static float& slot(int i) { return tables::Phase_Parameters.Value(C, 12 + i, N); }
  static void model(int m) { tables::Phase_Line_Tables(C).Ext_Model = m; }
  static void satellite_b2() {
    auto& ph = tables::Phase_Tables(C);
    ph.Nvk_Opposites = "Y";
    ph.EFF_MOMENT = true;
    ph.Nvk = 2;
    dimensions::Refinement_Arrays.IHKL(R, N) = 1;
  }
  static float corr() { return dimensions::Refinement_Arrays.CORR(R, N); }
  static float deriv(int k) { return dimensions::Refinement_Arrays.DERIV(k); }
  const std::array<float, 3> h{1, 2, 3};
  const float s2 = 0.09f, lambda = 1.2f;  // sin θ = 0.36
};

TEST_F(Extinction, BeckerCoppensIsTheObservedDataFactor) {
  for (int m : {2, 3}) {
    model(m);
    Calc_Extinction(N, R, C, h, s2, lambda);
    const float sin_t = std::sqrt(s2) * lambda;
    const float w = lambda / std::sin(2.0f * std::asin(sin_t));
    float y = 0, dc = 0, dd = 0;
    observed_data::Calc_Extinction_Factor(250.0f, {0.8f, w, 0.4f, 0.15f}, slot(1), slot(2), m - 1, y, &dc, &dd);
    EXPECT_FLOAT_EQ(corr(), y) << m;
    EXPECT_FLOAT_EQ(deriv(1), 250.0f * dc / y) << m;
    EXPECT_FLOAT_EQ(deriv(2), 250.0f * dd / y) << m;
    EXPECT_LT(corr(), 1.0f);
  }
}

TEST_F(Extinction, ShelxFormsEqualTheirFormulas) {
  const double st = std::sqrt(0.09) * 1.2, s2t = std::sin(2 * std::asin(st)), l3 = 1.2 * 1.2 * 1.2;
  model(1);
  Calc_Extinction(N, R, C, h, s2, lambda);
  const double p1 = 0.001 * l3 * 250 / s2t;
  EXPECT_NEAR(corr(), 1 / std::sqrt(1 + 0.3 * p1), 1e-6);
  for (int jtyp : {0, 2, 1}) {
    tables::Phase_Pattern_Tables(C, N).Jtyp = jtyp;
    model(4);
    Calc_Extinction(N, R, C, h, s2, lambda);
    const double z = jtyp == 1 ? 0.001 : 1.0e-6;
    const double p = z * l3 * 250 / s2t * 0.25 / 0.09;
    const double q = 0.3 * 1 + 0.02 * 4 + 0.01 * 9 + 0.005 * 2 + 0.004 * 3 - 0.003 * 6;
    EXPECT_NEAR(corr(), 1 / std::sqrt(1 + q * p), 1e-6) << jtyp;
  }
  // Model 1 raises a negative Ext1 to 1e-5 and keeps it; model 4 uses it as it is.
  slot(1) = -0.3f;
  model(4);
  Calc_Extinction(N, R, C, h, s2, lambda);
  EXPECT_EQ(slot(1), -0.3f);
  model(1);
  Calc_Extinction(N, R, C, h, s2, lambda);
  EXPECT_EQ(slot(1), 1.0e-5f);
}

// DERIV * CORR = FF * dCORR/dE, whatever the base factor (b = 2 for the
// satellites of an effective-moment phase with -k given).
TEST_F(Extinction, DerivativesAgreeWithCentralDifferences) {
  for (int b : {1, 2}) {
    if (b == 2) satellite_b2();
    for (int m : {1, 2, 3, 4}) {
      model(m);
      const int last = m == 1 ? 1 : m == 4 ? 6 : 2;
      for (int i = 1; i <= last; ++i) {
        Calc_Extinction(N, R, C, h, s2, lambda);
        const float c0 = corr(), d = deriv(i);
        const float e = slot(i), step = 1e-2f * std::fabs(e);
        slot(i) = e + step;
        Calc_Extinction(N, R, C, h, s2, lambda);
        const float up = corr();
        slot(i) = e - step;
        Calc_Extinction(N, R, C, h, s2, lambda);
        const float down = corr();
        slot(i) = e;
        const double fd = 250.0 * (up - down) / (2.0 * step);
        EXPECT_NEAR(d * c0, fd, 2e-3 * std::fabs(fd) + 1e-6) << "b " << b << " model " << m << " Ext" << i;
      }
    }
  }
}

TEST_F(Extinction, BaseFactorAndShortcuts) {
  model(2);
  satellite_b2();
  Calc_Extinction(N, R, C, {0, 0, 0}, s2, lambda);
  EXPECT_EQ(corr(), 2.0f);
  dimensions::Refinement_Arrays.IHKL(R, N) = 0;  // a fundamental: b = 1
  model(0);
  Calc_Extinction(N, R, C, h, s2, lambda);
  EXPECT_EQ(corr(), 1.0f);
  model(5);
  Calc_Extinction(N, R, C, h, s2, lambda);
  EXPECT_EQ(corr(), 1.0f);
  // Time of flight: the reflection's factor in REFS(6).
  tables::Phase_Pattern_Tables(C, N).Jtyp = -1;
  dimensions::Refinement_Arrays.REFS(R, 6, N) = 3.0f;
  Calc_Extinction(N, R, C, h, s2, lambda);
  EXPECT_EQ(corr(), 3.0f);
  // Powder clusters: the cluster factor alone.
  tables::Phase_Pattern_Tables(C, N).iPow = 2;
  model(1);
  Calc_Extinction(N, R, C, h, s2, lambda);
  EXPECT_EQ(corr(), 0.8f);
}

TEST_F(Extinction, ImpossibleSinThetaWarnsInEveryModel) {
  satellite_b2();
  for (int m : {1, 2, 3, 4}) {
    model(m);
    tables::Extinction_Warning = {};
    for (int k = 1; k <= 6; ++k) dimensions::Refinement_Arrays.DERIV(k) = -5.0f;
    Calc_Extinction(N, R, C, h, 1.0f, 1.2f);  // sin θ = 1.2
    EXPECT_EQ(corr(), 2.0f) << m;
    EXPECT_TRUE(tables::Extinction_Warning.flag) << m;
    EXPECT_EQ(std::string(tables::Extinction_Warning.text.trimmed()),
              " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:    1.000   2.000   3.000"
              "  Check cell parameters !!!");
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(deriv(k), -5.0f);
    }
  }
  // Ext2 = 0 in the Becker-Coppens models: no correction, zero derivatives.
  for (int m : {2, 3}) {
    model(m);
    slot(2) = 0.0f;
    Calc_Extinction(N, R, C, h, s2, lambda);
    EXPECT_EQ(corr(), 2.0f);
    EXPECT_EQ(deriv(1), 0.0f);
    EXPECT_EQ(deriv(2), 0.0f);
  }
}

}  // namespace
