/*
 * Checks the stored half-interval Gauss-Legendre tables against reference rows from a text file,
 * and by integrating even powers over [0, 1]. Both tests fill the shared tables with
 * Set_Asym_Quadrature before they read them.
 */
#include "library/numerics/asym_quadrature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/numerics/peak_shapes_state.h"
#include "reference_table.h"

using namespace peaks;
using test_data::num;

TEST(AsymQuadrature, TablesMatchNumpyLeggaussForEveryOrder) {
  const auto rows = test_data::read_rows("gauss_legendre_ref.txt");
  Set_Asym_Quadrature();
  ASSERT_TRUE(Peak_Shapes.Asym_Quadrature_Set);
  const auto& X = Peak_Shapes.Asym_GL_Abscissa;
  const auto& W = Peak_Shapes.Asym_GL_Weight;
  int orders = 0, k = -1, i = 0, entries = 0;
  for (const auto& r : rows) {
    // An order row names the 1-based order, its point count and its 0-based start; the node rows
    // after it belong to that order.
    if (r[0] == "order") {
      k = std::stoi(r[1]) - 1;
      ASSERT_EQ(Asym_GL_Order_Points[k], std::stoi(r[2]));
      ASSERT_EQ(Asym_GL_Order_Start[k], std::stoi(r[3]));
      i = 0;
      ++orders;
      continue;
    }
    const int pos = Asym_GL_Order_Start[k] + i;  // 0-based element of 1-based entry pos + 1
    EXPECT_NEAR(X[pos], num(r[0]), 1e-7) << "order " << Asym_GL_Order_Points[k] << " node " << i;
    // Weights are compared as a ratio, so small ones meet the same relative limit.
    EXPECT_NEAR(W[pos] / num(r[1]), 1.0, 6e-7) << "order " << Asym_GL_Order_Points[k] << " node " << i;
    ++i;
    ++entries;
  }
  // An unreadable reference file gives no rows; these counts make that fail.
  EXPECT_EQ(orders, n_asym_orders);
  EXPECT_EQ(entries, n_asym_gl_entries);
}

TEST(AsymQuadrature, EachStoredHalfIntegratesPolynomialsExactly) {
  // ∫_0^1 x^(2j) dx = 1/(2j + 1) for 2j < 2n: a check that does not need the
  // reference table, on the single-precision entries as stored.
  Set_Asym_Quadrature();
  for (int k = 0; k < n_asym_orders; ++k) {
    const int n = Asym_GL_Order_Points[k], f = Asym_GL_Order_Start[k];
    // j = n - 1 gives the power 2n - 2, the highest even power below 2n.
    for (int j : {0, 1, 5, n - 1}) {
      double s = 0;
      for (int i = 0; i < n / 2; ++i)
        s += Peak_Shapes.Asym_GL_Weight[f + i] * std::pow(Peak_Shapes.Asym_GL_Abscissa[f + i], 2 * j);
      EXPECT_NEAR(s, 1.0 / (2 * j + 1), 2e-6) << "n = " << n << " power " << 2 * j;
    }
  }
}
