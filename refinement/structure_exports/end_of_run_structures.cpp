#include "refinement/structure_exports/end_of_run_structures.h"

#include <algorithm>
#include <string>

#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_exports {

using run_services::Note_Unbuilt_Output;

std::string Unbuilt_Structure_File_Request() { return {}; }

// Not written in this build; the listing says so and the run goes on.
void Write_Mode_Structures(int k, int) {
  Note_Unbuilt_Output("the structures from the symmetry modes of phase " + std::to_string(k));
}

}  // namespace qv::structure_exports
