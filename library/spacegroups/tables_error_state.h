// The error state of the space-group tables.
// Uses: the shared error state.
//
// Only Get_IT_Generators sets it. There is no reset routine: each call of
// Get_IT_Generators clears the flag on entry and leaves the message alone, so
// after a failure and a later success the flag is false and the message still
// holds the earlier failure's text. Callers test the flag only.
#pragma once
#include "library/core/module_error_state.h"

namespace qv::sg_tables {

inline thread_local lib::Module_Error_State Tables_Error_State;

}  // namespace sg_tables
