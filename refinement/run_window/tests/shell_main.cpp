// wzq2k_shell_test: the windowed refinement program's shell and its real run
// in the headless kit, for scripted runs (GUIKIT_SCRIPT, GUIKIT_TRANSCRIPT).
// Never shipped.
#include "platform/guikit_session/session.h"
#include "platform/runtime/arguments.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run_window/refinement_main.h"
#include "refinement/run_window/resources.h"

int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::run::Install_Engine_Stages();
  qv::guikit_session::initialise(wzq2k_resources());
  return qv::run_window::Refinement_Main();
}
