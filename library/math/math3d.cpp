/*
 * Evaluates fixed-size 3-D formulas term by term, without allocation. Much of the real and complex
 * work sits in templates in the unnamed namespace, to which the public overloads forward, while
 * the integer forms go through helpers that compute in unsigned 32-bit arithmetic. Both inversion
 * routes build the adjugate first, obtain the determinant from its first column and then divide it
 * in place; they differ in the singularity threshold and in how failure is reported. The
 * conversions from Cartesian form read Math3D_Tolerance at each call, so changing it moves the
 * point where the azimuth collapses to zero.
 */
#include "library/math/math3d.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "library/math/math_core.h"

namespace qv::math3d {

void Reset_Math3D_Error() { lib::Clear_Error(Math3D_Error_State); }
// The tolerance is thread-local, so this changes it for the calling thread alone; other threads
// keep their own value.
void Set_Math3D_Tolerance(float t) { Math3D_Tolerance = t; }
void Reset_Math3D_Tolerance() { Math3D_Tolerance = 1.0e-5f; }

namespace {

constexpr double to_deg = math::Degrees_Per_Radian;
constexpr double to_rad = math::Radians_Per_Degree;
constexpr double pi = std::numbers::pi;

// 32-bit two's-complement arithmetic that wraps instead of overflowing.
int wrap(std::uint32_t x) { return static_cast<int>(x); }
// Converting to unsigned first is what makes overflow well defined; the same operation on int
// would be undefined behaviour.
std::uint32_t u(int x) { return static_cast<std::uint32_t>(x); }
int mul(int a, int b) { return wrap(u(a) * u(b)); }
int add(int a, int b) { return wrap(u(a) + u(b)); }
int sub(int a, int b) { return wrap(u(a) - u(b)); }
// Subtracting from zero in unsigned form also covers the most negative int, which has no positive
// counterpart and comes back unchanged.
int neg(int a) { return wrap(0u - u(a)); }

// Emptiness is tested first because mode[0] may not be read on an empty view.
bool degrees(std::string_view mode) { return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd'); }

// The float forms widen, scale in double and round back once.
float scaled(float x, double f) { return static_cast<float>(static_cast<double>(x) * f); }
double scaled(double x, double f) { return x * f; }

// For real and complex elements only: the plain operators would overflow on int, which is why
// Cross_Product_Int spells the same formula with mul and sub. (1,0,0) x (0,1,0) gives (0,0,1).
template <class T>
Vector3<T> cross(const Vector3<T>& u, const Vector3<T>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The signs put the vector on the right of the product. With v = (1,2,3) the rows are (0,3,-2),
// (-3,0,1), (2,-1,0), and applying them to w = (1,0,0) gives (0,-3,2), which is w x v; the
// transpose would give v x w.
template <class T>
Matrix3<T> skew(const Vector3<T>& v) {
  return Matrix3<T>::from_rows({{T(0), v[2], -v[1]}, {-v[2], T(0), v[0]}, {v[1], -v[0], T(0)}});
}

template <class T>
Matrix3<T> tensor(const Vector3<T>& u, const Vector3<T>& v) {
  // The matrix counts from 1 and the vectors from 0, hence the shifted indices below: u = (1,2,3)
  // and v = (4,5,6) give r(2,3) = u[1] * v[2] = 12.
  Matrix3<T> r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = u[i - 1] * v[j - 1];
  return r;
}

// Expansion of det a along its first row, using the cofactors in b.
template <class T>
T first_row_determinant(const Matrix3<T>& a, const Matrix3<T>& b) {
  // The cofactors in b already carry their signs, so the three terms are simply added.
  // Floating-point addition is not associative: reordering the terms can change the last bits of
  // every inverse built on this.
  return a(1, 2) * b(2, 1) + a(1, 3) * b(3, 1) + a(1, 1) * b(1, 1);
}

template <class T>
Matrix3<T> inverse_or_zero(const Matrix3<T>& a) {
  Matrix3<T> b = adjugate(a);
  const T det = first_row_determinant(a, b);
  // Written as a negated comparison so that a NaN determinant also yields the zero matrix instead
  // of spreading NaN through the result.
  if (!(std::fabs(det) > std::numeric_limits<T>::min())) return Matrix3<T>{};
  for (auto& col : b.e)
    for (T& x : col) x /= det;
  return b;
}

template <class T>
void cartesian_from_cylindrical(T rho, T phi, T z, Vector3<T>& xyz, std::string_view mode) {
  if (degrees(mode)) phi = scaled(phi, to_rad);
  xyz = {rho * std::cos(phi), rho * std::sin(phi), z};
}

template <class T>
void cylindrical_from_cartesian(const Vector3<T>& xyz, T& rho, T& phi, T& z, std::string_view mode) {
  // The components are copied before the first output is written, so rho, phi and z may refer to
  // elements of xyz itself.
  const T tol = static_cast<T>(Math3D_Tolerance);
  const T x = xyz[0], y = xyz[1];
  z = xyz[2];
  // The tolerance acts here as a length. With the default value, x = y = 5e-6 gives phi = 0, yet
  // rho is still computed from the real components and comes out near 7.07e-6.
  phi = (std::fabs(y) > tol || std::fabs(x) > tol) ? std::atan2(y, x) : T(0);
  rho = std::sqrt(x * x + y * y);
  if (degrees(mode)) phi = scaled(phi, to_deg);
}

template <class T>
void cartesian_from_spherical(T r, T theta, T phi, Vector3<T>& xyz, std::string_view mode) {
  // The angles are by-value parameters, so converting them in place leaves the caller's values
  // alone. For r = 2, theta = 90 and phi = 0 in degrees the result is (2, 0, 0) up to rounding.
  if (degrees(mode)) {
    theta = scaled(theta, to_rad);
    phi = scaled(phi, to_rad);
  }
  xyz = {(std::cos(phi) * r) * std::sin(theta), (std::sin(phi) * r) * std::sin(theta), r * std::cos(theta)};
}

template <class T>
void spherical_from_cartesian(const Vector3<T>& xyz, T& r, T& theta, T& phi, std::string_view mode) {
  const T x = xyz[0], y = xyz[1], z = xyz[2];
  r = std::sqrt(x * x + y * y + z * z);
  theta = T(0);
  phi = T(0);
  // The angles were zeroed beforehand because this test also fails for a NaN length, which then
  // leaves r as NaN and both angles at 0.
  if (r > T(0)) {
    T c = z / r;
    // Rounding can push the quotient slightly past 1 in magnitude, where acos would return NaN.
    if (std::fabs(c) > T(1)) c = c < T(0) ? T(-1) : T(1);
    theta = std::acos(c);
    const double tol = static_cast<double>(Math3D_Tolerance);
    // Here the tolerance is an angle in radians, so this test must come before the conversion to
    // degrees. Close to the axis x and y are small against z and the azimuth is poorly defined, so
    // it is set to 0.
    const bool on_axis = std::fabs(theta) < static_cast<T>(Math3D_Tolerance) ||
                         std::fabs(static_cast<double>(theta) - pi) < tol;
    phi = on_axis ? T(0) : std::atan2(y, x);
  }
  if (degrees(mode)) {
    theta = scaled(theta, to_deg);
    phi = scaled(phi, to_deg);
  }
}

}  // namespace

// ---- Vector products ----------------------------------------------------------

Vector3<int> Cross_Product_Int(const Vector3<int>& a, const Vector3<int>& b) {
  // Wrapped intermediates do no harm when the true component fits in 32 bits, because the
  // arithmetic is exact modulo 2^32: 100000 * 100000 - 99999 * 100000 still gives 100000 although
  // both products wrap.
  return {sub(mul(a[1], b[2]), mul(a[2], b[1])), sub(mul(a[2], b[0]), mul(a[0], b[2])),
          sub(mul(a[0], b[1]), mul(a[1], b[0]))};
}
Vector3<float> Cross_Product_Real(const Vector3<float>& a, const Vector3<float>& b) { return cross(a, b); }
Vector3<double> Cross_Product_Real(const Vector3<double>& a, const Vector3<double>& b) { return cross(a, b); }
Vector3<Complex_Float> Cross_Product_Complex(const Vector3<Complex_Float>& a, const Vector3<Complex_Float>& b) {
  return cross(a, b);
}
Vector3<Complex_Double> Cross_Product_Complex(const Vector3<Complex_Double>& a,
                                              const Vector3<Complex_Double>& b) {
  return cross(a, b);
}

// Exchanging two of the vectors reverses the sign. The unit vectors x, y, z in that order give 1,
// all of it from t1.
int Triple_Product_Int(const Vector3<int>& a, const Vector3<int>& b, const Vector3<int>& c) {
  const int t1 = mul(a[0], sub(mul(b[1], c[2]), mul(c[1], b[2])));
  const int t2 = mul(a[1], sub(mul(b[2], c[0]), mul(b[0], c[2])));
  const int t3 = mul(a[2], sub(mul(b[0], c[1]), mul(c[0], b[1])));
  return add(add(t1, t2), t3);
}
float Triple_Product_Real(const Vector3<float>& a, const Vector3<float>& b, const Vector3<float>& c) {
  return a[0] * (b[1] * c[2] - c[1] * b[2]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
         a[2] * (b[0] * c[1] - c[0] * b[1]);
}

Matrix3<int> Skew_Matrix_Int(const Vector3<int>& v) {
  return Matrix3<int>::from_rows({{0, v[2], neg(v[1])}, {neg(v[2]), 0, v[0]}, {v[1], neg(v[0]), 0}});
}
Matrix3<float> Skew_Matrix_Real(const Vector3<float>& v) { return skew(v); }
Matrix3<double> Skew_Matrix_Real(const Vector3<double>& v) { return skew(v); }
Matrix3<Complex_Float> Skew_Matrix_Complex(const Vector3<Complex_Float>& v) { return skew(v); }
Matrix3<Complex_Double> Skew_Matrix_Complex(const Vector3<Complex_Double>& v) { return skew(v); }

Matrix3<int> Tensor_Product_Int(const Vector3<int>& a, const Vector3<int>& b) {
  Matrix3<int> r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = mul(a[i - 1], b[j - 1]);
  return r;
}
Matrix3<float> Tensor_Product_Real(const Vector3<float>& a, const Vector3<float>& b) { return tensor(a, b); }
Matrix3<double> Tensor_Product_Real(const Vector3<double>& a, const Vector3<double>& b) { return tensor(a, b); }
Matrix3<Complex_Float> Tensor_Product_Complex(const Vector3<Complex_Float>& a, const Vector3<Complex_Float>& b) {
  return tensor(a, b);
}
Matrix3<Complex_Double> Tensor_Product_Complex(const Vector3<Complex_Double>& a,
                                               const Vector3<Complex_Double>& b) {
  return tensor(a, b);
}

// ---- Matrices -----------------------------------------------------------------

int Determinant_3x3_Int(const Matrix3<int>& a) {
  // Each bracket is the signed cofactor of a first-column element. The minus sign of the middle
  // term is absorbed by swapping its two products, so all three terms are added.
  const int t1 = mul(a(1, 1), sub(mul(a(2, 2), a(3, 3)), mul(a(3, 2), a(2, 3))));
  const int t2 = mul(a(2, 1), sub(mul(a(3, 2), a(1, 3)), mul(a(3, 3), a(1, 2))));
  const int t3 = mul(a(3, 1), sub(mul(a(1, 2), a(2, 3)), mul(a(2, 2), a(1, 3))));
  return add(t1, add(t2, t3));
}

float Determinant_3x3_Real(const Matrix3<float>& a) {
  const float t1 = a(1, 1) * (a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3));
  const float t2 = a(2, 1) * (a(3, 2) * a(1, 3) - a(3, 3) * a(1, 2));
  const float t3 = a(3, 1) * (a(1, 2) * a(2, 3) - a(2, 2) * a(1, 3));
  return t1 + (t2 + t3);
}

// a and b must be different objects: b is overwritten with the adjugate before the determinant is
// formed from the elements of a.
void Inverse_3x3(const Matrix3<float>& a, Matrix3<float>& b, int& ifail) {
  ifail = 0;
  Reset_Math3D_Error();
  b = adjugate(a);
  const float det = first_row_determinant(a, b);
  // A NaN determinant fails too: no inverse can be formed from it.
  if (!(std::fabs(det) >= 1.0e-20f)) {
    ifail = 1;
    lib::Set_Error(Math3D_Error_State, "Singular Matrix: inversion imposible");
    return;
  }
  for (auto& col : b.e)
    for (float& x : col) x /= det;
}

// Singularity shows only in the zero result, so a caller that must tell it apart has to test for
// the zero matrix.
Matrix3<float> Inverse_3x3_Or_Zero(const Matrix3<float>& a) { return inverse_or_zero(a); }
Matrix3<double> Inverse_3x3_Or_Zero(const Matrix3<double>& a) { return inverse_or_zero(a); }

// Forms the product row by row, then takes its Euclidean norm. With a = diag(3,4,1) and v =
// (1,1,0) the product is (3,4,0) and the length 5.
float Transformed_Length(const Matrix3<float>& a, const Vector3<float>& v) {
  float w[3];
  for (int i = 1; i <= 3; ++i) w[i - 1] = a(i, 1) * v[0] + a(i, 2) * v[1] + a(i, 3) * v[2];
  return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

// ---- Rotations ------------------------------------------------------------------

Vector3<float> Rotate_About_X(const Vector3<float>& v, float angle) {
  // A positive quarter turn takes y to z. The cosine of 90 degrees is a tiny nonzero number, so
  // results are exact only up to rounding.
  const float c = math::Cos_Degrees(angle), s = math::Sin_Degrees(angle);
  return {v[0], c * v[1] - s * v[2], s * v[1] + c * v[2]};
}
Vector3<float> Rotate_About_Y(const Vector3<float>& v, float angle) {
  // The sine signs look reversed beside the other two rotations because the cyclic order here is z
  // to x: a quarter turn takes (0,0,1) to (1,0,0).
  const float c = math::Cos_Degrees(angle), s = math::Sin_Degrees(angle);
  return {c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2]};
}
Vector3<float> Rotate_About_Z(const Vector3<float>& v, float angle) {
  const float c = math::Cos_Degrees(angle), s = math::Sin_Degrees(angle);
  return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

// ---- Coordinate conversions ----------------------------------------------------

void Cartesian_From_Cylindrical(float rho, float phi, float z, Vector3<float>& xyz, std::string_view mode) {
  cartesian_from_cylindrical(rho, phi, z, xyz, mode);
}
void Cartesian_From_Cylindrical(double rho, double phi, double z, Vector3<double>& xyz, std::string_view mode) {
  cartesian_from_cylindrical(rho, phi, z, xyz, mode);
}
void Cylindrical_From_Cartesian(const Vector3<float>& xyz, float& rho, float& phi, float& z,
                                std::string_view mode) {
  cylindrical_from_cartesian(xyz, rho, phi, z, mode);
}
void Cylindrical_From_Cartesian(const Vector3<double>& xyz, double& rho, double& phi, double& z,
                                std::string_view mode) {
  cylindrical_from_cartesian(xyz, rho, phi, z, mode);
}
void Cartesian_From_Spherical(float r, float theta, float phi, Vector3<float>& xyz, std::string_view mode) {
  cartesian_from_spherical(r, theta, phi, xyz, mode);
}
void Cartesian_From_Spherical(double r, double theta, double phi, Vector3<double>& xyz, std::string_view mode) {
  cartesian_from_spherical(r, theta, phi, xyz, mode);
}
void Spherical_From_Cartesian(const Vector3<float>& xyz, float& r, float& theta, float& phi,
                              std::string_view mode) {
  spherical_from_cartesian(xyz, r, theta, phi, mode);
}
void Spherical_From_Cartesian(const Vector3<double>& xyz, double& r, double& theta, double& phi,
                              std::string_view mode) {
  spherical_from_cartesian(xyz, r, theta, phi, mode);
}

// Each cofactor is stored at the transposed position, so b(2, 1) belongs to a(1, 2). For
// diag(2,3,4) the result is diag(12,8,6); dividing by the determinant 24 gives the inverse
// diag(1/2,1/3,1/4).
template <class T>
Matrix3<T> adjugate(const Matrix3<T>& a) {
  Matrix3<T> b;
  b(1, 1) = a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2);
  b(2, 1) = -(a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1));
  b(3, 1) = a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1);
  b(1, 2) = -(a(1, 2) * a(3, 3) - a(1, 3) * a(3, 2));
  b(2, 2) = a(1, 1) * a(3, 3) - a(1, 3) * a(3, 1);
  b(3, 2) = -(a(1, 1) * a(3, 2) - a(1, 2) * a(3, 1));
  b(1, 3) = a(1, 2) * a(2, 3) - a(1, 3) * a(2, 2);
  b(2, 3) = -(a(1, 1) * a(2, 3) - a(1, 3) * a(2, 1));
  b(3, 3) = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  return b;
}

// The template body lives in this source file while the header only declares it, so other sources
// can link against just the types instantiated here.
template Matrix3<float> adjugate(const Matrix3<float>&);
template Matrix3<double> adjugate(const Matrix3<double>&);

}  // namespace math3d
