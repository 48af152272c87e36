// Sequential refinement: one control file refined against a numbered series
// of observed-data files, one whole run per file, the refined values carried
// from file to file by the rewritten control file. The runs' messages go to
// the log code + ".log" (unit 34); after each run one line with the file and
// its chi-square goes to the message window, the listings are deleted and
// the outputs asked for are copied under the data file's name.
// Uses: the run driver, the run tables (file names, sequential state, job
// controls, statistics), the run services (messages, boxes, output names),
// the set-up's temperature file, the final output's switch of the
// calculated patterns, the run time's units and edit formats, the system's
// file copy and delete (never a shell: names are files, blanks and all).
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace qv::run {

// What the program asks of the user when the command text is blank: the
// windowed program shows its dialog, the console program prompts.
struct Sequential_Options {
  std::string code;       // the starting control file without ".pcr"
  std::string data_code;  // the data-file code
  std::string extension;  // with or without its point; blank for ".dat"
  int first = 0, last = 0;
  // Save PRF, HKL, MIC/STR/SIZ, DIS and CALC files, in this order.
  std::array<bool, 5> save{};
  bool cancelled = false;
};

using Sequential_Options_Source = std::function<void(Sequential_Options& options)>;

// Installs the source of the options (none: a blank command text counts as
// cancelled).
void Set_Sequential_Options_Source(Sequential_Options_Source source);

// What the last Run_Sequential did, for the program's exit status.
struct Sequential_Outcome {
  int runs = 0;             // runs made
  int failed_file_ops = 0;  // copies and deletions that failed (each in the log)
  int worst_lsq_error = 0;  // the largest cycles' error of the runs (0: every run reached its output)
  bool control_file_not_saved = false;  // some run could not rewrite the control file
  bool started = false;     // the log was opened and the series began
};

inline Sequential_Outcome Last_Sequential_Outcome;

// The series described by `command_text` (blank: asked for through the
// options source):
//   CODE DATA[.EXT] FIRST LAST [yynyn] [COUNT] [-temp FILE]
// A command text whose numbers cannot be read, that has no blank after its
// first field, or that is longer than 512 characters (a data code longer
// than 256) writes "  ==> Error in command line! cmd_line=" and the text and
// ends the program through the stop box "Quorvane stopped!".
// Restarting a series keeps the first saved starting file: an existing
// code + "_init_save.pcr" that differs from code + ".pcr" is first copied to
// code + "_init_save.pcr.bak". A copy or deletion that fails is written to
// the log, naming both files, and counted in the closing lines.
void Run_Sequential(std::string_view command_text);

// The name of data file `k` of the series: Data_Code followed by k written
// in its own digits (width 0) or zero-padded to `width` digits.
std::string Sequential_Data_Name(int k, int width);

}  // namespace qv::run
