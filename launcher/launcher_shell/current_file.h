// The launcher's current file: the working directory, the job's file name,
// code and type, and how they are shown in the status bar.
// Uses: the run time's fixed texts and arguments, platform/os (the working
// directory), the kit's status bar, the settings (the separator).
//
// Every file of the job is the code followed by an extension ("abc" +
// ".pcr"), relative to the working directory, which the process keeps as
// its own current directory.
#pragma once
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::launcher_shell {

inline runtime::Fixed_Text<512> Working_Dir;          // ends with the separator
inline runtime::Fixed_Text<1024> Current_File_Name;   // without its directory
inline runtime::Fixed_Text<1024> Current_Code;        // the name without its extension; blank: no job
inline runtime::Fixed_Text<5> Current_Type;           // the extension without its dot
inline runtime::Fixed_Text<1024> Selected_Data_File;  // picked in the refinement's data-file chooser
inline bool Quit_Requested = false;
inline int Editor_Window = -1;                         // the kit's editor child window, -1 none

// Blanks the current file and the working directory, as at start-up.
void Reset_Current_File();

// The trimmed code ("" without a job), and the job's file with extension.
std::string Code();
std::string Job_File(std::string_view extension);
bool Job_File_Exists(std::string_view extension);

// A name split into code and type: the code runs up to the last "." (so
// LaMnO3_1.5K.pcr is the job LaMnO3_1.5K of type pcr), the type is the
// first five characters after it, upper-cased when `upper` (letters a to z
// only). Without a dot the code is the whole name and the type blank.
struct Name_Parts {
  std::string code;
  std::string type;
};
Name_Parts Split_File_Name(std::string_view name, bool upper);

// The working directory as status-bar part 2 shows it: whole up to 75
// characters, else its first 5, "..." and its last 67.
std::string Shortened_Directory(std::string_view dir);

// Writes status-bar parts 2, 4 and 6 from the current file.
void Show_Current_File();

// The command line: one or two arguments take the first as the file (the
// second is read and ignored); none, or three and more, take no file. The
// file's directory, or else the process's current one, becomes Working_Dir
// and the current directory. A directory that cannot be entered leaves the
// current directory and takes no file.
void Take_Command_Line_File();

}  // namespace qv::launcher_shell
