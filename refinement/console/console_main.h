// The console refinement program: the command line or the prompt, the message
// output, one run of the job, and the exit status.
// Uses: the command line of this folder, the console sink, the run driver and
// the job from the command line, the run tables, the run time's arguments.
#pragma once
#include <iosfwd>

namespace qv::console {

// The prompt shown when the program is started without arguments.
inline constexpr const char* Code_Prompt = "  ==> Give the code of the files (xx for xx.pcr): ";

// The program: reads the command line through runtime::Command_Argument (the
// main calls runtime::Set_Command_Arguments and run::Install_Engine_Stages
// first), asks for the code on `input` when there are no arguments, makes one
// run and returns the exit status (the Status_* values of
// console_arguments.h). A fatal stop box ends the process from inside the run
// with status 1.
int Console_Main(std::istream& input);

}  // namespace qv::console
