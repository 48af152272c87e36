// Calculated-profile files into one profile (a pattern record and its file
// information): the fixed-column and tab-separated files of the refinement
// program, the fitted-profile files of the peak fitter (".qkx"), the
// integrated-intensity lists and the G(r) files of the pair-distribution
// program with their pair files. The kind follows line 2: "qkxt" (or a name
// ending ".qkx"), "3111", " Sin", "# R ", anything else tab-separated.
// Uses: the plotter's profile records, the run time's units and edit
// formats, the degree functions of library/math.
//
// Every count a file gives is checked against what the rest of the file
// can hold before anything is allocated from it; a number that reads as
// NaN or Inf is a read error. A failure names the field, the line and the
// file: "ERROR: reading Yobs values in line 12 of run.prf".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plotter/plot_state/profile_list.h"

namespace qv::datafiles {

// The phase of the last matched reflection of a tab-separated file; it
// starts at 1 with every file (and the intensity lists set it to 1), so an
// unmatched reflection takes the phase of the one before it in its file.
inline int Tick_Phase = 0;

// Reads file_name (trailing blanks ignored) into pattern and info, both
// reset first. error_flag 0 when a profile was read, -1 when not; message
// is written only on failure, cut to `capacity` characters. A missing file
// gives a message beginning "ERROR 00: File not found".
void Read_PRF_File(std::string_view file_name, plot_state::Diffraction_Pattern_Type& pattern,
                   plot_state::Profile_Info_Type& info, int& error_flag, std::string& message,
                   std::size_t capacity = 256);

// zero + cos_coef cos(x/2) + sin_coef sin(x/2), x a 2theta in degrees.
float Prf_Position_Shift(float x, float zero, float cos_coef, float sin_coef);
// zero when tof, otherwise Prf_Position_Shift.
float Prf_Position_Shift_Tof(float x, float zero, float cos_coef, float sin_coef, bool tof);
// The blank-separated words of the left-adjusted text less one (a tab is
// no blank).
int Count_Columns(std::string_view text);

// The packed reflection code: bits 0-7 l + 128, 8-15 k + 128, 16-23
// h + 128, 24-26 the wavelength, 27 and up the phase 1..8; phases 9..16
// negate the whole code and keep p - 8 there.
struct Reflection_Code {
  int phase = 0, wavelength = 0, h = 0, k = 0, l = 0;
};
Reflection_Code Decode_Reflection_Code(std::int32_t code);
// Phase 1..16, wavelength 0..7, indices -128..127.
std::int32_t Encode_Reflection_Code(const Reflection_Code& r);

}  // namespace qv::datafiles
