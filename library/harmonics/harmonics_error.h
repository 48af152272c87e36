// The harmonics module's error state. Only the cubic point-group routine
// (pikout_lj_cubic) sets it; the evaluators never report errors.
#pragma once
#include "library/core/module_error_state.h"

namespace qv::harmonics {

inline thread_local lib::Module_Error_State Harmonics_Error_State;
void Reset_Harmonics_Error();

}  // namespace qv::harmonics
