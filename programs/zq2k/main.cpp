// zq2k: the console refinement program.
#include <iostream>

#include "platform/runtime/arguments.h"
#include "refinement/console/console_main.h"

int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  return qv::console::Console_Main(std::cin);
}
