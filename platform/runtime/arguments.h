// Command-line arguments, as the run time hands them to a program.
// Uses: nothing beyond the standard library.
#pragma once
#include <string>

namespace qv::runtime {

// Every main program calls this first.
void Set_Command_Arguments(int argc, const char* const* argv);
int Command_Argument_Count();             // not counting the program name
std::string Command_Argument(int i);      // 0 is the program name; "" beyond the count

}  // namespace runtime
