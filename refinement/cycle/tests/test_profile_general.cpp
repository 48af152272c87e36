// The general constant-wavelength mode: for profiles 4, 5, 6, 7, 11 and 12,
// with the asymmetry on and off, DERIV at every point against a central
// difference of YC + background with respect to each refined parameter
// (every slot of the parameter moved by its multiplier); the betas of a
// structure through the nuclear kernel; the group parameters of a rigid
// body through the kernel registered for Jbt 4; the weights; the background
// derivatives across an excluded region.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/cycle/profile_sum_general.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/structure_factors/rigid_body_kernel.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

constexpr int N = 1, P = 1;
constexpr int Npts = 300;

struct Stopped {};

int code(int h, int k, int l, int lambda = 1, int phase = 1) {
  return (((lambda + 8 * phase) * 256 + (h + 128)) * 256 + (k + 128)) * 256 + (l + 128);
}

// A refined parameter: its slots (phase slots, global slots when `global`,
// slots of atom `atom` when it is not 0), each with its multiplier.
struct Par {
  std::string name;
  std::vector<std::pair<int, float>> slots;
  bool global = false;
  bool position = false;  // position-type: compared above 20 degrees when asymmetric
  float tol = 0.0f;       // a tolerance of its own, when larger
  int atom = 0;
};

