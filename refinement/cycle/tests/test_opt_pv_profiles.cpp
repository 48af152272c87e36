// The optimised (modes 1 and 5: profiles 5, 7, 12) and pseudo-Voigt (modes
// 10 and above: profile 7) constant-wavelength pairs: on one small job they
// give the YC, DERIV, VX and RJAC of the general mode for every weighting
// scheme; DERIV at every point against a central difference of YC +
// background for each refined parameter (every slot moved by its
// multiplier); the fix-up lines, a reflection beyond 180 degrees, the
// window edge and the dispatch by calculation mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "capture.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/opt_profile.h"
#include "refinement/cycle/point_end.h"
#include "refinement/cycle/profile_sum_general.h"
#include "refinement/cycle/pv_profile.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/profile_shape_state.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

constexpr int N = 1, P = 1;
// With the step of 0.25 set in Job, 300 points run from 12.1 to 86.85 degrees.
constexpr int Npts = 300;

// Packs a reflection into one integer: wavelength number and eight times the phase on top, then h,
// k and l in 8 bits each, offset by 128. Indices must lie in -128..127 or they spill into the next
// field. For (1,0,0) the fields are 9, 129, 128, 128, which gives 159481984.
int code(int h, int k, int l, int lambda = 1) {
  return (((lambda + 8 * P) * 256 + (h + 128)) * 256 + (k + 128)) * 256 + (l + 128);
}

enum class Mode { General, Opt, PV };

// The pass is driven through these pointers, so the tests run the same loop for each mode. The
// general pair has no closing routine, and compute therefore tests `end` before calling it.
cycle::Pattern_Routines routines(Mode m) {
  switch (m) {
    case Mode::Opt: return {cycle::Calc_Reflections_Opt, cycle::Calc_Profile_Sum_Opt, cycle::End_Fast_Mode_Pass};
    case Mode::PV: return {cycle::Calc_Reflections_PV, cycle::Calc_Profile_Sum_PV, cycle::End_Fast_Mode_Pass};
    default: return {cycle::Calc_Reflections_General, cycle::Calc_Profile_Sum_General};
  }
}

// One refined parameter of a test. It may sit on several slots, each with its own multiplier, and
// its derivative is then the sum of the slot derivatives times their multipliers.
struct Par {
  std::string name;
  std::vector<std::pair<int, float>> slots;  // phase slots, global when `global`; < 0 a vector component
  bool global = false;
  // Set for parameters that move peaks; check gives them a larger step and a wider tolerance than
  // those that change height or width.
  bool position = false;
  // Lower bound for the tolerance of this one parameter; 0 leaves the choice to check.
  float tol = 0.0f;
};
Par ph(std::string n, int s, bool pos = false) { return {std::move(n), {{s, 1.0f}}, false, pos}; }
Par gl(std::string n, int s, bool pos = false) { return {std::move(n), {{s, 1.0f}}, true, pos}; }

struct Result {
  std::vector<float> y;                    // YC + background
  std::vector<std::vector<float>> deriv;   // per parameter, per point
  std::vector<float> vx, rjac;             // upper triangle, column by column
};

