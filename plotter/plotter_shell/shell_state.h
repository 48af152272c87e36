// The module state of the plotter's shell: the message loop's current
// window, the editor window, the command-line file, the state of the
// commands of the root window (the profile selection of the offset and
// scaling drags, the numor directory's first use, the plot-type, fitting and
// spectral-line switches) and the two web addresses.
// Uses: the run time's fixed-length texts.
#pragma once
#include <array>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::plotter_shell {

// The window or dialog whose message is being dispatched: 0 the main window,
// a child window's handle, or 128 / 156 for the modeless dialogs.
inline int CurrentWindow = 0;
// The built-in text editor's child window; 41 until it first opens.
inline int Editor_Handle = 41;
// The first command-line argument, quotes removed, left-adjusted.
inline runtime::Fixed_Text<256> Command_Line_File;
// On Windows the working directory where the preferences file is looked
// for; not set on the other systems.
inline runtime::Fixed_Text<512> Work_Dir;

// One entry per loaded profile, 1 = chosen, filled by the dialogs of
// "Offset/Align", "Scaling X" and "Scaling Y" for their mouse steps.
inline std::vector<int> Selected_Profiles;
// The numor directory has been set by the first numor command.
inline bool Numor_Directory_Set = false;

// The last plot-type command was a logarithmic one.
inline bool Graph_Log_Scale = false;
// The fitting's "Enable" clears the fitting table while this is true.
inline bool Fit_First_Enable = true;
// The spectral-line marks: enabled, and K-alpha1, K-alpha2, K-beta,
// L-alpha1 (W) shown.
inline bool Spectral_Lines_On = false;
inline std::array<bool, 4> Spectral_Line_Shown{};

// The program's home page and download page (settings of the program).
inline runtime::Fixed_Text<100> Home_Page_Address{"https://www.quorvane.org/serapont"};
inline runtime::Fixed_Text<100> Download_Page_Address{"https://www.quorvane.org/download"};

// Set by the exit sequence: the message loop ends after this message.
inline bool Program_Ending = false;

// Every value of this header as at the program's start.
void Reset_Shell_State();

}  // namespace qv::plotter_shell
