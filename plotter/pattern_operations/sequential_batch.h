// The sequential refinement of a numbered series of data files: dialog 151,
// the argument tail of the refinement program's sequential mode and the
// script that repeats the run from a shell.
// Uses: the plotter's configuration, the kit's dialogs and choosers, the
// run time's edit formats, the atomic writer of the plotter's files.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::pattern_operations {

struct Sequential_Job {
  std::string pcr_file;   // field 1326, without extension
  std::string data_code;  // field 1407
  int first = 1, last = 2;
  // Save PRF, HKL, MIC/SIZ/STR and DIS files, generate CALC files.
  bool keep[5] = {false, false, false, false, false};
  std::string temperature_file;  // field 1674, blank for none
};

// The tail's items: "seq", the control file, the data code, the two
// numbers (I6, trimmed on the right, so leading blanks stay), the five
// letters Y or N, then "-temp" and the file when one is given. Trailing
// blanks of the names are removed.
std::vector<std::string> Sequential_Items(const Sequential_Job& job);
// The items joined by single blanks: "seq ni ni_      1     10 Y N N N N".
std::string Sequential_Tail(const std::vector<std::string>& items);
// One item quoted for the POSIX shell: in single quotes, an embedded quote
// written '\''.
std::string Shell_Quoted(std::string_view item);
// The script's single line: "zq2k " and the tail, on Windows as it stands,
// elsewhere with every item quoted for the POSIX shell, so that the shell
// hands zq2k exactly the items and runs nothing else.
std::string Sequential_Script_Line(const std::vector<std::string>& items, bool windows);

// Dialog 151. On OK: failed false, message " ", command the tail and
// items its items, which the caller runs after the refinement program's
// path; with "Generate Script for ZQ-Seq" ticked the script
// <control file>_ZQseq.sh (_ZQseq.bat on Windows) is written too, and a
// script that cannot be written is reported in the error box without
// stopping the run. On Cancel: failed true, message "Cancelled".
void Make_Sequential_Batch(std::string& command, bool& failed, std::string& message,
                           std::vector<std::string>& items);

}  // namespace qv::pattern_operations
