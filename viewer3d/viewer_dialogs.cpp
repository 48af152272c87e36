#include "viewer3d/viewer_dialogs.h"

#include <cmath>

#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/viewer_main.h"

namespace qv::viewer3d {

namespace {

constexpr int box_fields[6] = {1015, 1017, 1019, 1021, 1023, 1025};
constexpr int cell_fields[6] = {1029, 1031, 1033, 1035, 1037, 1039};

void main_dialog(bool& continuous_read) {
  guikit::dialog_select(101);
  int mode = 1;
  if (guikit::field_get_radio(1002, mode)) Viewer.Mouse_Mode = mode;
  bool on = false;
  guikit::field_get_check(1208, on);
  continuous_read = on;
  guikit::field_put_text(1006, on ? "READ CONTINUOUS" : Viewer.Scene_File_Name);
}

}  // namespace

void Load_Viewer_Dialogs() {
  for (int d : {102, 103, 105, 108, 106, 107, 112, 110, 111, 117, 118, 119, 120}) guikit::dialog_load(d);
  guikit::dialog_select(101);
}

void Show_File_Name() {
  guikit::dialog_select(101);
  guikit::field_put_text(1006, Viewer.Scene_File_Name);
}

void Fill_Viewer_Dialogs() {
  Show_File_Name();
  if (guikit::dialog_select(102) && Scene_SpaceGroup) {
    const auto& g = *Scene_SpaceGroup;
    guikit::field_put_text(1008, g.Multiplicity > 0 ? std::string(g.HM_Symbol.trimmed()) : "--Non valid--");
  }
  if (Scene_Cell && guikit::dialog_select(105)) {
    const float v[6] = {Scene_Cell->a, Scene_Cell->b, Scene_Cell->c,
                        Scene_Cell->alpha, Scene_Cell->beta, Scene_Cell->gamma};
    for (int i = 0; i < 6; ++i) guikit::field_put_real(cell_fields[i], v[i]);
  }
  if (Scene_Box && guikit::dialog_select(103)) {
    const auto& b = *Scene_Box;
    const float v[6] = {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
    for (int i = 0; i < 6; ++i) guikit::field_put_real(box_fields[i], v[i]);
  }
  guikit::dialog_select(101);
}

bool Dialog_Box_Limits(float limits[6]) {
  if (!guikit::dialog_select(103)) return false;
  bool ok = true;
  for (int i = 0; i < 6; ++i) {
    double v = 0;
    ok = guikit::field_get_real(box_fields[i], v) && std::isfinite(v) && ok;
    limits[i] = static_cast<float>(v);
  }
  guikit::dialog_select(101);
  return ok;
}

void Apply_Dialog(int dialog, int, bool& continuous_read) {
  if (dialog == 101) {
    main_dialog(continuous_read);
    return;
  }
  messages::Show_Not_Built("Apply_Dialog");
  guikit::dialog_select(101);
}

void Dialog_Field_Changed(int dialog, int field, bool& continuous_read) {
  if (dialog == 101 && (field == 1002 || field == 1003 || field == 1004 || field == 1208))
    main_dialog(continuous_read);
  guikit::dialog_select(101);
}

}  // namespace qv::viewer3d
