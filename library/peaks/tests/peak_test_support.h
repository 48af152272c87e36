// Shared by the peak-shape tests: the scale of each reference column within
// one peak, and Simpson's rule for the areas.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>

#include "library/core/tests/reference_data.h"

namespace qv::peak_test {

// The largest |value| of N columns, from column `first` on, over the rows of
// one peak (the rows sharing columns 1..K): what an error in a column is
// judged against, so that values near a zero of the column are not judged
// against themselves.
template <std::size_t K, std::size_t N>
class Peak_Scales {
 public:
  Peak_Scales(const test_data::Block& t, int first) : t_(t) {
    for (int i = 1; i <= t.rows; ++i) {
      auto& s = scales_[key(i)];
      for (std::size_t j = 0; j < N; ++j)
        s[j] = std::max(s[j], std::fabs(t(i, first + static_cast<int>(j))));
    }
  }
  // The scales of the peak that row i belongs to.
  const std::array<double, N>& operator()(int i) const { return scales_.at(key(i)); }

 private:
  std::array<double, K> key(int i) const {
    std::array<double, K> k;
    for (std::size_t c = 0; c < K; ++c) k[c] = t_(i, static_cast<int>(c) + 1);
    return k;
  }
  const test_data::Block& t_;
  std::map<std::array<double, K>, std::array<double, N>> scales_;
};

// Simpson's rule over [a, b] with n (even) intervals.
template <class F>
double simpson(F f, double a, double b, int n) {
  const double h = (b - a) / n;
  double s = f(a) + f(b);
  for (int i = 1; i < n; ++i) s += f(a + i * h) * (i % 2 ? 4 : 2);
  return s * h / 3;
}

}  // namespace peak_test
