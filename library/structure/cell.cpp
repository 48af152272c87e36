/*
 * Checks unit-cell parameters and derives from them the volume, the reciprocal cell, the metric
 * tensors, the Cartesian frame matrices and the Busing-Levy matrices. cell_trig is the gate: it
 * turns away parameters that form no cell and supplies, in double precision, the cosines, sines
 * and D that the other helpers use. Set_Cell_Params fills a whole Cell_Type for Calc_Volume_Sigma,
 * the binary writer and the listing, while the other calculations work from bare lengths and
 * angles. Errors go to Cell_Error_State; Set_Cell_Params clears it at its start and the other
 * calculations do not, so an earlier error stays visible through them.
 */
#include "library/structure/cell.h"

#include <cassert>
#include <cmath>
#include <string>

#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::cell {

void Reset_Cell_Error() { lib::Clear_Error(Cell_Error_State); }

namespace {

constexpr std::string_view bad_cell = " Bad cell parameters ";
constexpr double to_rad = math::Radians_Per_Degree;

// Cosines and sines of alpha, beta, gamma and
// D = 1 - ca^2 - cb^2 - cg^2 + 2 ca cb cg, the squared volume of the cell of
// unit edges.
struct Cell_Trig {
  double ca, cb, cg, sa, sb, sg, d;
};

// False when the parameters form no cell: a length not finite or not above
// 0, an angle outside (0, 180) (NaN included), or D not above 0, which is
// the case exactly when one angle is at least the sum of the other two or
// the three sum to at least 360. With D > 0 every sine is above 0, so
// nothing below divides by zero or takes the root of a negative number.
bool cell_trig(const Vector3& len, const Vector3& ang, Cell_Trig& t) {
  for (int i = 0; i < 3; ++i) {
    // The tests are written as negated "greater than" because any comparison with NaN is false:
    // !(x > 0) catches NaN, while x <= 0 would let it through.
    if (!(std::isfinite(len[i]) && len[i] > 0.0f)) return false;
    if (!(ang[i] > 0.0f && ang[i] < 180.0f)) return false;
  }
  t.ca = math::Cos_Degrees(static_cast<double>(ang[0]));
  t.cb = math::Cos_Degrees(static_cast<double>(ang[1]));
  t.cg = math::Cos_Degrees(static_cast<double>(ang[2]));
  t.sa = math::Sin_Degrees(static_cast<double>(ang[0]));
  t.sb = math::Sin_Degrees(static_cast<double>(ang[1]));
  t.sg = math::Sin_Degrees(static_cast<double>(ang[2]));
  // Angles 90, 90, 120 give D = 1 - 0.25 = 0.75. Angles 60, 60, 150 give 1 - 0.25 - 0.25 - 0.75 -
  // 0.433 = -0.683, so they form no cell: 150 is more than 60 + 60.
  t.d = 1.0 - t.ca * t.ca - t.cb * t.cb - t.cg * t.cg + 2.0 * t.ca * t.cb * t.cg;
  return t.d > 0.0;
}

bool all_finite(const Vector3& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool all_finite(const Matrix3& m) {
  for (const auto& col : m.e)
    for (float x : col)
      if (!std::isfinite(x)) return false;
  return true;
}

Matrix3 transposed(const Matrix3& m) {
  Matrix3 t;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t(i, j) = m(j, i);
  return t;
}

// Symmetric matrix with diagonal d and off-diagonal elements (1,2), (1,3), (2,3).
Matrix3 symmetric(double d1, double d2, double d3, double m12, double m13, double m23) {
  Matrix3 m;
  m(1, 1) = static_cast<float>(d1);
  m(2, 2) = static_cast<float>(d2);
  m(3, 3) = static_cast<float>(d3);
  m(1, 2) = m(2, 1) = static_cast<float>(m12);
  m(1, 3) = m(3, 1) = static_cast<float>(m13);
  m(2, 3) = m(3, 2) = static_cast<float>(m23);
  return m;
}

// Element (i,j) is the scalar product of axes i and j. With a = b = 3, c = 5 and gamma = 120, the
// diagonal is 9, 9, 25 and element (1,2) is 3 * 3 * (-0.5) = -4.5.
Matrix3 metric_tensor(const Vector3& len, double ca, double cb, double cg) {
  const double a = len[0], b = len[1], c = len[2];
  return symmetric(a * a, b * b, c * c, a * b * cg, a * c * cb, b * c * ca);
}

// Columns are the Cartesian images of a, b and c. sqrt(1 - cos^2) of the
// reciprocal angle is formed as sqrt(D) / (sin sin), the same quantity
// without the cancellation of 1 - cos^2 in flat cells.
Matrix3 frame_matrix(const Vector3& len, const Cell_Trig& t, std::string_view frame) {
  const double a = len[0], b = len[1], c = len[2];
  const double rd = std::sqrt(t.d);
  // Only the elements that can differ from 0 are put below, so the result relies on a new Matrix3
  // starting out as zeros.
  Matrix3 m;
  auto put = [&m](int i, int j, double x) { m(i, j) = static_cast<float>(x); };
  // The 'A' or 'a' frame gives an upper triangular matrix. For a = b = 3, c = 5, gamma = 120 its
  // columns are (3,0,0), (-1.5,2.598,0) and (0,0,5). An empty text or any other letter takes the
  // second branch.
  if (!frame.empty() && (frame[0] == 'A' || frame[0] == 'a')) {
    // x along a, y in the ab-plane, z along c*.
    const double cas = (t.cg * t.cb - t.ca) / (t.sg * t.sb);
    const double sas = rd / (t.sg * t.sb);
    put(1, 1, a);
    put(1, 2, b * t.cg);
    put(2, 2, b * t.sg);
    put(1, 3, c * t.cb);
    put(2, 3, -c * t.sb * cas);
    put(3, 3, c * t.sb * sas);
  } else {
    // z along c, y in the bc-plane, x along a*.
    const double cgs = (t.ca * t.cb - t.cg) / (t.sa * t.sb);
    const double sgs = rd / (t.sa * t.sb);
    // This matrix is lower triangular: b and c have no x component, which is what puts x along a*.
    // For a = b = 3, c = 5, gamma = 120 the first column is (2.598,-1.5,0) and the second (0,3,0);
    // their product is -4.5, as the metric tensor requires.
    put(1, 1, a * t.sb * sgs);
    put(2, 1, -a * t.sb * cgs);
    put(3, 1, a * t.cb);
    put(2, 2, b * t.sa);
    put(3, 2, b * t.ca);
    put(3, 3, c);
  }
  return m;
}

struct Reciprocal {
  double volume;
  Vector3 lengths, angles;
};

// Needs a Cell_Trig for which cell_trig returned true, since it divides by the volume and the
// sines. The lengths carry no factor 2 pi: a* = b c sin(alpha) / V. For a = b = 3, c = 5, gamma =
// 120 the volume is 45 * 0.866 = 38.97, a* is 15 / 38.97 = 0.385 and gamma* is acos(0.5) = 60
// degrees.
Reciprocal reciprocal_cell(const Vector3& len, const Cell_Trig& t) {
  const double a = len[0], b = len[1], c = len[2];
  Reciprocal r;
  r.volume = a * b * c * std::sqrt(t.d);
  r.lengths = {static_cast<float>(b * c * t.sa / r.volume), static_cast<float>(c * a * t.sb / r.volume),
               static_cast<float>(a * b * t.sg / r.volume)};
  r.angles = {static_cast<float>(math::Acos_Degrees((t.cb * t.cg - t.ca) / (t.sb * t.sg))),
              static_cast<float>(math::Acos_Degrees((t.cg * t.ca - t.cb) / (t.sg * t.sa))),
              static_cast<float>(math::Acos_Degrees((t.ca * t.cb - t.cg) / (t.sa * t.sb)))};
  return r;
}

// The stored parameters of a rejected cell: the given values, a non-finite
// one as 0, and every derived field 0, so that no NaN stays in the record.
void reject(Cell_Type& cell) {
  // Frame_Code is not touched, so a rejected record still tells which frame was asked for.
  for (Vector3* v : {&cell.Lengths, &cell.Angles, &cell.Length_Std, &cell.Angle_Std})
    for (float& x : *v)
      if (!std::isfinite(x)) x = 0.0f;
  cell.Recip_Lengths = {};
  cell.Recip_Angles = {};
  cell.GD = cell.GR = cell.Cr_Orth_cel = cell.Orth_Cr_cel = cell.BL_M = cell.BL_Minv = Matrix3{};
  cell.Volume = cell.Recip_Volume = 0.0f;
  lib::Set_Error(Cell_Error_State, bad_cell);
}

// The 1.0e-5 tests on the deviations are made in single precision, where
// the deviations live: a single 1.0e-5f deviation is not below the limit.
constexpr float negligible_std = 1.0e-5f;
float sum_abs(const Vector3& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

// The angle part of (sigma(V) / V)^2 times D^2: the sum over the three angles
// of (sin(alpha) (ca - cb cg) sigma_alpha)^2 and its cyclic images, sigma in
// radians.
double angle_terms(const Cell_Trig& t, const Vector3& angle_std) {
  const double sa = angle_std[0] * to_rad, sb = angle_std[1] * to_rad, sg = angle_std[2] * to_rad;
  const double ta = t.sa * (t.ca - t.cb * t.cg) * sa;
  const double tb = t.sb * (t.cb - t.ca * t.cg) * sb;
  const double tg = t.sg * (t.cg - t.ca * t.cb) * sg;
  return ta * ta + tb * tb + tg * tg;
}

}  // namespace

void Set_Cell_Params(const Vector3& lengths, const Vector3& angles, Cell_Type& cell, std::string_view frame,
                     const Vector3* length_std, const Vector3* angle_std) {
  Reset_Cell_Error();
  // The deviations count only as a pair: when either pointer is null, both sets are stored as 0
  // and the one that was given is ignored.
  if (length_std != nullptr && angle_std != nullptr) {
    cell.Length_Std = *length_std;
    cell.Angle_Std = *angle_std;
  } else {
    cell.Length_Std = {};
    cell.Angle_Std = {};
    cell.reserved = {};
  }
  cell.Lengths = lengths;
  // A zero or negative angle means "not given" and becomes 90. NaN fails the comparison, is kept,
  // and is then rejected by cell_trig.
  for (int i = 0; i < 3; ++i) cell.Angles[i] = angles[i] < 1.0e-5f ? 90.0f : angles[i];
  cell.Frame_Code = frame.empty() ? 'C' : frame[0];

  Cell_Trig t;
  if (!cell_trig(cell.Lengths, cell.Angles, t) || !all_finite(cell.Length_Std) ||
      !all_finite(cell.Angle_Std)) {
    reject(cell);
    return;
  }

  const Reciprocal r = reciprocal_cell(cell.Lengths, t);
  const float volume = static_cast<float>(r.volume);
  const float recip_volume = 1.0f / volume;
  const Matrix3 cr_orth = frame_matrix(cell.Lengths, t, frame);
  // The values were computed in double precision and can leave the range of float. Edges of 1e13
  // give a volume of 1e39, which becomes infinite as a float; a volume that underflows to 0 shows
  // up through its infinite reciprocal. The tests come before the results are stored.
  if (!std::isfinite(volume) || !std::isfinite(recip_volume) || !all_finite(r.lengths) ||
      !all_finite(cr_orth)) {
    reject(cell);
    return;
  }
  cell.Volume = volume;
  cell.Recip_Volume = recip_volume;
  cell.Recip_Lengths = r.lengths;
  cell.Recip_Angles = r.angles;
  cell.Cr_Orth_cel = cr_orth;

  Matrix3 orth_cr;
  int singular = 0;
  math3d::Inverse_3x3(cr_orth, orth_cr, singular);
  if (singular != 0) {
    lib::Set_Error(Cell_Error_State, bad_cell);
    return;
  }

  // GR from the stored reciprocal cell, the cosines taken again from the
  // angles in degrees.
  const Vector3& rl = cell.Recip_Lengths;
  // Using the rounded angles of the record keeps GR consistent with the reciprocal cell that is
  // stored and listed, instead of with the more precise cosines in t.
  const double cas = math::Cos_Degrees(static_cast<double>(cell.Recip_Angles[0]));
  const double cbs = math::Cos_Degrees(static_cast<double>(cell.Recip_Angles[1]));
  const double cgs = math::Cos_Degrees(static_cast<double>(cell.Recip_Angles[2]));
  const double as = rl[0], bs = rl[1], cs = rl[2];
  const Matrix3 gd = metric_tensor(cell.Lengths, t.ca, t.cb, t.cg);
  const Matrix3 gr = symmetric(as * as, bs * bs, cs * cs, as * bs * cgs, as * cs * cbs, bs * cs * cas);
  // The three matrices are tested together before any of them is stored, because a product such as
  // a * a can overflow even when the volume is finite.
  if (!all_finite(orth_cr) || !all_finite(gd) || !all_finite(gr)) {
    reject(cell);
    return;
  }
  cell.Orth_Cr_cel = orth_cr;
  cell.GD = gd;
  cell.GR = gr;

  // In the z-along-c frame the Busing-Levy frame and the Cartesian frame are
  // the same one, so B is the transposed inverse of the frame matrix. Only
  // the code 'C' itself takes this shortcut.
  if (cell.Frame_Code == 'C') {
    cell.BL_M = transposed(cell.Orth_Cr_cel);
    cell.BL_Minv = transposed(cell.Cr_Orth_cel);
    return;
  }
  const double sbs = math::Sin_Degrees(static_cast<double>(cell.Recip_Angles[1]));
  const double sgs = math::Sin_Degrees(static_cast<double>(cell.Recip_Angles[2]));
  Matrix3 bl;
  // The columns are a*, b* and c* in a frame with x along a* and y in the a*b*-plane. For a = b =
  // 3, c = 5, gamma = 120, a* = b* = 0.385 and gamma* = 60, so column 2 is (0.192, 0.333, 0). The
  // z component of c* is 1/c = 0.2.
  bl(1, 1) = static_cast<float>(as);
  bl(1, 2) = static_cast<float>(bs * cgs);
  bl(1, 3) = static_cast<float>(cs * cbs);
  bl(2, 2) = static_cast<float>(bs * sgs);
  bl(2, 3) = static_cast<float>(-cs * sbs * t.ca);  // alpha is the direct angle
  bl(3, 3) = static_cast<float>(1.0 / static_cast<double>(cell.Lengths[2]));
  cell.BL_M = bl;
  Matrix3 bl_inv;
  math3d::Inverse_3x3(bl, bl_inv, singular);
  if (singular != 0 || !all_finite(bl_inv)) {
    lib::Set_Error(Cell_Error_State, bad_cell);
    return;
  }
  cell.BL_Minv = bl_inv;
}

// Takes the angles literally: a 0 is an error here and is not replaced by 90 as in
// Set_Cell_Params. On failure the matrix is set to zero.
void Make_Orthogonal_Frame(const Vector3& lengths, const Vector3& angles, Matrix3& m, std::string_view frame) {
  Cell_Trig t;
  if (!cell_trig(lengths, angles, t)) {
    m = Matrix3{};
    lib::Set_Error(Cell_Error_State, bad_cell);
    return;
  }
  m = frame_matrix(lengths, t, frame);
}

void Calc_Reciprocal_Cell(const Vector3& lengths, const Vector3& angles, Vector3& recip_lengths,
                          Vector3& recip_angles, float& volume, float& recip_volume) {
  Cell_Trig t;
  // The results are written in one place, after every test has passed. Each failing test falls
  // through to the end, which zeroes all four outputs and sets the error, so a caller does not see
  // a mixture of old and new values.
  if (cell_trig(lengths, angles, t)) {
    const Reciprocal r = reciprocal_cell(lengths, t);
    const float v = static_cast<float>(r.volume);
    if (std::isfinite(v) && std::isfinite(1.0f / v) && all_finite(r.lengths)) {
      recip_lengths = r.lengths;
      recip_angles = r.angles;
      volume = v;
      recip_volume = 1.0f / v;
      return;
    }
  }
  recip_lengths = {};
  recip_angles = {};
  volume = recip_volume = 0.0f;
  lib::Set_Error(Cell_Error_State, bad_cell);
}

// Makes no check of the parameters and sets no error: impossible angles still give a matrix,
// though not the metric of a real cell.
Matrix3 Calc_Metric_Tensor(const Vector3& lengths, const Vector3& angles) {
  return metric_tensor(lengths, math::Cos_Degrees(static_cast<double>(angles[0])),
                       math::Cos_Degrees(static_cast<double>(angles[1])),
                       math::Cos_Degrees(static_cast<double>(angles[2])));
}

void Calc_Volume_And_Sigma(const Vector3& lengths, const Vector3& angles, const Vector3& length_std,
                           const Vector3& angle_std, float& volume, float& sigma) {
  Cell_Trig t;
  // Both results start at 0, so each error return below leaves them defined.
  volume = sigma = 0.0f;
  if (!cell_trig(lengths, angles, t) || !all_finite(length_std) || !all_finite(angle_std)) {
    lib::Set_Error(Cell_Error_State, bad_cell);
    return;
  }
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  const double rd = std::sqrt(t.d);
  const double v = a * b * c * rd;
  double s = 0.0;
  if (sum_abs(length_std) >= negligible_std || sum_abs(angle_std) >= negligible_std) {
    // Each length term is the derivative of V times its deviation, for instance bc sqrt(D)
    // sigma_a. A cube of edge 10 with 0.01 on each edge gives three terms of 1, so sigma is
    // sqrt(3) = 1.73 for a volume of 1000. The angle sum is divided by D once only, because V^2 /
    // D^2 equals (abc)^2 / D.
    const double la = b * c * rd * length_std[0], lb = a * c * rd * length_std[1], lc = a * b * rd * length_std[2];
    s = std::sqrt(la * la + lb * lb + lc * lc + (a * b * c) * (a * b * c) * angle_terms(t, angle_std) / t.d);
  }
  if (!std::isfinite(static_cast<float>(v)) || !std::isfinite(static_cast<float>(s))) {
    lib::Set_Error(Cell_Error_State, bad_cell);
    return;
  }
  volume = static_cast<float>(v);
  sigma = static_cast<float>(s);
}

// Gets the same sigma as Calc_Volume_And_Sigma by way of relative deviations and the stored
// Volume, so the record must have been filled first; the Volume 0 of a rejected cell is an error.
// A return of 0 can mean an error or negligible deviations, and only Cell_Error_State tells them
// apart.
float Calc_Volume_Sigma(const Cell_Type& cell) {
  Cell_Trig t;
  if (!cell_trig(cell.Lengths, cell.Angles, t) || !all_finite(cell.Length_Std) ||
      !all_finite(cell.Angle_Std) || !(std::isfinite(cell.Volume) && cell.Volume > 0.0f)) {
    lib::Set_Error(Cell_Error_State, bad_cell);
    return 0.0f;
  }
  const float sum_angles = sum_abs(cell.Angle_Std);
  if (sum_abs(cell.Length_Std) < negligible_std && sum_angles < negligible_std) return 0.0f;
  double rel = 0.0;
  for (int i = 0; i < 3; ++i) {
    // For a cube of edge 10 with 0.01 on each edge, rel becomes 3 * 0.001^2 = 3e-6, and 1000 *
    // sqrt(3e-6) = 1.73.
    const double r = static_cast<double>(cell.Length_Std[i]) / cell.Lengths[i];
    rel += r * r;
  }
  if (sum_angles > negligible_std) rel += angle_terms(t, cell.Angle_Std) / (t.d * t.d);
  const float s = static_cast<float>(cell.Volume * std::sqrt(rel));
  if (!std::isfinite(s)) {
    lib::Set_Error(Cell_Error_State, bad_cell);
    return 0.0f;
  }
  return s;
}

// ---- Binary form ----------------------------------------------------------------

namespace {

void put(std::string& buf, const Vector3& v) {
  for (float x : v) runtime::Put_Float32_LE(buf, x);
}

void put(std::string& buf, const Matrix3& m) {
  // Matrices are stored column by column: (1,1), (2,1), (3,1), (1,2) and so on. The matching get
  // must run its loops in the same order, or matrices would come back transposed.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) runtime::Put_Float32_LE(buf, m(i, j));
}

// The pointer is passed by reference and moves past the 4 bytes read, so successive calls walk
// through the record with no offsets to keep.
void get(const unsigned char*& p, float& x) {
  x = runtime::Get_Float32_LE(p);
  p += 4;
}

void get(const unsigned char*& p, Vector3& v) {
  for (float& x : v) get(p, x);
}

void get(const unsigned char*& p, Matrix3& m) {
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) get(p, m(i, j));
}

}  // namespace

// The record has 6 vectors of 12 bytes, 6 matrices of 36, two volumes of 4 and the frame letter:
// 72 + 216 + 8 + 1 = 297 bytes. The order of the fields is the format, so a change here needs the
// same change in Read_Cell_Binary. The reserved field is not written.
int Write_Cell_Binary(const Cell_Type& cell, int unit) {
  std::string buf;
  buf.reserve(Cell_Binary_Size);
  for (const Vector3* v : {&cell.Lengths, &cell.Angles, &cell.Length_Std, &cell.Angle_Std, &cell.Recip_Lengths,
                           &cell.Recip_Angles})
    put(buf, *v);
  for (const Matrix3* m : {&cell.GD, &cell.GR, &cell.Cr_Orth_cel, &cell.Orth_Cr_cel, &cell.BL_M, &cell.BL_Minv})
    put(buf, *m);
  runtime::Put_Float32_LE(buf, cell.Volume);
  runtime::Put_Float32_LE(buf, cell.Recip_Volume);
  buf.push_back(cell.Frame_Code);
  assert(buf.size() == Cell_Binary_Size);
  return runtime::Write_Bytes(unit, buf.data(), buf.size());
}

void Read_Cell_Binary(Cell_Type& cell, int unit, bool& ok) {
  unsigned char buf[Cell_Binary_Size];
  // The whole record is read into a buffer first, so a failed read leaves the cell as it was. The
  // values are then taken over without any consistency check, and reserved keeps its former
  // content.
  ok = runtime::Read_Bytes(unit, buf, sizeof buf) == runtime::Io_Ok;
  if (!ok) return;
  const unsigned char* p = buf;
  for (Vector3* v : {&cell.Lengths, &cell.Angles, &cell.Length_Std, &cell.Angle_Std, &cell.Recip_Lengths,
                     &cell.Recip_Angles})
    get(p, *v);
  for (Matrix3* m : {&cell.GD, &cell.GR, &cell.Cr_Orth_cel, &cell.Orth_Cr_cel, &cell.BL_M, &cell.BL_Minv})
    get(p, *m);
  get(p, cell.Volume);
  get(p, cell.Recip_Volume);
  cell.Frame_Code = static_cast<char>(*p);
}

// ---- Listing ----------------------------------------------------------------------

int Print_Cell_Metrics(const Cell_Type& cell, int unit) {
  using runtime::Write_Formatted;
  const Vector3& l = cell.Lengths;
  const Vector3& an = cell.Angles;
  const Vector3& rl = cell.Recip_Lengths;
  const Vector3& ra = cell.Recip_Angles;
  // Holds the first status that is not Io_Ok. The helpers below write only while it is Io_Ok, so a
  // failure stops the output and its status is what the function returns.
  int st = runtime::Io_Ok;
  // Each step writes one line unless an earlier one failed.
  auto text = [&](std::string_view s) {
    if (st == runtime::Io_Ok) st = Write_Formatted(unit, "(a)", {s});
  };
  auto three = [&](std::string_view fmt, std::string_view t1, float x1, std::string_view t2, float x2,
                   std::string_view t3, float x3) {
    if (st == runtime::Io_Ok) st = Write_Formatted(unit, fmt, {t1, x1, t2, x2, t3, x3});
  };
  // Prints two matrices side by side, one matrix row to a line, which takes three lines. The
  // format must provide for six numbers.
  auto rows = [&](std::string_view fmt, const Matrix3& m1, const Matrix3& m2) {
    for (int i = 1; i <= 3 && st == runtime::Io_Ok; ++i)
      st = Write_Formatted(unit, fmt, {m1(i, 1), m1(i, 2), m1(i, 3), m2(i, 1), m2(i, 2), m2(i, 3)});
  };

  text("");
  text("        Metric information:");
  text("        -------------------");
  text("");
  text(" => Direct cell parameters:");
  text("");
  three("(a,f12.4,a,f12.4,a,f12.4)", "         a = ", l[0], "      b = ", l[1], "      c = ", l[2]);
  three("(a,f12.3,a,f12.3,a,f12.3)", "     alpha = ", an[0], "   beta = ", an[1], "  gamma = ", an[2]);
  if (st == runtime::Io_Ok)
    st = Write_Formatted(unit, "(a,f12.4)", {"                        Direct Cell Volume = ", cell.Volume});
  text("");
  text(" => Reciprocal cell parameters:");
  text("");
  three("(a,f12.6,a,f12.6,a,f12.6)", "         a*= ", rl[0], "      b*= ", rl[1], "      c*= ", rl[2]);
  three("(a,f12.3,a,f12.3,a,f12.3)", "     alpha*= ", ra[0], "   beta*= ", ra[1], "  gamma*= ", ra[2]);
  if (st == runtime::Io_Ok)
    st = Write_Formatted(unit, "(a,f12.8)", {"                    Reciprocal Cell Volume = ", cell.Recip_Volume});
  text("");
  text(" => Direct and Reciprocal Metric Tensors:");
  text("");
  text("                   GD                                       GR");
  rows("(3f12.4,6x,3f12.6)", cell.GD, cell.GR);
  text("");
  // Uses the same test as frame_matrix, so the text describes the frame that was really built: any
  // letter other than 'A' or 'a' means z along c.
  if (cell.Frame_Code == 'A' || cell.Frame_Code == 'a')
    text(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else
    text(" =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  text("");
  text("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  text("              Cr_Orth_cel                               Orth_Cr_cel  ");
  rows("(3f12.4,6x,3f12.6)", cell.Cr_Orth_cel, cell.Orth_Cr_cel);
  text("");
  text("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  text("                BL_M                                      BL_Minv  ");
  // The decimals are the reverse of the tables above because here the reciprocal-space matrix,
  // with its small elements, stands on the left.
  rows("(3f12.6,6x,3f12.4)", cell.BL_M, cell.BL_Minv);
  return st;
}

}  // namespace cell
