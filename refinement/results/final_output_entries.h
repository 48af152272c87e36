// The exporters and side files that the final output calls at their fixed
// places and that other stages build. Until a stage lands its entry point is
// declared here and defined in pending_entries.cpp, where each only records
// its call through Trace_Final_Output; when it lands, its own header takes
// the place of its lines here.
#pragma once
#include <string>

namespace qv::results {

// Background, difference and simulated pattern files; the renormalisation
// of YC from the raw data of Ins -11.
void Write_Point_Pattern_File(int i, int ppl, float zero_shift);
void Write_Simulated_Pattern(int i);
void Renormalise_From_Raw_Data(int i);
// Anomalous-difference files of pattern j against the resonant pattern.
void Write_Anomalous_Difference(int j, int resonant, int npts_j, int npts_resonant);
void Write_Anomalous_Simulation(int j, int resonant, int npts_j);
// Structures from symmetry modes and scene files of magnetic domains.
void Write_Mode_Structures(int k, int nat);
void Write_Domain_Scene_Files(int k);
// The intensity-contribution file of Ipr -1.
void Write_Profile_Spr(int i, int npts);
// The time-of-flight resolution table TOF_irf_file.irf.
void Open_TOF_Irf_File();
void Write_TOF_Irf_Header(int i);
void Write_TOF_Irf_Row(int i, int k, int j);
void Write_TOF_Irf_Trailer(int i);
void Close_TOF_Irf_File();
// Structure files of a phase.
void Write_Vesta_Scene(const std::string& mode, int k);
void Write_Phase_MCIF(const std::string& name, int k, int flag);
void Write_MCIF_P1(int k, int offset);
void Write_Schakal_File(int k);
void Open_Phase_Scene_File(int unit, const std::string& name);
void Write_Phase_Scene_File(int offset, int unit, int mode);
void Close_Phase_Scene_File(int unit);
void Write_Phase_Bond_Analysis(int k);
// Fourier-map inputs of pattern i.
void Write_Shelx_Ins(int i);
void Write_Fourier_Template(int i);
void Write_Superflip_Input(int i);
void Write_EDMA_Input(int i);
void Write_MEM_Preferences(int i);
// Returns the unit of the maximum-entropy input of phase k in pattern i.
int Write_MEM_Input(int k, int i);
// Integrated-intensity phases in the phase pass.
void Write_Laue_Intensity_Summary(int k, int first, int second);
void Write_Final_Intensity_Summary(int k, int first, int second);
// The microstructure file of a phase (.mic, unit 29).
void Write_Microstructure_Header(int i, int k);
void Write_Microstructure_Line(int i, int k, int j);
void Write_Microstructure_Closing(int i, int k);
// The integrated-intensity file of profile-matching phase k in pattern i,
// with its n reflections.
void Write_Int_File(int n, int k, int i);
// Spin density and magnetic atoms.
void Write_Spin_Density_File(int i, int k, int offset, int nat);
void Write_Magnetic_Atoms_File(int k, int offset);
// Pattern and plot files.
void Write_Calc_Pattern(int i, float ymax);
void Write_Plot_Pl_Files(int nref, float bmin, float ymax);
void Write_Grace_Project(int nref, float ymax, int npts);
void Write_Igor_Waves(int nref, int nph, int npts);
void Write_Pattern_Blocks(int i);
void Write_Magnetic_SF_List(int i, int nref, int k);
// The analysis of the refinement.
// It reads row i of Phase_Summary_Tables.
void Write_Refinement_Analysis(int i, int nph, int npar);
// CIF files.
void Write_Vesta_Scene_All();
void Write_Structure_CIF(int nph, int pattern, const std::string& name);
void Write_Profile_CIF(const std::string& name, int pattern);
// Contributions of each phase and the array dimensions.
void Write_Phase_Contributions(int i, int k, bool magnetic);
void Write_Array_Dimensions(int unit);

}  // namespace qv::results
