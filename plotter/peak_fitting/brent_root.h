// Brent's root finder (inverse quadratic interpolation with bisection
// steps) and the two equations that split a pseudo-Voigt's FWHM H and
// mixing η into the Gaussian and Lorentzian widths of the
// Thompson-Cox-Hastings approximation (J. Appl. Cryst. 20 (1987) 79).
// Uses: nothing beyond the standard library.
#pragma once
#include <functional>

namespace qv::peak_fitting {

// `bracketed` is true when f(x1) and f(x2) differ in sign or one is 0; the
// iteration runs in any case. Stops when half the bracket is below
// 2·3e-8·|b| + tol/2 or |f(b)| < 3e-8, or after 100 evaluations, and
// returns the last estimate b.
double Brent_Root(const std::function<double(double)>& f, double x1, double x2, double tol, bool& bracketed);

// 1.36603 q - 0.47719 q² + 0.11116 q³ - eta: its root in [0, 1] is the
// Lorentzian fraction q = HL / H.
double Eta_Ratio_Equation(double q, double eta);
// (HG⁵ + 2.69269 HG⁴ HL + 2.42843 HG³ HL² + 4.47163 HG² HL³ + 0.07842 HG HL⁴
// + HL⁵)^(1/5) - h.
double TCH_Width_Equation(double hg, double hl, double h);

}  // namespace qv::peak_fitting
