// The reset of the job tables before a control file is read: the defaults
// the reader relies on, and what the previous job leaves behind.
#include <gtest/gtest.h>

#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"

using namespace qv::tables;

TEST(JobReset, Defaults) {
  Job_Controls.Sequential_Count = 4;
  Pattern_Tables(3).Calculation_Mode = 2;
  Reset_Job_Data();
  const auto& j = Job_Controls;
  EXPECT_EQ(j.Nph, 1);
  EXPECT_EQ(j.Pcr, 1);
  EXPECT_EQ(j.NCY, 1);
  EXPECT_FLOAT_EQ(j.Eps, 0.1f);
  for (float r : {j.R_at, j.R_an, j.R_pr, j.R_gl}) EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_EQ(j.Plot_Pattern, 1);
  for (int v : {j.Mat, j.NLI, j.Rpa, j.Sym, j.Sho, j.Dum, j.Ias, j.Nre, j.Cry, j.NCyclM, j.Nsolu, j.Num_Ref,
                j.Nscalef, j.ISwap})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(j.Sequential_Count, 4);  // the series goes on
  for (int n : {1, 2, 80}) {
    const auto& p = Pattern_Tables(n);
    EXPECT_EQ(p.Job, 2);
    EXPECT_EQ(p.Npr, 7);
    EXPECT_EQ(p.Ioc, 1);
    EXPECT_EQ(p.Prf, 1);
    EXPECT_EQ(p.Iabscor, 2);
    EXPECT_FLOAT_EQ(p.Thmin, 1.0f);
    EXPECT_FLOAT_EQ(p.Step, 0.02f);
    EXPECT_FLOAT_EQ(p.Thmax, 150.0f);
    EXPECT_FLOAT_EQ(p.Cthm, 0.91f);
    EXPECT_FLOAT_EQ(p.Bkpos, 40.0f);
    EXPECT_FLOAT_EQ(p.Wdt, 8.0f);
    EXPECT_FLOAT_EQ(p.Count_Normalisation, 1.0f);
    EXPECT_EQ(p.Cor_Kind, 1);
    EXPECT_EQ(p.Cor_Function, 1);
    EXPECT_FLOAT_EQ(p.Cor_Sigma[150], 1.0f);
    EXPECT_FLOAT_EQ(p.Cor_Coeff[1], 1.0f);
  }
  EXPECT_EQ(Pattern_Tables(3).Calculation_Mode, 2);  // the set-up's own
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Ratio, 0.5f);
  EXPECT_FLOAT_EQ(Pattern_Tables(1).Lambda1_Weight, 1.0f);
  EXPECT_EQ(Pattern_Tables(2).Lambda1, 0.0f);  // no wavelength for pattern 2
  for (int ph : {1, 16}) {
    const auto& e = Phase_Tables(ph);
    EXPECT_FLOAT_EQ(e.Max_dst_Distance, 2.5f);
    EXPECT_EQ(e.Max_dst_Angles, 0.0f);
    EXPECT_FLOAT_EQ(e.max_amplitude, 2.0f);
    EXPECT_EQ(e.Further_Slot_Limit, 97);
    EXPECT_EQ(e.Special_Reflection_Base, 97);
  }
  EXPECT_EQ(Phase_Pattern_Tables(1, 1).Jtyp, 2);
  EXPECT_EQ(Phase_Pattern_Tables(2, 1).Jtyp, 0);
  EXPECT_FLOAT_EQ(Phase_Parameters.Value(1, 1, 1), 0.001f);
  EXPECT_FLOAT_EQ(Phase_Parameters.Value(1, 15, 1), 0.018961f);
  EXPECT_EQ(Phase_Parameters.Value(1, 1, 2), 0.0f);
  EXPECT_EQ(Phase_Parameters.Value(2, 1, 1), 0.0f);
}

