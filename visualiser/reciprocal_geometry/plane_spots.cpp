/*
 * Makes the shown points of the electron-diffraction planes in two passes over the same planes.
 * The first adds up an upper bound of rows, which is checked and used to size the tables; the
 * second fills them and counts the spots that lie within the sphere. Both passes must use the same
 * usable test and the same Node_Range, or the rows could run past the tables.
 */
#include "visualiser/reciprocal_geometry/plane_spots.h"

#include <algorithm>
#include <cmath>

#include "library/geometry/rotations.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "visualiser/reciprocal_geometry/node_limits.h"

namespace qv::reciprocal_geometry {
namespace {

using reciprocal_input::Electron_Plane_Record;

// The finite and positive tests come before any range is formed, so one bad length cannot make the
// whole estimate infinite.
bool usable(const Electron_Plane_Record& p) {
  return p.Shown && std::isfinite(p.U1_Length) && std::isfinite(p.U2_Length) && p.U1_Length > 0 &&
         p.U2_Length > 0 && std::isfinite(p.Angle) && std::isfinite(p.Reference_Angle);
}

Vector3 apply(const Matrix3& m, const Vector3& p) {
  return {m(1, 1) * p[0] + m(1, 2) * p[1] + m(1, 3) * p[2], m(2, 1) * p[0] + m(2, 2) * p[1] + m(2, 3) * p[2],
          m(3, 1) * p[0] + m(3, 2) * p[1] + m(3, 3) * p[2]};
}

}  // namespace

void Generate_Visible_Reflections(std::array<Electron_Plane_Record, reciprocal_input::Max_Planes>& planes, int count,
                                  float d_min, const std::optional<Matrix3>& rotation) {
  using namespace reciprocal_input;
  count = std::clamp(count, 0, Max_Planes);
  const double s_max = 1.0 / d_min;
  // Summed as a real number, so that a huge request is refused rather than overflowing an int.
  // Lengths 0.2 and 0.25 with d_min 1 give N1 = 6 and N2 = 5, hence 13 x 11 = 143 rows for that
  // plane.
  double capacity = 0;
  for (int i = 0; i < count; ++i) {
    const auto& p = planes[static_cast<std::size_t>(i)];
    if (!usable(p)) continue;
    capacity += (2 * Node_Range(s_max, p.U1_Length) + 1) * (2 * Node_Range(s_max, p.U2_Length) + 1);
  }
  // No plane shown is no failure: no rows.
  if (!(d_min > 0) || capacity > 0) {
    if (!Accept_Estimate(d_min, capacity)) return;
  }
  // Cleared only after the estimate is accepted; a refusal thus keeps the rows found by the
  // previous call.
  for (int i = 0; i < count; ++i) planes[static_cast<std::size_t>(i)].Spot_10 = 0, planes[static_cast<std::size_t>(i)].Spot_01 = 0;
  Resize_Shown_Tables(static_cast<int>(capacity));
  const float s2 = static_cast<float>(s_max * s_max);
  const auto& lim = View_Limits;
  int k = 0;
  for (int i = 0; i < count; ++i) {
    auto& plane = planes[static_cast<std::size_t>(i)];
    if (!usable(plane)) continue;
    const int n1 = static_cast<int>(Node_Range(s_max, plane.U1_Length));
    const int n2 = static_cast<int>(Node_Range(s_max, plane.U2_Length));
    const Vector3 e{plane.U1_Length, 0, 0};
    const double g = plane.Angle * M_PI / 180.0;
    // u1 lies along x and u2 at the plane's angle to it, both in the x-y plane until the rotation
    // about x.
    const Vector3 f{static_cast<float>(plane.U2_Length * std::cos(g)), static_cast<float>(plane.U2_Length * std::sin(g)),
                    0};
    const Matrix3 r = geometry::Make_Rotation_X(plane.Reference_Angle, "D");
    for (int j = -n1; j <= n1; ++j)
      for (int l = -n2; l <= n2; ++l) {
        if (j == 0 && l == 0) continue;
        const Vector3 p{j * e[0] + l * f[0], j * e[1] + l * f[1], 0};
        const float p2 = p[0] * p[0] + p[1] * p[1];
        // The length is tested before the turn, which does not change it; the second condition
        // drops zero vectors, which have no d-spacing.
        if (p2 > s2 || !(p2 > 0)) continue;
        const Vector3 x = apply(r, p);
        // The value tells the planes apart: 10 for the first, 20 for the second.
        Shown_Points[static_cast<std::size_t>(k)] = {x[0], x[1], x[2], 10.0f * static_cast<float>(i + 1),
                                                     1.0f / std::sqrt(p2)};
        Shown_Flags[static_cast<std::size_t>(k)] = lim[0] <= x[0] && x[0] <= lim[3] && lim[1] <= x[1] &&
                                                   x[1] <= lim[4] && lim[2] <= x[2] && x[2] <= lim[5];
        ++k;
        // k has already been advanced, so the stored row counts from 1, and 0 means that the spot
        // lies outside the sphere.
        if (j == 1 && l == 0) plane.Spot_10 = k;
        if (j == 0 && l == 1) plane.Spot_01 = k;
      }
  }
  // Done last, so the flags above refer to the unturned positions.
  if (rotation && k > 0)
    for (int i = 0; i < k; ++i) {
      auto& row = Shown_Points[static_cast<std::size_t>(i)];
      const Vector3 x = apply(*rotation, {row[0], row[1], row[2]});
      row[0] = x[0], row[1] = x[1], row[2] = x[2];
    }
  Shown_Count = k;
  runtime::Write_Record(6, runtime::Format_Text("(a,f8.3,a,i6)", {" => D_min=", d_min, "   N_refobs=", k}));
}

}  // namespace qv::reciprocal_geometry
