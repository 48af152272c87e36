// The observed-data step of each pattern: the data read (or the abscissae of
// a simulated pattern made), the intensity correction with coefficients, the
// profile-file format and weighting rules, the range listing, the sample
// temperature of an external file, and the Fourier-filter size check.
// Uses: the run tables, the run services, the observed data, the run arrays.
#pragma once
#include "platform/runtime/fixed_text.h"

namespace qv::setup {

// The "-temp" option of a sequential run: a file whose lines name a data
// file and give "TSAMP" and its temperature. It is read for the runs of a
// series only (sequential mode), never for a run made after the series.
inline bool Temperature_From_File = false;
inline runtime::Fixed_Text<512> Temperature_File_Name;
constexpr int Temperature_Unit = 33;

// The observed data of pattern n: everything above but the point limit.
void Observed_Data_Step(int n);
// The Fourier-filter size check of a Fourier-filtered background (Nba -2).
void Check_Fourier_Filter_Size(int n);

}  // namespace qv::setup
