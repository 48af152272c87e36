// wzq2k: the windowed refinement program. On screen through the Qt backend
// when a display is there, headless otherwise (GUIKIT_BACKEND decides when
// set); `wzq2k [CODE]` runs a job at once.
#include "platform/guikit_qt/start_up.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run_window/refinement_main.h"
#include "refinement/run_window/resources.h"

int main(int argc, char** argv) {
  // Qt takes its own options off the command line first.
  const int status = qv::guikit_qt::initialise(wzq2k_resources(), argc, argv, argc > 1);
  if (status >= 0) return status;
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::run::Install_Engine_Stages();
  const int result = qv::run_window::Refinement_Main();
  qv::guikit_qt::stop_qt();
  // Output that could not be written completely is named, and never ends as success.
  qv::runtime::Program_Stop(result);
}
