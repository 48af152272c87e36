// The run of the refinement program on a chosen control file: the scan of
// its first lines, the data-file argument, the argument vector, the run in
// the control file's directory and the calculated profile it leaves.
// Uses: the plotter's configuration, preferences and profile list, the
// calculated-profile reader, the kit's choosers, boxes and command runner,
// the platform's file copy, file times and command-text splitter.
//
// The program is started by argument vector, never through a shell: the
// code and the data file are one element each, blanks, quotes, ';' and
// "$(...)" in them are plain bytes. The names carry no directory; the run's
// working directory is the control file's.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::pattern_operations {

// Kept between runs until the plotter ends (the control file's start value
// is the configuration's Last_PCR_File).
struct Refinement_Run_State {
  std::string last_data_file;
};
inline Refinement_Run_State Refinement_Run;

// Whether the run of a control file needs a data file, from the file's text
// (only its first lines are looked at): not when one of lines 1 to 4 holds
// "NPATT", nor when, within the first six lines, a line holding "!Job" is
// followed by a line whose first free-format item is the integer 2, 3, -2
// or -3 (that line does not count among the six). A file that ends early,
// or whose line after "!Job" does not start with an integer, is scanned as
// one without that keyword.
bool Control_Text_Needs_Data_File(std::string_view text);
// The same for a file: its first 64 KiB are read. False in `readable` when
// the file cannot be opened.
bool Control_File_Needs_Data_File(std::string_view path, bool& readable);

// The argument vector of a run: for a program whose name begins with "w"
// (the windowed build) [program, code, data]; for any other [prefix
// words..., program, code, data, "lprompt"]. A blank data argument ends
// the vector after the code. The prefix is split into words (a quoted run
// keeps its blanks); the Windows prefix "cmd ..." is dropped elsewhere.
std::vector<std::string> Refinement_Command(std::string_view program, std::string_view prefix,
                                            std::string_view code, std::string_view data, bool windows);

// The words of a terminal prefix (a quoted run keeps its blanks); a Windows
// prefix "cmd ..." only on Windows, where it means something.
std::vector<std::string> Terminal_Words(std::string_view prefix, bool windows);

// The file of the suite's program a setting names ("zq2k", "Kelmora", or a
// path): beside the plotter, in QUORVANE, on PATH (os::find_peer_program);
// "" after the error box naming it and the places looked in, before any
// terminal starts.
std::string Suite_Program_File(std::string_view program);

// Runs argv, waited for, in `directory` ("" the current one), then reads
// the first of `results` that the run created or changed into a new last
// profile of the list. False, after the error box, when the program did
// not start, the list is full ("The maximum number of profiles has been
// attained!"), no result is new ("PRF File not found", with the program's
// exit status when it is not 0) or the reader refuses the file
// ("PRF File not found" or "Unknown PRF Format"); the list then keeps its
// count.
bool Run_And_Load_Result(const std::vector<std::string>& argv, const std::string& directory,
                         const std::vector<std::string>& results, const std::string& program);

// failed is true when a selection was cancelled, the run could not start
// or no calculated profile was loaded; false when the run's profile was
// appended to the list as its last profile. A result file that is older
// than the start of the run is not taken for the run's.
void Run_Refinement_Program(bool& failed);

}  // namespace qv::pattern_operations
