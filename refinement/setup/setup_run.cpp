// The run set-up driver: the sixteen stages in order.
#include "refinement/setup/setup_run.h"

#include <cstdlib>
#include <string>

#include "library/structure/chem_tables.h"
#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/integrated_intensities/laue_reflections.h"
#include "refinement/observed_data/irf_listing.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/magnetic_kernels_setup.h"
#include "refinement/setup/mode_kernels_setup.h"
#include "refinement/setup/rigid_body_kernels_setup.h"
#include "refinement/setup/pattern_copiers.h"
#include "refinement/setup/phase_header.h"
#include "refinement/setup/observed_step.h"
#include "refinement/setup/reflections.h"
#include "refinement/setup/run_checks.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/structure_factors/object_form_factor.h"
#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

constexpr int Out = 7, Sym = 3;
thread_local std::function<void(std::string_view)> stage_trace;

// Each stage of the set-up reported to the trace by its name.
void stage(const char* name) { detail::Trace(std::string("stage ") + name); }

// The refinement codes of the control file, each call reported to the trace.
void assign_refinement_codes() {
  detail::Trace("Assign_Refinement_Codes");
  control_file::Assign_Refinement_Codes();
}
void flag_fixed_structures() {
  detail::Trace("Flag_Fixed_Structures");
  control_file::Flag_Fixed_Structures();
}

int patterns() { return std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns); }
int phases() { return std::min(tables::Job_Controls.Nph, tables::Max_Phases); }
bool contributes(int p, int n) { return tables::Phase_Pattern_Tables(p, n).Contribution != 0; }

void phase_stage(int p) {
  const int npatt = patterns();
  List_Phase_Header(p);
  for (int n = 1; n <= npatt; ++n)
    if (contributes(p, n)) List_Phase_Pattern_Lines(p, n);
  Set_Phase_Data(p);
  List_Site_Occupancy(p);
  for (int n = 1; n <= npatt; ++n)
    if (contributes(p, n)) List_Phase_Profile(p, n);
  List_Propagation_Vectors(p);
  List_Phase_Constraints(p);
  for (int n = 1; n <= npatt; ++n) {
    if (!contributes(p, n)) continue;
    Set_Phase_Reflections(p, n);
    Set_Phase_Scattering(p, n);
    List_Phase_Reflections(p, n, tables::Phase_Tables(p).Nvk);
  }
}

}  // namespace

namespace detail {
void Trace(const std::string& what) {
  if (stage_trace) stage_trace(what);
}
}  // namespace detail

void Set_Stage_Trace(std::function<void(std::string_view)> trace) { stage_trace = std::move(trace); }

