/*
 * Puts the calling thread's error state back to no failure.
 */
#include "library/structure_files/structure_files_error.h"

namespace qv::structure_files {

void Reset_Structure_Files_Error() { lib::Clear_Error(Structure_Files_Error_State); }

}  // namespace qv::structure_files
