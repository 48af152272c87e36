// The error state of the structure-file readers.
// Uses: the library's error-state definition.
//
// Every reader of this module reports a failure by setting the flag and a
// message (cut at 150 characters) and returning; none prints or stops the
// program. Which routines clear the state on entry is told per routine.
#pragma once
#include "library/core/module_error_state.h"

namespace qv::structure_files {

inline thread_local lib::Module_Error_State Structure_Files_Error_State;

// Flag false, message 150 blanks.
void Reset_Structure_Files_Error();

}  // namespace qv::structure_files
