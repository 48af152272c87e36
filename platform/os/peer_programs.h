// Where the suite's programs find each other.
// Uses: environment.h, process.h (the PATH search).
//
// A program of the suite is looked for, in this order:
//   1. beside the running program's own file (/proc/self/exe): the build's
//      bin/ folder, or the bin/ folder of an installation;
//   2. in the directory named by QUORVANE (unset or blank: skipped);
//   3. along PATH, as posix_spawnp would find it.
// The first regular, executable file of that name is the one started, by its
// whole path, so the message of a run and the transcript say which file ran.
#pragma once
#include <string>
#include <string_view>

namespace qv::os {

// The directory of the running program's file, without a trailing "/"; ""
// when the system does not say.
std::string own_program_directory();

// The file the suite's program `name` is started from (see above); "" when
// none of the three places has it. A name holding '/' is a path: it is
// taken as it stands when it names an executable file, else "". An empty
// name, or one holding NUL, gives "".
std::string find_peer_program(std::string_view name);

// Why find_peer_program(name) gave "", for the message that names the
// program: "ViGOL is not beside this program (/opt/q/bin), in QUORVANE
// (unset) or on PATH" ("/x/ViGOL is not an executable file" for a path).
std::string peer_not_found_reason(std::string_view name);

}  // namespace qv::os
