#include "plotter/plot_preferences_dialog/preferences_dialog.h"

#include "library/messages/message_windows.h"

namespace qv::plot_preferences_dialog {

void Edit_Preferences() { messages::Show_Error("Edit_Preferences is not built yet"); }

}  // namespace qv::plot_preferences_dialog
