/*
 * Evaluates one step of the least-squares fit, giving either the residuals of a trial vector or
 * the Jacobian at the current model. A trial first moves the refinable vector and the model, then
 * the curves are recalculated and compared with the observed points, and the restraint terms
 * follow. Both modes must number their rows alike, so they skip the same inactive patterns and
 * share one walk over the restraints. The run data, the refinable vector and the best chi-square
 * persist between calls, and a trial that brings no improvement is undone before returning.
 */
#include "pdf/pdf_engine/pdf_cost.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/refinement_codes/refinable_vector.h"
#include "pdf/pdf_engine/lsq_setup.h"
#include "pdf/pdf_engine/pdf_derivatives.h"
#include "pdf/pdf_engine/pdf_engine.h"
#include "pdf/pdf_engine/pdf_model_vector.h"
#include "pdf/pdf_engine/restraint_terms.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace prd = pdf_run_data;
namespace {

// Pattern numbers are 1-based; a pattern beyond the end of the flag list counts as inactive.
bool active(int k) {
  const auto& run = prd::Pdf_Run_Data;
  return k >= 1 && static_cast<std::size_t>(k) <= run.pattern_active.size() &&
         run.pattern_active[static_cast<std::size_t>(k - 1)];
}

// Bounded by the pattern list, so that k - 1 is a valid index for every k the loops here reach.
int npatterns() { return std::max(std::min(prd::Pdf_Run_Data.npatt, static_cast<int>(prd::Pdf_Run_Data.patterns.size())), 0); }

bool any_active() {
  for (int k = 1; k <= npatterns(); ++k)
    if (active(k)) return true;
  return false;
}

int count_at(const std::vector<int>& v, int p) {
  return p >= 1 && static_cast<std::size_t>(p) <= v.size() ? v[static_cast<std::size_t>(p - 1)] : 0;
}

// The restraints of phase p held in the lists, and those whose rows apply.
int stored_dist(int p) {
  // The engine's own stored counts take precedence; the run data's counts serve only while that
  // list is empty.
  return Dist_Restraints_Stored.empty() ? count_at(prd::Pdf_Run_Data.dist_restraint_counts, p)
                                        : count_at(Dist_Restraints_Stored, p);
}
int stored_angle(int p) {
  return Angle_Restraints_Stored.empty() ? count_at(prd::Pdf_Run_Data.angle_restraint_counts, p)
                                         : count_at(Angle_Restraints_Stored, p);
}
bool restraint_file(int p) {
  const auto& g = prd::Pdf_Run_Data.restr_given;
  return p >= 1 && static_cast<std::size_t>(p) <= g.size() && g[static_cast<std::size_t>(p - 1)];
}
// Applied restraints cannot exceed the stored ones: a count of 5 with 3 stored gives 3, and a
// phase without a restraint file gives 0.
int applied_dist(int p) {
  return restraint_file(p) ? std::clamp(count_at(prd::Pdf_Run_Data.dist_restraint_counts, p), 0, stored_dist(p)) : 0;
}
int applied_angle(int p) {
  return restraint_file(p) ? std::clamp(count_at(prd::Pdf_Run_Data.angle_restraint_counts, p), 0, stored_angle(p)) : 0;
}

// The walk over the phases' restraints: rows from `row`; in residual mode
// the sums of the distance and angle terms.
void restraint_rows(int row, std::optional<lib::Vector_View<float>> fvec, std::optional<lib::Matrix_View<float>> fjac,
                    float& rd, float& ra) {
  auto& run = prd::Pdf_Run_Data;
  rd = ra = 0;
  // Restraints of the earlier phases already passed in the distance and angle lists, separate from
  // the row number.
  int ld = 0, la = 0;
  for (int p = 1; p <= run.nphase; ++p) {
    const auto ip = static_cast<std::size_t>(p - 1);
    // A phase without cell, atoms or group ends the walk, for the phases after it as well.
    if (ip >= run.cells.size() || ip >= run.asym_atoms.size() || ip >= run.groups.size()) break;
    const std::array<int, 3> sc = ip < run.phases.size() ? run.phases[ip].supcel : std::array<int, 3>{1, 1, 1};
    const int nd = applied_dist(p), na = applied_angle(p);
    if (nd > 0) {
      float s = 0;
      Calc_Distance_Restraint_Terms(ld + 1, ld + nd, row, run.cells[ip], run.asym_atoms[ip], run.groups[ip], fvec,
                                    &s, fjac, sc);
      rd += s;
      row += nd;
    }
    // Advances even when no row was written: if phase 1 stores 4 distances but has no restraint
    // file, phase 2 starts at list index 5 while its rows start where phase 1's would have.
    ld += stored_dist(p);
    if (na > 0) {
      float s = 0;
      Calc_Angle_Restraint_Terms(la + 1, la + na, row, run.cells[ip], run.asym_atoms[ip], run.groups[ip], fvec, &s,
                                 fjac, sc);
      ra += s;
      row += na;
    }
    la += stored_angle(p);
  }
}

bool any_restraint_file() {
  for (bool g : prd::Pdf_Run_Data.restr_given)
    if (g) return true;
  return false;
}

struct Residuals {
  double t = 0;
  float rf = 0, rd = 0, ra = 0, chi2 = 0;
};

Residuals residuals(int n, lib::Vector_View<float> fvec) {
  auto& run = prd::Pdf_Run_Data;
  Residuals r;
  // Refreshes gcalc from the current model; the loop below only reads it.
  if (any_active()) Compute_Pdf_Derivatives(std::nullopt);
  int i = 0;
  long long npts = 0;
  for (int k = 1; k <= npatterns(); ++k) {
    const prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(k - 1)];
    const int nk = std::max(pt.npts, 0);
    // Counted before the activity test, so an inactive pattern's points still enter the chi-square
    // divisor while another pattern is active.
    npts += nk;
    if (!active(k)) continue;
    float a = 0;
    for (int j = 0; j < nk; ++j) {
      ++i;
      const auto uj = static_cast<std::size_t>(j);
      const float g = uj < pt.gobs.size() ? pt.gobs[uj] : 0.0f;
      const float c = uj < pt.gcalc.size() ? pt.gcalc[uj] : 0.0f;
      const float s = uj < pt.sigma.size() ? pt.sigma[uj] : 0.0f;
      const float f = (g - c) * pt.weight / s;
      // A point beyond the end of fvec is not stored but still enters the sums, and i keeps
      // counting.
      if (i <= fvec.size()) fvec(i) = f;
      r.t += static_cast<double>(f) * f;
      a += std::fabs(g - c);
    }
    // Percentage per pattern: absolute differences summing to 5 against an observed sum of 50 give
    // 10 at weight 1.
    r.rf += pt.weight * (100.0f * a / pt.gobs_abs_sum);
  }
  if (!any_active()) npts = 0;
  // Clears the whole tail before the restraint rows are written into it; clearing afterwards would
  // erase them.
  for (int q = i + 1; q <= fvec.size(); ++q) fvec(q) = 0.0f;
  long long nd = 0, na = 0;
  for (int v : run.dist_restraint_counts) nd += v;
  for (int v : run.angle_restraint_counts) na += v;
  if (any_restraint_file()) {
    restraint_rows(i + 1, fvec, std::nullopt, r.rd, r.ra);
    r.t += static_cast<double>(r.rd) + r.ra;
  }
  // With 1000 points, 20 distances, 10 angles and 30 parameters the divisor is 1000, so a total of
  // 1500 gives 1.5.
  r.chi2 = static_cast<float>(r.t) / static_cast<float>(npts + nd + na - n);
  return r;
}

