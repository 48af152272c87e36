// Zeveno, the time-of-flight peak fitter: back-to-back exponentials
// convoluted with a pseudo-Voigt on a piecewise-linear background, the
// Gaussian variance following s2 = Sig-2 d⁴ + Sig-1 d² + Sig-0 with
// d = position / D2tof; minimised by LM_Der with analytic derivatives.
// Uses: the fit state, the plot state's tables and profile list, the peak
// shapes, the least-squares fits and reports, the plot engine, the
// library's message boxes.
#pragma once
#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::peak_fitting {

// The smallest chi-square printed by the time-of-flight model; the
// constant-wavelength model keeps Best_Chi2.
inline float Iteration_Best_Chi2 = 1e30f;

// One fit of the job with the vector of the time-of-flight dialog; outputs
// and failures as Fit_CW_Peaks: the listing stem_pf.out, the final report,
// the copy-back, profile 1's calculated values and a new peak file that
// never replaces an older one, each beside the pattern. A job whose peaks
// cannot start (no width, no area, outside the window) is refused before
// the minimiser runs; a fit whose values no sound fit gives, or whose
// residual runs to one side over a wide range, ends on a Warning box that
// says so, a sound one on the Information box.
void Fit_TOF_Peaks(plot_state::Profile_Info_Type& info, plot_state::Diffraction_Pattern_Type& pattern, int& status);

void Model_TOF_Peaks(int m, int n, lib::Vector_View<const float> x, lib::Vector_View<float> fvec,
                     lib::Matrix_View<float> fjac, int& iflag);

// The model at observation i (start at 1: it refreshes the per-peak values
// and the Lorentzian switch there); with `derivs` every ∂y/∂v_j goes to
// v.derivatives. The position derivative carries the variance law's
// dependence on the position.
float TOF_Profile_Kernel(int i, float x, least_squares::LSQ_Parameters_Type& v, bool derivs);

// The whole FWHM and the top of the unit-area peak of rise alpha, decay
// beta, Gaussian FWHM h and Lorentzian fraction eta (the Lorentzian part on
// when |eta| > 1e-5), found on the shape itself: zeros when the shape gives
// nothing (a parameter not positive).
struct TOF_Shape {
  float fwhm = 0, top = 0;
};
TOF_Shape TOF_Peak_Shape(float alpha, float beta, float h, float eta);

// "Global-alpha" ... "Global-eta", "background_<i>", and per active peak k
// "TOF___Pos_<k>", "Intensity_<k>", "Shf_Sigma_<k>", "Shf_Alpha_<k>",
// "Shf__Beta_<k>", "Shf___Eta_<k>"; every other name blank, codes not
// free-parameter numbers.
void Set_TOF_Parameter_Names(int n_background, int n_active);

// Fit_Vector from the tables in the time-of-flight order.
void Fill_TOF_Fit_Vector();

}  // namespace qv::peak_fitting
