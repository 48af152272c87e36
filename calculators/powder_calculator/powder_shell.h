// Grelland's shell: start-up, the main window with menu 30001, toolbar
// 30101 and dialog 102, the message loop and the command table.
// Uses: the GUI kit (windows, dialogs, grids, choosers, the command runner,
// the editor window), the message windows, this folder's job, input file
// and calculation.
#pragma once
#include <string>

#include "platform/guikit/resources.h"

namespace qv::powder_calculator {

// The program's resources (menu, toolbar, string table, dialogs 101-107).
const guikit::Resource_Set& Powder_Resources();

// The program: start-up, loop, close. Returns the exit status (0).
int Powder_Pattern_Main();
// Opens the main window titled "Powder Pattern Calculator" with its menu,
// toolbar and dialog 102 as its content.
bool Open_Powder_Main_Window();
// One menu or toolbar command.
void Powder_Pattern_Command(int command);
// A field-changed message of dialog 102 whose field left and entered agree.
void Powder_Field_Changed(int field);
// The Browse button: the directory chooser into field 1042.
void Select_Work_Directory();
// The Open chooser; false (nothing changed) when it is cancelled, else
// Input_File and File_Code are set from the chosen name.
bool Select_Powder_File();
// Starts Serapont-2006 on Pattern_File in the current directory, by
// argument vector; says so when the file is missing or the program cannot
// be started.
// Starts the plotter on the pattern, handed as the .xys file beside it
// (Plotter_Pattern_Name, Write_Plotter_Pattern) so that no format is asked;
// a plotter that cannot start is a warning: the pattern and the listing
// are written.
void Run_Plotter_On_Pattern();
// The plotter Serapont-2006 where the suite's programs are looked for
// (beside this program, in QUORVANE, on PATH); "" when it is not there.
std::string Plotter_Program();
// The pattern file's name with the extension .xys in place of its own.
std::string Plotter_Pattern_Name(std::string_view pattern_file);
// View Results: File_Code.powder in the child window "Velnar Text Editor",
// waited on until it is closed.
void Show_Powder_Listing();

// Unsaved changes: the dialog as it was last shown, read or saved, against
// the dialog now. When they differ (and a job is loaded) asks Yes/No/Cancel;
// Yes saves (false when the save did not happen), No discards, Cancel
// returns false. True when the caller may go on.
bool Confirm_Discard_Changes();
// The texts of every job field and cell of dialog 102, in one string.
std::string Powder_Form_Text();

// Whether a job is shown (the job menu items enabled).
inline thread_local bool Job_Loaded = false;
// Powder_Form_Text when the job was last shown or saved.
inline thread_local std::string Saved_Form;

}  // namespace qv::powder_calculator
