// The commands of the root window that change what the main window shows
// or which calculation tool the mouse drives: navigation, the drag mode,
// the centre target, the plot types, "Copy profile", the profile-fitting,
// peak-detection and background tools, "HKL Gen" and the spectral lines.
// Uses: the plotter's tables, the plot engine, the peak fitting, the
// detection dialogs, the reflection generator and the 3-D model window.
#pragma once

namespace qv::plotter_shell {

// Each takes the command number of its group and returns false for a
// number that is not one of them.
bool Navigation_Command(int command);
bool Drag_Mode_Command(int command);
void Target_At_Centre_Command();
bool Plot_Type_Command(int command);
void Copy_Profile_Command();
bool Profile_Fitting_Command(int command);
bool Peak_Detection_Command(int command);
bool Background_Command(int command);
void HKL_Gen_Command();
bool Spectral_Lines_Command(int command);

// Switches the tool in use off (the calculation mode ends in the single
// profile view, the cursor an arrow, the tools' status blank), as the tools'
// Disable commands do; the caller draws.
void Switch_Tool_Off();

// The fitting run on profile 1 by its scattering variable (the run that
// "Start/Repeat Refinement" starts).
void Fitting_Run();

}  // namespace qv::plotter_shell
