// The editor's error state: a flag and a 512-character message for failed
// opens, resolution-file failures and failed allocations of the model's
// arrays. Set by the routine that fails, tested by its caller, cleared by
// the model's reset (Editor_Reset_Job_Data).
// Uses: the run time's fixed-length texts.
#pragma once
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::editor_model {

struct Editor_Error_State_Type {
  bool Flag = false;
  runtime::Fixed_Text<512> Message;
};
inline thread_local Editor_Error_State_Type Editor_Error_State;

// Flag set, message replaced by `message` (cut at 512 characters).
void Set_Editor_Error(std::string_view message);
// Flag false, message blank.
void Reset_Editor_Error();

// The open message of a failed open without a message of its own:
// " => Error opening file: " + Last_File_Name without trailing blanks +
// " Unit:" + the unit (I2), cut at 512 characters, into Editor_Error_State.
// Last_File_Name is not changed.
void Report_Open_Error(int unit);

}  // namespace qv::editor_model
