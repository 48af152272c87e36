// Real_Kind for double, so that a test can build the engines in double
// precision beside MINPACK's own: machine epsilon 2^-52, smallest normal
// 2^-1022, and the Euclidean norm by MINPACK's three-range scheme with the
// constants of its enorm (the same for both precisions there).
#pragma once
#include <cmath>

#include "library/core/views.h"
#include "library/least_squares/real_kind.h"

namespace qv::least_squares {

template <>
struct Real_Kind<double> {
  static constexpr double epsmch = 2.22044604926e-16;
  static constexpr double dwarf = 2.22507385852e-308;
  static double norm(int n, lib::Vector_View<const double> x) {
    if (n <= 0) return 0.0;
    constexpr double rdwarf = 3.834e-20, rgiant = 1.304e19;
    double s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
    const double agiant = rgiant / static_cast<double>(n);
    for (int i = 1; i <= n; ++i) {
      const double xabs = std::fabs(x(i));
      if (xabs > rdwarf && xabs < agiant) {
        s2 = s2 + xabs * xabs;
      } else if (xabs > rdwarf) {
        if (xabs > x1max) {
          const double r = x1max / xabs;
          s1 = 1.0 + s1 * (r * r);
          x1max = xabs;
        } else {
          const double r = xabs / x1max;
          s1 = s1 + r * r;
        }
      } else if (xabs > x3max) {
        const double r = x3max / xabs;
        s3 = 1.0 + s3 * (r * r);
        x3max = xabs;
      } else if (xabs != 0.0) {
        const double r = xabs / x3max;
        s3 = s3 + r * r;
      }
    }
    if (s1 != 0.0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != 0.0) {
      if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
      return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
    }
    return x3max * std::sqrt(s3);
  }
};

}  // namespace qv::least_squares
