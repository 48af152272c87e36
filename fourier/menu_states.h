// The command numbers of the main window's menu and toolbar, and the one
// call that enables or disables them.
// Uses: the kit's menus.
#pragma once

namespace qv::fourier {

constexpr int Menu_File = 40001;
constexpr int Menu_Edit = 40011;
constexpr int Menu_Calculations = 40021;
constexpr int Menu_Help = 40023;
constexpr int Menu_New = 40025;
constexpr int Menu_Open = 40026;
constexpr int Menu_Save = 40027;
constexpr int Menu_Print_File = 40028;
constexpr int Menu_Exit = 40007;
constexpr int Menu_Title = 40010;
constexpr int Menu_Data_Files = 40017;
constexpr int Menu_Cell = 40013;
constexpr int Menu_Space_Group = 40014;
constexpr int Menu_Atoms = 40009;
constexpr int Menu_List = 40019;
constexpr int Menu_Fourier_Procedure = 40015;
constexpr int Menu_Reflections = 40012;
constexpr int Menu_Peaks = 40020;
constexpr int Menu_Fourier_Program = 40005;
constexpr int Menu_Output_Fourier = 40008;
constexpr int Menu_Plot = 40022;
constexpr int Menu_Help_File = 40029;
constexpr int Menu_About = 40016;
constexpr int Menu_Quit = 40024;

// Resources of the program.
constexpr int Main_Menu = 30001;
constexpr int Main_Toolbar = 30101;
constexpr int Map_Toolbar_1 = 30102;
constexpr int Map_Toolbar_2 = 30103;
constexpr int Dialog_Running = 107;
constexpr int Dialog_About = 113;
constexpr int Dialog_Input = 116;

void Set_Menu_Enabled(int command, bool enabled);

}  // namespace qv::fourier
