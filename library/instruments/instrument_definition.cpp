/*
 * Reads a keyword file into a local geometry and copies it over the thread's current instrument
 * once everything has passed, so a half-read file has no effect. The wavelength, the UB matrix and
 * its inverse come by a second route, which checks them together before it stores them. The two
 * routes share Current_Instrm and may run in either order: the first carries the stored matrices
 * over, the second leaves the geometry fields alone.
 */
#include "library/instruments/instrument_definition.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/instruments/keyword_files.h"
#include "library/instruments/numor_records.h"

namespace qv::instruments {

namespace {

// A float holds whole numbers exactly up to 2^24, so counts up to this limit keep their value when
// dim_xy stores them as floats.
constexpr float Max_Pixels = 1.0e6f;

struct Seen {
  bool name = false, dim_xy = false, dist_det = false, gaps_det = false;
};

bool fail(const std::string& message) {
  lib::Set_Error(Numor_Error_State, message);
  return false;
}

bool read_definition(std::string_view file, Instrm_Geometry_Type& inst) {
  Keyword_File kf;
  std::string rest, key, error;
  if (!kf.open(file, "QV_INSTRUMENT", rest, error)) return fail(error);
  Seen seen;
  std::vector<double> v;
  auto at = [&](const std::string& what) { return fail(Located_Message(kf.file(), kf.line(), what)); };
  // The error from values() already names the file and the line, so it goes out as it is. values()
  // may have moved on over continuation lines; a range message from at() then names the line that
  // completed the list.
  auto numbers = [&](int n) {
    if (kf.values(key, rest, n, v, error)) return true;
    return fail(error);
  };
  while (kf.next(key, rest, error)) {
    const std::string text(runtime::Trim_Right(runtime::Adjust_Left(rest)));
    if (key == "NAME") {
      if (text.empty()) return at("NAME: no name follows the keyword");
      inst.name = text;
      seen.name = true;
    } else if (key == "DET_TYPE") {
      if (text.empty()) return at("DET_TYPE: no text follows the keyword");
      inst.det_type = text;
    } else if (key == "DIM_XY") {
      if (!numbers(4)) return false;
      for (int k = 2; k < 4; ++k)
        if (!(v[k] >= 1 && v[k] <= Max_Pixels && std::floor(v[k]) == v[k]))
          return at("DIM_XY: the pixel counts must be whole numbers from 1 to 1000000");
      for (int k = 0; k < 4; ++k) inst.dim_xy[k] = static_cast<float>(v[k]);
      seen.dim_xy = true;
    } else if (key == "DIST_DET") {
      if (!numbers(1)) return false;
      if (!(v[0] > 0)) return at("DIST_DET: the distance must be positive");
      inst.dist_det = static_cast<float>(v[0]);
      seen.dist_det = true;
    } else if (key == "GAPS_DET") {
      if (!numbers(2)) return false;
      if (!(v[0] > 0 && v[1] > 0)) return at("GAPS_DET: the pixel sizes must be positive");
      inst.gaps_det = {static_cast<float>(v[0]), static_cast<float>(v[1])};
      seen.gaps_det = true;
    } else if (key == "DET_OFF") {
      if (!numbers(3)) return false;
      for (int k = 0; k < 3; ++k) inst.det_off[k] = static_cast<float>(v[k]);
    }
    // Any other word opens a line of another kind of entry: skipped.
  }
  // The loop ends both at the end of the file and at a line holding a control byte; a non-empty
  // error marks the second case.
  if (!error.empty()) return fail(error);
  // One missing keyword is reported at a time, the first in this order.
  const char* missing = !seen.name       ? "NAME"
                        : !seen.dim_xy   ? "DIM_XY"
                        : !seen.dist_det ? "DIST_DET"
                        : !seen.gaps_det ? "GAPS_DET"
                                         : nullptr;
  if (missing) return fail(Located_Message(kf.file(), kf.last_line(), std::string(missing) + " is missing"));
  return true;
}

}  // namespace

void Read_Current_Instrm(std::string_view file) {
  Reset_Numor_Error();
  Instrm_Geometry_Type inst;
  if (!read_definition(file, inst)) return;
  // The wavelength and UB matrix are those stored before.
  inst.wave = Current_Instrm.wave;
  inst.ub = Current_Instrm.ub;
  inst.ub_inverse = Current_Instrm.ub_inverse;
  inst.ub_set = Current_Instrm.ub_set;
  inst.set = true;
  Current_Instrm = inst;
}

void Update_Current_UB(float wave, const math3d::Matrix3<float>& ub,
                       const std::optional<math3d::Matrix3<float>>& setting) {
  Reset_Numor_Error();
  if (!(wave > 0) || !std::isfinite(wave)) {
    lib::Set_Error(Numor_Error_State, "Update_Current_UB: the wavelength must be positive");
    return;
  }
  math3d::Matrix3<double> m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0;
      if (setting)
        for (int k = 1; k <= 3; ++k) s += static_cast<double>(ub(i, k)) * (*setting)(k, j);
      else
        s = ub(i, j);
      m(i, j) = s;
    }
  // Singular also when the determinant is tiny beside the product of the
  // column lengths (its largest possible value): such a matrix is singular
  // within single precision.
  double bound = 1, det = 0;
  bool finite = true;
  // Orthogonal columns of lengths 0.1, 0.2 and 0.25 give a bound of 0.005 and a determinant of the
  // same size, far above the 5e-9 asked for below. Both sides scale alike, so a matrix is not
  // refused for having small elements.
  for (int j = 1; j <= 3; ++j) {
    double c = 0;
    for (int i = 1; i <= 3; ++i) {
      finite = finite && std::isfinite(m(i, j));
      c += m(i, j) * m(i, j);
    }
    bound *= std::sqrt(c);
  }
  if (finite)
    det = m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
          m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
  // The negated comparison also refuses a zero matrix, where it reads 0 > 0.
  if (!finite || !(std::fabs(det) > 1.0e-6 * bound)) {
    lib::Set_Error(Numor_Error_State, "Singular UB or Setting Matrix");
    return;
  }
  // The inverse is taken from the double product, before the narrowing to float. Nothing is stored
  // until the last check has passed, which keeps ub, ub_inverse and wave consistent.
  const math3d::Matrix3<double> inv = math3d::Inverse_3x3_Or_Zero(m);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      Current_Instrm.ub(i, j) = static_cast<float>(m(i, j));
      Current_Instrm.ub_inverse(i, j) = static_cast<float>(inv(i, j));
    }
  Current_Instrm.wave = wave;
  Current_Instrm.ub_set = true;
}

}  // namespace qv::instruments
