/*
 * Turns the scale, cell volume and ATZ of the phases into weight percentages for one pattern, then
 * reports them beside the R-factors in the listings and in a summary file that grows over a series
 * of runs. Calc_Weight_Fractions has to come first: it fills the Weight_Fractions_Type that both
 * writers take, and it may change the Brindley coefficient in the shared phase-pattern table that
 * the Bragg block prints. The R-factors are read from Phase_Summary_Tables, which must be filled
 * before either writer runs.
 */
#include "refinement/results/weight_fractions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/results/correlation_listing.h"
#include "refinement/results/final_output.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::results {
namespace {

constexpr int Out = 7, Sum = 8, Rpa_Unit = 2, Seq_Unit = 35;
constexpr int Scale_Slot = 1;

// The clamp keeps the loops over phases inside the tables; a negative Nph gives 0 and they do
// nothing.
int phase_count() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }

bool skipped(int k) { return tables::Phase_Tables(k).Phase_Excluded; }

std::string trimmed_name(int k) { return std::string(runtime::Trim_Right(tables::Phase_Tables(k).Name.view())); }

}  // namespace

void Calc_Weight_Fractions(int i, Weight_Fractions_Type& w) {
  const int nph = phase_count();
  // One slot more than the phases, so that phase k sits at [k]; assign also clears what an earlier
  // pattern left in w.
  w.W.assign(static_cast<std::size_t>(nph + 1), 0.0f);
  w.sW.assign(static_cast<std::size_t>(nph + 1), 0.0f);
  std::vector<float> x(static_cast<std::size_t>(nph + 1), 0.0f), var(x);
  float sum = 0.0f, sum2 = 0.0f;
  for (int k = 1; k <= nph; ++k) {
    if (skipped(k)) continue;
    const auto& ph = tables::Phase_Tables(k);
    const int jbt = std::abs(ph.Jbt);
    if (jbt == 1 || jbt == 5) continue;
    auto& pp = tables::Phase_Pattern_Tables(k, i);
    // Zero and negative coefficients are caught too, which keeps the division below defined. The
    // 1.0 is stored even for a phase that then fails the Contribution test.
    if (pp.Brind < 1.0e-4f) pp.Brind = 1.0f;
    if (pp.Contribution == 1 && (ph.Jbt == 0 || jbt == 3 || jbt == 4 || jbt == 6 || jbt == 10)) {
      const float S = tables::Phase_Parameters.Value(k, Scale_Slot, i);
      // As used here, the record holds the volume at [0], its variance at [1] and the variance of
      // the scale at [2].
      const auto& vol = tables::Cycle_Cell_Tables.Volume_Record(k, i);
      const float V = vol[0];
      const auto u = static_cast<std::size_t>(k);
      x[u] = S * V * ph.ATZ / pp.Brind;
      // The relative variances need a scale and a volume.
      var[u] = (S != 0.0f && V != 0.0f) ? vol[2] / (S * S) + vol[1] / (V * V) : 0.0f;
      // One non-finite term would spread through the sum to the other phases; set to 0, the phase
      // just drops out.
      if (!std::isfinite(x[u])) x[u] = 0.0f;
      if (!std::isfinite(var[u])) var[u] = 0.0f;
      sum += x[u];
      sum2 += x[u] * x[u] * var[u];
    }
  }
  // With no contributing phase the sum is 0, and the next line would divide 0 by 0.
  if (sum < 1.0e-11f) sum = 1.0f;
  sum2 /= sum * sum;
  for (int k = 1; k <= nph; ++k) {
    const auto u = static_cast<std::size_t>(k);
    if (x[u] == 0.0f) continue;
    w.W[u] = 100.0f * x[u] / sum;
    // Adds the relative variances of x and of the sum. With x = 3 and 1 and var 0.0004 for both,
    // the sum is 4, sum2 is 0.004 / 16 = 0.00025, and the first phase gets W 75 and sW 75 *
    // sqrt(0.00065), about 1.91.
    w.sW[u] = w.W[u] * std::sqrt(std::fabs(var[u] + sum2));
  }
}

