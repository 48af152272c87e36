// The tables of one detection run: the background points with their noise,
// the widths measured on the strong tops, the peaks with their background,
// height and noise, and the shapes of the strong tops. Every stage of the
// detection reads and fills them.
// Uses: nothing beyond the standard library.
#pragma once
#include <initializer_list>
#include <vector>

namespace qv::peak_detection {

// The tables of one run. The peak tables grow with what is found, so a
// pattern that gives more peaks and shoulders than window points keeps them
// all. Freed at the start of each run and after each peak run; after a
// background run the background tables stay until the next run.
struct Detection_Tables {
  // The window's values reach below zero (a background taken off): a
  // background line below zero is then the data's own, not a spline gone
  // astray.
  bool values_below_zero = false;
  // Whether a peak's background is known (the peak lies between the
  // background points: not NaN) and such as the data allow (at or above
  // zero, or any with values below zero).
  bool background_known(float b) const { return b == b && (b >= 0.0f || values_below_zero); }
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

}  // namespace qv::peak_detection
