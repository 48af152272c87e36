// Geometric fits of the 3-D vector module: planes through three or more
// points (the latter weighted, with uncertainties of the coefficients),
// circumcentres and least-squares sphere centres, barycentres, volumes of
// convex polyhedra, and the Jacobi diagonalisation of a symmetric 3x3 matrix.
// Uses: the 3-D vector module (error state, products, determinants) and the
// overflow-safe norm of the array utilities.
//
// Single precision throughout. A plane is (a, b, c, d) with
// a x + b y + c z + d = 0 and (a, b, c) a unit normal. Point sets come in one
// of two layouts, as each routine says: points as columns of a 3 x n view, or
// as rows of an n x 3 view. Every routine but Plane_From_Three_Points clears
// Math3D_Error_State on entry; a failure sets it and returns with the outputs
// not yet computed at zero. A count n larger than the points the view holds
// is refused: "<routine>: n = <n> exceeds the <m> points given" (vertices
// for Polyhedron_Volume).
#pragma once
#include <array>
#include <string_view>

#include "library/math/math3d.h"
#include "library/core/views.h"

namespace qv::math3d {

// State of the perturbation draws of Get_Plane_From_Points. Each call advances
// it by 3n draws per perturbed refit, so the uncertainties of one call depend
// on the calls before it (the plane itself does not).
inline thread_local std::array<float, 3> Plane_Fit_Seeds = {32007780.0f, 23717810.0f, 52636368.0f};

using Plane = std::array<float, 4>;

// The plane through p1, p2, p3 (normal (p2 - p1) x (p3 - p1), unit length).
// Collinear or coincident points give the zero plane (0, 0, 0, 0). Does not
// touch Math3D_Error_State.
void Plane_From_Three_Points(const Vector3<float>& p1, const Vector3<float>& p2, const Vector3<float>& p3,
                             float& a, float& b, float& c, float& d);

// Weighted least-squares plane through the n points x (n x 3, rows) with
// standard uncertainties s (n x 3). When the first non-blank character of
// `mode` is F or f, x and s are fractional and `m` (fractional to Cartesian)
// must be given. `splane`, when given, receives the uncertainties of the four
// coefficients, from 200 refits of points shifted by +-0.001 s (drawn from
// Plane_Fit_Seeds). Zero uncertainties are floored (a tiny variance), so they
// give large finite weights. On failure plane (and splane) are zero and the
// state holds one of:
//   "The number of Points is less than 3!"
//   "You need pass the Metric array to convert Fractional to Orthogonal coordinates!"
//   "Error in Get_Plane_From_Points Procedure!"  (points on one line, or a fit
//       that does not settle within its iteration bounds)
void Get_Plane_From_Points(int n, lib::Matrix_View<const float> x, lib::Matrix_View<const float> s, Plane& plane,
                           Plane* splane = nullptr, std::string_view mode = {}, const Matrix3<float>* m = nullptr);

// Three points (columns of p, 3 x n): `centre` is the centre of their circle
// and `bary` their mean. More points: the centre of the sphere that fits them
// best (algebraic least squares) and their mean. Failures leave both zero:
//   "Centroid calculation needs 3 vertives as minimum"
//   "Imposible to define a Plane with the three given points "
//   "Check your points! Seems that two of them are equal"
//   "Determinant is singular to calculate Centroid point"
void Get_Centroid_From_Points(int n, lib::Matrix_View<const float> p, Vector3<float>& centre, Vector3<float>& bary);

// b = the mean of the n points (rows of p, n x 3); sb, when given, the mean of
// |sig| (n x 3), or 0 without sig. n <= 0 gives b = 0 and
// "Number of Points for Baricenter calculations was zero or negative!".
void Barycentre(int n, lib::Matrix_View<const float> p, Vector3<float>& b,
                const lib::Matrix_View<const float>* sig = nullptr, Vector3<float>* sb = nullptr);

// Volume of the convex polyhedron with vertices v (3 x n, columns) seen from
// the inner point c: the sum of the pyramids on its faces. Exact for faces
// that are triangles or have four vertices. n <= 3 gives 0 and
// "The number of vertices for polyhedron volume is less than 4".
float Polyhedron_Volume(int n, lib::Matrix_View<const float> v, const Vector3<float>& c);

// Eigenvalues e and eigenvectors (columns of v) of the symmetric matrix
// whose upper triangle is that of a (the lower triangle is not read), by
// cyclic Jacobi sweeps of plane reflections; not sorted, and v may have
// determinant -1. No convergence within 50 sweeps keeps the last diagonal and
// v and sets " Convergence not reached in diagonalization ".
void Diagonalize_3x3_Symmetric(const Matrix3<float>& a, Vector3<float>& e, Matrix3<float>& v);

}  // namespace math3d
