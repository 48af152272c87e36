// VODOZ, the constant-wavelength peak fitter: the observations strictly
// inside the fitting window, a background interpolated linearly between the
// background points, and asymmetric pseudo-Voigt peaks with an optional
// Kα2 companion whose widths follow H = Z/cos θ + sqrt((U t + V) t + W) + ΔH
// (t = tan θ) and whose mixing follows η = X·2θ + Eta0 + Δη; minimised by
// LM_Der with analytic derivatives.
// Uses: the fit state, the plot state's tables and profile list, the peak
// shapes, the least-squares fits and reports, the plot engine, the
// library's message boxes.
#pragma once
#include <optional>

#include "library/core/views.h"
#include "library/least_squares/lsq_types.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::peak_fitting {

// One fit of the job in plot_state::Peak_Mark_Table with the vector that
// the dialog built in Fit_Vector. `info` names the outputs (its directory
// and file name without extension): the listing code_pf.out, the new peak
// file (Write_CW_PIK_File) and profile 1's calculated values. status 1 when
// the window holds no usable observation; a fit whose chi-square is not
// finite ends with an error box, status 1, and the tables and the vector as
// they were before it. Points whose variance is not positive (or that are
// not finite) are left out and counted in the listing. A job started from
// the marks' estimates (Shapes_From_Estimates) has the widths and mixings
// that the data do not fix held at the trend of the peaks whose own they
// fix, and is fitted again; the box and the listing name each peak so held,
// and its flags in the job stay 0.
void Fit_CW_Peaks(plot_state::Profile_Info_Type& info, plot_state::Diffraction_Pattern_Type& pattern, int& status);

// The model of LM_Der over Fit_Points: iflag 1 residuals (y - yc)/σ, 2 the
// Jacobian -∂yc/∂x_j/σ of the free entries. The chi-square is divided by
// max(1, m - n).
void Model_CW_Peaks(int m, int n, lib::Vector_View<const float> x, lib::Vector_View<float> fvec,
                    lib::Matrix_View<float> fjac, int& iflag);

// The model at observation i (1-based; the per-peak quantities are made
// again at i = 1, so sweeps start there) and abscissa x, with the vector
// `v`; stores the background in Fit_Points.Fit_Background(i) when the
// observation exists. Within 40 FWHM of a peak its full shape is taken;
// beyond, its Lorentzian tail (the Gaussian is nil there), so that the model
// has no step where a peak's reach ends. With `derivs` the derivative slots of v.derivatives
// (all np of them) receive ∂yc/∂v_j; the position derivative carries the
// width and mixing laws' dependence on the position. `peaks_only` receives
// the peak sum without background. `wanted`, when given, holds one entry
// for each of the np slots: only those slots whose entry is not 0 are asked,
// and the others may be left 0 (the values of a peak whose slots and every
// global slot are not asked are then kept from one sweep to the next while
// its inputs stay as they were).
float CW_Profile_Kernel(int i, float x, least_squares::LSQ_Parameters_Type& v, bool derivs,
                        float* peaks_only = nullptr, const std::int16_t* wanted = nullptr);

// After CW_Profile_Kernel at i = 1 with the vector `v` (which sets the
// peaks up), whether the points 2..m may be evaluated side by side, each
// thread with a vector of its own holding v's values: then each point
// writes only what is its own (its background, its held values). The
// asymmetric shape's evaluations share the set-up of each line, and are
// not.
bool CW_Points_Shareable(int m, const least_squares::LSQ_Parameters_Type& v);

// The minimiser's own variables for the refined widths and mixings: from
// CW_Direct_Start to CW_Direct_End the width-shift entry of an active peak
// whose code is not 0 holds ln H (H its whole FWHM, which then stays
// positive) and its eta-shift entry the angle u of η = (1 + sin u)/2 (which
// then stays in [0, 1]); the kernel reads them so and gives the derivatives
// by them. CW_Direct_End puts ΔH and Δη back from the values (and their
// standard deviations through dH/du and dη/du). A refined position's entry
// holds its shift from where the fit started, and CW_Direct_End adds the
// start back: the minimiser's test of convergence weighs a step against the
// size of its variables, and the absolute angles of the positions made that
// size so large that a step of the weak peaks passed for none (a fit read
// as converged where it had not moved). A width whose start is not
// positive stays a plain shift. Outside a fit every entry is a plain shift;
// a mixing that the law carries outside [0, 1] is used at the bound, with a
// slope 0 there.
void CW_Direct_Start(least_squares::LSQ_Parameters_Type& v);
void CW_Direct_End(least_squares::LSQ_Parameters_Type& v);

// The width law Z/cos θ + sqrt((U t + V) t + W) at 2θ = pos (degrees), 0 for
// the root of a negative sum.
float CW_Width_Law(float pos, float U, float V, float W, float Z);

// Per active peak k (1-based), from the last kernel sweep: Kα1 intensity,
// width and mixing; Kα2 position, intensity, width and mixing; Kα1 position.
struct CW_Peak_Values {
  float I1, H, eta, pos2, I2, H2, eta2, pos;
};
CW_Peak_Values CW_Peak(int k);

}  // namespace qv::peak_fitting
