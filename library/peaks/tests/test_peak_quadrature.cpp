/*
 * Checks the Gauss-Legendre tables that Set_Asym_Quadrature fills in the shared Peak_Shapes state,
 * first entry by entry against reference data, then by integrating even powers. Each test runs the
 * setup itself, so neither relies on the other.
 */
#include "library/peaks/asym_quadrature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/peaks/peak_shapes_state.h"
#include "library/core/tests/reference_data.h"

using namespace qv;

using namespace peaks;

TEST(AsymQuadrature, TablesMatchNumpyLeggaussForEveryOrder) {
  const test_data::Reference data("gauss_legendre.txt");
  Set_Asym_Quadrature();
  ASSERT_TRUE(Peak_Shapes.Asym_Quadrature_Set);
  const auto& orders = data["orders"];
  const auto& offsets = data["offsets"];
  ASSERT_EQ(orders.rows, n_asym_orders);
  int entries = 0;
  for (int k = 0; k < n_asym_orders; ++k) {
    const int n = Asym_GL_Order_Points[k];
    ASSERT_EQ(n, orders(k + 1, 1));
    ASSERT_EQ(Asym_GL_Order_Start[k], offsets(k + 1, 1));
    const auto& x = data["x" + std::to_string(n)];
    const auto& w = data["w" + std::to_string(n)];
    ASSERT_EQ(x.rows, n / 2);
    for (int i = 1; i <= n / 2; ++i) {
      const int pos = Asym_GL_Order_Start[k] + i - 1;  // element of 1-based entry f_k + i
      EXPECT_NEAR(Peak_Shapes.Asym_GL_Abscissa[pos], x(i, 1), 1e-7) << "order " << n << " node " << i;
      // Compared as a ratio, so small weights are held to the same relative accuracy as large
      // ones.
      EXPECT_NEAR(Peak_Shapes.Asym_GL_Weight[pos] / w(i, 1), 1.0, 6e-7) << "order " << n << " node " << i;
      ++entries;
    }
  }
  EXPECT_EQ(entries, n_asym_gl_entries);
}

TEST(AsymQuadrature, EachStoredHalfIntegratesPolynomialsExactly) {
  // ∫_0^1 x^(2j) dx = 1/(2j + 1) for 2j < 2n: a check that does not need the
  // reference table, on the single-precision entries as stored.
  Set_Asym_Quadrature();
  for (int k = 0; k < n_asym_orders; ++k) {
    const int n = Asym_GL_Order_Points[k], f = Asym_GL_Order_Start[k];
    // j = n - 1 gives power 2n - 2, the highest even power an n-point rule integrates exactly.
    for (int j : {0, 1, 5, n - 1}) {
      double s = 0;
      // Nodes pair up as ±x with equal weights, so for even powers the stored half gives half of
      // 2/(2j + 1), such as 1/3 for j = 1.
      for (int i = 0; i < n / 2; ++i)
        s += Peak_Shapes.Asym_GL_Weight[f + i] * std::pow(Peak_Shapes.Asym_GL_Abscissa[f + i], 2 * j);
      EXPECT_NEAR(s, 1.0 / (2 * j + 1), 2e-6) << "n = " << n << " power " << 2 * j;
    }
  }
}
