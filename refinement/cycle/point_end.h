// The point loop of a pattern through a pair of routines, and the end of a
// profile point shared by the time-of-flight and energy-dispersive sums: the
// background derivatives (interpolated refined
// points, the analytic series, the transformed point list, the additional
// profiles), the residual, the weight by the pattern's weighting scheme and
// the point's terms of the normal equations.
// Uses: the run tables and arrays, the reflections of each point and the
// background of a point, the run's stop box.
#pragma once
#include "refinement/cycle/cycle_driver.h"

namespace qv::cycle {

// The scattering vector of the distance-type background terms at abscissa x
// of pattern n, by its unit: 4 pi sin(theta)/lambda for degrees 2 theta,
// 2 pi Dtt1eff/t for time of flight, 2 pi E/Dtt1eff for energy.
float Background_Q(int n, float x);

// Adds the background derivatives of point i at abscissa x into DERIV. The
// interval of the interpolated points is remembered per pattern and moves
// over every background point below x (so an excluded region does not leave
// it behind); it restarts when i decreases.
void Add_Background_Derivatives(int i, int n, float x);

// The weight of point i of pattern n whose calculated intensity with
// background is yc; Iwg 1 rewrites VAR(i, n) from yc, at least one count.
// A weight that is not finite and positive is 0.
float Point_Weight(int i, int n, float yc);

// Everything after the Bragg sum Yb of point i: YC(i, n) = Yb; for a
// refinement (|Job| < 2) the background derivatives, the residual (left in
// Shape_Delta), the weight and VX, the upper triangle of RJAC. DERIV holds
// the point's Bragg derivatives on entry.
void Finish_Profile_Point(int i, int n, float x, float Yb);

// The point loop of one pattern through the pair r: every point not in an
// excluded region is visited; the reflections up to the last one that
// reaches it are prepared (each once, in order), then the point routine
// runs (for a point no reflection reaches, only with an analytic background).
void Run_Profile_Points(int n, Pattern_Routines r, bool& negative_gauss, bool& negative_lorentz);

}  // namespace qv::cycle
