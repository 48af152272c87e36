// zq_studio: the 3-D viewer of crystal and magnetic structures,
// `zq_studio [file]` with a scene file (.kvs) or a structure file (.cfl).
// On screen through the Qt backend when a display is there, headless
// otherwise (GUIKIT_BACKEND decides when set).
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt/start_up.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "programs/zq_studio/resources.h"
#include "viewer3d/viewer_main.h"

int main(int argc, char** argv) {
  const int status = qv::guikit_qt::initialise(zq_studio_resources(), argc, argv, false);
  if (status >= 0) return status;
  qv::runtime::Set_Command_Arguments(argc, argv);
  const int result = qv::viewer3d::Structure_Viewer_Main();
  qv::guikit_qt::stop_qt();
  // Output that could not be written completely is named, and never ends as success.
  qv::runtime::Program_Stop(result);
}
