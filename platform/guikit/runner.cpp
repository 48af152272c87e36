// The kit's command runner.
#include "platform/guikit/runner.h"

#include "platform/guikit/kit_state.h"
#include "platform/os/files.h"

namespace qv::guikit {

using namespace detail;

namespace {

// While a waited command runs, the kit repaints from its own surfaces: the
// expose messages are taken here, every other message waits for the program.
void serve_expose() {
  auto& q = kit().queue;
  // erase returns the iterator after the removed message, so the loop advances only past messages
  // it keeps, and these stay in their order for the program to read later.
  for (auto it = q.begin(); it != q.end();)
    it = it->kind == Message_Kind::Expose ? q.erase(it) : it + 1;
  kit().screen.refresh();
}

}  // namespace

os::Run_Result run_command(const std::vector<std::string>& argv, int flags) {
  os::Run_Options o;
  o.flags = flags;
  return run_command(argv, o);
}

os::Run_Result run_command(const std::vector<std::string>& argv, const os::Run_Options& options) {
  const int flags = options.flags;
  const bool wait = (flags & os::Run_Wait) != 0;
  // An empty directory is resolved here for the transcript line only; os::run gets the options as
  // the caller gave them.
  const std::string dir = options.working_directory.empty() ? os::current_directory() : options.working_directory;
  const std::string head = "command " + argv_text(argv) + " dir=" + quote(dir) + " wait=" + (wait ? "yes" : "no");
  os::Run_Result r;
  // In Record mode no process is started: the command is checked, logged and given a result made
  // up from the session's answer.
  if (kit().session.command_mode(argv) == Runner_Mode::Record) {
    bool ok = !argv.empty() && !argv[0].empty();
    for (const auto& a : argv) ok = ok && a.find('\0') == std::string::npos;
    int status = 0;
    // The session is asked only about a well-formed command that is waited for. A negative answer
    // means not started; without a wait, status stays 0 and the command counts as started.
    if (ok && wait) status = kit().session.waited_command(argv);
    if (!ok || status < 0) {
      r.reason = ok ? "not started (script)" : "bad command";
      add_transcript(head + " -> not started");
      set_error(Error_Command_Failed, "command not started: " + argv_text(argv));
      return r;
    }
    r.outcome = wait ? os::Run_Outcome::Exited : os::Run_Outcome::Started;
    r.exit_status = status;
    // A waited command answered with 3 is logged as "-> recorded exit 3", an unwaited one as "->
    // recorded".
    add_transcript(head + " -> recorded" + (wait ? " exit " + std::to_string(status) : std::string()));
    return r;
  }
  r = os::run(argv, options, serve_expose);
  std::string outcome;
  switch (r.outcome) {
    case os::Run_Outcome::Not_Started: outcome = "not started: " + r.reason; break;
    case os::Run_Outcome::Started: outcome = "started"; break;
    case os::Run_Outcome::Exited: outcome = "exit " + std::to_string(r.exit_status); break;
    case os::Run_Outcome::Signalled:
      // Signal 15 after a time-out reads "signal 15 (time-out)".
      outcome = "signal " + std::to_string(r.signal) + (r.timed_out ? " (time-out)" : "");
      break;
  }
  add_transcript(head + " -> " + outcome);
  if (!r.started()) set_error(Error_Command_Failed, "command not started: " + r.reason);
  return r;
}

}  // namespace guikit
