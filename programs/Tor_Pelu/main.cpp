// Tor_Pelu: the magnetic space-group information program.
#include "calculators/magnetic_groups/magnetic_groups.h"
#include "platform/runtime/stop.h"

int main() { qv::runtime::Program_Stop(qv::magnetic_groups::Magnetic_Group_Info_Main()); }
