// Text basics: case conversion and the text module's error state.
// Uses: the shared error state and the run time's fixed-length text.
#pragma once
#include <string>
#include <string_view>

#include "library/numerics/module_error_state.h"
#include "platform/runtime/fixed_text.h"

namespace text {

inline thread_local lib::Module_Error_State Text_Error_State;
void Reset_Text_Error();

// Only the 26 ASCII letters change; every other byte is copied as it is.
std::string Upper_Case(std::string_view s);
std::string Lower_Case(std::string_view s);
void Upper_Case_In_Place(std::string& s);
void Lower_Case_In_Place(std::string& s);
void Upper_Case_In_Place(runtime::Text_Ref s);
void Lower_Case_In_Place(runtime::Text_Ref s);

}  // namespace text
