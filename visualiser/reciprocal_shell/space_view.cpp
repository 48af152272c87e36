// The 3-D view, the intensity map and the settings dialogs are not built
// yet: each entry point says so and changes nothing, and the 3-D view shows
// an empty black picture with that notice.
#include "visualiser/reciprocal_shell/space_view.h"

#include <string>

#include "library/messages/message_windows.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_program.h"

namespace qv::reciprocal_shell {

namespace {
void Refuse(const char* what) { messages::Show_Error(std::string(what) + ": not built yet"); }
}  // namespace

void Draw_Space_View() {
  if (Window_State.Plot_Bitmap != 0) guikit::select_bitmap(Window_State.Plot_Bitmap);
  guikit::set_background_colour(0);
  guikit::clear_target();
  const std::string notice = "3D view: not built yet";
  Draw_Corner_Caption(notice, static_cast<int>(notice.size()));
  guikit::select_window(guikit::Main_Window);
  if (Window_State.Plot_Bitmap != 0) guikit::copy_bitmap(Window_State.Plot_Bitmap);
}

void Update_Oriented_Axes() {}

void Show_Picked_Reflection(const std::array<int, 3>&, std::optional<int>) { Refuse("The intensity map"); }
int Resolution_Circles_Dialog() { Refuse("The resolution circles dialog"); return -1; }
int Zone_Axis_Dialog() { Refuse("The zone axis dialog"); return -1; }
int Unit_Cells_Dialog() { Refuse("The unit cells dialog"); return -1; }
int Space_Group_Dialog() { Refuse("The space group dialog"); return -1; }
int Resolution_Dialog() { Refuse("The d_min dialog"); return -1; }
int Limits_Dialog() { Refuse("The limits dialog"); return -1; }
void Planes_Dialog() { Refuse("The planes dialog"); }
void Dynamic_Cell_Dialog() { Refuse("The dynamic cell dialog"); }
void Reciprocal_Cells_Dialog() { Refuse("The reciprocal cells dialog"); }
void Handle_Dialog_Field() {}

}  // namespace qv::reciprocal_shell
