// Time-of-flight (profiles 7, 9, 10, 13) and energy-dispersive (profiles 5
// and 7) patterns: DERIV at every point against a central difference of
// YC + background with respect to each refined parameter (every slot moved
// by its multiplier), on a small in-memory job of one phase and five
// reflections; the fix-ups and the cases of the reflection routines; the
// shared end of the point (weights, background across an excluded region).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture.h"
#include "platform/runtime/stop.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/ed_profile.h"
#include "refinement/cycle/point_end.h"
#include "refinement/cycle/tof_profile.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

constexpr int N = 1, P = 1;
constexpr int Npts = 300;

struct Stopped {};

int code(int h, int k, int l, int nu = 1, int phase = 1) {
  const int pp = phase > 8 ? phase - 8 : phase;
  const int v = (((nu + 8 * pp) * 256 + (h + 128)) * 256 + (k + 128)) * 256 + (l + 128);
  return phase > 8 ? -v : v;
}

struct Par {
  std::string name;
  std::vector<std::pair<int, float>> slots;
  bool global = false;
  float tol = 0.0f;   // a tolerance of its own, when larger
  float step = 0.0f;  // a step of its own (linear parameters near a clip)
};
Par ph(std::string n, int slot, float tol = 0.0f) { return {std::move(n), {{slot, 1.0f}}, false, tol}; }
Par gl(std::string n, int slot, float tol = 0.0f) { return {std::move(n), {{slot, 1.0f}}, true, tol}; }

// Positions near 6500 microseconds (or 20 keV) are resolved in single
// precision to about 4e-4 microseconds (2e-6 keV), which a step of a
// fraction of the peak width turns into some 1e-3 of the difference: the
// position-type parameters are held to 5e-3, as in the general mode.
constexpr float Pos_Tol = 5e-3f;
// The cell coefficients move the position only, as their stored entries
// say: the widths and exponential constants that follow d are left out
// (about 4 sigma/(d Dtt1) of the position term here); so does Dtt1 of an
// energy-dispersive pattern, whose widths follow E0 = Dtt1 s. CellExact
// shows the position terms alone at the position tolerance.
constexpr float Cell_Tol = 1.2e-2f;
// A propagation-vector component also moves the strain and size terms of
// its satellite, which its stored entry leaves out as well.
constexpr float Vector_Tol = 2.5e-2f;

enum class Kind { Tof, ED };

