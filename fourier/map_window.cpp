#include "fourier/map_window.h"

#include "library/messages/message_windows.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/windows.h"

namespace qv::fourier {

void Reset_Map_View() {
  auto& v = Map_View;
  v.Draw_Mode = 1;
  v.View_Axis = 1;
  v.Layer_Index = {1, 1, 1};
  v.Oblique_Axes = {};
  v.Plane_Mode = false;
  v.Add_Layers = false;
  v.Legends_On = v.Pointer_On = v.Atoms_On = v.Peaks_On = false;
  v.Num_Levels = 20;
  v.Levels_In_Sigma = v.User_Level_Limits = v.User_Colours_Kept = false;
  v.Model_Loaded = v.Iso_Box_Fixed = false;
  for (auto& t : v.Plane_Point_Text) t.blank();
  v.Range_Count = 1;
  v.Iso_Sigma_Level = 1.5f;
  v.Surface_Azimuth = -90.0f;
  v.Surface_Elevation = 22.5f;
  Restore_Graphics_Area();
}

void Restore_Graphics_Area() {
  if (!guikit::window_exists(guikit::Main_Window)) return;
  guikit::select_window(guikit::Main_Window);
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, 1, 1);
}

void Show_Density_Map() {
  Map_Shown = false;
  messages::Show_Not_Built("Show_Density_Map");
}

}  // namespace qv::fourier
