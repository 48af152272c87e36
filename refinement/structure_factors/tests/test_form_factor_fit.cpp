// The form-factor fit: gradient against differences, the active parameters
// for few points, the guards of the minimiser and a refit of tabulated
// values.
#include "refinement/structure_factors/form_factor_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "refinement/tables/job_tables.h"

using namespace qv;
using namespace qv::structure_factors;

namespace {

// O: it1992 f(s) (xray_ff_it1992.txt) at s = 0, 0.1, ... 1.5, and the
// coefficients a1 b1 ... c of the table.
const float o_s[] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
float o_model(float s) {
  const float c[9] = {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f, 0.867f, 32.9089f, 0.2508f};
  const float s2 = s * s;
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) +
         c[6] * std::exp(-c[7] * s2) + c[8];
}

void set_pairs(int j, int n, int m, float (*f)(float)) {
  auto& e = tables::Scattering_Tables(j, n);
  e = tables::Scattering_Entry{};
  e.N_Pairs = m;
  for (int i = 1; i <= m; ++i) {
    const float s = 0.075f * float(i - 1);
    e.Pair_X[std::size_t(i)] = s;
    e.Pair_Y[std::size_t(i)] = f(s);
  }
}

TEST(FormFactorFit, GradientEqualsDifferencesOfTheResidual) {
  float f[11];
  for (int i = 0; i < 11; ++i) f[i] = o_model(o_s[i]);
  Set_Form_Factor_Fit_Points(11, o_s, f);
  const double p0[10] = {3.1, 12.0, 2.0, 6.0, 1.4, 0.4, 0.9, 30.0, 0.3, 0.0};
  float p[10], g[10];
  for (int i = 0; i < 10; ++i) p[i] = float(p0[i]);
  Form_Factor_Fit_Gradient(p, g);
  for (int i = 0; i < 9; ++i) {
    const float h = 1e-2f * std::max(1.0f, std::fabs(p[i]));
    float q[10];
    std::copy(p, p + 10, q);
    float Fp = 0, Fm = 0;
    q[i] = p[i] + h;
    Form_Factor_Fit_Residual(q, Fp);
    q[i] = p[i] - h;
    Form_Factor_Fit_Residual(q, Fm);
    const float fd = (Fp - Fm) / (2 * h);
    EXPECT_NEAR(g[i], fd, 2e-2 * std::max(std::fabs(fd), 1e-2f)) << i;
  }
  EXPECT_EQ(g[9], 0.0f);  // the fifth exponent never moves
}

TEST(FormFactorFit, FewPointsMoveFewParameters) {
  // m = 4: q = 4, K = 2: only a1 b1 a2 b2 move, c stays 0.
  set_pairs(1, 1, 4, o_model);
  Fit_Form_Factor_Coeffs(1, 4, 1);
  const auto& c = tables::Scattering_Tables(1, 1).Coeff;
  for (int i = 5; i <= 9; ++i) EXPECT_EQ(c[std::size_t(i)], 0.0f) << i;
  EXPECT_NE(c[1], 1.0f);
  EXPECT_EQ(c[10], c[1] + c[3]);
  // m = 2: a2 never moves from 0 and is stored as -1e-6.
  set_pairs(1, 1, 2, o_model);
  Fit_Form_Factor_Coeffs(1, 2, 1);
  EXPECT_EQ(c[3], -1e-6f);
}

TEST(FormFactorFit, MinimiserGuards) {
  float f[11];
  for (int i = 0; i < 11; ++i) f[i] = o_model(o_s[i]);
  Set_Form_Factor_Fit_Points(11, o_s, f);
  float p[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  float q[10];
  std::copy(p, p + 10, q);
  Minimise_Variable_Metric(q, 0, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(q[i], p[i]);
  // Degenerate tables: no points, and an exact fit (zero gradient).
  for (const int m : {0, 1}) {
    auto& e = tables::Scattering_Tables(1, 1);
    e = tables::Scattering_Entry{};
    e.N_Pairs = m;
    e.Pair_X[1] = 0.0f;
    e.Pair_Y[1] = 1.0f;  // p(1) = 1 fits it exactly
    Fit_Form_Factor_Coeffs(1, m, 1);
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(std::isfinite(e.Coeff[std::size_t(i)])) << m << " " << i;
  }
}

TEST(FormFactorFit, RefitsTabulatedValuesOfAnIon) {
  // Twenty values of O (s = 0 to 1.425) from the start p = 1, 2, ... 9.
  // The fit's three iterations take the residual to about 1 % of the
  // start's (the worst value is then 0.5 e off); the minimiser run on
  // lowers it further.
  float s[20], f[20];
  for (int i = 0; i < 20; ++i) s[i] = 0.075f * float(i), f[i] = o_model(s[i]);
  auto worst_of = [&](const float* c) {
    float worst = 0;
    for (int i = 0; i < 20; ++i) {
      const float s2 = s[i] * s[i];
      const float fit = c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) +
                        c[6] * std::exp(-c[7] * s2) + c[8];
      worst = std::max(worst, std::fabs(fit - f[i]));
    }
    return worst;
  };
  set_pairs(1, 1, 20, o_model);
  Set_Form_Factor_Fit_Points(20, s, f);
  float p[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, F0 = 0, F3 = 0;
  Form_Factor_Fit_Residual(p, F0);
  Fit_Form_Factor_Coeffs(1, 20, 1);
  const auto& c = tables::Scattering_Tables(1, 1).Coeff;
  Form_Factor_Fit_Residual(&c[1], F3);
  EXPECT_LT(F3, 0.02f * F0);
  Minimise_Variable_Metric(p, 400, 10);
  float F400 = 0;
  Form_Factor_Fit_Residual(p, F400);
  EXPECT_LT(F400, F3);
  EXPECT_LT(worst_of(p), worst_of(&c[1]));
}

}  // namespace
