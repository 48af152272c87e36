/*
 * Stores the given table as the one the shell calls and marks it installed.
 */
#include "plotter/plotter_shell/operations.h"

namespace qv::plotter_shell {

Plotter_Operations Real_Operations() { return {}; }

void Install_Plotter_Operations(const Plotter_Operations& table) {
  Operations = table;
  Operations_Installed = true;
}

}  // namespace qv::plotter_shell
