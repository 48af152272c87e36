/*
 * Runs one table of cases through choose_backend, which picks a backend from four environment
 * strings and whether there is a job. A row holds those inputs with the backend, exit status and
 * note they must give, so a new rule is covered by adding a row.
 */
#include "platform/guikit_qt/start_up.h"

#include <gtest/gtest.h>

using namespace qv;
using guikit_qt::Backend;

TEST(Start_Up, TheBackendFollowsTheEnvironment) {
  struct Case {
    // Unset variables are written as empty strings, not null: the trace in the loop appends these
    // pointers to a std::string.
    const char* backend;
    const char* display;
    const char* wayland;
    const char* script;
    bool has_job;
    Backend want;
    // Is -1 where start-up goes ahead and 2 where it is refused; refused rows expect Headless even
    // when qt was asked for.
    int status;
    const char* note;
  };
  const char* no_display = "no display: set DISPLAY, or GUIKIT_BACKEND=headless to run without windows";
  const Case cases[] = {
      // A display and no script: on screen.
      {"", ":0", "", "", false, Backend::Qt, -1, ""},
      // A script plays the user: headless, unless Qt is asked for.
      {"", ":0", "", "s.guikit", false, Backend::Headless, -1, ""},
      {"qt", ":0", "", "s.guikit", false, Backend::Qt, -1, ""},
      {"headless", ":0", "", "", false, Backend::Headless, -1, ""},
      {"headless", "", "", "", false, Backend::Headless, -1, ""},
      // No display: a job runs headless and says so; nothing to do is refused.
      {"", "", "", "", true, Backend::Headless, -1, "no display: running the job without windows"},
      {"", "", "", "", false, Backend::Headless, 2, no_display},
      {"qt", "", "", "", true, Backend::Headless, 2, "GUIKIT_BACKEND=qt: no X display (DISPLAY is not set)"},
      {"", "", "wayland-0", "", false, Backend::Headless, 2,
       "WAYLAND_DISPLAY is set but DISPLAY is not: the windows need XWayland (DISPLAY), or GUIKIT_BACKEND=headless "
       "to run without windows"},
      {"", ":1", "wayland-0", "", false, Backend::Qt, -1, ""},
      {"Qt", ":0", "", "", true, Backend::Headless, 2, "GUIKIT_BACKEND=Qt: expected headless or qt"},
  };
  for (const auto& c : cases) {
    // Names the row's inputs in a failure message, as the expectations below share their lines
    // between rows.
    SCOPED_TRACE(std::string("backend=") + c.backend + " display=" + c.display + " wayland=" + c.wayland +
                 " script=" + c.script + (c.has_job ? " with a job" : ""));
    const auto got = guikit_qt::choose_backend({c.backend, c.display, c.wayland, c.script}, c.has_job);
    // EXPECT, unlike ASSERT, lets the remaining checks and rows run after a mismatch.
    EXPECT_EQ(got.backend, c.want);
    EXPECT_EQ(got.exit_status, c.status);
    EXPECT_EQ(got.note, c.note);
  }
}
