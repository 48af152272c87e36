#include "library/spacegroups/symmetry_error.h"

namespace symmetry {

void Reset_Symmetry_Error() { lib::Clear_Error(Symmetry_Error_State); }

}  // namespace symmetry
