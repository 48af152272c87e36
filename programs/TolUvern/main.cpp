// TolUvern: the representation-analysis program.
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "representations/representation_analysis/representation_program.h"

// Stores the command line before the analysis runs, then ends through Program_Stop with the
// analysis's result.
int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::runtime::Program_Stop(qv::representation_analysis::TolUvern_Main());
}
