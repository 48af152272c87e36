// General mathematics: the module's error state and shared real tolerance,
// trigonometry in degrees, the polar angle of a plane vector, and the tests of
// negligibility, equality, co-linearity and integrality that every symmetry
// and geometry routine leans on.
// Uses: the shared error state and the array views.
#pragma once
#include <complex>
#include <string_view>

#include "library/core/module_error_state.h"
#include "library/core/views.h"

namespace qv::math {

inline thread_local lib::Module_Error_State Math_Error_State;
void Reset_Math_Error();

// The library's shared real tolerance: a magnitude or difference counts as
// zero when it is less than or equal to it. 1.0e-5 at start. Any value is
// accepted; a negative one makes every test below fail.
inline thread_local float Math_Tolerance = 1.0e-5f;
void Set_Math_Tolerance(float t);
void Reset_Math_Tolerance();

// ---- Trigonometry in degrees ---------------------------------------------
// The conversion factors, applied in double precision in both forms here and
// by every other routine of the library that converts angles.
constexpr double Degrees_Per_Radian = 57.29577951308232;
constexpr double Radians_Per_Degree = 0.017453292519943295;
// Single forms of the inverse functions call the single-precision library
// function (acosf, ...), widen its result, multiply and round back to float.
// Single forms of cos, sin and tan work in double throughout and round the
// result once, so Cos_Degrees(90.0f) is 6.123234e-17, not 0.
// Acos and Asin of an argument with |x| > 1 (strictly) give 0 or 180, and
// 90 or -90, chosen by the sign of x; infinities and NaN otherwise give what
// the library functions give, and Asin of NaN also sets Math_Error_State.
float Acos_Degrees(float x);
double Acos_Degrees(double x);
float Asin_Degrees(float x);
double Asin_Degrees(double x);
float Atan_Degrees(float x);
double Atan_Degrees(double x);
float Atan2_Degrees(float y, float x);  // -180..180
double Atan2_Degrees(double y, double x);
float Cos_Degrees(float angle);
double Cos_Degrees(double angle);
float Sin_Degrees(float angle);
double Sin_Degrees(double angle);
float Tan_Degrees(float angle);
double Tan_Degrees(double angle);

// The angle of the vector (x, y) from the x axis, in radians (-pi..pi), or
// in degrees (-180..180) when the `degrees` text is given (whatever it
// holds). Both |x| and |y| below 1.0e-5 (fixed, not Math_Tolerance) give 0;
// (y, x) = (0, -1) gives pi (180), not -pi. The single form works in single
// precision with its pi/2 - atan and pi - g steps formed in double.
void Polar_Angle(float y, float x, float& angle);
void Polar_Angle(float y, float x, float& angle, std::string_view degrees);
void Polar_Angle(double y, double x, double& angle);
void Polar_Angle(double y, double x, double& angle, std::string_view degrees);

// ---- Tests against Math_Tolerance -------------------------------------------
// A routine with a count n compares the first n elements, or the leading
// n x n block; n <= 0 gives true. An n beyond a view's extents is cut to them:
// nothing past the end of a view is read.
//
// NaN never passes: a NaN element makes the real equality, co-linearity and
// integrality tests false, and an infinite difference is never within the
// tolerance. No value outside the int range is converted to int.

bool Is_Negligible(float x);                        // |x| <= Math_Tolerance
bool Is_Negligible_Complex(std::complex<float> z);  // modulus in double

bool Equal_Int_Vectors(lib::Vector_View<const int> a, lib::Vector_View<const int> b, int n);
bool Equal_Real_Vectors(lib::Vector_View<const float> a, lib::Vector_View<const float> b, int n);
bool Equal_Int_Matrices(lib::Matrix_View<const int> a, lib::Matrix_View<const int> b, int n);
bool Equal_Real_Matrices(lib::Matrix_View<const float> a, lib::Matrix_View<const float> b, int n);

// True when a(1..n) is a multiple of b(1..n): the first components counted as
// non-zero (|.| > Math_Tolerance; != 0 for integers) must sit at the same
// index k, and every a(i) - r b(i), with r = a(k)/b(k), must be negligible.
// Two vectors with no non-zero component are co-linear.
bool Colinear_Int(lib::Vector_View<const int> a, lib::Vector_View<const int> b, int n);
bool Colinear_Real(lib::Vector_View<const float> a, lib::Vector_View<const float> b, int n);
bool Colinear_Complex(lib::Vector_View<const std::complex<float>> a,
                      lib::Vector_View<const std::complex<float>> b, int n);

// x lies within Math_Tolerance of its nearest integer, which must be a 32-bit
// signed integer (so 3.0e9 fails, -2147483648.0 passes). The vector and matrix
// forms test every element of the view; an empty one gives true.
bool Is_Integer_Value(float x);
bool Is_Integer_Vector(lib::Vector_View<const float> v);
bool Is_Integer_Matrix(lib::Matrix_View<const float> m);

}  // namespace math
