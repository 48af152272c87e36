/*
 * Turns the angle records into scattering vectors and these into shown points. A first pass writes
 * Z into each record by the geometry code; a second pass reads Z back for the position, the
 * d-spacing and the view flag. The optional view matrix turns only the shown positions, so Z stays
 * unturned and a second call with another view does not add to the first.
 */
#include "visualiser/reciprocal_geometry/observed_points.h"

#include <algorithm>
#include <cmath>

#include "library/instruments/detector_geometry.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_geometry {
namespace {

using reciprocal_input::Observed_Angle_Record;

Vector3 apply(const Matrix3& m, const Vector3& p) {
  return {m(1, 1) * p[0] + m(1, 2) * p[1] + m(1, 3) * p[2], m(2, 1) * p[0] + m(2, 2) * p[1] + m(2, 3) * p[2],
          m(3, 1) * p[0] + m(3, 2) * p[1] + m(3, 3) * p[2]};
}

// The cosine and sine of an angle in degrees, as Make_Rotation_Y and
// Make_Rotation_Z take them (the radians rounded to single precision), in
// one evaluation.
struct Turn {
  // Cosine and sine of the one angle, filled together by the constructor.
  float c, s;
  explicit Turn(float degrees) {
    const float a = static_cast<float>(degrees * (M_PI / 180.0));
    ::sincosf(a, &s, &c);
  }
};

// Rz(t) v and its transpose Rz(t)^T v; Ry(t)^T v.
Vector3 rz(const Turn& t, const Vector3& v) { return {t.c * v[0] - t.s * v[1], t.s * v[0] + t.c * v[1], v[2]}; }
// The transpose is the inverse rotation, so the same Turn serves both directions without a second
// sine and cosine.
Vector3 rz_t(const Turn& t, const Vector3& v) { return {t.c * v[0] + t.s * v[1], -t.s * v[0] + t.c * v[1], v[2]}; }
Vector3 ry_t(const Turn& t, const Vector3& v) { return {t.c * v[0] - t.s * v[2], v[1], t.s * v[0] + t.c * v[2]}; }

// G^T p for G = Rz(omega) Ry(chi) Rz(phi): Rz(phi)^T Ry(chi)^T Rz(omega)^T p.
Vector3 to_phi_frame(const Observed_Angle_Record& r, const Vector3& p) {
  // The transposes act in the reverse order of the product G, omega first and phi last.
  return rz_t(Turn(r.Phi), ry_t(Turn(r.Chi), rz_t(Turn(r.Omega), p)));
}

// (d - y) / lambda.
Vector3 lab_vector(const Vector3& d, float lambda) { return {d[0] / lambda, (d[1] - 1.0f) / lambda, d[2] / lambda}; }

// Unit vector from the sample to the detector spot before the detector is turned: X across, the
// distance along the beam (+y), Y up. The result is false, with p untouched, when the length is
// zero or NaN.
bool detector_direction(const Observed_Angle_Record& r, float distance, Vector3& p) {
  const double len = std::sqrt(static_cast<double>(r.X) * r.X + static_cast<double>(distance) * distance +
                               static_cast<double>(r.Y) * r.Y);
  if (!(len > 0)) return false;
  p = {static_cast<float>(r.X / len), static_cast<float>(distance / len), static_cast<float>(r.Y / len)};
  return true;
}

void scattering_vector(int code, float lambda, float distance, Observed_Angle_Record& r) {
  // z starts at zero, so a record without a detector direction ends with Z = 0 instead of a value
  // from an earlier call.
  Vector3 p{}, z{};
  switch (code) {
    case 0: {
      // The detector angle is taken as 2 omega, and Gamma is not read. For omega = 30 and chi =
      // phi = 0, d is (-0.866, 0.5, 0), d - y is (-0.866, -0.5, 0), and turning back by omega
      // gives z = (-1, 0, 0) / lambda, of length 2 sin(30) / lambda.
      const Vector3 d = rz(Turn(2.0f * r.Omega), {0, 1, 0});
      z = to_phi_frame(r, lab_vector(d, lambda));
      break;
    }
    case 1:
      instruments::Z1_From_Eulerian_Angles(lambda, r.Gamma, r.Omega, r.Chi, r.Phi, z);
      break;
    case 2:
      if (detector_direction(r, distance, p))
        z = to_phi_frame(r, lab_vector(rz(Turn(r.Gamma), p), lambda));
      break;
    case 3:
      instruments::Z1_From_Normal_Beam_Angles(lambda, r.Gamma, r.Omega, r.Nu, z);
      break;
    case 4:
    case 5:
      if (detector_direction(r, distance, p)) {
        const Vector3 d = rz(Turn(r.Gamma), rz(Turn(r.Nu), p));
        z = lab_vector(d, lambda);
      }
      break;
    default:
      // Returns rather than breaks, so that the zero z is not stored over the Z of the record.
      return;
  }
  r.Z = z;
}

}  // namespace

void Set_Observed_Points(const std::optional<Matrix3>& view) {
  using namespace reciprocal_input;
  // The clamp keeps both loops inside the records held when the count is negative or too large.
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
    // The limits are compared with z itself, so turning the view never changes which points are
    // flagged.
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
