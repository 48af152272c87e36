/*
 * Converts moments between components along the cell axes, Cartesian axes and spherical values,
 * and carries the standard deviations along. Modulus_Of_Components and Spherical_Components
 * combine derivatives with the covariances of three slots, which Covariance takes from RJAC as it
 * stands at the call.
 */
#include "refinement/results/magnetic_results/moment_forms.h"

#include <cmath>

#include "library/math/math_core.h"
#include "refinement/dimensions/run_arrays.h"

namespace qv::magnetic_results {

float Covariance(int k, float m, int l, float n) {
  const auto& R = dimensions::Refinement_Arrays;
  // A slot without a parameter number counts as exact, so callers can pass it unchecked.
  if (k < 1 || l < 1 || !R.RJAC.allocated() || k > R.RJAC.extent(1) || l > R.RJAC.extent(2)) return 0.0f;
  return m * n * R.RJAC(k, l);
}

Vec3 Cartesian_Of_Components(const Vec3& v, const Moment_Cell& cell) {
  const Vec3 x{v[0] / cell.length[0], v[1] / cell.length[1], v[2] / cell.length[2]};
  Vec3 out{};
  for (int i = 0; i < 3; ++i) out[i] = cell.D[i][0] * x[0] + cell.D[i][1] * x[1] + cell.D[i][2] * x[2];
  return out;
}

float Length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Modulus Modulus_Of_Components(const Vec3& R, const Slot_Triple& s, const Moment_Cell& cell) {
  Modulus out;
  out.M = Length(Cartesian_Of_Components(R, cell));
  // Each g is the modulus times its derivative by one component, hence the division by M below.
  // With right angles, R = (3, 0, 4) gives g = (3, 0, 4); variances of 0.01 and no covariances
  // make V 0.25 and sigma 0.5 / 5 = 0.1.
  const float g[3] = {R[0] + R[1] * cell.cos_gamma + R[2] * cell.cos_beta,
                      R[0] * cell.cos_gamma + R[1] + R[2] * cell.cos_alpha,
                      R[0] * cell.cos_beta + R[1] * cell.cos_alpha + R[2]};
  float V = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) V += g[i] * g[j] * Covariance(s.k[i], s.m[i], s.k[j], s.m[j]);
  if (V < 0.0f) {
    out.negative = true;
    V = -V;
  }
  out.sigma = out.M > 0.0f ? std::sqrt(V) / out.M : 0.0f;
  return out;
}

Components Spherical_Components(float M, float phi, float theta, const Slot_Triple& s, const Moment_Cell& cell) {
  // The angles are in degrees, so the derivatives by phi and theta need this factor.
  constexpr float r = 0.017453292519943295f;
  const float sp = math::Sin_Degrees(phi), cp = math::Cos_Degrees(phi);
  const float st = math::Sin_Degrees(theta), ct = math::Cos_Degrees(theta);
  auto to_cell = [&](const Vec3& x) {
    Vec3 c{};
    for (int i = 0; i < 3; ++i)
      c[i] = cell.length[i] * (cell.Dinv[i][0] * x[0] + cell.Dinv[i][1] * x[1] + cell.Dinv[i][2] * x[2]);
    return c;
  };
  Components out;
  out.C = to_cell({M * st * cp, M * st * sp, M * ct});
  // The components are proportional to M, so C / M is the derivative; for a vanishing M it stays
  // 0, which avoids the division.
  Vec3 dM{};
  if (std::fabs(M) >= 1.0e-12f)
    for (int i = 0; i < 3; ++i) dM[i] = out.C[i] / M;
  const Vec3 dphi = to_cell({-r * M * st * sp, r * M * st * cp, 0.0f});
  const Vec3 dtheta = to_cell({r * M * ct * cp, r * M * ct * sp, -r * M * st});
  float V[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) V[i][j] = Covariance(s.k[i], s.m[i], s.k[j], s.m[j]);
  for (int c = 0; c < 3; ++c) {
    // The slots in s must come in the order modulus, phi, theta to match these derivatives.
    const float J[3] = {dM[c], dphi[c], dtheta[c]};
    float q = 0.0f;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += J[i] * V[i][j] * J[j];
    out.sigma[c] = std::sqrt(std::fabs(q));
  }
  return out;
}

}  // namespace qv::magnetic_results
