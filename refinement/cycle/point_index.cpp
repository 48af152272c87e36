/*
 * Turns an abscissa into a one-based point number, rounding to the nearest step where steps are
 * constant, so Thmin itself gives 1 and a NaN 0.
 */
#include "refinement/cycle/point_index.h"

#include "library/math/array_utilities.h"

namespace qv::cycle {

int Point_Index(float x, const tables::Pattern_Entry& P, const float* txv, int npts) {
  if (P.Step_Const && P.Step > 0.0f) {
    const double h = (static_cast<double>(x) - P.Thmin) / P.Step + 1.5;
    if (!(h > 0.0)) return 0;
    if (h >= npts + 1.0) return npts + 1;
    return static_cast<int>(h);
  }
  return math::Bisect_Locate(lib::Vector_View<const float>(txv, npts), npts, x);
}

}  // namespace qv::cycle
