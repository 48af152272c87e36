// The termination of a calculated G(r) at Qmax. A curve limited to the
// Fourier components up to Qmax carries ripples that reach several 2 pi / Qmax
// away from every feature, so it cannot be filtered on the job's grid alone:
// cut there, the curve would be pulled toward zero near both ends. It is
// calculated on a wider grid, filtered there and cut back to the job's
// points.
// Uses: the pattern record, the cell, the mixed-radix transform.
#pragma once
#include <vector>

#include "library/fft/fft_arrays.h"
#include "library/structure/cell.h"
#include "pdf/pdf_run_data/pdf_pattern.h"

namespace qv::pdf_engine {

// The extension of a terminated curve's grid, in ripples of 2 pi / Qmax on
// each side (fewer leave the curve near the ends off by more than 1e-3 of
// its largest value on fcc nickel at Qmax 25), and the distances beyond the
// grid's ends over which the pairs are complete, so that no peak inside the
// grid misses a pair.
constexpr double Termination_Ripples = 24;
constexpr float Pair_Margin = 0.5f;

// The grid a pattern's G(r) is calculated on. Without termination it is the
// pattern's own grid. With it, the pattern's points are kept and whole
// steps are added: below, down to the first point above r = 0 or by
// 24 x 2 pi / Qmax, whichever comes first; above, by 24 x 2 pi / Qmax (at
// most 50 angstrom, the extension at Qmax 3). The
// extension depends on Qmax and the step alone, never on a refined
// parameter. The outer quarter of each extension is brought smoothly to
// zero before the filter; an extension that reaches r = 0 is not, G(r)
// being odd there.
struct Calculation_Grid {
  std::vector<float> r;  // the grid's points, ascending
  int first = 0;         // the pattern's first point within r (0-based)
  int npts = 0;          // the pattern's points
  int taper_lo = 0;      // points brought to zero at each end
  int taper_hi = 0;
  int odd = 0;           // 1: r[0] is one step above r = 0; 2: half a step; 0: neither
  float step = 0;
  bool terminated = false;

  int size() const { return static_cast<int>(r.size()); }
  float rmin() const { return r.empty() ? 0.0f : r.front(); }
  float rmax() const { return r.empty() ? 0.0f : r.back(); }
  bool extended() const { return static_cast<int>(r.size()) > npts; }
};

// How far beyond Rmax the pairs of a pattern are calculated: 0, or for a
// terminated curve its extension and Pair_Margin.
float Termination_Reach(const pdf_run_data::PDF_Pattern_Type& pattern);

// The grid of the first n points of the pattern (n = the points it holds),
// extended when its termination switch is on and Qmax and the step are
// usable.
Calculation_Grid Pattern_Calculation_Grid(const pdf_run_data::PDF_Pattern_Type& pattern, int n);

// The range of distances [lo, hi] over which the pairs are complete: the
// job's range [rmin, rmax], widened for an extended grid to Pair_Margin
// beyond its ends (the lattice translations are asked for this range).
void Pair_Range_For(const Calculation_Grid& grid, float rmin, float rmax, float& lo, float& hi);

// Work storage of the filter, kept between curves of one size.
struct Termination_Work {
  std::vector<fft::Complex> c;
};

// Keeps the Fourier components of `curve` (grid.size() values on the grid)
// up to Qmax and removes every higher one: the tapers applied, the curve
// taken as odd about r = 0 where the grid reaches it (zero beyond its ends
// otherwise, with at least as many zeros as points), transformed, cut and
// transformed back. The values at the pattern's points are the terminated
// curve; the extensions hold what the filter leaves there.
void Terminate_At_Qmax(const Calculation_Grid& grid, float qmax, float* curve, Termination_Work& work);

}  // namespace qv::pdf_engine