struct Job {
  Kind kind;
  std::vector<std::array<int, 3>> hkl = {{2, 1, 1}, {2, 2, 0}, {1, 1, 3}, {3, 1, 0}, {2, 2, 1}};
  std::vector<int> ihkl;  // per reflection, 0 plain
  explicit Job(Kind k, int npr) : kind(k) {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {Npts, 12, 60, 16, 1};
    dimensions::Allocate_Refinement_Arrays();
    run_services::Set_Message_Sink({[](std::string_view) {}, {}});
    runtime::Set_Exit_Handler([](int) { throw Stopped{}; });
    auto& pat = tables::Pattern_Tables(N);
    pat.Uni = k == Kind::Tof ? 1 : 2;
    pat.Job = 0;
    pat.Wdt = 400.0f;
    pat.Npts = Npts;
    pat.Nba = 0;
    pat.Bkpos = k == Kind::Tof ? 5000.0f : 30.0f;
    pat.Bkg_Analytic = true;
    pat.Yobs_Max = 1e9f;  // no background clipped
    tables::Control_File_Head.W_PAT[N] = 1.0f;
    tables::Job_Controls.Nph = 1;
    tables::Phase_Tables(P).Jbt = -3;  // intensities supplied
    auto& ppt = tables::Phase_Pattern_Tables(P, N);
    ppt.Contribution = 1;
    ppt.Npr = npr;
    // An orthorhombic metric with a monoclinic term (a 4.1, b 4.3, c 4.6).
    set(6, 1.0f / (4.1f * 4.1f));
    set(7, 1.0f / (4.3f * 4.3f));
    set(8, 1.0f / (4.6f * 4.6f));
    set(10, 0.004f);
    set(1, 0.01f);
    auto& G = tables::Global_Parameters;
    // A low background, so that single precision resolves the peaks.
    G.Value(14, N) = 0.2f;
    G.Value(15, N) = 0.05f;
    ihkl.assign(hkl.size(), 0);
    if (k == Kind::Tof) {
      G.Value(1, N) = 3.0f;      // Zero
      G.Value(2, N) = 5000.0f;   // Dtt1
      G.Value(3, N) = -2.0f;     // Dtt2
      G.Value(9, N) = 1.9f;      // 2 sin(theta) of the bank
      set(3, 0.4f);  // Sig-2
      set(4, 9.0f);  // Sig-1
      set(5, 1.5f);  // Sig-0
      set(34, 0.2f); // Z1
      set(46, 0.3f); // Gam-2
      set(47, 1.2f); // Gam-1
      set(48, 0.4f); // Gam-0
      set(49, 0.1f); // LStr
      set(33, 0.3f); // LorStr
      if (npr == 9) {
        set(14, 0.02f);  // alph0
        set(36, 0.2f);   // alph1
        set(35, 0.03f);  // beta0
        set(37, 0.01f);  // beta1
      } else if (npr == 10) {
        set(14, 4.0f);
        set(36, 1.0f);
        set(35, 20.0f);
        set(37, 5.0f);
        set(60, 6.0f);   // alph0t
        set(62, 0.5f);   // alph1t
        set(61, 25.0f);  // beta0t
        set(63, 1.0f);   // beta1t
        G.Value(4, N) = 5.0f;     // Zerot
        G.Value(5, N) = 4990.0f;  // Dtt1t
        G.Value(6, N) = 1.5f;     // Dtt2t
        G.Value(7, N) = 0.62f;    // x-cross (1/d)
        G.Value(8, N) = 12.0f;    // Width
      } else if (npr == 13) {
        set(14, 4.0f);
        set(36, 1.0f);
        set(35, 30.0f);
        set(37, 40.0f);  // kappa
      }
    } else {
      G.Value(1, N) = 0.05f;   // Zero
      G.Value(2, N) = 30.0f;   // Dtt1 (keV A)
      G.Value(3, N) = 0.1f;    // Dtt2
      set(3, 2.0e-4f);  // Sig-2
      set(4, 1.0e-3f);  // Sig-1
      set(5, 0.02f);    // Sig-0
      set(34, 0.004f);  // Z1
      if (npr == 7) {
        set(15, 0.002f);  // X
        set(16, 0.05f);   // Y
        set(33, 0.3f);    // LorStr
      } else {
        set(15, 0.004f);  // X: eta = X E + EtaPV
        set(17, 0.3f);    // EtaPV
      }
    }
    place_range();
  }
  ~Job() {
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
    tables::Phase_Line_Tables(P) = {};
    tables::IRF_Tables(N) = {};
    tables::Phase_Tables(P) = {};
  }
  static void set(int slot, float v) { tables::Phase_Parameters.Value(P, slot, N) = v; }
  static float& value(const Par& p, int slot) {
    return p.global ? tables::Global_Parameters.Value(slot, N) : tables::Phase_Parameters.Value(P, slot, N);
  }
  void effective() const {
    auto& pat = tables::Pattern_Tables(N);
    const auto& irf = tables::IRF_Tables(N);
    pat.Dtt1eff = tables::Global_Parameters.Value(2, N) + irf.Dtt1_i;
    pat.Dtt2eff = tables::Global_Parameters.Value(3, N) + irf.Dtt2_i;
  }
  // The points cover every peak with a margin.
  void place_range() {
    effective();
    const auto& pat = tables::Pattern_Tables(N);
    float lo = 1e30f, hi = -1e30f;
    for (std::size_t r = 0; r < hkl.size(); ++r) {
      float h[3] = {static_cast<float>(hkl[r][0]), static_cast<float>(hkl[r][1]), static_cast<float>(hkl[r][2])};
      if (ihkl[r] != 0)
        for (int j = 0; j < 3; ++j) h[j] += tables::Phase_Line_Tables(P).Vk[1][static_cast<std::size_t>(j)];
      const float A = 1.0f / (4.1f * 4.1f), B = 1.0f / (4.3f * 4.3f), C = 1.0f / (4.6f * 4.6f);
      const float q2 = A * h[0] * h[0] + B * h[1] * h[1] + C * h[2] * h[2] + 0.004f * h[0] * h[2];
      const float x = kind == Kind::Tof ? pat.Dtt1eff / std::sqrt(q2) : pat.Dtt1eff * std::sqrt(q2);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    const float margin = kind == Kind::Tof ? 90.0f : 1.5f;
    auto& p = tables::Pattern_Tables(N);
    p.Thmin = lo - margin;
    p.Thmax = hi + margin;
    p.Step = (p.Thmax - p.Thmin) / (Npts - 1);
    auto& R = dimensions::Refinement_Arrays;
    for (int i = 1; i <= Npts; ++i) {
      R.TXV(i, N) = p.Thmin + p.Step * static_cast<float>(i - 1);
      R.Y(i, N) = 0.0f;
      R.VAR(i, N) = 1.0f;
      R.IWW(i, N) = 1;
    }
  }

  void compute(std::vector<float>& y, std::vector<std::vector<float>>* d, int npar) {
    auto& R = dimensions::Refinement_Arrays;
    auto& pat = tables::Pattern_Tables(N);
    effective();
    tables::Job_Controls.Refined_Parameter_Count = npar;
    tables::Job_Controls.Current_Cycle += 1;
    const int nref = static_cast<int>(hkl.size());
    for (int k = 1; k <= nref; ++k) {
      R.IREFS(k, N) = code(hkl[k - 1][0], hkl[k - 1][1], hkl[k - 1][2]);
      R.IHKL(k, N) = ihkl[static_cast<std::size_t>(k - 1)];
      R.FF(k, N) = 1000.0f * static_cast<float>(k);
      R.REFS(k, 3, N) = 1.0f;
    }
    cycle::Calc_Background(N);
    bool ng = false, nl = false;
    for (int k = 1; k <= nref; ++k) {
      if (kind == Kind::Tof) {
        cycle::Calc_Reflections_Tof(k, N, ng, nl);
      } else {
        cycle::Calc_Reflections_ED(k, N, ng, nl);
      }
    }
    y.assign(Npts, 0.0f);
    if (d) d->assign(static_cast<std::size_t>(npar), std::vector<float>(Npts, 0.0f));
    pat.Point_First_Refl = 1;
    pat.Point_Last_Refl = nref;
    for (int i = 1; i <= Npts; ++i) {
      int ii = i;
      if (kind == Kind::Tof) {
        cycle::Calc_Profile_Sum_Tof(ii, N, R.TXV(i, N));
      } else {
        cycle::Calc_Profile_Sum_ED(ii, N, R.TXV(i, N));
      }
      y[static_cast<std::size_t>(i - 1)] = R.YC(i, N) + cycle::Get_Background_Point(i, N);
      if (d)
        for (int q = 1; q <= npar; ++q)
          (*d)[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(i - 1)] = R.DERIV(q);
    }
  }

  // Every parameter of `pars` against central differences (Richardson
  // extrapolated), within `tol` (or the parameter's own) of its largest
  // |dy/dp|.
  void check(const std::string& what, const std::vector<Par>& pars, float tol = 1e-3f) {
    auto& PP = tables::Phase_Parameters;
    auto& GP = tables::Global_Parameters;
    for (int s = 1; s <= 120; ++s) PP.Number(P, s, N) = 0;
    for (int s = 1; s <= 40; ++s) GP.Number(s, N) = 0;
    auto& line = tables::Phase_Line_Tables(P);
    for (auto& v : line.Vk_Number) v = {0, 0, 0};
    const int npar = static_cast<int>(pars.size());
    for (int q = 0; q < npar; ++q)
      for (auto [slot, m] : pars[static_cast<std::size_t>(q)].slots) {
        if (slot < 0) {  // a propagation-vector component: -(3 (v - 1) + j + 1)
          const int v = (-slot - 1) / 3 + 1, j = (-slot - 1) % 3;
          line.Vk_Number[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)] = q + 1;
          line.Vk_Code[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)] = m;
          continue;
        }
        (pars[static_cast<std::size_t>(q)].global ? GP.Number(slot, N) : PP.Number(P, slot, N)) = q + 1;
        (pars[static_cast<std::size_t>(q)].global ? GP.Code(slot, N) : PP.Code(P, slot, N)) = m;
      }
    std::vector<float> y0, up, down;
    std::vector<std::vector<float>> d;
    compute(y0, &d, npar);
    auto slot_value = [&](const Par& p, int slot) -> float& {
      if (slot < 0) {
        const int v = (-slot - 1) / 3 + 1, j = (-slot - 1) % 3;
        return line.Vk[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)];
      }
      return value(p, slot);
    };
    for (int q = 0; q < npar; ++q) {
      const Par& p = pars[static_cast<std::size_t>(q)];
      float ymax = 0.0f, dmax = 0.0f, scale = 0.0f;
      for (auto [slot, m] : p.slots) scale = std::max(scale, std::fabs(slot_value(p, slot)));
      for (int i = 0; i < Npts; ++i) {
        ymax = std::max(ymax, y0[static_cast<std::size_t>(i)]);
        dmax = std::max(dmax, std::fabs(d[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)]));
      }
      float delta = 1e-3f * std::max(scale, 0.01f);
      // Position-type parameters take a step that moves a peak by a good
      // fraction of a microsecond, far above the resolution of positions.
      if (dmax > 0.0f) delta = (p.tol >= Pos_Tol ? 3e-2f : 1e-3f) * ymax / dmax;
      if (p.step > 0.0f) delta = p.step;
      auto central = [&](float h, std::vector<float>& out) {
        for (auto [slot, m] : p.slots) slot_value(p, slot) += m * h;
        compute(up, nullptr, 0);
        for (auto [slot, m] : p.slots) slot_value(p, slot) -= 2 * m * h;
        compute(down, nullptr, 0);
        for (auto [slot, m] : p.slots) slot_value(p, slot) += m * h;
        out.resize(Npts);
        for (int i = 0; i < Npts; ++i)
          out[static_cast<std::size_t>(i)] =
              (up[static_cast<std::size_t>(i)] - down[static_cast<std::size_t>(i)]) / (2 * h);
      };
      // Two Richardson-extrapolated differences, at delta and delta / 4:
      // the larger step is limited by the curvature of narrow peaks, the
      // smaller one by the single-precision positions; each point passes
      // when either agrees.
      std::vector<float> f1, f2, fa(Npts), fb(Npts);
      central(delta, f1);
      central(2 * delta, f2);
      float big = 0.0f;
      for (int i = 0; i < Npts; ++i) {
        fa[static_cast<std::size_t>(i)] = (4 * f1[static_cast<std::size_t>(i)] - f2[static_cast<std::size_t>(i)]) / 3;
        big = std::max(big, std::fabs(fa[static_cast<std::size_t>(i)]));
      }
      central(0.25f * delta, f1);
      central(0.5f * delta, f2);
      for (int i = 0; i < Npts; ++i)
        fb[static_cast<std::size_t>(i)] = (4 * f1[static_cast<std::size_t>(i)] - f2[static_cast<std::size_t>(i)]) / 3;
      EXPECT_GT(big, 0.0f) << what << ": " << p.name << " moves nothing";
      int bad = 0;
      const float t = std::max(tol, p.tol);
      for (int i = 0; i < Npts; ++i) {
        const float a = d[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)];
        const float b = fa[static_cast<std::size_t>(i)], c = fb[static_cast<std::size_t>(i)];
        const float lim = t * big + 1e-6f;
        if (std::fabs(a - b) > lim && std::fabs(a - c) > lim && ++bad <= 2) {
          ADD_FAILURE() << what << ": " << p.name << " at x " << dimensions::Refinement_Arrays.TXV(i + 1, N)
                        << ": DERIV " << a << ", differences " << b << ", " << c << " (largest " << big << ")";
        }
      }
    }
  }
};


