/*
 * Computes angles and distances from points or vectors, brings angles and coordinates into one
 * standard interval, and converts between rotation matrices, Euler-type angles and axis-angle
 * pairs. Small vector helpers carry the arithmetic, and thin public functions hand their arguments
 * to a shared kernel for dihedrals and for angles between vectors. Degenerate input to those
 * kernels gives 0, whereas the routines that extract Euler angles record a failure in the shared
 * Geometry_Error_State and leave the angles they were given unchanged. Matrices are indexed from 1
 * and act on column vectors, while vectors are indexed from 0.
 */
#include "library/geometry/rotations.h"

#include <cmath>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/structure/cell_conversions.h"

namespace qv::geometry {

// The routines below set the error state on failure and do not clear it on success, so reset it
// before a call whose outcome is to be tested.
void Reset_Geometry_Error() { lib::Clear_Error(Geometry_Error_State); }

namespace {

constexpr double to_rad = 0.017453292519943295;
constexpr double to_deg = 57.29577951308232;
constexpr double pi_d = 3.141592653589793;

// Only the first letter counts, so "D" and "deg" both select degrees; an empty or any other code
// means radians.
bool in_degrees(std::string_view code) { return !code.empty() && (code[0] == 'D' || code[0] == 'd'); }

float angle_in_radians(float angle, std::string_view code) {
  return in_degrees(code) ? static_cast<float>(angle * to_rad) : angle;
}

float out_angle(float radians, std::string_view code) {
  return in_degrees(code) ? static_cast<float>(radians * to_deg) : radians;
}

float dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float norm(const Vector3& a) { return std::sqrt(dot(a, a)); }
Vector3 minus(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector3 times(const Matrix3& m, const Vector3& v) {
  Vector3 r{};
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}
// Divides by the length without a test, so the caller must first make sure that v is not zero.
Vector3 unit(const Vector3& v) {
  const float n = norm(v);
  return {v[0] / n, v[1] / n, v[2] / n};
}

// The three vectors are successive bonds, and the angle lies between the normals of the planes
// b1,b2 and b2,b3. The sign is positive when q1 x q2 points against b2. For b1 = (1,0,0), b2 =
// (0,0,1), b3 = (0,1,0) the normals are (0,-1,0) and (-1,0,0), their cross product is (0,0,-1),
// and the result is +90.
float dihedral(const Vector3& b1, const Vector3& b2, const Vector3& b3) {
  const Vector3 q1 = math3d::Cross_Product_Real(b1, b2);
  const Vector3 q2 = math3d::Cross_Product_Real(b2, b3);
  const float n1 = norm(q1), n2 = norm(q2);
  // A vanishing normal means two successive bonds are collinear or one has no length; the angle is
  // then undefined and 0 is returned, which a caller cannot tell from a real zero.
  if (n1 < 1.0e-5f || n2 < 1.0e-5f) return 0.0f;
  const float psi = math::Acos_Degrees(dot(q1, q2) / n1 / n2);
  const float s = dot(math3d::Cross_Product_Real(q1, q2), b2) < 0.0f ? -1.0f : 1.0f;
  return -s * psi;
}

// Sum over the nine elements of |m_i . m_j - delta_ij|, columns m_i.
bool orthogonal(const Matrix3& m) {
  double sum = 0.0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const float g = m(1, i) * m(1, j) + m(2, i) * m(2, j) + m(3, i) * m(3, j);
      sum += std::fabs(g - (i == j ? 1.0f : 0.0f));
    }
  // The limit applies to the summed deviation, not to each element. The determinant is not
  // examined, so an improper matrix with determinant -1 passes as well; a NaN element fails the
  // comparison.
  return sum <= 5.0e-5;
}

// Rounding can push a cosine slightly past 1, where acos would give NaN; the clamp keeps the
// argument in its domain.
float clamped_acos(float x) { return std::acos(std::fmax(-1.0f, std::fmin(1.0f, x))); }

template <class T>
float vector_angle(std::span<const T> u, std::span<const T> v, const lib::Matrix_View<const float>* g) {
  // With vectors of unequal length only the leading common components take part.
  const std::size_t n = std::min(u.size(), v.size());
  auto product = [&](std::span<const T> a, std::span<const T> b) {
    float s = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      // With a metric the product is the sum of a_i g_ij b_j, so components on oblique axes give
      // true lengths and angles; without one it is the ordinary dot product.
      if (g) {
        float gb = 0.0f;
        for (std::size_t j = 0; j < n; ++j)
          gb += (*g)(static_cast<int>(i + 1), static_cast<int>(j + 1)) * static_cast<float>(b[j]);
        s += static_cast<float>(a[i]) * gb;
      } else {
        s += static_cast<float>(a[i]) * static_cast<float>(b[i]);
      }
    }
    return s;
  };
  // Must come before the first call of product, which would otherwise index outside a metric
  // smaller than n x n.
  if (g && (g->rows() < static_cast<int>(n) || g->cols() < static_cast<int>(n))) return 0.0f;
  const float nu = std::sqrt(product(u, u)), nv = std::sqrt(product(v, v));
  // Written as negated comparisons so that a NaN length, as from the root of a negative product,
  // also ends in 0.
  if (!(nu >= 1.0e-5f) || !(nv >= 1.0e-5f)) return 0.0f;
  return math::Acos_Degrees(product(u, v) / nu / nv);
}

}  // namespace

