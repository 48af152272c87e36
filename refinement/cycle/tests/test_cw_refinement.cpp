// A constant-wavelength Rietveld refinement run by the cycle driver with the
// general pair: a simulated CsCl pattern (cw_fit.txt, made by gen_cw_fit.py
// with cctbx F^2, pseudo-Voigt Caglioti peaks, the Lorentz-polarisation
// factor, a linear background and Poisson noise) refined from a perturbed
// start (cell +0.3 %, scale x1.5, zero 0.03, widths x1.3, background +10 %) in scale, cell,
// zero, U, V, W, eta and the background: once with the script's F^2 as the
// phase's intensities (Jbt -3), the profile part apart from the kernel, and
// once with the nuclear kernel on the script's atoms (Jbt 0).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/stop.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/cycle_stages.h"
#include "refinement/cycle/reflections_general.h"
#include "library/spacegroups/set_spacegroup.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/pattern_slots.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/lp_absorption.h"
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
  float m;
};
std::vector<std::vector<Slot_Ref>> refined;  // per parameter number - 1
int cycles_run = 0;

}  // namespace

// The later stage the driver calls, as this test needs it: the shifts
// applied to every slot of each refined parameter.
namespace {
void record_cycle_results(int cycle, int) {
  cycles_run = cycle;
  auto& R = dimensions::Refinement_Arrays;
  for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n)
    for (std::size_t q = 0; q < refined.size(); ++q)
      for (const auto& s : refined[q]) {
        float& v = s.global ? tables::Global_Parameters.Value(s.slot, n) : tables::Phase_Parameters.Value(1, s.slot, n);
        v += s.m * R.VX(static_cast<int>(q + 1));
      }
}
// Linked into this program, the recorders take the places of the real stages.
[[maybe_unused]] const bool recorders_installed = [] {
  cycle::Stages.Write_Cycle_Results = record_cycle_results;
  return true;
}();
}  // namespace

