// Time-of-flight (profiles 7, 9, 10, 13) and energy-dispersive (profiles 5
// and 7) patterns: DERIV at every point against a central difference of
// YC + background with respect to each refined parameter (every slot moved
// by its multiplier), on a small in-memory job of one phase and five
// reflections; the fix-ups and the cases of the reflection routines; the
// shared end of the point (weights, background across an excluded region).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "capture.h"
#include "library/peaks/cw_peak_shapes.h"
#include "platform/runtime/stop.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/ed_profile.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_derivs.h"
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
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"
#include "library/peaks/tch_widths.h"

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
    tables::Job_Controls.Number_Of_Refined_Parameters = npar;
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

// The point sum keeps each reflection's TCH width derivatives between
// points: widths that change between passes (same reflections, new
// Lorentzian and Gaussian terms) must give the derivatives of the new
// widths.
TEST(TofProfiles, WidthDerivativesFollowAChangeOfWidths) {
  Job job(Kind::Tof, 9);
  std::vector<float> y;
  std::vector<std::vector<float>> d;
  job.compute(y, &d, 0);
  tables::Job_Controls.Number_Of_Refined_Parameters = 1;
  tables::Phase_Parameters.Number(P, 47, N) = 1;
  job.compute(y, &d, 1);  // derivatives kept for the first widths
  tables::Phase_Parameters.Value(P, 47, N) *= 1.7f;
  tables::Phase_Parameters.Value(P, 4, N) *= 0.6f;
  job.check("profile 9, widths changed", {ph("Gam-1", 47), ph("Sig-1", 4), ph("Gam-0", 48)});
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
  const int b = tables::Phase_Tables(P).Special_Reflection_Base;
  R.ICOD(2, N) = b + 1;  // the number of its first parameter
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

// Profile 9 against back-to-back exponentials convolved with the TCH
// pseudo-Voigt by scipy quadrature (data/gen_tof_convolution.py).
TEST(TofProfiles, ConvolutionAgainstQuadrature) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/refinement/cycle/tests/data/tof_convolution.txt");
  ASSERT_TRUE(in) << "tof_convolution.txt";
  std::string header;
  std::getline(in, header);
  std::vector<double> t, y;
  for (double a, b; in >> a >> b;) {
    t.push_back(a);
    y.push_back(b);
  }
  ASSERT_EQ(t.size(), 240u);
  Job job(Kind::Tof, 9);
  job.hkl = {{2, 2, 0}, {3, 1, 0}, {2, 2, 2}, {3, 2, 1}};
  job.ihkl.assign(4, 0);
  for (int s = 6; s <= 11; ++s) Job::set(s, s <= 8 ? 1.0f / 16.0f : 0.0f);
  for (int s : {34, 46, 48, 49, 33}) Job::set(s, 0.0f);
  Job::set(1, 0.02f);
  Job::set(3, 0.5f);
  Job::set(4, 8.0f);
  Job::set(5, 2.0f);
  Job::set(47, 1.8f);
  Job::set(14, 0.02f);
  Job::set(36, 0.18f);
  Job::set(35, 0.03f);
  Job::set(37, 0.012f);
  auto& G = tables::Global_Parameters;
  G.Value(1, N) = 4.0f;
  G.Value(2, N) = 5200.0f;
  G.Value(3, N) = -1.5f;
  G.Value(14, N) = G.Value(15, N) = 0.0f;
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= Npts; ++i) R.TXV(i, N) = i <= 240 ? static_cast<float>(t[static_cast<std::size_t>(i - 1)]) : 0.0f;
  auto& pat = tables::Pattern_Tables(N);
  pat.Npts = 240;
  const float f2[4] = {900.0f, 1400.0f, 600.0f, 1100.0f};
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  job.effective();
  double big = 0.0;
  for (double v : y) big = std::max(big, std::fabs(v));
  bool ng = false, nl = false;
  auto worst = [&]() {
    for (int k = 1; k <= 4; ++k) {
      R.IREFS(k, N) = code(job.hkl[k - 1][0], job.hkl[k - 1][1], job.hkl[k - 1][2]);
      R.IHKL(k, N) = 0;
      R.FF(k, N) = f2[k - 1];
      R.REFS(k, 3, N) = 1.0f;
      cycle::Calc_Reflections_Tof(k, N, ng, nl);
    }
    pat.Point_First_Refl = 1;
    pat.Point_Last_Refl = 4;
    double w = 0.0;
    for (int i = 1; i <= 240; ++i) {
      int ii = i;
      cycle::Calc_Profile_Sum_Tof(ii, N, R.TXV(i, N));
      w = std::max(w, std::fabs(R.YC(i, N) - y[static_cast<std::size_t>(i - 1)]));
    }
    return w;
  };
  // The library's shapes run in double from single-precision inputs, the
  // widths are formed in single precision: 5e-5 of the largest value.
  EXPECT_LT(worst(), 5e-5 * big);
  // A rise constant 1 % off is seen far above that.
  Job::set(36, 0.18f * 1.01f);
  EXPECT_GT(worst(), 5e-4 * big);
  EXPECT_FALSE(ng || nl);
}

