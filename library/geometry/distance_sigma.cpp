/*
 * Turns fractional positions and their deviations into distances, angles and torsions, each with a
 * propagated deviation. Distance_and_Sigma works through the orthogonal frame, and Angle_and_Sigma
 * calls it for the three sides of its triangle. Torsion_and_Sigma builds its own orthogonal bond
 * vectors and takes no account of the cell's deviations. The two angle routines clear
 * Geometry_Error_State first and report through it, while the distance routine leaves that state
 * alone.
 */
#include "library/geometry/distance_sigma.h"

#include <cmath>

#include "library/math/math_core.h"

namespace qv::geometry {

namespace {

constexpr double to_rad = 0.017453292519943295;
constexpr double to_deg = 57.29577951308232;
constexpr char zero_distance[] = "Some of the distances between atoms are zero! ";
constexpr char torsion_problem[] = "Problem in Torsion and Sigma routine!. Please check!";

Vector3 times(const Matrix3& m, const Vector3& v) {
  Vector3 r{};
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}
float dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector3 minus(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

}  // namespace

void Distance_and_Sigma(const cell::Cell_Type& cell, const cell::Orth_Derivatives& d, const Vector3& x0,
                        const Vector3& x1, const Vector3& s0, const Vector3& s1, float& dist, float& sd) {
  // The fractional difference is kept beside its orthogonal form v because the cell terms below
  // apply the matrix derivatives to e.
  const Vector3 e = minus(x1, x0);
  const Vector3 v = times(cell.Cr_Orth_cel, e);
  dist = std::sqrt(dot(v, v));
  // Written as a negation so that a NaN distance also returns here, before the division by dist.
  if (!(dist > 0.0f)) {
    sd = 0.0f;
    return;
  }
  // w sums squares of (distance times its derivative times a deviation), so a single division by
  // dist at the end gives sd.
  double w = 0.0;
  for (int j = 1; j <= 3; ++j) {
    // h is dist times the derivative of dist by coordinate j. With a cubic edge of 10, a
    // separation of 0.1 along x and deviations of 0.001 on both x values, h is 10, w is 0.0002 and
    // sd is 0.0141.
    const float h = v[0] * cell.Cr_Orth_cel(1, j) + v[1] * cell.Cr_Orth_cel(2, j) + v[2] * cell.Cr_Orth_cel(3, j);
    const float a = h * s1[j - 1], b = h * s0[j - 1];
    w += a * a + b * b;
  }
  for (int p = 0; p < 6; ++p) {
    const float g = dot(v, times(d[p], e));
    if (p < 3) {
      const float t = g * cell.Length_Std[p];
      w += t * t;
    } else {
      // The first three parameters are lengths and the last three are angles, whose deviations are
      // converted from degrees to radians before use.
      const double t = g * static_cast<double>(cell.Angle_Std[p - 3]) * to_rad;
      w += t * t;
    }
  }
  sd = static_cast<float>(std::sqrt(w) / dist);
}

void Angle_and_Sigma(const cell::Cell_Type& cell, const cell::Orth_Derivatives& d, const Vector3& x1,
                     const Vector3& x2, const Vector3& x3, const Vector3& s1, const Vector3& s2, const Vector3& s3,
                     float& angle, float& sangle) {
  Reset_Geometry_Error();
  angle = sangle = 0.0f;
  float r12, u12, r32, u32, r13, u13;
  Distance_and_Sigma(cell, d, x1, x2, s1, s2, r12, u12);
  Distance_and_Sigma(cell, d, x3, x2, s3, s2, r32, u32);
  Distance_and_Sigma(cell, d, x1, x3, s1, s3, r13, u13);
  if (r12 <= 0.0001f || r32 <= 0.0001f || r13 <= 0.0001f) {
    lib::Set_Error(Geometry_Error_State, zero_distance);
    return;
  }
  // Law of cosines for the side opposite x2. Sides 1, 1 and 1.4142 give (1 + 1 - 2) / 2 = 0, an
  // angle of 90 degrees.
  const float c = (r12 / r32 + r32 / r12 - r13 * r13 / r12 / r32) / 2.0f;
  angle = math::Acos_Degrees(c);
  const float a = u13 * r13 / r12 / r32, b = u12 / r12, e = u32 / r32;
  sangle = static_cast<float>(to_deg * std::sqrt(a * a + b * b + e * e));
}

void Torsion_and_Sigma(const cell::Cell_Type& cell, const Vector3& x1, const Vector3& x2, const Vector3& x3,
                       const Vector3& x4, const Vector3& s1, const Vector3& s2, const Vector3& s3, const Vector3& s4,
                       float& tau, float& stau) {
  Reset_Geometry_Error();
  const Matrix3& m = cell.Cr_Orth_cel;
  const Vector3* xs[4] = {&x1, &x2, &x3, &x4};
  const Vector3* ss[4] = {&s1, &s2, &s3, &s4};
  Vector3 X[4];
  float sig[4];
  for (int k = 0; k < 4; ++k) {
    X[k] = times(m, *xs[k]);
    float sum = 0.0f;
    for (int r = 1; r <= 3; ++r) {
      // Each orthogonal component adds its three contributions linearly in absolute value; the
      // root mean square of the components then serves as one isotropic deviation for the atom.
      float sr = 0.0f;
      for (int j = 1; j <= 3; ++j) sr += std::fabs(m(r, j)) * (*ss[k])[j - 1];
      sum += sr * sr;
    }
    sig[k] = std::sqrt(sum / 3.0f);
  }
  auto fail = [&](const char* msg) {
    tau = stau = 0.0f;
    lib::Set_Error(Geometry_Error_State, msg);
  };
  // b2 runs from atom 3 back to atom 2, so c2 and c3 are the cosines of the bond angles themselves
  // at atoms 2 and 3. Reversing it would change the signs in A, B and the torsion.
  const Vector3 b1 = minus(X[1], X[0]), b2 = minus(X[1], X[2]), b3 = minus(X[3], X[2]);
  const float l1 = std::sqrt(dot(b1, b1)), l2 = std::sqrt(dot(b2, b2)), l3 = std::sqrt(dot(b3, b3));
  if (l1 <= 0.0001f || l2 <= 0.0001f || l3 <= 0.0001f) return fail(zero_distance);
  const Vector3 e1{b1[0] / l1, b1[1] / l1, b1[2] / l1};
  const Vector3 e2{b2[0] / l2, b2[1] / l2, b2[2] / l2};
  const Vector3 e3{b3[0] / l3, b3[1] / l3, b3[2] / l3};
  const float c2 = dot(e1, e2), c3 = dot(e2, e3);
  if (std::fabs(c2) > 0.9999f || std::fabs(c3) > 0.9999f) return fail(torsion_problem);
  const float sn2 = std::sqrt(1.0f - c2 * c2), sn3 = std::sqrt(1.0f - c3 * c3);
  if (std::fabs(sn2 * sn3) < 1.0e-5f) return fail(torsion_problem);
  const Vector3 q = math3d::Cross_Product_Real(e2, e1);
  const float cos_tau = dot(math3d::Cross_Product_Real(e3, e2), q) / (sn2 * sn3);
  const float sin_tau = dot(e3, q) / (sn2 * sn3);
  const float t = static_cast<float>(std::atan2(sin_tau, cos_tau) * to_deg);
  const float A = (l2 - l1 * c2) / (sn2 * l1), B = (l2 - l3 * c3) / (sn3 * l3);
  const float f1 = sig[0] / (sn2 * l1), f2 = sig[1] / l2, f3 = sig[2] / l2, f4 = sig[3] / (sn3 * l3);
  // Both brackets have the form p*p - 2*p*q*cos_tau + q*q, so only rounding can bring them below
  // zero; the test that follows keeps such a value out of the square root.
  const float v = f1 * f1 + f2 * f2 * ((c3 / sn3) * (c3 / sn3 - 2.0f * A * cos_tau) + A * A) +
                  f3 * f3 * ((c2 / sn2) * (c2 / sn2 - 2.0f * B * cos_tau) + B * B) + f4 * f4;
  if (v < 0.0f) return fail(torsion_problem);
  stau = static_cast<float>(to_deg * std::sqrt(v));
  tau = t;
}

}  // namespace qv::geometry
