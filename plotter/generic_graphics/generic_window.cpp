#include "plotter/generic_graphics/generic_window.h"

#include "library/messages/message_windows.h"

namespace qv::generic_graphics {

void Generic_Graphics_Main(std::optional<std::string_view>) {
  messages::Show_Error("Generic_Graphics_Main is not built yet");
}

}  // namespace qv::generic_graphics
