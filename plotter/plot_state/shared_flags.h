// Values of the plotter's other parts that the plot engine reads or resets:
// the x-space of the loaded profiles and the axis titles, and the flags
// that emptying the profile list clears.
// Uses: the run time's fixed-length texts.
#pragma once
#include "platform/runtime/fixed_text.h"

namespace qv::plot_state {

// The scattering variable that the loaded profiles share ("2theta", "TOF",
// "mono", "d-space", "q-space", "s-space", "Distance", "Lambda", ...);
// "----" while nothing is loaded; written by the x-space conversions.
inline runtime::Fixed_Text<20> Present_XSpace{"----"};
inline runtime::Fixed_Text<40> X_Axis_Title;
inline runtime::Fixed_Text<40> Y_Axis_Title;

// A raw-data file of the earlier laboratory's instruments was opened with
// the correction of the detector efficiencies (correct_efficiency).
inline bool Raw_Data_Opened = false;
// The last opening brought two or more profiles into an empty list
// (uniform_profiles); false after the list is emptied.
inline bool Uniform_Profiles = false;
// The last X and Y shifts of the "Shift profiles" dialog.
inline float Shift_Last_X = 0.0f;
inline float Shift_Last_Y = 0.0f;
// The two-dimensional detector mode is running.
inline bool Detector2D_Active = false;
// The quick-view window of calculated-profile files is open, and its bitmap.
inline bool QuickView_Open = false;
inline int QuickView_Window = -1;
inline int QuickView_Bitmap = 0;

}  // namespace qv::plot_state
