/*
 * Keeps a process-wide copy of the command line, so the caller's argv need not outlive
 * Set_Command_Arguments.
 */
#include "platform/runtime/arguments.h"

#include <vector>

namespace qv::runtime {

namespace {
std::vector<std::string>& args() {
  static std::vector<std::string> a;
  return a;
}
}  // namespace

void Set_Command_Arguments(int argc, const char* const* argv) {
  auto& a = args();
  a.clear();
  for (int i = 0; i < argc; ++i) a.emplace_back(argv[i] ? argv[i] : "");
}

int Command_Argument_Count() {
  const auto& a = args();
  // Before Set_Command_Arguments is called the list is empty, and the guard avoids returning -1.
  return a.empty() ? 0 : static_cast<int>(a.size()) - 1;
}

std::string Command_Argument(int i) {
  const auto& a = args();
  if (i < 0 || i >= static_cast<int>(a.size())) return {};
  return a[static_cast<std::size_t>(i)];
}

}  // namespace runtime
