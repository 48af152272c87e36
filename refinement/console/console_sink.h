// The console's message sink: the run's window lines go to the message output
// (standard output, or the log file named on the command line); a box writes
// its text there and to standard error and is answered at once. Nothing waits.
// Uses: the run services' sinks and message unit, the run time's units.
#pragma once
#include <string>
#include <string_view>

namespace qv::console {

// The unit of the log file while one is open.
inline constexpr int Log_Unit = 97;

// Installs the console sink with standard output as the message output
// (Message_Unit 6), and no plot sink.
void Install_Console_Sink();

// Opens `path` as the log file (replacing an older one), makes it the message
// output (Message_Unit becomes Log_Unit) and installs the sink writing there.
// Returns false, changing nothing, when the file cannot be created; `why` then
// says so.
bool Open_Log_File(std::string_view path, std::string& why);

// Closes the log file, if one is open, and returns the messages to standard output.
void Close_Log_File();

}  // namespace qv::console
