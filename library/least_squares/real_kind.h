// What the Levenberg-Marquardt engines need of their real type: the machine
// epsilon, the smallest normalised magnitude and the overflow-safe
// Euclidean norm. The library builds the engines for float; a program (a
// test) that instantiates them for another type specialises Real_Kind for it.
// Uses: array views and the norm of the general mathematics.
#pragma once
#include "library/core/views.h"
#include "library/math/array_utilities.h"

namespace qv::least_squares {

template <class T>
struct Real_Kind;

template <>
struct Real_Kind<float> {
  static constexpr float epsmch = 1.1920929e-7f;   // 2^-23
  static constexpr float dwarf = 1.17549435e-38f;  // 2^-126
  static float norm(int n, lib::Vector_View<const float> x) { return math::Scaled_Norm(n, x); }
};

}  // namespace qv::least_squares
