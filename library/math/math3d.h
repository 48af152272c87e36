// The 3-D vector and matrix module: its error state and tolerance, cross and
// triple products, skew and tensor matrices, 3x3 determinants and inverses,
// rotations about the Cartesian axes, transformed lengths and the Cartesian,
// cylindrical and spherical conversions.
// Uses: the shared error state, array views and the degree trigonometry of
// the mathematics core.
//
// Everything here works on fixed 3-vectors and 3x3 matrices passed by value,
// allocates nothing and keeps no state besides Math3D_Error_State and
// Math3D_Tolerance. Integer arithmetic wraps modulo 2^32 (two's complement)
// when a product or sum leaves the 32-bit range: the result is then not
// meaningful, but it is never undefined behaviour.
#pragma once
#include <array>
#include <complex>
#include <string_view>

#include "library/core/module_error_state.h"
#include "library/core/views.h"

namespace qv::math3d {

inline thread_local lib::Module_Error_State Math3D_Error_State;
void Reset_Math3D_Error();

// The module's own tolerance, separate from math::Math_Tolerance: read by the
// cylindrical and spherical conversions and by the consistency tests of the
// small linear systems. 1.0e-5 at start (9.999999747378752e-6 in float).
// Any value is accepted, zero and negative included.
inline thread_local float Math3D_Tolerance = 1.0e-5f;
void Set_Math3D_Tolerance(float t);
void Reset_Math3D_Tolerance();

template <class T>
using Vector3 = std::array<T, 3>;

// A 3x3 matrix stored by columns, indexed from 1: m(i, j) is row i, column j.
// `e[j-1][i-1]` holds it, so view() gives a lib::Matrix_View of the same
// elements for the routines that take views.
template <class T>
struct Matrix3 {
  T e[3][3] = {};

  T& operator()(int i, int j) { return e[j - 1][i - 1]; }
  const T& operator()(int i, int j) const { return e[j - 1][i - 1]; }
  lib::Matrix_View<T> view() { return lib::Matrix_View<T>(e); }
  lib::Matrix_View<const T> view() const { return lib::Matrix_View<const T>(&e[0][0], 3, 3); }

