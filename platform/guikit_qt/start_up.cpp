// The choice of the backend at start-up.
#include "platform/guikit_qt/start_up.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <memory>

#include "platform/guikit/kit_state.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_session/session.h"
#include "platform/os/environment.h"

namespace qv::guikit_qt {

namespace {

Backend started = Backend::Headless;

constexpr const char* No_Display = "no display: set DISPLAY, or GUIKIT_BACKEND=headless to run without windows";

// Qt ends the process when it cannot reach the X server: ask first, and
// keep the connection until Qt has its own (an X server resets when its
// last client leaves, and a connection during the reset fails).
struct Display_Probe {
  xcb_connection_t* c = nullptr;
  explicit Display_Probe(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
  ~Display_Probe() {
    if (c != nullptr) xcb_disconnect(c);
  }
  Display_Probe(const Display_Probe&) = delete;
  Display_Probe& operator=(const Display_Probe&) = delete;
  bool reachable() const { return c != nullptr && xcb_connection_has_error(c) == 0; }
};

}  // namespace

Start_Environment start_environment() {
  Start_Environment e;
  e.backend = os::environment_text("GUIKIT_BACKEND");
  e.display = os::environment_text("DISPLAY");
  e.wayland = os::environment_text("WAYLAND_DISPLAY");
  e.script = os::environment_text("GUIKIT_SCRIPT");
  return e;
}

Backend_Choice choose_backend(const Start_Environment& env, bool has_job) {
  Backend_Choice c;
  if (env.backend == "headless") return c;
  if (env.backend == "qt") {
    // The windows are X11 ones; a Wayland desktop serves them through XWayland,
    // which sets DISPLAY.
    if (env.display.empty()) {
      c.exit_status = 2;
      c.note = "GUIKIT_BACKEND=qt: no X display (DISPLAY is not set)";
      return c;
    }
    c.backend = Backend::Qt;
    return c;
  }
  if (!env.backend.empty()) {
    c.exit_status = 2;
    c.note = "GUIKIT_BACKEND=" + env.backend + ": expected headless or qt";
    return c;
  }
  if (!env.script.empty()) return c;  // a script plays the user: headless
  if (!env.display.empty()) {
    c.backend = Backend::Qt;
    return c;
  }
  if (!env.wayland.empty()) {
    c.exit_status = 2;
    c.note = "WAYLAND_DISPLAY is set but DISPLAY is not: the windows need XWayland (DISPLAY), or "
             "GUIKIT_BACKEND=headless to run without windows";
    return c;
  }
  if (has_job) {
    c.note = "no display: running the job without windows";
    return c;
  }
  c.exit_status = 2;
  c.note = No_Display;
  return c;
}

int initialise(const guikit::Resource_Set& resources, int& argc, char** argv, bool has_job) {
  const Start_Environment env = start_environment();
  Backend_Choice c = choose_backend(env, has_job);
  std::unique_ptr<Display_Probe> probe;
  if (c.exit_status < 0 && c.backend == Backend::Qt) probe = std::make_unique<Display_Probe>(env.display);
  if (probe != nullptr && !probe->reachable()) {
    c.exit_status = 2;
    c.note = "cannot open the display " + env.display + ": set DISPLAY, or GUIKIT_BACKEND=headless to run without windows";
  }
  if (!c.note.empty()) std::fprintf(stderr, "%s\n", c.note.c_str());
  if (c.exit_status >= 0) return c.exit_status;
  // The session first: it reads the script, the transcript and the screen
  // settings; its first transcript line names the backend.
  std::string error;
  guikit_session::Session_Options o = guikit_session::options_from_environment(error);
  const bool scripted = o.scripted;
  const bool screen_given = !os::environment_text("GUIKIT_SCREEN").empty();
  guikit_session::start_session(resources, std::move(o));
  started = c.backend;
  guikit::detail::add_transcript(c.backend == Backend::Qt ? "backend qt" : "backend headless");
  if (!error.empty()) guikit_session::report_start_error(error);
  if (c.backend == Backend::Qt) {
    Qt_Options q;
    q.user_input = !scripted;
    q.script_answers = scripted;
    q.screen_from_kit = screen_given;
    start_qt(argc, argv, q);
  }
  return -1;
}

Backend current_backend() { return started; }

}  // namespace qv::guikit_qt
