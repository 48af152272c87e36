// The symmetry module's error state, shared by every routine of namespace
// symmetry.
// Uses: the library's error-state definition.
//
// Routines that can fail clear the state on entry (unless their comment says
// otherwise), set it once where they know what was wrong, and return.
// Messages are the module's own texts, cut at 150 characters.
#pragma once
#include "library/core/module_error_state.h"

namespace qv::symmetry {

inline thread_local lib::Module_Error_State Symmetry_Error_State;

// Flag false, message 150 blanks.
void Reset_Symmetry_Error();

}  // namespace symmetry
