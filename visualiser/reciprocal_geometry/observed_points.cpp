#include "visualiser/reciprocal_geometry/observed_points.h"

#include <algorithm>
#include <cmath>

#include "library/geometry/rotations.h"
#include "library/instruments/detector_geometry.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_geometry {
namespace {

using reciprocal_input::Observed_Angle_Record;

Vector3 apply(const Matrix3& m, const Vector3& p) {
  return {m(1, 1) * p[0] + m(1, 2) * p[1] + m(1, 3) * p[2], m(2, 1) * p[0] + m(2, 2) * p[1] + m(2, 3) * p[2],
          m(3, 1) * p[0] + m(3, 2) * p[1] + m(3, 3) * p[2]};
}

// G^T p for G = Rz(omega) Ry(chi) Rz(phi).
Vector3 to_phi_frame(const Observed_Angle_Record& r, const Vector3& p) {
  const Matrix3 g1 = geometry::Make_Rotation_Z(r.Omega, "D");
  const Matrix3 g2 = geometry::Make_Rotation_Y(r.Chi, "D");
  const Matrix3 g3 = geometry::Make_Rotation_Z(r.Phi, "D");
  // (g1 g2 g3)^T p = g3^T (g2^T (g1^T p)).
  auto transposed = [](const Matrix3& m, const Vector3& v) {
    return Vector3{m(1, 1) * v[0] + m(2, 1) * v[1] + m(3, 1) * v[2], m(1, 2) * v[0] + m(2, 2) * v[1] + m(3, 2) * v[2],
                   m(1, 3) * v[0] + m(2, 3) * v[1] + m(3, 3) * v[2]};
  };
  return transposed(g3, transposed(g2, transposed(g1, p)));
}

// (d - y) / lambda.
Vector3 lab_vector(const Vector3& d, float lambda) { return {d[0] / lambda, (d[1] - 1.0f) / lambda, d[2] / lambda}; }

bool detector_direction(const Observed_Angle_Record& r, float distance, Vector3& p) {
  const double len = std::sqrt(static_cast<double>(r.X) * r.X + static_cast<double>(distance) * distance +
                               static_cast<double>(r.Y) * r.Y);
  if (!(len > 0)) return false;
  p = {static_cast<float>(r.X / len), static_cast<float>(distance / len), static_cast<float>(r.Y / len)};
  return true;
}

void scattering_vector(int code, float lambda, float distance, Observed_Angle_Record& r) {
  Vector3 p{}, z{};
  switch (code) {
    case 0: {
      const Vector3 d = apply(geometry::Make_Rotation_Z(2.0f * r.Omega, "D"), {0, 1, 0});
      z = to_phi_frame(r, lab_vector(d, lambda));
      break;
    }
    case 1:
      instruments::Z1_From_Eulerian_Angles(lambda, r.Gamma, r.Omega, r.Chi, r.Phi, z);
      break;
    case 2:
      if (detector_direction(r, distance, p))
        z = to_phi_frame(r, lab_vector(apply(geometry::Make_Rotation_Z(r.Gamma, "D"), p), lambda));
      break;
    case 3:
      instruments::Z1_From_Normal_Beam_Angles(lambda, r.Gamma, r.Omega, r.Nu, z);
      break;
    case 4:
    case 5:
      if (detector_direction(r, distance, p)) {
        const Vector3 d =
            apply(geometry::Make_Rotation_Z(r.Gamma, "D"), apply(geometry::Make_Rotation_Z(r.Nu, "D"), p));
        z = lab_vector(d, lambda);
      }
      break;
    default:
      return;
  }
  r.Z = z;
}

}  // namespace

void Set_Observed_Points(const std::optional<Matrix3>& view) {
  using namespace reciprocal_input;
  const int n = std::clamp(Observation_Count, 0, static_cast<int>(Observed_Angles.size()));
  const int code = Geometry_Code;
  const float lambda = Wavelength, distance = Detector_Distance;
  for (int i = 0; i < n; ++i) scattering_vector(code, lambda, distance, Observed_Angles[static_cast<std::size_t>(i)]);
  Resize_Shown_Tables(n);
  const auto& lim = View_Limits;
  for (int i = 0; i < n; ++i) {
    const Vector3& z = Observed_Angles[static_cast<std::size_t>(i)].Z;
    const float len = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    Shown_Row& row = Shown_Points[static_cast<std::size_t>(i)];
    row = {z[0], z[1], z[2], 100.0f, len > 0 ? 1.0f / len : 0.0f};
    Shown_Flags[static_cast<std::size_t>(i)] = lim[0] <= z[0] && z[0] <= lim[3] && lim[1] <= z[1] && z[1] <= lim[4] &&
                                               lim[2] <= z[2] && z[2] <= lim[5];
    if (view) {
      const Vector3 x = apply(*view, z);
      row[0] = x[0], row[1] = x[1], row[2] = x[2];
    }
  }
  Shown_Count = n;
}

}  // namespace qv::reciprocal_geometry
