/*
 * Turns draws from the uniform source into continuous deviates, correlated normal vectors and
 * random permutations. The scalar routines each apply a transform or a rejection loop to fresh
 * uniforms and keep nothing between calls. The multivariate routine factors the covariance once
 * into storage the caller owns, then reuses that factor on later calls, so a call with first true
 * must succeed before one with first false.
 */
#include "library/random/random_deviates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "library/random/random_support.h"

namespace qv::deviates {

using support::positive_uniform;
using support::uniform;

void Reset_Random_Error() { lib::Clear_Error(Random_Error_State); }

void Normal_Deviate(float& x) { x = support::leva_normal(); }

void Normal_Deviate_By_Method(int method, float& x) {
  if (method == 2)
    x = support::box_muller_normal();
  else if (method == 3)
    x = support::ratio_normal();
}

void Exponential_Deviate(float& x) { x = -std::log(positive_uniform()); }

void Cauchy_Deviate(float& x) {
  float s, t;
  do {
    // Maps [0, 1) to [-1, 1). Points outside the unit disc are redrawn, and so is a t near zero,
    // which keeps the division below finite.
    s = 2.0f * (uniform() - 0.5f);
    t = 2.0f * (uniform() - 0.5f);
  } while (std::fabs(t) < support::tiny || s * s + t * t >= 1.0f);
  x = s / t;
}

void Weibull_Deviate(float a, float& x) {
  // The negated test also catches NaN, which a plain a <= 0 would let through.
  if (!(a > 0.0f)) {
    x = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  x = std::pow(-std::log(positive_uniform()), 1.0f / a);
}

namespace {

using Index = std::int64_t;

// Position (0-based) of cov(i, j) in the packed upper triangle.
Index cov_at(Index i, Index j) {
  if (i > j) std::swap(i, j);
  // Example: (2, 3) gives 3 + 2 - 1 = 4, the fifth stored element.
  return j * (j - 1) / 2 + i - 1;
}

// Position (0-based) of L(j, i), j >= i, in the packed lower factor.
Index factor_at(Index n, Index j, Index i) { return (i - 1) * n - (i - 1) * (i - 2) / 2 + (j - i); }

// cov = L L^T into l (packed lower). False when a pivot is negative or NaN,
// when a zero pivot has a non-zero remaining column (no factor exists), or
// when an element of L is not finite.
bool factor_covariance(int n, lib::Vector_View<const float> cov, std::vector<float>& l) {
  std::vector<float> col(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    float sum = 0.0f;
    for (int k = 1; k < i; ++k) {
      const float lik = l[factor_at(n, i, k)];
      sum += lik * lik;
    }
    // The pivot is what the earlier columns leave of the variance. Packed cov 4, 2, 5 gives L(1,1)
    // = 2, L(2,1) = 2/2 = 1, then pivot 5 - 1 = 4 and L(2,2) = 2.
    const float e = cov(cov_at(i, i) + 1) - sum;
    bool zero_column = true;
    for (int j = i + 1; j <= n; ++j) {
      float s = 0.0f;
      for (int k = 1; k < i; ++k) s += l[factor_at(n, i, k)] * l[factor_at(n, j, k)];
      // Held in col until the pivot is judged, since a zero pivot is accepted only if this whole
      // column is zero.
      col[j - 1] = cov(cov_at(i, j) + 1) - s;
      if (col[j - 1] != 0.0f) zero_column = false;
    }
    if (e > 0.0f) {
      const float lii = std::sqrt(e);
      l[factor_at(n, i, i)] = lii;
      for (int j = i + 1; j <= n; ++j) l[factor_at(n, j, i)] = col[j - 1] / lii;
    } else if (e == 0.0f && zero_column) {
      for (int j = i; j <= n; ++j) l[factor_at(n, j, i)] = 0.0f;
    } else {
      return false;
    }
  }
  return std::all_of(l.begin(), l.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

void Multi_Normal_Deviate(int n, lib::Vector_View<const float> mean, lib::Vector_View<const float> cov,
                          lib::Vector_View<float> factor, bool first, lib::Vector_View<float> x, int& ier) {
  lib::Clear_Error(Random_Error_State);
  if (n <= 0) {
    lib::Set_Error(Random_Error_State, "Size Of Vector Is Non Positive");
    return;
  }
  // Formed in 64 bits: n = 65536 already needs 2147516416 elements, beyond int.
  const Index packed = static_cast<Index>(n) * (n + 1) / 2;
  if (mean.size() < n || x.size() < n || factor.size() < packed || (first && cov.size() < packed)) {
    lib::Set_Error(Random_Error_State, "Size Of Vector Exceeds The Array Extents");
    return;
  }
  if (first) {
    // Factored in a local copy so that a failure leaves the caller's factor intact.
    std::vector<float> l(static_cast<std::size_t>(packed));
    if (!factor_covariance(n, cov, l)) {
      ier = 1;
      return;
    }
    for (Index k = 0; k < packed; ++k) factor(static_cast<int>(k + 1)) = l[static_cast<std::size_t>(k)];
  }
  ier = 0;
  for (int j = 1; j <= n; ++j) x(j) = mean(j);
  for (int i = 1; i <= n; ++i) {
    const float z = support::leva_normal();
    // Adds column i of L times one normal, so x ends as mean + L z with covariance L L^T.
    for (int j = i; j <= n; ++j) x(j) += z * factor(static_cast<int>(factor_at(n, j, i) + 1));
  }
}

void Random_Permutation(lib::Vector_View<int> order, int n) {
  n = std::min(n, order.size());
  for (int i = 1; i <= n; ++i) order(i) = i;
  // Positions above i are final. With i = 4 and a draw of 0.6, j = 3 and entries 3 and 4 swap.
  for (int i = n; i >= 2; --i) {
    // In double: u i + 1 rounded in single precision could reach i + 1.
    const int j = std::min(static_cast<int>(static_cast<double>(uniform()) * i + 1.0), i);
    if (j < i) std::swap(order(j), order(i));
  }
}

}  // namespace deviates
