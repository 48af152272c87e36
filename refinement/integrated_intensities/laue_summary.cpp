/*
 * Compares the observed and calculated integrated intensities of one phase in one Laue pattern and
 * derives its agreement factors. Rows are walked from the highest down, and calculated intensities
 * add up until a row with an observation closes the group and is compared with the total. Each
 * completed call stores the sums, the chi-square and the R factor in the tables; the chi-square is
 * read back by the next call as a possible variance multiplier. A mode 2 call records the largest
 * deviation, which a later mode 1 call needs as its threshold for bad reflections. Mode 1 also
 * writes the listings, the Fourier file and the correction file.
 */
#include "refinement/integrated_intensities/laue_summary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/math/sorting.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/integrated_intensities/merge_reflections.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/laue_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::integrated_intensities {

namespace {

constexpr int Out = 7, Sum = 8, Fourier = 9, Prf_Unit = 17, Bad_Unit = 77, Correction_Unit = 78;
constexpr float Deg = 57.29578f;
constexpr const char* Correction_File = "correction_file.inf";
constexpr const char* Blank_Mark = "     ";
constexpr const char* Excluded_Mark = " Excl";

float d_max = 0.0f;  // the largest |Δ/σ| of the last cycle call

// A closed unit swallows the line, so callers can write to optional files without testing them
// first.
void put(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  if (runtime::Unit_Is_Open(unit)) runtime::Write_Formatted(unit, fmt, items);
}

// A zero denominator, as with no usable observation, gives 0 instead of an infinity or a value
// that is not a number.
float ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Two blanks and the reflection's additional text, nothing when it is blank.
std::string extra_text(int j, int n) {
  const std::string t(dimensions::Refinement_Arrays.extraSXinfo(j, n).trimmed());
  return t.empty() ? t : "  " + t;
}

std::string code_text() { return std::string(tables::Run_File_Names.File_Code().trimmed()); }

// The job title, without a leading "COMM".
std::string title_text() {
  std::string t(tables::Control_File_Head.Title.view());
  if (t.rfind("COMM", 0) == 0) t = t.substr(4);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// One compared observation, held back until the end because the rows arrive in row order and the
// file is written by increasing s. The g here is the calculated total of the whole group, and dev
// the weighted deviation.
struct Prf_Entry {
  float s, fo, g, sigma, dev;
  int h, k, l, ivk;
  std::string text;
};

// correction_file.inf: the factors of the pattern last computed, by
// increasing wavelength.
void write_correction_file() {
  const auto& L = tables::Laue_Tables;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (runtime::Open_Unit(Correction_Unit, Correction_File, o) != runtime::Io_Ok) {
    run_services::Write_Message(std::string(" => Error opening file: ") + Correction_File +
                                " (the Laue corrections are not written)");
    return;
  }
  runtime::Write_Formatted(Correction_Unit, "(a)",
                           {"   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction"});
  // The stored count may exceed the list, so the smaller of the two is used. The other factor
  // lists are indexed by the same number and must be at least as long.
  const int count = std::min<int>(L.N_Laue_Refl, static_cast<int>(L.Laue_Lambda.size()));
  if (count > 0) {
    std::vector<int> order(static_cast<std::size_t>(count));
    math::SORT(lib::Vector_View<const float>(L.Laue_Lambda.data(), count), count,
               lib::Vector_View<int>(order.data(), count));
    for (int q = 0; q < count; ++q) {
      // SORT fills order with 1-based positions and the lists themselves stay in place, so one
      // index picks the matching entry from each of them.
      const auto m = static_cast<std::size_t>(order[static_cast<std::size_t>(q)] - 1);
      const auto& h = L.Laue_Refl_Hkl[m];
      runtime::Write_Formatted(Correction_Unit, "(3i4,5f12.5)",
                               {h[0], h[1], h[2], L.Laue_Lambda[m], L.Laue_Flux[m], L.Laue_Absorption[m],
                                L.Laue_Efficiency[m], L.Laue_Extinction[m]});
    }
  }
  runtime::Close_Unit(Correction_Unit);
}

void write_block(int unit, bool with_rf, int p, float rf2, float rf2w, float rf, float chi) {
  if (!runtime::Unit_Is_Open(unit)) return;
  if (with_rf)
    runtime::Write_Formatted(unit,
                             "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  "
                             "-factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)",
                             {p, rf2, rf2w, rf, chi});
  else
    runtime::Write_Formatted(unit,
                             "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    "
                             "Chi2(Intens): ',g10.3)",
                             {p, rf2, rf2w, chi});
}

}  // namespace

// Each mode 2 call starts the value again from 0 and mode 1 leaves it alone, so it describes a
// single phase and pattern, not the whole run.
float Kept_Laue_Max_Deviation() { return d_max; }

// Mode 1 is the final call with all the output, mode 2 a cycle call that also tracks the largest
// deviation. Any other mode just updates the tables and, where asked for, the plot.
void Write_Laue_Intensity_Summary(int n, int p, int mode, int plot) {
  auto& R = dimensions::Refinement_Arrays;
  auto& J = tables::Job_Controls;
  auto& P = tables::Pattern_Tables(n);
  const auto& ph = tables::Phase_Tables(p);
  auto& pn = tables::Phase_Pattern_Tables(p, n);
  auto& it = tables::Integrated_Intensity_Tables(p, n);
  const auto& L = tables::Laue_Tables;
  const bool final_call = mode == 1;
  const int fou = P.Fou;
  const bool fourier = final_call && fou != 0 && J.Cry != 0;
  const auto rows = Rows_Of_Phase(p, n);
  const auto& KR = L.Assigned[static_cast<std::size_t>(n)];
  const int rank = L.Laue_Rank[static_cast<std::size_t>(p)];
  const int nref = L.Laue_Nref[static_cast<std::size_t>(p)];

  // The scales: domain populations, or scale factor |ICOD|.
  const int D = std::clamp(ph.N_Domains, 0, 24);
  const auto pop = Domain_Fractions(p, n);
  const float S0 = Scale_Factor(p, n, 1).value;
  // The sign of the code is dropped. With domains the code picks a population: S0 = 10 and a
  // fraction of 0.3 for domain 2 give 3 for code -2, and a code outside 1 to 24 gives 0. Without
  // domains it picks the scale factor itself, code 0 falling back on the first.
  auto scale_of = [&](int c) {
    c = std::abs(c);
    if (D != 0) return c >= 1 && c <= 24 ? S0 * pop[static_cast<std::size_t>(c)].value : 0.0f;
    return Scale_Factor(p, n, c == 0 ? 1 : c).value;
  };

  // The headers of the final call.
  std::vector<Prf_Entry> prf;
  bool prf_open = false, bad_open = false;
  if (final_call) {
    if (P.Prf != 0) {
      // The flag is cleared first so that the test below sees only a failure of this opening. On
      // failure the call ends before the sums, the chi-square and the R factor are touched.
      tables::Reset_Run_Error();
      run_services::Open_Run_File(11, n, -p);
      if (tables::Run_Error_State.Run_Error_Flag) {
        run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
        return;
      }
      prf_open = true;
      put(Prf_Unit, "(a)", {title_text()});
      put(Prf_Unit, "(a,a)", {" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv",
                              "        Additional information            "});
      prf.reserve(static_cast<std::size_t>(std::max(it.Int_Refl_Count, 0)));
    }
    // Of the Fourier layouts, only 1 and 2 carry a phase heading.
    if (std::abs(fou) == 1 || std::abs(fou) == 2)
      put(Fourier, "(a,i3,1x,a30)", {" Phase no.: ", p, std::string(ph.Name.view()).substr(0, 30)});
    put(Out, "(a)", {" => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2"});
    put(Out, "(a,a)", {"   h   k   l ivk   cod      Iobs         Ical       Ical(mag)",
                       "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda "});
    // With Cry 4 the observed values are replaced by calculated ones below, so a list of bad
    // reflections would have no meaning. If the file cannot be opened, the run goes on without it.
    if (J.Cry != 4) {
      const std::string name = code_text() + "_bad_refl.hkl";
      runtime::Open_Options o;
      o.status = runtime::File_Status::Replace;
      o.action = runtime::File_Action::Write;
      if (runtime::Open_Unit(Bad_Unit, name, o) != runtime::Io_Ok) {
        run_services::Write_Message(" => Error opening file: " + name + " (the list of bad reflections is not written)");
      } else {
        bad_open = true;
        put(Bad_Unit, "(a)", {"  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)"});
        put(Bad_Unit, "(a)", {"  ------------------------------------------------------------"});
        put(Bad_Unit, "(a,a)", {"  => PCR-file:", code_text() + ".pcr"});
        put(Bad_Unit, "(a)", {"  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2"});
        put(Bad_Unit, "(a)", {"   h   k   l ivk   cod       Iobs          Ical       Dif/sig   "});
      }
    }
  }

  // The sums.
  it.SumF2w = it.SumF2w_Fund = it.SumF2w_Sat = 0.0f;
  // Taken before the end of this call overwrites it: the weights below use the chi-square of the
  // previous call.
  const float chi_before = it.Variance_Factor;
  if (mode == 2) d_max = 0.0f;
  // AF sums the differences of the amplitudes, AI those of the intensities and X2 the weighted
  // squares. The suffixes f and s split them into fundamental reflections (ivk 0) and satellites.
  float AF = 0, AI = 0, X2 = 0, AF_f = 0, AI_f = 0, X2_f = 0, AF_s = 0, AI_s = 0, X2_s = 0;
  float G = 0.0f;
  int points = 0;
  int group_top = 0;  // the highest row of the open group, 0 without one
  const bool plotting = P.Ls2 == 4 && P.Ipr >= 0;

  // The rows, from the highest.
  for (int j = rows.first; j >= rows.last; --j) {
    const auto code = reflections::Decode_Reflection_Code(R.IREFS(j, n));
    const int ivk = R.IHKL(j, n), c = R.ICOD(j, n);
    const float scale = scale_of(c);
    float Ical = 0.0f, Imag = 0.0f;
    std::string mark = Blank_Mark;
    // A row with code 0 is excluded and adds nothing to the group total, but it is still listed
    // with its mark.
    if (c != 0) {
      Ical = scale * R.FF(j, n) * R.CORR(j, n);
      Imag = scale * cycle::Magnetic_Intensity(j, n) * R.CORR(j, n);
      // This must come before FOBS is read below, so that the simulated value is the one tested
      // and compared.
      if (J.Cry == 4) R.FOBS(j, n) = Ical;
    } else {
      mark = Excluded_Mark;
    }
    G += Ical;
    const float s = R.REFS(j, 4, n), lambda = R.REFS(j, 5, n);
    const float Fo = R.FOBS(j, n);
    // A negative value marks a row without an observation of its own. The continue skips the reset
    // at the foot of the loop, so G and group_top carry over to the next row.
    if (Fo < 0.0f) {
      if (group_top == 0) group_top = j;
      if (final_call)
        put(Out, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,a)",
            {code.h, code.k, code.l, ivk, c, Ical, Imag, R.CORR(j, n), mark, s, lambda,
             extra_text(j, n)});
      continue;
    }
    float delta = Fo - G;
    const float sigma = R.SIGM(j, n);
    float V = 1.0e20f, q = 1.0f;
    // The code and the observation of the closing row decide for the whole group. With RMub 3 and
    // sigma 5 an observation below 15 is left out of the sums.
    const bool used = Fo >= pn.RMub * sigma && c != 0;
    if (!used) {
      delta = 0.0f;
      mark = Excluded_Mark;
    } else {
      // Points beyond the room in the plot arrays are dropped from the plot but still enter the
      // sums.
      if (plotting && R.Y.allocated() && n <= R.Y.extent(2) && points < R.Y.extent(1)) {
        ++points;
        R.TXV(points, n) = s;
        R.Y(points, n) = Fo;
        R.YC(points, n) = G;
      }
      // The absolute value keeps the root defined when the calculated total is negative, as a
      // negative scale can make it.
      const float dF = std::fabs(std::sqrt(Fo) - std::sqrt(std::fabs(G))), dI = std::fabs(delta);
      AF += dF, AI += dI;
      (ivk == 0 ? AF_f : AF_s) += dF;
      (ivk == 0 ? AI_f : AI_s) += dI;
      V = Observation_Variance(n, p, Fo, G, sigma, s, 0.04f, q);
      // Multiplying by the previous chi-square softens the weights: a value of 4 cuts each
      // contribution to a quarter. Values up to 0.1 or not finite are ignored, so a first call or
      // a failed one does no harm to the weights.
      if (pn.RMuc > 0.9f && chi_before > 0.1f && std::isfinite(chi_before)) V *= chi_before;
      // The floor keeps the divisions by V below finite.
      V = std::max(V, 1.0e-10f);
      // With Fo 100, G 90, V 25 and q 1, x2 is 4 and w2 is 400; on its own that makes the weighted
      // factor 100 sqrt(4 / 400) = 10.
      const float x2 = q * delta * delta / V, w2 = q * Fo * Fo / V;
      X2 += x2;
      it.SumF2w += w2;
      (ivk == 0 ? X2_f : X2_s) += x2;
      (ivk == 0 ? it.SumF2w_Fund : it.SumF2w_Sat) += w2;
      mark = Blank_Mark;
    }
    // The signed root of x2, 2 in the example above. An excluded observation has delta 0 and so
    // gives 0.
    const float dev = delta * std::sqrt(q / V);
    if (mode == 2 && used) d_max = std::max(d_max, std::fabs(dev));
    if (final_call) {
      // With iPow 1 the closing row is printed like the other rows of its group, and the
      // observation and the group total follow on a line of their own.
      if (pn.iPow == 1) {
        put(Out, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)",
            {code.h, code.k, code.l, ivk, c, Ical, Imag, R.CORR(j, n), mark, s, lambda});
        put(Out, "(22x,2f13.4,14x,f14.4)", {Fo, G, dev});
      } else {
        put(Out, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)",
            {code.h, code.k, code.l, ivk, c, Fo, Ical, Imag, dev, R.CORR(j, n), mark, s, lambda});
      }
      // The blank mark stands only on observations that passed the cut, so excluded ones stay out
      // of the file.
      if (prf_open && mark == Blank_Mark)
        prf.push_back({s, Fo, G, sigma, dev, code.h, code.k, code.l, ivk,
                       extra_text(j, n)});
      // With a largest deviation of 5 in the last mode 2 call, anything above 3 in size is listed.
      // Excluded observations have deviation 0 and never pass.
      if (bad_open && std::fabs(dev) > 0.6f * d_max)
        put(Bad_Unit, "(4i4,i6,2f13.4,f14.4)", {code.h, code.k, code.l, ivk, c, Fo, Ical, dev});
      if (fourier) {
        // The observation of a group is shared among its rows in proportion to the calculated
        // amplitudes. Fo 121 and G 100 give g = 1.1, so a row with Fc 20 gets an observed
        // amplitude of 22. Groups below the sigma cut are written too.
        const float g = G > 0.0f ? std::sqrt(Fo / G) : 1.0f;
        // Goes over the whole group again, from its top row to the closing one; a group of one row
        // has no group_top and starts at j.
        for (int m = group_top != 0 ? group_top : j; m >= j; --m) {
          const int cm = R.ICOD(m, n);
          if (cm == 0) continue;
          // The indices of the generated reflection of the row: those its
          // structure factor belongs to.
          auto hm = reflections::Decode_Reflection_Code(R.IREFS(m, n));
          int hh = hm.h, kk = hm.k, ll = hm.l;
          // A row beyond the assignment list, or one with no valid generated reflection, keeps the
          // indices decoded from its own code.
          const int r = static_cast<std::size_t>(m) < KR.size() ? KR[static_cast<std::size_t>(m)] : 0;
          if (rank != 0 && r >= 1 && r <= nref) {
            const auto& gh = L.Laue_Hkl[L.Gen(r, rank)];
            hh = gh[0], kk = gh[1], ll = gh[2];
          }
          const float Fc = std::sqrt(std::max(R.FF(m, n), 0.0f)), Fob = g * Fc;
          const float phi = R.FHASEN(m, n) * Deg, A = R.ASFA(m, n), B = R.BSFA(m, n), sm = R.REFS(m, 4, n);
          const float den = scale_of(cm) * R.CORR(m, n);
          // The written error is never below a thousandth of the observed amplitude, 0.022 for 22;
          // the other term counts as 0 where Fo is not positive or the divisor is 0.
          const float sF = std::max(0.001f * std::fabs(Fob), Fo > 0.0f && den != 0.0f ? g * sigma / (2.0f * Fo) / den : 0.0f);
          switch (std::abs(fou)) {
            case 1: put(Fourier, "(3i5,4f10.4)", {hh, kk, ll, Fc, phi, Fob, sF}); break;
            case 2: put(Fourier, "(3i4,2f8.2)", {hh, kk, ll, Fob, sF}); break;
            case 3: put(Fourier, "(3i4,3f10.4,f8.5)", {hh, kk, ll, A, B, Fob, sm}); break;
            case 4: put(Fourier, "(3i4,3f12.4)", {hh, kk, ll, Fob, Fc, phi}); break;
            case 5: put(Fourier, "(3i4,5f14.6)", {hh, kk, ll, Fc, phi, Fob, sF, sm}); break;
            default: break;
          }
        }
      }
    }
    // Reached only by a row with an observation. Rows without one at the very end of the range
    // therefore enter no comparison.
    G = 0.0f;
    group_top = 0;
  }

  // After the rows.
  if (plotting && n == J.Plot_Pattern) {
    P.Npts = points;
    run_services::Update_Plot(plot);
  }
  if (final_call) {
    if (prf_open) {
      const int count = static_cast<int>(prf.size());
      std::vector<float> keys(static_cast<std::size_t>(count));
      std::vector<int> order(static_cast<std::size_t>(count));
      for (int e = 0; e < count; ++e) keys[static_cast<std::size_t>(e)] = prf[static_cast<std::size_t>(e)].s;
      if (count > 0)
        math::SORT(lib::Vector_View<const float>(keys.data(), count), count, lib::Vector_View<int>(order.data(), count));
      for (int e = 0; e < count; ++e) {
        // The positions from SORT count from 1.
        const auto& x = prf[static_cast<std::size_t>(order[static_cast<std::size_t>(e)] - 1)];
        put(Prf_Unit, "(f12.5,4f12.2,3i4,i5,a)", {x.s, x.fo, x.g, x.sigma, x.dev, x.h, x.k, x.l, x.ivk, x.text});
      }
    }
    // The merge waits for the last phase, since the phases write to the same unit. The lines are
    // flushed before the merge works on that unit, and it is closed only afterwards.
    if (fou == 5 && J.Cry != 0 && p == std::clamp(J.Nph, 0, tables::Max_Phases) && runtime::Unit_Is_Open(Fourier)) {
      runtime::Flush_Unit(Fourier);
      Merge_Reflections(Fourier, 1);
      runtime::Close_Unit(Fourier);
    }
    if (bad_open) runtime::Close_Unit(Bad_Unit);
    if (prf_open) runtime::Close_Unit(Prf_Unit);
    if ((std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 5) && ph.MAG_MERGE) {
      float work = 0.0f;
      Write_Merged_Int(n, p, work);
    }
  }

  // The agreement factors.
  const float rf2w = 100.0f * std::sqrt(ratio(X2, it.SumF2w));
  // At least 1, so that a phase with more refined parameters than observations, say 12 against 10,
  // does not divide by zero or turn the chi-square negative.
  const int dof = std::max(1, it.Nobserv - Phase_Refined_Count(p));
  const float chi = X2 / static_cast<float>(dof);
  it.Variance_Factor = chi;
  // SumF and SumF2 are not built here: they must already hold the totals of the observations when
  // this is called.
  const float rf = 100.0f * ratio(AF, it.SumF);
  const float rf2 = 100.0f * ratio(AI, it.SumF2);
  pn.R_Bragg = rf2;
  float rf2w_f = 0, rf_f = 0, rf2_f = 0, rf2w_s = 0, rf_s = 0, rf2_s = 0;
  // The split factors need propagation vectors, and each stays 0 unless its own amplitude sum
  // exceeds 1, which also guards the plain divisions.
  if (ph.Nvk != 0) {
    if (it.SumF_Fund > 1.0f) {
      rf2w_f = 100.0f * std::sqrt(ratio(X2_f, it.SumF2w_Fund));
      rf_f = 100.0f * AF_f / it.SumF_Fund;
      rf2_f = 100.0f * ratio(AI_f, it.SumF2_Fund);
    }
    if (it.SumF_Sat > 1.0f) {
      rf2w_s = 100.0f * std::sqrt(ratio(X2_s, it.SumF2w_Sat));
      rf_s = 100.0f * AF_s / it.SumF_Sat;
      rf2_s = 100.0f * ratio(AI_s, it.SumF2_Sat);
    }
  }
  // Cycle calls end here, with the tables already updated; what follows is output alone.
  if (!final_call) return;
  for (int u : {Out, Sum}) {
    put(u, "(/,a)", {"     -----------------------------------------------------"});
    put(u, "(a,i3)", {"     R-Factors and Chi2 for Integrated Intensity Pattern #", n});
    put(u, "(a)", {"     -----------------------------------------------------"});
  }
  // The amplitude factor is reported only for iPow of -1, 0 or 1, and the fundamental and
  // satellite lines depend on it as well.
  const bool with_rf = std::abs(pn.iPow) <= 1;
  write_block(Sum, with_rf, p, rf2, rf2w, rf, chi);
  write_block(Out, with_rf, p, rf2, rf2w, rf, chi);
  if (with_rf && ph.Nvk != 0) {
    const std::array<std::pair<const char*, float>, 3> fund{{{" =>    RF2 - fundamental reflections: ", rf2_f},
                                                              {" =>    RF  - fundamental reflections: ", rf_f},
                                                              {" =>    RF2w- fundamental reflections: ", rf2w_f}}};
    const std::array<std::pair<const char*, float>, 3> sats{{{" =>    RF2 - satellite   reflections: ", rf2_s},
                                                              {" =>    RF  - satellite   reflections: ", rf_s},
                                                              {" =>    RF2w- satellite   reflections: ", rf2w_s}}};
    for (const auto* block : {&fund, &sats})
      for (int u : {Sum, Out})
        for (const auto& [t, v] : *block) put(u, "(a,g10.3)", {t, v});
  }
  // The file is replaced at each final call, so after several phases or patterns it holds the
  // factors found in the lists at the last one.
  write_correction_file();
}

}  // namespace qv::integrated_intensities
