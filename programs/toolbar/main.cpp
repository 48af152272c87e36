// toolbar: the suite launcher. On screen through the Qt backend when a
// display is there, headless otherwise (GUIKIT_BACKEND decides when set);
// `toolbar [file path [second argument]]`.
#include "launcher/launcher_shell/launcher_main.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt/start_up.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"

int main(int argc, char** argv) {
  const int status = qv::guikit_qt::initialise(qv::launcher_shell::Launcher_Resources(), argc, argv, false);
  if (status >= 0) return status;
  qv::runtime::Set_Command_Arguments(argc, argv);
  const int result = qv::launcher_shell::Suite_Launcher_Main();
  qv::guikit_qt::stop_qt();
  // Output that could not be written completely is named, and never ends as success.
  qv::runtime::Program_Stop(result);
}
