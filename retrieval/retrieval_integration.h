// The two numor treatments of the retrieval program beyond adding: the
// vertical integration of the two-dimensional multidetector Y8R into a
// pattern, and the reciprocal-space grid file of single-crystal numors.
// Uses: the numor and calibration records and error state of the instrument
// module with its detector geometry and UB matrix, the diffraction-pattern
// record, the run time's units (console), edit formats and clock.
#pragma once
#include <array>
#include <optional>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "library/instruments/numor_records.h"
#include "retrieval/retrieval_options.h"

namespace qv::retrieval {

constexpr int Y8R_Cells = 128;
constexpr int Y8R_Detectors = 128;
constexpr int Y8R_Counts = Y8R_Cells * Y8R_Detectors;  // counts per frame
constexpr float Y8R_Spacing = 1.25f;                   // degrees between detectors
constexpr float Y8R_Largest_Frame_Steps = 1.25f;       // degrees, frame steps of one numor

// Efficiency and use of cell c of detector t at (t - 1) * 128 + c - 1; what the
// last calibration put there stays for later calls without one.
inline std::array<float, Y8R_Counts> Cell_Efficiency = [] {
  std::array<float, Y8R_Counts> a{};
  a.fill(1.0f);
  return a;
}();
inline std::array<bool, Y8R_Counts> Cell_Active = [] {
  std::array<bool, Y8R_Counts> a{};
  a.fill(true);
  return a;
}();

// Integrates the active Y8R numors (16384 counts a frame: 128 cells of each
// of 128 detectors, detector slowest, the cells of even detectors in reverse)
// into the image "y8r.bin" on a regular 2theta grid from 0.05 degrees, and
// folds the central cells of `percent` per cent (100 when absent) onto the
// 2theta axis of `pattern`, cos(2theta of the cell) = cos(2theta) cos(gamma)
// with gamma the cell's vertical angle seen from 1500 mm. Each frame is
// normalised to `monitor` (the first active frame's monitor when absent) and
// divided by the cell efficiencies; the detectors sit 1.25 degrees apart
// below the frame angle, or at the calibration's angular positions added to
// it. The pattern is reset on entry and holds P - 1 points of its P (P = 128
// times the largest frame count). Cells of zero efficiency add nothing.
// Failures set Numor_Error_State and leave the pattern reset and no file:
//   " Number of Numors in the List is zero!"
//   " Number of active Numors in the List was zero!"
//   " The number of frames and step for each frame are incompatible with this routine!"
//   " Number of frames of the active numors is zero!"
//   " Numor 000401 holds 8 counts per frame; a Y8R frame holds 16384"
//   " Numor 000401: the monitor of frame 3 is 0"
//   " The Y8R calibration holds 4 detectors of 1 cells, not 128 x 128"
//   " The largest detector angle, -2.000 degrees, leaves no 2theta grid from 0.05 degrees"
//   " Error writing the file: y8r.bin: <why>"
void Integrate_Detector_Vertical(lib::Vector_View<const instruments::Numor_Powder_Type> numors, int n,
                                 lib::Vector_View<const bool> active,
                                 const std::array<bool, Max_Excluded_Detectors>& excluded_detectors,
                                 diffraction_patterns::Diffraction_Pattern_Type& pattern,
                                 std::optional<float> monitor = std::nullopt,
                                 std::optional<float> percent = std::nullopt,
                                 const instruments::Detector_Calibration_Type* calibration = nullptr);

// Set by Write_Z_HKL_File when the console input ended at a question.
inline bool Grid_Input_Ended = false;

// Grids the pixels of numors 1..n in reciprocal space, (h, k, l) = UB^-1 z1
// with the current UB matrix and detector geometry, on a grid asked for at
// the console (range within the covered one, divisions, at most 0.5 GB),
// and writes "Z_hkl_<first>_<last>.bin" (six digits each): 80 characters
// "Z_HKL Binary File", 100 a*, 100 b*, 100 c*, alpha*, beta* (real32), nh, nk,
// nl (int32), then the mean counts per cell (real32, h fastest), empty
// interior cells filled from their six neighbours when nl > 2. A wrong answer
// gives its warning and the question again. Failures set Numor_Error_State:
//   "End of input: no grid file written" (with Grid_Input_Ended set)
//   " Numor 000301 holds 1 frames of 16 pixels; the detector has 32 x 32"
//   " Error writing the file: Z_hkl_000301_000302.bin: <why>"
void Write_Z_HKL_File(lib::Vector_View<const instruments::Numor_SXTAL_Type> numors, int n);

}  // namespace qv::retrieval
