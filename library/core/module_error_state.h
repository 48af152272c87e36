// The library's error convention, defined once: each module owns one
// Module_Error_State, named <Module>_Error_State, with Reset_<Module>_Error.
// Uses: the run time's fixed-length text.
//
// A routine that fails sets the flag and a message (cut at 150 characters,
// blank-padded) and returns a neutral value; the caller tests the flag. No
// exception leaves the library. Each state is thread_local, so that a test or
// a later threaded caller sees only its own thread's failures.
#pragma once
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::lib {

constexpr int Error_Message_Length = 150;

struct Module_Error_State {
  bool flag = false;
  runtime::Fixed_Text<Error_Message_Length> message;  // all blanks when clear
};

// Flag true and the message stored (cut at 150, blank-padded).
inline void Set_Error(Module_Error_State& state, std::string_view message) {
  state.flag = true;
  state.message.assign(message);
}

// Flag false and the message 150 blanks.
inline void Clear_Error(Module_Error_State& state) {
  state.flag = false;
  state.message.blank();
}

}  // namespace lib
