// Until the phase set-up brings the conversion of cell limits, no limit is
// converted and the limits stay as read.
#include "refinement/setup/restraint_setup.h"

namespace qv::setup {
bool Convert_Cell_Limits() { return false; }
}  // namespace qv::setup
