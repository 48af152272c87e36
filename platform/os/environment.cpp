/*
 * Looks up variables through getenv: one lookup tells unset from empty, the other gives "" for
 * both.
 */
#include "platform/os/environment.h"

#include <cstdlib>

namespace qv::os {

std::optional<std::string> environment_variable(std::string_view name) {
  if (name.empty() || name.find('=') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return std::nullopt;
  // getenv needs a terminated string, which a string_view need not be.
  const std::string key(name);
  const char* v = std::getenv(key.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string environment_text(std::string_view name) {
  return environment_variable(name).value_or(std::string());
}

}  // namespace os
