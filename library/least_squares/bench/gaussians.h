// The synthetic profile of the benchmarks: K Gaussians over m points of
// [0, 100], their exact sum as the observations, and a perturbed start. The
// same numbers are made by compare_minpack.py.
#pragma once
#include <cmath>
#include <vector>

namespace qv::least_squares::bench {

struct Gaussians {
  int m, k;
  std::vector<double> x, y, truth, start;  // parameters: height, centre, width of each peak
  Gaussians(int m_, int k_) : m(m_), k(k_), x(m_), y(m_, 0.0), truth(3 * k_), start(3 * k_) {
    for (int i = 0; i < m; ++i) x[i] = 100.0 * (i + 0.5) / m;
    for (int j = 0; j < k; ++j) {
      const double h = 100.0 + 50.0 * std::sin(1.3 * (j + 1)), c = 100.0 * (j + 0.5) / k,
                   s = 0.25 * (100.0 / k) * (1.0 + 0.2 * std::sin(j + 1.0));
      truth[3 * j] = h, truth[3 * j + 1] = c, truth[3 * j + 2] = s;
      start[3 * j] = 1.1 * h, start[3 * j + 1] = c + 0.1 * s, start[3 * j + 2] = 0.9 * s;
      for (int i = 0; i < m; ++i) {
        const double u = (x[i] - c) / s;
        y[i] += h * std::exp(-0.5 * u * u);
      }
    }
  }
};

}  // namespace qv::least_squares::bench
