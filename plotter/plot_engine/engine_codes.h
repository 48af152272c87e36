// The numbers the plot engine shares with the main window's resources: the
// toolbars, the commands whose states the modes set, the status-bar parts,
// the export dialog.
// Uses: nothing beyond the standard library.
#pragma once

namespace qv::plot_engine {

// Toolbars (the main place and the kit's second place, position 4).
constexpr int Toolbar_Title = 30101;  // "none"
constexpr int Toolbar_Single = 30102;
constexpr int Toolbar_Multi = 30103;  // "multi", "multi_log", the contour and 3-D modes
constexpr int Toolbar_Navigation = 30104;

// Status-bar parts of the main window.
constexpr int Status_Tools = 1;
constexpr int Status_Index = 2;
constexpr int Status_X = 3;
constexpr int Status_Y = 4;
constexpr int Status_Mode = 5;

// Commands.
constexpr int Cmd_Open_Pattern = 40014, Cmd_Open_Prf = 40016, Cmd_Open_Buffer = 40015, Cmd_Open_Raw = 40157;
constexpr int Cmd_Save_Buffer = 40009, Cmd_Print = 40122, Cmd_Save_Graphic = 40044;
constexpr int Cmd_Focus = 40021;
constexpr int Cmd_Graph2D = 40027, Cmd_Graph2D_Log = 40226, Cmd_Graph3D = 40028, Cmd_Contour = 40031;
constexpr int Cmd_Contour_Log = 40227, Cmd_Surface = 40125, Cmd_OpenGL = 40022;
constexpr int Cmd_Shift = 40141, Cmd_Offset = 40149, Cmd_Scale_X = 40124, Cmd_Scale_Y = 40115;
constexpr int Cmd_Drag_On = 40105, Cmd_Drag_Off = 40113;
constexpr int Cmd_Normalize = 40026, Cmd_Copy_Profile = 40102, Cmd_Show = 40023;
constexpr int Cmd_Sorting = 40025, Cmd_Delete = 40037;
constexpr int Cmd_Select_Excluded = 40110, Cmd_Insert_Excluded = 40151, Cmd_Admin_Excluded = 40034;
constexpr int Cmd_Playing = 40158;
constexpr int Cmd_XSpace_2theta = 40042, Cmd_XSpace_TOF = 40043;
constexpr int Cmd_Sum = 40100, Cmd_Difference = 40101, Cmd_Average = 40123;
constexpr int Cmd_Multiply = 40162, Cmd_Efficiency = 40163, Cmd_Fourier = 40020, Cmd_HKL_Gen = 40154;
constexpr int Cmd_Fit_Enable = 40095, Cmd_Fit_Disable = 40099, Cmd_Fit_Auto = 40194, Cmd_Fit_Clear = 40146;
constexpr int Cmd_Fit_Start = 40150, Cmd_Fit_Edit_Pik = 40225, Cmd_Fit_Load_Pik = 40224;
constexpr int Cmd_Peak_Enable = 40096, Cmd_Peak_Disable = 40097, Cmd_Peak_Auto = 40092, Cmd_Peak_Satellites = 40180;
constexpr int Cmd_Peak_Clear = 40147, Cmd_Peak_Insert = 40093, Cmd_Peak_Delete = 40094;
constexpr int Cmd_Bkg_Enable = 40138, Cmd_Bkg_Disable = 40139, Cmd_Bkg_Auto = 40159, Cmd_Bkg_Clear = 40148;
constexpr int Cmd_Bkg_Insert = 40144, Cmd_Bkg_Delete = 40145, Cmd_Bkg_Save = 40002;
constexpr int Cmd_Target_Centre = 40111;
// The five recent-file entries of the File menu.
constexpr int Cmd_Recent[5] = {40038, 40067, 40068, 40069, 40070};

// Dialogs.
constexpr int Dialog_Export = 122;     // "Select Graphic Format File"
constexpr int Dialog_HKL_Gen = 156;    // the reflection generator's window
constexpr int Dialog_Clipboard = 128;  // "Serapont ClipBoard"
// The radio buttons of dialog 122, in the order of the drivers 2, 3, 6, 8, 9, 11.
constexpr int Radio_Export[6] = {1020, 1021, 1022, 1023, 1024, 1285};

}  // namespace qv::plot_engine
