// The peaks and shoulders of a detection window: the tops of the smoothed
// derivative, their background, their heights measured over their widths
// and judged against the noise, close tops merged, unresolved pairs and
// hidden shoulders added, K-alpha2 companions dropped.
// Uses: the detection's tables and conditions, the widths of the strong
// tops, the noise model.
#pragma once
#include <vector>

#include "library/core/views.h"
#include "plotter/peak_detection/detection_tables.h"

namespace qv::peak_detection {

// Fills Detection_Work's peak position and intensity tables, sorted by
// position; n_peaks the number found: every downward zero crossing of dy,
// and the shoulders whose derivative stands out of the derivative's noise
// at the background points by shoulder_threshold.
void Find_Peaks_And_Shoulders(lib::Vector_View<const float> xg, lib::Vector_View<const float> yg,
                              lib::Vector_View<const float> dy, lib::Vector_View<const float> d2, int n,
                              int& n_peaks, int n_background);
// The background under each peak from the spline through the background
// points; NaN for a peak at or left of the first background point, or at or
// right of the last (no background is known under it), and the noise of
// the background there.
void Background_At_Peaks(int n_peaks, int n_background);
// Drops the peaks with no background known under them or a negative one
// (where the values do not reach below zero), and those whose height over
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

}  // namespace qv::peak_detection
