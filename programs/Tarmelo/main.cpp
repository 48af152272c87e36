// Tarmelo: magnetic CIF files (or a .buf list of them) to control-file templates.
#include "converters/magnetic_template/magnetic_template.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "retrieval/retrieval_run.h"

int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::magnetic_template::Install_Closing_Pause([](int status) { qv::retrieval::Wait_Enter_Finish(status); });
  qv::runtime::Program_Stop(qv::magnetic_template::Magnetic_Cif_To_Control_Main());
}
