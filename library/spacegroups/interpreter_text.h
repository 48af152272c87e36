// Pieces of the symbol interpreters' messages: numbers written through the
// edit formats, and user texts shortened to fit the 150-character message.
// Uses: the edit-format layer.
//
// Internal to the symmetry module: not part of the chief header.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/runtime/edit_format.h"

namespace qv::symmetry::interpreter_text {

// The integer in the shortest field (I0): "25", "-3".
inline std::string number(int v) { return runtime::Format_Text("(I0)", {v}); }

// The text itself, or its first max-3 characters followed by "...".
inline std::string shortened(std::string_view s, std::size_t max) {
  if (s.size() <= max) return std::string(s);
  return std::string(s.substr(0, max - 3)) + "...";
}

}  // namespace symmetry::interpreter_text
