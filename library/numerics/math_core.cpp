/*
 * Resets the calling thread's error state and sets or restores its tolerance.
 */
#include "library/numerics/math_core.h"

namespace math {

void Reset_Math_Error() { lib::Clear_Error(Math_Error_State); }
void Set_Math_Tolerance(float t) { Math_Tolerance = t; }
void Reset_Math_Tolerance() { Math_Tolerance = 1.0e-5f; }

}  // namespace math
