// Serapont-2006: the plotting and peak-fitting program. On screen through
// the Qt backend when a display is there, headless otherwise
// (GUIKIT_BACKEND decides when set); `Serapont-2006 [file [width height]]`.
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt/start_up.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "plotter/plotter_shell/plotter_main.h"

int main(int argc, char** argv) {
  // Qt takes its own options off the command line first. Without a display
  // and without a script the plotter has nothing to do and says so.
  const int status = qv::guikit_qt::initialise(qv::plotter_shell::Plotter_Resources(), argc, argv, false);
  if (status >= 0) return status;
  qv::runtime::Set_Command_Arguments(argc, argv);
  const int result = qv::plotter_shell::Plotter_Main();
  qv::guikit_qt::stop_qt();
  // Output that could not be written completely is named, and never ends as success.
  qv::runtime::Program_Stop(result);
}
