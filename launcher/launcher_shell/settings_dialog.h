// The settings dialog (108) of the outside programs, the user tools, the
// console prefix, the window's behaviour and the run-after flags; the
// script dialog (103); the user tools' menu items.
// Uses: the kit's dialogs, choosers and menus, the settings, the program
// starts.
#pragma once

namespace qv::launcher_shell {

constexpr int Settings_Dialog = 108;
constexpr int Script_Dialog = 103;
// The user tools' items, tool 1 to 3, and their popup.
constexpr int Tool_Commands[3] = {40117, 40112, 40114};
constexpr int External_Programs_Popup = 40044;

// Each defined tool's item enabled with its label, the others greyed as
// "---- Not Defined ----"; the popup enabled when a tool is defined.
void Show_User_Tools();

// Command 40010. A "Browse" choice replaces its setting at once; OK and
// "Save settings" apply the fields (the tools with a command move up),
// "Save settings" also writes ziv.set and keeps the dialog open; Cancel
// closes it, keeping what was applied before.
void Edit_Launcher_Settings();

// Command 40070: the words of Prefix, then the named program or script as
// one element, started without waiting.
void Run_Script_Dialog();

}  // namespace qv::launcher_shell
