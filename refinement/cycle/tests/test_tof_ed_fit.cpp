// End-to-end refinements of a time-of-flight bank (profile 9) and an
// energy-dispersive pattern (profile 5) run by the cycle driver on patterns
// that gen_tof_ed_fit.py simulated independently (cctbx F^2, back-to-back
// exponentials convolved with a Gaussian through scipy's erfc, Gaussian
// energy peaks, Poisson noise): from a start with Dtt1 +0.1 % (or the cell
// +0.1 %), the scale x1.5 and the Gaussian widths x1.3, the fit recovers
// Dtt1 to 1e-4 relative (or the cell to 1e-4 A) with a chi-square between
// 0.9 and 1.1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/ed_profile.h"
#include "refinement/cycle/cycle_stages.h"
#include "refinement/cycle/tof_profile.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

struct Slot_Ref {
  bool global;
  int slot;
};
std::vector<Slot_Ref> refined;  // per parameter number - 1
int cycles_run = 0;

}  // namespace

// The later stage the driver calls, as these fits need it: the shifts
// applied to each refined slot with the effective diffractometer constants
// kept up to date.
namespace {
void record_cycle_results(int cycle, int) {
  cycles_run = cycle;
  auto& R = dimensions::Refinement_Arrays;
  for (std::size_t q = 0; q < refined.size(); ++q) {
    const auto& s = refined[q];
    const float dv = R.VX(static_cast<int>(q + 1));
    if (s.global) {
      tables::Global_Parameters.Value(s.slot, 1) += dv;
    } else if (s.slot == 6) {
      for (int c = 6; c <= 8; ++c) tables::Phase_Parameters.Value(1, c, 1) += dv;  // cubic: A = B = C
    } else {
      tables::Phase_Parameters.Value(1, s.slot, 1) += dv;
    }
  }
  auto& P = tables::Pattern_Tables(1);
  P.Dtt1eff = tables::Global_Parameters.Value(2, 1);
  P.Dtt2eff = tables::Global_Parameters.Value(3, 1);
}
// Linked into this program, the recorders take the places of the real stages.
[[maybe_unused]] const bool recorders_installed = [] {
  cycle::Stages.Write_Cycle_Results = record_cycle_results;
  return true;
}();
}  // namespace

