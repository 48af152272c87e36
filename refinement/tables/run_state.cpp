/*
 * Returns the run globals to their values before start-up.
 */
#include "refinement/tables/run_state.h"

namespace qv::tables {

// Data_File_From_Command_Line is not touched here and keeps its value.
void Reset_Run_State() {
  Run_Dimensions = Standard_Dimensions;
  Platform_Tag.blank();
  OS_Tag = "WIN";
  Directory_Separator.blank();
  Sequential_Mode = 0;
  Multi_Pattern_Sequential = false;
  Command_Text.blank();
  Data_Code.blank();
  Sequential_Save_Options = {};
}

}  // namespace qv::tables
