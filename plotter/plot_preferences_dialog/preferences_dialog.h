// The preferences dialog of the plotter (menu "Preferences...").
// Uses: the library's message boxes.
//
// Not built yet: it shows the error box "Edit_Preferences is not built yet".
#pragma once

namespace qv::plot_preferences_dialog {

void Edit_Preferences();

}  // namespace qv::plot_preferences_dialog