// A small one-phase job in the global tables, with its own reflection list. Since the tables are
// global, only one may exist at a time; the tests therefore build a fresh one for each
// combination, so that no setting is carried from one to the next.
struct Job {
  // Indices h, k, l and the wavelength number. (1,1,1) uses the second wavelength, so both are
  // covered by one pass.
  std::vector<std::array<int, 4>> hkl = {{1, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {-1, 1, 1, 1}, {1, 1, 1, 2},
                                         {2, 0, 1, 1}};
  // Runs parallel to hkl and must be at least as long, because compute reads both with the same
  // index. 0 marks an ordinary reflection; the satellite test puts a vector number here.
  std::vector<int> ihkl = std::vector<int>(6, 0);
  test::Capture cap;
  explicit Job(int npr) {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {Npts, 12, 60, 16, 1};
    dimensions::Allocate_Refinement_Arrays();
    auto& pat = tables::Pattern_Tables(N);
    pat.Uni = 0;
    pat.Job = 0;
    pat.Lambda1 = 1.5406f;
    pat.Lambda2 = 1.5444f;
    // The window is counted in peak widths. At 400 it is so wide that its edge does not disturb
    // the finite differences; the edge has its own test below.
    pat.Wdt = 400.0f;
    pat.Thmin = 12.1f;
    pat.Step = 0.25f;
    pat.Thmax = 12.1f + 0.25f * (Npts - 1);
    pat.Npts = Npts;
    pat.Nba = 0;
    pat.Bkpos = 40.0f;
    pat.Bkg_Analytic = true;
    pat.Yobs_Max = 1e9f;
    pat.Count_Normalisation = 1.0f;
    tables::Control_File_Head.W_PAT[N] = 1.0f;
    tables::Job_Controls.Nph = 1;
    tables::Phase_Tables(P).Jbt = -3;
    tables::Phase_Pattern_Tables(P, N).Contribution = 1;
    tables::Phase_Pattern_Tables(P, N).Npr = npr;
    auto& R = dimensions::Refinement_Arrays;
    for (int i = 1; i <= Npts; ++i) {
      R.TXV(i, N) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
      // Placeholder counts with unit variance, good enough where only the calculated curve
      // matters; observe() replaces them where VX and RJAC are compared.
      R.Y(i, N) = 0.0f;
      R.VAR(i, N) = 1.0f;
      R.IWW(i, N) = 1;
    }
    set(6, 0.0614f);
    set(7, 0.0356f);
    set(8, 0.0268f);
    set(10, 0.0143f);
    set(1, 0.01f);
    tables::Global_Parameters.Value(14, N) = 20.0f;
    tables::Global_Parameters.Value(15, N) = 2.0f;
    set(3, 0.02f);
    set(4, -0.01f);
    set(5, 0.03f);
    set(34, 0.002f);
    set(15, npr == 7 ? 0.02f : 0.001f);
    set(16, npr == 7 ? 0.03f : 0.0f);
    set(17, 0.4f);
    set(41, 0.02f);
    set(42, 0.015f);
    set(14, 0.03f);
    set(35, 0.01f);
    set(36, 0.02f);
    set(37, 0.005f);
  }
  ~Job() {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
    tables::Phase_Line_Tables(P) = {};
    tables::Phase_Line_Tables(P, N) = {};
    tables::Phase_Tables(P) = {};
  }
  static void set(int slot, float v) { tables::Phase_Parameters.Value(P, slot, N) = v; }

  // One pass over the pattern through the pair of `mode`.
  Result compute(Mode mode, int npar) {
    // The order matters: background and reflection columns are filled first, because the point
    // routine builds on them, and the closing routine runs before VX and RJAC are read. The cycle
    // number goes up with each pass, so two passes never look like the same cycle.
    auto& R = dimensions::Refinement_Arrays;
    auto& pat = tables::Pattern_Tables(N);
    tables::Job_Controls.Number_Of_Refined_Parameters = npar;
    tables::Job_Controls.Current_Cycle += 1;
    const int nref = static_cast<int>(hkl.size());
    // The columns are written again in each pass because the tests change hkl between passes. The
    // factor 1000k gives each reflection a strength of its own, so an exchange of two would change
    // the curve.
    for (int k = 1; k <= nref; ++k) {
      R.IREFS(k, N) = code(hkl[k - 1][0], hkl[k - 1][1], hkl[k - 1][2], hkl[k - 1][3]);
      R.IHKL(k, N) = ihkl[static_cast<std::size_t>(k - 1)];
      R.FF(k, N) = 1000.0f * static_cast<float>(k);
      R.REFS(k, 3, N) = 1.0f;
    }
    // VX and RJAC are sums over the points of one pass, so they must start from zero.
    for (int q = 1; q <= npar; ++q) {
      R.VX(q) = 0.0f;
      for (int l = 1; l <= npar; ++l) R.RJAC(q, l) = 0.0f;
    }
    cycle::Calc_Background(N);
    const auto r = routines(mode);
    bool ng = false, nl = false;
    for (int k = 1; k <= nref; ++k) r.reflection(k, N, ng, nl);
    Result out;
    out.y.assign(Npts, 0.0f);
    out.deriv.assign(static_cast<std::size_t>(npar), std::vector<float>(Npts, 0.0f));
    // The whole list is offered at every point, and the window test inside the point routine
    // decides what contributes. An empty list gives the range 0 to 0.
    pat.Point_First_Refl = nref > 0 ? 1 : 0;
    pat.Point_Last_Refl = nref;
    for (int i = 1; i <= Npts; ++i) {
      // A copy is passed so that the routine cannot change the loop counter.
      int ii = i;
      r.point(ii, N, R.TXV(i, N));
      out.y[static_cast<std::size_t>(i - 1)] = R.YC(i, N) + cycle::Get_Background_Point(i, N);
      // DERIV holds the values of the current point alone and has to be saved before the next one.
      for (int q = 1; q <= npar; ++q) out.deriv[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(i - 1)] = R.DERIV(q);
    }
    if (r.end) r.end(N);
    for (int q = 1; q <= npar; ++q) {
      out.vx.push_back(R.VX(q));
      for (int l = q; l <= npar; ++l) out.rjac.push_back(R.RJAC(q, l));
    }
    return out;
  }

  // Where a slot lives. Negative numbers address the propagation vectors, three components each:
  // -1 gives vector 1, component 0; -3 gives vector 1, component 2; -4 gives vector 2, component
  // 0. number() uses the same arithmetic, and the two must stay in step.
  float& value(const Par& p, int slot) {
    if (slot < 0) {
      const int v = (-slot - 1) / 3 + 1, j = (-slot - 1) % 3;
      return tables::Phase_Line_Tables(P).Vk[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)];
    }
    return p.global ? tables::Global_Parameters.Value(slot, N) : tables::Phase_Parameters.Value(P, slot, N);
  }

