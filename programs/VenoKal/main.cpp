// VenoKal: the single-crystal data-reduction program.
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "reduction/reduction_program.h"

// Stores the command line before the reduction runs, then ends through Program_Stop with its
// result.
int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::runtime::Program_Stop(qv::reduction::Data_Reduction_Main());
}
