// zq2k: the console refinement program.
#include <iostream>

#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "refinement/console/console_arguments.h"
#include "refinement/console/console_main.h"
#include "refinement/run/engine_stages.h"

int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::run::Install_Engine_Stages();
  // A run whose files could not all be written completely ends with a status
  // of its own, the files named on standard error.
  qv::runtime::Set_Write_Failure_Status(qv::console::Status_Not_Written);
  qv::runtime::Program_Stop(qv::console::Console_Main(std::cin));
}