std::vector<Par> tof_common() {
  return {ph("Scale", 1),         gl("Zero", 1, Pos_Tol), gl("Dtt1", 2, Pos_Tol), ph("Sig-2", 3),
          ph("Sig-1", 4),         ph("Sig-0", 5),        ph("Z1", 34),           ph("Gam-2", 46),
          ph("Gam-1", 47),        ph("Gam-0", 48),       ph("LStr", 49),
          ph("Cell_A", 6, Cell_Tol), ph("Cell_B", 7, Cell_Tol), ph("Cell_C", 8, Cell_Tol),
          ph("Cell_E", 10, Cell_Tol)};
}

}  // namespace

TEST(TofProfiles, DerivativesProfile9) {
  Job job(Kind::Tof, 9);
  auto pars = tof_common();
  pars.push_back(gl("Dtt2", 3, Pos_Tol));
  for (auto p : {ph("alph0", 14), ph("alph1", 36), ph("beta0", 35), ph("beta1", 37)}) pars.push_back(p);
  job.check("profile 9", pars);
}

TEST(TofProfiles, DerivativesProfile10) {
  Job job(Kind::Tof, 10);
  auto pars = tof_common();
  for (auto p : {gl("Zerot", 4, Pos_Tol), gl("Dtt1t", 5, Pos_Tol), gl("Dtt2t", 6, Pos_Tol), ph("alph0", 14), ph("alph1", 36), ph("beta0", 35),
                 ph("beta1", 37), ph("alph0t", 60), ph("alph1t", 62), ph("beta0t", 61), ph("beta1t", 63)})
    pars.push_back(p);
  job.check("profile 10", pars);
}

