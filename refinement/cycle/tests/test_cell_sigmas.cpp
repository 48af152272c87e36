/*
 * Checks the step from six reciprocal metric coefficients and their covariances to cell constants
 * and standard deviations. The CellSigmas tests hand plain matrices to Calc_Cell_Sigmas and
 * Calc_Sigma_Gradient; the CellCovariance tests go through the job tables, where
 * Calc_Cell_Covariance finds the coefficients in Phase_Parameters and their covariances in RJAC.
 * Calc_Cell_Sigmas works in place: the metric becomes the cell and the diagonal of the matrix
 * turns from variances into sigmas, so a caller that needs its inputs again must pass copies.
 */
#include "refinement/cycle/cell_sigmas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using cycle::Cell_Matrix;
using cycle::Cell_Vector;

namespace {

struct Reference {
  Cell_Vector cell{}, metric{}, sigma{};
  Cell_Matrix cov{};
};

// Each line is a word and six numbers. The cov lines carry no index and fill the rows in file
// order, so their order matters. Entries missing from a short line stay 0.
Reference read_reference() {
  Reference r;
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/refinement/cycle/tests/data/cell_reference.txt");
  EXPECT_TRUE(in) << "cell_reference.txt";
  int row = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    Cell_Vector v{};
    for (float& x : v) s >> x;
    if (kind == "cell") r.cell = v;
    if (kind == "metric") r.metric = v;
    if (kind == "sigma") r.sigma = v;
    if (kind == "cov") r.cov[static_cast<std::size_t>(row++)] = v;
  }
  return r;
}

Cell_Vector metric_of_cell(double a, double b, double c, double al, double be, double ga) {
  // Reciprocal metric by inverting the direct one.
  const double d2r = M_PI / 180.0;
  const double ca = std::cos(al * d2r), cb = std::cos(be * d2r), cg = std::cos(ga * d2r);
  const double g[3][3] = {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  const double i00 = (g[1][1] * g[2][2] - g[1][2] * g[1][2]) / det, i11 = (g[0][0] * g[2][2] - g[0][2] * g[0][2]) / det;
  const double i22 = (g[0][0] * g[1][1] - g[0][1] * g[0][1]) / det;
  const double i12 = -(g[0][0] * g[1][2] - g[0][1] * g[0][2]) / det, i02 = (g[0][1] * g[1][2] - g[1][1] * g[0][2]) / det;
  const double i01 = -(g[0][1] * g[2][2] - g[0][2] * g[1][2]) / det;
  return {static_cast<float>(i00), static_cast<float>(i11), static_cast<float>(i22),
          static_cast<float>(2 * i12), static_cast<float>(2 * i02), static_cast<float>(2 * i01)};
}

}  // namespace

TEST(CellSigmas, TriclinicCellAndSigmasAgreeWithCctbxAndNumericJacobian) {
  const Reference ref = read_reference();
  Cell_Matrix s = ref.cov;
  Cell_Vector v = ref.metric;
  cycle::Calc_Cell_Sigmas(s, v, 1.0f);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], ref.cell[k], 1e-5) << k;
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(v[k], ref.cell[k], 1e-4) << k;
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(s[k][k], ref.sigma[k], 1e-3 * ref.sigma[k]) << k;
  // Off-diagonal covariances stay; the factor multiplies every variance.
  EXPECT_FLOAT_EQ(s[0][1], ref.cov[0][1]);
  // Fresh copies, as the first call has overwritten s and v. The factor applies to variances, so 4
  // doubles the sigmas on the diagonal.
  Cell_Matrix s4 = ref.cov;
  Cell_Vector v4 = ref.metric;
  cycle::Calc_Cell_Sigmas(s4, v4, 4.0f);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(s4[k][k], 2.0f * s[k][k], 1e-5f * s[k][k] + 1e-12f) << k;
}

