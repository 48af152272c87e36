// Unit cell: the cell record with everything derived from its six parameters
// (standard deviations, reciprocal cell, metric tensors, the crystal-to-
// Cartesian and Busing-Levy matrices with their inverses, both volumes), the
// metric routines on bare cell parameters, the record's 297-byte binary form
// and its listing.
// Uses: the shared error state, the degree trigonometry of the mathematics
// core, the 3x3 inverse of the vector module, and the run time's units and
// edit formats.
//
// Lengths are in angstroms, angles in degrees, everywhere. The record keeps
// single-precision reals; the routines work in double internally and round
// each stored value once.
#pragma once
#include <array>
#include <string_view>

#include "library/math/math3d.h"
#include "library/core/module_error_state.h"

namespace qv::cell {

// Messages: " Bad cell parameters ". Set by the routines below, cleared only
// by Set_Cell_Params (on entry) and Reset_Cell_Error.
inline thread_local lib::Module_Error_State Cell_Error_State;
void Reset_Cell_Error();

using Vector3 = math3d::Vector3<float>;  // 0-based: [0] is a (or alpha)
using Matrix3 = math3d::Matrix3<float>;  // m(i, j), 1-based, stored by columns

// A crystal cell as one value record. Built by Set_Cell_Params (or read back
// by Read_Cell_Binary); every other routine reads the fields directly. The
// field order is the record's layout; the binary form skips `reserved`.
struct Cell_Type {
  Vector3 Lengths{};       // a, b, c
  Vector3 Angles{};        // alpha, beta, gamma; below 1.0e-5 stored as 90
  // Six words that no routine of this module reads; cleared together with
  // the standard deviations when none are given, otherwise left as they were.
  std::array<float, 6> reserved{};
  Vector3 Length_Std{};    // 0 when not given
  Vector3 Angle_Std{};     // degrees; 0 when not given
  Vector3 Recip_Lengths{};  // a*, b*, c* in 1/angstrom
  Vector3 Recip_Angles{};   // alpha*, beta*, gamma*
  Matrix3 GD;               // GD(i,j) = a_i . a_j
  Matrix3 GR;               // GR(i,j) = a*_i . a*_j
  // Column j holds the Cartesian components of cell vector j, so that
  // x_cart = Cr_Orth_cel x_frac; the rows of Orth_Cr_cel are the reciprocal
  // vectors in the same frame.
  Matrix3 Cr_Orth_cel;
  Matrix3 Orth_Cr_cel;
  Matrix3 BL_M;     // Busing-Levy B: Hc = BL_M H for Miller indices H
  Matrix3 BL_Minv;
  float Volume = 0.0f;        // cubic angstroms
  float Recip_Volume = 0.0f;  // 1 / Volume
  // The Cartesian frame of Cr_Orth_cel: 'A' or 'a' for x along a, y in the
  // ab-plane, z along c*; anything else ('C' when no code was given) for
  // z along c, y in the bc-plane, x along a*.
  char Frame_Code = ' ';
};

// Builds every field of `cell` from the six parameters. Only the first
// character of `frame` counts: 'A' or 'a' selects x along a, any other one
// z along c, and an empty code z along c with Frame_Code 'C'. The standard
// deviations are taken only when both are given; otherwise they and the
// reserved words are set to zero. Angles below 1.0e-5 (negative ones too)
// are stored, and used, as 90.
//
// Resets Cell_Error_State on entry. Failures set it to " Bad cell parameters ":
// - a length not above 0, an angle not below 180, a value that is not finite,
//   or angles that form no cell (D = 1 - ca^2 - cb^2 - cg^2 + 2 ca cb cg not
//   above 0), or a derived value beyond the single-precision range: the given
//   parameters are stored (a non-finite one as 0), Frame_Code is set, and
//   every derived field is 0;
// - a singular Cr_Orth_cel (|det| < 1e-20, a cell of very short edges):
//   Orth_Cr_cel, GD, GR, BL_M and BL_Minv keep their old values, every other
//   field holds its new one;
// - a singular explicit BL_M (very long edges): BL_Minv keeps its old value,
//   every other field is complete.
void Set_Cell_Params(const Vector3& lengths, const Vector3& angles, Cell_Type& cell,
                     std::string_view frame = {}, const Vector3* length_std = nullptr,
                     const Vector3* angle_std = nullptr);

// The crystal-to-Cartesian matrix of the frame that `frame` selects (as in
// Set_Cell_Params; the angles are used as given). Lengths or angles that form
// no cell (as above) give the zero matrix and set Cell_Error_State.
void Make_Orthogonal_Frame(const Vector3& lengths, const Vector3& angles, Matrix3& m,
                           std::string_view frame = {});

// Reciprocal lengths and angles and both volumes of the cell, the angles used
// as given (no replacement of small ones). A cell that cannot be formed gives
// zeros in every output and sets Cell_Error_State.
void Calc_Reciprocal_Cell(const Vector3& lengths, const Vector3& angles, Vector3& recip_lengths,
                          Vector3& recip_angles, float& volume, float& recip_volume);

// GD: a^2, b^2, c^2 on the diagonal, GD(1,2) = a b cos(gamma),
// GD(1,3) = a c cos(beta), GD(2,3) = b c cos(alpha), symmetric. No failure.
Matrix3 Calc_Metric_Tensor(const Vector3& lengths, const Vector3& angles);

// V = a b c sqrt(D) and its standard deviation by first-order propagation of
// independent errors (angle deviations in degrees). sigma is 0 when the
// length and the angle deviations each sum, in absolute value, below 1.0e-5.
// A cell that cannot be formed, or a deviation that is not finite, gives
// V = sigma = 0 and sets Cell_Error_State.
void Calc_Volume_And_Sigma(const Vector3& lengths, const Vector3& angles, const Vector3& length_std,
                           const Vector3& angle_std, float& volume, float& sigma);

// The standard deviation of cell.Volume from the record's lengths, angles and
// deviations (the same propagation; the angle terms only when the angle
// deviations sum above 1.0e-5). A record whose parameters form no cell, or
// whose Volume is not above 0 (a rejected one), gives 0 and sets
// Cell_Error_State.
float Calc_Volume_Sigma(const Cell_Type& cell);

// The record's binary form: 297 bytes, little-endian, no padding, in one
// write on a unit opened for unformatted access (stream units carry the bytes
// bare). Order: Lengths, Angles, Length_Std, Angle_Std, Recip_Lengths,
// Recip_Angles, GD, GR, Cr_Orth_cel, Orth_Cr_cel, BL_M, BL_Minv (each matrix
// by columns), Volume, Recip_Volume (float32 each), Frame_Code (one byte).
// The reserved words are not written.
constexpr int Cell_Binary_Size = 297;

// Returns the I/O status of the write (runtime::Io_Ok on success).
// Cell_Error_State is not touched.
int Write_Cell_Binary(const Cell_Type& cell, int unit);

// ok true when all 297 bytes were read. On any failure (end of file, short
// record, read error) ok is false and `cell` is left as it was; the reserved
// words are never touched, nor is Cell_Error_State.
void Read_Cell_Binary(Cell_Type& cell, int unit, bool& ok);

// The metric listing of the cell on `unit` (standard output by default).
// Returns the I/O status of the first line that failed, or runtime::Io_Ok;
// nothing more is written after a failure.
int Print_Cell_Metrics(const Cell_Type& cell, int unit = 6);

}  // namespace cell