  // Clears the old numbering first, since a slot left over from another set would feed its
  // derivative into a wrong column. Position q in the list becomes number q + 1, because 0 means
  // not refined. Multipliers of slots that are no longer numbered are left standing.
  void number(const std::vector<Par>& pars) {
    auto& PP = tables::Phase_Parameters;
    auto& GP = tables::Global_Parameters;
    auto& line = tables::Phase_Line_Tables(P);
    for (int s = 1; s <= 120; ++s) PP.Number(P, s, N) = 0;
    for (int s = 1; s <= 40; ++s) GP.Number(s, N) = 0;
    line.Vk_Number = {};
    for (std::size_t q = 0; q < pars.size(); ++q)
      for (auto [slot, m] : pars[q].slots) {
        if (slot < 0) {
          const int v = (-slot - 1) / 3 + 1, j = (-slot - 1) % 3;
          line.Vk_Number[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)] = static_cast<int>(q) + 1;
          line.Vk_Code[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)] = m;
          continue;
        }
        (pars[q].global ? GP.Number(slot, N) : PP.Number(P, slot, N)) = static_cast<int>(q) + 1;
        (pars[q].global ? GP.Code(slot, N) : PP.Code(P, slot, N)) = m;
      }
  }

  // DERIV against Richardson-extrapolated central differences; `tol` of
  // the largest |dy/dp|.
  void check(Mode mode, const std::string& what, const std::vector<Par>& pars, float tol = 1e-3f) {
    number(pars);
    const int npar = static_cast<int>(pars.size());
    const Result r0 = compute(mode, npar);
    const bool asym = tables::Pattern_Tables(N).AsyLim > 0.0f;
    for (int q = 0; q < npar; ++q) {
      const Par& p = pars[static_cast<std::size_t>(q)];
      float ymax = 0.0f, dmax = 0.0f, scale = 0.0f;
      for (auto [slot, m] : p.slots) scale = std::max(scale, std::fabs(value(p, slot)));
      for (int i = 0; i < Npts; ++i) {
        ymax = std::max(ymax, std::fabs(r0.y[static_cast<std::size_t>(i)]));
        dmax = std::max(dmax, std::fabs(r0.deriv[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)]));
      }
      // Used when the analytic derivative is zero everywhere: the parameter is still moved, so a
      // derivative that was forgotten shows as a difference.
      float delta = 1e-3f * std::max(scale, 0.01f);
      // Chosen so that the steepest point changes by about 2e-4 of the highest intensity, or 1e-2
      // for positions. With a maximum of 1000 and a largest derivative of 50 the step is 0.004, or
      // 0.2 for a position.
      if (dmax > 0.0f) delta = (p.position ? 1e-2f : 2e-4f) * ymax / dmax;
      // Each slot moves by its multiplier times h, up and then down, and is brought back at the
      // end. Zero refined parameters are enough here, as only the curve is needed.
      auto central = [&](float h) {
        for (auto [slot, m] : p.slots) value(p, slot) += m * h;
        const Result up = compute(mode, 0);
        for (auto [slot, m] : p.slots) value(p, slot) -= 2 * m * h;
        const Result down = compute(mode, 0);
        for (auto [slot, m] : p.slots) value(p, slot) += m * h;
        std::vector<float> out(Npts);
        for (int i = 0; i < Npts; ++i)
          out[static_cast<std::size_t>(i)] = (up.y[static_cast<std::size_t>(i)] - down.y[static_cast<std::size_t>(i)]) / (2 * h);
        return out;
      };
      // Two step widths let the h^2 error cancel in (4 f1 - f2) / 3. For y = p^3 at p = 1 with h =
      // 0.1, f1 is 3.01 and f2 is 3.04, and the combination gives exactly 3.
      const auto f1 = central(delta), f2 = central(2 * delta);
      std::vector<float> fd(Npts);
      float big = 0.0f;
      for (int i = 0; i < Npts; ++i) {
        fd[static_cast<std::size_t>(i)] = (4 * f1[static_cast<std::size_t>(i)] - f2[static_cast<std::size_t>(i)]) / 3;
        big = std::max(big, std::fabs(fd[static_cast<std::size_t>(i)]));
      }
      number(pars);
      int bad = 0;
      const auto& R = dimensions::Refinement_Arrays;
      for (int i = 0; i < Npts; ++i) {
        const float x = R.TXV(i + 1, N);
        float t = std::max(p.position ? 6e-3f : tol, p.tol);
        if (asym && p.position) {
          // With asymmetry on, position derivatives are not compared below 20 degrees; the other
          // parameters are still compared over the whole range.
          if (x < 20.0f) continue;
          t = std::max(t, 3e-3f);
        }
        const float a = r0.deriv[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)], b = fd[static_cast<std::size_t>(i)];
        // The limit is set by the largest difference on the curve, not by the local one; 1e-6
        // keeps it above zero when the parameter has no effect at all. Two reports per parameter
        // are enough, though the rest are counted.
        if (std::fabs(a - b) > t * big + 1e-6f && ++bad <= 2)
          ADD_FAILURE() << what << ": " << p.name << " at 2theta " << x << ": DERIV " << a << ", difference " << b
                        << " (largest " << big << ")";
      }
    }
  }
};

