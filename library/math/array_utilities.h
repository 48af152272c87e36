// Small array routines: reduction modulo the lattice, metric norms and
// products, an overflow-safe norm, traces, triangular parts, the complex
// determinant, extremes, limits, bisection, the median, and points along a
// plane segment.
// Uses: array views, the LU factorisation (complex determinant).
//
// Single precision throughout unless a member says otherwise. None of these
// routines touches Math_Error_State or reads Math_Tolerance.
#pragma once
#include <complex>
#include <vector>

#include "library/core/views.h"

namespace qv::math {

// ---- Vectors and matrices ------------------------------------------------------

// Every component brought into [0, 1): w = t - aint(t) with t = v + 10 in
// single precision (so 1.25 gives 0.25, -0.25 gives 0.75, -10.25 gives 0.75),
// a multiple of the spacing of t (2^-20 for t between 8 and 16; a magnitude
// below 2^-21 gives 0). w may be v itself.
void Reduce_Modulo_Lattice(lib::Vector_View<const float> v, lib::Vector_View<float> w);
std::vector<float> Reduce_Modulo_Lattice(lib::Vector_View<const float> v);

// The error value of the metric routines: the smallest normal float.
constexpr float Metric_Size_Error = 1.1754944e-38f;

// sqrt(v . G v) for G n x n, n = size(v); Metric_Size_Error unless G has
// exactly n rows and n columns (an element count of n^2 in another shape,
// such as 1 x 9, is no metric of order 3 and is refused too).
float Metric_Norm(lib::Vector_View<const int> v, lib::Matrix_View<const float> g);
float Metric_Norm(lib::Vector_View<const float> v, lib::Matrix_View<const float> g);
// u . G v; Metric_Size_Error unless size(u) = size(v) = n and G is n x n.
float Metric_Scalar_Product(lib::Vector_View<const int> u, lib::Vector_View<const int> v,
                            lib::Matrix_View<const float> g);
float Metric_Scalar_Product(lib::Vector_View<const float> u, lib::Vector_View<const float> v,
                            lib::Matrix_View<const float> g);

// Euclidean norm of x(1..n) by MINPACK's three-range scheme, with no
// overflow or underflow on the way; 0 for n <= 0. Where every |x(i)| is 0
// or above Norm_Small and below Norm_Giant / n, it is the square root of
// the plain sum of squares in the order of i.
constexpr float Norm_Small = 3.834e-20f, Norm_Giant = 1.304e19f;
float Scaled_Norm(int n, lib::Vector_View<const float> x);

// Sum of a(i,i) for i = 1..min(rows, columns); 0 for an empty matrix.
float Trace_Real(lib::Matrix_View<const float> a);
int Trace_Int(lib::Matrix_View<const int> a);  // saturates at the int range
std::complex<float> Trace_Complex(lib::Matrix_View<const std::complex<float>> a);

// t(1..n, 1..n) = the upper (diagonal and above) or lower (diagonal and below)
// part of the leading block of a, zero elsewhere. The block is n x n when a
// is at least that large, otherwise c x c with c the smaller extent of a.
// t must be at least n x n.
void Upper_Triangle_Part(lib::Matrix_View<const float> a, int n, lib::Matrix_View<float> t);
void Upper_Triangle_Part_Int(lib::Matrix_View<const int> a, int n, lib::Matrix_View<int> t);
void Lower_Triangle_Part(lib::Matrix_View<const float> a, int n, lib::Matrix_View<float> t);
void Lower_Triangle_Part_Int(lib::Matrix_View<const int> a, int n, lib::Matrix_View<int> t);

// The squared modulus of the determinant of the leading n x n block of a, as
// the determinant of the real matrix [[Re, -Im], [Im, Re]] of order 2n by LU
// factorisation. 0 when that matrix is singular.
void Determinant_Complex(lib::Matrix_View<const std::complex<float>> a, int n, float& det);

// ---- Locating values --------------------------------------------------------------

// Index of the first largest (smallest) element; 1 for an empty array. A
// not-a-number element never wins.
int Max_Location_Int(lib::Vector_View<const int> a);
int Max_Location_Real(lib::Vector_View<const float> a);
int Min_Location_Int(lib::Vector_View<const int> a);
int Min_Location_Real(lib::Vector_View<const float> a);

// lim(1,i) <= v(i) <= lim(2,i) for i = 1..n (true for n <= 0); a bound or
// value that is not a number fails.
bool Within_Limits(int n, lib::Matrix_View<const float> lim, lib::Vector_View<const float> v);
bool Within_Limits_Int(int n, lib::Matrix_View<const int> lim, lib::Vector_View<const int> v);
bool Within_Limits_Double(int n, lib::Matrix_View<const double> lim, lib::Vector_View<const double> v);

// In an ascending table of n entries: 1 for x <= tab(1), n for x >= tab(n),
// otherwise j with tab(j) < x <= tab(j+1) (equal entries are passed over to
// the lowest). The array forms use the whole table. An empty table gives 0.
// Descending tables are not supported (every x then gives 1 or n).
int Bisect_Locate(lib::Vector_View<const float> tab, int n, float x);
int Bisect_Locate_Array(lib::Vector_View<const float> tab, float x);
int Bisect_Locate_Int(lib::Vector_View<const int> tab, int n, int x);
int Bisect_Locate_Int_Array(lib::Vector_View<const int> tab, int x);

// Median of a(1..n) by Hoare selection: the middle value for odd n, the mean
// of the two middle values for even n, 0 for n < 1. a(1..n) is left permuted.
void Median_Value(lib::Vector_View<float> a, int n, float& median);

// ---- Plane segments ---------------------------------------------------------------

// n points equally spaced from p1 to p2 (both ends included) into the columns
// of xy (x in row 1, y in row 2); every other element of xy is 0. n <= 1, or
// ends closer than 1.0e-4, give an all-zero xy.
void Segment_Points_2D(lib::Vector_View<const float> p1, lib::Vector_View<const float> p2, int n,
                       lib::Matrix_View<float> xy);

}  // namespace math