TEST(TofProfiles, DerivativesProfile13) {
  Job job(Kind::Tof, 13);
  auto pars = tof_common();
  pars.push_back(gl("Dtt2", 3, Pos_Tol));
  for (auto p : {ph("alph0", 14), ph("alph1", 36), ph("beta0", 35), ph("Kappa", 37)}) pars.push_back(p);
  job.check("profile 13", pars);
}

TEST(TofProfiles, DerivativesProfile7) {
  Job job(Kind::Tof, 7);
  auto pars = tof_common();
  pars.push_back(gl("Dtt2", 3, Pos_Tol));
  job.check("profile 7", pars);
}

TEST(EdProfiles, DerivativesProfile5) {
  Job job(Kind::ED, 5);
  job.check("ED profile 5", {ph("Scale", 1), gl("Zero", 1, Pos_Tol), gl("Dtt1", 2, Cell_Tol), gl("Dtt2", 3, Pos_Tol), ph("Sig-2", 3),
                             ph("Sig-1", 4), ph("Sig-0", 5), ph("Z1", 34), ph("X", 15), ph("EtaPV", 17),
                             ph("Cell_A", 6, Cell_Tol), ph("Cell_B", 7, Cell_Tol), ph("Cell_C", 8, Cell_Tol),
                             ph("Cell_E", 10, Cell_Tol)});
}