// Elements of a and b that differ by more than rel of the larger magnitude
// (with a floor of rel times the largest element of the set).
int mismatches(const std::vector<float>& a, const std::vector<float>& b, float rel, const std::string& what,
               bool report = true) {
  float top = 0.0f;
  for (float v : a) top = std::max(top, std::fabs(v));
  int bad = 0;
  for (std::size_t j = 0; j < a.size() && j < b.size(); ++j) {
    // Elements below 1 percent of the largest are held to a fixed limit: with a largest of 1000
    // and rel = 1e-5 that is 1e-4. Without this, peak tails close to zero would fail on rounding.
    const float lim = rel * std::max({std::fabs(a[j]), std::fabs(b[j]), 1e-2f * top});
    if (std::fabs(a[j] - b[j]) > lim && ++bad <= 2 && report)
      ADD_FAILURE() << what << " element " << j << ": " << a[j] << " against " << b[j];
  }
  return bad;
}

// Adds up the mismatches of curve, derivatives, vector and matrix. Both results must come from
// passes with the same number of parameters, since the derivative columns are paired by index.
int compare(const Result& g, const Result& f, float rel, const std::string& what, bool report = true) {
  int bad = mismatches(g.y, f.y, rel, what + " YC", report);
  for (std::size_t q = 0; q < g.deriv.size(); ++q)
    bad += mismatches(g.deriv[q], f.deriv[q], rel, what + " DERIV " + std::to_string(q + 1), report);
  bad += mismatches(g.vx, f.vx, rel, what + " VX", report);
  bad += mismatches(g.rjac, f.rjac, rel, what + " RJAC", report);
  return bad;
}

// The parameters both pairs know for a plain phase of profile npr.
std::vector<Par> common_pars(int npr, bool asym) {
  std::vector<Par> v = {ph("Scale", 1), ph("U", 3), ph("V", 4), ph("W", 5), ph("GauSiz", 34), ph("X", 15),
                        ph("Cell_A", 6, true), ph("Cell_B", 7, true), ph("Cell_C", 8, true), ph("Cell_E", 10, true),
                        gl("Zero", 1, true), gl("SyCos", 2, true), gl("SySin", 3, true), gl("Bck_0", 14),
                        gl("Bck_1", 15)};
  // Profile 7 takes its Lorentzian width from slots 15 and 16 and so gets Y, while 5 and 12 refine
  // a mixing parameter in slot 17 instead.
  if (npr == 7) v.push_back(ph("Y", 16));
  if (npr != 7) v.push_back(ph("EtaPV", 17));
  if (asym) {
    for (auto [n, s] : std::vector<std::pair<const char*, int>>{{"Asy1", 14}, {"Asy2", 35}, {"Asy3", 36}, {"Asy4", 37}})
      v.push_back(ph(n, s));
    // Profile 5 is left without the two axial parameters; 7 and 12 refine them as soon as
    // asymmetry is on.
    if (npr != 5) {
      v.push_back(ph("S_L", 41));
      v.push_back(ph("D_L", 42));
    }
  }
  return v;
}

// Observed counts near the calculated ones, so that the residuals and the
// weights of every scheme are of a real fit.
void observe(Job& job, Mode mode) {
  // The counts come from the model itself, so scale and background fit by construction. They are
  // then bent by up to 5 percent, which leaves residuals of both signs. The variance is kept at 1
  // or more so that weights stay finite, and IWW runs through 1, 2 and 3.
  const Result r = job.compute(mode, 0);
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= Npts; ++i) {
    const float y = r.y[static_cast<std::size_t>(i - 1)];
    R.Y(i, N) = y * (1.0f + 0.05f * std::sin(0.37f * static_cast<float>(i)));
    R.VAR(i, N) = std::max(y, 1.0f);
    R.IWW(i, N) = 1 + i % 3;
  }
  R.WGHT(N).field = {0, 0.1f, 0.5f, 0, 2.0f, 0, 0.25f};
}

