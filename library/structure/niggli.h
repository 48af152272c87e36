// Niggli reduction: the unique reduced cell of a lattice and the basis change
// that leads to it, by the Krivy-Gruber algorithm (Acta Cryst. A32 (1976)
// 297-298; the sign steps as corrected by Grosse-Kunstleve, Sauter and Adams,
// Acta Cryst. A60 (2004) 1-6). One core on the Niggli matrix and four entries
// that take the cell as six parameters, six numbers, a cell record or three
// vectors.
// Uses: the cell record (Set_Cell_Params), the cell setting helpers, the
// degree arc cosine and the 3-D vector module.
//
// Every entry resets Cell_Error_State on entry. A failure sets it and the
// entry returns without touching its outputs. Messages:
//   " The limit of iterations in Niggli_Cell_NiggliMat has been reached!"
//   " The provided angles cannot set a unit cell!"
//   " The three input vectors are nor linearly independent!"
//   " Bad cell parameters "  (a metric that is not positive definite or not
//                              finite; no matrix reproduces the reduced cell)
#pragma once
#include <array>

#include "library/structure/cell.h"

namespace qv::cell {

// n[0] = A, B, C = a.a, b.b, c.c; n[1] = b.c, a.c, a.b.
using Niggli_Matrix = std::array<std::array<float, 3>, 2>;
// A/C, B/C, xi/C, eta/C, zeta/C of the reduced cell (xi = 2 b.c, ...).
using Niggli_Point = std::array<float, 5>;

// Reduces `n` in place (at most 100 repetitions of steps A1 to A8, tolerance
// 1.0e-4 (ABC)^(1/6)); on reaching the limit n holds the partly reduced
// values. The reduced cell is built (frame 'C') when asked for; the matrix
// (rows: the reduced vectors on the input ones, determinant 1, integer) only
// together with the cell. The matrix is the first of the -2..2 search of
// Find_Cell_Transformation that matches the reduced parameters within 0.3,
// when it reproduces the reduced metric, and otherwise the product of the
// reduction steps; either way M G M^T equals the reduced metric.
void Niggli_Cell_NiggliMat(Niggli_Matrix& n, Niggli_Point* point = nullptr, Cell_Type* cell = nullptr,
                           Matrix3* m = nullptr);

// The six parameters (a, b, c, alpha, beta, gamma) are replaced by the
// reduced ones.
void Niggli_Reduce_Parameters(std::array<float, 6>& par, Niggli_Point* point = nullptr, Cell_Type* cell = nullptr,
                              Matrix3* m = nullptr);

// Refuses angles of which one is not more than one degree below the sum of
// the other two. With `cell` the reduced cell goes there and the numbers stay;
// otherwise the numbers become the reduced ones.
void Niggli_Reduce_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                           Niggli_Point* point = nullptr, Cell_Type* cell = nullptr, Matrix3* m = nullptr);

// The reduced cell goes to `reduced` when given, otherwise it replaces `cell`.
void Niggli_Reduce_Cell(Cell_Type& cell, Niggli_Point* point = nullptr, Cell_Type* reduced = nullptr,
                        Matrix3* m = nullptr);

// a, b, c in any common Cartesian frame; refused when |a . (b x c)| < 1.0e-4.
// The vectors are not changed.
void Niggli_Reduce_Vectors(const Vector3& a, const Vector3& b, const Vector3& c, Niggli_Point* point = nullptr,
                           Cell_Type* cell = nullptr, Matrix3* m = nullptr);

}  // namespace qv::cell
