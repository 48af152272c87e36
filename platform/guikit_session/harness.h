// The test harness of the headless kit: a fresh kit with the given
// resources, a script that the test builds, and the failures and transcript
// afterwards.
// Uses: session.h, script.h.
//
//   guikit_session::test::Harness h(test_resources());
//   h.script().expect_shown(901).set_text(901, 1007, "start").press(901, 1002)
//             .answer_file("dir/start.pcr").check(901, 1017, true).press(901, 1);
//   run_the_code_under_test();
//   EXPECT_TRUE(h.passed()) << h.report();
//
// Commands are recorded, not started, unless GUIKIT_RUNNER=spawn is set or
// the test asks for Spawn. A session that aborts (a program still waiting
// 100 waits after its script ended) throws Script_Aborted out of the wait.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/resources.h"
#include "platform/guikit/session_table.h"
#include "platform/guikit_session/script.h"
#include "platform/guikit_session/session.h"

namespace qv::guikit_session::test {

struct Script_Aborted {
  std::string report;
};

class Harness {
 public:
  explicit Harness(const guikit::Resource_Set& resources = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Steps added here are played as the program waits.
  Script& script();
  // Replaces the script by one read from text; a malformed one is recorded
  // as a failure (with its line) and leaves the script empty.
  bool load_script(std::string_view text, std::string_view name = "script");
  void set_runner(guikit::Runner_Mode mode);

  const std::vector<std::string>& failures() const;
  bool passed() const { return failures().empty(); }
  std::size_t steps_left() const;
  // Every failure with its line and the transcript, for a test's message.
  std::string report() const;
};

// True when a line of the session's transcript holds `part`.
bool transcript_has(std::string_view part);

}  // namespace guikit_session::test
