// The observations of a fitting window, shared by both peak fitters: the
// points strictly inside the window with their variances, the pattern's own
// or, for a pattern without a sigma column in other units than counts, the
// counting variances of the gain its scatter shows (the noise model of the
// automatic detection, plotter/peak_detection/counting_noise.h), so that
// its fit reads a chi-square near 1 and the deviations of its counts; their
// chi-square, and the minimisation both fitters run.
// Uses: the pattern record, the detection's noise model, the fit state, the
// least-squares fits.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_record.h"
#include "library/least_squares/lm_fits.h"

namespace qv::peak_fitting {

// A stretch of the window that a peak occupies, left out of the scatter
// that measures the gain (the curvature of a peak's top is no noise).
struct Peak_Span {
  float lo = 0, hi = 0;
};

// Fit_Points from the points with x_lo < x < x_hi (both strict), in pattern
// order: Fit_X, Fit_Y, Fit_Sigma, w and m; Fit_Ycalc and Fit_Background
// zeroed. The variances are the pattern's (its sigmas squared when they
// are deviations), the observed values when it has none; when they are the
// observed values themselves (a file without a sigma column) and the
// points' scatter outside the spans gives a noise that rescales them
// (Noise_Rescales; all the points when fewer than 50 lie outside), they
// are the variances of that noise, kept in Fit_Points.noise (of gain 0
// otherwise). Points whose
// variance is not positive, or whose x, y or variance is not finite, are
// left out and counted in n_zero_variance. With `without_dropouts` (a job
// whose model the fit grows or prunes itself: one of the automatic
// detection, and for time of flight one started from the marks'
// estimates) the points that no count can give (a dead channel, a
// dropout: Dropout_Points on the variances taken) are left out as well,
// counted in n_dropouts; a user's own job fits every point.
void Select_Fit_Points(const diffraction_patterns::Diffraction_Pattern_Type& pattern, float x_lo, float x_hi,
                       const std::vector<Peak_Span>& peaks, bool without_dropouts = false);

// After a fit with the counting variances of a gain (noise_gain > 0): the
// gain measured again on the second differences of the residuals Fit_Y -
// Fit_Ycalc at every point (the model has taken out the peaks' curvature,
// which the scatter of the counts alone must avoid), and the variances,
// Fit_Sigma and w made with it. Returns k, by which the variances grew (1
// when nothing changed): the fit's unscaled deviations grow by sqrt(k) and
// its chi-square shrinks by k.
float Refine_Fit_Gain();

// The listing's lines on the points of the window Select_Fit_Points left
// out: those of variance 0 or less, and the dead channels; none when it
// took every point.
void Fit_Left_Out_Lines(std::vector<std::string>& lines);

// The listing's lines on the variances when Select_Fit_Points took a gain:
// its value and its relative deviation; none otherwise.
void Fit_Noise_Lines(std::vector<std::string>& lines);

// Profile `pattern`'s calculated values after a fit: at a point the fit
// took, its Fit_Ycalc; at a point strictly inside the window x_lo to x_hi
// that the fit left out (a variance of 0, a dead channel), the model there,
// `model_at`(x); at every other point its observed value.
void Store_Calculated_Profile(diffraction_patterns::Diffraction_Pattern_Type& pattern, float x_lo, float x_hi,
                              const std::function<float(float)>& model_at);

// The chi-square of Fit_Ycalc against the window's points: the weighted
// sum of squares, summed in double, over the points less n_free (at least
// 1).
float Window_Chi2(int n_free);

// The least-squares report of the fit just made (Report_LM_Fit on
// Fit_Points, Fit_Chi2, Fit_Conditions and Fit_Vector) appended to the
// listing, with the fitted points written to `fit_file` (LM_fit.xy beside
// the pattern); nothing without observations or free parameters. A
// fitted-points file that cannot be written leaves an older one as it was
// and the error box names it.
void Append_LM_Report(std::vector<std::string>& listing, const std::string& fit_file);

// Fit_Vector minimised by `model` over the window's points under
// Fit_Conditions, the chi-square in `chi2`; while it has not converged and
// the chi-square still moves by more than the tolerance, the user is asked
// whether to go on.
void Minimise_Asking_To_Go_On(const least_squares::LSQ_Model_Function& model, float& chi2,
                              least_squares::LSQ_Message& msg);

}  // namespace qv::peak_fitting
