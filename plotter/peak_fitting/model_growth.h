// The model of an automatic fit made from what its residuals show, as a
// careful user makes it by hand: the peaks the data do not show taken out,
// a peak added where the residual stands out as one, a background point
// added where the background line cannot follow the data. Each judgement
// is made on the residuals of a fit in deviations of the noise (the
// window's variances), so that it holds alike on counts, on patterns in
// other units and on patterns whose points were smoothed (their variances
// then carry the correlation, plotter/peak_detection/counting_noise.h).
// The fitters apply what these routines find to their tables and fit
// again.
// Uses: the fit state (the window's points and their model).
#pragma once
#include <vector>

#include "library/least_squares/lm_fits.h"
#include "plotter/peak_fitting/fit_state.h"

namespace qv::peak_fitting {

// An active peak of a fitted job: its position, area with its standard
// deviation, FWHM and Lorentzian fraction.
struct Growth_Peak {
  float position = 0, area = 0, area_sigma = 0, fwhm = 0, eta = 0.5f;
};

// The height of a pseudo-Voigt of that area, FWHM and mixing.
float Peak_Height(const Growth_Peak& p);

// The peaks (indices into `peaks`) that the data do not show: an area not
// above 0, a height under three deviations of the noise at its top (the
// window's variance at the nearest point), or a FWHM under the spacing of
// the window's points either side of its position (one or two points'
// noise, however high its top between them).
std::vector<int> Peaks_Not_Shown(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& points);

// A peak or a background point to add: where, and its start.
struct Model_Addition {
  float x = 0, height = 0, fwhm = 0;
};

// The FWHM the peaks near x have: the median of the five nearest whose area
// stands ten deviations out (of all when none does), 0 without peaks.
float Width_Near(const std::vector<Growth_Peak>& peaks, float x);

// The residual's significance as a peak at each window point: the amplitude
// of a pseudo-Voigt (mixing 0.5) of the FWHM of the peaks near the point
// (Width_Near) fitted to the residuals within 2 FWHM, weighted by the
// variances, and that amplitude over its deviation; each point's FWHM with
// them (0 where no peak width is known). One measure serves the searches
// below for as long as the model and its residuals stay.
struct Residual_Measure {
  std::vector<double> z, amp, width;
};
Residual_Measure Measure_Residual(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& points);

// Where the residual stands out as a peak (`measure`, Measure_Residual of
// `peaks` and `points`): a peak where the amplitude stands five of its
// deviations out, at the local maxima of its significance, the most
// significant first, none within 1.5 FWHM of another added or 0.3 FWHM of
// a fitted peak (beside a peak, what its shape leaves may be one more), nor
// within a FWHM of a place in `avoid` (where a peak was taken out before).
// At most `most`. A peak added that the fit leaves under three deviations
// of the noise is taken out again (Peaks_Not_Shown).
std::vector<Model_Addition> Peaks_In_Residual(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& points,
                                              const Residual_Measure& measure, int most,
                                              const std::vector<float>& avoid = {});

// Where the residual beside a peak may be a line the peak has taken in:
// the fit of a peak widens and moves it over a shoulder, and what the
// shoulder leaves of the residual stands less far out than the shoulder
// would once the peak is refitted. The places where `measure` (as for
// Peaks_In_Residual) stands three of its deviations out (not five), within
// 1.5 FWHM of a peak whose area stands ten deviations out, none within 0.3
// FWHM of a fitted peak nor a FWHM of a place in `avoid`; the most
// significant first. Each is for the fit to judge, one at a time.
std::vector<Model_Addition> Shoulders_In_Residual(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& points,
                                                  const Residual_Measure& measure, const std::vector<float>& avoid);


// The peaks (indices into `peaks`) that look like lines the fit has merged
// into one: of an area standing five deviations out, or a top standing
// five deviations of the noise at it (the window's at the nearest point),
// and a FWHM over twice the (upper) median FWHM of the five nearest other
// peaks of such an area; the broadest against its neighbours first, none
// within that width of a place in `tried`.
std::vector<int> Peaks_Too_Broad(const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& points,
                                 const std::vector<float>& tried);

// Pairs of neighbouring peaks that the data show as one: the sum of the two
// fitted peaks has no dip between them (a broadened line the detection read
// as two tops looks so, and so does a shoulder), both of an area and a FWHM
// above 0. The first index of each pair, the closest against the FWHM the
// peaks near them have first, none whose middle lies within that width of a
// place in `tried`.
std::vector<int> Peaks_Unresolved(const std::vector<Growth_Peak>& peaks, const std::vector<float>& tried);

// Where the background line between two of its points cannot follow the
// data: the amplitude of a hat between them (1 at the middle, 0 at the
// points) fitted to the residuals, weighted, standing five of its
// deviations out, on stretches of 8 FWHM at least. The point goes to the
// window point outside every peak's core (2 FWHM of its position) nearest
// the hat's middle within the middle half of the stretch, or where none is
// to the lowest point there (the valley, where the background shows best);
// its height is the background there plus the hat's amplitude at it. In order
// of position; at most one per stretch. `knots` are the background points'
// abscissae, ascending; the background under the points is
// points.Fit_Background.
std::vector<Model_Addition> Background_In_Residual(const std::vector<float>& knots,
                                                   const std::vector<Growth_Peak>& peaks,
                                                   const Fit_Points_Type& points);

// The points that a background line of points no farther apart than `gap`
// needs where the job's are farther apart: in each such stretch, evenly
// spaced, each at the window point outside every peak's core nearest its
// place within a quarter of the spacing (the lowest point there when none
// is), at the height of the straight line between the job's two points
// there.
std::vector<Model_Addition> Background_For_Gaps(const std::vector<float>& knot_x, const std::vector<float>& knot_y,
                                                const std::vector<Growth_Peak>& peaks, const Fit_Points_Type& points,
                                                float gap);

// What a step of the growth gives back when it does not lower the sum of
// squares: the job, its points (their model, and the noise the residuals
// told) and the fit's results.
struct Growth_Snapshot {
  plot_state::Peak_Mark_Table_Type table;
  plot_state::Background_Point_List_Type points;
  least_squares::LSQ_Parameters_Type vector;
  Fit_Points_Type fit_points;
  float chi2 = 0;
  bool reached = false;
  least_squares::LSQ_Message msg;
};

// The weighted sum of squares of the points' residuals about `ycalc` (one
// value a point), by their weights w: what a step of the growth is judged by.
double Weighted_Squares(const Fit_Points_Type& points, const std::vector<float>& ycalc);

}  // namespace qv::peak_fitting
