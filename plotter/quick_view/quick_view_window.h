// The quick-view child window of calculated-profile files: a directory's
// .prf and .qkx files read into a list, one shown at a time, browsed,
// zoomed, read off, and copied into the main window's profile list.
// Uses: the kit's windows, toolbars, status bars, choosers and boxes; the
// calculated-profile reader and the x-space check; the plot engine's
// limits; the quick view's drawing.
#pragma once
#include "platform/guikit/kit_types.h"

namespace qv::quick_view {

// The 400 x 300 child window "Quick View PRF Window" with toolbar 30105
// and four status parts, showing the prompt. The caller (command 40030)
// greys its menu item and sets the open flag.
void Open_Quick_View_Window();
// The prompt "Select the directory to view" on the background colour.
void Show_Quick_View_Prompt();
// One message of the quick-view window, taken by the main loop.
void ihand_winqvprf(const guikit::Message& msg);

}  // namespace qv::quick_view
