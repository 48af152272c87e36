// Automatic detection of the background points and the peaks of a pattern
// inside an abscissa window, by a derivative analysis on a copy resampled at
// half the mean step: background points at flat segment minima, peaks at
// the downward zero crossings of the first derivative, shoulders at the
// derivative's extrema on a flank; the peaks then cleaned against the
// background and, for K-alpha doublets, against their K-alpha2 companions.
// Every successful run writes "background.xy" (background mode) or
// "peak.aps" (peak modes) into the working directory.
// Uses: the pattern record, the splines and smoothing of library/math, the
// detection conditions, the exchange sort of the plotter's point tables,
// the run time's units and edit formats.
#pragma once
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "platform/runtime/fixed_text.h"

namespace qv::peak_detection {

// Set by a failed run with its message; cleared at the start of each run.
inline bool Detection_Error = false;
inline runtime::Fixed_Text<120> Detection_Message;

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
  std::vector<float> peak_x, peak_y;
  std::vector<float> peak_background;
  void clear();
};
inline Detection_Tables Detection_Work;

// Mode: "background", "satellites" (the peaks of observed - calculated +
// background, negatives set to 0) or any other text (the observed
// profile); trailing blanks are ignored.
void Detect_Background_Peaks(const diffraction_patterns::Diffraction_Pattern_Type& pattern, float xmin,
                             float xmax, std::string_view mode, Detection_Result& result);

// The derivatives of the detection on the window (xw, yw: N points, abscissae increasing): the
// grid xg, yg of M = 2N - 1 points at half the mean step through the
// window's spline, its spline second derivatives d2 (M points), and the
// first derivative dy of its first n = M - 1 points, smoothed
// Detection_Settings.Iterations times. False (nothing usable) when the grid
// does not increase or a value is not finite.
bool Window_Derivatives(const std::vector<float>& xw, const std::vector<float>& yw, std::vector<float>& xg,
                        std::vector<float>& yg, std::vector<float>& d2, std::vector<float>& dy);

// The steps, on 1-based views of the window (xw, yw: N points) and of the
// resampled grid (xg, yg, d2: at least n + 1 points; dy: n points).
// `count` holds the number of segments on entry and the points found on
// return; they go to Detection_Work's background tables.
void Select_Background_Points(lib::Vector_View<const float> xw, lib::Vector_View<const float> yw, int N,
                              lib::Vector_View<const float> dy, int n, int& count);
// Fills Detection_Work's peak position and intensity tables, sorted by
// position; n_peaks the number found.
void Find_Peaks_And_Shoulders(lib::Vector_View<const float> xg, lib::Vector_View<const float> yg,
                              lib::Vector_View<const float> dy, lib::Vector_View<const float> d2, int n,
                              int& n_peaks, int n_background);
// The background under each peak from the spline through the background
// points; -1 for a peak at or left of the first background point.
void Background_At_Peaks(int n_peaks, int n_background);
// Drops the peaks with a negative background and those whose five grid
// intensities around them do not all stand above (1 + peak_threshold) x
// background; the kept peaks keep their order.
void Keep_Peaks_Above_Background(lib::Vector_View<const float> xg, lib::Vector_View<const float> yg, int n,
                                 int& n_peaks);
// Drops the peaks whose five grid intensities around them (those of
// Keep_Peaks_Above_Background) stand on average no more than noise_sigmas
// times `noise` (the standard deviation of the window point nearest the
// peak) above the level around it: the lower quartile of the window points
// (xw, yw) within 50 points of the peak.
void Keep_Significant_Peaks(lib::Vector_View<const float> xg, lib::Vector_View<const float> yg, int n,
                            lib::Vector_View<const float> xw, lib::Vector_View<const float> yw,
                            lib::Vector_View<const float> noise, int n_background, int& n_peaks);
// Drops the K-alpha2 companion of each neighbouring pair (peak types 2 to 4).
void Remove_Kalpha2_Peaks(int& n_peaks);

}  // namespace qv::peak_detection