void progress(int it, const Residuals& r) {
  const auto& run = prd::Pdf_Run_Data;
  const char* rf_text = "  R-F(Sum(|Gobs-Gcal|)/Sum|Gobs|):";
  bool dflag = false, aflag = false;
  for (int v : run.dist_restraint_counts) dflag = dflag || v > 0;
  for (int v : run.angle_restraint_counts) aflag = aflag || v > 0;
  // Sends the same values to the console and, when a log unit is set, to the log; only the heading
  // differs.
  auto both = [&](const std::string& console_head, const std::string& log_head, std::string_view fmt,
                  auto&&... rest) {
    runtime::Write_Formatted(6, fmt, {console_head, rest...});
    if (Pdf_Log_Unit) runtime::Write_Formatted(*Pdf_Log_Unit, fmt, {log_head, rest...});
  };
  if (!any_restraint_file()) {
    both("    Iteration: ", " => Iteration: ", "(a,i3,a,f8.3,a,g11.4)", it, std::string(rf_text) + " ", r.rf, "  Chi2=",
         r.chi2);
  } else if (dflag && aflag) {
    both("    Iteration:", "    Iteration: ", "(a,i3,a,f8.3,a,g11.4,a,g11.4,a,g11.4)", it, rf_text, r.rf, "  Chi2=",
         r.chi2, "  Rest_dist:", r.rd, "  Rest_ang:", r.ra);
  } else if (dflag) {
    both("    Iteration: ", "    Iteration: ", "(a,i3,a,f8.3,a,g11.4,a,g11.4)", it, rf_text, r.rf, "  Chi2=", r.chi2,
         "  Rest_dist:", r.rd);
  } else if (aflag) {
    both("    Iteration: ", "    Iteration: ", "(a,i3,a,f8.3,a,g11.4,a,g11.4)", it, rf_text, r.rf, "  Chi2=", r.chi2,
         "  Rest_ang:", r.ra);
  }
}

}  // namespace

