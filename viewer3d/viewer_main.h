// The viewer's main program: the command-line file, the main window with
// its menu, toolbars and OpenGL view, the splash, and the message loop that
// draws the whole scene again after every message (mouse rotation, zoom and
// pan, the menu and toolbar commands, continuous reading of the file).
// Uses: platform/guikit, platform/guikit_gl, every part of the scene.
//
// The view is pane 2 of the main window (it stands for the view field 1001
// of the main dialog, so that the mouse reaches it); pane 1 shows the main
// dialog 101 with the mouse modes 1002 to 1004, the pan reset 1005, the
// status field 1006 and the continuous-read check box 1208.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_types.h"

namespace qv::viewer3d {

struct Viewer_State {
  std::string Scene_File_Name;  // at most 512 characters
  std::string OS_Tag = "    ";
  char Dir_Separator = ' ';
  std::string Suite_Directory;
  bool Editing_Scene_File = false;
  int Editor_Window = -1;
  int Listing_Window = -1;  // the child window of the moment listing
  bool Continuous_Read = false;
  int Mouse_Mode = 1;  // 1 rotate, 2 zoom, 3 pan
  bool Mouse_Held = false;
  int Last_X = 0, Last_Y = 0;
  // Size and modification time of the file when it was read last.
  std::int64_t Read_Size = -1;
  std::string Read_Stamp;
  long Continuous_Reads = 0;  // reads made by the continuous reading
  // The scene as it was last read or saved (its file lines, the view
  // rotation left out): a scene that differs has changes to ask about.
  std::vector<std::string> Saved_Scene;
};
inline thread_local Viewer_State Viewer;

constexpr int View_Window = 0;
constexpr int View_Pane = 2;
constexpr int Continuous_Timer = 1;
constexpr int Continuous_Interval_Ms = 500;

// The first argument as the file to open: enclosing double quotes removed,
// left-adjusted, ".kvs" appended when neither ".kvs" nor ".cfl" (any case)
// is in it; "" for a blank argument.
std::string Command_Line_Scene_Name(std::string_view argument);

// The whole program after the kit is started; returns the exit status.
int Structure_Viewer_Main();
// One message of the loop; false when the program is to stop.
bool Handle_Viewer_Message(const guikit::Message& message);

// Whether a file name names a scene file: its extension is ".kvs" (any
// case). Save writes over no other file: a scene read from a .cfl structure
// (or any other file) is saved as a scene file of its own.
bool Is_Scene_File_Name(std::string_view name);
// The scene file offered for a scene read from `name`: the same folder and
// stem with ".kvs" ("" for "").
std::string Offered_Scene_Name(std::string_view name);

// Reads the scene file (resetting the view rotation when `reset_view`),
// fills the dialogs and tells the user what the reader noted.
void Open_Scene_File(const std::string& name, bool reset_view);
// Whether the scene differs from the one last read or saved, and the
// record of it as it is now (after a read or a save).
bool Scene_Has_Changes();
void Mark_Scene_Saved();
// Before the scene is dropped (another file opened, the program left): a
// scene with changes asks "Save them first?"; Yes saves (false when the
// save fails or its chooser is cancelled), No drops them, Cancel (false)
// keeps everything as it is.
bool Confirm_Discard_Scene();
// The continuous reading: the file is read again only when its size or
// modification time changed; true when it was read.
bool Continuous_Read_Turn();
// The current view drawn again into an off-screen bitmap of 600 x 480 and
// written as an image file by its extension (.bmp, .png, .jpg); the view
// pane gets its context back.
bool Export_Picture(const std::string& path);

}  // namespace qv::viewer3d
