// Trevalon: the structure optimiser by simulated annealing.
#include "optimiser/structure_optimiser/optimiser_driver.h"
#include "platform/runtime/arguments.h"

int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::structure_optimiser::Structure_Optimiser_Main();
}
