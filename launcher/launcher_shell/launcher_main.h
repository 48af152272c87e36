// The launcher's spine: start-up, the main window with its menu, toolbar and
// status bar, the message loop with the quit question, the command switch
// and the About box.
// Uses: every other file of this folder, the settings, the kit.
//
// `toolbar [file path [second argument]]`: the file's directory becomes the
// working directory and the file the current job.
#pragma once
#include "platform/guikit/resources.h"

namespace qv::launcher_shell {

constexpr int Main_Menu = 30001;
constexpr int Main_Toolbar = 30101;
constexpr int About_Dialog = 102;

// The resources of resources/toolbar.kitrc.
const guikit::Resource_Set& Launcher_Resources();

// Settings, command line, window, loop, settings written; returns 0, or 1
// when the settings file could not be written at the end.
int Suite_Launcher_Main();
void Open_Launcher_Window();
void Launcher_Loop();
// One menu or toolbar command; numbers without a command do nothing.
void Launcher_Command(int command);
void Show_About_Box();

}  // namespace qv::launcher_shell
