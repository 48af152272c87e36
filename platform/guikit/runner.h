// The kit's command runner: programs start other programs only through it.
// Uses: platform/os (the process runner), kit_error.h.
//
// In Spawn mode the command is started by os::run, never through a shell; a
// waited command serves only expose messages meanwhile. In Record mode (the
// headless session's test default; the installed session chooses the mode)
// the command is written to the transcript instead, and a waited one takes
// the next script step (expect-run), which gives its exit status. A command
// that cannot be started gives Not_Started and sets error 13.
//
// The flags are os::run's: 1 hides the program's window (nothing on this
// platform), 2 waits, serving only expose messages meanwhile, 4 kills a
// waited program on its time-out, and 16, the Windows shell prefix, is
// accepted and has no effect. The working directory of the options is the
// started program's (the transcript's dir=).
#pragma once
#include <string>
#include <vector>

#include "platform/os/process.h"

namespace qv::guikit {

os::Run_Result run_command(const std::vector<std::string>& argv, int flags);
os::Run_Result run_command(const std::vector<std::string>& argv, const os::Run_Options& options);

}  // namespace guikit