// The cases of the reflection routines.
TEST(TofProfiles, ReflectionCases) {
  auto& R = dimensions::Refinement_Arrays;
  {
    // A phase 9 to 16 code decodes to 8 + p; profile 7 has no exponentials.
    Job job(Kind::Tof, 7);
    tables::Job_Controls.Nph = 9;
    tables::Phase_Pattern_Tables(9, N) = tables::Phase_Pattern_Tables(P, N);
    for (int s = 1; s <= 60; ++s) tables::Phase_Parameters.Value(9, s, N) = tables::Phase_Parameters.Value(P, s, N);
    job.effective();
    R.IREFS(1, N) = code(2, 1, 1, 1, 9);
    R.FF(1, N) = 10.0f;
    bool ng = false, nl = false;
    cycle::Calc_Reflections_Tof(1, N, ng, nl);
    const float d = 1.0f / std::sqrt(2.0f * 2.0f / (4.1f * 4.1f) + 1.0f / (4.3f * 4.3f) + 1.0f / (4.6f * 4.6f) +
                                     0.004f * 2.0f);
    EXPECT_NEAR(R.REFS(1, 4, N), d, 1e-5f);
    EXPECT_EQ(R.REFS(1, 5, N), 0.0f);
    EXPECT_EQ(R.REFS(1, 6, N), 0.0f);
    tables::Phase_Pattern_Tables(9, N) = {};
    tables::Job_Controls.Nph = 1;
  }
  {
    // A negative variance: HALFG 1.0e-10, HG = 2.35482e-5, the fix-up line
    // and the flag; gamma at or below 0.001 gives eta 0 and H = HG.
    Job job(Kind::Tof, 9);
    Job::set(3, 0.0f);
    Job::set(4, 0.0f);
    Job::set(34, 0.0f);
    Job::set(5, -1.0f);
    for (int s : {46, 47, 49}) Job::set(s, 0.0f);
    Job::set(48, 0.001f);
    job.effective();
    R.IREFS(1, N) = code(2, 1, 1);
    R.FF(1, N) = 10.0f;
    bool ng = false, nl = false;
    qv::test::Capture cap;
    cycle::Calc_Reflections_Tof(1, N, ng, nl);
    EXPECT_TRUE(ng);
    EXPECT_FALSE(nl);
    EXPECT_EQ(R.HALFG(1, N), 1.0e-10f);
    EXPECT_NEAR(R.REFS(1, 1, N), 2.35482e-5f, 1e-10f);
    EXPECT_EQ(R.GAM(1, N), 0.0f);
    const auto lines = cap.listing();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(" => Square of Gaussian-FWHM <0 :  -1.000 for phase no.    1 at TOF:"), 0u) << lines[0];
    EXPECT_EQ(lines[0].rfind(" Fixing to HG=1.0e-10"), lines[0].size() - 21) << lines[0];
  }
  {
    // Far in the epithermal range (z << 0) only the epithermal constants.
    Job job(Kind::Tof, 10);
    tables::Global_Parameters.Value(7, N) = -5.0f;
    job.effective();
    R.IREFS(1, N) = code(2, 1, 1);
    R.FF(1, N) = 10.0f;
    bool ng = false, nl = false;
    cycle::Calc_Reflections_Tof(1, N, ng, nl);
    const float d = R.REFS(1, 4, N);
    EXPECT_NEAR(R.REFS(1, 5, N), 1.0f / (4.0f + 1.0f * d), 1e-6f);
    EXPECT_NEAR(R.REFS(1, 6, N), 1.0f / (20.0f + 5.0f * d), 1e-6f);
    EXPECT_NEAR(R.REFS(1, 2, N), 3.0f + 5000.0f * d, 1e-2f);
  }
}

