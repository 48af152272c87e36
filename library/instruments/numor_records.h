// The records of the numbered raw-data files (numors) of the powder and
// single-crystal instruments, the detector calibration of a powder
// instrument, their allocation, and the error state of the numor routines.
// Uses: the shared error state, the run time's fixed-length text, the 3-D
// matrix of the mathematics module.
//
// A numor holds one header and n_frames frames. Each frame has a row of
// n_values reals in the per-frame table and n_counts counts. Value k of
// frame f (both from 1) is frames[(f - 1) * n_values + (k - 1)]; count i of
// frame f is counts[(f - 1) * n_counts + (i - 1)]. For a powder numor value 2
// is the monitor of the frame and value 4 its angle (degrees); for a
// single-crystal numor value 3 is the total count of the frame, value 5 the
// scanned angle of an "omega" or "phi" scan, and values 5 to 8 gamma, omega,
// chi and phi of a "q-scan". The counts of a detector frame run over the
// pixels with the pixel index (p2 - 1) N1 + p1, p1 fastest.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/core/views.h"
#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::instruments {

// The error state of every numor, instrument and geometry routine of this
// module: each clears it on entry and sets it when it fails. Callers test
// the flag right after the call.
inline thread_local lib::Module_Error_State Numor_Error_State;

// Flag false, message blank.
void Reset_Numor_Error();

struct Numor_Powder_Type {
  int numor = 0;
  runtime::Fixed_Text<84> header;      // the run header; the first 32 characters are shown
  runtime::Fixed_Text<72> title;
  runtime::Fixed_Text<12> instrument;  // the name the header gives
  runtime::Fixed_Text<8> scan_type;
  std::array<float, 3> scan_values{};  // start, step, width (degrees)
  float wave = 0;                      // angstrom
  float monitor = 0;
  float time = 0;                      // counting time, seconds
  std::array<float, 3> temperatures{};  // set point, regulation, sample (kelvin)
  float magnetic_field = 0;
  int n_frames = 0;
  int n_values = 0;  // values in each frame's row of the per-frame table
  int n_counts = 0;  // counts of each frame
  std::vector<float> frames;  // n_values x n_frames
  std::vector<float> counts;  // n_counts x n_frames

  // Value k of frame f, both from 1; the caller keeps them in range.
  float frame_value(int k, int f) const { return frames[index(k, f, n_values)]; }
  float count(int i, int f) const { return counts[index(i, f, n_counts)]; }

 private:
  static std::size_t index(int k, int f, int n) {
    return static_cast<std::size_t>(f - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k - 1);
  }
};

struct Numor_SXTAL_Type {
  int numor = 0;
  runtime::Fixed_Text<32> header;
  runtime::Fixed_Text<32> title;
  runtime::Fixed_Text<12> instrument;
  runtime::Fixed_Text<8> scan_type;    // "omega", "phi" or "q-scan"
  // Start, step and width of the scan: r.l.u. for a "q-scan", degrees otherwise.
  std::array<float, 3> scan_values{};
  std::array<float, 3> hkl_min{};      // HKL(Min.)
  std::array<float, 3> hkl_max{};      // HKL(Max.)
  std::array<float, 4> angles{};       // gamma, omega, chi, phi (degrees); gamma at the detector centre
  math3d::Matrix3<float> ub;           // columns: a*, b*, c* in the frame of the phi axis
  float wave = 0;
  float monitor = 0;
  float time = 0;
  std::array<float, 3> temperatures{};  // set point, regulation, sample (kelvin)
  float magnetic_field = 0;
  float voltmeter = 0;
  int n_frames = 0;
  int n_values = 0;
  int n_counts = 0;
  std::vector<float> frames;  // n_values x n_frames
  std::vector<float> counts;  // n_counts x n_frames

  float frame_value(int k, int f) const { return frames[index(k, f, n_values)]; }
  float count(int i, int f) const { return counts[index(i, f, n_counts)]; }

 private:
  static std::size_t index(int k, int f, int n) {
    return static_cast<std::size_t>(f - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k - 1);
  }
};

// The most values (frame rows and counts of all numors) one list may hold:
// 2^32 reals, 16 GiB.
constexpr long long Max_Numor_List_Values = 1LL << 32;

// Frees `list` and makes `count` records, each empty except for its sizes:
// n_values = n_angles, n_counts, n_frames, with the per-frame table and the
// counts zero-filled (zero sizes leave them empty). On failure the list is
// left empty and Numor_Error_State says why:
//   "Allocate_Powder_Numors: negative size (count -1, angles 0, counts 0, frames 0)"
//   "Allocate_Powder_Numors: 2000000000 x (2000000000 + 0) x 2000000000 values overflow a 64-bit count"
//   "Allocate_Powder_Numors: 8000000000 values are more than a numor list may hold (4294967296)"
//   "Allocate_Powder_Numors: not enough memory for 3 numors of 100000 frames"
void Allocate_Powder_Numors(int count, int n_angles, int n_counts, int n_frames,
                            std::vector<Numor_Powder_Type>& list);
void Allocate_SXTAL_Numors(int count, int n_angles, int n_counts, int n_frames,
                           std::vector<Numor_SXTAL_Type>& list);

// The detector calibration of a powder instrument: n_detectors detectors of
// n_cells cells each (128 x 128 for Y8R, a single cell per detector for the
// one-dimensional banks).
struct Detector_Calibration_Type {
  runtime::Fixed_Text<12> instrument;
  int n_detectors = 0;
  int n_cells = 0;
  std::vector<float> angles;      // angular position of each detector, degrees
  // n_cells x n_detectors, cell index fastest, 1.0 where the file gives no
  // value; cells of even-numbered detectors in corrected (reversed) order.
  std::vector<float> efficiency;
  std::vector<bool> active;       // the same layout; false where the efficiency is negative

  float cell_efficiency(int cell, int detector) const {
    return efficiency[static_cast<std::size_t>(detector - 1) * static_cast<std::size_t>(n_cells) +
                      static_cast<std::size_t>(cell - 1)];
  }
  bool cell_active(int cell, int detector) const {
    return active[static_cast<std::size_t>(detector - 1) * static_cast<std::size_t>(n_cells) +
                  static_cast<std::size_t>(cell - 1)];
  }
};

}  // namespace qv::instruments
