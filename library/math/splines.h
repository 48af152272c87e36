// Cubic-spline interpolation of tabulated single-precision data, the slope of
// such data through its spline, and a fixed seven-point smoothing of a
// profile.
// Uses: array views.
//
// A spline is the triple (x, y, y2) of n points: abscissas x strictly
// increasing, ordinates y and the second derivatives y2 at the knots. Only the
// first n elements of each view are used.
#pragma once
#include "library/core/views.h"

namespace qv::math {

// Slopes above this select the natural end condition (y2 = 0 at that end).
constexpr float Spline_Natural_Slope = 1.0e30f;

// Second derivatives of the cubic spline through (x, y) with the given end
// slopes s1 at x(1) and sn at x(n).
// With n < 2, or abscissas that are not strictly increasing (an empty
// interval would divide by zero), y2(1..n) is set to zero: the spline
// degenerates to the broken line through the points.
void Spline_Second_Derivatives(lib::Vector_View<const float> x, lib::Vector_View<const float> y, int n,
                               float s1, float sn, lib::Vector_View<float> y2);
// The same with the end slopes of the first and last intervals.
void Spline_Second_Derivatives_Auto(lib::Vector_View<const float> x, lib::Vector_View<const float> y,
                                    int n, lib::Vector_View<float> y2);

// Value at xv of the spline, found by bisection; outside [x(1), x(n)] the
// cubic of the first or last interval extrapolates. n < 1 gives 0, n = 1 gives
// y(1), and an empty bracketing interval (a repeated abscissa) gives y(klo).
void Spline_Interpolate(lib::Vector_View<const float> x, lib::Vector_View<const float> y,
                        lib::Vector_View<const float> y2, int n, float xv, float& yv);

// Slope at every knot: the spline's central difference over the knot's own
// interval width (the last knot reuses the previous width). With n < 2 or
// abscissas not strictly increasing, dy(1..n) is set to zero.
void Spline_First_Derivative(lib::Vector_View<const float> x, lib::Vector_View<const float> y, int n,
                             lib::Vector_View<const float> y2, lib::Vector_View<float> dy);

// `passes` passes of the seven-point smoothing (weights 1, 5, 10, 0, 10, 5, 1
// over 32; dedicated end formulas for the three points at each end). The
// result replaces p, or goes to q with p unchanged. Fewer than 1 pass does
// nothing. Fewer than 6 points are too few for the end formulas: the profile
// is then left (copied to q) unchanged.
void Smooth_Profile_Points(lib::Vector_View<float> p, int n, int passes);
void Smooth_Profile_Points(lib::Vector_View<const float> p, int n, int passes, lib::Vector_View<float> q);

}  // namespace math