float Calc_Dihedral_Angle(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4) {
  return dihedral(minus(p2, p1), minus(p3, p2), minus(p4, p3));
}

float Calc_Dihedral_Angle_Of_Vectors(const Vector3& u, const Vector3& v, const Vector3& w) {
  return dihedral(u, v, w);
}

float Reduce_Angle_Radians(float x) {
  constexpr long double two_pi = 6.283185307179586L;
  // Adding 6 pi makes the remainder non-negative for inputs down to -6 pi. For x = 4 the remainder
  // is again 4, which exceeds pi, so 2 pi is taken off and the result is about -2.2832.
  long double r = std::fmod(static_cast<long double>(x) + 18.84955592153876L, two_pi);
  if (r < 0.0L) r += two_pi;  // a truncating remainder is negative below -6 pi
  if (static_cast<double>(r) > pi_d) r -= two_pi;
  float f = static_cast<float>(r);
  // Rounding to single precision may step just outside (-pi, pi].
  if (static_cast<double>(f) <= -pi_d || static_cast<double>(f) > pi_d) f = std::nextafter(f, 0.0f);
  return f;
}

std::vector<float> Reduce_Angle_Radians(std::span<const float> x) {
  std::vector<float> r(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) r[i] = Reduce_Angle_Radians(x[i]);
  return r;
}

float Calc_Vector_Angle_Metric(std::span<const float> u, std::span<const float> v) {
  return vector_angle<float>(u, v, nullptr);
}
float Calc_Vector_Angle_Metric(std::span<const float> u, std::span<const float> v,
                               lib::Matrix_View<const float> g) {
  return vector_angle<float>(u, v, &g);
}
float Calc_Vector_Angle_Metric(std::span<const int> u, std::span<const int> v) {
  return vector_angle<int>(u, v, nullptr);
}
float Calc_Vector_Angle_Metric(std::span<const int> u, std::span<const int> v, lib::Matrix_View<const float> g) {
  return vector_angle<int>(u, v, &g);
}

float Reduce_Coordinate_Modulo_Lattice(float x) {
  float r = 0.0f;
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(&x, 1), lib::Vector_View<float>(&r, 1));
  if (!(r >= 0.0f && r < 1.0f) && std::isfinite(x)) {
    // Below -10 (and far above) the shifted form loses the range: plain floor.
    r = x - std::floor(x);
    // A tiny negative x such as -1e-9 has floor -1, and the difference rounds to exactly 1.0 in
    // single precision; it is folded to 0 to keep the range half open.
    if (r >= 1.0f) r = 0.0f;
  }
  return r;
}

std::vector<float> Reduce_Coordinate_Modulo_Lattice(std::span<const float> x) {
  std::vector<float> r(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) r[i] = Reduce_Coordinate_Modulo_Lattice(x[i]);
  return r;
}

