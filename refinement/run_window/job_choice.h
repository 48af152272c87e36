// Choosing a job in the main window: the data-file chooser behind the search
// by code, the Load command's dialogs, and the start of a run.
// Uses: the GUI kit, the run (job files, run driver), the run tables and the
// run services; the plot state of this folder.
#pragma once

namespace qv::run_window {

// What a cancelled data-file chooser means.
enum class On_Cancel { Run_Anyway, Cancel_Load };

// The data file of the job: the search by code (run::Search_Data_File), else
// the chooser "Select data file". A confirmed choice sets entry 1 of
// Data_File_Name and Data_File_Ext and the job directory (the working
// directory follows the choice). A cancel blanks both entries and returns
// false.
bool Find_Data_File();

// The Load command: the chooser "Select input PCR file" (the working
// directory follows the choice), a chosen .new taken as the control file
// (run::Take_New_Control_File), the scan of the file, then the data file.
// `cancelled` is true when either chooser was cancelled or the choice failed;
// the job, its directory and the working directory are then as they were.
void Select_Job_Files(bool& cancelled);

// Clears the plot pane, then hands Command_Text to sequential mode, or writes
// the banner and runs the job; afterwards the plot recomputes its limits.
void Start_Refinement_Run();

}  // namespace qv::run_window
