// The program frame of the reciprocal-space visualiser KavRel: the main
// program, the settings file kavr.set that keeps the last working
// directory, the command-line argument, the main window with its status
// bar, the start screen, the corner caption and the About box.
// Uses: the kit's system queries, windows, status bar, dialogs and drawing;
// the directory and environment services of platform/os; the text module.
#pragma once
#include <string>

#include "platform/guikit/resources.h"
#include "platform/runtime/fixed_text.h"

namespace qv::reciprocal_shell {

constexpr int Main_Menu = 30001;
constexpr int Main_Toolbar = 30101;
constexpr int Plane_Toolbar = 30102;
constexpr int Space_Toolbar = 30103;
constexpr int About_Dialog = 122;
inline constexpr const char* Viewer_Version = "02.00";
inline constexpr const char* Viewer_Date = "June - 2013";
inline constexpr const char* Main_Title = "Reciprocal Space Visualizer Program";
constexpr int Yellow = 255 + 256 * 255;
constexpr int White = 0xFFFFFF;

struct Viewer_Environment {
  runtime::Fixed_Text<4> Os_Tag;          // "WIND" or "UNIX"
  char Path_Separator = '/';
  runtime::Fixed_Text<150> Suite_Directory;
  std::string Start_Directory;            // the working directory when the settings were read
  std::string Last_Directory;             // read from the settings; at the end the directory at exit
  std::string Work_Path;                  // at most 512 characters
  runtime::Fixed_Text<150> Argument_Directory;
  runtime::Fixed_Text<150> File_Code;
};

struct Main_Window_State {
  int Child_Window = -1;  // the open child window, -1 none
  int Plot_Bitmap = 0;    // the off-screen bitmap of the 3-D view, 0 none
  bool Exit_Requested = false;
};

inline thread_local Viewer_Environment Environment;
inline thread_local Main_Window_State Window_State;

// The menu, toolbars, strings and dialogs of the program.
const guikit::Resource_Set& Viewer_Resources();

// The path of the settings file: HOME/.zqs/kavr.set on this system
// ("KavR.set" is the reader's spelling on Windows, where case does not count).
std::string Settings_Path(bool for_reading);

// Start-up, the event loop and the end; returns the exit status (0).
int Reciprocal_Viewer_Main();

// Reads the settings: a line whose first five characters (of its first 80,
// left-adjusted, lower-cased) are "lastd" names the directory after its
// first "=" (the whole line without one); the working directory changes to
// it, a change that fails being ignored. A later such line wins. No file:
// nothing changes.
void Read_Viewer_Settings();
// Writes the three lines of the settings through a temporary file renamed
// over the old one (an interrupted write leaves the old file whole), the
// directory .zqs made when missing; then back to Start_Directory.
void Write_Viewer_Settings();
// The first argument: its directory becomes current, its file part goes to
// File_Code.
void Read_Viewer_Command_Line();

void Open_Main_Window();
void Reset_Viewer_Status_Bar();
// Paints the main window black and writes the program's name and version.
void Draw_Start_Screen();
void Draw_Corner_Caption(const std::string& text, int length);
void Show_Viewer_About();
// Paints the main window's graphics black and sets its area and units to
// the unit square.
void Clear_Viewer_Graphics();

}  // namespace qv::reciprocal_shell
