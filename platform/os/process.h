// The process runner: starts a program from its argument vector with
// posix_spawnp (found on PATH like any command), never through a shell.
// Uses: POSIX process calls.
//
// Every element of the vector reaches the program exactly as given: ';',
// '&', '|', '$(...)', backquotes, '*', quotes and blanks are plain bytes.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::os {

// Run flags, combined with '|'. Run_Hidden asks that the program's window be
// hidden, which means nothing on Linux. Run_Kill_On_Timeout ends a waited
// program that outlives its time-out. Flag 16, the Windows shell prefix, is
// accepted and has no effect: no flag ever puts a shell in front of the
// command. Other bits are ignored.
constexpr int Run_Hidden = 1;
constexpr int Run_Wait = 2;
constexpr int Run_Kill_On_Timeout = 4;
constexpr int Run_Shell_Prefix = 16;  // accepted, no effect

enum class Run_Outcome {
  Not_Started,  // empty vector, an element holding NUL, program not found or not runnable
  Started,      // running on its own; reaped in the background when it ends
  Exited,       // waited for: ended with exit_status
  Signalled,    // waited for: ended by signal `signal`
};

struct Run_Result {
  Run_Outcome outcome = Run_Outcome::Not_Started;
  int exit_status = 0;
  int signal = 0;
  pid_t pid = -1;
  std::string reason;  // why it was not started, or that it was killed on its time-out
  bool timed_out = false;  // killed by Run_Kill_On_Timeout (outcome Signalled)
  bool started() const { return outcome != Run_Outcome::Not_Started; }
};

struct Run_Options {
  int flags = 0;
  // The started program's working directory ("" for the caller's); one that
  // does not exist keeps the program from starting.
  std::string working_directory;
  // With Run_Wait and Run_Kill_On_Timeout: seconds until the program is
  // sent SIGTERM, and SIGKILL two seconds later (0: ten minutes).
  double timeout_seconds = 0;
  // The started program's standard output goes to the null device.
  bool discard_output = false;
  // The started program's standard output (standard error) goes to this
  // file, made anew or emptied ("": the caller's); a file that cannot be
  // opened keeps the program from starting. Takes the place of
  // discard_output for the output.
  std::string output_file;
  std::string error_file;
};

// Starts argv[0] with the arguments argv[1..]. With Run_Wait, returns when the
// program has ended, calling `while_waiting` (when given) about every 100 ms
// meanwhile; without it, returns at once, and the program is reaped when it
// ends so that no zombie stays behind. The child inherits the environment,
// the working directory and the standard streams.
Run_Result run(const std::vector<std::string>& argv, int flags,
               const std::function<void()>& while_waiting = {});
Run_Result run(const std::vector<std::string>& argv, const Run_Options& options,
               const std::function<void()>& while_waiting = {});

// The program a bare name starts (searched along PATH as posix_spawnp
// does), or the name itself when it holds a '/' and names an executable
// file; "" when there is none.
std::string find_program(std::string_view name);

}  // namespace os
