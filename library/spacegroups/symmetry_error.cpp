/*
 * Clears the calling thread's error state; other threads keep theirs.
 */
#include "library/spacegroups/symmetry_error.h"

namespace qv::symmetry {

void Reset_Symmetry_Error() { lib::Clear_Error(Symmetry_Error_State); }

}  // namespace symmetry
