// The kernel on the data set of the refinement check (tests/data/
// quad_flipping_data.txt, simulated by gen_flipping_reference.py --quad with
// 0.5 % noise): least squares on its derivatives takes the d-orbital
// amplitudes, phases and Zeff from perturbed values back to the values the
// data were made with, within three standard deviations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "refinement/structure_factors/magnetic_factors/orbital_structure_factor.h"
#include "refinement/structure_factors/magnetic_factors/tests/flipping_fixture.h"

using namespace magnetic_factors_test;
namespace t = qv::tables;

namespace {

// Solves A x = b (n x n, row-major) by Gaussian elimination with pivoting.
std::vector<double> solve(std::vector<double> A, std::vector<double> b) {
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::fabs(A[r * n + c]) > std::fabs(A[p * n + c])) p = r;
    for (std::size_t k = 0; k < n; ++k) std::swap(A[c * n + k], A[p * n + k]);
    std::swap(b[c], b[p]);
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = A[r * n + c] / A[c * n + c];
      for (std::size_t k = c; k < n; ++k) A[r * n + k] -= f * A[c * n + k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(n);
  for (std::size_t i = n; i-- > 0;) {
    double s = b[i];
    for (std::size_t k = i + 1; k < n; ++k) s -= A[i * n + k] * x[k];
    x[i] = s / A[i * n + i];
  }
  return x;
}

TEST(QuadRefinement, RecoversTheOrbitalFromPerturbedValues) {
  const auto f = Read_Flipping_Fixture("quad_flipping_data.txt");
  ASSERT_EQ(f.atoms.size(), 2u);
  ASSERT_EQ(f.refl.size(), 120u);
  Install_Flipping_Fixture(f, 0, true);
  // A(22-), Phi(22-), A(21+), Phi(21+), A(21-), Phi(21-), A(20+), Phi(20+),
  // Zeff; A(22+) fixes the norm, Occ the scale.
  const std::vector<int> slots = {21, 22, 23, 24, 25, 26, 27, 28, 29};
  const std::size_t n = slots.size();
  auto& a = t::Atom_Tables(1);
  std::vector<double> truth(n);
  for (std::size_t i = 0; i < n; ++i) truth[i] = a.Value[static_cast<std::size_t>(slots[i])];
  const double shift[9] = {0.12, 12.0, -0.08, -10.0, 0.1, 15.0, -0.1, -12.0, 0.4};
  for (std::size_t i = 0; i < n; ++i) a.Value[static_cast<std::size_t>(slots[i])] += static_cast<float>(shift[i]);
  auto& ra = qv::dimensions::Refinement_Arrays;
  auto normal = [&](std::vector<double>& M, std::vector<double>& g) {
    M.assign(n * n, 0.0);
    g.assign(n, 0.0);
    double chi2 = 0;
    for (int r = 1; r <= static_cast<int>(f.refl.size()); ++r) {
      const auto& x = f.refl[static_cast<std::size_t>(r - 1)];
      for (int k = 1; k <= 300; ++k) ra.DERIV(k) = 0.0f;
      float R = 0;
      qv::magnetic_factors::Calc_Orbital_Magnetic_SF({1, r, 1, 4, 2, 0, 1, x.h, x.s2}, R);
      const double w = 1.0 / (double(x.sigm) * x.sigm), d = x.fobs - R;
      std::vector<double> J(n);
      for (std::size_t i = 0; i < n; ++i) J[i] = ra.DERIV(a.Number[static_cast<std::size_t>(slots[i])]);
      for (std::size_t i = 0; i < n; ++i) {
        g[i] += w * J[i] * d;
        for (std::size_t k = 0; k < n; ++k) M[i * n + k] += w * J[i] * J[k];
      }
      chi2 += w * d * d;
    }
    return chi2;
  };
  std::vector<double> M, g;
  double chi2 = normal(M, g), lambda = 1e-3;
  const double chi2_start = chi2;
  for (int it = 0; it < 40; ++it) {
    std::vector<double> Md = M;
    for (std::size_t i = 0; i < n; ++i) Md[i * n + i] *= 1.0 + lambda;
    const auto dx = solve(Md, g);
    std::vector<float> old(n);
    for (std::size_t i = 0; i < n; ++i) {
      auto& v = a.Value[static_cast<std::size_t>(slots[i])];
      old[i] = v;
      v += static_cast<float>(dx[i]);
    }
    std::vector<double> M2, g2;
    const double c2 = normal(M2, g2);
    if (c2 < chi2) {
      const bool done = chi2 - c2 < 1e-4 * chi2;
      chi2 = c2, M = M2, g = g2, lambda *= 0.3;
      if (done) break;
    } else {
      for (std::size_t i = 0; i < n; ++i) a.Value[static_cast<std::size_t>(slots[i])] = old[i];
      lambda *= 10.0;
    }
  }
  EXPECT_LT(chi2, 0.05 * chi2_start);
  EXPECT_LT(chi2 / (f.refl.size() - n), 2.0);  // the noise, no more
  // Standard deviations from the inverse normal matrix.
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<double> e(n, 0.0);
    e[i] = 1.0;
    const double var = solve(M, e)[i];
    const double got = a.Value[static_cast<std::size_t>(slots[i])];
    double diff = got - truth[i];
    if (slots[i] % 2 == 0 && slots[i] < 29) diff = std::remainder(diff, 360.0);  // phases
    EXPECT_LT(std::fabs(diff), 3.0 * std::sqrt(var)) << "slot " << slots[i] << " truth " << truth[i] << " got " << got
                                                    << " sigma " << std::sqrt(var);
  }
}

}  // namespace