  // The matrix written row by row, as it is printed: {{a11, a12, a13}, ...}.
  static constexpr Matrix3 from_rows(const T (&r)[3][3]) {
    Matrix3 m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m.e[j][i] = r[i][j];
    return m;
  }
  static constexpr Matrix3 identity() {
    Matrix3 m;
    for (int i = 0; i < 3; ++i) m.e[i][i] = T(1);
    return m;
  }
  friend bool operator==(const Matrix3&, const Matrix3&) = default;
};

using Complex_Float = std::complex<float>;
using Complex_Double = std::complex<double>;

// ---- Vector products ----------------------------------------------------------
// u x v; the complex forms conjugate neither argument.
Vector3<int> Cross_Product_Int(const Vector3<int>& u, const Vector3<int>& v);
Vector3<float> Cross_Product_Real(const Vector3<float>& u, const Vector3<float>& v);
Vector3<double> Cross_Product_Real(const Vector3<double>& u, const Vector3<double>& v);
Vector3<Complex_Float> Cross_Product_Complex(const Vector3<Complex_Float>& u,
                                             const Vector3<Complex_Float>& v);
Vector3<Complex_Double> Cross_Product_Complex(const Vector3<Complex_Double>& u,
                                              const Vector3<Complex_Double>& v);

// a . (b x c): the determinant of the matrix whose rows are a, b and c.
int Triple_Product_Int(const Vector3<int>& a, const Vector3<int>& b, const Vector3<int>& c);
float Triple_Product_Real(const Vector3<float>& a, const Vector3<float>& b, const Vector3<float>& c);

// M with M w = w x v for every w: rows (0, v3, -v2), (-v3, 0, v1), (v2, -v1, 0).
Matrix3<int> Skew_Matrix_Int(const Vector3<int>& v);
Matrix3<float> Skew_Matrix_Real(const Vector3<float>& v);
Matrix3<double> Skew_Matrix_Real(const Vector3<double>& v);
Matrix3<Complex_Float> Skew_Matrix_Complex(const Vector3<Complex_Float>& v);
Matrix3<Complex_Double> Skew_Matrix_Complex(const Vector3<Complex_Double>& v);

// R(i, j) = u(i) v(j): u gives the rows, v the columns; no conjugation.
Matrix3<int> Tensor_Product_Int(const Vector3<int>& u, const Vector3<int>& v);
Matrix3<float> Tensor_Product_Real(const Vector3<float>& u, const Vector3<float>& v);
Matrix3<double> Tensor_Product_Real(const Vector3<double>& u, const Vector3<double>& v);
Matrix3<Complex_Float> Tensor_Product_Complex(const Vector3<Complex_Float>& u,
                                              const Vector3<Complex_Float>& v);
Matrix3<Complex_Double> Tensor_Product_Complex(const Vector3<Complex_Double>& u,
                                               const Vector3<Complex_Double>& v);

// ---- Matrices -----------------------------------------------------------------
// Expanded along the first column. The real form is single precision and adds
// the second and third terms before the first.
int Determinant_3x3_Int(const Matrix3<int>& a);
float Determinant_3x3_Real(const Matrix3<float>& a);

// The transposed matrix of cofactors: a adj(a) = det(a) I.
template <class T>
Matrix3<T> adjugate(const Matrix3<T>& a);

// b = a^-1 in single precision, ifail = 0. Clears Math3D_Error_State on every
// call. When |det a| < 1.0e-20 (the float constant): ifail = 1, the state set
// to "Singular Matrix: inversion imposible", and b holds the adjugate of a,
// not divided by the determinant.
void Inverse_3x3(const Matrix3<float>& a, Matrix3<float>& b, int& ifail);

// The inverse, or the zero matrix when |det a| is not above the smallest
// normal number of the precision. Math3D_Error_State is not touched.
Matrix3<float> Inverse_3x3_Or_Zero(const Matrix3<float>& a);
Matrix3<double> Inverse_3x3_Or_Zero(const Matrix3<double>& a);

// |a v| in single precision; with a the crystal-to-Cartesian matrix this is
// the Cartesian length of a vector given in crystal coordinates.
float Transformed_Length(const Matrix3<float>& a, const Vector3<float>& v);

// ---- Rotations (angle in degrees, right-handed) ---------------------------------
Vector3<float> Rotate_About_X(const Vector3<float>& v, float angle);
Vector3<float> Rotate_About_Y(const Vector3<float>& v, float angle);
Vector3<float> Rotate_About_Z(const Vector3<float>& v, float angle);

// ---- Coordinate conversions ----------------------------------------------------
// Angles are in degrees when `mode` begins with "D" or "d" ("Deg", "degrees"),
// in radians otherwise (empty, "Rad", "xD"). theta is the polar angle from the
// z axis (0..pi), phi the azimuth from the x axis (-pi..pi).
// Cylindrical_From_Cartesian gives phi = 0 when |x| and |y| are both within
// Math3D_Tolerance; Spherical_From_Cartesian gives phi = 0 when theta is
// within it of 0 or pi, and r = theta = phi = 0 for the zero vector.
void Cartesian_From_Cylindrical(float rho, float phi, float z, Vector3<float>& xyz,
                                std::string_view mode = {});
void Cartesian_From_Cylindrical(double rho, double phi, double z, Vector3<double>& xyz,
                                std::string_view mode = {});
void Cylindrical_From_Cartesian(const Vector3<float>& xyz, float& rho, float& phi, float& z,
                                std::string_view mode = {});
void Cylindrical_From_Cartesian(const Vector3<double>& xyz, double& rho, double& phi, double& z,
                                std::string_view mode = {});
void Cartesian_From_Spherical(float r, float theta, float phi, Vector3<float>& xyz,
                              std::string_view mode = {});
void Cartesian_From_Spherical(double r, double theta, double phi, Vector3<double>& xyz,
                              std::string_view mode = {});
void Spherical_From_Cartesian(const Vector3<float>& xyz, float& r, float& theta, float& phi,
                              std::string_view mode = {});
void Spherical_From_Cartesian(const Vector3<double>& xyz, double& r, double& theta, double& phi,
                              std::string_view mode = {});

}  // namespace math3d
