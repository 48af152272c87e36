// Automatic detection of the background points and the peaks of a pattern
// inside an abscissa window, by a derivative analysis on a copy resampled at
// half the mean step: background points at flat segment minima, peaks at
// the downward zero crossings of the first derivative, shoulders at the
// derivative's extrema on a flank; the peaks then cleaned against the
// background and, for K-alpha doublets, against their K-alpha2 companions.
// Heights are judged in units of the counting noise of the background and
// distances in units of the local peak width, so that the same conditions
// hold on a pattern of 20 counts or of 20,000 and on fine or coarse steps.
// Every successful run writes "background.xy" (background mode) or
// "peak.aps" (peak modes) into Detection_Files_Folder.
// Uses: the pattern record, the splines and smoothing of library/math, the
// detection conditions, the exchange sort of the plotter's point tables,
// the run time's units and edit formats.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "platform/runtime/fixed_text.h"

namespace qv::peak_detection {

// The folder that "background.xy" and "peak.aps" go into: the callers set
// the folder of the pattern file, so that they lie beside it; blank, the
// working directory. A file that cannot be written there fails the run
// with its message, which names the path when a folder is set, and an
// older file stays as it was.
inline std::string Detection_Files_Folder;

// Set by a failed run with its message; cleared at the start of each run.
inline bool Detection_Error = false;
inline runtime::Fixed_Text<300> Detection_Message;

// Owned by the caller. Background mode fills positions and values; the peak
// modes fill all three (positions ascending). A failed run leaves it as it
// was. The arrays hold exactly `count` elements.
struct Detection_Result {
  int count = 0;
  std::vector<float> positions;
  std::vector<float> values;
  std::vector<float> backgrounds;
};

// The tables of one run. The peak tables grow with what is found, so a
// pattern that gives more peaks and shoulders than window points keeps them
// all. Freed at the start of each run and after each peak run; after a
// background run the background tables stay until the next run.
struct Detection_Tables {
  int n_background = 0;
  std::vector<float> background_x, background_y;  // capacity floor(sqrt(N))
  // The counting noise (standard deviation of one point) of the background
  // at each background point.
  std::vector<float> background_sigma;
  // Per window point: 1 when a background point's segment kept it as
  // background (not standing on a peak), what the noise is measured on.
  std::vector<char> background_use;
  // Per background point: 0, or the half window in points of the mean that
  // gave a valley point its height.
  std::vector<int> background_window;
  // The FWHM measured on the strong tops, by abscissa (ascending): what
  // Local_Width reads.
  std::vector<float> width_x, width_w;
  float fallback_width = 0;  // when no top was strong enough to measure
  std::vector<float> peak_x, peak_y;
  std::vector<float> peak_background;
  // Per peak: its height above the background measured over its width, and
  // the noise of the background under it.
  std::vector<float> peak_height, peak_sigma;
  // The shapes of the strong tops of the last peak search (a Gaussian and a
  // Lorentzian amplitude of a common FWHM at a position): a shoulder is
  // looked for beside them.
  struct Shape {
    float p = 0, w = 0, g = 0, l = 0;
  };
  std::vector<Shape> shapes;  // in order of position
  float shape_reach = 0;      // the farthest any of them reaches
  // The sum of the shapes' tails at x (from 3 FWHM out, in full from 5),
  // but those at the positions in `but`.
  float shapes_at(float x, std::initializer_list<float> but = {}) const;
  void clear();
};
inline Detection_Tables Detection_Work;

// Mode: "background", "satellites" (the peaks of observed - calculated +
// background, negatives set to 0) or any other text (the observed
// profile); trailing blanks are ignored. Background points and peaks are
// found together: the background points are taken again outside the
// extents of the peaks found on the first ones (Peak_Extent), so that none
// lies on a peak or its tail, in background mode too.
void Detect_Background_Peaks(const diffraction_patterns::Diffraction_Pattern_Type& pattern, float xmin,
                             float xmax, std::string_view mode, Detection_Result& result);

// The derivatives of the detection on the window (xw, yw: N points, abscissae increasing): the
// grid xg, yg of M = 2N - 1 points at half the mean step through the
// window's spline, its spline second derivatives d2 (M points), and the
// first derivative dy of its first n = M - 1 points, smoothed `passes`
// times (Detection_Settings.Iterations when negative). False (nothing
// usable) when the grid does not increase or a value is not finite.
bool Window_Derivatives(const std::vector<float>& xw, const std::vector<float>& yw, std::vector<float>& xg,
                        std::vector<float>& yg, std::vector<float>& d2, std::vector<float>& dy, int passes = -1);

// The steps, on 1-based views of the window (xw, yw: N points) and of the
// resampled grid (xg, yg, d2: at least n + 1 points; dy: n points).

// What the background points may not use: the window points inside a
// peak's extent (`excluded`, N flags, or empty), and the window's variances
// (N values, or empty: the noise is then measured from the scatter of the
// points). `valleys` (N flags, or empty) marks the points where the extents
// of a peak on either side meet, outside every peak's core (Peak_Reach): a
// segment with no point outside the extents (a dense stretch, where the
// tails of neighbours overlap) takes its valley instead, the point so
// marked where the mean of the counts over a local FWHM is lowest, at that
// mean; `half_widths` (N values) gives the half window of that mean in
// points. A stretch on the tail of one strong peak has no valley.
// `peaks_model` (N values, or empty) is the sum of the peaks' modelled
// profiles at each point and `cores` (N flags) marks the points inside a
// peak's core: where the window's end lies inside a peak's extent, its
// level is the counts less the model (below).
struct Background_Options {
  const std::vector<char>* excluded = nullptr;
  const std::vector<float>* variances = nullptr;
  const std::vector<char>* valleys = nullptr;
  const std::vector<int>* half_widths = nullptr;
  const std::vector<float>* peaks_model = nullptr;
  const std::vector<char>* cores = nullptr;
};
// `count` holds the number of segments on entry and the points found on
// return; they go to Detection_Work's background tables. A segment's point
// is its lowest free point whose derivative is flat: it spreads less than
// bkg_threshold times the largest two-step change of the derivative,
// clamped to three to six times the change the noise gives there. Its
// height is the straight line through the segment's free points, fitted
// again without those standing more than 2.5 deviations above it until it
// stays, at that abscissa, and its noise the deviation of those points.
// The first and the last segment take the kept point nearest the window's
// end; when none of their points is free (the window ends on a peak's
// tail), the point nearest the end, at the level of the counts less the
// peaks' model over their points outside every core (the three nearest the
// end when none is), or, without a model, the kept point nearest the end
// from all their points.
void Select_Background_Points(lib::Vector_View<const float> xw, lib::Vector_View<const float> yw, int N,
                              lib::Vector_View<const float> dy, int n, int& count,
                              const Background_Options& options = {});
// Fills Detection_Work's peak position and intensity tables, sorted by
// position; n_peaks the number found: every downward zero crossing of dy,
// and the shoulders whose derivative stands out of the derivative's noise
// at the background points by shoulder_threshold.
void Find_Peaks_And_Shoulders(lib::Vector_View<const float> xg, lib::Vector_View<const float> yg,
                              lib::Vector_View<const float> dy, lib::Vector_View<const float> d2, int n,
                              int& n_peaks, int n_background);
// The background under each peak from the spline through the background
// points; -1 for a peak at or left of the first background point, or at or
// right of the last (no background is known under it), and the noise of
// the background there.
void Background_At_Peaks(int n_peaks, int n_background);
// The FWHM of the strong tops (more than 10 deviations above the
// background), measured at half height on the window's points as twice the
// narrower half (a neighbour widens only its own side), into
// Detection_Work's width tables.
void Measure_Peak_Widths(lib::Vector_View<const float> xw, lib::Vector_View<const float> yw, int N, int n_peaks);
// The FWHM that the peaks near x have: the median of the 7 measured widths
// nearest to it, or the fallback width.
float Local_Width(float x);
// The FWHM measured on the strong top at x (within a quarter of the local
// FWHM), or the local FWHM when none was.
float Own_Width(float x);
// Drops the peaks with a negative background, and those whose height over
// their width stands no more than peak_threshold deviations of the
// background's noise above the background: the height is the amplitude of
// a pseudo-Voigt (mixing 0.5) of the local FWHM fitted to the window points
// within 2 FWHM of the top, over the background. A top alone is kept too
// when that amplitude stands 2.5 times peak_threshold of its own
// deviations out (a broad peak over many points). The kept peaks keep
// their order.
void Keep_Peaks_Above_Background(lib::Vector_View<const float> xw, lib::Vector_View<const float> yw, int N,
                                 int& n_peaks);
// Tops closer than half the local FWHM are one peak: the higher stays.
void Merge_Close_Peaks(int& n_peaks);
// A strong peak (10 deviations) whose width at half height exceeds 1.45
// times the local FWHM is a pair the tops did not resolve: its second peak
// is added on the wider side of the top, as far as the pair widens it (at
// most 2 FWHM), unless a peak stands there or another peak lies inside
// that width already. The tables stay in order.
void Split_Unresolved_Pairs(lib::Vector_View<const float> xw, lib::Vector_View<const float> yw, int N,
                            int& n_peaks);
// A shoulder that makes no top of its own (0.5 to 1.3 FWHM from a top
// four times its height): beside each strong top (20 deviations) with no
// other within 1.5 FWHM, the top's own shape (Shapes), shifted as it may,
// alone and with a template at each offset of that range on either side,
// each at the width among 0.8 to 1.1 times the top's that fits best, the
// points weighted by their variances (N values, or the background's noise
// grown with the counts). The offset that takes most of the weighted sum of
// squares gives a peak when it takes more than 25 and its amplitude stands
// above the threshold and a tenth of the top. The tables stay in order.
void Find_Hidden_Shoulders(lib::Vector_View<const float> xw, lib::Vector_View<const float> yw, int N, int& n_peaks,
                           const std::vector<float>* variances = nullptr);
// Drops the K-alpha2 companion of each peak (peak types 2 to 4): the first
// following peak at the sine ratio of the doublet (within 0.005) and about
// half its net height (0.3 to 0.7).
void Remove_Kalpha2_Peaks(int& n_peaks);
// How far each peak of the work tables reaches on either side: where a
// pseudo-Voigt of its height and local FWHM falls to one deviation of the
// background's noise, at least 2.5 FWHM and at most 25. Its mixing is the
// Lorentzian fraction the counts show under a top 20 deviations high or
// more, and for the others the median of those (0.5 when there is none):
// a Gaussian peak ends near 2.5 FWHM however high it stands, the
// Lorentzian tail of a strong one reaches far.
// `core` is the distance at which it falls to three deviations, at least
// 2.25 FWHM and at most 8, for a top a thousand deviations high or more
// with the mixing of the FWHM that fits it best (the local FWHM a little
// off, a mixing of 0.15 reads as none): no valley point stands closer, and
// the reach is at least the core.
// `height`, `fwhm` and `eta` are the pseudo-Voigt (mixing of the heights)
// the reach is measured on.
struct Peak_Reach {
  float left = 0, right = 0, core = 0;
  float height = 0, fwhm = 0, eta = 0.5f;
};
std::vector<Peak_Reach> Peak_Extents(lib::Vector_View<const float> xw, lib::Vector_View<const float> yw, int N,
                                     int n_peaks);

}  // namespace qv::peak_detection
