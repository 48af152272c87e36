#include "refinement/results/final_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/phase_contributions.h"
#include "refinement/cycle/schakal_file.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/intensity_summaries.h"
#include "refinement/integrated_intensities/output_files.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/pattern_files/anomalous_files.h"
#include "refinement/pattern_files/end_of_run_patterns.h"
#include "refinement/pattern_files/grace_project.h"
#include "refinement/pattern_files/igor_waves.h"
#include "refinement/pattern_files/pattern_blocks.h"
#include "refinement/pattern_files/plot_pairs.h"
#include "refinement/pattern_files/profile_file.h"
#include "refinement/pattern_files/spin_density_map.h"
#include "refinement/results/correlation_listing.h"
#include "refinement/results/microstructure_file.h"
#include "refinement/results/pattern_point_files.h"
#include "refinement/results/refinement_analysis.h"
#include "refinement/results/reflection_pass.h"
#include "refinement/results/tof_irf_file.h"
#include "refinement/results/weight_fractions.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/cell_content.h"
#include "refinement/structure_exports/end_of_run_structures.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_sf_list.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::results {
namespace {

constexpr int Control_Unit = 1, Out = 7, Sum = 8, Rpa_Unit = 2, Fourier_Unit = 9, Hkl_Unit = 10, Sav_Unit = 11;
constexpr int Profile_Unit = 17, Mic_Unit = 29, Scene_Unit_Base = 130;
constexpr int Zero_Slot = 1;

int npatt() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }
int nph() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }
bool used(int i) { return tables::Pattern_Tables(i).Pattern_Used; }
bool integrated(int i) { return tables::Run_File_Names.Intensity_Pattern[static_cast<std::size_t>(i)]; }
bool skipped(int k) { return tables::Phase_Tables(k).Phase_Excluded; }
std::string code() { return std::string(runtime::Trim_Right(tables::Run_File_Names.File_Code().view())); }
// The text of one argument in the final output's trace.
std::string trace_text(int v) { return std::to_string(v); }
std::string trace_text(float v) { return std::to_string(v); }
std::string trace_text(const std::string& v) { return v; }

// Records "name(arguments)" in the final output's trace, then calls the
// exporter with them.
template <class R, class... P>
R traced(const char* name, R (*exporter)(P...), std::type_identity_t<P>... args) {
  if (Final_Output_Trace) {
    std::string s = std::string(name) + "(";
    [[maybe_unused]] const char* sep = "";  // unread for an exporter without arguments
    ((s += sep + trace_text(args), sep = ","), ...);
    Trace_Final_Output(s + ")");
  }
  return exporter(args...);
}

// The scene file of phase k opened on unit 130 + k (false, with a message
// naming it, when it cannot be).
bool open_scene_file(int k) {
  Trace_Final_Output("Open_Phase_Scene_File(" + std::to_string(k) + ")");
  return structure_exports::Open_Phase_Scene_File(k, false);
}

std::string data_name(int i) {
  return std::string(runtime::Trim_Right(tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(i)].view()));
}
std::string number_text(int k) { return std::to_string(k); }  // one digit below 10, else two
bool magnetic_group(int k) {
  const auto& p = tables::Phase_Tables(k);
  return (std::abs(p.Jbt) == 10 && p.Isy == 2) || p.Jbt == -6;
}

void open_run_file(int kind, int pattern, int phase, std::optional<std::string_view> option = std::nullopt) {
  tables::Reset_Run_Error();
  run_services::Open_Run_File(kind, pattern, phase, option);
  if (tables::Run_Error_State.Run_Error_Flag)
    run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
}

int atom_offset(int k) {
  int n = 0;
  for (int q = 1; q < k; ++q) n += tables::Phase_Tables(q).Nat;
  return n;
}

int total_reflections(int i) {
  int n = 0;
  for (int k = 1; k <= nph(); ++k)
    if (!skipped(k)) n += tables::Phase_Pattern_Tables(k, i).Nref;
  return n;
}