namespace {

enum class Kind { Tof, ED };

struct Fit_Result {
  float dtt1 = 0, dtt1_true = 0, a = 0, a_true = 0, chi2 = 0;
  int status = -1;
};

// `refine_cell`: the cell is refined and Dtt1 held at its true value;
// otherwise Dtt1 is refined and the cell held.
// `decay`: a factor on the true decay constant (held fixed).
Fit_Result fit(Kind kind, bool refine_cell, float decay = 1.0f) {
  Fit_Result out;
  const bool tof = kind == Kind::Tof;
  std::FILE* f = std::fopen(tof ? QV_TEST_DATA_DIR "/tof_fit.txt" : QV_TEST_DATA_DIR "/ed_fit.txt", "r");
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return out;
  float a, scale, zero, dtt1, dtt2, sig2, sig1, sig0, a0 = 0, a1 = 0, b0 = 0, b1 = 0, B0, B1;
  int got = tof ? std::fscanf(f, "%f %f %f %f %f %f %f %f %f %f %f %f %f %f", &a, &scale, &zero, &dtt1, &dtt2, &sig2,
                              &sig1, &sig0, &a0, &a1, &b0, &b1, &B0, &B1)
                : std::fscanf(f, "%f %f %f %f %f %f %f %f %f %f", &a, &scale, &zero, &dtt1, &dtt2, &sig2, &sig1,
                              &sig0, &B0, &B1);
  EXPECT_EQ(got, tof ? 14 : 10);
  int nref = 0, npts = 0;
  EXPECT_EQ(std::fscanf(f, "%d", &nref), 1);
  std::vector<std::array<int, 4>> hkl(static_cast<std::size_t>(nref));
  std::vector<float> F2(static_cast<std::size_t>(nref));
  for (int k = 0; k < nref; ++k)
    EXPECT_EQ(std::fscanf(f, "%d %d %d %d %f", &hkl[k][0], &hkl[k][1], &hkl[k][2], &hkl[k][3], &F2[k]), 5);
  EXPECT_EQ(std::fscanf(f, "%d", &npts), 1);
  std::vector<float> x(static_cast<std::size_t>(npts)), y(static_cast<std::size_t>(npts));
  for (int i = 0; i < npts; ++i) EXPECT_EQ(std::fscanf(f, "%f %f", &x[i], &y[i]), 2);
  std::fclose(f);

  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = {npts, nref, 20, 64, 1};
  dimensions::Allocate_Refinement_Arrays();
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  auto& J = tables::Job_Controls;
  J.NCY = 40;
  J.Eps = 0.1f;
  J.Convergence_Tests = 1;
  J.Nph = 1;
  auto& pat = tables::Pattern_Tables(1);
  pat.Uni = tof ? 1 : 2;
  pat.Job = tof ? 1 : 0;
  pat.Thmin = x.front();
  pat.Step = x[1] - x[0];
  pat.Thmax = x.back();
  pat.Step_Const = true;
  pat.Npts = npts;
  pat.Wdt = 10.0f;
  pat.Nba = 0;
  pat.Bkpos = tof ? 11000.0f : 30.0f;
  pat.Iwg = 0;
  pat.Yobs_Max = 1e9f;
  tables::Control_File_Head.W_PAT[1] = 1.0f;
  tables::Phase_Tables(1).Jbt = -3;
  auto& pp = tables::Phase_Pattern_Tables(1, 1);
  pp.Contribution = 1;
  pp.Npr = tof ? 9 : 5;
  pp.Nref = nref;
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= npts; ++i) {
    R.TXV(i, 1) = x[static_cast<std::size_t>(i - 1)];
    R.Y(i, 1) = y[static_cast<std::size_t>(i - 1)];
    R.VAR(i, 1) = std::max(y[static_cast<std::size_t>(i - 1)], 1.0f);
    R.IWW(i, 1) = 1;
  }
  // The perturbed start.
  auto& PP = tables::Phase_Parameters;
  auto& G = tables::Global_Parameters;
  for (int s = 1; s <= 100; ++s) PP.Value(1, s, 1) = 0.0f;
  const float a_start = refine_cell ? a * 1.001f : a;
  for (int s = 6; s <= 8; ++s) PP.Value(1, s, 1) = 1.0f / (a_start * a_start);
  PP.Value(1, 1, 1) = scale * 1.5f;
  const float w2 = 1.3f * 1.3f;
  PP.Value(1, 3, 1) = sig2 * w2;
  PP.Value(1, 4, 1) = sig1 * w2;
  PP.Value(1, 5, 1) = sig0 * w2;
  if (tof) {
    PP.Value(1, 14, 1) = a0;
    PP.Value(1, 36, 1) = a1;
    PP.Value(1, 35, 1) = b0 * decay;
    PP.Value(1, 37, 1) = b1;
    G.Value(9, 1) = 1.9f;
  }
  G.Value(1, 1) = zero;
  G.Value(2, 1) = refine_cell ? dtt1 : dtt1 * 1.001f;
  G.Value(3, 1) = dtt2;
  pat.Dtt1eff = G.Value(2, 1);
  pat.Dtt2eff = dtt2;
  G.Value(14, 1) = (B0 + B1) * 1.1f;  // b = G14 + G15 (x/Bkpos - 1)
  G.Value(15, 1) = 0.0f;
  refined = {{false, 1}, refine_cell ? Slot_Ref{false, 6} : Slot_Ref{true, 2}, {false, 3}, {false, 4}, {false, 5},
             {true, 14}, {true, 15}};
  for (std::size_t q = 0; q < refined.size(); ++q) {
    const auto& s = refined[q];
    const int num = static_cast<int>(q + 1);
    if (s.global) {
      G.Number(s.slot, 1) = num;
      G.Code(s.slot, 1) = 1.0f;
    } else {
      for (int c = s.slot; c <= (s.slot == 6 ? 8 : s.slot); ++c) {
        PP.Number(1, c, 1) = num;
        PP.Code(1, c, 1) = 1.0f;
      }
    }
  }
  const int npar = static_cast<int>(refined.size());
  J.Number_Of_Refined_Parameters = npar;
  for (int q = 1; q <= npar; ++q) R.NAMPAR(q).assign("P" + std::to_string(q));
  // The reflection list as the set-up leaves it: codes, F^2 and the fixed
  // factor (multiplicity times d^4, or d^2), with the starting positions.
  for (int k = 1; k <= nref; ++k) {
    const auto& r = hkl[static_cast<std::size_t>(k - 1)];
    R.IREFS(k, 1) = ((9 * 256 + (r[0] + 128)) * 256 + (r[1] + 128)) * 256 + (r[2] + 128);
    R.FF(k, 1) = F2[static_cast<std::size_t>(k - 1)];
    R.MLT(k, 1) = r[3];
    const float d = a / std::sqrt(static_cast<float>(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]));
    R.REFS(k, 3, 1) = static_cast<float>(r[3]) * (tof ? d * d * d * d : d * d);
    bool g = false, l = false;
    J.Number_Of_Refined_Parameters = 0;
    if (tof) {
      cycle::Calc_Reflections_Tof(k, 1, g, l);
    } else {
      cycle::Calc_Reflections_ED(k, 1, g, l);
    }
    J.Number_Of_Refined_Parameters = npar;
  }
  out.status = 0;
  cycle::Run_LSQ_Cycles(out.status, npar);
  run_services::Set_Message_Sink({});
  out.dtt1 = G.Value(2, 1);
  out.dtt1_true = dtt1;
  out.a = 1.0f / std::sqrt(PP.Value(1, 6, 1));
  out.a_true = a;
  // The pattern statistics of the pass after convergence: the weighted sum of
  // squares over the points with Bragg contribution.
  const auto& fitted = tables::Pattern_Tables(1);
  out.chi2 = fitted.Wss_Pattern / static_cast<float>(fitted.Points_Contributing - npar);
  ::testing::Test::RecordProperty("chi2", std::to_string(out.chi2));
  ::testing::Test::RecordProperty("cycles", std::to_string(cycles_run));
  EXPECT_LT(cycles_run, 40);  // converged, not stopped by the cycle count
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = tables::Standard_Dimensions;
  tables::Reset_Job_Data();
  return out;
}

void expect_recovered(const Fit_Result& r, bool cell) {
  EXPECT_EQ(r.status, 0);
  if (cell) {
    EXPECT_NEAR(r.a, r.a_true, 1e-4f);
  } else {
    EXPECT_NEAR(r.dtt1 / r.dtt1_true, 1.0f, 1e-4f);
  }
  EXPECT_GT(r.chi2, 0.9f);
  EXPECT_LT(r.chi2, 1.1f);
}

TEST(TofEdFit, TimeOfFlightRecoversDtt1) { expect_recovered(fit(Kind::Tof, false), false); }
TEST(TofEdFit, TimeOfFlightRecoversTheCell) { expect_recovered(fit(Kind::Tof, true), true); }
// The chi-square sees a model that is not the simulation's: a decay
// constant 1.5 times too large.
TEST(TofEdFit, AWrongDecayConstantIsSeen) { EXPECT_GT(fit(Kind::Tof, false, 1.5f).chi2, 1.1f); }
TEST(TofEdFit, EnergyDispersiveRecoversDtt1) { expect_recovered(fit(Kind::ED, false), false); }
TEST(TofEdFit, EnergyDispersiveRecoversTheCell) { expect_recovered(fit(Kind::ED, true), true); }

}  // namespace
