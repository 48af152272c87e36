// The noise of a pattern whose file gives no standard deviations. The
// pattern readers then take the counts themselves for the variances: right
// for counts, but a pattern in other units (normalised to a monitor, per
// second, a ratio) carries the counting noise of its counts scaled, a
// variance g |y| where g is the size of one count in those units (counts
// times c: g = c). The gain g is measured from the points' own scatter,
// their second differences, which a smooth profile hardly moves; a gain
// told apart from 1 rescales the variances (Gain_Rescales), near 1 the
// counts are taken as counts. The automatic detection and the peak fitters
// take the noise of such a pattern from here, so that a pattern in any
// units is detected and fitted as its counts are, with a chi-square near 1.
// Uses: nothing beyond the standard library.
#pragma once
#include <vector>

namespace qv::peak_detection {

// True when every variance is |y| to a part in 10^5 (what the readers give
// a file without a sigma column); false for empty or unequal lengths.
bool Variances_Are_Counts(const std::vector<float>& y, const std::vector<float>& variances);

// The gain g of a noise of the counting form, variance g |y|: the second
// differences d = y(i) - (y(i-1) + y(i+1))/2 of three points (all flagged
// in `use`, or any when it is empty) have the variance 1.5 g m at their
// mean level m. With z = d / sqrt(1.5 m), the values more than 3.5 robust
// deviations out (from the median of |z|, found again until it stays: the
// curvature of a peak's top is no noise) are left out, and g is the mean of
// z^2 over the others, corrected for the tails so cut. 0 when fewer than 10
// triples tell it. Its relative deviation is about 2.0 / sqrt(triples);
// `triples` (when given) receives the number that told it. With `values`
// (as many as y) the differences are those of the values, the levels those
// of y: the residuals of a fit, whose model has taken out the peaks'
// curvature, tell the gain at every point.
float Counting_Gain(const std::vector<float>& y, const std::vector<char>& use, int* triples = nullptr,
                    const std::vector<float>* values = nullptr);

// The middle value of v (the upper of the two middle ones for an even
// count), 0 when v is empty: a robust level that a few outliers do not move.
float Upper_Median(std::vector<float> v);

// The relative deviation of a gain told by `triples` differences: about
// 2 / sqrt(triples).
float Gain_Deviation(int triples);

// Whether a measured gain rescales the variances: it is known (positive)
// and lies outside 0.5 to 2, or outside 0.8 to 1.25 and away from 1 by
// more than three of its deviations (Gain_Deviation of the differences
// that told it). Counts scatter with a gain of 1; a pattern
// that is not counts (a Kalpha2 taken off doubles the variance at the
// background) is weighted by what it shows.
bool Gain_Rescales(float gain, int triples);

// The noise of a pattern without standard deviations of its own, in the
// form the common ways of handing a pattern over leave it: the variance of
// a point of value y is kappa (a + g max(y, 0)), never less than kappa g^2.
// g is the size of one count in the pattern's units (counts times c: c); a
// is the variance where the counts are 0, which a subtracted background
// leaves (the background's own counting noise: the values scatter about 0
// as the background did); kappa is how much more the points vary over a
// few of them than one point's scatter shows: 1 for counts, about the
// points spanned for a pattern smoothed or interpolated by its program,
// whose neighbouring points share their counts. The variance so made is
// that of a point of a pattern counted at its step: a peak's height over
// its width, the mean of several points, has the deviation it has.
struct Noise_Model {
  float gain = 0;         // g; 0 when the scatter does not tell the noise
  float offset = 0;       // a
  float correlation = 1;  // kappa
  int triples = 0;        // the second differences that told g and a
  float variance(float y) const;
};

// The model from the points' scatter: a and g from the second differences
// d of three neighbouring points (all flagged in `use`, or any when it is
// empty), whose variance is 1.5 (a + g m) at their mean level m, fitted by
// weighted least squares of d^2 without those beyond 3.5 robust
// deviations (the curvature of a peak's top is no noise), until they stay;
// a is taken only for values of which some go below zero (2 % or more; g
// alone else, as for counts); then kappa from the second differences of
// means of B points, B = 1, 2, 4, 8 and 16, taken every 2B points
// (neighbouring means sharing no counts): the median of the three largest
// scales, when it stands significantly above the points' own.
// Exact zeros of d at every other point (a pattern interpolated onto half
// its step) tell nothing: the means of single points two apart start the
// scale then. With `values` (as many as y) the differences are those of
// the values, the levels those of y: the residuals of a fit, whose model
// has taken out the peaks' curvature, tell the noise at every point.
// kappa is told only on the points flagged or on such values: over a whole
// pattern of narrow peaks the means' differences are the peaks' (kappa is
// 1 then). A model of gain 0 when fewer than 10 differences tell it.
Noise_Model Measure_Noise(const std::vector<float>& y, const std::vector<char>& use,
                          const std::vector<float>* values = nullptr);

// Whether a measured model rescales the variances that are the counts:
// its gain rescales them (Gain_Rescales), its points are correlated (kappa above
// 1.5), or its offset is more than a quarter of the counting variance at
// the median level of the points (a background subtracted).
bool Noise_Rescales(const Noise_Model& model, const std::vector<float>& y);

// Whether 2 % or more of the values lie below 0: values about 0, a
// background taken off.
bool Values_About_Zero(const std::vector<float>& y);

// The points that no count of the pattern can give: runs of one to three
// points (a dead channel, a dropout of the counter) below which every
// point within 20 either side of them stands more than 8 of its own
// deviations, but for up to two other such runs (dead channels near each
// other). A valley between peaks is bounded by the background beside the
// peaks, which it never falls below; counts never fall so far below every
// count around them. Three other runs or more about one are the valleys
// of a row of sharp lines, whose background shows nowhere else: none is
// taken. And stretches of three points or more, up to a quarter of the
// pattern inside it and half of it at an end, under a tenth of each of the
// 20 points either side of them and more than 8 of their deviations below
// each: nothing measured there (the gap between a detector's modules, the
// end of a detector, a range padded with zeros), in patterns of which
// fewer than 2 % of the values go below 0 (not about a background taken
// off). Among few counts, where 8 deviations is more than the counts about
// a point, a run or stretch that reads exactly 0 is taken as well when a
// channel that counts would read nothing there with a chance under one in
// 10^9: for a run, e^(-length m), with m the lowest mean of five points in
// a row within 20 either side (their counts: y^2 over the variance), every
// point there above 0; for a stretch, no five in a row of the 20 points
// beside it averaging fewer than the 21 counts that make one point read
// nothing so seldom. The deviations are those of `variances` (as many as
// y; the counts |y|, at least 1, when empty). 1 at such points, as many
// flags as y.
std::vector<char> Dropout_Points(const std::vector<float>& y, const std::vector<float>& variances);

// The variance of a point of value y under the gain g: g |y|, and never
// less than that of one count in those units, g^2.
float Counting_Variance(float y, float gain);

}  // namespace qv::peak_detection