TEST(OptPvModes, SameModelAsTheGeneralMode) {
  struct Case { Mode mode; int npr; bool micro; } cases[] = {
      {Mode::Opt, 5, false}, {Mode::Opt, 7, false}, {Mode::Opt, 12, false}, {Mode::PV, 7, false}, {Mode::PV, 7, true}};
  for (const auto& c : cases) {
    for (float asylim : {0.0f, 40.0f}) {
      Job job(c.npr);
      tables::Pattern_Tables(N).AsyLim = asylim;
      std::vector<Par> pars = common_pars(c.npr, asylim > 0);
      // The wavelength is refined only in this comparison between modes; the difference tests
      // below use lists without it.
      pars.push_back(gl("Lambda", 9, true));
      if (c.micro) {
        // Strain (cubic code, family B), an isotropic size, LorStr, and a
        // special reflection.
        tables::Phase_Tables(P).Str = 1;
        tables::Phase_Line_Tables(P).Strain_Model = 14;
        tables::Phase_Line_Tables(P).Size_Model = 40;
        Job::set(18, 0.5f);
        Job::set(19, 0.2f);
        Job::set(51, 0.05f);
        Job::set(33, 0.3f);
        auto& R = dimensions::Refinement_Arrays;
        // Makes the fourth reflection, (-1,1,1), a special one with its own widths and shift in
        // slots 98 to 102.
        R.SPEC_REF(4, N) = 1;
        tables::Phase_Tables(P).Special_Reflection_Base = 97;
        R.ICOD(4, N) = 98;  // the number of its first parameter
        for (int s = 98; s <= 102; ++s) Job::set(s, 0.003f + 0.001f * static_cast<float>(s - 98));
        for (auto p : {ph("S_400", 18), ph("S_220", 19), ph("Size", 51), ph("LorStr", 33), ph("DHG2", 98),
                       ph("DHLo", 99), ph("Shft", 100, true), ph("DUS1", 101), ph("DYG2", 102)})
          pars.push_back(p);
      }
      job.number(pars);
      // The counts are taken from the general mode, and both modes are then compared on them. The
      // numbering has to be in place by the time of the passes below, as DERIV is ordered by it.
      observe(job, Mode::General);
      const int npar = static_cast<int>(pars.size());
      const std::string what = std::string(c.mode == Mode::Opt ? "optimised" : "pseudo-Voigt") + " profile " +
                               std::to_string(c.npr) + (asylim > 0 ? " asymmetric" : "") + (c.micro ? " micro" : "");
      // The weighting scheme acts on VX and RJAC, so the sums are compared again for each of the
      // four values.
      for (int iwg = 0; iwg <= 3; ++iwg) {
        tables::Pattern_Tables(N).Iwg = iwg;
        const Result g = job.compute(Mode::General, npar);
        const Result f = job.compute(c.mode, npar);
        EXPECT_EQ(compare(g, f, 1e-5f, what + " Iwg " + std::to_string(iwg)), 0);
      }
      if (c.npr == 7 && !c.micro && asylim > 0) {
        // The comparison sees a change of 1e-4 in one width.
        const Result g = job.compute(Mode::General, npar);
        // A guard on the comparison itself: W is changed by 0.01 percent, and at least one element
        // must now differ by more than the limit. Reporting is off, because the mismatches are
        // wanted here.
        Job::set(5, 0.03f * 1.0001f);
        const Result f = job.compute(c.mode, npar);
        EXPECT_GT(compare(g, f, 1e-5f, "perturbed", false), 0);
        Job::set(5, 0.03f);
      }
    }
  }
}

TEST(OptPvModes, OptimisedDerivativesAgainstCentralDifferences) {
  for (int npr : {5, 7, 12}) {
    for (float asylim : {0.0f, 40.0f}) {
      Job job(npr);
      tables::Pattern_Tables(N).AsyLim = asylim;
      // Turns on the phase's own zero and cosine shifts, whose slots 95 and 96 are refined in
      // addition to the pattern-wide ones.
      tables::Phase_Pattern_Tables(P, N).Ph_Shift = 1;
      std::vector<Par> pars = common_pars(npr, asylim > 0);
      pars.push_back(ph("Zero_ph", 95, true));
      pars.push_back(ph("SyCos_ph", 96, true));
      const float tol = (npr != 5 && asylim > 0) ? 3e-3f : 1e-3f;  // the axial peak's width derivatives
      const std::string what = "optimised profile " + std::to_string(npr) + (asylim > 0 ? " asymmetric" : "");
      job.check(Mode::Opt, what, pars, tol);
      // One refined number on two slots, multipliers 1 and 2.
      job.check(Mode::Opt, what, {{"U and W", {{3, 1.0f}, {5, 2.0f}}, false}}, tol);
    }
  }
}