void structure_exports(int i) {
  (void)i;
  std::vector<int> opened;
  auto& S = tables::Profile_Shape_State;
  for (int k = 1; k <= nph(); ++k) {
    S.Shape_Phase = k;
    const auto& ph = tables::Phase_Tables(k);
    const int jbt = std::abs(ph.Jbt);
    const int off = atom_offset(k);
    if ((jbt == 1 || jbt == 10) && ph.Nvk < 3) {
      if (magnetic_group(k)) {
        traced("Write_Vesta_Scene", structure_exports::Write_Vesta_Scene, "p", k);
        traced("Write_Phase_MCIF", structure_exports::Write_Phase_MCIF, code() + number_text(k) + ".mcif", k, 1);
      } else {
        traced("Write_MCIF_P1", structure_exports::Write_MCIF_P1, k, off);
      }
    } else if (magnetic_group(k)) {
      traced("Write_Vesta_Scene", structure_exports::Write_Vesta_Scene, "p", k);
      traced("Write_Phase_MCIF", structure_exports::Write_Phase_MCIF, code() + number_text(k) + ".mcif", k, 1);
    }
    if (ph.Jvi == 1 || ph.Jvi == 2) {
      Trace_Final_Output("Write_Schakal_File(" + std::to_string(k) + ")");
      cycle::Write_Schakal_File(k);
    } else if (jbt != 2 && jbt != 3) {
      // A file that cannot be opened is skipped with a message naming it,
      // and so are the blocks that would be appended to it.
      const auto target = structure_exports::Phase_Scene_Target(k, true);
      if (const std::string why = structure_exports::Scene_File_Refusal(k); !why.empty()) {
        structure_exports::Report_Scene_File_Refusal(why);
      } else if (target.host != 0) {
        if (std::find(opened.begin(), opened.end(), target.host) != opened.end())
          traced("Write_Phase_Scene_File", structure_exports::Write_Phase_Scene_File, k, off, Scene_Unit_Base + target.host, target.mode);
      } else if (open_scene_file(k)) {
        opened.push_back(k);
        traced("Write_Phase_Scene_File", structure_exports::Write_Phase_Scene_File, k, off, Scene_Unit_Base + k, target.mode);
      }
    }
    if (ph.Jdi == 3 || ph.Jdi == 4) traced("Write_Phase_Bond_Analysis", structure_exports::Write_Phase_Bond_Analysis, k);
  }
  for (int q : opened) runtime::Close_Unit(Scene_Unit_Base + q);
}

void write_sav_header() {
  std::string_view title = tables::Control_File_Head.Title.view();
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  runtime::Write_Formatted(Sav_Unit, "(A)", {title});
  runtime::Write_Formatted(Sav_Unit, "(2I8,F8.2)",
                           {tables::Job_Controls.Nph, observed_data::Pattern_Data(1).Sample_Temperature != 0.0f ? 1 : 0,
                            observed_data::Pattern_Data(1).Sample_Temperature});
}

void profile_files(int i, int nref) {
  auto& P = tables::Pattern_Tables(i);
  if (P.Prf == 0 || integrated(i)) return;
  if (P.Ins == -11) Renormalise_From_Raw_Data(i);
  const auto ui = static_cast<std::size_t>(i);
  const float ymax = Pattern_Max_Intensity[ui], bmin = Pattern_Min_Background[ui];
  if (P.Prf >= 4 && P.Prf <= 6) {
    traced("Write_Plot_Pl_Files", pattern_files::Write_Plot_Pl_Files, i, nref, bmin, ymax);
  } else if (P.Prf == 7) {
    traced("Write_Grace_Project", pattern_files::Write_Grace_Project, i, nref, ymax, P.Npts);
  } else {
    open_run_file(11, i, 0);
    int K = 0;
    for (int k = 1; k <= nph(); ++k) K += tables::Phase_Tables(k).Nvk;
    if (P.Prf == 1) {
      Trace_Final_Output("Write_Prf_Format1(" + std::to_string(i) + ")");
      pattern_files::Write_Prf_Format1(i, K, nref, tables::Global_Parameters.Value(Zero_Slot, i), ymax);
    } else if (P.Prf == 2) {
      traced("Write_Igor_Waves", pattern_files::Write_Igor_Waves, i, nref, nph(), P.Npts);
    } else if (std::abs(P.Prf) == 3) {
      Trace_Final_Output("Write_Prf_Format3(" + std::to_string(i) + ")");
      pattern_files::Write_Prf_Format3(i, nref, K, bmin, ymax);
    }
    runtime::Close_Unit(Profile_Unit);
  }
}

}  // namespace

