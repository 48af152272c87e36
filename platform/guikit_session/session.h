// The headless session: start-up of the kit, the script engine's settings,
// the transcript, and the reporting of failed steps. It plays the user on
// the kit's model through the table of session_table.h, which it installs
// when it starts.
// Uses: the kit's resources and session table; script.h.
//
// A program calls initialise() once, which reads GUIKIT_SCRIPT (a script
// file), GUIKIT_TRANSCRIPT (a file that receives the transcript as it
// grows), GUIKIT_SNAPSHOT_DIR (where snapshot steps write), GUIKIT_RUNNER
// ("record" or "spawn") and GUIKIT_SCREEN ("WxH", else 1280x1024).
// Without a script, the session answers as the unattended kit does
// (session_table.h) and keeps the transcript: message boxes are printed to
// standard error and answered with their default (OK, or No), choosers are
// cancelled, and the first wait for a message gets a close request for the
// main window: a program runs its command-line job and ends. In a program,
// a failed step prints its script line and the transcript to standard error
// and ends the program with status 3.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/guikit/resources.h"
#include "platform/guikit/session_table.h"
#include "platform/guikit_session/script.h"

namespace qv::guikit_session {

struct Session_Options {
  bool scripted = false;
  Script script;
  std::string transcript_path;  // "" for none
  std::string snapshot_dir;     // "" for the working directory
  guikit::Runner_Mode runner = guikit::Runner_Mode::Spawn;
  bool runner_from_environment = false;  // GUIKIT_RUNNER was set
  int screen_width = 1280;
  int screen_height = 1024;
};

// The settings a program takes from its environment (the one place where
// the kit reads it). A script file that cannot be read or parsed is
// reported in `error` and leaves the options unscripted.
Session_Options options_from_environment(std::string& error);

// Resets the whole kit and starts a session with its table installed.
void initialise(const guikit::Resource_Set& resources);
void start_session(const guikit::Resource_Set& resources, Session_Options options);
// Reports a start-up fault (a script that cannot be read) as initialise
// does: a failed step at the end of the script.
void report_start_error(const std::string& error);
// Resets the kit (unattended again) and forgets the session.
void end_session();

// Called on every failed step with its report (the step's line, what was
// wrong and the transcript). Called when a session must abort (a script
// exhausted 100 polls ago); should the handler return, the kit ends the
// program with status 3.
void set_failure_handler(std::function<void(const std::string& report)> handler);
void set_abort_handler(std::function<void(const std::string& report)> handler);

// The checks of the screen (check-layout, expect-idle), which an on-screen
// backend installs while it runs; without them those steps fail saying so.
// Each returns "" when the check holds, else what is wrong.
struct Screen_Checks {
  // The windows on screen and every dialog of the resources, each written
  // as a picture into `directory`.
  std::string (*layout)(const std::string& directory);
  // `ms` milliseconds with nothing to do: at most `max_percent` of a
  // processor used.
  std::string (*idle)(int ms, double max_percent);
};
void install_screen_checks(const Screen_Checks* checks);  // nullptr: none

const std::vector<std::string>& transcript();
std::string transcript_text();  // the lines, each followed by "\n"
const std::vector<std::string>& failures();
std::size_t steps_left();

}  // namespace guikit_session
