// The end of a refinement run: Write_Final_Output with the rewrite of the
// control file, the end-of-run sections of the listings, the reflection
// files, the Bragg R-factors and weight fractions of every phase, the
// sequential summary and the calls of every exporter in their fixed order.
// Uses: the run tables and arrays, the run services (files, messages, stop
// box), the control-file writer, the cycle stage's background and profile
// values, the profile-file writers, the exporters of the pattern files, the
// structure exports and the integrated-intensity summaries, the edit formats.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "refinement/tables/run_files_table.h"

namespace qv::results {

// Per pattern 1..80 and phase 1..16, filled by the phase pass and handed to
// the analysis of the refinement: the chi-square of the intensities, the
// Bragg R-factor, the RF-factor and the sum of observed intensities.
struct Phase_Summary_Tables_Type {
  std::array<std::array<float, tables::Max_Phases + 1>, tables::Max_Patterns + 1> chi2{}, bragg_r{}, rf{},
      fractions{};
};
inline Phase_Summary_Tables_Type Phase_Summary_Tables;

// Per pattern: the largest observed or calculated intensity and the
// smallest background, set when the background joins YC.
inline std::array<float, tables::Max_Patterns + 1> Pattern_Max_Intensity{}, Pattern_Min_Background{};

// Per phase: the divisor of the structure factors of the Fourier file,
// which the atom-mass listing sets (1 until it does).
inline std::array<float, tables::Max_Phases + 1> Fourier_Divisor = [] {
  std::array<float, tables::Max_Phases + 1> d{};
  d.fill(1.0f);
  return d;
}();

// The outcome of the rewrite decision of the control file.
enum class Rewrite_Outcome { Nothing, Normal, Redirected_New };

// Pcr 0: nothing. Otherwise the job goes to its normal place (Pcr 1 the
// .pcr, 2 the .new) when |Cry| >= 2, a pattern is a calculation, Pcr is
// already 2, the final chi-square is below 1.2 times the initial one or the
// run is sequential; else Pcr becomes 2, the .new is written and the three
// warning lines follow. The outcome of the write is checked: a failure is
// reported on .out, .sum and the message output and `saved` is false.
Rewrite_Outcome Rewrite_Control_File(bool all_refinement, float initial_chi2, float final_chi2, bool& saved);

// The chi-square the rewrite compares with: the one the control file
// recorded (1.0E8 without the comment line), or that of cycle 1 when the
// recorded value is below 1.0E-4.
float Initial_Chi2();

// Records every step of the final output and every call of an exporter as
// "name(arguments)", when set (tests).
inline std::function<void(const std::string&)> Final_Output_Trace;
void Trace_Final_Output(const std::string& call);

// Set by a sequential run that keeps the calculated pattern of every
// data file.
inline bool Keep_Calc_Patterns = false;

// Set when the control file could not be saved in the last final output.
inline bool Control_File_Save_Failed = false;

// The warning lines of the last final output that kept the control file as
// it was and wrote the refined job to the .new file (the final chi-square at
// least 1.2 times the initial one), with both chi-squares; empty otherwise.
inline std::vector<std::string> Control_File_Kept_Lines;

// The last stage of a run; max_phases sizes the work arrays (16).
void Write_Final_Output(int max_phases);

}  // namespace qv::results
