// Operating-system services of the windowed programs: environment, current
// directory, directory listing and making, file information, file copy and
// delete, read-only file mappings, the process runner, the places where the
// suite's programs find each other and the splitting of command texts. No
// GUI here, and no shell anywhere: every program is started directly from
// its argument vector.
// File existence is runtime::File_Exists, command-line arguments are
// runtime::Command_Argument (platform/runtime); they are not repeated here.
#pragma once
#include "platform/os/command_text.h"
#include "platform/os/directories.h"
#include "platform/os/environment.h"
#include "platform/os/file_info.h"
#include "platform/os/file_lock.h"
#include "platform/os/file_map.h"
#include "platform/os/files.h"
#include "platform/os/peer_programs.h"
#include "platform/os/process.h"
