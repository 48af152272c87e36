// The windowed refinement program's main program: start-up, the main window
// with its menu, text pane and plot pane, the command-line job, and the loop
// that serves menu commands, the plot's mouse zoom, repaint, resize and close.
// Uses: the GUI kit, the dimensions file's window factor, the run, the run
// services and tables, the job choice and plot state of this folder.
#pragma once
#include "platform/runtime/fixed_text.h"

namespace qv::run_window {

// Main-program data (blank-padded texts).
inline runtime::Fixed_Text<512> Home_Directory;       // $HOME with its separator, or blank
inline runtime::Fixed_Text<512> Directory_File_Name;  // Home_Directory + ".quorvane_dir"
inline float Window_Size_Factor = 0.7f;
inline bool Directory_File_Open = false;  // the last-directory file on unit 88
inline bool Job_Loaded = false;

constexpr int Text_Pane = 1;
constexpr int Menu_Id = 30001;

// The program: the kit must be initialised with the program's resources
// (menu 30001), the command line handed to the run time and the engine's
// stages installed (run::Install_Engine_Stages). Returns the exit
// status when the main window is closed or Exit is chosen: 0, or 1 when the
// job of the command line was refused (its box said why) and no job was
// loaded after it; a fatal run error ends the process before.
int Refinement_Main();

}  // namespace qv::run_window
