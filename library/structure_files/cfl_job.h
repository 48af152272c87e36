// The job description of a keyword structure file: title, phases, patterns
// and command lines.
//   TITLE Silicon at 300K
//   PHASE_1 Si
//   PATT_1 XRAY_2THE 1.5406 1.5444 0.5 10 140      (kind, then five numbers)
//   PATT_2 NEUT_TOF  1000 -1.5 0 1000 20000
//   CMDL_1 <a command text>
// Uses: the free-format reader (FindFMT), the text basics, the degree
// trigonometry, this module's error state.
//
// Command texts are stored, never run: code that starts one must give it as
// an argument vector, never to a shell.
#pragma once
#include <array>
#include <vector>

#include "library/text/key_search.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_files {

using Range2 = std::array<float, 2>;  // lower, upper

// One entry per pattern in every per-pattern array, one per phase in
// Phase_Name, one per command line in Command_Lines (empty when there is
// none). The initial state: counts 0, every array empty, a title of 120 NUL
// characters.
struct Job_Description_Type {
  runtime::Fixed_Text<120> Title = [] {
    runtime::Fixed_Text<120> t;
    t.fill('\0');
    return t;
  }();
  int Phase_Count = 0;
  int Pattern_Count = 0;
  int Command_Count = 0;
  // "XRAY_2THE", "NEUT_2THE", "XRAY_SXTA", "NEUT_SXTA", "NEUT_TOF",
  // "XRAY_ENER", or any other word
  std::vector<runtime::Fixed_Text<16>> Pattern_Kind;
  std::vector<runtime::Fixed_Text<128>> Phase_Name;
  std::vector<runtime::Fixed_Text<128>> Command_Lines;
  std::vector<Range2> Stl_Range;        // sin(theta)/lambda, 1/angstrom
  std::vector<Range2> Q_Range;          // 4 pi sin(theta)/lambda
  std::vector<Range2> D_Range;          // angstrom
  std::vector<Range2> Two_Theta_Range;  // degrees
  std::vector<Range2> Energy_Range;     // keV
  std::vector<Range2> Tof_Range;        // microseconds
  std::vector<Range2> Wavelengths;      // first, second; angstrom
  std::vector<float> Wavelength_Ratio;  // intensity of the second over the first
  std::vector<float> Dtt1;              // TOF = Dtt1 d + Dtt2 d^2; for XRAY_ENER E d
  std::vector<float> Dtt2;
};

// Reads the job lines of lines first..last. Lines are taken left-adjusted
// and in upper case, 120 characters:
//   TITLE   the title from column 7, in upper case (" General Job: Talvex"
//           without one); the phase name when there is no PHASE_ line;
//   NPATT   read, but the patterns are the PATT_ lines (one at least);
//   PHASE_  phase k's name: columns 8 to 120 of the k-th such line, in its
//           own case ("PHASE_1 Si" gives " Si");
//   CMDL    command k: columns 8 to 120 of the k-th such line, in its own case;
//   PATT_   pattern k: from column 8, a kind of up to 9 characters and five
//           numbers a1..a5 (missing ones 0):
//     XRAY_2THE, NEUT_2THE, XRAY_SXTA, NEUT_SXTA: wavelengths a1 (1.5405 when
//       not above 1e-6) and a2 (the first, with ratio 0, when not above
//       1e-6), ratio a3, 2theta from a4 to a5 (120 when a5 is not above a4);
//     NEUT_TOF: Dtt1 a1 (1000 when not above 1e-6), Dtt2 a2, TOF from a4 to
//       a5 (2|a4| when a5 is not above a4), d the root of t = Dtt1 d + Dtt2 d^2;
//     XRAY_ENER: E d constant a1 (12.4 when not above 1e-6) as Dtt1, energy
//       a3 to a4 (0.01 and 2.0 stand for values not above 1e-5 in the ranges);
//     another kind keeps zero ranges.
//   The sin(theta)/lambda, Q and d ranges follow from each.
// Without a PATT_ line pattern 1 is XRAY_2THE, 1.5405, 2theta 0 to 120; its
// upper d limit is then infinite.
// Failure: a PATT_ line the free-format reader rejects ends the reading
// (later patterns keep zero ranges, no phase names or commands are filled)
// and sets Structure_Files_Error_State to the reader's message followed by
// " at line <n>". Otherwise the state is not touched.
void Read_Job_Info(text::Line_Array lines, int first, int last, Job_Description_Type& job);

}  // namespace qv::structure_files
