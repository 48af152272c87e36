// The instrumental resolution file (".irf") as the fitting dialogs read it:
// the keyword lines they take start values from, each with a flag saying it
// was read, into one record reset at every call.
// Uses: the text basics (GETNUM, upper case), the edit-format layer's
// free-format read, the library's message boxes.
#pragma once
#include <array>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::datafiles {

// The flags, in their order: 1 when the item was read.
enum Irf_Item {
  Irf_JOBT, Irf_PROF, Irf_GEOM, Irf_THRG, Irf_Six_Rows, Irf_WAVE, Irf_CTHM, Irf_RKK, Irf_ASYM, Irf_TOFRG,
  Irf_SIGMA, Irf_D2TOT, Irf_ALFBE, Irf_ALFBT, Irf_TWOTH, Irf_D2TOF, Irf_GAMMA, Irf_Items
};

constexpr int Irf_Max_Six_Rows = 2;
constexpr int Irf_Max_Three_Rows = 60;

struct Irf_Fit_Data_Type {
  std::array<int, Irf_Items> flags{};
  runtime::Fixed_Text<150> title;
  int ireso = 0;
  int job = 0;  // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC
  int prof = 0;
  int geometry = 0;  // 1 BRAG, 2 DEBY, 3 SYNC, 4 PSD, 5 TRMB, 6 TRMF
  int single = 0;    // integer part of a line of one number
  int n_six = 0;     // six-number rows stored, 0 to 2
  float geometry_parameter = 0;
  float cthm = 0, rkk = 0, twoth = 0;
  std::array<float, 2> asym{}, d2tof{};
  std::array<float, 3> prof_values{}, range{}, wave{}, spare{}, sigma{}, gamma{};
  std::array<float, 4> d2tot{}, alfbe{}, alfbt{};
  std::array<std::array<float, 6>, Irf_Max_Six_Rows> six{};
  std::array<std::array<float, 3>, Irf_Max_Three_Rows> three{};
  int n_three = 0;  // rows stored, at most 60; later rows are not kept
};
inline Irf_Fit_Data_Type irf_fit_data;

// Reads `name` (with ".irf" appended when it holds no ".") into
// irf_fit_data; status 0 on success. Failures, each with an error box and
// status 1 and the record reset: "Error when openning the IRF File: " and
// "Error reading IRF File: " (an empty file), each followed by the name and
// ".irf". A keyword line whose values do not read sets nothing; numbers
// must be finite.
void Read_IRF_For_Fitting(std::string_view name, int& status);

}  // namespace qv::datafiles
