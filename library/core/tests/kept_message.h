// Test support: what a module error state keeps of a message, its first
// 150 characters with trailing blanks dropped, as tests read it back
// (state.message.trimmed()). Messages that name a scratch file grow with the
// checkout's path and may pass that length.
#pragma once
#include <string>
#include <string_view>

#include "library/core/module_error_state.h"

namespace qv::lib_test {

inline std::string kept_message(std::string_view text) {
  return std::string(runtime::Fixed_Text<lib::Error_Message_Length>(text).trimmed());
}

}  // namespace qv::lib_test