struct Profile_Job {
  std::vector<std::array<int, 4>> hkl;  // h, k, l, wavelength
  std::function<bool(float)> excluded;  // points the driver does not visit
  Profile_Job() {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {Npts, 12, 60, 16, 1};
    dimensions::Allocate_Refinement_Arrays();
    run_services::Set_Message_Sink({[](std::string_view) {}, {}});
    runtime::Set_Exit_Handler([](int) { throw Stopped{}; });
    auto& pat = tables::Pattern_Tables(N);
    pat.Uni = 0;
    pat.Job = 0;
    pat.Lambda1 = 1.5406f;
    pat.Lambda2 = 1.5444f;
    pat.Wdt = 400.0f;  // no window edge inside the pattern
    pat.Thmin = 12.1f;  // no point on a peak: profile 11 has a kink there
    pat.Step = 0.25f;
    pat.Thmax = 12.1f + 0.25f * (Npts - 1);
    pat.Npts = Npts;
    pat.Nba = 0;
    pat.Bkpos = 40.0f;
    pat.Bkg_Analytic = true;
    pat.Yobs_Max = 1e9f;
    tables::Control_File_Head.W_PAT[N] = 1.0f;
    tables::Job_Controls.Nph = 1;
    auto& ph = tables::Phase_Tables(P);
    ph.Jbt = -3;  // intensities supplied
    tables::Phase_Pattern_Tables(P, N).Contribution = 1;
    auto& R = dimensions::Refinement_Arrays;
    for (int i = 1; i <= Npts; ++i) {
      R.TXV(i, N) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
      R.Y(i, N) = 0.0f;
      R.VAR(i, N) = 1.0f;
      R.IWW(i, N) = 1;
    }
    // A monoclinic metric (a 4.1, b 5.3, c 6.2, beta 100).
    set(6, 0.0614f);
    set(7, 0.0356f);
    set(8, 0.0268f);
    set(9, 0.0f);
    set(10, 0.0143f);
    set(11, 0.0f);
    set(1, 0.01f);
    tables::Global_Parameters.Value(14, N) = 20.0f;
    tables::Global_Parameters.Value(15, N) = 2.0f;
    hkl = {{1, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {-1, 1, 1, 1}, {1, 1, 1, 2}, {2, 0, 1, 1}};
  }
  ~Profile_Job() {
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
    tables::Phase_Line_Tables(P) = {};
    tables::Phase_Line_Tables(P, N) = {};
  }
  static void set(int slot, float v) { tables::Phase_Parameters.Value(P, slot, N) = v; }
  static float sq001() { return tables::Phase_Parameters.Value(P, 8, N); }

  // YC + background and DERIV at every point.
  void compute(std::vector<float>& y, std::vector<std::vector<float>>* d, int npar) {
    auto& R = dimensions::Refinement_Arrays;
    auto& pat = tables::Pattern_Tables(N);
    tables::Job_Controls.Number_Of_Refined_Parameters = npar;
    tables::Job_Controls.Current_Cycle += 1;  // a new pass
    const int nref = static_cast<int>(hkl.size());
    for (int k = 1; k <= nref; ++k) {
      R.IREFS(k, N) = code(hkl[k - 1][0], hkl[k - 1][1], hkl[k - 1][2], hkl[k - 1][3]);
      R.FF(k, N) = 1000.0f * static_cast<float>(k);
      R.REFS(k, 3, N) = 1.0f;
    }
    cycle::Calc_Background(N);
    bool ng = false, nl = false;
    for (int k = 1; k <= nref; ++k) cycle::Calc_Reflections_General(k, N, ng, nl);
    y.assign(Npts, 0.0f);
    if (d) d->assign(static_cast<std::size_t>(npar), std::vector<float>(Npts, 0.0f));
    pat.Point_First_Refl = nref > 0 ? 1 : 0;
    pat.Point_Last_Refl = nref;
    for (int i = 1; i <= Npts; ++i) {
      int ii = i;
      if (excluded && excluded(R.TXV(i, N))) continue;
      cycle::Calc_Profile_Sum_General(ii, N, R.TXV(i, N));
      y[static_cast<std::size_t>(i - 1)] = R.YC(i, N) + cycle::Get_Background_Point(i, N);
      if (d)
        for (int q = 1; q <= npar; ++q) (*d)[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(i - 1)] = R.DERIV(q);
    }
  }

  float& value(const Par& p, int slot) {
    if (p.atom != 0) return tables::Atom_Tables(p.atom).Value[static_cast<std::size_t>(slot)];
    return p.global ? tables::Global_Parameters.Value(slot, N) : tables::Phase_Parameters.Value(P, slot, N);
  }

  // Checks every parameter of `pars`; `tol` of the largest |dy/dp|.
  void check(const std::string& what, const std::vector<Par>& pars, float tol = 1e-3f) {
    auto& PP = tables::Phase_Parameters;
    auto& GP = tables::Global_Parameters;
    for (int s = 1; s <= 120; ++s) PP.Number(P, s, N) = 0;
    for (int s = 1; s <= 40; ++s) GP.Number(s, N) = 0;
    for (int a = 1; a <= tables::Phase_Tables(P).Nat; ++a) tables::Atom_Tables(a).Number = {};
    const int npar = static_cast<int>(pars.size());
    for (int q = 0; q < npar; ++q) {
      const Par& p = pars[static_cast<std::size_t>(q)];
      for (auto [slot, m] : p.slots) {
        if (p.atom != 0) {
          tables::Atom_Tables(p.atom).Number[static_cast<std::size_t>(slot)] = q + 1;
          tables::Atom_Tables(p.atom).Code[static_cast<std::size_t>(slot)] = m;
          continue;
        }
        (p.global ? GP.Number(slot, N) : PP.Number(P, slot, N)) = q + 1;
        (p.global ? GP.Code(slot, N) : PP.Code(P, slot, N)) = m;
      }
    }
    std::vector<float> y0, up, down;
    std::vector<std::vector<float>> d;
    compute(y0, &d, npar);
    const bool asym = tables::Pattern_Tables(N).AsyLim > 0.0f;
    for (int q = 0; q < npar; ++q) {
      const Par& p = pars[static_cast<std::size_t>(q)];
      float scale = 0.0f, ymax = 0.0f, dmax = 0.0f;
      for (auto [slot, m] : p.slots) scale = std::max(scale, std::fabs(value(p, slot)));
      for (int i = 0; i < Npts; ++i) {
        ymax = std::max(ymax, std::fabs(y0[static_cast<std::size_t>(i)]));
        dmax = std::max(dmax, std::fabs(d[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)]));
      }
      // A step that moves the pattern by about 2e-4 of its largest value
      // (1e-2 for positions, whose single-precision resolution near 50
      // degrees is 4e-6): large against the rounding, small against the
      // curvature.
      float delta = 1e-3f * std::max(scale, 0.01f);
      if (dmax > 0.0f) delta = (p.position ? 1e-2f : 2e-4f) * ymax / dmax;
      // Central differences at delta and 2 delta, extrapolated (Richardson):
      // the error of order delta^2 cancels.
      auto central = [&](float h, std::vector<float>& out) {
        for (auto [slot, m] : p.slots) value(p, slot) += m * h;
        compute(up, nullptr, 0);
        for (auto [slot, m] : p.slots) value(p, slot) -= 2 * m * h;
        compute(down, nullptr, 0);
        for (auto [slot, m] : p.slots) value(p, slot) += m * h;
        out.resize(Npts);
        for (int i = 0; i < Npts; ++i)
          out[static_cast<std::size_t>(i)] = (up[static_cast<std::size_t>(i)] - down[static_cast<std::size_t>(i)]) / (2 * h);
      };
      std::vector<float> f1, f2, fd(Npts);
      central(delta, f1);
      central(2 * delta, f2);
      float big = 0.0f;
      for (int i = 0; i < Npts; ++i) {
        fd[static_cast<std::size_t>(i)] = (4 * f1[static_cast<std::size_t>(i)] - f2[static_cast<std::size_t>(i)]) / 3;
        big = std::max(big, std::fabs(fd[static_cast<std::size_t>(i)]));
      }
      int bad = 0;
      const auto& R = dimensions::Refinement_Arrays;
      for (int i = 0; i < Npts; ++i) {
        const float x = R.TXV(i + 1, N);
        // Positions: the step moves a peak by about 4e-3 degrees, which
        // single precision near 50 degrees resolves to 1e-3 of the slope;
        // the quotient of a steep flank to 6e-3 of the largest value.
        float t = std::max(p.position ? 6e-3f : tol, p.tol);
        if (asym && p.position) {
          if (x < 20.0f) continue;
          t = std::max(t, 3e-3f);
        }
        const float a = d[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)], b = fd[static_cast<std::size_t>(i)];
        if (std::fabs(a - b) > t * big + 1e-6f && ++bad <= 2)
          ADD_FAILURE() << what << ": " << p.name << " at 2theta " << x << ": DERIV " << a << ", difference " << b
                        << " (largest " << big << ")";
      }
    }
  }
};

