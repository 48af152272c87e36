#include "refinement/tables/job_reset.h"

#include <algorithm>

#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_error.h"

namespace qv::tables {

void Reset_Job_Data() {
  // The position in a sequential series and the cycle counter belong to the
  // run, not to the job.
  const int series = Job_Controls.Sequential_Count, cycle = Job_Controls.Current_Cycle;
  Job_Controls = Job_Controls_Type{};
  Job_Controls.Sequential_Count = series;
  Job_Controls.Current_Cycle = cycle;
  Job_Controls.NCY = 1;
  Reset_Run_Error();
  Reset_Profile_Shape_State();

  for (int n = 1; n <= Max_Patterns; ++n) {
    Pattern_Entry& p = Pattern_Tables(n);
    const int mode = p.Calculation_Mode;
    p = Pattern_Entry{};
    p.Calculation_Mode = mode;
    p.Cor_Sigma.fill(1.0f);
    p.Cor_Coeff.fill(1.0f);
    p.Cor_Sigma[0] = p.Cor_Coeff[0] = 0.0f;
  }
  Pattern_Entry& p1 = Pattern_Tables(1);
  p1.Lambda1 = 1.54056f;
  p1.Lambda2 = 1.54439f;
  p1.Ratio = 0.5f;
  p1.Lambda1_Weight = 1.0f;
  // The additional background profiles of an earlier run.
  for (auto& profile : Bkg_Profiles) profile.clear();
  for (auto& names : Laue_File_Names)
    for (auto& name : names) name.blank();

  std::fill(Global_Parameters.value_.begin(), Global_Parameters.value_.end(), 0.0f);
  std::fill(Global_Parameters.code_.begin(), Global_Parameters.code_.end(), 0.0f);
  std::fill(Global_Parameters.number_.begin(), Global_Parameters.number_.end(), 0);
  std::fill(Scattering_Tables.entry_.begin(), Scattering_Tables.entry_.end(), Scattering_Entry{});
  std::fill(Scattering_Tables.atom_species_.begin(), Scattering_Tables.atom_species_.end(), 0);
  std::fill(Scattering_Tables.atom_mag_species_.begin(), Scattering_Tables.atom_mag_species_.end(), 0);

  for (auto& ph : Phase_Tables.entry) ph = Phase_Entry{};
  Reset_Mode_Tables();
  std::fill(Phase_Pattern_Tables.entry_.begin(), Phase_Pattern_Tables.entry_.end(), Phase_Pattern_Entry{});
  std::fill(Phase_Parameters.value_.begin(), Phase_Parameters.value_.end(), 0.0f);
  std::fill(Phase_Parameters.code_.begin(), Phase_Parameters.code_.end(), 0.0f);
  std::fill(Phase_Parameters.number_.begin(), Phase_Parameters.number_.end(), 0);
  Phase_Pattern_Tables(1, 1).Jtyp = 2;
  Phase_Parameters.Value(1, 1, 1) = 0.001f;
  Phase_Parameters.Value(1, 3, 1) = 0.004133f;
  Phase_Parameters.Value(1, 4, 1) = -0.007618f;
  Phase_Parameters.Value(1, 5, 1) = 0.006255f;
  Phase_Parameters.Value(1, 15, 1) = 0.018961f;

  std::fill(Atom_Tables.entry_.begin(), Atom_Tables.entry_.end(), Atom_Entry{});
  for (auto& set : Magnetic_Domain_Sets) set = Magnetic_Domain_Set_Type{};
  for (auto& group : Phase_Magnetic_Groups) group.reset();
  Cell_Content = Cell_Content_Type{};
  Reset_Phase_Symmetry_Tables();
  Reset_Phase_Line_Tables();
  Working_Cell = Working_Cell_Type{};

  std::fill(IRF_Tables.entry_.begin(), IRF_Tables.entry_.end(), IRF_Entry{});
  IRF_Tables.Irf_Title.blank();
  IRF_Tables.Irf_File_Open = false;
}

}  // namespace qv::tables
