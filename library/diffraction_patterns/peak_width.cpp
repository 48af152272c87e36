#include "library/diffraction_patterns/peak_width.h"

#include <algorithm>
#include <cmath>

#include "library/math/array_utilities.h"

namespace qv::diffraction_patterns {

float Calc_Peak_FWHM(const Diffraction_Pattern_Type& p, float position, float height, float background,
                     std::optional<float> window) {
  Reset_Pattern_Error();
  const int n = std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
  auto fail = [](const char* message) {
    Set_Pattern_Error(message);
    return -1.0f;
  };
  if (n < 1) return fail("The index for X(i1) <= x < X(i1+1) was zero!");
  if (n < 2) return fail("The peak width needs at least two points!");
  const lib::Vector_View<const float> x(p.x.data(), n), y(p.y.data(), n);
  if (x(2) == x(1)) return fail("The first two abscissae are equal: no step for the peak search!");
  if (position <= x(1)) return fail("The peak position lies at or below X(1)!");

  const float h = (height - background) * 0.5f + background;
  // The search length, kept within the pattern so that a tiny step cannot overflow it.
  const float points = std::round(window.value_or(0.5f) / (x(2) - x(1)));
  const int m = std::isfinite(points) ? static_cast<int>(std::clamp(points, -static_cast<float>(n),
                                                                     static_cast<float>(n)))
                                      : n;
  // The peak point i0 with x(i0) <= position < x(i0+1): the search gives the
  // lower point of an abscissa that equals the position.
  int i0 = math::Bisect_Locate(x, n, position);
  if (i0 >= 1 && i0 < n && x(i0 + 1) == position) ++i0;
  if (i0 < 1 || i0 > n) return fail("The index for X(i1) <= x < X(i1+1) was zero!");

  int i = i0 - 1;
  for (int k = i0; k >= std::max(1, i0 - m); --k)
    if (h > y(k)) {
      i = k;
      break;
    }
  int j = i0;
  for (int k = i0; k <= std::min(n, i0 + m); ++k)
    if (h > y(k)) {
      j = k;
      break;
    }
  // Both interpolations need a point on each side of the crossing.
  if (i < 1 || i + 1 > n || j - 1 < 1 || j > n) return fail("The half level is crossed beyond the first or last point!");
  if (y(i + 1) == y(i) || y(j) == y(j - 1)) return fail("Equal intensities bracket the half level: no crossing!");
  const float xl = x(i) + (x(i + 1) - x(i)) * (h - y(i)) / (y(i + 1) - y(i));
  const float xr = x(j - 1) + (x(j) - x(j - 1)) * (h - y(j - 1)) / (y(j) - y(j - 1));
  return xr - xl;
}

}  // namespace qv::diffraction_patterns
