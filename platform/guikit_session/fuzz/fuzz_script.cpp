// Fuzz target: the reader of the script text form. Checks: a refused text
// names the script and line; every step of an accepted one prints as a line
// that reads back as one step of the same kind and prints the same again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/guikit_session/script.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  guikit_session::Script script;
  std::string error;
  if (!guikit_session::read_script(fuzz::text_of(data, size), "fuzz.script", script, error)) {
    fuzz::require(error.starts_with("fuzz.script:"), "a refusal names the script and line");
    return 0;
  }
  for (const auto& step : script.steps()) {
    const std::string line = guikit_session::step_text(step);
    guikit_session::Script again;
    fuzz::require(guikit_session::read_script(line, "again", again, error), "a printed step reads back");
    fuzz::require(again.steps().size() == 1 && again.steps()[0].kind == step.kind, "as one step of its kind");
    fuzz::require(guikit_session::step_text(again.steps()[0]) == line, "and prints the same");
  }
  return 0;
}
