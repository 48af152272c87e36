/*
 * Fills a sink with two callbacks, one for text and one for boxes, and hands it to the run
 * services, which call it from then on.
 */
#include "refinement/run_window/window_sink.h"

#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/windows.h"
#include "refinement/run_services/sinks.h"

namespace qv::run_window {

void Install_Window_Sink(int window, int pane) {
  run_services::Message_Sink sink;
  // Both numbers are captured by value, since the sink outlives this call.
  sink.append_text = [window, pane](std::string_view text) {
    guikit::select_window(window, pane);
    guikit::editor_put_text(guikit::editor_end() + 1, text);
  };
  sink.show_box = [](run_services::Box_Kind kind, std::string_view title, std::string_view text) {
    const guikit::Box_Icon icon =
        kind == run_services::Box_Kind::Stop_Warning ? guikit::Box_Icon::Stop : guikit::Box_Icon::Exclamation;
    guikit::message_box(guikit::Box_Buttons::Ok, icon, 1, text, title);
  };
  run_services::Set_Message_Sink(std::move(sink));
}

}  // namespace qv::run_window
