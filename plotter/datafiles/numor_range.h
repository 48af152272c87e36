// Instrument numors by range: dialog 182, the range found from the numbered
// names of a directory, and the input file of the numor-retrieval program
// Pul_Varo ("pulvaro.inp", one command line).
// Uses: the plotter's configuration, the kit's dialogs and choosers, the
// platform's directory listing, the run time's edit formats, the atomic
// writer of the plotter's files.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::datafiles {

// The options of the input file, as dialog 182 gives them.
struct Pul_Varo_Options {
  std::string instrument;  // "Y5R"
  std::string directory;   // the numors' directory
  int first = 0, last = 0;
  double monitor = 10000.0;  // written only above 99
  int format = 1;            // 1 "X,Y, Sigma", 2 "Inst=5 Format"
  bool use_code_file = false;
  std::string code_file;
  bool temperature_labels = false;
  int add_mode = 1;  // 1 each numor, 2 blocks of N, 3 all into one, 4 within +/- dT
  int block = 0;
  double delta_t = 0.5;
};

// The command line: "-ins Y5R -dir "C:\nd" -num 123456  123460 -nor 10000.00
// -fmt 1", the numbers written (I8, I8, F12.2, I4, F8.3) and moved to the
// left, the texts trimmed.
std::string Pul_Varo_Command_Line(const Pul_Varo_Options& o);

// The range search: every name whose first 10 characters read as an integer
// widens first..last; other names are passed over.
void Widen_Numor_Range(const std::vector<std::string>& names, int& first, int& last);

// Dialog 182. On OK the instrument (blank after Cancel), the directory,
// the range and the two flags; with "Save file to run Pul_Varo" ticked (also
// ticked by "Save only the Pul_Varo file") the input file is written through
// a temporary file into the directory chosen with its Browse button, else
// into the current directory, and confirmed. A file that cannot be written
// is reported in the error box.
void Select_Numor_Range(std::string& instrument, std::string& directory, int& first, int& last,
                        bool& compressed, bool& file_only);

}  // namespace qv::datafiles