void Write_Bragg_Block(int i, const Weight_Fractions_Type& w) {
  const auto& J = tables::Job_Controls;
  for (int unit : {Out, Sum}) {
    runtime::Write_Formatted(unit, "(/,A)", {"     -----------------------------------------------------"});
    runtime::Write_Formatted(unit, "(A,I3)", {"     BRAGG R-Factors and weight fractions for Pattern #", i});
    runtime::Write_Formatted(unit, "(A)", {"     -----------------------------------------------------"});
  }
  const auto& T = Phase_Summary_Tables;
  for (int k = 1; k <= phase_count(); ++k) {
    const auto& ph = tables::Phase_Tables(k);
    auto& pp = tables::Phase_Pattern_Tables(k, i);
    if (std::abs(pp.Irf) == 4) continue;
    const float rb = T.bragg_r[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
    const float rf = T.rf[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
    const int jbt = std::abs(ph.Jbt);
    // These phases were passed over in Calc_Weight_Fractions, so they have no fraction to show;
    // the continue also keeps them out of the BRAG records.
    if (jbt == 1 || jbt == 5) {
      for (int unit : {Out, Sum})
        runtime::Write_Formatted(unit, "(/,' => Phase:',I3,5X,A,/,' => Magnetic R-factor: ',G10.3)",
                                 {k, trimmed_name(k), rb});
      continue;
    }
    const auto& vol = tables::Cycle_Cell_Tables.Volume_Record(k, i);
    const float V = vol[0], sV = std::sqrt(std::fabs(vol[1]));
    const auto u = static_cast<std::size_t>(k);
    // A w that is empty or too short for phase k reads as 0.
    const float W = u < w.W.size() ? w.W[u] : 0.0f, sW = u < w.sW.size() ? w.sW[u] : 0.0f;
    for (int unit : {Out, Sum})
      runtime::Write_Formatted(unit,
                               "(/,' => Phase:',I3,5X,A,/,' => Bragg R-factor: ',G10.3,'   Vol:',F9.3,'(',F6.3,"
                               "')  Fract(%): ',F7.2,'(',F5.2,')',/,' => Rf-factor=',G10.3,'         ATZ:',F16.3,"
                               "'   Brindley: ',F7.4)",
                               {k, trimmed_name(k), rb, V, sV, W, sW, rf, ph.ATZ, pp.Brind});
    if (J.Rpa > 0)
      runtime::Write_Formatted(Rpa_Unit, k < 10 ? "('BRAG',I1,2F9.3,4F12.3)" : "('BRAG',I2,2F9.3,4F12.3)",
                               {k, rb, rf, V, W, ph.ATZ, pp.Brind});
  }
}

void Write_Sequential_File(const Weight_Fractions_Type& w) {
  auto& J = tables::Job_Controls;
  const std::string name = std::string(runtime::Trim_Right(tables::Run_File_Names.File_Code().view())) + ".seq";
  runtime::Open_Options o{runtime::File_Status::Unknown, runtime::File_Action::Write, runtime::File_Position::Append};
  const bool fresh = J.Rpa == -5 || J.Rpa == -3;
  if (fresh) o = {runtime::File_Status::Replace, runtime::File_Action::Write, runtime::File_Position::Rewind};
  if (runtime::Open_Unit(Seq_Unit, name, o) != runtime::Io_Ok) {
    run_services::Stop_Warning_Box(" => Error opening file: " + name, 1);
    return;
  }
  // Changed only once the file is open: after a failed open Rpa keeps its value, and the next call
  // tries to replace the file again.
  if (fresh) J.Rpa = -2;
  const int npatt = std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns);
  const int nph = phase_count();
  const int N = J.Number_Of_Refined_Parameters;
  runtime::Write_Formatted(Seq_Unit, "(A)",
                           {"NEW_REFINEMENT       " +
                            std::string(runtime::Trim_Right(tables::Run_File_Names.Data_File_Name[1].view()))});
  runtime::Write_Formatted(Seq_Unit, "(A,I5)", {"NUMPAR ", N});
  runtime::Write_Formatted(Seq_Unit, "(A,I5)", {"N_PATT ", npatt});
  runtime::Write_Formatted(Seq_Unit, "(A,I5)", {"NPHASE ", nph});
  std::vector<runtime::Out_Item> items{"PARVAL ", J.Sequential_Count};
  for (int n = 1; n <= npatt; ++n) {
    const float t = observed_data::Pattern_Data(n).Sample_Temperature;
    items.emplace_back(t);
    // The flag tells a temperature that is set from one left at 0: 300 gives the pair 300.0000 and
    // 1. Value and flag must alternate to fit the repeated group (F10.4,I9) below.
    items.emplace_back(t != 0.0f ? 1 : 0);
  }
  runtime::Edit_Format parval;
  runtime::Parse_Edit_Format("(A,I5,2X,25(F10.4,I9))", parval);
  runtime::Write_Formatted(Seq_Unit, parval, items);
  runtime::Write_Formatted(Seq_Unit, "(A,G17.6)", {"GLOBAL_CHI_2 ", J.Chi2_Current});
  const auto& T = Phase_Summary_Tables;
  for (int k = 1; k <= nph; ++k) {
    // Volume and R-factors are those of pattern 1, so the caller has to pass the w computed for
    // pattern 1 if the rows are to agree.
    const auto& vol = tables::Cycle_Cell_Tables.Volume_Record(k, 1);
    const auto u = static_cast<std::size_t>(k);
    runtime::Write_Formatted(Seq_Unit, "(I6,A,2G18.8)", {k, "         R_Bragg(%):", T.bragg_r[1][u], T.rf[1][u]});
    runtime::Write_Formatted(Seq_Unit, "(I6,A,2G18.8)", {k, "   Unit_Cell_Volume:", vol[0], std::sqrt(std::fabs(vol[1]))});
    runtime::Write_Formatted(Seq_Unit, "(I6,A,2G18.8)",
                             {k, "    Weight_Fraction:", u < w.W.size() ? w.W[u] : 0.0f, u < w.sW.size() ? w.sW[u] : 0.0f});
  }
  const auto& R = dimensions::Refinement_Arrays;
  // Caps the rows at what VALX can hold; before the array is allocated there are none, though
  // NUMPAR above still gives N.
  const int nv = R.VALX.allocated() ? std::min(N, R.VALX.extent(1) - 1) : 0;
  for (int j = 1; j <= nv; ++j) {
    float v = R.VALX(j), e = R.SVALX(j);
    // An error above twice the value: the value is not determined, the
    // block shows 0 with the value's size as its error.
    if (e > 2.0f * std::fabs(v)) {
      // The error takes the value's size before the value is cleared. For example, 0.5 with error
      // 1.2 is written as 0 with error 0.5.
      e = std::fabs(v);
      v = 0.0f;
    }
    runtime::Write_Formatted(Seq_Unit, "(I6,A,2G18.8)", {j, Right_Adjusted_Name(j), v, e});
  }
  runtime::Close_Unit(Seq_Unit);
}

}  // namespace qv::results
