// The kit's command runner: programs start other programs only through it.
// Uses: platform/os (the process runner), kit_error.h.
//
// In Spawn mode the command is started by os::run, never through a shell; a
// waited command serves only expose messages meanwhile. In Record mode (the
// headless test default) the command is written to the transcript instead,
// and a waited one takes the next script step (expect-run), which gives its
// exit status. A command that cannot be started gives Not_Started and sets
// error 13.
#pragma once
#include <string>
#include <vector>

#include "platform/os/process.h"

namespace qv::guikit {

os::Run_Result run_command(const std::vector<std::string>& argv, int flags);

}  // namespace guikit
