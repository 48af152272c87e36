/*
 * Puts every table back in one straight pass, and no step reads what an earlier one wrote. The
 * profile slots go through their own reset functions, the display flags through theirs, and most
 * of the rest is overwritten with a freshly built default value.
 */
#include "plotter/plot_state/state_reset.h"

#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"

namespace qv::plot_state {

void Reset_Plot_State() {
  // Runs over all Max_Profiles slots, not just the first nperfiles, so records left past the count
  // go too. Reset_Profile_Pattern leaves status, n_contrib and monitor in a slot.
  for (int k = 1; k <= Max_Profiles; ++k) {
    Reset_Profile_Pattern(Profile_Pattern(k));
    Reset_Profile_Info(Profile_Info(k));
  }
  nperfiles = 0;
  ProfilePRFactive = 0;
  PRF_Loaded = false;
  Reset_Display_Flags();
  Plot_Preferences = Default_Plot_Preferences();
  Background_Point_List = Background_Point_List_Type{};
  Selected_Peak_List = Selected_Peak_List_Type{};
  Peak_Mark_Table = Peak_Mark_Table_Type{};
  Plot_Mode = "none";
  Mouse_Action_Mode = 0;
  MoveMode = 0;
  Plot_Limits = Plot_Limits_Type{};
  Pattern_Grid = Pattern_Grid_Type{};
  Plotter_Configuration = Plotter_Configuration_Type{};
  HKLGen_Reflection_List = HKLGen_Reflection_List_Type{};
  HKLGen_State = HKLGen_State_Type{};
  Present_XSpace = "----";
  X_Axis_Title.blank();
  Y_Axis_Title.blank();
  Raw_Data_Opened = false;
  Uniform_Profiles = false;
  Shift_Last_X = Shift_Last_Y = 0.0f;
  Detector2D_Active = false;
  QuickView_Open = false;
  QuickView_Window = -1;
  QuickView_Bitmap = 0;
}

}  // namespace qv::plot_state
