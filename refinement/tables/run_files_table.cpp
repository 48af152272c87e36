/*
 * Assigns a fresh record, so each member takes its default initializer.
 */
#include "refinement/tables/run_files_table.h"

namespace qv::tables {

void Reset_Run_File_Names() { Run_File_Names = Run_File_Names_Type{}; }

}  // namespace qv::tables
