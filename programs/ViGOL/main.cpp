// ViGOL: the control-file editor. On screen through the Qt backend when a
// display is there, headless otherwise (GUIKIT_BACKEND decides when set);
// `ViGOL [control file]`.
#include "editor/editor_profile_dialogs/editor_profile_dialogs.h"
#include "editor/editor_shell/editor_main.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt/start_up.h"
#include "platform/runtime/arguments.h"

const qv::guikit::Resource_Set& vigol_resources();

int main(int argc, char** argv) {
  // Qt takes its own options off the command line first. Without a display
  // and without a script the editor has nothing to do and says so.
  // The program's own resources and those of the dialog folders.
  static const qv::guikit::Resource_Set resources =
      qv::editor_profile_dialogs::With_Profile_Dialogs(vigol_resources());
  const int status = qv::guikit_qt::initialise(resources, argc, argv, false);
  if (status >= 0) return status;
  qv::runtime::Set_Command_Arguments(argc, argv);
  const int result = qv::editor_shell::Control_File_Editor_Main();
  qv::guikit_qt::stop_qt();
  return result;
}
