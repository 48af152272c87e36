/*
 * Gives tests a session of their own: the constructor starts it, the destructor ends it, and the
 * methods between work on what session() returns. A Harness holds no data itself, so two alive at
 * once would share one session. Failures are collected without stopping the program, while an
 * abort leaves the program's wait as an exception.
 */
#include "platform/guikit_session/harness.h"

#include "platform/guikit_session/session_state.h"

namespace qv::guikit_session::test {

using guikit::Resource_Set;
using guikit::Runner_Mode;
using detail::session;

Harness::Harness(const Resource_Set& resources) {
  std::string ignored;
  // Only the runner and the screen size are taken over from the environment; with no runner set
  // there, commands are recorded.
  Session_Options env = options_from_environment(ignored);
  Session_Options o;
  o.scripted = true;
  o.runner = env.runner_from_environment ? env.runner : Runner_Mode::Record;
  o.screen_width = env.screen_width;
  o.screen_height = env.screen_height;
  start_session(resources, std::move(o));
  set_failure_handler([](const std::string&) {});
  set_abort_handler([](const std::string& r) { throw Script_Aborted{r}; });
}

Harness::~Harness() { end_session(); }

Script& Harness::script() { return session().script; }

bool Harness::load_script(std::string_view text, std::string_view name) {
  std::string error;
  Script s;
  // A new script is played from its first step, so the position goes back even when the text is
  // refused.
  session().next = 0;
  if (!read_script(text, name, s, error)) {
    session().script.clear();
    detail::fail_step(nullptr, error);
    return false;
  }
  session().script = std::move(s);
  return true;
}

void Harness::set_runner(Runner_Mode mode) { session().runner = mode; }

const std::vector<std::string>& Harness::failures() const { return guikit_session::failures(); }

std::size_t Harness::steps_left() const { return guikit_session::steps_left(); }

std::string Harness::report() const {
  std::string r;
  for (const auto& f : failures()) r += f + "\n";
  if (r.empty()) r = "no failures\n-- transcript --\n" + transcript_text();
  return r;
}

bool transcript_has(std::string_view part) {
  for (const auto& line : transcript())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace guikit_session::test
