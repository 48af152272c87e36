// The peak-fitting file (.pik, or .new for a kept start file) in its two
// variants: constant wavelength (its second line holds "Ang_init") and time
// of flight. The reader fills the fitting job (plot_state::Peak_Mark_Table,
// the background points, the peak marks' count) and Fit_Conditions; the
// writers save the job with the refined values of Fit_Vector.
// Uses: the plot state's point tables, the fit state, the edit-format layer,
// the library's message boxes.
//
// Files written carry one peak line per table peak: an active peak takes
// its group of the fit vector, an inactive one its stored table values and
// flags, so that a written file reads back as the same job.
#pragma once
#include <string>
#include <string_view>

namespace qv::peak_fitting {

// `error` is cleared on entry. On failure: the error box "Error Message" shows the reader's message (the
// offending line appended where the message takes it) and a second line
// naming the file and the line number; `error` becomes true, the tables keep
// what was read so far and Pik_Loaded is left as it was. Besides the
// messages of the file's items, a file is refused with " => Error: too many
// peaks ! " above 300 peaks and " => Error: less than two background points
// ! " below two background points; a value that is not a finite number does
// not read.
void Read_PIK_File(std::string_view file, bool& error);

// stem-XXXX-YYYY.pik: X_Init and X_Fin times the scale (10 when the last
// background x is at most 180, else 1), truncated, with at least four
// digits and more when needed.
std::string CW_Pik_File_Name(std::string_view code);

// CW_Pik_File_Name(code), or its stem followed by _NN (01, 02, ...) while
// that name exists; "" when all 99 names are taken.
std::string CW_New_Pik_File_Name(std::string_view code);

// Writes the job as CW_New_Pik_File_Name(code) through a temporary file;
// false (with the error box naming the file) when it cannot be written.
bool Write_CW_PIK_File(float chi2, std::string_view code, std::string_view title);

// stem.pik, or stem_NN.pik (01, 02, ...) while the name exists; "" when all
// 99 names are taken.
std::string TOF_Pik_File_Name(std::string_view code);
bool Write_TOF_PIK_File(float chi2, std::string_view code, std::string_view title);

}  // namespace qv::peak_fitting
