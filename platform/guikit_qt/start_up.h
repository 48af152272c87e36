// The start-up of a windowed program: the choice between the on-screen
// backend (Qt) and the headless session, made from the environment, and
// the refusal of a program that has nothing to do and no display.
// Uses: the kit's resources; the headless session (platform/guikit_session).
//
// The choice: GUIKIT_BACKEND=headless|qt decides when set; otherwise the
// program goes on screen when a display is there (DISPLAY or
// WAYLAND_DISPLAY) and no script (GUIKIT_SCRIPT) is given, and headless
// otherwise. A script may drive the Qt backend (GUIKIT_BACKEND=qt): the
// windows then mirror what the script does. The transcript's first line
// names the backend ("backend qt", "backend headless").
#pragma once
#include <string>

#include "platform/guikit/resources.h"

namespace qv::guikit_qt {

enum class Backend { Headless, Qt };

// What start-up reads from the environment.
struct Start_Environment {
  std::string backend;  // GUIKIT_BACKEND
  std::string display;  // DISPLAY
  std::string wayland;  // WAYLAND_DISPLAY
  std::string script;   // GUIKIT_SCRIPT
};

Start_Environment start_environment();

struct Backend_Choice {
  Backend backend = Backend::Headless;
  // -1 to go on; else the program ends at once with this status.
  int exit_status = -1;
  // A line for standard error ("" none).
  std::string note;
};

// The choice for a program that has a job on its command line (`has_job`)
// or not.
Backend_Choice choose_backend(const Start_Environment& env, bool has_job);

// Starts the kit for a program with its resources and command line: the
// headless session, and on top of it the Qt backend when chosen. Returns
// -1 when the program goes on, or the exit status it must end with (the
// note is then on standard error).
int initialise(const guikit::Resource_Set& resources, int& argc, char** argv, bool has_job);

// The backend started by initialise.
Backend current_backend();

}  // namespace qv::guikit_qt
