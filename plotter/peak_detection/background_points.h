// The background points of a detection window: a point in each segment of
// the window where the derivative is flat and the counts lie on the
// background line, off the peaks' extents once the peaks are known.
// Uses: the detection's tables and conditions, the noise model.
#pragma once
#include <vector>

#include "library/core/views.h"
#include "plotter/peak_detection/detection_tables.h"

namespace qv::peak_detection {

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

}  // namespace qv::peak_detection
