// Numerical convolution of two profile functions by the split-radix
// transform, returned as a profile of unit area sampled on a grid. No program
// of the suite calls these; they belong to the library's interface.
// Uses: the split-radix transform and the array views.
#pragma once
#include <vector>

#include "library/core/views.h"

namespace qv::fft {

// A profile: value at abscissa x for the parameter vector `par`, which is
// passed unchanged at every call.
using Profile_Function = float (*)(float x, lib::Vector_View<const float> par);

// n grid points x(i) = low + i*(high - low)/(n - 1), i = 0..n-1.
struct Sampling_Interval {
  int n = 0;
  float low = 0.0f;
  float high = 0.0f;
};

// (f(c + .) * g)(x(i)) at the n grid points, c = (low + high)/2 the
// interval's midpoint, as a circular convolution (mass pushed past one end
// comes back at the other), scaled to unit area: step * sum = 1. At every
// abscissa f is called before g.
// Refused (empty result): n not a power of two from 2 to 2^20, or an area
// that is not finite and positive (for instance high == low, or f or g
// zero or non-finite on the grid).
std::vector<float> Convolve_On_Grid(Profile_Function f, lib::Vector_View<const float> f_par, Profile_Function g,
                                    lib::Vector_View<const float> g_par, const Sampling_Interval& interval);

// (f * g) at np points equally spaced from -d to +d, d = f_par(1)*wd, with f
// used as a kernel centred on 0, scaled to unit area. It is computed on the
// b-point grid from -d to +d, b the smallest power of two of at least
// max(np, 2) (at most 2^20), and interpolated linearly onto the np points
// when np != b; np = 1 gives the value at +d. At every abscissa f is called
// before g.
// Refused (empty result): np < 1, an empty f_par, or an area that is not
// finite and positive (for instance d = 0).
std::vector<float> Convolve_Peak_Shapes(Profile_Function f, lib::Vector_View<const float> f_par, Profile_Function g,
                                        lib::Vector_View<const float> g_par, float wd, int np);

}  // namespace qv::fft
