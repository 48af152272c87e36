// Environment variables.
// Uses: nothing beyond the standard library.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qv::os {

// The value of the variable, or nothing when it is not set. A name that is
// empty or holds '=' or NUL is never set.
std::optional<std::string> environment_variable(std::string_view name);

// The value, or "" when the variable is not set.
std::string environment_text(std::string_view name);

}  // namespace os
