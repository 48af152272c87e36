#include "plotter/quick_view/quick_view_window.h"

#include "library/messages/message_windows.h"

namespace qv::quick_view {

void Open_Quick_View_Window() { messages::Show_Error("Open_Quick_View_Window is not built yet"); }
void ihand_winqvprf() {}

}  // namespace qv::quick_view