void Trace_Final_Output(const std::string& call) {
  if (Final_Output_Trace) Final_Output_Trace(call);
}

namespace {

// A chi-square as the warnings give it: five significant digits.
std::string chi2_text(float chi2) {
  if (!std::isfinite(chi2)) return std::isnan(chi2) ? "NaN" : chi2 > 0 ? "Infinity" : "-Infinity";
  const std::string t = runtime::Format_Text("(g12.5)", {chi2});
  const std::size_t b = t.find_first_not_of(' ');
  return b == std::string::npos ? t : std::string(runtime::Trim_Right(t.substr(b)));
}

}  // namespace

float Initial_Chi2() {
  const float recorded = tables::Control_File_Head.Previous_Chi2;
  if (recorded < 1.0e-4f) return tables::Job_Controls.Chi2_Initial;  // the chi-square of cycle 1
  return recorded;
}

Rewrite_Outcome Rewrite_Control_File(bool all_refinement, float initial_chi2, float final_chi2, bool& saved) {
  auto& J = tables::Job_Controls;
  saved = true;
  Control_File_Kept_Lines.clear();
  if (J.Pcr == 0) return Rewrite_Outcome::Nothing;
  const bool normal = std::abs(J.Cry) >= 2 || !all_refinement || J.Pcr == 2 || 1.2f * initial_chi2 > final_chi2 ||
                      tables::Sequential_Mode == 1;
  if (!normal) J.Pcr = 2;
  const std::string target = J.Pcr == 1 ? [] {
    std::string t = runtime::Unit_File_Name(Control_Unit);
    return t.empty() ? code() + ".pcr" : t;
  }()
                                        : code() + ".new";
  text::FindFMT_Error_Code = 0;
  Trace_Final_Output("Write_Control_File(" + std::to_string(J.Pcr) + ")");
  control_file::Write_Control_File();
  if (!normal) {
    // Why the control file was kept, with the two chi-squares compared, on
    // the message output and in both listings; a windowed program shows the
    // lines again once the run has ended.
    const bool recorded = tables::Control_File_Head.Previous_Chi2 >= 1.0e-4f;
    Control_File_Kept_Lines = {
        " W A R N I N G! ",
        " Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ",
        " final(Chi2) = " + chi2_text(final_chi2) + ", initial(Chi2) = " + chi2_text(initial_chi2) +
            (recorded ? " (the Chi2 recorded in the PCR file)" : " (the Chi2 of the first cycle)") + ", 1.2*initial(Chi2) = " +
            chi2_text(1.2f * initial_chi2) + " ",
        " Current parameters are saved in a file of extension NEW "};
    for (const std::string& line : Control_File_Kept_Lines) run_services::Write_Message(line);
    for (int unit : {Out, Sum}) {
      runtime::Write_Formatted(unit, "(/,A)", {runtime::Trim_Right(Control_File_Kept_Lines[0])});
      for (std::size_t i = 1; i < Control_File_Kept_Lines.size(); ++i)
        runtime::Write_Formatted(unit, "(A)", {runtime::Trim_Right(Control_File_Kept_Lines[i])});
    }
  }
  if (text::FindFMT_Error_Code == 100) {
    // The writer keeps the old file; the run says so wherever it reports.
    saved = false;
    Control_File_Save_Failed = true;
    const std::string l1 = " => The refined values were NOT saved: " + target + " could not be written";
    const std::string l2 = " => The previous " + target + " (if any) is left as it was";
    for (int unit : {Out, Sum}) {
      runtime::Write_Formatted(unit, "(/,A)", {l1});
      runtime::Write_Formatted(unit, "(A)", {l2});
    }
    run_services::Write_Message(l1);
    run_services::Write_Message(l2);
  }
  return normal ? Rewrite_Outcome::Normal : Rewrite_Outcome::Redirected_New;
}

