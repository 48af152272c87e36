/*
 * Fills a run::Sequential_Options from dialog 101 by taking kit messages one at a time until a
 * button or a close request ends the wait. A failed load, Cancel and closing the program all come
 * back as the same cancelled flag. Install_Sequential_Dialog registers the function with the run
 * as a callback.
 */
#include "refinement/run_window/sequential_dialog.h"

#include <string>

#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/messages.h"
#include "platform/os/files.h"
#include "refinement/run/sequential.h"
#include "refinement/run_window/plot_state.h"

namespace qv::run_window {

namespace {
constexpr int Dialog = 101;
constexpr int Browse = 1002, Code_Field = 1007, Data_Field = 1009, Extension_Field = 1011, First_Field = 1014,
              Last_Field = 1015;
// The position in this list is the index into Sequential_Options::save, so the order matters: 1001
// comes last and sets save[4].
constexpr int Save_Boxes[5] = {1017, 1018, 1019, 1020, 1001};
}  // namespace

void Get_Sequential_Options(run::Sequential_Options& o) {
  o = {};
  if (!guikit::dialog_load(Dialog)) {
    o.cancelled = true;
    return;
  }
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.kind == guikit::Message_Kind::Close_Request) {
      o.cancelled = true;  // the program is closing: no run
      break;
    }
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != Dialog) continue;
    if (m.value1 == Browse) {
      std::string path;
      if (guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Starting PCR File (*.pcr)|*.pcr|", "Select PCR file",
                              "", path)) {
        // dir/start.pcr goes in as dir/start; a name without a point goes in whole.
        const std::size_t point = os::extension_dot(path);
        guikit::field_put_text(Code_Field, point == std::string::npos ? path : path.substr(0, point));
      }
    } else if (m.value1 == guikit::Button_Ok) {
      guikit::field_get_text(Code_Field, o.code);
      guikit::field_get_text(Data_Field, o.data_code);
      guikit::field_get_text(Extension_Field, o.extension);
      guikit::field_get_int(First_Field, o.first);
      guikit::field_get_int(Last_Field, o.last);
      for (int k = 0; k < 5; ++k) {
        bool on = false;
        guikit::field_get_check(Save_Boxes[k], on);
        o.save[static_cast<std::size_t>(k)] = on;
      }
      break;
    } else if (m.value1 == guikit::Button_Cancel) {
      o.cancelled = true;
      break;
    }
  }
  // Each way out of the loop is a break, so OK, Cancel and a close request all reach this unload.
  guikit::dialog_unload();
}

void Install_Sequential_Dialog() { run::Set_Sequential_Options_Source(Get_Sequential_Options); }

}  // namespace qv::run_window
