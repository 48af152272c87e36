// The job-wide controls of the control file that the run driver, the cycles
// and the stop request read, and the extinction warning of a run. The
// control-file reader fills Job_Controls; its other items join it there.
// Uses: the run time's fixed-length texts.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::tables {

struct Job_Controls_Type {
  // The search switch: |Cry| 3 simulated annealing, 2 Monte Carlo or grid
  // search, any other value the least-squares cycles.
  int Cry = 0;
  int NCY = 0;                      // number of cycles of the job
  int NCY_Given = 1;                // NCY as the control file gave it, before 0 or less became 1
  int Current_Cycle = 0;            // written by the cycle driver at each cycle
  int Nre = 0;                      // the count handed to the annealing search
  int Sequential_Count = 0;         // the file of a sequential series (0 in a single run)

  // ---- The control file's job-wide items (job lines, output switches, cycle
  // line, closing blocks); Reset_Job_Data gives them their defaults.
  int Nph = 1, Dum = 0, Ias = 0, Opt = 0, Aut = 0;
  bool Opt_Switch = false, Aut_Switch = false;  // Opt 1 and Aut 1 as read
  int Mat = 0, Pcr = 1, NLI = 0, Rpa = 0, Sym = 0, Sho = 0;
  float Eps = 0.1f, R_at = 1.0f, R_an = 1.0f, R_pr = 1.0f, R_gl = 1.0f;
  // The "!Number of refined parameters" line of the file.
  int Number_Of_Refined_Parameters = 0;
  int Plot_Pattern = 1;  // "Pattern to plot" of the live-plot lines
  // Set while the codeword tables hold multipliers and the parameter numbers
  // are kept apart; the writer rebuilds the codewords first.
  bool Codes_Split = false;
  int Maximum_Lcode = 0;
  // Set by the phase symmetry set-up, which must run once per reading: a
  // second run would hand out its numbers again.
  bool Phase_Symmetry_Done = false;
  // The parameter numbers of the codes that set-up cleared (moment
  // components a magnetic group forbids): those left unused are closed up
  // when the codes are assigned, numbered by hand or not.
  std::vector<int> Numbers_Cleared_By_Symmetry;
  // Atom codes that the assignment of the codes cleared while their number
  // stays in use by hand: every code of a phase that contributes to no
  // pattern in use, and the moment component that the rule of a helical
  // phase (Hel 1) sets. The search for holes names them.
  struct Cleared_Atom_Code {
    int number = 0, phase = 0, atom = 0, slot = 0;
    bool excluded_phase = false;  // else the helical moment rule
  };
  std::vector<Cleared_Atom_Code> Cleared_Atom_Codes;
  // The codes the set-up changed on shared sites (an atom on the site of an
  // earlier one takes that one's position and displacement codes), one line
  // each as the message stream had it: the listing repeats them.
  std::vector<std::string> Shared_Site_Notes;
  // While not 0 the cycles apply their divergence and convergence tests
  // (Shift_Convergence_Switch elsewhere); the reader sets it to 1.
  int Convergence_Tests = 0;
  // Set by the phase headers for the whole job: some phase lists distances,
  // moments or angles; some phase holds integrated intensities.
  bool Phase_Listing_Asked = false;
  bool Integrated_Intensity_Phase = false;
  int SASH_Count = 0, Local_Frame_Count = 0;  // counters of the atom blocks
  // Simulated annealing and Monte Carlo controls.
  float T_ini = 0.0f, Anneal = 0.0f, Accept = 0.0f;
  int NumTemps = 0, NumThCyc = 0, InitConf = 0, Seed_Random = 0;
  std::array<int, 8> Seed_Table{};  // every entry takes Seed_Random
  bool Accept_Was_Negative = false;
  int NCyclM = 0;  // Nconfg of a Monte Carlo job
  int Nsolu = 0, Num_Ref = 0, Nscalef = 0, NAlgor = 0, ISwap = 0, Var_Real_Imag = 0;
  std::array<int, 12> Real_Imag_Switch{};
  // Single-crystal calculation.
  float Lambda = 0.0f, Polarp = 0.0f, Polarm = 0.0f;
  int itypd = 0, ipow = 0;
  bool UB_Given = false;
  std::array<std::array<float, 3>, 3> UB_matrix{};
  // ---- The least-squares cycles (the cycle number is Current_Cycle, the
  // shift/sigma convergence test Convergence_Tests).
  float Chi2_Current = 0.0f, Chi2_Initial = 0.0f, Wss_Total = 0.0f, Cond_Number = 0.0f;
  int Final_Pass_Code = 0;
  bool Soft_Restraints_On = false;
};

inline Job_Controls_Type Job_Controls;

// Set by the extinction correction when it has to fix a correction to 1.0;
// the run driver writes the text at the end of a run.
struct Extinction_Warning_Type {
  bool flag = false;
  runtime::Fixed_Text<120> text;
};

inline Extinction_Warning_Type Extinction_Warning;

// Both to their values before the first run.
void Reset_Job_Controls();

}  // namespace qv::tables
