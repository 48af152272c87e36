// The plotter's main program: start-up (configuration, directories,
// preferences, the main window with its menu, toolbar and status bar, the
// recent files, the title screen, the file of the command line) and the
// message loop that hands each message to the handler of its window; the
// handlers of the built-in editor window and of the clipboard dialog.
// Uses: the start-up and the root window of this folder, the plot engine,
// the plotter's file readers, the kit.
//
// The command line: [data file [width height]]. A data file name longer
// than 256 characters, or a width or height longer than 30, is refused with
// a box naming the limit (nothing is cut into another name); a width or
// height that does not read as an integer from 1 to the kit's largest
// window takes the preference's value.
#pragma once
#include "platform/guikit/kit_types.h"
#include "platform/guikit/resources.h"

namespace qv::plotter_shell {

// The kit must be started with Plotter_Resources(), the command line handed
// to the run time and the operations installed. Returns 0 after the exit
// sequence (menu "E&xit" or a close request of the main window); 2 when the
// operations were not installed.
int Plotter_Main();

// The two halves of Plotter_Main: the start-up, and the message loop until
// the exit sequence.
void Plotter_Start_Up();
void Plotter_Message_Loop();
// The loop's two steps: the next message (the main window's graphics units
// selected first), and that message handed to the handler of its window.
guikit::Message Plotter_Next_Message();
void Plotter_Handle_Message(const guikit::Message& message);

void ihand_wineditor();
void ihand_winclipboard();

// The shell's resources (menu 30001, dialogs 103 and 128) together with the
// plot engine's, as one set.
const guikit::Resource_Set& Plotter_Resources();

}  // namespace qv::plotter_shell
