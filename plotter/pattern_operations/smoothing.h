// The smoothing of profiles: the five-point filter, the Fourier window
// filter and the derivative peak detector built on the five-point filter.
// The two commands of the Calculations menu that apply the filters
// (Smooth_Polynomial, Smooth_Fourier) are declared with the other commands
// in profile_operations.h.
// Uses: the packed real transform of library/fft, array views, the profile
// list and the selected-peak table of the plotter.
//
// Intensities are single precision throughout. A value that is not finite
// passes through both filters; it reaches only the points whose formula
// takes it (for the Fourier filter that is every point of the profile).
#pragma once
#include <string>

#include "library/core/views.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::pattern_operations {

// The five-point smoothing filter of y(1..n), any stride, in place:
// t(i) = (-3 y(i-2) + 12 y(i-1) + 17 y(i) + 12 y(i+1) - 3 y(i+2)) / 35 for
// i = 3..n-2, from the values y holds before the call; the two values at
// each end keep theirs, and with n < 5 nothing changes. Polynomials of
// degree 3 or less in the index pass unchanged.
void Smooth_SG5(lib::Vector_View<float> y);

// The Fourier window filter of y(1..n) in place, window pts >= 1 (points):
// m the first power of two, at least 2, not below int(2n + 2 pts) in single
// precision, L = m/2; the first L values (zeros behind the n data) are
// transformed by fft::Real_FFT, the zero-frequency term divided by L,
// frequency j multiplied by the running factor max(0, (1 - j^2 (pts/m)^2)/L)
// (and set to 0 once the factor has fallen to 1e-8 or below), the term of
// the highest frequency by max(0, (1 - pts^2/4)/L), and transformed back;
// y(i) = 2 w(i) for i = 2..n-1, then y(1) = y(2) and y(n) = y(n-1). A sine
// of k cycles per L points comes out scaled by max(0, 1 - (k pts/2L)^2).
// With n = 1 (or less) y is unchanged; with n = 2 both values become the
// second one. A window that is not finite, or a length beyond 2^30 points,
// leaves y unchanged.
void Fourier_Smoothing_Filter(lib::Vector_View<float> y, int n, float pts);

// Appends the peaks of the pattern between xmin and xmax to
// Selected_Peak_List: the intensities smoothed twice by Smooth_SG5, their
// five-point derivative d(i) = (8 (s(i+1) - s(i-1)) + s(i-2) - s(i+2))/12,
// and a peak at every h with d(h) > 0, d(h+1) <= 0 and
// S - 2.5 (s(h-2) + s(h+2)) > sqrt(S), S the sum of s(h-2..h+2); the entry
// takes x(h+1), y(h+1) when the raw intensities rise from h to h+1 and fall
// to h+2, else x(h), y(h); its background keeps what the slot held. h runs
// from b+3 to c-3 (b the first point at or above xmin, c the last at or
// below xmax), so that every derivative it reads was computed. The list is
// not emptied first. status 0 on completion; -1 with "Zone of peak
// detection out of range" (the window outside the pattern), "Number of
// points < 10" (fewer than ten points in the window) or "Max num. peaks"
// (the list full; the peaks added before stay).
void Detect_Peaks_Derivative(const plot_state::Diffraction_Pattern_Type& pattern, float xmin, float xmax, int& status,
                             std::string& message);

}  // namespace qv::pattern_operations
