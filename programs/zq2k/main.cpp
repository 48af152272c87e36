// zq2k: the console refinement program.
#include <iostream>

#include "platform/runtime/arguments.h"
#include "refinement/console/console_main.h"
#include "refinement/run/engine_stages.h"

int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::run::Install_Engine_Stages();
  return qv::console::Console_Main(std::cin);
}
