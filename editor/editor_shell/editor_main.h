// The editor's main program: start-up, the message loop that dispatches the
// menu commands, the toolbar and the buttons of panel 181, and the end.
// Uses: every part of the shell, the settings.
#pragma once

namespace qv::editor_shell {

// The program: start-up, loop, end; the exit status (0).
int Control_File_Editor_Main();
// The start-up steps before the loop (command line, settings, window, user
// tools, menus and buttons, the job loaded, panel 181 selected).
void Editor_Start_Up();
// The loop until the program ends; the exit status.
int Editor_Message_Loop();
// One menu or toolbar command; true when it ends the program.
bool Run_Command(int command);
// One button of panel 181.
void Run_Main_Button(int button);
// The end: asks about a changed job (false when the user stays), writes the
// settings and closes the windows.
bool Exit_Editor();

}  // namespace qv::editor_shell