void Setup_Run() {
  const auto& jc = tables::Job_Controls;
  const int npatt = patterns();

  stage("start");
  // A new job starts with an empty shaped-object cache, even when its cycle
  // numbers repeat those of the last job run in this process.
  structure_factors::Reset_Object_Form_Factors();
  // Nor does it take the rigid groups another job expanded at the same
  // cycle number for its own.
  structure_factors::Reset_Rigid_Body_Tables();
  // Nor the points, sample temperature and run number the data of an
  // earlier job gave its patterns: each pattern holds what its own data
  // give (a temperature of 0 when they give none). A data file the reader
  // kept open for a pattern of a run that stopped before it is let go.
  observed_data::Reset_Pattern_Reader();
  observed_data::Pattern_Data = observed_data::Pattern_Data_Type{};
  Register_Magnetic_Kernels();
  Register_Mode_Kernels();
  Register_Rigid_Body_Kernels();
  Register_Pattern_Copiers();
  Start_Domain_Contribution_File();
  chem_tables::Set_Element_Table();
  chem_tables::Set_Anomalous_Table();
  chem_tables::Set_Xray_FF_Table();
  chem_tables::Set_MagFF_Tables();

  stage("codes");
  assign_refinement_codes();
  control_file::Make_Atom_Codewords();

  stage("data files");
  for (int n = 1; n <= npatt; ++n) List_Data_File_Line(n);
  stage("summary title");
  Write_Summary_Title();
  stage("pattern conditions");
  for (int n = 1; n <= npatt; ++n) List_Pattern_Conditions(n);
  stage("job options");
  List_Job_Options();

  stage("resolution listings");
  for (int n = 1; n <= npatt; ++n)
    if (tables::Pattern_Tables(n).Res != 0) {
      detail::Trace("Write_IRF_Listing(" + std::to_string(n) + ")");
      observed_data::Write_IRF_Listing(n);
    }

  stage("parameter count");
  runtime::Write_Formatted(Out, "(a,i5)", {" => Number of Least-Squares parameters varied: ", jc.Number_Of_Refined_Parameters});

  stage("observed data");
  for (int n = 1; n <= npatt; ++n) Set_Effective_Constants(n);
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = tables::Pattern_Tables(n);
    if (p.Int_Pattern && p.Uni != 10) continue;
    // A profile this build cannot compute (Q or 1/d abscissae) is refused
    // before its reflections are made, with the line the cycles would give.
    if (p.Uni != 10 && !cycle::Routines_For_Pattern(n).present()) {
      const std::string line = runtime::Format_Text(
          "(a,i3,a,i0,a)", {" => Pattern ", n, ": no calculation routines for Uni = ", p.Uni, " in this program: job refused"});
      runtime::Write_Formatted(Out, "(a)", {line});
      Stop_Run(line);
    }
    List_Pattern_Banner(n);
    if (p.Uni == 10) {
      List_Laue_Pattern(n);
      continue;
    }
    Observed_Data_Step(n);
    Check_Point_Limit(n);
    Check_Fourier_Filter_Size(n);
  }

  stage("backgrounds");
  for (int n = 1; n <= npatt; ++n)
    if (!tables::Pattern_Tables(n).Int_Pattern) Read_Background_Profiles(n);
  for (int n = 1; n <= npatt; ++n)
    if (!tables::Pattern_Tables(n).Int_Pattern) Set_Starting_Background(n);

  stage("anomalous classes");
  for (int n = 1; n <= npatt; ++n) Set_Anomalous_Class(n);

  if (phases() >= 1) {
    stage("phases");
    for (int p = 1; p <= phases(); ++p) phase_stage(p);
  }

  stage("final codes");
  bool laue = false;
  for (int n = 1; n <= tables::Max_Patterns; ++n) laue = laue || tables::Pattern_Tables(n).Uni == 10;
  if (laue) integrated_intensities::Prepare_Laue_Reflections();
  assign_refinement_codes();
  if (text::FindFMT_Error_Code > 0) {
    run_services::Write_Message(" => W A R N I N G : error after modifying codes! ");
    runtime::Write_Record(Out, " => W A R N I N G : error after modifying codes! ");
    return;
  }

  stage("parameter names");
  flag_fixed_structures();
  Set_Parameter_Limits();
  Name_Refined_Parameters();
  List_Varied_Parameters();  // ends with " => End of preliminary calculations !"

  stage("calculated patterns");
  for (int n = 1; n <= npatt; ++n)
    if (tables::Calculated_Pattern(tables::Pattern_Tables(n).Job)) return;

  stage("refinement checks");
  if (std::abs(jc.Cry) < 2) {
    Search_Normal_Matrix_Holes();
    if (jc.Cry == 0) Reset_Zero_Counts();
  }
  for (int n = 1; n <= npatt; ++n) {
    Apply_Profile_Matching_Irf(n);
    Check_Capacity(n);
    Check_Profile_Models(n);
    Rescale_Flipping_Ratios(n);
  }
  if (jc.Sym == 1) runtime::Close_Unit(Sym);
  chem_tables::Free_Element_Table();
  chem_tables::Free_Anomalous_Table();
  chem_tables::Free_MagFF_Tables();
  chem_tables::Free_Xray_FF_Table();
  // The phase tables do not carry the size and strain models yet: without
  // them every phase takes the general routines.
  Set_Calculation_Modes();
}

}  // namespace qv::setup
