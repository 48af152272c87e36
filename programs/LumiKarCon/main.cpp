// LumiKarCon: the crystallographic calculator.
#include "calculators/crystal_calculator/crystal_calculator.h"
#include "platform/runtime/stop.h"

// Passes the calculator's result straight to Program_Stop; no command-line arguments are taken
// over.
int main() { qv::runtime::Program_Stop(qv::crystal_calculator::Crystal_Calculator_Main()); }