// The difference is taken in fractional coordinates and then made Cartesian. No lattice
// translation is applied, so 0.05 and 0.95 along an axis count as 0.9 of that edge apart, not 0.1.
float Calc_Frac_Distance(const Vector3& x1, const Vector3& x2, const cell::Cell_Type& cell) {
  const Vector3 c = times(cell.Cr_Orth_cel, minus(x2, x1));
  return std::sqrt(dot(c, c));
}

double Calc_Frac_Distance(const math3d::Vector3<double>& x1, const math3d::Vector3<double>& x2,
                          const cell::Cell_Type& cell) {
  double s = 0.0;
  for (int i = 1; i <= 3; ++i) {
    double c = 0.0;
    for (int j = 1; j <= 3; ++j) c += static_cast<double>(cell.Cr_Orth_cel(i, j)) * (x2[j - 1] - x1[j - 1]);
    s += c * c;
  }
  return std::sqrt(s);
}

// Code S reads each point as radius, polar angle from z and azimuth, in degrees; C or an empty
// code reads Cartesian components, and any other letter yields 0. In S, (1,90,0) and (1,90,90)
// become (1,0,0) and (0,1,0), 1.4142 apart.
float Calc_Point_Distance(const Vector3& p1, const Vector3& p2, std::string_view code) {
  const char c = code.empty() ? 'C' : code[0];
  if (c == 'S' || c == 's') {
    auto cart = [](const Vector3& p) {
      const float st = math::Sin_Degrees(p[1]), ct = math::Cos_Degrees(p[1]);
      const float sp = math::Sin_Degrees(p[2]), cp = math::Cos_Degrees(p[2]);
      return Vector3{p[0] * st * cp, p[0] * st * sp, p[0] * ct};
    };
    return norm(minus(cart(p2), cart(p1)));
  }
  if (c == 'C' || c == 'c') return norm(minus(p2, p1));
  return 0.0f;
}

Matrix3 Make_Rotation_X(float angle, std::string_view code) {
  const float a = angle_in_radians(angle, code), c = std::cos(a), s = std::sin(a);
  return Matrix3::from_rows({{1, 0, 0}, {0, c, -s}, {0, s, c}});
}

Matrix3 Make_Rotation_Y(float angle, std::string_view code) {
  const float a = angle_in_radians(angle, code), c = std::cos(a), s = std::sin(a);
  return Matrix3::from_rows({{c, 0, s}, {0, 1, 0}, {-s, 0, c}});
}

// A positive angle turns x towards y: 90 degrees takes (1,0,0) to (0,1,0). The X and Y versions
// follow the same right-handed sense.
Matrix3 Make_Rotation_Z(float angle, std::string_view code) {
  const float a = angle_in_radians(angle, code), c = std::cos(a), s = std::sin(a);
  return Matrix3::from_rows({{c, -s, 0}, {s, c, 0}, {0, 0, 1}});
}

// The product Rz(alpha) Ry(beta) Rz(gamma), so gamma acts first on a column vector. Get_PhiTheChi
// reads the same layout back, and the two must be changed together.
Matrix3 Make_Euler_Matrix(float alpha, float beta, float gamma, std::string_view code) {
  const float a = angle_in_radians(alpha, code), b = angle_in_radians(beta, code),
              g = angle_in_radians(gamma, code);
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cg = std::cos(g),
              sg = std::sin(g);
  return Matrix3::from_rows({{ca * cb * cg - sa * sg, -ca * cb * sg - sa * cg, ca * sb},
                             {sa * cb * cg + ca * sg, ca * cg - sa * cb * sg, sa * sb},
                             {-sb * cg, sb * sg, cb}});
}