// Jacobian mode does not read x: it differentiates at the model the last residual call left, which
// is why a rejected trial has to be undone there.
void Pdf_Cost_Function(int m, int n, lib::Vector_View<const float> x, lib::Vector_View<float> fvec,
                       lib::Matrix_View<float> fjac, int& iflag) {
  (void)m;
  if (iflag != 1 && iflag != 2) return;
  auto& run = prd::Pdf_Run_Data;
  auto& vec = refinement_codes::Refinable_Vector;
  const int nv = std::max(0, std::min({n, static_cast<int>(vec.Vector_Values.size()),
                                       static_cast<int>(vec.Vector_Shifts.size())}));
  if (iflag == 1) {
    // Saved before the loop overwrites the values; restore depends on this copy.
    std::vector<float> vold(vec.Vector_Values.begin(), vec.Vector_Values.begin() + nv);
    for (int c = 1; c <= nv && c <= x.size(); ++c) {
      const auto uc = static_cast<std::size_t>(c - 1);
      const float xc = x(c);
      // The shift must be taken before the value is replaced: 2.0 moving to 2.5 gives a shift of
      // 0.5, whereas the reverse order would give 0.
      vec.Vector_Shifts[uc] = xc - vec.Vector_Values[uc];
      vec.Vector_Values[uc] = xc;
    }
    auto restore = [&] {
      std::copy(vold.begin(), vold.end(), vec.Vector_Values.begin());
      std::fill(vec.Vector_Shifts.begin(), vec.Vector_Shifts.end(), 0.0f);
      Vector_To_Pdf_Model("v");
    };
    Vector_To_Pdf_Model("s");
    if (Pdf_Model_Refused) {
      // A cell no G(r) can be formed with: the best point's residuals, so
      // that the fit turns the step down.
      restore();
      // Recalculates at the restored point; the returned sums are dropped, so neither the best
      // chi-square nor the counter changes.
      residuals(n, fvec);
      return;
    }
    const Residuals r = residuals(n, fvec);
    // Written so that a NaN compares false and takes the restoring branch.
    if (Best_Chi2 > r.chi2) {
      // Counts improvements rather than calls, and is the iteration number printed.
      const int it = ++Pdf_Lsq_Control.model_calls;
      progress(it, r);
      Best_Chi2 = r.chi2;
    } else {
      // Only the model goes back; fvec keeps the trial's residuals, so the solver sees how poor
      // the step was.
      restore();
    }
    return;
  }
  // Jacobian mode.
  for (int j = 1; j <= fjac.cols(); ++j)
    for (int i = 1; i <= fjac.rows(); ++i) fjac(i, j) = 0.0f;
  int i = 0;
  if (any_active()) {
    // The derivative routine lays out rows for all patterns, active or not. With 100, 50
    // (inactive) and 80 points, the third pattern starts at row 151 there but at row 101 of the
    // fit.
    bool aligned = true;
    long long all = 0;
    for (int k = 1; k <= npatterns(); ++k) {
      const int nk = std::max(run.patterns[static_cast<std::size_t>(k - 1)].npts, 0);
      all += nk;
      if (nk > 0 && !active(k)) aligned = false;
    }
    if (aligned) {
      Compute_Pdf_Derivatives(fjac);
    } else {
      // A pattern switched off that still holds points: its rows are not
      // rows of the fit.
      std::vector<float> work(static_cast<std::size_t>(all) * static_cast<std::size_t>(std::max(fjac.cols(), 0)), 0.0f);
      lib::Matrix_View<float> w(work.data(), static_cast<int>(all), fjac.cols());
      Compute_Pdf_Derivatives(w);
      int src = 0;
      for (int k = 1; k <= npatterns(); ++k) {
        const int nk = std::max(run.patterns[static_cast<std::size_t>(k - 1)].npts, 0);
        if (active(k))
          for (int q = 1; q <= nk; ++q)
            if (i + q <= fjac.rows())
              for (int c = 1; c <= fjac.cols(); ++c) fjac(i + q, c) = w(src + q, c);
        if (active(k)) i += nk;
        // The source row passes every pattern, the target row only the active ones.
        src += nk;
      }
      // The scaling loop below counts the same rows again from the start.
      i = 0;
    }
    for (int k = 1; k <= npatterns(); ++k) {
      const prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(k - 1)];
      if (!active(k)) continue;
      const int nk = std::max(pt.npts, 0);
      for (int j = 0; j < nk; ++j) {
        ++i;
        // Skips without leaving the loop, so that i still ends at the full number of active points
        // and the restraint rows start in the right place.
        if (i > fjac.rows()) continue;
        const float s = static_cast<std::size_t>(j) < pt.sigma.size() ? pt.sigma[static_cast<std::size_t>(j)] : 0.0f;
        // Turns the derivative of Gcalc into that of (Gobs - Gcalc) w / sigma, hence the minus
        // sign: 3 at weight 1 and sigma 0.5 becomes -6.
        for (int c = 1; c <= fjac.cols(); ++c) fjac(i, c) = -pt.weight * fjac(i, c) / s;
      }
    }
  }
  if (any_restraint_file()) {
    float rd = 0, ra = 0;
    // Starts at the same row as in residual mode; the two sums are not used here.
    restraint_rows(i + 1, std::nullopt, fjac, rd, ra);
  }
  ++Pdf_Lsq_Control.jacobian_calls;
}

}  // namespace qv::pdf_engine
