/*
 * Corrects BK in place from the smoothed misfit of the current cycle, so Y, YC and BK must be up
 * to date before the call, and repeated calls accumulate.
 */
#include "refinement/cycle/background_fourier.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "refinement/cycle/fourier_filter.h"
#include "refinement/cycle/point_index.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_tables.h"

namespace qv::cycle {
void Filter_Background_Fourier(int n, int M) {
  auto& P = tables::Pattern_Tables(n);
  auto& R = dimensions::Refinement_Arrays;
  const int npts = P.Npts;
  std::vector<float> work(static_cast<std::size_t>(std::max(M, 0)), 0.0f);
  // When M is below Npts only the first M points are loaded and corrected, which keeps each index
  // inside work.
  const int filled = std::min(npts, M);
  for (int i = 1; i <= filled; ++i) work[static_cast<std::size_t>(i - 1)] = R.Y(i, n) - R.YC(i, n) - R.BK(i, n);
  const float* txv = &R.TXV(1, n);
  for (int k = 1; k <= P.Nex; ++k) {
    const float low = P.LowT[static_cast<std::size_t>(k)], high = P.HighT[static_cast<std::size_t>(k)];
    if (!(P.Thmin < high)) continue;
    const int il = Point_Index(low, P, txv, npts), ih = Point_Index(high, P, txv, npts);
    const int m = std::min(npts, ih), o = std::max(il, 1);
    for (int i = o; i <= std::min(m, filled); ++i) work[static_cast<std::size_t>(i - 1)] = 0.0f;
    // A region reaching the last point ends the search, so the regions are expected in ascending
    // order.
    if (m == npts) break;
  }
  const float window = P.Fourier_Filtering_Window;
  Fourier_Filter(work, 2 * npts, window,
                 4 * (npts + static_cast<int>(std::lround(window))), M);
  for (int i = 1; i <= filled; ++i) R.BK(i, n) += 2.0f * work[static_cast<std::size_t>(i - 1)];
}

}  // namespace qv::cycle