TEST(EdProfiles, DerivativesProfile7) {
  Job job(Kind::ED, 7);
  job.check("ED profile 7", {ph("Scale", 1), gl("Zero", 1, Pos_Tol), gl("Dtt1", 2, Cell_Tol), gl("Dtt2", 3, Pos_Tol), ph("Sig-2", 3),
                             ph("Sig-1", 4), ph("Sig-0", 5), ph("Z1", 34), ph("X", 15), ph("Y", 16),
                             ph("Cell_A", 6, Cell_Tol), ph("Cell_B", 7, Cell_Tol),
                             ph("Cell_C", 8, Cell_Tol), ph("Cell_E", 10, Cell_Tol)});
}

// With widths and exponential constants that do not follow d, the cell
// coefficients move the position alone and their stored entries are exact.
void satellite(Job& job) {
  tables::Phase_Tables(P).Nvk = 1;
  tables::Phase_Line_Tables(P).Vk[1] = {0.03f, 0.05f, 0.02f};
  job.ihkl[4] = 1;
  job.place_range();
}

TEST(TofProfiles, CellExact) {
  const Par k1{"k1", {{-1, 1.0f}}, false, Pos_Tol}, k2{"k2", {{-2, 1.0f}}, false, Pos_Tol},
      k3{"k3", {{-3, 2.0f}}, false, Pos_Tol};
  for (int npr : {9, 7}) {
    Job job(Kind::Tof, npr);
    for (int s : {3, 4, 34, 46, 47, 49, 36, 37}) Job::set(s, 0.0f);
    Job::set(5, 12.0f);
    Job::set(48, 1.0f);
    satellite(job);
    job.check("cell, profile " + std::to_string(npr),
              {ph("Cell_A", 6, Pos_Tol), ph("Cell_B", 7, Pos_Tol), ph("Cell_C", 8, Pos_Tol), ph("Cell_E", 10, Pos_Tol),
               k1, k2, k3});
  }
  {
    // The cell entries of an energy-dispersive satellite are not stored:
    // its vector components alone.
    Job job(Kind::ED, 7);
    for (int s : {3, 4, 15}) Job::set(s, 0.0f);
    satellite(job);
    job.check("vector, energy dispersive", {k1, k2, k3});
  }
  Job job(Kind::ED, 7);
  for (int s : {3, 4, 15}) Job::set(s, 0.0f);
  job.check("cell, energy dispersive",
            {gl("Dtt1", 2, Pos_Tol), ph("Cell_A", 6, Pos_Tol), ph("Cell_B", 7, Pos_Tol), ph("Cell_C", 8, Pos_Tol), ph("Cell_E", 10, Pos_Tol)});
}

