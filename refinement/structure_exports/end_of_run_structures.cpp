/*
 * Offers one function that takes no input and returns a default-constructed string.
 */
#include "refinement/structure_exports/end_of_run_structures.h"

#include <string>

namespace qv::structure_exports {

std::string Unbuilt_Structure_File_Request() { return {}; }

}  // namespace qv::structure_exports
