// The form-factor fit: gradient against differences, the active parameters
// for few points, the guards of the minimiser, a refit of tabulated values
// and a line search that never raises the residual.
#include "refinement/structure_factors/form_factor_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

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
  // Twenty cctbx it1992 values of Fe3+ (xray_ff_fit.txt, gen_xray_ff.py),
  // s = 0 to 1.425, refit from the start p = 1, 2, ... 9 within 0.01 e at
  // every point (three iterations leave it about 0.9 e off).
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/xray_ff_fit.txt");
  auto& e = tables::Scattering_Tables(1, 1);
  e = tables::Scattering_Entry{};
  float s[20], f[20];
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(in >> s[i] >> f[i]);
    e.Pair_X[std::size_t(i + 1)] = s[i];
    e.Pair_Y[std::size_t(i + 1)] = f[i];
  }
  e.N_Pairs = 20;
  e.Coeff[11] = 26.0f;
  Fit_Form_Factor_Coeffs(1, 20, 1);
  const auto& c = e.Coeff;
  for (int i = 0; i < 20; ++i) {
    const float s2 = s[i] * s[i];
    const float fit = c[1] * std::exp(-c[2] * s2) + c[3] * std::exp(-c[4] * s2) + c[5] * std::exp(-c[6] * s2) +
                      c[7] * std::exp(-c[8] * s2) + c[9];
    EXPECT_NEAR(fit, f[i], 0.01f) << "s " << s[i];
  }
  EXPECT_NEAR(c[10], 23.0006f, 0.01f);  // f(0)
  EXPECT_EQ(c[11], 26.0f);              // Z kept
}

TEST(FormFactorFit, TheResidualNeverRises) {
  // From a start whose first trial steps overshoot, every further iteration
  // keeps or lowers the residual, and a converged minimisation stays put.
  float f[11];
  for (int i = 0; i < 11; ++i) f[i] = o_model(o_s[i]);
  Set_Form_Factor_Fit_Points(11, o_s, f);
  float last = 0;
  {
    const float p0[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    Form_Factor_Fit_Residual(p0, last);
  }
  for (int n = 1; n <= 40; ++n) {
    float p[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, F = 0;
    Minimise_Variable_Metric(p, n, 10);
    Form_Factor_Fit_Residual(p, F);
    EXPECT_LE(F, last) << n;
    last = F;
  }
  float p[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  Minimise_Variable_Metric(p, 1000, 10);
  float q[10];
  std::copy(p, p + 10, q);
  Minimise_Variable_Metric(q, 50, 10);
  float Fp = 0, Fq = 0;
  Form_Factor_Fit_Residual(p, Fp);
  Form_Factor_Fit_Residual(q, Fq);
  EXPECT_LE(Fq, Fp);
  EXPECT_LT(Fp, 1e-3f);
}

}  // namespace
