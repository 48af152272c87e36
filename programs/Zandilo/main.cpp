// Zandilo: molecules of a .cfl file to rigid-body blocks (.tpcr).
#include "converters/rigid_bodies/rigid_bodies.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"

int main(int argc, char** argv) {
  qv::runtime::Set_Command_Arguments(argc, argv);
  qv::runtime::Program_Stop(qv::rigid_bodies::Molecule_To_Rigid_Body_Main());
}
