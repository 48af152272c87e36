// The current instrument: its definition file and the UB matrix stored with
// its wavelength.
// Uses: this module's error state, the 3-D matrices of the mathematics
// module, the run time's units, the free-format text reader.
//
// The instrument definition file is a text file of keyword lines:
//
//   QV_INSTRUMENT                     the first line: this word, then anything
//   NAME      Y74 four-circle          the instrument's name, the rest of the line
//   DIM_XY    1600.0 400.0 640 256     detector width and height (mm), then the
//                                      numbers of horizontal and vertical pixels
//   DIST_DET  764.0                    sample to detector distance (mm)
//   GAPS_DET  1.5625 2.5               pixel size along p1 and along p2 (mm)
//   DET_TYPE  ipsd 3                   the detector kind, a text (see Set_SXTAL_Geometry)
//   DET_OFF   0.0 0.0 0.0              the offsets ox, oy, oz of the detector (mm)
//
// Keywords are matched without case and are followed by their values in free
// format; values that do not fit on the keyword's line continue on the lines
// after it. "!" starts a comment anywhere; blank lines are skipped; a line
// whose first word is no keyword of this list is skipped. NAME, DIM_XY,
// DIST_DET and GAPS_DET are required; DET_TYPE (blank) and DET_OFF (zeros)
// may be left out. A keyword given twice keeps its last values. The pixel
// counts of DIM_XY are whole numbers from 1 to 1000000, DIST_DET and the
// GAPS_DET sizes are positive, and every value is finite.
//
// The file names no wavelength and no UB matrix: the callers store them with
// Update_Current_UB, and Read_Current_Instrm keeps those already stored.
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::instruments {

struct Instrm_Geometry_Type {
  runtime::Fixed_Text<80> name;      // NAME
  std::array<float, 4> dim_xy{};     // DIM_XY: width, height (mm), horizontal and vertical pixels
  float dist_det = 0;                // DIST_DET (mm)
  std::array<float, 2> gaps_det{};   // GAPS_DET: s1, s2 (mm)
  runtime::Fixed_Text<80> det_type;  // DET_TYPE
  std::array<float, 3> det_off{};    // DET_OFF: ox, oy, oz (mm)
  float wave = 0;                    // the wavelength stored with the UB matrix (angstrom)
  math3d::Matrix3<float> ub;
  math3d::Matrix3<float> ub_inverse;
  bool ub_set = false;               // ub, ub_inverse and wave were stored together
  bool set = false;                  // a definition file was read
};

inline thread_local Instrm_Geometry_Type Current_Instrm;

// Reads the definition file into Current_Instrm and marks it as set. On
// failure Current_Instrm is left exactly as it was and Numor_Error_State
// names the file, the line and the keyword:
//   "inst.def: line 4: DIM_XY: value 3 of 4 does not read as a number: 'abc'"
//   "inst.def: line 4: DIM_XY: the pixel counts must be whole numbers from 1 to 1000000"
//   "inst.def: line 9: the file ends inside the values of DET_OFF (1 of 3)"
//   "inst.def: line 1: not the expected file (its first word must be QV_INSTRUMENT)"
//   "inst.def: line 3: not a text line (byte 0x00 at column 7)"
//   "inst.def: line 12: DIST_DET is missing"
//   "inst.def: cannot be opened"
void Read_Current_Instrm(std::string_view file);

// Stores the wavelength, UB (times the setting matrix, UB S, when one is
// given) and the inverse of that product in Current_Instrm, together. On
// failure nothing is stored and Numor_Error_State says
// "Singular UB or Setting Matrix" (also for a matrix that is not finite) or
// "Update_Current_UB: the wavelength must be positive".
void Update_Current_UB(float wave, const math3d::Matrix3<float>& ub,
                       const std::optional<math3d::Matrix3<float>>& setting = std::nullopt);

}  // namespace qv::instruments
