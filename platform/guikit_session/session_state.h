// The headless session's own state and the routines its files share.
// Internal to the session.
// Uses: script.h, session.h; the kit's model (kit_state.h).
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/guikit/kit_state.h"
#include "platform/guikit_session/script.h"
#include "platform/guikit_session/session.h"

namespace qv::guikit_session::detail {

struct Session_State {
  bool scripted = false;  // a script was given (builder or file)
  Script script;
  std::size_t next = 0;
  std::vector<std::string> transcript;
  std::string transcript_path;
  std::string snapshot_dir;
  guikit::Runner_Mode runner = guikit::Runner_Mode::Spawn;
  std::vector<std::string> failures;
  std::function<void(const std::string&)> on_failure;
  std::function<void(const std::string&)> on_abort;
  // The last command the runner saw, for expect-run at a wait.
  std::vector<std::string> last_command;
  bool have_command = false;
  // The last message box, for expect-box at a wait.
  std::string last_box_title;
  std::string last_box_text;
  bool have_box = false;
  // The checks of the screen, while an on-screen backend runs.
  const Screen_Checks* screen_checks = nullptr;
};

Session_State& session();

// Records a failed step (nullptr: the end of the script) with the
// transcript, and hands the report to the failure handler; without one the
// program ends with status 3.
void fail_step(const Step* step, const std::string& what);

// The steps of the controls, grids, windows and timers (session_controls.cpp).
std::string apply_control_action(const Step& s);
std::string eval_control_check(const Step& s);

}  // namespace guikit_session::detail
