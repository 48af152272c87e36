// The event loop of the visualiser and its command handler: every item of
// the menu and the toolbars, the mouse, repaint, resize, close and dialog
// button messages, the open-file dialog, the refresh of the views and the
// cell and group in the status bar.
// Uses: the kit's messages, menus, toolbars, choosers, editor windows and
// hard copies; the readers and generators of the input half; the plane
// plot, the 3-D view and the dialogs.
#pragma once
#include <vector>

#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "platform/guikit/kit_types.h"

namespace qv::reciprocal_shell {

// The message being handled.
inline thread_local guikit::Message Current_Message;
// The editor windows opened by 40018 and 40115 (closed alone on request).
inline thread_local std::vector<int> Editor_Windows;

void Reciprocal_Viewer_Loop();
void Reciprocal_Viewer_Command();
void On_Mouse_Down();
void On_Mouse_Up();
void On_Repaint();
void On_Resize();
void On_Dialog_Button();
// A close request: the main window ends the loop (true); any other window
// (the map window, the information window, an editor) closes alone.
bool On_Close_Request();

void Select_Input_File();
void Refresh_Plane_View();
void Refresh_Space_View();
// "a b c alpha beta gamma" as 3F12.4, 3F8.2 into status part 2.
void Show_Cell_Status(const cell::Cell_Type& cell);
std::string Cell_Status_Text(const cell::Cell_Type& cell);
void Show_Space_Group_Status(const symmetry::SpaceGroup_Type& group);

// The plane of Plane_U1, Plane_U2 down to D_Min: false (Input_Status -1)
// when the generator refused.
bool Set_Plane_View();

}  // namespace qv::reciprocal_shell
