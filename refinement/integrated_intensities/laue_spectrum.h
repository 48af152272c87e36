// The wavelength-dependent factors of a Laue pattern: the exponential of a
// Chebyshev series and the plain series over the pattern's wavelength
// range, both vanishing terms at Lambda_norm, and the linear interpolation
// in the tabulated incident spectrum with the refined-parameter numbers and
// weights of its two bracketing points.
// Uses: the run tables (the pattern's Laue items, its global parameters,
// the tabulated wavelengths), Bisect_Locate.
#pragma once
#include <span>

namespace qv::integrated_intensities {

// The terms t(i) = T_i(x) - T_i(x0), i = 1..t.size(), of pattern n at
// wavelength lambda: x = 2 (lambda - m) / w, x0 the same of Lambda_norm,
// m the middle and w the width of [Lambda_min, Lambda_max]. x and x0 are
// held to [-1, 1]; a range of no width gives every term 0.
void Chebyshev_Terms(int n, float lambda, std::span<float> t);

// f = exp(-S), S = sum c(i) t(i) over the first N coefficients; d (when
// given, N entries) receives df/dc(i) = -t(i) f. N < 1: f = 1, d untouched.
void Chebyshev_Spectrum(int n, float lambda, int N, std::span<const float> c, float& f, float* d = nullptr);
// f = S; d(i) = t(i). N < 1: f = 0, d untouched.
void Chebyshev_Series(int n, float lambda, int N, std::span<const float> c, float& f, float* d = nullptr);

// The interval of the tabulated spectrum of pattern n that holds lambda:
// point i (1..N-1) and the fraction r of the way to point i+1 (r = 1 at the
// last wavelength); false outside the table.
bool Locate_Spectrum_Table(int n, float lambda, int& i, float& r);
// The end point of the tabulated spectrum of pattern n nearer to a
// wavelength outside it: 1 below the first wavelength, N beyond the last;
// 0 inside the table, without a table (fewer than two points) or for a
// wavelength that is not a number.
int Nearest_Spectrum_Point(int n, float lambda);
// The tabulated spectrum of pattern n (Inc_Spect points, the wavelengths
// of Histogram_Wavelengths, the fluxes in global slots 41..): inside the
// table f is the linear interpolation, p1, p2 the refined-parameter
// numbers of the two points (0 when fixed, with weight 0) and w1 = 1 - r,
// w2 = r their weights; at the last wavelength the last point alone.
// Outside the table (or with no table) f = 1 and found = false.
void Incident_Spectrum_Interpolate(int n, float lambda, float& f, int& p1, float& w1, int& p2, float& w2,
                                   bool& found);

// The flux of the histogram file of pattern n (Inc_Spect 2: the
// wavelengths of Histogram_Wavelengths, the fluxes in the pattern's column
// of BK), linear between points; at or below the first wavelength the first
// flux, at or beyond the last the last flux. 1 without a histogram.
float Histogram_Flux(int n, float lambda);

}  // namespace qv::integrated_intensities
