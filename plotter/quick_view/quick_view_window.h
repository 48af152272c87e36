// The quick-view child window of calculated-profile files.
// Uses: the library's message boxes.
//
// Not built yet: opening it shows the error box "Open_Quick_View_Window is
// not built yet"; its handler is never reached, since no window opens.
#pragma once

namespace qv::quick_view {

void Open_Quick_View_Window();
void ihand_winqvprf();

}  // namespace qv::quick_view
