// Grelland: the powder-pattern calculator. On screen through the Qt backend
// when a display is there, headless otherwise (GUIKIT_BACKEND decides when
// set). It takes no command-line arguments.
#include "calculators/powder_calculator/powder_shell.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt/start_up.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"

int main(int argc, char** argv) {
  const int status = qv::guikit_qt::initialise(qv::powder_calculator::Powder_Resources(), argc, argv, false);
  if (status >= 0) return status;
  qv::runtime::Set_Command_Arguments(argc, argv);
  const int result = qv::powder_calculator::Powder_Pattern_Main();
  qv::guikit_qt::stop_qt();
  // Output that could not be written completely is named, and never ends as success.
  qv::runtime::Program_Stop(result);
}
