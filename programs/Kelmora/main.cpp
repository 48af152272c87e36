// Kelmora: the pair-distribution-function program.
#include "pdf/pdf_program/pdf_driver.h"
#include "platform/runtime/arguments.h"

// Stores the command line before the refinement runs; returning from it gives status 0.
int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::pdf_program::Pdf_Refinement_Main();
}
