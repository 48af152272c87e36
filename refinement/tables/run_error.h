// The refinement program's error state: set by the file opens, the control-file
// reader and the set-up, tested by the run driver, which stops the run with
// its text. Not a lib::Module_Error_State: its text holds 512 characters, so
// that a message naming a long file name is kept whole.
// Uses: the run time's fixed-length texts.
#pragma once
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::tables {

constexpr int Run_Error_Length = 512;

// Called Run_IO_Error by the control-file reader's side of the program.
struct Run_Error_State_Type {
  bool Run_Error_Flag = false;
  runtime::Fixed_Text<Run_Error_Length> Run_Error_Text;  // blank when clear
};

inline thread_local Run_Error_State_Type Run_Error_State;

// Flag true; the message stored without trailing blanks, cut at 512.
void Set_Run_Error(std::string_view message);
// Flag false, text blank.
void Reset_Run_Error();

}  // namespace qv::tables
