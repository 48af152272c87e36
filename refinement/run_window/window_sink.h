// The window sink of the refinement program: the run's message lines go to
// the text editor of the main window's text pane, its boxes are the kit's
// message boxes with one OK button.
// Uses: the GUI kit and the sinks of the run services.
#pragma once

namespace qv::run_window {

// Installs the message sink: lines appended at the end of the editor of
// `pane` of `window` (selected before each append), boxes with the stop or
// the exclamation icon. The program calls it once the pane's editor is open.
void Install_Window_Sink(int window, int pane);

}  // namespace qv::run_window
