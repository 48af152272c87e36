#include "refinement/structure_exports/end_of_run_structures.h"

#include "refinement/run_services/run_messages.h"

namespace qv::structure_exports {

using run_services::Stop_Unbuilt_Output;

// Not written in this build; the run goes on.
void Open_Phase_Scene_File(int, const std::string&) {}
void Write_Phase_Scene_File(int, int, int) {}
void Close_Phase_Scene_File(int) {}
void Write_Mode_Structures(int, int) {}
void Write_Domain_Scene_Files(int) {}
void Write_MCIF_P1(int, int) {}
void Write_Magnetic_Atoms_File(int, int) {}

// Refused before the run when the control file asks for them.
void Write_Profile_Spr(int, int) { Stop_Unbuilt_Output("the intensity-contribution file"); }
void Write_Phase_Bond_Analysis(int) { Stop_Unbuilt_Output("the bond-analysis files"); }
void Write_Shelx_Ins(int) { Stop_Unbuilt_Output("the Fourier-map input files"); }
void Write_Fourier_Template(int) { Stop_Unbuilt_Output("the Fourier-map input files"); }
void Write_Superflip_Input(int) { Stop_Unbuilt_Output("the Fourier-map input files"); }
void Write_EDMA_Input(int) { Stop_Unbuilt_Output("the Fourier-map input files"); }

}  // namespace qv::structure_exports
