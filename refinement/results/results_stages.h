// The stages that the cycle results and the final output call through a
// table: the magnetic results, which lie above this stage; the agreement
// factors of the cycle stage and this stage's further parameters, which the
// tests of the cycle results replace; and the exporters of the final output
// that their own stages do not write yet, whose stand-ins the tests replace
// with recorders.
// Uses: the cycle stage's statistics, the further parameters of this folder,
// the pattern files, the structure exports, the integrated-intensity
// summaries, the run's stop box.
//
// The entries of the stages above start at a stand-in that stops the run
// naming the entry; the program installs the real routines once at start
// (run::Install_Engine_Stages). The others start at the real routine.
#pragma once
#include <string>

#include "refinement/cycle/background_fourier.h"
#include "refinement/cycle/bragg_r_factors.h"
#include "refinement/cycle/pattern_statistics.h"
#include "refinement/integrated_intensities/intensity_summaries.h"
#include "refinement/pattern_files/anomalous_files.h"
#include "refinement/pattern_files/end_of_run_patterns.h"
#include "refinement/pattern_files/grace_project.h"
#include "refinement/pattern_files/igor_waves.h"
#include "refinement/pattern_files/pattern_blocks.h"
#include "refinement/pattern_files/plot_pairs.h"
#include "refinement/results/further_parameters.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/end_of_run_structures.h"

namespace qv::results {

struct Results_Stages {
  // ---- The steps of Write_Cycle_Results and Update_Profile_Parameters ----
  // Form-factor parameters of phase p (Atom_Param_Level 3 or 4) and the
  // slots of a magnetic phase (refinement/results/magnetic_results).
  void (*Update_Form_Factor_Parameters)(int p, int offset, bool main_switch, bool summary_switch) =
      [](int, int, bool, bool) { run_services::Stop_Missing_Stage("Update_Form_Factor_Parameters"); };
  void (*Update_Magnetic_Parameters)(int nat, int p, int offset, int& limit_count, int spherical, bool main_switch,
                                     bool summary_switch, bool* first_use_flags) =
      [](int, int, int, int&, int, bool, bool, bool*) { run_services::Stop_Missing_Stage("Update_Magnetic_Parameters"); };
  // Mode amplitudes or TLS parameters of phase i, in the call for its first
  // pattern in use.
  void (*Update_Further_Parameters)(int n, int i, bool main_switch, bool summary_switch) =
      Bound_And_List_Further_Parameters;
  // The agreement factors of each cycle (refinement/cycle).
  void (*Calc_Pattern_Statistics)(int n) = cycle::Calc_Pattern_Statistics;
  void (*Calc_Conventional_R)(int n, int listing_switch, int summary_switch, int cycle,
                              const cycle::Refinement_Labels& labels) = cycle::Calc_Conventional_R;
  void (*Calc_Bragg_R_Factors)(bool listing, int cycle) = cycle::Calc_Bragg_R_Factors;
  void (*Filter_Background_Fourier)(int n, int M) = cycle::Filter_Background_Fourier;

  // ---- The exporters of the final output, in its order ----
  void (*Write_Anomalous_Difference)(int j, int resonant, int npts_j, int npts_resonant) =
      pattern_files::Write_Anomalous_Difference;
  void (*Write_Anomalous_Simulation)(int j, int resonant, int npts_j) = pattern_files::Write_Anomalous_Simulation;
  void (*Write_Mode_Structures)(int k, int nat) = structure_exports::Write_Mode_Structures;
  void (*Write_Domain_Scene_Files)(int k) = structure_exports::Write_Domain_Scene_Files;
  void (*Write_Profile_Spr)(int i, int npts) = structure_exports::Write_Profile_Spr;
  void (*Write_Vesta_Scene)(const std::string& mode, int k) = structure_exports::Write_Vesta_Scene;
  void (*Write_Phase_MCIF)(const std::string& name, int k, int flag) = structure_exports::Write_Phase_MCIF;
  void (*Write_MCIF_P1)(int k, int offset) = structure_exports::Write_MCIF_P1;
  // The scene file of phase k opened on unit 130 + k (false, with a message
  // naming it, when it cannot be), and a phase written into an open one.
  bool (*Open_Phase_Scene_File)(int k, bool quiet) = structure_exports::Open_Phase_Scene_File;
  void (*Write_Phase_Scene_File)(int k, int offset, int unit, int mode) = structure_exports::Write_Phase_Scene_File;
  void (*Write_Phase_Bond_Analysis)(int k) = structure_exports::Write_Phase_Bond_Analysis;
  void (*Write_Shelx_Ins)(int i) = structure_exports::Write_Shelx_Ins;
  void (*Write_Fourier_Template)(int i) = structure_exports::Write_Fourier_Template;
  void (*Write_Superflip_Input)(int i) = structure_exports::Write_Superflip_Input;
  void (*Write_EDMA_Input)(int i) = structure_exports::Write_EDMA_Input;
  void (*Write_Laue_Intensity_Summary)(int n, int p, int flag, int cycle) =
      integrated_intensities::Write_Laue_Intensity_Summary;
  void (*Write_Intensity_Summary)(int n, int p, int flag, int cycle) = integrated_intensities::Write_Intensity_Summary;
  void (*Write_Spin_Density_File)(int i, int k, int offset, int nat) = pattern_files::Write_Spin_Density_File;
  void (*Write_Magnetic_Atoms_File)(int k, int offset) = structure_exports::Write_Magnetic_Atoms_File;
  void (*Write_Calc_Pattern)(int i, float ymax) = pattern_files::Write_Calc_Pattern;
  void (*Write_Plot_Pl_Files)(int i, int nref, float bmin, float ymax) = pattern_files::Write_Plot_Pl_Files;
  void (*Write_Grace_Project)(int i, int nref, float ymax, int npts) = pattern_files::Write_Grace_Project;
  void (*Write_Igor_Waves)(int i, int nref, int nph, int npts) = pattern_files::Write_Igor_Waves;
  void (*Write_Pattern_Blocks)(int i) = pattern_files::Write_Pattern_Blocks;
  void (*Write_Vesta_Scene_All)() = structure_exports::Write_Vesta_Scene_All;
  void (*Write_Structure_CIF)(int nph, int pattern, const std::string& name) = structure_exports::Write_Structure_CIF;
  void (*Write_Profile_CIF)(const std::string& name, int pattern) = structure_exports::Write_Profile_CIF;
  void (*Write_Array_Dimensions)(int unit) = pattern_files::Write_Array_Dimensions;
};

// Not thread_local: a program sets it once before its first run, whatever
// thread then runs; tests replace entries and put the real ones back.
inline Results_Stages Stages;

}  // namespace qv::results
