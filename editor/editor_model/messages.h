// The editor's message routines: the message line of the model code, which
// shows nothing in the editor, a formatted line with a number, and the
// string clearer.
// Uses: the run time's units and edit formats.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::editor_model {

// Takes one message line and discards it: the editor shows, stores and logs
// none of the warnings the model code hands over. Cannot fail.
void Editor_Write_Message(std::string_view text);

// Tests only: a routine that receives every line handed to
// Editor_Write_Message; an empty function removes it.
void Set_Editor_Message_Recorder(std::function<void(std::string_view)> recorder);

// The output unit of Editor_Write_Message_Int: standard output.
inline int Message_Unit = 6;

// One line to Message_Unit: " =>" (three blanks when the text's first or
// second character is "="), the text without trailing blanks, then by form:
// 1 ivalue (I8); 2 rvalue (F16.4); 3 ivalue (I8), "and ", rvalue (F16.4);
// any other form nothing more.
void Editor_Write_Message_Int(std::string_view text, std::int32_t ivalue, float rvalue, int form);

// Every character of `s` becomes a blank.
void Editor_Clear_String(runtime::Text_Ref s);

}  // namespace qv::editor_model
