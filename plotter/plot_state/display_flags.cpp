/*
 * Puts the main window's flags, view angles, units and plot frame back to the start values given
 * by the header's initializers.
 */
#include "plotter/plot_state/display_flags.h"

namespace qv::plot_state {

void Reset_Display_Flags() {
  Profile_Shown.fill(true);
  Profile_Calc_Shown.fill(false);
  Show_Ycalc = Show_Ydif = Show_Reflections = true;
  Show_Background = false;
  Target_At_Centre = false;
  View_Rotation = 0.0f;
  View_Elevation = 22.0f;
  Window_Units = Window_Units_Type{};
  Plot_Area = Plot_Area_Type{};
}

}  // namespace qv::plot_state
