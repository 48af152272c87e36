// Brisanto: structure files (CIF, or a .buf list of them) to a control file.
#include "converters/structure_to_control/structure_to_control.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "retrieval/retrieval_run.h"

int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::structure_to_control::Install_Closing_Pause([](int status) { qv::retrieval::Wait_Enter_Finish(status); });
  qv::runtime::Program_Stop(qv::structure_to_control::Structure_To_Control_Main());
}