TEST(EdProfiles, ReflectionCases) {
  auto& R = dimensions::Refinement_Arrays;
  {
    // A phase not in the pattern leaves its rows untouched.
    Job job(Kind::ED, 7);
    job.effective();
    tables::Phase_Pattern_Tables(P, N).Contribution = 0;
    R.IREFS(1, N) = code(2, 1, 1);
    R.REFS(1, 1, N) = 7.0f;
    R.HALFG(1, N) = 8.0f;
    R.TANN(2) = 9.0f;
    bool ng = false, nl = false;
    cycle::Calc_Reflections_ED(1, N, ng, nl);
    EXPECT_EQ(R.REFS(1, 1, N), 7.0f);
    EXPECT_EQ(R.HALFG(1, N), 8.0f);
    EXPECT_EQ(R.TANN(2), 9.0f);
  }
  {
    // A negative squared Gaussian width stores 1.0e-10 itself, not its root.
    Job job(Kind::ED, 5);
    Job::set(5, -1.0f);
    job.effective();
    R.IREFS(1, N) = code(2, 1, 1);
    R.FF(1, N) = 10.0f;
    bool ng = false, nl = false;
    qv::test::Capture cap;
    cycle::Calc_Reflections_ED(1, N, ng, nl);
    EXPECT_TRUE(ng);
    EXPECT_EQ(R.HALFG(1, N), 1.0e-10f);
    EXPECT_EQ(R.REFS(1, 1, N), 1.0e-10f);
    const auto lines = cap.listing();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find(" => Square of FWHM(G) < 0 at Energy: "), 0u) << lines[0];
    EXPECT_EQ(lines[0].rfind(" for phase no.    1 -> Fixing to HG=1.0e-10"), lines[0].size() - 43) << lines[0];
  }
  {
    // Within Wdt FWHM a reflection contributes; beyond it nothing.
    Job job(Kind::ED, 5);
    job.hkl.resize(1);
    job.ihkl.resize(1);
    std::vector<float> y;
    job.compute(y, nullptr, 0);
    const float H = R.REFS(1, 1, N), T0 = 0.05f + R.REFS(1, 2, N) + 0.1f / (R.REFS(1, 4, N) * R.REFS(1, 4, N));
    auto& pat = tables::Pattern_Tables(N);
    pat.Wdt = 2.0f;
    pat.Point_First_Refl = pat.Point_Last_Refl = 1;
    int i = 1;
    cycle::Calc_Profile_Sum_ED(i, N, T0 + 1.999f * H);
    EXPECT_GT(R.YC(1, N), 0.0f);
    cycle::Calc_Profile_Sum_ED(i, N, T0 + 2.001f * H);
    EXPECT_EQ(R.YC(1, N), 0.0f);
  }
}