namespace {

// The fit with the phase's intensities from the script (Jbt -3) or from the
// nuclear kernel on the script's atoms and form factors (Jbt 0).
void fit(bool kernel, int mode = 0, bool copy = false) {
  std::FILE* f = std::fopen(QV_TEST_DATA_DIR "/cw_fit.txt", "r");
  ASSERT_NE(f, nullptr);
  float lambda, a, scale, zero, U, V, W, eta, B0, B1;
  ASSERT_EQ(std::fscanf(f, "%f %f %f %f %f %f %f %f %f %f", &lambda, &a, &scale, &zero, &U, &V, &W, &eta, &B0, &B1),
            10);
  struct Atom_Line {
    char sym[4];
    float x[3], biso, c[9];
  } atoms[2];
  for (auto& at : atoms) {
    ASSERT_EQ(std::fscanf(f, "%3s %f %f %f %f", at.sym, &at.x[0], &at.x[1], &at.x[2], &at.biso), 5);
    for (float& c : at.c) ASSERT_EQ(std::fscanf(f, "%f", &c), 1);
  }
  int nref = 0, npts = 0;
  ASSERT_EQ(std::fscanf(f, "%d", &nref), 1);
  std::vector<std::array<int, 4>> hkl(static_cast<std::size_t>(nref));
  std::vector<float> F2(static_cast<std::size_t>(nref));
  for (int k = 0; k < nref; ++k)
    ASSERT_EQ(std::fscanf(f, "%d %d %d %d %f", &hkl[k][0], &hkl[k][1], &hkl[k][2], &hkl[k][3], &F2[k]), 5);
  ASSERT_EQ(std::fscanf(f, "%d", &npts), 1);
  std::vector<float> x(static_cast<std::size_t>(npts)), y(static_cast<std::size_t>(npts));
  for (int i = 0; i < npts; ++i) ASSERT_EQ(std::fscanf(f, "%f %f", &x[i], &y[i]), 2);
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
  pat.Uni = 0;
  pat.Job = 0;
  pat.Ilo = 0;
  pat.Cthm = 0.8f;
  pat.Lambda1 = lambda;
  pat.Lambda2 = lambda;
  pat.Thmin = x.front();
  pat.Step = x[1] - x[0];
  pat.Thmax = x.back();
  pat.Step_Const = true;
  pat.Npts = npts;
  pat.Wdt = 300.0f;  // the script sums every peak over the whole pattern
  pat.Nba = 0;
  pat.Bkpos = 40.0f;
  pat.Iwg = 0;
  pat.Yobs_Max = 1e9f;
  tables::Control_File_Head.W_PAT[1] = 1.0f;
  tables::Phase_Tables(1).Jbt = kernel ? 0 : -3;
  if (kernel) {
    // P m -3 m with Cs at 0,0,0 and Cl at 1/2,1/2,1/2; Occ is the site's
    // share of the general position (1/48), as the control file gives it.
    auto& ph = tables::Phase_Tables(1);
    symmetry::Set_SpaceGroup("P m -3 m", ph.Space_Group);
    ph.Nat = 2;
    auto& sym = tables::Phase_Symmetry_Tables(1);
    sym.Nsym = ph.Space_Group.Num_Reduced_Ops;
    sym.Cen = ph.Space_Group.Centrosymmetry == 2 ? 2 : 1;
    sym.Multiplicity_Real = static_cast<float>(sym.Cen * ph.Space_Group.Num_Lattice_Points);
    sym.Multiplicity_Int = static_cast<int>(sym.Multiplicity_Real * sym.Multiplicity_Real);
    auto& st = tables::Scattering_Tables;
    st.Species_Count[1] = 2;
    for (int k = 1; k <= 2; ++k) {
      const auto& a = atoms[k - 1];
      auto& e = st(k, 1);
      e = tables::Scattering_Entry{};
      for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = a.c[i];
      st.Atom_Species(k, 1) = k;
      auto& at = tables::Atom_Tables(k);
      at = tables::Atom_Entry{};
      at.Label = a.sym;
      at.Typ = a.sym;
      for (int i = 0; i < 3; ++i) at.Value[static_cast<std::size_t>(i + 1)] = a.x[i];
      at.Value[4] = a.biso;
      at.Value[5] = 1.0f / 48.0f;
    }
  }
  auto& pp = tables::Phase_Pattern_Tables(1, 1);
  pp.Contribution = 1;
  pp.Npr = 5;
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
  for (int s = 1; s <= 100; ++s) PP.Value(1, s, 1) = 0.0f;  // no default shape terms
  const float a0 = a * 1.003f, A0 = 1.0f / (a0 * a0);
  for (int s = 6; s <= 8; ++s) PP.Value(1, s, 1) = A0;
  PP.Value(1, 1, 1) = scale * 1.5f;
  PP.Value(1, 3, 1) = U * 1.3f;
  PP.Value(1, 4, 1) = V * 1.3f;
  PP.Value(1, 5, 1) = W * 1.3f;
  PP.Value(1, 17, 1) = 0.3f;
  tables::Global_Parameters.Value(1, 1) = zero + 0.03f;
  tables::Global_Parameters.Value(14, 1) = B0 * 1.1f;
  tables::Global_Parameters.Value(15, 1) = 0.0f;
  refined = {{{false, 1, 1}}, {{false, 6, 1}, {false, 7, 1}, {false, 8, 1}}, {{true, 1, 1}}, {{false, 3, 1}},
             {{false, 4, 1}}, {{false, 5, 1}}, {{false, 17, 1}}, {{true, 14, 1}}, {{true, 15, 1}}};
  for (std::size_t q = 0; q < refined.size(); ++q)
    for (const auto& s : refined[q]) {
      (s.global ? tables::Global_Parameters.Number(s.slot, 1) : PP.Number(1, s.slot, 1)) = static_cast<int>(q + 1);
      (s.global ? tables::Global_Parameters.Code(s.slot, 1) : PP.Code(1, s.slot, 1)) = s.m;
    }
  const int npar = static_cast<int>(refined.size());
  J.Number_Of_Refined_Parameters = npar;
  pat.Background_Refined = false;
  for (int q = 1; q <= npar; ++q) R.NAMPAR(q).assign("P" + std::to_string(q));
  // The reflection list as the set-up leaves it: codes, F^2 and the fixed
  // factor (multiplicity times the Lorentz-polarisation factor), with the
  // positions and widths of the starting values.
  for (int k = 1; k <= nref; ++k) {
    const auto& r = hkl[static_cast<std::size_t>(k - 1)];
    R.IREFS(k, 1) = ((9 * 256 + (r[0] + 128)) * 256 + (r[1] + 128)) * 256 + (r[2] + 128);
    R.FF(k, 1) = F2[static_cast<std::size_t>(k - 1)];
    R.MLT(k, 1) = r[3];
    const float s2 = static_cast<float>(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) / (a * a);
    const float sn = lambda * std::sqrt(s2) / 2, cs = std::sqrt(1 - sn * sn);
    float lp = 0;
    reflections::Calc_LP_Absorption(1, 1, sn * sn, sn, cs, 2 * std::asin(sn) * 57.29578f, lp, 1);
    R.REFS(k, 3, 1) = lp * static_cast<float>(r[3]);
    bool g = false, l = false;
    J.Number_Of_Refined_Parameters = 0;
    cycle::Calc_Reflections_General(k, 1, g, l);
    J.Number_Of_Refined_Parameters = npar;
  }
  pat.Calculation_Mode = mode;
  if (copy) {
    // Pattern 1 copied into slot 2 and both refined: the same parameters
    // fit both, and every per-pattern result of the copy is the source's.
    ASSERT_TRUE(dimensions::Copy_Pattern(1));
    tables::Run_Dimensions.NPATT = 2;
  }
  int status = 0;
  cycle::Run_LSQ_Cycles(status, npar);
  if (copy) {
    for (int i = 1; i <= npts; ++i) ASSERT_EQ(R.YC(i, 2), R.YC(i, 1)) << "point " << i;
    EXPECT_EQ(tables::Pattern_Tables(2).Wss_Pattern, tables::Pattern_Tables(1).Wss_Pattern);
    for (int s = 1; s <= 20; ++s) EXPECT_EQ(PP.Value(1, s, 2), PP.Value(1, s, 1)) << "phase slot " << s;
    for (int s = 1; s <= 15; ++s)
      EXPECT_EQ(tables::Global_Parameters.Value(s, 2), tables::Global_Parameters.Value(s, 1)) << "global slot " << s;
  }
  run_services::Set_Message_Sink({});
  EXPECT_EQ(status, 0);
  const float a_fit = 1.0f / std::sqrt(PP.Value(1, 6, 1));
  EXPECT_NEAR(a_fit, a, 1e-4f);
  EXPECT_NEAR(PP.Value(1, 1, 1) / scale, 1.0f, 5e-3f);
  EXPECT_NEAR(tables::Global_Parameters.Value(1, 1), zero, 5e-3f);
  // The pattern statistics of the pass after convergence: the weighted sum of
  // squares over the points with Bragg contribution.
  const auto& fitted = tables::Pattern_Tables(1);
  const float chi2 = fitted.Wss_Pattern / static_cast<float>(fitted.Points_Contributing - npar);
  ::testing::Test::RecordProperty("chi2", std::to_string(chi2));
  ::testing::Test::RecordProperty("cycles", std::to_string(cycles_run));
  EXPECT_GT(chi2, 0.9f);
  EXPECT_LT(chi2, 1.1f);
  EXPECT_LT(cycles_run, 40);  // converged, not stopped by the cycle count
  if (kernel) {
    // The kernel's F^2 is the script's (cctbx with the same it1992 factors).
    for (int k = 1; k <= nref; ++k) {
      const auto& r = hkl[static_cast<std::size_t>(k - 1)];
      for (int j = 1; j <= nref; ++j) {
        const auto c = reflections::Decode_Reflection_Code(R.IREFS(j, 1));
        if (c.h == r[0] && c.k == r[1] && c.l == r[2]) {
          EXPECT_NEAR(R.FF(j, 1) / F2[static_cast<std::size_t>(k - 1)], 1.0f, 1e-4f) << r[0] << r[1] << r[2];
        }
      }
    }
  }
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = tables::Standard_Dimensions;
  tables::Reset_Job_Data();
}

TEST(CwRefinement, RecoversTheSimulatedPatternFromAPerturbedStart) { fit(false); }

TEST(CwRefinement, RecoversItWithTheNuclearKernel) { fit(true); }

TEST(CwRefinement, APatternCopiedIntoSlotTwoRefinesAsItsSource) { fit(true, 0, true); }

// The same refinement through the optimised pair (mode 5, X-rays).
TEST(CwRefinement, RecoversItInTheOptimisedMode) { fit(true, 5); }

}  // namespace
