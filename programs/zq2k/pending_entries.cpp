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
void Update_Further_Parameters(int n, int i, bool main_switch, bool summary_switch) {}
void Write_Profile_Main_Listing(int n, int i) {}
void Write_Profile_Summary_Listing(int n, int i) {}
void Write_Phase_Shift_Listing(int n, int i, bool main_switch, bool summary_switch) {}
void Write_Multiaxial_Listing(int n, int i, bool main_switch, bool summary_switch) {}
void Write_Microstructure_Listings(int n, int i, bool main_switch, bool summary_switch) {}
}  // namespace qv::results
