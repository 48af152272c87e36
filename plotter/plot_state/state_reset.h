// Every table of this folder put back as at the program's start: the
// profile list emptied (its loaded slots reset), the default preferences,
// empty point tables, mode "none", zero limits, the start configuration,
// the generator's start settings and the other parts' flags. For the
// programs' tests and for a program that starts over.
// Uses: every header of this folder.
#pragma once

namespace qv::plot_state {

void Reset_Plot_State();

}  // namespace qv::plot_state