Par ph(std::string n, int slot, bool position = false) { return {std::move(n), {{slot, 1.0f}}, false, position}; }
Par gl(std::string n, int slot, bool position = false) { return {std::move(n), {{slot, 1.0f}}, true, position}; }

void shape_values(int npr) {
  auto set = Profile_Job::set;
  set(3, 0.02f);   // U
  set(4, -0.01f);  // V
  set(5, 0.03f);   // W
  set(34, 0.002f);  // GauSiz
  set(15, npr == 7 ? 0.02f : (npr == 4 ? 0.1f : 0.001f));  // X
  set(16, npr == 7 ? 0.03f : (npr == 4 ? 0.15f : 0.002f));  // Y
  set(17, npr == 6 ? 2.45f : 0.4f);  // Shape1
  set(33, npr == 7 ? 0.3f : 0.002f);  // LorStr
  set(41, npr == 11 ? 0.002f : 0.02f);  // S_L
  set(42, npr == 11 ? 0.003f : 0.015f);  // D_L
  set(46, 0.025f);
  set(47, -0.008f);
  set(48, 0.035f);
  set(49, 0.5f);
  set(50, 0.002f);
  set(14, 0.03f);  // Asy1..4
  set(35, 0.01f);
  set(36, 0.02f);
  set(37, 0.005f);
}

TEST(ProfileGeneral, WidthShapeAndAsymmetryDerivativesOfEveryProfile) {
  for (int npr : {4, 5, 6, 7, 11, 12}) {
    for (float asylim : {0.0f, 40.0f}) {
      Profile_Job job;
      tables::Phase_Pattern_Tables(P, N).Npr = npr;
      tables::Pattern_Tables(N).AsyLim = asylim;  // 40: no peak at the limit
      shape_values(npr);
      // Strain family B, cubic code (S_400, S_220), and an isotropic size.
      tables::Phase_Tables(P).Str = 1;
      tables::Phase_Line_Tables(P).Strain_Model = 14;
      tables::Phase_Line_Tables(P).Size_Model = 40;
      job.set(18, 0.5f);
      job.set(19, 0.2f);
      job.set(51, 0.05f);
      std::vector<Par> pars = {ph("Scale", 1), ph("U", 3), ph("V", 4), ph("W", 5), ph("GauSiz", 34),
                               ph("S_400", 18), ph("S_220", 19)};
      if (npr != 11) pars.push_back(ph("X", 15));
      if (npr == 4 || npr == 6 || npr == 7) pars.push_back(ph("Y", 16));
      if (npr != 7) pars.push_back(ph("Shape1", 17));
      if (npr == 5 || npr == 7 || npr == 12) pars.push_back(ph("LorStr", 33));
      if (npr == 7) pars.push_back(ph("Size", 51));
      if (npr == 4 || npr == 11 || ((npr == 7 || npr == 12) && asylim > 0)) {
        pars.push_back(ph("S_L", 41));
        pars.push_back(ph("D_L", 42));
      }
      if (npr == 11)
        for (auto [n, s] : std::vector<std::pair<const char*, int>>{{"Ur", 46}, {"Vr", 47}, {"Wr", 48}, {"Etar0", 49}, {"Xr", 50}})
          pars.push_back(ph(n, s));
      if (asylim > 0)
        for (auto [n, s] : std::vector<std::pair<const char*, int>>{{"Asy1", 14}, {"Asy2", 35}, {"Asy3", 36}, {"Asy4", 37}})
          pars.push_back(ph(n, s));
      const std::string what = "profile " + std::to_string(npr) + (asylim > 0 ? " asymmetric" : "");
      // The Pearson VII exponent reaches the value through the linear
      // interpolation of the gamma-ratio table and the derivative through
      // its tabulated slope: they differ by up to a few per cent.
      if (npr == 6)
        for (auto& p : pars)
          if (p.name == "X" || p.name == "Y" || p.name == "Shape1") p.tol = 5e-2f;
      // The axial-asymmetry peak gives its width derivatives to 3e-3.
      if ((npr == 7 || npr == 12) && asylim > 0)
        for (auto& p : pars) p.tol = 3e-3f;
      job.check(what, pars);
      // One parameter on two slots with multipliers 1 and -0.5.
      Par uw{"U and W", {{3, 1.0f}, {5, -0.5f}}, false};
      if ((npr == 7 || npr == 12) && asylim > 0) uw.tol = 3e-3f;
      job.check(what, {uw});
    }
  }
}