TEST(CellSigmas, SymmetricCellsTable) {
  struct Case {
    const char* name;
    Cell_Vector metric;
    Cell_Vector cell;
  };
  // a*^2 = 4 / (3 a^2) = 4 / 27 for a = 3. The hexagonal row uses h for the sixth coefficient too,
  // because 2 a* b* cos 60 = a*^2.
  const float h = 4.0f / (3.0f * 3.0f * 3.0f);  // hexagonal a = 3
  const Case cases[] = {
      {"cubic a = 4", {1 / 16.f, 1 / 16.f, 1 / 16.f, 0, 0, 0}, {4, 4, 4, 90, 90, 90}},
      {"hexagonal a = 3, c = 5", {h, h, 1 / 25.f, 0, 0, h}, {3, 3, 5, 90, 90, 120}},
      {"tetragonal a = 3, c = 7", {1 / 9.f, 1 / 9.f, 1 / 49.f, 0, 0, 0}, {3, 3, 7, 90, 90, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cell_Matrix s{};
    // The variances of the first two coefficients differ, 1e-10 and 2e-10, so equal sigmas of a
    // and b at the end come from the call and not from the input.
    for (int k = 0; k < 6; ++k) s[k][k] = 1e-10f * (k + 1);
    s[0][1] = s[1][0] = 2e-11f;
    Cell_Vector v = c.metric;
    cycle::Calc_Cell_Sigmas(s, v, 1.0f);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[k], c.cell[k], 1e-4f) << k;
    // Right angles have no sigma; equal a and b report sigma(b) for both.
    for (int k = 3; k < 6; ++k) {
      if (c.cell[k] == 90.0f) {
        EXPECT_EQ(s[k][k], 0.0f) << k;
      } else {
        EXPECT_GT(s[k][k], 0.0f) << k;
      }
    }
    EXPECT_EQ(s[0][0], s[1][1]);
    EXPECT_GT(s[0][0], 0.0f);
  }
}

TEST(CellSigmas, SigmaGradientNeverTakesTheRootOfANegativeForm) {
  Cell_Matrix s{};
  s[0][0] = 1.0f;
  s[1][1] = 1.0f;
  s[0][1] = 1.5f;  // not a covariance: g'Sg < 0 for g = (1, -1)
  // Only the upper triangle is filled, and it counts twice: 1 + 1 - 2 x 1.5 = -1, for which 0 is
  // returned instead of a NaN.
  EXPECT_EQ(cycle::Calc_Sigma_Gradient(s, {1, -1, 0, 0, 0, 0}, 1.0f), 0.0f);
  // 1 + 1 + 3 = 5, times the factor 2, gives the root of 10. On the next line the factor -1 makes
  // the same form negative, and the result is 0 again.
  EXPECT_FLOAT_EQ(cycle::Calc_Sigma_Gradient(s, {1, 1, 0, 0, 0, 0}, 2.0f), std::sqrt(5.0f * 2.0f));
  EXPECT_EQ(cycle::Calc_Sigma_Gradient(s, {1, 1, 0, 0, 0, 0}, -1.0f), 0.0f);
}

class CellCovariance : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {10, 10, 8, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
  }
  void TearDown() override {
    dimensions::Free_Refinement_Arrays();
    // Run_Dimensions is global and one test raises its NPATT to 2; restoring it keeps that from
    // later tests.
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
};

TEST_F(CellCovariance, RefinedCoefficientsTakeTheirCovarianceWithMultipliers) {
  const Reference ref = read_reference();
  auto& pp = tables::Phase_Parameters;
  auto& rjac = dimensions::Refinement_Arrays.RJAC;
  tables::Job_Controls.Codes_Split = true;
  // A..F are parameters 3..8 with multiplier 1, except F not refined; A is
  // parameter 3 with multiplier -1 (the sign cancels in the variances).
  for (int k = 0; k < 6; ++k) {
    pp.Value(1, 6 + k, 2) = ref.metric[k];
    pp.Number(1, 6 + k, 2) = k < 5 ? 3 + k : 0;
    pp.Code(1, 6 + k, 2) = k == 0 ? -1.0f : 1.0f;
  }
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < 6; ++l) rjac(3 + k, 3 + l) = 100.0f;  // F's row and column must not be read
  // Must follow the fill with 100, which it overwrites for parameters 3 to 7 only; row and column
  // 8 keep the 100.
  for (int k = 0; k < 5; ++k)
    for (int l = 0; l < 5; ++l) rjac(3 + k, 3 + l) = ref.cov[k][l];
  Cell_Matrix s{};
  Cell_Vector cell{};
  tables::Run_Dimensions.NPATT = 2;
  cycle::Calc_Cell_Covariance(2, s, cell, 1);
  Cell_Matrix want = ref.cov;
  for (int k = 0; k < 6; ++k) want[5][k] = want[k][5] = 0.0f;
  // A multiplier of -1 enters a covariance once and a variance twice: the terms of A with B to E
  // change sign, its own variance does not.
  for (int k = 1; k < 5; ++k) want[0][k] = want[k][0] = -want[0][k];
  Cell_Vector v = ref.metric;
  Cell_Matrix w = want;
  cycle::Calc_Cell_Sigmas(w, v, 1.0f);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(cell[k], ref.cell[k], 1e-4) << k;
    EXPECT_FLOAT_EQ(s[k][k], w[k][k]) << k;
  }
  EXPECT_EQ(s[5][5], 0.0f);  // gamma: F not refined
  EXPECT_EQ(s[0][5], 0.0f);
  EXPECT_FLOAT_EQ(s[0][1], -ref.cov[0][1]);
}

TEST_F(CellCovariance, MetricThatIsNotPositiveDefiniteWarnsAndStaysFinite) {
  test::Capture cap;
  auto& pp = tables::Phase_Parameters;
  // Fails in two ways: C is negative, and the off-diagonal element 0.3 / 2 = 0.15 exceeds A = B =
  // 0.1. The two signs cancel in the determinant, (0.01 - 0.0225) x -0.05 = +0.000625, so its sign
  // alone would not reveal the bad metric.
  const Cell_Vector bad{0.1f, 0.1f, -0.05f, 0.0f, 0.0f, 0.3f};
  for (int k = 0; k < 6; ++k) pp.Value(3, 6 + k, 1) = bad[k];
  Cell_Matrix s{};
  Cell_Vector cell{};
  // The pattern is the first argument and the phase the last, which the warning text below
  // confirms.
  cycle::Calc_Cell_Covariance(1, s, cell, 3);
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(std::isfinite(cell[k])) << k;
    EXPECT_TRUE(std::isfinite(s[k][k])) << k;
  }
  const auto lines = cap.listing();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " => WARNING: the metric of phase  3 in pattern  1 is not positive definite: cell constants from absolute values");
  // All zero: no division by zero anywhere.
  Cell_Matrix z{};
  Cell_Vector zv{};
  cycle::Calc_Cell_Sigmas(z, zv, 1.0f);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(zv[k]) && std::isfinite(z[k][k])) << k;
  (void)metric_of_cell;
}
