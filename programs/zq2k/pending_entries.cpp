// Stage entry points the run driver calls whose stages have not landed yet.
// Each body does nothing, so that the program links and a run goes through
// its cycles; each is deleted here when its stage lands.
#include "refinement/results/later_parts.h"
#include "refinement/run/stages.h"

namespace qv::searches {
void Anneal_Start_Config(int, int) {}
void Search_Start_Config_MC(int) {}
}  // namespace qv::searches

namespace qv::results {
void Update_Form_Factor_Parameters(int p, int offset, bool main_switch, bool summary_switch) {}
void Update_Magnetic_Parameters(int nat, int p, int offset, int& limit_count, int spherical, bool main_switch, bool summary_switch, bool* first_use_flags) {}
}  // namespace qv::results