// The point sum keeps what it forms from a reflection's stored values
// across points; a value changed between two points is followed at once:
// YC and DERIV are those of the shared evaluators formed afresh.
TEST(EdProfiles, PointSumFollowsChangedStoredValues) {
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  auto& PP = tables::Phase_Parameters;
  auto& GP = tables::Global_Parameters;
  Job job(Kind::ED, 7);
  job.hkl.resize(1);
  job.ihkl.resize(1);
  const int slots[] = {1, 5, 15, 16, 33};  // Scale, Sig-0, X, Y, LorStr
  for (int q = 0; q < 5; ++q) {
    PP.Number(P, slots[q], N) = q + 1;
    PP.Code(P, slots[q], N) = 1.0f;
  }
  GP.Number(1, N) = 6;  // Zero
  GP.Code(1, N) = 1.0f;
  const int npar = 6;
  std::vector<float> y;
  job.compute(y, nullptr, npar);
  auto& pat = tables::Pattern_Tables(N);
  pat.Point_First_Refl = pat.Point_Last_Refl = 1;
  const int row = 1 % tables::Run_Dimensions.MaxOVERL + 1;
  auto T0 = [&] {
    const float d = R.REFS(1, 4, N);
    return GP.Value(1, N) + R.REFS(1, 2, N) + pat.Dtt2eff / (d * d);
  };
  const float t = T0() + 0.3f * R.REFS(1, 1, N);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"FWHM", [&] { R.REFS(1, 1, N) *= 1.5f; }},
      {"position", [&] { R.REFS(1, 2, N) += 0.01f; }},
      {"d", [&] { R.REFS(1, 4, N) *= 1.01f; }},
      {"mixing", [&] { R.GAM(1, N) = 0.5f; }},
      {"Zero", [&] { GP.Value(1, N) += 0.02f; }},
      {"Dtt2", [&] { pat.Dtt2eff += 0.05f; }},
      {"HALFG", [&] { R.HALFG(1, N) *= 1.3f; }},
      {"HALFL", [&] { R.HALFL(1, N) *= 0.7f; }},
  };
  for (const auto& [what, change] : changes) {
    int i = 1;
    cycle::Calc_Profile_Sum_ED(i, N, t);  // the terms of the values as they stand
    change();
    cycle::Calc_Profile_Sum_ED(i, N, t);
    const std::vector<float> got(&R.DERIV(1), &R.DERIV(1) + npar);
    float dpos = 0, dh = 0, deta = 0, ds = 0, dd = 0, omega = 0;
    peaks::Asym_PV_Peak(R.GAM(1, N), R.REFS(1, 1, N), 0.0f, 0.0f, t, T0(), dpos, dh, deta, ds, dd, omega, false,
                        false);
    ASSERT_GT(omega, 0.0f) << what;
    const float Yk = PP.Value(P, 1, N) * omega * R.REFS(1, 3, N);
    EXPECT_EQ(R.YC(1, N), R.FF(1, N) * Yk * R.CORR(1, N)) << what;
    S.Shape_D_Pos = dpos;
    S.Shape_D_Fwhm = dh;
    S.Shape_D_Eta = deta;
    for (int q = 1; q <= npar; ++q) R.DERIV(q) = 0.0f;
    cycle::Calc_Point_Derivs(N, 1, row, 0, Yk, omega, 0.0f, 0.0f, 1.0f, true);
    for (int q = 1; q <= npar; ++q) {
      EXPECT_EQ(got[static_cast<std::size_t>(q - 1)], R.DERIV(q)) << what << ": parameter " << q;
    }
  }
}

// The set-up refuses what has no shape or kernel on these paths.
TEST(TofEdSetup, RefusedCombinations) {
  struct Case {
    int uni, npr, jbt;
    bool ok;
  };
  const Case cases[] = {{1, 9, 0, true},  {1, 13, -3, true}, {1, 5, 0, false}, {1, 7, 4, false},
                        {2, 5, 2, true},  {2, 7, 0, true},   {2, 9, 0, false}, {2, 7, 1, false}};
  for (const auto& c : cases) {
    Job job(c.uni == 1 ? Kind::Tof : Kind::ED, c.npr);
    tables::Phase_Tables(P).Jbt = c.jbt;
    std::string why;
    EXPECT_EQ(cycle::Check_Tof_ED_Phases(N, why), c.ok) << c.uni << " " << c.npr << " " << c.jbt;
    if (!c.ok) {
      EXPECT_NE(why.find("Phase  1"), std::string::npos) << why;
      EXPECT_NE(why.find("pattern  1"), std::string::npos) << why;
    }
  }
}

