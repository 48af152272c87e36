// gvark_nel's shell: start-up, the command line, the main window with menu
// 30001 and dialog 101, the VESTA line of the suite settings file, the
// message loop and its command table, and the question before unsaved
// changes to the job are dropped.
// Uses: the GUI kit, platform/os (environment, directories), the message
// windows, this folder's job, dialog, runs and CIF import.
#pragma once
#include <istream>
#include <string>
#include <string_view>

#include "platform/guikit/resources.h"
#include "platform/runtime/fixed_text.h"

namespace qv::bond_valence_job {

struct Bond_Valence_Environment_Type {
  runtime::Fixed_Text<4> System_Tag;  // "WIND", "LINU" or "MACO"
  char Separator = '/';
  runtime::Fixed_Text<256> Installation_Dir;  // QUORVANE
  runtime::Fixed_Text<150> Settings_Path;
  runtime::Fixed_Text<512> Vesta_Program;  // as wide as the launcher writes it
  std::string Line_Break = "\r ";
  runtime::Fixed_Text<250> Argument;
};

inline thread_local Bond_Valence_Environment_Type Bond_Valence_Environment;

// Commands of menu 30001.
constexpr int Cmd_New = 40005, Cmd_Open = 40006, Cmd_Import_Cif = 40013, Cmd_Save = 40008, Cmd_Save_As = 40009;
constexpr int Cmd_File_Exit = 40011, Cmd_Run = 40002, Cmd_Run_Vesta = 40015, Cmd_Bvs_Files = 40007;
constexpr int Cmd_Restraints_File = 40010, Cmd_Summary_File = 40014, Cmd_Help = 40003, Cmd_Exit = 40004;

// The program's resources (menu 30001, dialogs 101 to 107, bitmap 1024).
const guikit::Resource_Set& Bond_Valence_Resources();

// The program: start-up, loop, close. Returns the exit status (0).
int Bond_Valence_Main();
// Argument 1 as the job file: the extension is cut at the last "." of its
// last component; without a "." no job is named.
void Take_Job_From_Command_Line();
// Opens the main window "Vark_Nel GUI-Interface" and reads QUORVANE.
bool Open_Bond_Valence_Window();

// The VESTA program of a settings file's text: the first line (left-adjusted,
// read whole, not a comment) whose first five characters are "VESTA", the
// text after its first "=" (the whole line when none), left-adjusted and
// trimmed; "" when there is no such line or the value is longer than 512.
std::string Vesta_Program_From_Settings(std::istream& in);
// The same from the file at `path`; "" when it cannot be opened.
std::string Read_Vesta_Program(std::string_view path);

// One menu command (the loop's table). False when the loop should end.
bool Bond_Valence_Command(int command);

// Unsaved changes: the dialog against what was last loaded or saved. When
// they differ asks Yes/No/Cancel: Yes saves (false when the save did not
// happen), No discards, Cancel returns false. True when the caller may go on.
bool Confirm_Discard_Changes();
// Every field and cell of dialog 101, in one string.
std::string Bond_Valence_Form_Text();
// Marks the dialog as it is now as saved.
void Mark_Form_Saved();

}  // namespace qv::bond_valence_job
