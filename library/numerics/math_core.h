// General mathematics: the module's error state and shared real tolerance.
// Uses: the shared error state.
#pragma once
#include "library/numerics/module_error_state.h"

namespace math {

inline thread_local lib::Module_Error_State Math_Error_State;
void Reset_Math_Error();

// The library's shared real tolerance: a magnitude or difference counts as
// zero when it is less than or equal to it. 1.0e-5 at start.
inline thread_local float Math_Tolerance = 1.0e-5f;
void Set_Math_Tolerance(float t);
void Reset_Math_Tolerance();

}  // namespace math
