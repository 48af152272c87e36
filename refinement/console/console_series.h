// The series mode of the console program: "zq2k seq|cyc ITEMS..." hands the
// items to sequential mode; with no items the fields of the windowed
// program's options dialog are asked for by prompts.
// Uses: sequential mode of the run, the run tables, the exit statuses.
#pragma once
#include <iosfwd>
#include <string_view>

#include "refinement/run/sequential.h"

namespace qv::console {

// Asks on `input` for the options of a series, each prompt beginning
// "  ==> " on standard output: the code of the starting control file, the
// data-file code, the extension, the first and last numbers and the five
// save options (y or Y for yes). End of input, or a number that cannot be
// read, marks the options cancelled with a message naming the prompt on
// standard error; `ended` is then true.
void Ask_Sequential_Options(std::istream& input, run::Sequential_Options& options, bool& ended);

// The series of `items` (blank: asked for on `input`). Returns the exit
// status, the largest of its runs': 0 when every run reached its final
// output, 2 when some run's cycles diverged, 3 when some run could not
// rewrite the control file, 4 when nothing was started (end of input at a prompt, a
// cancelled or unusable series, a log that could not be opened, no data
// file found). An unusable
// command text ends the program from inside with status 1.
int Run_Series(std::string_view items, std::istream& input);

}  // namespace qv::console
