#include "refinement/pattern_files/end_of_run_patterns.h"

#include "refinement/run_services/run_messages.h"

namespace qv::pattern_files {

using run_services::Stop_Unbuilt_Output;

// Refused before the run when the control file asks for them.
void Write_Anomalous_Difference(int, int, int, int) { Stop_Unbuilt_Output("the anomalous-difference files"); }
void Write_Anomalous_Simulation(int, int, int) { Stop_Unbuilt_Output("the anomalous-difference files"); }
void Write_Plot_Pl_Files(int, float, float) { Stop_Unbuilt_Output("the plot-file pairs"); }
void Write_Grace_Project(int, float, int) { Stop_Unbuilt_Output("the Grace project file"); }
void Write_Igor_Waves(int, int, int) { Stop_Unbuilt_Output("the IGOR text file"); }

// Not written in this build; the run goes on.
void Write_Calc_Pattern(int, float) {}
void Write_Pattern_Blocks(int) {}
void Write_Spin_Density_File(int, int, int, int) {}
void Write_Array_Dimensions(int) {}

}  // namespace qv::pattern_files