namespace {

// Strain (the orthorhombic quartic form), size (the quadratic form), the
// quadratic shift form, one satellite and one special reflection, a
// parameter shared by two slots with multipliers 1 and 2, and the
// background.
void microstructure(Job& job, bool tof) {
  auto& line = tables::Phase_Line_Tables(P);
  line.Strain_Model = 10;
  line.Size_Model = 30;
  line.ModS = 101;
  for (int j = 0; j < 6; ++j) Job::set(18 + j, j < 3 ? 1.5f + 0.5f * static_cast<float>(j) : 0.2f);
  for (int j = 0; j < 6; ++j) Job::set(51 + j, (tof ? 0.02f : 0.001f) * static_cast<float>(j + 1));
  for (int j = 0; j < 6; ++j) Job::set(64 + j, (tof ? 0.003f : 1.0e-3f) * static_cast<float>(j % 3 + 1));
  tables::Phase_Tables(P).Nvk = 1;
  line.Vk[1] = {0.03f, 0.05f, 0.02f};
  job.ihkl[4] = 1;
  job.place_range();
  auto& R = dimensions::Refinement_Arrays;
  R.SPEC_REF(2, N) = 1;
  R.ICOD(2, N) = 1;
  const int b = tables::Phase_Tables(P).Special_Reflection_Base;
  const float sp[5] = {tof ? 2.0f : 0.01f, tof ? 0.5f : 0.01f, tof ? 1.0f : 0.01f, tof ? 0.5f : 1e-4f,
                       tof ? 0.2f : 1e-4f};
  for (int j = 0; j < 5; ++j) Job::set(b + 1 + j, sp[j]);
}

std::vector<Par> microstructure_pars(bool tof, bool lorentz_size) {
  const int b = tables::Phase_Tables(P).Special_Reflection_Base;
  std::vector<Par> v = {ph("Str1", 18), ph("Str2", 19), ph("Str4", 21), ph("Size1", 51), ph("Size5", 55),
                        ph("D2_Shf1", 64, Pos_Tol), ph("D2_Shf3", 66, Pos_Tol),
                        Par{"k1", {{-1, 1.0f}}, false, Vector_Tol}, Par{"k2", {{-2, 1.0f}}, false, Vector_Tol},
                        Par{"k3", {{-3, 1.0f}}, false, Vector_Tol}, Par{"Bck_0", {{14, 1.0f}}, true, 0.0f, 0.01f},
                        Par{"Bck_1", {{15, 1.0f}}, true, 0.0f, 0.01f}};
  if (!lorentz_size) v.erase(v.begin() + 3, v.begin() + 5);
  if (tof) {
    for (auto p : {ph("P1", b + 1), ph("P2", b + 2), ph("P3", b + 3, Pos_Tol), ph("P4", b + 4), ph("P5", b + 5)})
      v.push_back(p);
    v.push_back(Par{"Gam-1 + 2 Gam-2", {{47, 1.0f}, {46, 2.0f}}});
    v.push_back(ph("LorStr", 33));
  } else {
    v.push_back(Par{"Sig-1 + 2 Sig-2", {{4, 1.0f}, {3, 2.0f}}});
  }
  return v;
}

}  // namespace

TEST(TofProfiles, DerivativesMicrostructure) {
  for (int npr : {9, 10, 7}) {
    Job job(Kind::Tof, npr);
    microstructure(job, true);
    job.check("microstructure, profile " + std::to_string(npr), microstructure_pars(true, true));
  }
}

// x-cross and Width move the position through ne; the exponential
// constants that ne mixes are left out of their stored entries (about 0.1
// of the largest derivative here), and with equal constants in both regimes
// the entries are exact.
TEST(TofProfiles, DerivativesCrossover) {
  {
    Job job(Kind::Tof, 10);
    job.check("profile 10 crossover", {gl("x-cross", 7, 0.12f), gl("Width", 8, 0.12f)});
  }
  Job job(Kind::Tof, 10);
  for (int s : {36, 37, 62, 63}) Job::set(s, 0.0f);
  Job::set(60, 4.0f);
  Job::set(61, 20.0f);
  job.check("profile 10 crossover, one set of constants", {gl("x-cross", 7, Pos_Tol), gl("Width", 8, Pos_Tol)});
}

TEST(EdProfiles, DerivativesMicrostructure) {
  for (int npr : {5, 7}) {
    Job job(Kind::ED, npr);
    microstructure(job, false);
    job.check("ED microstructure, profile " + std::to_string(npr), microstructure_pars(false, npr == 7));
  }
}
