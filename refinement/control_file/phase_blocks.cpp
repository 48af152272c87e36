// Entry points of the phase sections, before the phase readers and writers
// are in place.
#include "refinement/control_file/phase_blocks.h"

#include "platform/runtime/edit_format.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/tables/job_controls.h"

namespace qv::control_file {

void Set_Phase_Symmetry() {}

}  // namespace qv::control_file