TEST(OptPvModes, PseudoVoigtDerivativesAgainstCentralDifferences) {
  for (float asylim : {0.0f, 40.0f}) {
    Job job(7);
    tables::Pattern_Tables(N).AsyLim = asylim;
    const std::string what = std::string("pseudo-Voigt") + (asylim > 0 ? " asymmetric" : "");
    const float tol = asylim > 0 ? 3e-3f : 1e-3f;
    job.check(Mode::PV, what, common_pars(7, asylim > 0), tol);
    // W carries multiplier 2, so DERIV must equal the derivative for U plus twice the one for W.
    job.check(Mode::PV, what, {{"U and W", {{3, 1.0f}, {5, 2.0f}}, false}}, tol);
    // Strain (one model of each family), size, shifts.
    auto& line = tables::Phase_Line_Tables(P);
    auto& phase = tables::Phase_Tables(P);
    // Direct cell matching the reciprocal coefficients of Job: 1 / 5.3^2 = 0.0356 is slot 7, and 1
    // / (4.1 sin 100)^2 = 0.0613 is close to slot 6. The two descriptions should be changed
    // together.
    tables::Phase_Line_Tables(P, N).Pattern_Cell = {4.1f, 5.3f, 6.2f, 90.0f, 100.0f, 90.0f};
    Job::set(33, 0.3f);
    struct S { int str, model; } strains[] = {{0, 2}, {4, 14}, {2, 0}};
    // Row w belongs to strains[w] and fills slots 18 to 27. The zeros wipe what the previous model
    // left, so each model starts from its own values alone.
    const float values[3][10] = {{15, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                 {10, 3, 2, 1, 0, 0, 0, 0, 0, 0},
                                 {60, 70, 80, 20, 10, 20, 30, 5, 15, 25}};
    for (int w = 0; w < 3; ++w) {
      phase.Str = strains[w].str;
      line.Strain_Model = strains[w].model;
      for (int s = 18; s <= 27; ++s) Job::set(s, values[w][s - 18]);
      job.check(Mode::PV, what + " strain Str " + std::to_string(strains[w].str),
                strains[w].str == 0 ? std::vector<Par>{ph("P1", 18), ph("LorStr", 33)}
                                    : std::vector<Par>{ph("P1", 18), ph("P2", 19), ph("P3", 20), ph("P5", 22),
                                                       ph("LorStr", 33)},
                tol);
    }
    // Strain is switched off before size is tested, and size before the shifts, so that a failure
    // points to one model.
    phase.Str = 0;
    line.Strain_Model = 0;
    for (int model : {12, 17}) {
      line.Size_Model = model;
      line.Size_Conditions[1] = {{0, 0, 0}, {0, 1, 0, 2, 1}};
      line.Size_Conditions[2] = {{0, 0, 0}, {1, 0, 0, 0, 1}};
      for (int s = 51; s <= 55; ++s) Job::set(s, 0.04f + 0.01f * static_cast<float>(s - 51));
      job.check(Mode::PV, what + " size " + std::to_string(model), {ph("W1", 51), ph("W2", 52), ph("W3", 53)}, tol);
    }
    line.Size_Model = 0;
    // Sol and ModS are set together for the shift model and cleared together after it; the slot
    // values stay, but without the model they are not meant to act.
    phase.Sol = 1;
    line.ModS = 103;
    Job::set(64, 0.02f);
    Job::set(65, -0.01f);
    Job::set(70, 0.001f);
    job.check(Mode::PV, what + " shift 103", {ph("D2_200", 64, true), ph("D2_020", 65, true), ph("Y1K_400", 70, true)});
    line.ModS = 0;
    phase.Sol = 0;
    // A special reflection and a satellite.
    auto& R = dimensions::Refinement_Arrays;
    R.SPEC_REF(4, N) = 1;
    phase.Special_Reflection_Base = 97;
    R.ICOD(4, N) = 98;  // the number of its first parameter
    for (int s = 98; s <= 102; ++s) Job::set(s, 0.003f + 0.001f * static_cast<float>(s - 98));
    job.check(Mode::PV, what + " special reflection",
              {ph("DHG2", 98), ph("DHLo", 99), ph("Shft", 100, true), ph("DUS1", 101), ph("DYG2", 102)}, tol);
    // A satellite, with widths that do not follow the angle (its stored
    // entries, like the cell's, move the position only).
    for (int s : {3, 4, 34, 15, 16, 33}) Job::set(s, 0.0f);
    // One propagation vector, and the third reflection, (1,1,0), becomes its satellite. The
    // vector's components are then refined through the negative slots.
    phase.Nvk = 1;
    line.Vk[1] = {0.03f, 0.05f, 0.02f};
    job.ihkl[2] = 1;
    // With the Berar-Baldinozzi factor on, its 1/tan theta terms follow the
    // angle too: 1e-2 of the largest derivative there.
    const float ktol = asylim > 0 ? 1e-2f : 0.0f;
    // k3 carries multiplier 2, so Vk_Code is tested as well: value() moves the component by twice
    // the step, and DERIV has to contain the same factor.
    job.check(Mode::PV, what + " satellite",
              {Par{"k1", {{-1, 1.0f}}, false, true, ktol}, Par{"k2", {{-2, 1.0f}}, false, true, ktol},
               Par{"k3", {{-3, 2.0f}}, false, true, ktol}, ph("Cell_A", 6, true)},
              tol);
  }
}

TEST(OptPvModes, TransformedBackgroundInEveryMode) {
  for (Mode mode : {Mode::Opt, Mode::PV}) {
    Job job(7);
    auto& pat = tables::Pattern_Tables(N);
    // Replaces the analytic background of Job by a list of points. Slots 14 to 17 change their
    // meaning with it and hold scale, offset, x scale and x shift, so the values set in the
    // constructor are overwritten here.
    pat.Nba = 1;
    pat.Bkg_Analytic = false;
    pat.Bkg_Points_Plain = true;
    auto& R = dimensions::Refinement_Arrays;
    // A smooth wave between 40 and 60, so that its slope is not zero and the two x parameters have
    // something to act on.
    for (int i = 1; i <= Npts; ++i) R.BK(i, N) = 50.0f + 10.0f * std::sin(0.05f * static_cast<float>(i));
    auto& G = tables::Global_Parameters;
    G.Value(14, N) = 1.2f;
    G.Value(15, N) = 3.0f;
    G.Value(16, N) = 0.001f;
    G.Value(17, N) = 0.01f;
    job.check(mode, mode == Mode::Opt ? "optimised point list" : "pseudo-Voigt point list",
              {gl("scale", 14), gl("offset", 15), gl("x scale", 16), gl("x shift", 17)}, 2e-3f);
  }
}

std::vector<std::string> listing_of(test::Capture& cap) { return cap.listing(); }

TEST(OptPvModes, WidthFixUpsDifferBetweenTheFamilies) {
  for (Mode mode : {Mode::Opt, Mode::PV}) {
    Job job(7);
    auto& R = dimensions::Refinement_Arrays;
    // The reflection routine is called directly here and not through compute, so the columns it
    // reads are filled by hand.
    R.IREFS(1, N) = code(1, 0, 0);
    R.REFS(1, 3, N) = 1.0f;
    for (int s : {3, 4, 34}) Job::set(s, 0.0f);
    // With U, V and the Gaussian size at zero, W alone sets the squared width, which is then
    // negative at any angle. The same holds for X with Y at zero. Both fix-ups are thus reached in
    // one call.
    Job::set(5, -0.001f);
    Job::set(15, -0.5f);
    Job::set(16, 0.0f);
    tables::Job_Controls.Number_Of_Refined_Parameters = 0;
    // The routine raises these flags and they start as false, so each must have been set by its
    // own fix-up.
    bool g = false, l = false;
    routines(mode).reflection(1, N, g, l);
    EXPECT_TRUE(g);
    EXPECT_TRUE(l);
    EXPECT_FLOAT_EQ(R.HALFG(1, N), 1.0e-10f);
    EXPECT_FLOAT_EQ(R.HALFL(1, N), 1.0e-10f);
    const auto lines = listing_of(job.cap);
    ASSERT_GE(lines.size(), 2u);
    // The family texts differ in the arrow before "Fixing" and in the space after "<" of the
    // Lorentzian line. 22.007 is 2 asin(1.5406 sqrt(0.0614) / 2) in degrees.
    if (mode == Mode::Opt) {
      EXPECT_EQ(lines[0], " => Square of FWHM(G) < 0 at 2theta:   22.007 for phase no.    1  Fixing to HG=1.0e-10");
      EXPECT_EQ(lines[1], " => Lorentzian FWHM <0 at 2theta:   22.007 for phase no.    1  Fixing to HL=1.0e-10");
    } else {
      EXPECT_EQ(lines[0], " => Square of FWHM(G) < 0 at 2theta:   22.007 for phase no.    1 -> Fixing to HG=1.0e-10");
      EXPECT_EQ(lines[1], " => Lorentzian FWHM < 0 at 2theta:   22.007 for phase no.    1 -> Fixing to HL=1.0e-10");
    }
  }
}

TEST(OptPvModes, ReflectionBeyond180DegreesIsAbsentAndCounted) {
  for (Mode mode : {Mode::Opt, Mode::PV}) {
    Job job(7);
    // (6 0 0) needs sin^2 theta = 0.0614 * 36 * 1.5406^2 / 4 > 1; its
    // columns held values of an earlier cell.
    job.hkl = {{1, 0, 0, 1}, {6, 0, 0, 1}};
    job.ihkl = {0, 0};
    auto& R = dimensions::Refinement_Arrays;
    // Position 40 and width 0.2 would draw a peak inside the pattern if the skipped reflection
    // were still used.
    R.REFS(2, 2, N) = 40.0f;
    R.REFS(2, 1, N) = 0.2f;
    R.GAM(2, N) = 0.5f;
    R.CORR(2, N) = 1.0f;
    const std::vector<Par> pars = {ph("Scale", 1), ph("W", 5)};
    job.number(pars);
    const Result r = job.compute(mode, 2);
    // Nothing near 40 degrees, where the stale columns would draw a peak.
    const int at40 = static_cast<int>((40.0f - 12.1f) / 0.25f);
    // The reference pass has the first reflection only. Index 111, the point at 39.85 degrees,
    // lies within one stale width of 40, so a leftover peak would show in both the curve and the
    // derivative.
    const Result bg = [&] {
      job.hkl = {{1, 0, 0, 1}};
      return job.compute(mode, 2);
    }();
    EXPECT_FLOAT_EQ(r.y[static_cast<std::size_t>(at40)], bg.y[static_cast<std::size_t>(at40)]);
    EXPECT_FLOAT_EQ(r.deriv[1][static_cast<std::size_t>(at40)], bg.deriv[1][static_cast<std::size_t>(at40)]);
    const auto lines = listing_of(job.cap);
    int count_lines = 0;
    for (const auto& s : lines)
      if (s == " => 1 reflections of pattern  1 lie beyond 2theta = 180 degrees: left out of this cycle") ++count_lines;
    EXPECT_EQ(count_lines, 1);  // the first pass only: the second had none
  }
}

TEST(OptPvModes, SecondAxialParameterBelowTheLimitIsSetForEachReflection) {
  Job job(7);
  job.hkl = {{1, 0, 0, 1}, {0, 1, 1, 1}};
  job.ihkl = {0, 0};
  tables::Pattern_Tables(N).AsyLim = 40.0f;
  auto& R = dimensions::Refinement_Arrays;
  auto& S = tables::Profile_Shape_State;
  // Fills the positions and widths of both reflections; the later calls go straight to the point
  // routine and depend on these columns.
  job.compute(Mode::PV, 0);
  // Reflection 1 takes D_L + DL_I = 5e-6: evaluated as 0 in the
  // sum/difference form; reflection 2 keeps its own value and the plain form.
  R.DL_I(1, N) = 5.0e-6f - 0.015f;
  auto& pat = tables::Pattern_Tables(N);
  // The 1-based point at or just below the peak, where the profile is strong enough for the
  // comparison.
  const int at = static_cast<int>((R.REFS(1, 2, N) - 12.1f) / 0.25f) + 1;
  pat.Point_First_Refl = pat.Point_Last_Refl = 1;
  int i = at;
  cycle::Calc_Profile_Sum_PV(i, N, R.TXV(at, N));
  // Shape state is shared and keeps what the last evaluated reflection left in it. The range is
  // therefore cut down to reflection 1, so that these checks see its values.
  EXPECT_TRUE(S.Shape_Asym_Halves);
  EXPECT_EQ(S.Shape_Asym_2, 0.0f);
  const float y_small = R.YC(at, N);
  R.DL_I(1, N) = -0.015f;  // exactly 0
  cycle::Calc_Profile_Sum_PV(i, N, R.TXV(at, N));
  EXPECT_FLOAT_EQ(R.YC(at, N), y_small);
  // The next reflection clears the flag again.
  R.DL_I(1, N) = 5.0e-6f - 0.015f;
  // Reflection 2 is now evaluated last, so the state must be its own: D_L = 0.015 from slot 42,
  // and no trace of the special form used for reflection 1.
  pat.Point_Last_Refl = 2;
  cycle::Calc_Profile_Sum_PV(i, N, R.TXV(at, N));
  EXPECT_FALSE(S.Shape_Asym_Halves);
  EXPECT_FLOAT_EQ(S.Shape_Asym_2, 0.015f);
}

TEST(OptPvModes, WindowEdgeAndIllegalProfile) {
  for (Mode mode : {Mode::Opt, Mode::PV}) {
    for (bool inside : {true, false}) {
      Job job(mode == Mode::Opt ? 5 : 7);
      job.hkl = {{1, 0, 0, 1}};
      job.ihkl = {0};
      // Compute once to learn the reflection's position and width, then
      // put the window edge exactly on the point (or just inside it).
      job.compute(mode, 0);
      auto& R = dimensions::Refinement_Arrays;
      auto& pat = tables::Pattern_Tables(N);
      const float x = R.TXV(40, N);
      const float d = x - R.REFS(1, 2, N), H = R.REFS(1, 1, N);
      // The squared distance from the peak in units of its width, the quantity the window limit is
      // compared with.
      const float x2 = d * d / (H * H);
      pat.Wdt = std::sqrt(x2);
      // The square of a rounded root can fall just below x2 and put the point outside; one step up
      // to the next float brings it back in. In the other case the limit is lowered by 0.1
      // percent, so the point is clearly outside and must get nothing.
      if (pat.Wdt * pat.Wdt < x2) pat.Wdt = std::nextafter(pat.Wdt, 1e9f);
      if (!inside) pat.Wdt = std::nextafter(std::sqrt(x2), 0.0f) * 0.999f;
      pat.Point_First_Refl = pat.Point_Last_Refl = 1;
      tables::Job_Controls.Number_Of_Refined_Parameters = 0;
      int i = 40;
      routines(mode).point(i, N, x);
      if (inside) {
        EXPECT_GT(R.YC(40, N), 0.0f);
      } else {
        EXPECT_EQ(R.YC(40, N), 0.0f);
      }
    }
  }
  Job job(5);
  job.hkl = {{1, 0, 0, 1}};
  job.ihkl = {0};
  job.compute(Mode::Opt, 0);
  // Changed only after a good pass, so the reflection columns are valid and the profile number is
  // the one thing wrong. The optimised pair knows 5, 7 and 12.
  tables::Phase_Pattern_Tables(P, N).Npr = 4;
  auto& pat = tables::Pattern_Tables(N);
  pat.Point_First_Refl = pat.Point_Last_Refl = 1;
  int i = 40;
  EXPECT_THROW(cycle::Calc_Profile_Sum_Opt(i, N, dimensions::Refinement_Arrays.TXV(40, N)), test::Program_Stopped);
  ASSERT_FALSE(job.cap.boxes.empty());
  EXPECT_EQ(job.cap.boxes.back(), " Illegal profile function request");
  // The single-value function has to refuse the number by itself, also when no point routine has
  // looked at it before.
  EXPECT_THROW(cycle::Calc_Profile_Value_Opt(N, 4, 0.1f), test::Program_Stopped);
}

}  // namespace