TEST(ProfileGeneral, PositionAndCellDerivativesOfEveryProfile) {
  for (int npr : {4, 5, 6, 7, 11, 12}) {
    for (float asylim : {0.0f, 40.0f}) {
      Profile_Job job;
      tables::Phase_Pattern_Tables(P, N).Npr = npr;
      tables::Phase_Pattern_Tables(P, N).Ph_Shift = 1;
      tables::Pattern_Tables(N).AsyLim = asylim;  // 40: no peak at the limit
      shape_values(npr);
      // Widths that do not move with the angle.
      for (int s : {3, 4, 34, 15, 16, 46, 47, 50, 33}) job.set(s, 0.0f);
      if (npr == 7) job.set(16, 0.0f);
      if (npr == 11) {
        job.set(41, 0.0f);
        job.set(42, 0.0f);
      }
      std::vector<Par> pars;
      for (int s = 6; s <= 11; ++s) pars.push_back(ph("cell " + std::to_string(s - 5), s, true));
      pars.push_back(gl("Zero", 1, true));
      pars.push_back(gl("SyCos", 2, true));
      pars.push_back(gl("SySin", 3, true));
      pars.push_back(ph("Zero_ph", 95, true));
      pars.push_back(ph("SyCos_ph", 96, true));
      pars.push_back(ph("SySin_ph", 97, true));
      // Profile 4: the split and the side weights follow tan(theta), which
      // the position entries leave out.
      if (npr == 4)
        for (auto& p : pars) p.tol = 6e-3f;
      job.check("positions, profile " + std::to_string(npr) + (asylim > 0 ? " asymmetric" : ""), pars);
    }
  }
}


// Rutile (P 42/m n m, neutron lengths) with anisotropic Ti and O: every beta
// slot through the nuclear kernel, the intensity correction and the point
// sum, alone and tied as the site symmetry ties them (beta22 = beta11), one
// with a negative multiplier; one reflection of the second wavelength.
TEST(ProfileGeneral, BetaDerivativesThroughTheNuclearKernel) {
  Profile_Job job;
  auto& pat = tables::Pattern_Tables(N);
  pat.Ratio = 0.5f;
  auto& phase = tables::Phase_Tables(P);
  phase.Jbt = 0;
  symmetry::Set_SpaceGroup("P 42/m n m", phase.Space_Group);
  ASSERT_EQ(phase.Space_Group.Num_Reduced_Ops, 8);
  phase.Nat = 2;
  auto& sym = tables::Phase_Symmetry_Tables(P);
  sym.Nsym = phase.Space_Group.Num_Reduced_Ops;
  sym.Cen = phase.Space_Group.Centrosymmetry == 2 ? 2 : 1;
  tables::Phase_Pattern_Tables(P, N).Npr = 5;
  shape_values(5);
  const float a = 4.5937f, c = 2.9587f;
  job.set(6, 1 / (a * a));
  job.set(7, 1 / (a * a));
  job.set(8, 1 / (c * c));
  job.set(10, 0.0f);
  // Peaks far above the background, so that a beta's step moves the pattern
  // well above the rounding of single precision.
  job.set(1, 100.0f);
  tables::Global_Parameters.Value(14, N) = tables::Global_Parameters.Value(15, N) = 0.0f;
  job.hkl = {{1, 1, 0, 1}, {1, 0, 1, 1}, {2, 0, 0, 1}, {1, 1, 1, 1}, {2, 1, 1, 2}, {2, 2, 0, 1}, {3, 1, 0, 1},
             {1, 1, 2, 1}, {3, 0, 1, 1}};
  auto& st = tables::Scattering_Tables;
  st.Species_Count[N] = 2;
  const struct {
    const char* label;
    float x, occ, length;
    std::array<float, 6> beta;
  } atoms[] = {{"Ti", 0.0f, 0.125f, -0.3438f, {0.0060f, 0.0060f, 0.0100f, -0.0008f, 0.0f, 0.0f}},
               {"O", 0.3048f, 0.25f, 0.5803f, {0.0065f, 0.0065f, 0.0113f, -0.0023f, 0.0f, 0.0f}}};
  for (int k = 1; k <= 2; ++k) {
    const auto& s = atoms[k - 1];
    auto& e = st(k, N);
    e = tables::Scattering_Entry{};
    e.Coeff[9] = s.length;
    st.Atom_Species(k, N) = k;
    auto& at = tables::Atom_Tables(k);
    at = tables::Atom_Entry{};
    at.Label = s.label;
    at.Value[1] = at.Value[2] = s.x;
    at.Value[5] = s.occ;
    for (int i = 0; i < 6; ++i) at.Value[static_cast<std::size_t>(13 + i)] = s.beta[static_cast<std::size_t>(i)];
    at.N_t = 2;
  }
  auto beta = [](std::string n, int atom, std::vector<std::pair<int, float>> slots) {
    Par p{std::move(n), std::move(slots)};
    p.atom = atom;
    return p;
  };
  std::vector<Par> pars = {beta("beta11 = beta22 Ti", 1, {{13, 1.0f}, {14, 1.0f}}), beta("beta33 Ti", 1, {{15, 1.0f}}),
                           beta("beta12 Ti", 1, {{16, 1.0f}})};
  for (int s = 13; s <= 18; ++s) pars.push_back(beta("beta slot " + std::to_string(s) + " O", 2, {{s, s == 16 ? -0.5f : 1.0f}}));
  job.check("betas", pars);
}

