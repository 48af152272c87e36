/*
 * Sets and clears the error state of the calling thread only, since the record is thread_local.
 */
#include "refinement/tables/run_error.h"

namespace qv::tables {

void Set_Run_Error(std::string_view message) {
  Run_Error_State.Run_Error_Flag = true;
  // A later message replaces the earlier one.
  Run_Error_State.Run_Error_Text.assign(runtime::Trim_Right(message));
}

void Reset_Run_Error() {
  Run_Error_State.Run_Error_Flag = false;
  Run_Error_State.Run_Error_Text.blank();
}

}  // namespace qv::tables
