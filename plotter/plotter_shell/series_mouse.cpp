#include "plotter/plotter_shell/series_mouse.h"

#include "library/messages/message_windows.h"
#include "platform/guikit/messages.h"
#include "plotter/plotter_shell/message_state.h"

namespace qv::plotter_shell {

void MouseMovement_graph2dcontour() {
  if (Current_Message.kind == guikit::Message_Kind::Mouse_Down)
    messages::Show_Error("MouseMovement_graph2dcontour is not built yet");
}
void MouseMovement_graph3d() {
  if (Current_Message.kind == guikit::Message_Kind::Mouse_Down)
    messages::Show_Error("MouseMovement_graph3d is not built yet");
}

}  // namespace qv::plotter_shell
