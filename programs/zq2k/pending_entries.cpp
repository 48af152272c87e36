// Stage entry points the run driver calls whose stages have not landed yet.
// Each body does nothing, so that the program links and a run goes through
// its cycles; each is deleted here when its stage lands.
#include "refinement/run/stages.h"

namespace qv::searches {
void Anneal_Start_Config(int, int) {}
void Search_Start_Config_MC(int) {}
}  // namespace qv::searches
