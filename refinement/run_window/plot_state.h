// The live plot's state that the main window reads and the zoom writes, and
// the plot and sequential routines the main window calls (the live plot in
// live_plot.cpp; the shell's tests link fakes of them).
// Uses: the run time's fixed-length texts.
#pragma once
#include <optional>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::run_window {

// The plot spans abscissas X_Min to X_Max and ordinates Y_Min - 3 Margin to
// Y_Max + Margin (4-byte reals, as the plot keeps them).
struct Plot_Limits_Type {
  float X_Min = 0.0f, X_Max = 0.0f;
  float Y_Min = 0.0f, Y_Max = 0.0f;
  float Margin = 0.0f;
};

inline Plot_Limits_Type Plot_Limits;
inline int Plot_Pane = 0;    // the main window's plot pane, 0 before it exists
inline int Plot_Bitmap = 0;  // the off-screen bitmap of the last drawing, 0 for none
// Set after every run: the next Update_Plot recomputes the limits.
inline bool Plot_Rescale_Request = false;
// False until the first Update_Plot of the program has computed the limits.
inline bool Plot_Initialised = false;
// The title line of the last drawing.
inline runtime::Fixed_Text<120> Plot_Title;

// Called by the engines (through the plot sink) after every cycle: the limits
// brought up to date at the first update of the program and the first after
// each run, then, when n > 0, the plot drawn.
void Update_Plot(int n);
// Installs Update_Plot as the run's plot sink (the windowed program, at start).
void Install_Live_Plot();

// The full range of the pattern to plot into Plot_Limits.
void Compute_Plot_Scales();
// Selects the plot pane and hands the areas and Plot_Limits to the kit.
void Set_Plot_Units();
// Draws the plot into a new bitmap and copies it into the pane; the option
// (its presence only) asks for the after-run drawing.
void Draw_Plot(std::optional<int> option = std::nullopt);

}  // namespace qv::run_window