// The end of the point: the weights of the four schemes, and the interval
// of interpolated background points carried across an excluded region.
TEST(PointEnd, WeightsAndBackgroundInterval) {
  Job job(Kind::Tof, 9);
  auto& R = dimensions::Refinement_Arrays;
  auto& pat = tables::Pattern_Tables(N);
  R.Y(5, N) = 30.0f;
  R.VAR(5, N) = 4.0f;
  R.IWW(5, N) = 2;
  pat.Count_Normalisation = 1.0f;
  auto& w = R.WGHT(N).field;
  w = {0.0f, 0.1f, 0.5f, 0.0f, 2.0f, 0.0f, 0.25f};
  struct Case {
    int iwg;
    float yc, weight;
  };
  const float ym3 = 0.25f * 30.0f + 0.75f * 20.0f;
  const Case cases[] = {{0, 20.0f, 0.25f},
                        {1, 20.0f, 0.1f},      // VAR = |yc / IWW|
                        {1, 0.0f, 2.0f},       // at least one count: VAR = 1 / IWW
                        {2, 20.0f, 1.0f / (4.0f + 0.2f * (40.0f + 30.0f) / 3.0f * 0.2f * (40.0f + 30.0f) / 3.0f)},
                        {3, 20.0f, 1.0f / (0.01f * ym3 * ym3 + 4.0f + 0.5f * ym3 + 2.0f)}};
  for (const auto& c : cases) {
    pat.Iwg = c.iwg;
    R.VAR(5, N) = 4.0f;
    EXPECT_NEAR(cycle::Point_Weight(5, N, c.yc), c.weight, 1e-6f * c.weight) << c.iwg << " " << c.yc;
  }
  // Interpolated refined background points at 6500, 6700, 6900, 7100: the
  // points of an excluded region 6550..6850 are never computed, and the
  // first point after it falls in the interval 6700..6900.
  pat.Background_Refined = true;
  pat.Nba = 4;
  for (int m = 1; m <= 4; ++m) {
    pat.Background_Position[static_cast<std::size_t>(m)] = 6300.0f + 200.0f * static_cast<float>(m);
    tables::Global_Parameters.Number(13 + m, N) = m;
    tables::Global_Parameters.Code(13 + m, N) = 1.0f;
  }
  pat.Thmax = 7000.0f;
  tables::Job_Controls.Number_Of_Refined_Parameters = 4;
  auto derivs_at = [&](int i, float x) {
    for (int q = 1; q <= 4; ++q) R.DERIV(q) = 0.0f;
    cycle::Add_Background_Derivatives(i, N, x);
    return std::array<float, 4>{R.DERIV(1), R.DERIV(2), R.DERIV(3), R.DERIV(4)};
  };
  derivs_at(1, 6510.0f);
  const auto d = derivs_at(40, 6750.0f);
  EXPECT_NEAR(d[1], 0.75f, 1e-5f);
  EXPECT_NEAR(d[2], 0.25f, 1e-5f);
  EXPECT_EQ(d[0], 0.0f);
  // A point exactly on a background point stays in the interval below it.
  const auto e = derivs_at(41, 6900.0f);
  EXPECT_NEAR(e[1], 0.0f, 1e-6f);
  EXPECT_NEAR(e[2], 1.0f, 1e-6f);
}

// The variance form of the TCH derivatives against central differences of
// Calc_TCH_Fwhm_Eta (in double steps of the single-precision routine).
TEST(TofProfiles, TchDerivativesVar) {
  const float cases[][2] = {{20.0f, 3.0f}, {4.0f, 9.0f}, {50.0f, 0.5f}};
  for (const auto& c : cases) {
    const float s2 = c[0], g = c[1];
    const float HG = std::sqrt(5.5451775f * s2);
    float H = 0, eta = 0;
    peaks::Calc_TCH_Fwhm_Eta(HG, g, H, eta);
    float dHG = 0, dHL = 0, des2 = 0, deL = 0, deH = 0;
    cycle::Calc_TCH_Derivatives_Var(s2, g, H, dHG, dHL, des2, deL, deH);
    auto at = [](float hg, float hl, bool want_eta) {
      float h = 0, e = 0;
      peaks::Calc_TCH_Fwhm_Eta(hg, hl, h, e);
      return want_eta ? e : h;
    };
    const float h = 1e-2f;
    EXPECT_NEAR(dHG, (at(HG + h, g, false) - at(HG - h, g, false)) / (2 * h), 2e-3f) << s2 << " " << g;
    EXPECT_NEAR(dHL, (at(HG, g + h, false) - at(HG, g - h, false)) / (2 * h), 2e-3f) << s2 << " " << g;
    EXPECT_NEAR(deL, (at(HG, g + h, true) - at(HG, g - h, true)) / (2 * h), 2e-4f) << s2 << " " << g;
    const float hs = 1e-2f * s2;
    const float ep = at(std::sqrt(5.5451775f * (s2 + hs)), g, true), em = at(std::sqrt(5.5451775f * (s2 - hs)), g, true);
    EXPECT_NEAR(des2, (ep - em) / (2 * hs), 2e-4f * std::fabs(des2) + 1e-6f) << s2 << " " << g;
  }
}