// The product Rx Ry Rz of the three angles, always in degrees; the z rotation acts first on a
// column vector.
void Make_Rotation_XYZ(const Vector3& angles, Matrix3& m) {
  const float c1 = math::Cos_Degrees(angles[0]), s1 = math::Sin_Degrees(angles[0]);
  const float c2 = math::Cos_Degrees(angles[1]), s2 = math::Sin_Degrees(angles[1]);
  const float c3 = math::Cos_Degrees(angles[2]), s3 = math::Sin_Degrees(angles[2]);
  m = Matrix3::from_rows({{c2 * c3, -c2 * s3, s2},
                          {c1 * s3 + s1 * s2 * c3, c1 * c3 - s1 * s2 * s3, -s1 * c2},
                          {s1 * s3 - c1 * s2 * c3, s1 * c3 + c1 * s2 * s3, c1 * c2}});
}

void Get_PhiTheChi(const Matrix3& m, float& phi, float& theta, float& chi, std::string_view code) {
  if (!orthogonal(m)) {
    lib::Set_Error(Geometry_Error_State, " Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
    return;
  }
  float p, t, c;
  // With theta at 0 the two z rotations merge and only phi + chi is defined, so phi is set to 0
  // and chi takes the whole turn. At 180 degrees only chi - phi is defined and is treated
  // likewise.
  if (std::fabs(m(3, 3) - 1.0f) < 1.0e-5f) {
    p = 0.0f;
    t = 0.0f;
    c = std::atan2(m(2, 1), m(1, 1));
  } else if (std::fabs(m(3, 3) + 1.0f) < 1.0e-5f) {
    p = 0.0f;
    t = 3.1415927f;
    c = std::atan2(m(2, 1), -m(1, 1));
  } else {
    t = clamped_acos(m(3, 3));
    p = std::atan2(m(2, 3), m(1, 3));
    c = std::atan2(m(3, 2), -m(3, 1));
  }
  phi = out_angle(p, code);
  theta = out_angle(t, code);
  chi = out_angle(c, code);
}

// Decomposes m as Rz(-omega) Ry(chi) Rz(-phi), with omega set to 0 when chi is 0 or 180 degrees
// and the other two share one axis.
void Get_OmegaChiPhi(const Matrix3& m, float& omega, float& chi, float& phi, std::string_view code) {
  if (!orthogonal(m)) {
    lib::Set_Error(Geometry_Error_State, " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
    return;
  }
  float o, c, p;
  if (std::fabs(m(3, 3) - 1.0f) < 1.0e-5f) {
    o = 0.0f;
    c = 0.0f;
    p = std::atan2(m(1, 2), m(1, 1));
  } else if (std::fabs(m(3, 3) + 1.0f) < 1.0e-5f) {
    o = 0.0f;
    c = 3.1415927f;
    p = std::atan2(-m(1, 2), -m(1, 1));
  } else {
    o = std::atan2(-m(2, 3), m(1, 3));
    // The root is never negative, which confines chi to 0 to 180 degrees and fixes the signs used
    // for omega and phi.
    c = std::atan2(std::sqrt(m(3, 1) * m(3, 1) + m(3, 2) * m(3, 2)), m(3, 3));
    p = std::atan2(-m(3, 2), -m(3, 1));
  }
  omega = out_angle(o, code);
  chi = out_angle(c, code);
  phi = out_angle(p, code);
}

// The angle comes from the trace and lies between 0 and 180. The axis is not normalised: its
// length is 2 sin(angle) in the general case, so a quarter turn about z gives (0,0,2) and the
// identity gives a zero vector. At half a turn that antisymmetric part vanishes, hence the
// separate branch, whose axis has length sqrt(2).
void Get_Axis_Angle_From_Matrix(const Matrix3& r, Vector3& axis, float& angle) {
  const float c = std::fmax(-1.0f, std::fmin(1.0f, (r(1, 1) - 1.0f + r(2, 2) + r(3, 3)) / 2.0f));
  angle = math::Acos_Degrees(c);
  if (std::fabs(std::fabs(angle) - 180.0f) < 0.001f) {
    // R = 2 u u^T - I: |u_i| from the diagonal, the signs from the row k of
    // the largest diagonal element (R(k, j) = 2 u_k u_j, u_k > 0).
    int k = 1;
    for (int i = 2; i <= 3; ++i)
      if (r(i, i) > r(k, k)) k = i;
    for (int i = 1; i <= 3; ++i) {
      const float mag = std::sqrt(std::fmax(r(i, i) + 1.0f, 0.0f));
      axis[i - 1] = (i != k && r(k, i) < 0.0f) ? -mag : mag;
    }
  } else {
    axis = {r(3, 2) - r(2, 3), r(1, 3) - r(3, 1), r(2, 1) - r(1, 2)};
  }
}

void Calc_Rotation_Between_Vectors(const Vector3& a, const Vector3& b, Matrix3& m, Vector3* axis, float* angle) {
  if (angle) *angle = 0.0f;
  if (axis) *axis = {0.0f, 0.0f, 0.0f};
  auto largest = [](const Vector3& v) {
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(v[i]) > std::fabs(v[k])) k = i;
    return k;
  };
  const int im = largest(a), io = largest(b);
  bool parallel = false;
  if (im == io) {
    // A b with no component above the tolerance has no direction; it is treated as parallel and
    // leads to the identity.
    parallel = std::fabs(b[io]) <= 1.0e-5f;
    if (!parallel) {
      const float f = a[im] / b[io];
      parallel = true;
      for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - f * b[i]) > 1.0e-5f) parallel = false;
    }
  }
  if (parallel) {
    if (std::fabs(b[io]) > 1.0e-5f && a[im] * b[io] < 0.0f) {
      // Antiparallel: half a turn about the axis a x e, e the unit vector of
      // the smallest component of a, which is perpendicular to a.
      int ks = 0;
      // The smallest component marks the coordinate axis farthest from a, so the cross product
      // cannot vanish. For a = (0,0,1), e is (1,0,0) and the axis is (0,1,0).
      for (int i = 1; i < 3; ++i)
        if (std::fabs(a[i]) < std::fabs(a[ks])) ks = i;
      Vector3 e{0.0f, 0.0f, 0.0f};
      e[ks] = 1.0f;
      const Vector3 ax = math3d::Cross_Product_Real(a, e);
      m = cell::Make_Axis_Rotation_Matrix(ax, 180.0f);
      if (axis) *axis = ax;
      if (angle) *angle = 180.0f;
      return;
    }
    m = Matrix3::identity();
    return;
  }
  const Vector3 ax = math3d::Cross_Product_Real(a, b);
  const float ang = math::Acos_Degrees(dot(a, b) / norm(b) / norm(a));
  m = cell::Make_Axis_Rotation_Matrix(ax, ang);
  if (axis) *axis = ax;
  if (angle) *angle = ang;
}

