// The geometry module's error state.
// Uses: the shared error state.
#pragma once
#include "library/core/module_error_state.h"

namespace qv::geometry {

// Set by the routines that can fail (each says so) and never cleared by them
// unless they say so; cleared by Reset_Geometry_Error.
inline thread_local lib::Module_Error_State Geometry_Error_State;
void Reset_Geometry_Error();

}  // namespace qv::geometry
