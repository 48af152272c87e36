// Program stop: flush and close every unit, then end the process.
// Uses: units.h.
#pragma once
#include <functional>
#include <string_view>

namespace qv::runtime {

// Writes `message` (when not empty) to standard error as its own line, flushes
// and closes every unit (each file keeps every record written), then calls the
// exit handler with the status Checked_Exit_Status gives. The default handler
// is std::exit. Should an injected handler return, the process ends with
// std::_Exit(status).
[[noreturn]] void Program_Stop(int status = 0, std::string_view message = {});

// The end of a program's output: closes every unit and flushes the standard
// streams, then names on standard error, one line each, every file that could
// not be written completely (file_replace.h, Write_Failures) and standard output when
// its writes failed:
//   " => Error writing file NAME: REASON (the file is incomplete)"
// and every read refused (units.h, Read_Refusals):
//   " => Error reading input: REFUSAL"
// Each is named once per process. Gives `status` when nothing failed or
// `status` is not 0 already, otherwise the write-failure status, or 1 for
// a refused read alone.
int Checked_Exit_Status(int status);

// The status a program ends with when it would end with 0 but some output
// could not be written (1 unless the program sets its own).
void Set_Write_Failure_Status(int status);

// Tests install a handler that records the status and throws, so that the
// stop path can be checked without ending the test program. An empty
// function puts the default back.
void Set_Exit_Handler(std::function<void(int status)> handler);

}  // namespace runtime
