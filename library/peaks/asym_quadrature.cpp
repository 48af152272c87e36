#include "library/peaks/asym_quadrature.h"

#include <cmath>
#include <numbers>

namespace qv::peaks {

namespace {

// P_n(z) and P_n'(z) by the three-term recurrence.
void legendre(int n, double z, double& p, double& dp) {
  double p0 = 1, p1 = z;  // P_0, P_1
  for (int j = 2; j <= n; ++j) {
    const double p2 = ((2 * j - 1) * z * p1 - (j - 1) * p0) / j;
    p0 = p1;
    p1 = p2;
  }
  p = p1;
  dp = n * (z * p1 - p0) / (z * z - 1);
}

}  // namespace

void gauss_legendre_half(int n, double* x, double* w) {
  const int m = n / 2;
  for (int i = 1; i <= m; ++i) {
    // Tricomi's estimate of the i-th largest root; Newton then converges
    // quadratically from it for every order used here.
    double z = std::cos(std::numbers::pi * (i - 0.25) / (n + 0.5));
    double p, dp;
    for (int it = 0; it < 100; ++it) {
      legendre(n, z, p, dp);
      const double dz = p / dp;
      z -= dz;
      if (std::fabs(dz) <= 1e-15) break;
    }
    // P_n' again at the converged root for the weight.
    legendre(n, z, p, dp);
    x[m - i] = z;  // roots come largest first; store ascending
    w[m - i] = 2 / ((1 - z * z) * dp * dp);
  }
}

void Set_Asym_Quadrature() {
  Peak_Shapes_State& st = Peak_Shapes;
  double x[max_asym_nodes / 2], w[max_asym_nodes / 2];
  for (int k = 0; k < n_asym_orders; ++k) {
    const int n = Asym_GL_Order_Points[k], f = Asym_GL_Order_Start[k];
    gauss_legendre_half(n, x, w);
    for (int i = 0; i < n / 2; ++i) {
      st.Asym_GL_Abscissa[f + i] = static_cast<float>(x[i]);
      st.Asym_GL_Weight[f + i] = static_cast<float>(w[i]);
    }
  }
  st.Asym_Quadrature_Set = true;
}

}  // namespace peaks
