#include "refinement/cycle/background_fourier.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/math/array_utilities.h"
#include "refinement/cycle/later_stages.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_tables.h"

namespace qv::cycle {
namespace {

// The point index of a region limit x: directly for constant steps, by
// bisection otherwise; clamped to 0 .. npts + 1 so that no limit overflows.
int limit_index(float x, const tables::Pattern_Entry& P, const float* txv, int npts) {
  if (P.Step_Const && P.Step > 0.0f) {
    const double h = (static_cast<double>(x) - P.Thmin) / P.Step + 1.5;
    if (!(h > 0.0)) return 0;
    if (h >= npts + 1.0) return npts + 1;
    return static_cast<int>(h);
  }
  return math::Bisect_Locate(lib::Vector_View<const float>(txv, npts), npts, x);
}

}  // namespace

void Filter_Background_Fourier(int n, int M) {
  auto& P = tables::Pattern_Tables(n);
  auto& R = dimensions::Refinement_Arrays;
  const int npts = P.Npts;
  std::vector<float> work(static_cast<std::size_t>(std::max(M, 0)), 0.0f);
  const int filled = std::min(npts, M);
  for (int i = 1; i <= filled; ++i) work[static_cast<std::size_t>(i - 1)] = R.Y(i, n) - R.YC(i, n) - R.BK(i, n);
  const float* txv = &R.TXV(1, n);
  for (int k = 1; k <= P.Nex; ++k) {
    const float low = P.LowT[static_cast<std::size_t>(k)], high = P.HighT[static_cast<std::size_t>(k)];
    if (!(P.Thmin < high)) continue;
    const int il = limit_index(low, P, txv, npts), ih = limit_index(high, P, txv, npts);
    const int m = std::min(npts, ih), o = std::max(il, 1);
    for (int i = o; i <= std::min(m, filled); ++i) work[static_cast<std::size_t>(i - 1)] = 0.0f;
    if (m == npts) break;
  }
  const float window = P.Fourier_Filtering_Window;
  results::Fourier_Filter(work, 2 * npts, window,
                          4 * (npts + static_cast<int>(std::lround(window))), M);
  for (int i = 1; i <= filled; ++i) R.BK(i, n) += 2.0f * work[static_cast<std::size_t>(i - 1)];
}

}  // namespace qv::cycle