void Write_Final_Output(int max_phases) {
  auto& J = tables::Job_Controls;
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  const int maxp = std::clamp(max_phases, 0, tables::Max_Phases);
  (void)maxp;
  Control_File_Save_Failed = false;
  // The phase summary starts empty; the listings below fill it.
  Phase_Summary_Tables = {};
  // First pattern pass.
  bool all_refinement = true, anomalous = false;
  int resonant = 0;
  for (int i = 1; i <= npatt(); ++i) {
    if (!used(i)) continue;
    const auto& P = tables::Pattern_Tables(i);
    if (std::abs(P.Job) > 1 && P.Job != 4) all_refinement = false;
    const float zero_shift = tables::Global_Parameters.Value(Zero_Slot, i) + tables::IRF_Tables(i).Zero_i;
    if (P.Ppl >= 2 && P.Ppl <= 4) Write_Point_Pattern_File(i, P.Ppl, zero_shift);
    if (P.Anm == -1) {
      resonant = i;
      anomalous = true;
    }
  }
  // The anomalous difference patterns, against the pattern taken at resonance.
  if (anomalous) {
    for (int j = 1; j <= npatt(); ++j) {
      const int anm = tables::Pattern_Tables(j).Anm;
      if (anm == 1) {
        traced("Write_Anomalous_Difference", pattern_files::Write_Anomalous_Difference, j, resonant, tables::Pattern_Tables(j).Npts,
                                          tables::Pattern_Tables(resonant).Npts);
        run_services::Write_Message(" Calculating Anomalous_Difference_Patterns ");
      } else if (anm == 2) {
        traced("Write_Anomalous_Simulation", pattern_files::Write_Anomalous_Simulation, j, resonant, tables::Pattern_Tables(j).Npts);
        run_services::Write_Message(" Calculating Anomalous_Simulated_Difference_Patterns ");
      }
    }
  }
  // The atom masses of the phases that list them.
  for (int k = 1; k <= nph(); ++k) {
    const int jbt = tables::Phase_Tables(k).Jbt;
    if (jbt == 0 || std::abs(jbt) == 4 || std::abs(jbt) == 6 || std::abs(jbt) == 10) {
      // The listing of the atom masses; the ATZ the job gave is kept for
      // the weight fractions.
      float work = 0.0f, atz = tables::Phase_Tables(k).ATZ;
      Trace_Final_Output("Write_Atom_Masses(" + std::to_string(k) + ")");
      setup::Write_Atom_Masses(k, work, atz, true);
    }
  }
  // The listings as far as here first: a run that ends just after the
  // control file's rewrite leaves the listing of the values it saved.
  runtime::Flush_All_Units();
  bool saved = true;
  Rewrite_Control_File(all_refinement, Initial_Chi2(), J.Chi2_Current, saved);
  runtime::Close_Unit(Control_Unit);
  // The mode structures and the domain scene files.
  for (int k = 1; k <= nph(); ++k)
    if (std::abs(tables::Phase_Tables(k).Jbt) == 6) traced("Write_Mode_Structures", structure_exports::Write_Mode_Structures, k, tables::Phase_Tables(k).Nat);
  for (int k = 1; k <= nph(); ++k)
    if (tables::Phase_Tables(k).N_Domains != 0) traced("Write_Domain_Scene_Files", structure_exports::Write_Domain_Scene_Files, k);
  // The correlations, for two refined parameters or more.
  if (J.Number_Of_Refined_Parameters >= 2 && J.Mat != 0) {
    Trace_Final_Output("Write_Correlation_Listing");
    Write_Correlation_Listing();
  }
  // The background joins YC.
  for (int i = 1; i <= npatt(); ++i) {
    if (!used(i)) continue;
    const auto& P = tables::Pattern_Tables(i);
    if (P.Ipr == -1 && J.Cry == 0) traced("Write_Profile_Spr", structure_exports::Write_Profile_Spr, i, P.Npts);
    const auto ui = static_cast<std::size_t>(i);
    Pattern_Max_Intensity[ui] = 0.0f;
    Pattern_Min_Background[ui] = 1.0e20f;
    const bool calc = std::abs(P.Job) > 1 && P.Job != 4;
    for (int j = 1; j <= P.Npts; ++j) {
      const float b = cycle::Get_Background_Point(j, i);
      Pattern_Min_Background[ui] = std::min(Pattern_Min_Background[ui], b);
      const float c = R.YC(j, i) + b;
      Pattern_Max_Intensity[ui] = std::max({Pattern_Max_Intensity[ui], c, R.Y(j, i)});
      if (calc) R.Y(j, i) = c;
      R.YC(j, i) = c;
    }
  }
  // The time-of-flight resolution table, when a pattern asks for it.
  std::array<bool, tables::Max_Patterns + 1> tof_irf{};
  bool any_tof_irf = false;
  for (int i = 1; i <= tables::Max_Patterns; ++i) {
    tof_irf[static_cast<std::size_t>(i)] = tables::Pattern_Tables(i).Res == 0 && tables::Pattern_Tables(i).Uni == 1;
    any_tof_irf = any_tof_irf || tof_irf[static_cast<std::size_t>(i)];
  }
  if (any_tof_irf) Open_TOF_Irf_File();
  // Main pattern pass.
  Weight_Fractions_Type w;
  for (int i = 1; i <= npatt(); ++i) {
    if (!used(i)) continue;
    const auto& P = tables::Pattern_Tables(i);
    const bool tof = tof_irf[static_cast<std::size_t>(i)];
    // The pattern's head in the resolution table, its weight fractions and
    // the structure files of its phases.
    if (tof) Write_TOF_Irf_Header(i);
    Calc_Weight_Fractions(i, w);
    const int nref = total_reflections(i);
    structure_exports(i);
    // The Fourier, .hkl and .sav files of the pattern.
    if (P.Fou != 0)
      open_run_file(7, i, 0, std::abs(P.Fou) == 6 ? std::optional<std::string_view>("msf") : std::nullopt);
    if (P.Hkl != 0 && P.Hkl != 10) open_run_file(8, i, 0);
    if (J.Rpa == 2) open_run_file(9, i, 0);
    // The inputs of the Fourier and structure-solution programs.
    const int fou = std::abs(P.Fou);
    if (fou == 2) traced("Write_Shelx_Ins", structure_exports::Write_Shelx_Ins, i);
    if (fou >= 3 && fou != 7) traced("Write_Fourier_Template", structure_exports::Write_Fourier_Template, i);
    if (fou == 7) {
      traced("Write_Superflip_Input", structure_exports::Write_Superflip_Input, i);
      traced("Write_EDMA_Input", structure_exports::Write_EDMA_Input, i);
    }
    // The head of the .sav file and the MEM preferences.
    if (J.Rpa == 2) write_sav_header();
    if (fou == 6) {
      Trace_Final_Output("Write_MEM_Preferences(" + std::to_string(i) + ")");
      integrated_intensities::Write_MEM_Preferences(i);
    }
    // The reflections of each phase, or its integrated intensities.
    for (int k = 1; k <= nph(); ++k) {
      S.Shape_Phase = k;
      const auto& pn = tables::Phase_Pattern_Tables(k, i);
      if (pn.Contribution == 0 || skipped(k)) continue;
      if ((std::abs(pn.Irf) == 4 && pn.Contribution != 0) || J.Cry == 4) {
        Write_Phase_Banner(i, k);
        if (P.Uni == 10)
          traced("Write_Laue_Intensity_Summary", integrated_intensities::Write_Laue_Intensity_Summary, i, k, 1, 1);
        else
          traced("Write_Intensity_Summary", integrated_intensities::Write_Intensity_Summary, i, k, 1, 1);
        continue;
      }
      Trace_Final_Output("Write_Phase_Reflections(" + std::to_string(i) + "," + std::to_string(k) + ")");
      Write_Phase_Reflections(i, k);
      const auto& ph = tables::Phase_Tables(k);
      if (std::abs(ph.Jbt) == 2 && (std::abs(ph.Jvi) == 11 || std::abs(ph.Jvi) == 12)) {
        const int n = Compact_Entry_Count();
        Trace_Final_Output("Write_Int_File(" + std::to_string(n) + "," + std::to_string(k) + ")");
        integrated_intensities::Write_Int_File(n, k, i);
      }
    }
    // The Bragg block.
    if (J.Cry == 0 && !integrated(i)) {
      Trace_Final_Output("Write_Bragg_Block(" + std::to_string(i) + ")");
      Write_Bragg_Block(i, w);
    }
    // The end of the .sav file.
    if (J.Rpa == 2) {
      runtime::Write_Formatted(Sav_Unit, "(I4)", {-100});
      runtime::Close_Unit(Sav_Unit);
    }
    // The simulated pattern of a calculation.
    if (tables::Calculated_Pattern(P.Job) && J.Dum != 0) Write_Simulated_Pattern(i);
    // The spin density and the magnetic atoms, with the first pattern.
    for (int k = 1; k <= nph(); ++k) {
      S.Shape_Phase = k;
      const auto& ph = tables::Phase_Tables(k);
      if (i == 1 && pattern_files::Spin_Density_Map_Asked(k)) {
        run_services::Write_Message(" => Generating binary file with calculated spin density ...");
        traced("Write_Spin_Density_File", pattern_files::Write_Spin_Density_File, i, k, atom_offset(k), ph.Nat);
      }
      if (ph.Jdi != 0 && i == 1) traced("Write_Magnetic_Atoms_File", structure_exports::Write_Magnetic_Atoms_File, k, atom_offset(k));
    }
    // A job with Cry not 0 writes nothing more after the first pattern.
    if (J.Cry != 0) break;
    // The calculated pattern kept for each data file of a sequential run.
    if (Keep_Calc_Patterns && tables::Sequential_Mode > 0)
      traced("Write_Calc_Pattern", pattern_files::Write_Calc_Pattern, i, Pattern_Max_Intensity[static_cast<std::size_t>(i)]);
    // The profile files.
    profile_files(i, nref);
    // The pattern blocks of the listing.
    if (P.Ipr == 1) traced("Write_Pattern_Blocks", pattern_files::Write_Pattern_Blocks, i);
    // The magnetic structure factors of the phases with Isy not 0 and no magnetic group.
    for (int k = 1; k <= nph(); ++k) {
      const auto& ph = tables::Phase_Tables(k);
      const int irf = tables::Phase_Pattern_Tables(k, i).Irf;
      if (ph.Isy != 0 && irf < 1 && irf != -4 && !magnetic_group(k)) {
        Trace_Final_Output("Write_Magnetic_SF_List(" + std::to_string(i) + "," + std::to_string(nref) + "," +
                           std::to_string(k) + ")");
        magnetic_sf::Write_Magnetic_SF_List(i, nref, k);
      }
    }
    // The pattern's end in the resolution table.
    if (tof) Write_TOF_Irf_Trailer(i);
  }
  // The resolution table, the Fourier and the reflection files closed.
  if (any_tof_irf) Close_TOF_Irf_File();
  bool any_fou = false, any_hkl = false;
  for (int i = 1; i <= tables::Max_Patterns; ++i) {
    any_fou = any_fou || tables::Pattern_Tables(i).Fou != 0;
    any_hkl = any_hkl || tables::Pattern_Tables(i).Hkl != 0;
  }
  if (any_fou) runtime::Close_Unit(Fourier_Unit);
  if (any_hkl) runtime::Close_Unit(Hkl_Unit);
  // The analysis of each refined pattern.
  if (J.Cry == 0)
    for (int i = 1; i <= npatt(); ++i) {
      const auto& P = tables::Pattern_Tables(i);
      if (!integrated(i) && !tables::Calculated_Pattern(P.Job) && J.Number_Of_Refined_Parameters != 0 && P.Ana != 0)
        Write_Refinement_Analysis(i, nph(), J.Number_Of_Refined_Parameters);
    }
  Trace_Final_Output("Write_Parameter_Table");
  Write_Parameter_Table();
  // The background of every point into BK.
  for (int i = 1; i <= npatt(); ++i)
    for (int j = 1; j <= tables::Pattern_Tables(i).Npts; ++j) R.BK(j, i) = cycle::Get_Background_Point(j, i);
  // The CIF files and the VESTA scenes.
  if (J.Rpa == -5 || J.Rpa == -4 || J.Rpa == -1) {
    ::qv::structure_exports::Reset_Profile_CIF_Names();  // a profile CIF of this run is new
    traced("Write_Vesta_Scene_All", structure_exports::Write_Vesta_Scene_All);
    const bool data_names = J.Rpa == -5 || J.Rpa == -4;
    if (J.Cry == 0 && npatt() == 1) {
      traced("Write_Structure_CIF", structure_exports::Write_Structure_CIF, nph(), 0, (data_names ? data_name(1) : code()) + ".cif");
      traced("Write_Profile_CIF", structure_exports::Write_Profile_CIF, data_name(1) + "_prof.cif", 0);
    } else if (J.Cry == 0) {
      for (int i = 1; i <= npatt(); ++i) {
        const std::string name = (data_names ? data_name(i) : code()) + "_" + number_text(i) + ".cif";
        if (!integrated(i)) traced("Write_Profile_CIF", structure_exports::Write_Profile_CIF, data_name(i) + "_prof.cif", i);
        traced("Write_Structure_CIF", structure_exports::Write_Structure_CIF, nph(), i, name);
      }
    } else {
      traced("Write_Structure_CIF", structure_exports::Write_Structure_CIF, nph(), 0, code() + ".cif");
    }
  }
  // The run's block in the sequential file.
  if (J.Rpa < -1) {
    Trace_Final_Output("Write_Sequential_File");
    Write_Sequential_File(w);
  }
  // The .rpa file, closed after a rule of dashes when it is written, and the .mic file.
  if (J.Rpa > 0) runtime::Write_Formatted(Rpa_Unit, "(A)", {std::string(80, '-')});
  runtime::Close_Unit(Rpa_Unit);
  runtime::Close_Unit(Mic_Unit);
  // The .sub file of each phase in each pattern with Ipr above 1.
  for (int i = 1; i <= npatt(); ++i) {
    if (tables::Pattern_Tables(i).Ipr <= 1) continue;
    for (int k = 1; k <= nph(); ++k) {
      if (tables::Phase_Pattern_Tables(k, i).Contribution == 0) continue;
      const auto& ph = tables::Phase_Tables(k);
      const bool magnetic = std::abs(ph.Jbt) == 10 && ph.Isy == 2;
      Trace_Final_Output("Write_Phase_Contributions(" + std::to_string(i) + "," + std::to_string(k) + "," +
                         (magnetic ? "T" : "F") + ")");
      cycle::Write_Phase_Contributions(i, k, magnetic);
    }
  }
  // The array dimensions, at the end of the listing.
  traced("Write_Array_Dimensions", pattern_files::Write_Array_Dimensions, Out);
}

}  // namespace qv::results
