// Test helpers of the final output: a one-pattern job with Gaussian peaks
// whose calculated profile is built here from the same peak formula, the
// message window recorded, units 7, 8 and 2 on scratch files.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/results/final_output.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::test {

constexpr double Gauss_Norm = 0.93943727;  // 2 sqrt(ln 2 / pi)
// 4 ln 2, so that half a FWHM from the centre, where t is 0.25, the exponential falls to 0.5.
constexpr double Ln2x4 = 2.7725887;

struct Peak {
  float pos, fwhm, ff;
  int h, k, l, nu = 1, phase = 1;
};

// The job's data live in the global run tables and arrays, so constructing a second Final_Job
// replaces those of the first; keep one alive at a time.
struct Final_Job {
  std::string window;
  int npts = 0, nref = 0;
  std::vector<Peak> peaks;

  Final_Job(int points, std::vector<Peak> p, float thmin = 10.0f, float step = 0.01f) : npts(points), peaks(std::move(p)) {
    tables::Reset_Job_Data();
    nref = static_cast<int>(peaks.size());
    tables::Run_Dimensions.NPATT = 1;
    tables::Run_Dimensions.MaxPOINT = npts;
    tables::Run_Dimensions.MaxREFLX = std::max(nref, 1);
    auto& J = tables::Job_Controls;
    J.Nph = 1;
    J.Cry = 0;
    auto& P = tables::Pattern_Tables(1);
    P.Job = 0;
    P.Uni = 0;
    P.Npts = npts;
    P.Thmin = thmin;
    P.Step = step;
    P.Thmax = thmin + step * static_cast<float>(npts - 1);
    P.Step_Const = true;
    P.Wdt = 8.0f;
    P.AsyLim = 0.0f;
    P.Ioc = 1;
    P.Prf = 0;
    P.Pattern_Used = true;
    P.Lambda1 = 1.54056f;
    auto& ph = tables::Phase_Tables(1);
    ph.Name = "Corundum";
    ph.Spg_Symbol = "R -3 c";
    ph.Jbt = 0;
    auto& pn = tables::Phase_Pattern_Tables(1, 1);
    pn.Contribution = 1;
    pn.Npr = 0;
    pn.Nref = nref;
    tables::Phase_Parameters.Value(1, 1, 1) = 0.5f;  // scale
    auto& R = dimensions::Refinement_Arrays;
    for (auto* a : {&R.TXV, &R.Y, &R.YC, &R.BK, &R.VAR}) a->allocate({npts, 1});
    // The reflection arrays keep one entry even without peaks, in step with MaxREFLX; nref stays
    // 0, so the fill loop below does not run.
    const int nr = std::max(nref, 1);
    for (auto* a : {&R.IREFS, &R.IHKL, &R.MLT, &R.ICOD}) a->allocate({nr, 1});
    for (auto* a : {&R.FF, &R.CORR, &R.HALFG, &R.HALFL, &R.GAM, &R.SL_I, &R.DL_I, &R.ASFA, &R.BSFA, &R.FOBS,
                    &R.SIGM, &R.FHASEN})
      a->allocate({nr, 1});
    R.REFS.allocate({nr, 6, 1});
    for (int r = 1; r <= nref; ++r) {
      const Peak& q = peaks[static_cast<std::size_t>(r - 1)];
      R.IREFS(r, 1) = reflections::Encode_Reflection_Code(q.phase, q.nu, q.h, q.k, q.l);
      R.REFS(r, 1, 1) = q.fwhm;
      R.REFS(r, 2, 1) = q.pos;
      // With the scale of 0.5 this 2 makes the calculated intensity equal to FF while CORR is 1,
      // so expected intensities can be read straight from the peak list.
      R.REFS(r, 3, 1) = 2.0f;
      // Bragg's law with the position as 2theta in degrees; the wavelength repeats Lambda1 and
      // must change with it. A peak at 60 degrees gets d = 1.54056.
      R.REFS(r, 4, 1) = 1.54056f / (2.0f * std::sin(q.pos / 2.0f / 57.29578f));
      R.MLT(r, 1) = 6;
      R.FF(r, 1) = q.ff;
      R.CORR(r, 1) = 1.0f;
      R.ASFA(r, 1) = std::sqrt(q.ff);
    }
    auto& pr = cycle::Point_Ranges[1];
    pr.first.assign(static_cast<std::size_t>(npts), 1);
    pr.last.assign(static_cast<std::size_t>(npts), nr);
    pr.excluded.assign(static_cast<std::size_t>(npts), 0);
    for (int i = 1; i <= npts; ++i) {
      R.TXV(i, 1) = thmin + step * static_cast<float>(i - 1);
      R.BK(i, 1) = 10.0f;
    }
    // Has to follow the loops above, because it reads the positions, the background and the
    // reflection factors.
    build_profile();
    // The sink holds this object's address, so the job must not be copied or moved while it is
    // installed; the destructor removes it.
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; }, {}});
  }
  ~Final_Job() { run_services::Set_Message_Sink({}); }

  double icalc(int r) const {
    const auto& R = dimensions::Refinement_Arrays;
    // The 0.5 repeats the scale stored in Phase_Parameters; changing that one alone leaves the
    // built profile on the old scale.
    return 0.5 * R.REFS(r, 3, 1) * R.FF(r, 1) * R.CORR(r, 1);
  }
  double omega(int r, double x) const {
    // Position and width come from peaks, whereas icalc reads the run arrays, so editing REFS
    // after construction can change a peak's intensity but not its place or width.
    const Peak& q = peaks[static_cast<std::size_t>(r - 1)];
    const double t = (x - q.pos) * (x - q.pos) / (q.fwhm * q.fwhm);
    // t is a squared distance in FWHM, so 64 ends the peak 8 FWHM from its centre, the same number
    // as Wdt.
    if (t > 64.0) return 0.0;
    return Gauss_Norm * std::exp(-Ln2x4 * t) / q.fwhm;
  }
  // YC = background + the peaks (without the background once the final
  // output has added it: the phase pass reads YC with the background).
  void build_profile() {
    auto& R = dimensions::Refinement_Arrays;
    float ymax = 0;
    for (int i = 1; i <= npts; ++i) {
      double y = R.BK(i, 1);
      for (int r = 1; r <= nref; ++r) y += icalc(r) * omega(r, R.TXV(i, 1));
      R.YC(i, 1) = static_cast<float>(y);
      // Observed counts equal calculated ones, so the job starts as a perfect fit, and the
      // variance is the count itself, as in counting statistics.
      R.Y(i, 1) = static_cast<float>(y);
      R.VAR(i, 1) = static_cast<float>(y);
      ymax = std::max(ymax, R.Y(i, 1));
    }
    tables::Pattern_Tables(1).Yobs_Max = ymax;
  }
};

}  // namespace qv::test