// A rigid group of four atoms (P 21 21 21, Cartesian offsets) through the
// kernel registered for Jbt 4: its orientation angles, its centre and one
// atom's offset reach DERIV through the intensity and the point sum.
TEST(ProfileGeneral, RigidBodyDerivativesThroughTheRegisteredKernel) {
  Profile_Job job;
  cycle::Register_Structure_Kernel(4, structure_factors::Rigid_Body_Phase_Kernel);
  auto& phase = tables::Phase_Tables(P);
  phase.Jbt = 4;
  symmetry::Set_SpaceGroup("P 21 21 21", phase.Space_Group);
  ASSERT_EQ(phase.Space_Group.Num_Reduced_Ops, 4);
  phase.Nat = 4;
  phase.Atom_Term_Level = 1;
  auto& sym = tables::Phase_Symmetry_Tables(P);
  sym.Nsym = 4;
  sym.Cen = 1;
  sym.Multiplicity_Real = 1.0f;
  sym.Multiplicity_Int = 1;
  tables::Phase_Pattern_Tables(P, N).Npr = 5;
  shape_values(5);
  const float a = 6.0f, b = 7.0f, c = 8.0f;
  job.set(6, 1 / (a * a));
  job.set(7, 1 / (b * b));
  job.set(8, 1 / (c * c));
  job.set(10, 0.0f);
  job.set(1, 1.0f);
  auto& pm = tables::Phase_Matrix_Tables[P];
  pm = {};
  const float L[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    pm.Cr_Orth[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = L[i];
    pm.Orth_Cr[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1 / L[i];
  }
  tables::Global_Parameters.Value(14, N) = tables::Global_Parameters.Value(15, N) = 0.0f;
  job.hkl = {{1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {2, 1, 0, 1}, {1, 2, 1, 2}, {0, 2, 2, 1},
             {2, 1, 1, 1}, {1, 1, 2, 1}};
  auto& st = tables::Scattering_Tables;
  st.Species_Count[N] = 1;
  st(1, N) = tables::Scattering_Entry{};
  st(1, N).Coeff[9] = 0.6646f;
  const float deg = 0.017453292f;
  const struct {
    const char* label;
    float r[3];
  } atoms[] = {{"C1", {0.1f, -0.2f, 0.15f}}, {"C2", {1.5f, 0.0f, 0.0f}}, {"C3", {0.0f, 1.4f, 0.0f}}, {"C4", {0.0f, 0.0f, 1.3f}}};
  for (int k = 1; k <= 4; ++k) {
    st.Atom_Species(k, N) = 1;
    auto& at = tables::Atom_Tables(k);
    at = tables::Atom_Entry{};
    at.Label = atoms[k - 1].label;
    at.Typ = "C";
    at.Mag = 1;  // Cartesian offsets
    at.Vek = 1;
    at.Value[4] = 0.8f;
    at.Value[5] = 1.0f;
    for (int i = 0; i < 3; ++i) at.Value[static_cast<std::size_t>(9 + i)] = atoms[k - 1].r[i];
  }
  auto& head = tables::Atom_Tables(1);
  head.Value[6] = 1.0f;
  head.Value[7] = 30 * deg;
  head.Value[8] = 40 * deg;
  head.Value[12] = 0.25f;
  head.Value[13] = 0.30f;
  head.Value[14] = 0.35f;
  head.Value[15] = 20 * deg;
  structure_factors::Reset_Rigid_Body_Tables();
  // The group is expanded to positions in single precision, so the
  // differences of the largest peak carry about 1e-3 of rounding; the
  // kernel's own derivatives are checked in double with the structure
  // factors.
  auto slot = [](std::string n, int atom, int s) {
    Par p{std::move(n), {{s, 1.0f}}};
    p.atom = atom;
    p.tol = 3e-3f;
    return p;
  };
  job.check("rigid body", {slot("THETA", 1, 7), slot("PHI", 1, 8), slot("CHI", 1, 15), slot("X0", 1, 12),
                           slot("Z0", 1, 14), slot("xc C2", 2, 9), slot("zc C4", 4, 11), slot("Biso C3", 3, 4)});
  cycle::Register_Structure_Kernel(4, nullptr);
  structure_factors::Reset_Rigid_Body_Tables();
}

TEST(ProfileGeneral, MicrostructureCorrectionAndSpecialReflectionDerivatives) {
  for (int npr : {5, 7}) {
    Profile_Job job;
    tables::Phase_Pattern_Tables(P, N).Npr = npr;
    shape_values(npr);
    auto& line = tables::Phase_Line_Tables(P);
    auto& phase = tables::Phase_Tables(P);
    const std::string what = "profile " + std::to_string(npr);
    tables::Phase_Line_Tables(P, N).Pattern_Cell = {4.1f, 5.3f, 6.2f, 90.0f, 100.0f, 90.0f};
    // Strain: one model of each family (A: model 2; C: code 14; D: Str 2).
    struct S { int str, model; } strains[] = {{0, 2}, {4, 14}, {2, 0}};
    const float values[3][10] = {{15, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                 {10, 3, 2, 1, 0, 0, 0, 0, 0, 0},
                                 {60, 70, 80, 20, 10, 20, 30, 5, 15, 25}};
    int which = 0;
    for (auto st : strains) {
      phase.Str = st.str;
      line.Strain_Model = st.model;
      for (int s = 18; s <= 27; ++s) job.set(s, values[which][s - 18]);
      ++which;
      job.check(what + " strain Str " + std::to_string(st.str),
                st.str == 0 ? std::vector<Par>{ph("P1", 18)} : std::vector<Par>{ph("P1", 18), ph("P2", 19), ph("P3", 20), ph("P5", 22)});
    }
    phase.Str = 0;
    line.Strain_Model = 0;
    // Size (profile 7): a class model, a condition row, a harmonic code.
    if (npr == 7) {
      for (int model : {12, -2, 17}) {
        line.Size_Model = model;
        line.Size_Conditions[1] = {{0, 0, 0}, {0, 1, 0, 2, 1}};
        line.Size_Conditions[2] = {{0, 0, 0}, {1, 0, 0, 0, 1}};
        for (int s = 51; s <= 55; ++s) job.set(s, 0.04f + 0.01f * (s - 51));
        job.check(what + " size " + std::to_string(model), {ph("W1", 51), ph("W2", 52), ph("W3", 53)});
      }
      line.Size_Model = 0;
    }
    // Shifts: a Laue form and a condition row.
    phase.Sol = 1;
    line.ModS = 103;
    job.set(64, 0.02f);
    job.set(65, -0.01f);
    job.set(70, 0.001f);
    job.check(what + " shift 103", {ph("D2_200", 64, true), ph("D2_020", 65, true), ph("Y1K_400", 70, true)});
    line.ModS = -2;
    line.Shift_Conditions[1] = {1, 0, 0, 2, 1};
    line.Shift_Conditions[2] = {0, 1, 0, 0, 1};
    job.check(what + " shift rows", {ph("row 1", 64, true), ph("row 2", 65, true)});
    line.ModS = 0;
    phase.Sol = 0;
    // Preferred orientation, the overall B, microabsorption and Ratio.
    auto& pat = tables::Pattern_Tables(N);
    pat.MORE = 1;
    tables::Global_Parameters.Value(10, N) = 0.05f;
    tables::Global_Parameters.Value(11, N) = 0.3f;
    tables::Global_Parameters.Value(12, N) = 0.2f;
    tables::Global_Parameters.Value(13, N) = 0.5f;
    tables::Phase_Pattern_Tables(P, N).Pr = {0, 0, 1};
    tables::Phase_Line_Tables(P, N).Pref_Length2 = job.sq001();
    job.set(2, 0.6f);
    job.set(12, 0.8f);
    job.set(13, 0.1f);
    for (int nor : {0, 1}) {
      pat.Nor = nor;
      job.check(what + " corrections Nor " + std::to_string(nor),
                {ph("Bov", 2), ph("G1", 12), ph("G2", 13), gl("P0", 10), gl("Cp", 11), gl("Tau", 12), gl("Ratio", 13)});
    }
    pat.Nor = 0;
    job.set(12, 0.0f);
    job.set(13, 0.0f);
    // The individual parameters of a special reflection: outside profile 7
    // DHLo, DUS1 and DYG2 move nothing and get no derivative.
    auto& R = dimensions::Refinement_Arrays;
    R.SPEC_REF(4, N) = 1;
    phase.Special_Reflection_Base = 97;
    R.ICOD(4, N) = 98;  // the number of its first parameter
    for (int s = 98; s <= 102; ++s) job.set(s, 0.003f + 0.001f * (s - 98));
    job.check(what + " special reflection",
              {ph("DHG2", 98), ph("DHLo", 99), ph("Shft", 100, true), ph("DUS1", 101), ph("DYG2", 102)});
    if (npr != 7) {
      // Their derivatives are zero, not merely small.
      tables::Job_Controls.Number_Of_Refined_Parameters = 0;
    }
  }
}

TEST(ProfileGeneral, BackgroundDerivativesOfEveryModel) {
  Profile_Job job;
  job.hkl.clear();
  auto& pat = tables::Pattern_Tables(N);
  auto& G = tables::Global_Parameters;
  // Interpolated refined points, with an excluded region that hides two.
  pat.Background_Refined = true;
  pat.Nba = 6;
  const float pos[] = {0, 15, 20, 24, 28, 45, 70};
  for (int m = 1; m <= 6; ++m) {
    pat.Background_Position[m] = pos[m];
    G.Value(13 + m, N) = 100.0f + 7.0f * m;
  }
  job.excluded = [](float x) { return x > 18.0f && x < 30.0f; };
  std::vector<Par> heights;
  for (int m = 1; m <= 6; ++m) heights.push_back(gl("H" + std::to_string(m), 13 + m));
  job.check("interpolated points", heights);
  job.excluded = nullptr;
  pat.Background_Refined = false;
  // Polynomial, Chebyshev, Fourier, amorphous terms.
  struct M { int nba, sign; const char* name; int count; } models[] = {
      {0, 1, "polynomial", 12}, {5, -1, "Chebyshev", 10}, {4, -1, "Fourier", 10}, {1, -1, "amorphous", 12}};
  for (const auto& m : models) {
    pat.Nba = m.nba;
    pat.Background_Sign = m.sign;
    for (int k = 14; k <= 37; ++k) G.Value(k, N) = 1.0f + 0.1f * (k - 14);
    G.Value(14, N) = 100.0f;
    for (int k = 32; k <= 37; ++k) G.Value(k, N) = 2.0f + 0.5f * (k - 32);  // amorphous distances
    std::vector<Par> ps;
    const int first = m.nba == 1 ? 26 : 14;
    for (int k = 0; k < m.count; ++k) ps.push_back(gl("item " + std::to_string(first + k), first + k));
    job.check(m.name, ps);
  }
  // A background given as points: items 14 to 17 transform it; the last
  // point takes the slope of the interval before it.
  pat.Nba = 1;
  pat.Background_Sign = 1;
  pat.Bkg_Analytic = false;
  pat.Bkg_Points_Plain = true;
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= Npts; ++i) R.BK(i, N) = 50.0f + 10.0f * std::sin(0.05f * static_cast<float>(i));
  G.Value(14, N) = 1.2f;
  G.Value(15, N) = 3.0f;
  G.Value(16, N) = 0.001f;
  G.Value(17, N) = 0.01f;
  job.check("point list", {gl("scale", 14), gl("offset", 15), gl("x scale", 16), gl("x shift", 17)}, 2e-3f);
}

TEST(ProfileGeneral, WeightsOfEverySchemeAtAPoint) {
  Profile_Job job;
  job.hkl.clear();
  auto& pat = tables::Pattern_Tables(N);
  auto& R = dimensions::Refinement_Arrays;
  auto& G = tables::Global_Parameters;
  G.Value(14, N) = 20.0f;
  G.Value(15, N) = 0.0f;
  G.Number(14, N) = 1;
  G.Code(14, N) = 1.0f;
  tables::Job_Controls.Number_Of_Refined_Parameters = 1;
  pat.Count_Normalisation = 1.5f;
  auto& c = R.WGHT(N).field;
  c = {0, 0.1f, 0.5f, 0, 2.0f, 0, 0.25f};
  auto weight = [&](int iwg, float b, int iww) {
    pat.Iwg = iwg;
    G.Value(14, N) = b;
    R.Y(1, N) = 50.0f;
    R.VAR(1, N) = 40.0f;
    R.IWW(1, N) = iww;
    R.VX(1) = 0;
    R.RJAC(1, 1) = 0;
    cycle::Calc_Background(N);
    pat.Point_First_Refl = pat.Point_Last_Refl = 0;
    int i = 1;
    cycle::Calc_Profile_Sum_General(i, N, R.TXV(1, N));
    return R.RJAC(1, 1);  // DERIV = 1: w W_PAT
  };
  EXPECT_FLOAT_EQ(weight(0, 20, 1), 1.0f / 40);
  EXPECT_FLOAT_EQ(weight(1, 20, 2), 1.0f / 15);
  EXPECT_FLOAT_EQ(weight(2, 20, 1), 1.0f / 76);
  EXPECT_FLOAT_EQ(weight(3, 20, 1), 1.0f / 63.3125f);
  // Iwg 1 where the calculated intensity is 0: the variance of one count.
  EXPECT_FLOAT_EQ(weight(1, 0, 2), 2.0f / 1.5f);
  EXPECT_TRUE(std::isfinite(R.VX(1)));
  EXPECT_THROW(weight(1, 20, 0), Stopped);
}

TEST(ProfileGeneral, ReflectionEdgeCases) {
  Profile_Job job;
  auto& R = dimensions::Refinement_Arrays;
  tables::Phase_Pattern_Tables(P, N).Npr = 5;
  shape_values(5);
  bool g = false, l = false;
  // Phase 16, stored with a negative code, decodes to phase 16.
  const int c16 = -code(1, 2, 3, 1, 8);
  const auto rc = reflections::Decode_Reflection_Code(c16);
  EXPECT_EQ(rc.phase, 16);
  EXPECT_EQ(rc.h, 1);
  EXPECT_EQ(rc.l, 3);
  // A phase not in the pattern leaves every output untouched.
  R.IREFS(1, N) = code(1, 0, 0);
  R.REFS(1, 2, N) = -7.0f;
  tables::Phase_Pattern_Tables(P, N).Contribution = 0;
  cycle::Calc_Reflections_General(1, N, g, l);
  EXPECT_EQ(R.REFS(1, 2, N), -7.0f);
  tables::Phase_Pattern_Tables(P, N).Contribution = 1;
  // A negative squared Gaussian width: 1.0e-10, the flag and the line.
  job.set(3, 0.0f);
  job.set(4, 0.0f);
  job.set(5, -0.001f);
  job.set(34, 0.0f);
  ASSERT_EQ(runtime::Open_Unit(7, ::testing::TempDir() + "qv_cwp_width.out", {runtime::File_Status::Replace, runtime::File_Action::Write}),
            runtime::Io_Ok);
  cycle::Calc_Reflections_General(1, N, g, l);
  runtime::Close_Unit(7);
  EXPECT_TRUE(g);
  EXPECT_FLOAT_EQ(R.HALFG(1, N), 1.0e-10f);
  EXPECT_FLOAT_EQ(R.REFS(1, 1, N), 1.0e-10f);
  std::FILE* f = std::fopen((::testing::TempDir() + "qv_cwp_width.out").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[200] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
  EXPECT_EQ(std::string(line).substr(0, 80),
            std::string(" => Square of FWHM(G) < 0 at 2theta:   22.007 for phase no.    1 -> Fixing to HG=1.0e-10").substr(0, 80));
  // A phase type without a kernel is refused with its Jbt named.
  tables::Phase_Tables(P).Jbt = 7;
  std::string why;
  EXPECT_FALSE(cycle::Check_General_Mode_Phases(N, why));
  EXPECT_EQ(why, " => Phase  1: Jbt = 7 has no structure-factor kernel in this program; pattern  1");
  EXPECT_THROW(cycle::Calc_Reflections_General(1, N, g, l), Stopped);
  tables::Phase_Tables(P).Jbt = -3;
  EXPECT_TRUE(cycle::Check_General_Mode_Phases(N, why));
}

}  // namespace

// The reflection lists store in ICOD the number of the first of a special
// reflection's five parameters (5 (k - 1) + 1 past the phase's base for its
// k-th special reflection); every profile routine reads the block from there.
TEST(ProfileGeneral, SpecialBlockIsTheSlotBeforeTheFirstParameter) {
  tables::Reset_Job_Data();
  auto& R = dimensions::Refinement_Arrays;
  R.SPEC_REF.allocate({4, 1});
  R.ICOD.allocate({4, 1});
  auto& phase = tables::Phase_Tables(1);
  struct Case {
    int base, icod, spec, block;
  } cases[] = {
      {97, 98, -1, 97},                                          // first special reflection
      {97, 108, -1, 107},                                        // third
      {120, 126, 1, 125},                                        // second, past further parameters
      {97, 98, 0, 0},                                            // not special
      {97, 0, -1, 0},                                            // no code
      {97, 50, -1, 0},                                           // before the phase's block
      {97, tables::Chiral_Fraction_Slot - 4, -1, 0},             // would reach the chiral slot
  };
  for (const auto& c : cases) {
    phase.Special_Reflection_Base = c.base;
    R.SPEC_REF(2, 1) = c.spec;
    R.ICOD(2, 1) = c.icod;
    EXPECT_EQ(cycle::Special_Block(2, 1, 1), c.block) << c.base << " " << c.icod;
  }
  R.SPEC_REF.free();
  R.ICOD.free();
  tables::Reset_Job_Data();
}
