/*
 * Resets the calling thread's run state and loads text files as lines through run-time units.
 */
#include "optimiser/structure_optimiser/optimiser_data.h"

#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::structure_optimiser {

void Reset_Optimiser_Run() {
  // Assigning fresh objects also drops the previous job's lists and restores defaults such as the
  // radiation "NUC"; Cost_Setup is not touched here.
  Optimiser_Run = Optimiser_Run_Type{};
  Observation_Data = Observation_Data_Type{};
  Observations_Error_State.clear();
}

bool read_text_lines(std::string_view name, std::vector<std::string>& lines) {
  lines.clear();
  int unit = -1;
  text::Get_Free_Unit(unit);
  if (unit < 0) return false;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(unit, name, o) != runtime::Io_Ok) return false;
  std::string record;
  while (runtime::Read_Record(unit, record) == runtime::Io_Ok) lines.push_back(record);
  runtime::Close_Unit(unit);
  return true;
}

}  // namespace qv::structure_optimiser