TEST(JobReset, NothingOfThePreviousJobRemains) {
  Job_Controls.T_ini = 3.0f;
  Job_Controls.NAlgor = 2;
  Global_Parameters.Code(14, 5) = 1.0f;
  Phase_Parameters.Code(3, 6, 7) = 21.0f;
  Atom_Tables(12).Label = "Fe1";
  Phase_Tables(4).MAG_MERGE = true;
  Phase_Tables.Ang(4) = 1;
  Magnetic_Domain_Sets[2].Chirality = true;
  Phase_Magnetic_Groups[3].emplace();
  Cell_Content.N_Species = 2;
  IRF_Tables(7).Irf_Has_Wave = true;
  IRF_Tables(7).W_inst[1] = 0.2f;
  IRF_Tables.Irf_Title = "resolution";
  Pattern_Tables(9).Inc_Spect = 1;
  Set_Run_Error("stale");
  Reset_Job_Data();
  // T_ini of the previous job is cleared too: a sequential series never sees
  // the annealing, magnetic or resolution items of the file before.
  EXPECT_EQ(Job_Controls.T_ini, 0.0f);
  EXPECT_EQ(Job_Controls.NAlgor, 0);
  EXPECT_EQ(Global_Parameters.Code(14, 5), 0.0f);
  EXPECT_EQ(Phase_Parameters.Code(3, 6, 7), 0.0f);
  EXPECT_TRUE(Atom_Tables(12).Label.is_blank());
  EXPECT_FALSE(Phase_Tables(4).MAG_MERGE);
  EXPECT_EQ(Phase_Tables.Ang(4), 1);  // every phase block gives it again
  EXPECT_FALSE(Magnetic_Domain_Sets[2].Chirality);
  EXPECT_FALSE(Phase_Magnetic_Groups[3].has_value());
  EXPECT_EQ(Cell_Content.N_Species, 0);
  EXPECT_FALSE(IRF_Tables(7).Irf_Has_Wave);
  EXPECT_EQ(IRF_Tables(7).W_inst[1], 0.0f);
  EXPECT_TRUE(IRF_Tables.Irf_Title.is_blank());
  EXPECT_EQ(Pattern_Tables(9).Inc_Spect, 0);
  EXPECT_FALSE(Run_Error_State.Run_Error_Flag);
}

// The large tables are cleared only up to the highest phase, pattern and atom
// reached since the reset before: entries at the far ends, reached after a
// reset by the accessors and by a pointer from at(), are gone after the next.
TEST(JobReset, ClearsEverythingReachedSinceTheResetBefore) {
  Reset_Job_Data();
  Phase_Parameters.Value(Max_Phases, N_Phase_Slots, Max_Patterns) = 1.0f;
  Phase_Parameters.Number(2, 7, 3) = 4;
  float* block = Phase_Parameters.code_.data() + Phase_Parameters.at(Max_Phases, 1, 40);
  block[N_Phase_Slots - 1] = 2.0f;
  Phase_Pattern_Tables(Max_Phases, Max_Patterns).Npr = 6;
  Atom_Tables(Max_Atoms).Value[3] = 0.5f;
  Scattering_Tables(Max_Scattering_Entries, Max_Patterns).Type = 3;
  Scattering_Tables.Atom_Species(Max_Atoms, Max_Patterns) = 2;
  Scattering_Tables.Atom_Mag_Species(1, 60) = 1;
  IRF_Tables(Max_Patterns).Tab_HL[5] = 0.1f;
  Global_Parameters.Value(N_Global_Slots, Max_Patterns) = 3.0f;
  Reset_Job_Data();
  EXPECT_EQ(Phase_Parameters.Value(Max_Phases, N_Phase_Slots, Max_Patterns), 0.0f);
  EXPECT_EQ(Phase_Parameters.Number(2, 7, 3), 0);
  EXPECT_EQ(Phase_Parameters.Code(Max_Phases, N_Phase_Slots, 40), 0.0f);
  EXPECT_EQ(Phase_Pattern_Tables(Max_Phases, Max_Patterns).Npr, 0);
  EXPECT_EQ(Atom_Tables(Max_Atoms).Value[3], 0.0f);
  EXPECT_EQ(Scattering_Tables(Max_Scattering_Entries, Max_Patterns).Type, 0);
  EXPECT_EQ(Scattering_Tables.Atom_Species(Max_Atoms, Max_Patterns), 0);
  EXPECT_EQ(Scattering_Tables.Atom_Mag_Species(1, 60), 0);
  EXPECT_EQ(IRF_Tables(Max_Patterns).Tab_HL[5], 0.0f);
  EXPECT_EQ(Global_Parameters.Value(N_Global_Slots, Max_Patterns), 0.0f);
  // The defaults of phase 1 in pattern 1 stand after a reset that reached
  // nothing else.
  Reset_Job_Data();
  EXPECT_FLOAT_EQ(Phase_Parameters.Value(1, 15, 1), 0.018961f);
  EXPECT_EQ(Phase_Pattern_Tables(1, 1).Jtyp, 2);
}
