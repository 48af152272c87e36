// The editor's main window: menu 30001, toolbar 30102, the content panel 181
// with its seven buttons and the job's picture, and a status bar of five
// parts; the routines that bring it up to date after the job changes.
// Uses: the kit, the shell state and settings, the model's counts.
#pragma once
#include <string>

namespace qv::editor_shell {

constexpr int Main_Menu = 30001;
constexpr int Main_Toolbar = 30102;
constexpr int Main_Panel = 181;
constexpr int Job_Picture_Field = 1287;

// The job from the command line: argument 1 without its extension (the last
// "." of its file-name part), directory kept. A name longer than 250
// characters is refused with a message naming it; no job is taken then.
void Read_Command_Line_File();
void Open_Main_Window();
// Part 1 the job (a blank without one), "Profiles: " NPATT (I2),
// "Phases: " Nph (I2), the date (' 5/ 3/2024') and the time ('14: 5: 9').
void Show_Status_Line();
// The job items: 40041, 40008, 40009, 40036, 40022, the "Editor" submenu
// 40002, 40023, 40025 and 40013 (their toolbar buttons follow).
void Set_File_Menu_State(bool enabled);
// The seven buttons of panel 181.
void Set_Main_Buttons_State(bool enabled);
// The "User Defined" submenu: greyed without tools; else 40043 for the
// first tool and 40145 to 40153 for the others, in the settings' order.
void Build_User_Tools_Menu();
// Each job-file item of the "Editor" submenu enabled when a file matching
// Job_Path + "*." + its extension exists.
void Update_Side_File_Menu();
// Job_Path.png, else Job_Path.bmp, into control 1287.
void Show_Job_Picture();
// The resource picture back in control 1287.
void Reset_Job_Picture();
void Show_About();

// The date and time texts of the status line for a given moment.
std::string Status_Date(int day, int month, int year);
std::string Status_Time(int hour, int minute, int second);

}  // namespace qv::editor_shell
