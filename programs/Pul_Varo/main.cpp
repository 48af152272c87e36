// Pul_Varo: the numor-retrieval program.
#include "platform/runtime/arguments.h"
#include "retrieval/retrieval_run.h"

// Stores the command line before the retrieval runs; returning gives status 0.
int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::retrieval::Numor_Retrieval_Main();
}
