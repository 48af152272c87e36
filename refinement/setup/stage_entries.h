// The set-up's own stages that Setup_Run calls at their places, each defined
// in the file of this folder named beside it; each reports its call to the
// stage trace (Set_Stage_Trace in setup_run.h).
// Uses: nothing beyond the standard library.
#pragma once
#include <array>

namespace qv::setup {

// Iwg 3: the variances of pattern n from its .wgt file or corr_var.wgt
// (variance_correction.cpp); a missing or unusable file only warns.
void Correct_Variances_From_File(int n, int npts);

// Job-level listing stages, in conditions_listing.cpp and
// job_options.cpp.
void List_Data_File_Line(int n);        // " => DAT file code: " on both listings
void Write_Summary_Title();
void List_Pattern_Conditions(int n);    // the conditions block, the .cor file
void List_Job_Options();                // options, run files, the .rpa header

// Pieces of the job options listing that their own stages fill: the Monte
// Carlo (Cry 2) and simulated-annealing (Cry 3) conditions. The low-angle
// scale-factor line, the electron-diffraction lines and the interpolation
// tables are the phase scattering stage's (phase_scattering.h).
void List_Monte_Carlo_Conditions();
void List_Annealing_Conditions();

// Per-pattern stages around the observed data, in
// pattern_banner.cpp and pattern_model_lines.cpp.
// The effective diffractometer constants of a time-of-flight or
// energy-dispersive pattern (the refinable constant plus the resolution
// file's), before anything reads them; a first constant that is not positive
// stops the run naming the pattern and the values.
void Set_Effective_Constants(int n);
void List_Pattern_Banner(int n);        // banner and global-parameter lines
void List_Laue_Pattern(int n);          // Uni 10 patterns instead of the data step
void Check_Point_Limit(int n);
void Read_Background_Profiles(int n);  // initial_background.cpp
void Set_Starting_Background(int n);   // initial_background.cpp
void Set_Anomalous_Class(int n);

// The phase stage.
void List_Phase_Header(int p);
void List_Phase_Pattern_Lines(int p, int n);
void Set_Phase_Data(int p);             // symmetry, atom tables
void List_Site_Occupancy(int p);        // occupancy, ATZ, cell content, density
void List_Phase_Profile(int p, int n);
void List_Propagation_Vectors(int p);
void List_Phase_Constraints(int p);
void Set_Phase_Scattering(int p, int n);  // scattering coefficients, form factors
// Pieces of the phase data that their own stages fill: the counts, group and
// symmetry-file heading of magnetic phases, the magnetic atom tables and
// their heading, the rigid-body rows and the symmetry-mode tables.
void List_Magnetic_Phase_Counts(int p);
void List_Magnetic_Phase_Group(int p);
void Write_Symmetry_File_Heading(int p);
void List_Magnetic_Atom_Heading(int p);
void List_Magnetic_Atom_Tables(int p);
void List_Rigid_Body_Atoms(int p);
void List_Symmetry_Modes(int p);

// The last stages (14 and 16); names, varied parameters and the
// integrated-intensity steps in varied_parameters.cpp.
void Set_Parameter_Limits();
void Name_Refined_Parameters();
void List_Varied_Parameters();
void Apply_Profile_Matching_Irf(int n);
// The starting scales of pattern n rescaled from a first simulation of its
// flipping ratios (when one pattern without domains or Laue data has a
// phase refined against integrated intensities).
void Rescale_Flipping_Ratios(int n);
// The scales (or, with the scale fixed, the moments) of each phase p of
// pattern n taken by its factor factors[p - 1] when that lies more than
// half away from 1.
void Rescale_By_Flipping_Factors(int n, const std::array<float, 16>& factors);

}  // namespace qv::setup
