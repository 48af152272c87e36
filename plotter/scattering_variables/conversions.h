// The conversions of one profile between the scattering variables: 2theta
// and time of flight to and from d-spacing, d to and from Q = 2 pi / d and
// s = 1 / d. The points, the reflection positions and the excluded regions
// of the profile are converted together.
// Uses: the profile records of the plotter, the degree functions of
// library/math, the library's message boxes.
//
// The constants come from the profile's own wave block whatever its
// scat_var: wave(1) is lambda1 (2theta) or dtt1 (TOF), wave(2) is dtt2.
// Every value is single precision; the divisions by 2 pi are made in
// double precision and stored as single.
//
// The points are x(1..npts); the conversions that reverse the order keep d,
// Q and s increasing along the arrays, and every point array the profile
// holds (y, y_calc, sigma, y_back, status, n_contrib) is reordered with x,
// so that a value stays on its point. After the points the ranges are
// recomputed (Update_Profile_Ranges).
//
// None of the routines fails: a value that no formula can serve (a zero d
// on its way to Q or s, a negative radicand of the TOF root) is looked for
// first by Check_Conversion_Values, which the callers run before touching
// any profile.
#pragma once
#include <span>
#include <string>

#include "plotter/plot_state/profile_list.h"

namespace qv::scattering_variables {

using plot_state::Diffraction_Pattern_Type;
using plot_state::Profile_Info_Type;

// 2 pi as the conversions use it.
constexpr double Two_Pi = 6.283185307179586;

enum class Conversion_Step {
  TwoTheta_To_D, D_To_TwoTheta, TOF_To_D, D_To_TOF, D_To_Q, Q_To_D, D_To_S, S_To_D, S_To_Q, Q_To_S,
};

// The values of one step for one number.
float TwoTheta_Value_To_D(float two_theta, float lambda);  // lambda / (2 sin(2theta / 2))
float D_Value_To_TwoTheta(float d, float lambda);          // 2 asin(lambda / 2d), 180 for d < lambda / 2
// The root of t = dtt1 d + dtt2 d^2 that is positive, taken without
// cancellation (the smaller root from the product of the two). When the
// dtt2 term changes d by less than a part in 1e7 (|dtt2| <= 1e-6, or
// |S t| <= 1e-8 with S = dtt2 / dtt1^2), d = t / dtt1.
float TOF_Value_To_D(float t, float dtt1, float dtt2);
float D_Value_To_TOF(float d, float dtt1, float dtt2);  // d (dtt2 d + dtt1)
float Step_Value(Conversion_Step step, float v, float c1, float c2);

// Reverses x(1..npts) and every other point array the profile holds.
void Reverse_Profile_Points(Diffraction_Pattern_Type& pattern);
// xmin, xmax over x(1..npts) and ymin, ymax over y(1..npts); without
// points the minima are 3.4028235e38 and the maxima -3.4028235e38.
void Update_Profile_Ranges(Diffraction_Pattern_Type& pattern);

// 2theta -> d, reversed. A point of 2theta <= 0 takes the value of the
// point after it; the last point, the value of the nearest point before it
// with 2theta > 0. Excluded regions are visited from the last: one with a
// limit <= 0 is deleted, after the error box "The excluded region No. nnn
// of / <file> contains an invalid value. / This excluded region will be
// deleted"; the others become d(high) .. d(low).
void TwoTheta_To_D(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
void D_To_TwoTheta(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
// Not reversed; the regions keep their limits in place and are deleted as
// in TwoTheta_To_D.
void TOF_To_D(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
void D_To_TOF(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
void D_To_Q(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
void Q_To_D(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
void D_To_S(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
void S_To_D(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
void S_To_Q(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
void Q_To_S(Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);
void Apply_Step(Conversion_Step step, Diffraction_Pattern_Type& pattern, Profile_Info_Type& info);

// True when every point, reflection position and excluded limit of the
// profile comes out of the steps as a finite number (the points of 2theta
// <= 0 and the regions that TwoTheta_To_D or TOF_To_D delete are passed
// over, as the steps treat them). Otherwise false with the message
//   "Conversion to <target> not possible for <file>:" CR
//   "point 3 (x = 0.0000) gives no finite value"
// ("reflection n", "excluded region n"), or, for a 2theta profile without
// any point above 0, "... no point with 2theta > 0".
bool Check_Conversion_Values(const Diffraction_Pattern_Type& pattern, const Profile_Info_Type& info,
                             std::span<const Conversion_Step> steps, std::string_view target,
                             std::string& message);

}  // namespace qv::scattering_variables