void get_euler_from_fract(const Vector3& x1, const Vector3& x2, const Vector3& x3, const Matrix3& mt, float& phi,
                          float& theta, float& chi, Matrix3* frame, std::string_view code) {
  const Vector3 z = times(mt, minus(x1, x3));
  const Vector3 u = times(mt, minus(x2, x3));
  const float nz = norm(z), nu = norm(u);
  Vector3 y{};
  float ny = 0.0f;
  if (nz > 1.0e-5f && nu > 1.0e-5f) {
    // Normalising first makes ny the sine of the angle at x3, so the collinearity test does not
    // depend on how far apart the points are.
    y = math3d::Cross_Product_Real(unit(z), unit(u));
    ny = norm(y);
  }
  if (!(ny > 1.0e-5f)) {
    lib::Set_Error(Geometry_Error_State, " get_euler_from_fract: coincident or collinear points");
    return;
  }
  // Builds a right-handed orthonormal frame: z from x3 to x1, y normal to the plane of the points,
  // x completing it on the side of x2. These become the columns of f, which therefore meets the
  // orthogonality check in Get_PhiTheChi.
  const Vector3 ez = unit(z), ey = unit(y), ex = math3d::Cross_Product_Real(ey, ez);
  Matrix3 f;
  for (int i = 1; i <= 3; ++i) {
    f(i, 1) = ex[i - 1];
    f(i, 2) = ey[i - 1];
    f(i, 3) = ez[i - 1];
  }
  if (frame) *frame = f;
  Get_PhiTheChi(f, phi, theta, chi, code);
}

}  // namespace qv::geometry
