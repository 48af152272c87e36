/*
 * Turns the stored results of one refined pattern into a closing report on the summary unit, with
 * a few extra lines on the archive unit when Rpa is above 0. Analyse_Refinement fills one Analysis
 * object and runs its steps in a fixed order, since they pass results on only through the object's
 * fields. Phase weights come first because the reflection scan weighs by them, and classification
 * must size the per-phase counters the scan increments. The writing steps also derive values: the
 * global block sets the chi-square and ratios, the phase block the solvability. Later blocks
 * divide by these or compare them with thresholds.
 */
#include "refinement/results/refinement_analysis.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/random/random_discrete.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/results/archive_records.h"
#include "refinement/results/final_output.h"
#include "refinement/results/listing_lines.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::results {
namespace {

using runtime::Out_Item;
using Items = std::vector<Out_Item>;

constexpr int Sum = structure_exports::Summary_Unit;
constexpr const char* Note = "  <- zero divisor, set to 0";
constexpr float Pi = 3.14159265f;
// Slots of the global parameters, while the _ph_ ones below index the phase parameters.
// Context::obs_position adds the two kinds together for patterns whose Uni is neither 1 nor 2.
constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3;
constexpr int Zero_ph_Slot = 95, SyCos_ph_Slot = 96, SySin_ph_Slot = 97;

void put(int unit, std::string_view fmt, const Items& items) { Write_Items(unit, fmt, items); }

// a / b, or 0 (with `undefined` set) when b is 0 or the result not finite.
float ratio(float a, float b, bool& undefined) {
  // The zero test comes before the division; the finite test then also catches overflow and a NaN
  // operand. The flag is only set here, not cleared, so a caller can collect several ratios in one
  // flag, but must start it at false.
  const float r = b != 0.0f ? a / b : 0.0f;
  if (b == 0.0f || !std::isfinite(r)) {
    undefined = true;
    return 0.0f;
  }
  return r;
}
// The absolute value keeps a negative ratio from giving NaN: both 4 and -4 give 2.
float root(float a) { return std::sqrt(std::fabs(a)); }

// A line with the note appended when one of its values had no divisor.
void put_noted(int unit, std::string fmt, Items items, bool undefined) {
  if (undefined) {
    // Inserts before the closing parenthesis, so "(A,F8.2)" becomes "(A,F8.2,A)". The format must
    // therefore end with that parenthesis, with nothing after it.
    fmt.insert(fmt.size() - 1, ",A");
    items.emplace_back(Note);
  }
  put(unit, fmt, items);
}

// None marks a parameter no slot has claimed yet. Vector_Profile is counted with Profile in the
// totals but stays a class of its own, so a parameter shared between the two still counts as a
// correlation of distinct kind.
enum Class { None = 0, Global = 1, Profile = 2, Vector_Profile = 3, Intensity = 4 };

// The pattern's data needed to place a reflection on the measured axis. n, npts, P and x must be
// filled before the first step, as the methods read them without checks.
struct Context {
  int n = 0, nph = 0, npts = 0;
  const tables::Pattern_Entry* P = nullptr;
  std::vector<float> x;  // 1..16: phase fractions
  // Adds the zero and the shift terms to the position in REFS(j, 2), in the pattern's own units.
  // Neighbours and excluded regions are compared on this shifted position.
  float obs_position(int j, int ph) const {
    auto& R = dimensions::Refinement_Arrays;
    const auto& G = tables::Global_Parameters;
    const float T = R.REFS(j, 2, n);
    float shift = 0.0f;
    if (P->Uni == 1) {
      const float d = R.REFS(j, 4, n);
      // Zero_i belongs to the shift here and comes on top of the global zero slot, which is added
      // for each kind of pattern at the return.
      shift = P->Dtt2eff * d * d + tables::IRF_Tables(n).Zero_i;
    } else if (P->Uni == 2) {
      const float d = R.REFS(j, 4, n);
      // The shift goes as 1/d² here, so a zero d must give no shift instead of a division by zero.
      shift = d != 0.0f ? P->Dtt2eff / (d * d) : 0.0f;
    } else {
      // The phase comes from a decoded reflection code and may lie outside the phase tables; then
      // only the global terms count.
      const bool own = ph >= 1 && ph <= tables::Max_Phases;
      auto pv = [&](int s) { return own ? tables::Phase_Parameters.Value(ph, s, n) : 0.0f; };
      // The switch decides whether the cosine term takes the full angle or half of it: T = 60
      // degrees gives 0.5 with it and 0.866 without. The constant 57.29578 converts degrees to
      // radians.
      const float c = P->Job_Ilo_Switch ? std::cos(T / 57.29578f) : std::cos(0.5f * T / 57.29578f);
      shift = (G.Value(SyCos_Slot, n) + pv(SyCos_ph_Slot)) * c + pv(Zero_ph_Slot) +
              (G.Value(SySin_Slot, n) + pv(SySin_ph_Slot)) * std::sin(T / 57.29578f);
    }
    return T + G.Value(Zero_Slot, n) + shift;
  }
  // Point index for a position, held within 1..npts. Without points the result is 1, so callers
  // check npts before using it.
  int point_of(float x_pos) const {
    auto& R = dimensions::Refinement_Arrays;
    int i = 0;
    if (P->Step_Const && P->Step > 0.0f) {
      // The 1.5 is 1 for the one-based index plus 0.5 to round to the nearest point. With Thmin 10
      // and Step 0.02, position 10.045 gives 2.25 + 1.5 = 3.75, hence point 3 at 10.04.
      const double h = (static_cast<double>(x_pos) - P->Thmin) / P->Step + 1.5;
      // Clamped while still a double, because converting a value outside the range of int is
      // undefined.
      i = std::isfinite(h) ? static_cast<int>(std::clamp(h, -1.0e9, 1.0e9)) : 1;
    } else if (npts > 0) {
      // Points without a constant step are searched by bisection, which relies on TXV being in
      // order.
      i = math::Bisect_Locate(lib::Vector_View<const float>(&R.TXV(1, n), npts), npts, x_pos);
    }
    return std::clamp(i, 1, std::max(npts, 1));
  }
  // Fraction of a phase, or 0 for a phase number outside the table. Phases with Irf 4 also give 0,
  // because set_phase_weights leaves their entry untouched.
  float phase_x(int ph) const { return ph >= 1 && ph <= tables::Max_Phases ? x[static_cast<std::size_t>(ph)] : 0.0f; }
};

// The first and last reflections' place in each scale.
struct Spacing {
  float pos = 0, s = 0, d = 0, stl = 0, Q = 0;
};

// The analysis of one pattern: what each step derives, in the order of the
// block it writes.
struct Analysis {
  // Must be filled by the caller after construction; the constructor binds P and St to the tables
  // of pattern n but does not store n here.
  Context C;
  const tables::Pattern_Entry& P;
  const tables::Pattern_Statistics_Entry& St;
  bool rpa = false;
  int npar = 0;
  // Borrowed from the caller and indexed by phase from 1, so the array must outlive the analysis.
  const float* chi2 = nullptr;
  // Phase weights.
  float RB = 0.0f, RF = 0.0f;
  // Point statistics.
  float region[4] = {0, 0, 0, 0};
  // The u_ flags record that a ratio had no usable divisor; put_noted then adds the note to the
  // line that shows the value.
  bool u_rp = false, u_crp = false, u_ratio = false;
  float exp_rp = 0.0f, exp_crp = 0.0f, rp_ratio = 0.0f;
  // Classes of the refined parameters.
  std::vector<int> cls, owner, appear, distinct;
  bool pref_refined = false;
  int n_glob = 0, n_prof = 0, n_int = 0;
  std::vector<int> ph_nint, ph_nprof, ph_nref;
  // The reflection scan.
  float E[3] = {0, 0, 0};
  // Indexed by phase, then by level. Level indices 0, 1, 2 stand for windows of 1, 0.5 and 0.25
  // FWHM, the same order as in E, solv and solvability.
  std::vector<std::array<float, 3>> enref;
  std::vector<float> sharp_fwhm, sharp_pos;
  // Both reflection indices stay 0 when no reflection passes the scan, which spacing takes as
  // "none".
  int n_ind = 0, first_ref = 0, last_ref = 0;
  float fwhm_sum = 0.0f;
  // Global indicators.
  float K = 0.0f, lambda = 0.0f;
  bool u_sp = false, u_fwhm = false;
  Spacing a, b;
  float mean_fwhm = 0.0f, fwhm_step = 0.0f;
  // Set in write_global_indicators, not in set_global_indicators, so the blocks that divide by it
  // or test it must come after that one.
  float chi2nu = 0.0f;
  float solv[3] = {0, 0, 0};
  // Phase-dependent indicators.
  std::vector<std::array<float, 3>> solvability;
  // Raised by write_correlations and by the last block, which uses the sum to choose its advice.
  int warnings = 0;

  Analysis(int n, const float* chi2_)
      : P(tables::Pattern_Tables(n)), St(tables::Pattern_Statistics[static_cast<std::size_t>(n)]), chi2(chi2_) {}

  int n() const { return C.n; }
  int nph() const { return C.nph; }
  bool irf4(int ph) const { return tables::Phase_Pattern_Tables(ph, C.n).Irf == 4; }
  // Phases shown in the per-phase tables: they contribute to the pattern and do not have Irf 4.
  bool listed(int ph) const { return tables::Phase_Pattern_Tables(ph, C.n).Contribution != 0 && !irf4(ph); }

  void set_phase_weights(const float* bragg_r, const float* rf, float* fractions);
  void add_point_statistics();
  void classify_parameters();
  void scan_reflections();
  Spacing spacing(int j, bool& undefined) const;
  void set_global_indicators();
  void write_global_indicators();
  void write_phase_indicators();
  void write_standard_deviations();
  void write_correlations();
  void write_warnings_and_advice();
};

// The phases' fractions of the total (phases of integrated intensities
// aside), and the Bragg and F R-factors weighted by them.
void Analysis::set_phase_weights(const float* bragg_r, const float* rf, float* fractions) {
  float total = 0.0f;
  for (int ph = 1; ph <= nph(); ++ph) {
    // Phases with Irf 4 stay out of the total, so the fractions of the others add up to 1 whenever
    // the total is not 0.
    if (!irf4(ph)) total += fractions[ph];
  }
  for (int ph = 1; ph <= nph(); ++ph) {
    if (irf4(ph)) continue;
    bool u = false;
    const float x = ratio(fractions[ph], total, u);
    // Overwrites the caller's array with the normalised fraction. Fractions 30 and 10 become 0.75
    // and 0.25, and Bragg factors 4 and 8 then give RB = 3 + 2 = 5. A zero total makes them all 0.
    fractions[ph] = x;
    C.x[static_cast<std::size_t>(ph)] = x;
    RB += x * bragg_r[ph];
    RF += x * rf[ph];
  }
}

// Over the points in range and outside the excluded regions: the residuals
// of the four quarters, and the Rp a Poisson noise of the counts would give.
void Analysis::add_point_statistics() {
  auto& R = dimensions::Refinement_Arrays;
  const int n = C.n, npts = C.npts;
  // Seeding here, before the loop, keeps the simulated noise from depending on random numbers
  // drawn earlier in the run.
  run_services::Set_Random_Seed(Analysis_Seed);
  double D = 0.0;
  // Integer division leaves the remainder to the last region: 10 points give q = 2 and regions of
  // 2, 2, 2 and 4 points.
  const int q = npts / 4;
  std::vector<std::pair<int, int>> excluded;
  for (int e = 1; e <= std::clamp(P.Nex, 0, tables::Max_Excluded_Regions); ++e) {
    const auto E = static_cast<std::size_t>(e);
    if (P.Step_Const && P.Step > 0.0f) {
      // Region limits become point indices with the same rounding as in point_of, and both end
      // points belong to the region.
      excluded.emplace_back(static_cast<int>((P.LowT[E] - P.Thmin) / P.Step + 1.5f),
                            static_cast<int>((P.HighT[E] - P.Thmin) / P.Step + 1.5f));
    } else if (npts > 0) {
      const lib::Vector_View<const float> tab(&R.TXV(1, n), npts);
      excluded.emplace_back(math::Bisect_Locate(tab, npts, P.LowT[E]), math::Bisect_Locate(tab, npts, P.HighT[E]));
    }
  }
  for (int i = 1; i <= npts; ++i) {
    if (cycle::point_range(i, n).kind != cycle::Point_Range::Kind::Range) continue;
    bool out = false;
    for (const auto& [i1, i2] : excluded) out = out || (i1 <= i && i <= i2);
    if (out) continue;
    const float y = R.Y(i, n), v = R.VAR(i, n);
    // Scales the intensity to counts whose Poisson spread matches the stored variance. With y =
    // 200 and v = 50, r is 4: 800 counts have a sigma of 28.3, which divided by 4 gives 7.07, the
    // root of 50.
    float r = v > 0.0f ? y / v : 1.0f;
    // Written as a negated comparison so that NaN also falls back to 1, like negative and very
    // small factors.
    if (!(r >= 1.0e-4f) || !std::isfinite(r)) r = 1.0f;
    int k = 0;
    deviates::Poisson_Deviate(y * r, k);
    D += std::fabs(y - static_cast<float>(k) / r);
    const float res = y - R.YC(i, n);
    // Split by point index, not by the number of points used, so skipped points leave their
    // quarter with fewer terms.
    if (i <= q) {
      region[0] += res;
    } else if (i <= 2 * q) {
      region[1] += res;
    } else if (i <= 3 * q) {
      region[2] += res;
    } else {
      region[3] += res;
    }
  }
  // D sums the absolute deviations of the simulated counts, so dividing by the summed intensity
  // gives an Rp in percent.
  exp_rp = ratio(100.0f * static_cast<float>(D), St.A.SumYobs, u_rp);
  exp_crp = ratio(100.0f * static_cast<float>(D), St.A.SumYnet, u_crp);
  rp_ratio = ratio(St.A.Rp, exp_rp, u_ratio);
}

// Classes of the refined parameters, in the order of their first slot, with
// the count of each one's slots and of those of another class.
void Analysis::classify_parameters() {
  const int n = C.n;
  cls.assign(static_cast<std::size_t>(npar) + 1, None);
  owner.assign(static_cast<std::size_t>(npar) + 1, 0);
  appear.assign(static_cast<std::size_t>(npar) + 1, 0);
  distinct.assign(static_cast<std::size_t>(npar) + 1, 0);
  // Numbers outside 1..npar, 0 included, are taken as a slot without a refined parameter.
  auto valid = [&](int k) { return k >= 1 && k <= npar; };
  auto first_sight = [&](int k, int c, int ph) {
    // Only the first slot visited sets class and owner, so the visiting order decides where a
    // shared parameter is counted.
    if (!valid(k) || cls[static_cast<std::size_t>(k)] != None) return;
    cls[static_cast<std::size_t>(k)] = c;
    owner[static_cast<std::size_t>(k)] = ph;
  };
  auto seen = [&](int k, int c) {
    if (!valid(k)) return;
    ++appear[static_cast<std::size_t>(k)];
    if (c != cls[static_cast<std::size_t>(k)]) ++distinct[static_cast<std::size_t>(k)];
  };
  // Visits every slot in the order of the classification.
  auto each_slot = [&](auto&& f) {
    // Global slots come first, so a parameter shared by a global slot and a phase slot counts as
    // Global and has no owning phase.
    for (int j = 1; j <= tables::N_Global_Slots; ++j) f(tables::Global_Parameters.Number(j, n), Global, 0, false);
    // Runs on across the phases, because the atom table is numbered through all of them; resetting
    // it per phase would read the first phase's atoms again.
    int atom = 0;
    for (int ph = 1; ph <= nph(); ++ph) {
      for (int j = 1; j <= tables::N_Phase_Slots; ++j) {
        // These two phase slots are the preferred-orientation ones; they count as intensity
        // parameters and set pref_refined.
        const bool pref = j == 12 || j == 13;
        f(tables::Phase_Parameters.Number(ph, j, n), pref ? Intensity : Profile, ph, pref);
      }
      const int nvk = std::clamp(tables::Phase_Tables(ph).Nvk, 0, tables::Max_Vectors_Per_Phase);
      for (int v = 1; v <= nvk; ++v) {
        for (int c = 0; c < 3; ++c) {
          f(tables::Phase_Line_Tables(ph).Vk_Number[static_cast<std::size_t>(v)][static_cast<std::size_t>(c)],
            Vector_Profile, ph, false);
        }
      }
      for (int a = 1; a <= tables::Phase_Tables(ph).Nat; ++a) {
        ++atom;
        if (atom > tables::Max_Atoms) break;
        for (int s = 1; s <= tables::N_Atom_Slots; ++s) {
          f(tables::Atom_Tables(atom).Number[static_cast<std::size_t>(s)], Intensity, ph, false);
        }
      }
    }
  };
  // First pass: fixes each parameter's class and owner.
  each_slot([&](int k, int c, int ph, bool pref) {
    if (valid(k) && pref) pref_refined = true;
    first_sight(k, c, ph);
  });
  // Second pass: counts the slots against the class now fixed. If parameter 7 sits on a profile
  // slot and on an atom slot of the same phase, its class is Profile, appear is 2 and distinct is
  // 1.
  each_slot([&](int k, int c, int, bool) { seen(k, c); });
  ph_nint.assign(tables::Max_Phases + 1, 0);
  ph_nprof.assign(tables::Max_Phases + 1, 0);
  // Only sized and zeroed here; scan_reflections does the counting, so it cannot run before this
  // step.
  ph_nref.assign(tables::Max_Phases + 1, 0);
  for (int k = 1; k <= npar; ++k) {
    const int c = cls[static_cast<std::size_t>(k)];
    const auto o = static_cast<std::size_t>(owner[static_cast<std::size_t>(k)]);
    if (c == Global) ++n_glob;
    if (c == Profile || c == Vector_Profile) {
      ++n_prof;
      // Owner 0 means a global slot, so index 0 of the per-phase counters stays unused.
      if (o > 0) ++ph_nprof[o];
    }
    if (c == Intensity) {
      ++n_int;
      if (o > 0) ++ph_nint[o];
    }
  }
}

// The independent reflections outside the excluded regions: the first and
// last, the sum of widths, each phase's sharpest, and the effective numbers
// at the three levels (a reflection counts its phase's fraction over that of
// the reflections within p FWHM of it).
void Analysis::scan_reflections() {
  auto& R = dimensions::Refinement_Arrays;
  const int n = C.n, npts = C.npts;
  int scan = 0;
  for (int ph = 1; ph <= nph(); ++ph) {
    if (!tables::Phase_Tables(ph).Phase_Excluded) scan += std::max(tables::Phase_Pattern_Tables(ph, n).Nref, 0);
  }
  if (R.REFS.allocated() && R.IREFS.allocated()) {
    // The sum over the phases is cut to what both arrays and the run dimension hold, so that no
    // index passes their end.
    scan = std::min({scan, R.IREFS.extent(1), R.REFS.extent(1), std::max(tables::Run_Dimensions.MaxREFLX, 0)});
  } else {
    scan = 0;
  }
  const float levels[3] = {1.0f, 0.5f, 0.25f};
  enref.assign(tables::Max_Phases + 1, {0, 0, 0});
  // Starting width for the search of the smallest. A phase without a reflection keeps it together
  // with position 0, and its line in the phase table then carries the zero-divisor note.
  sharp_fwhm.assign(tables::Max_Phases + 1, 1000.0f);
  sharp_pos.assign(tables::Max_Phases + 1, 0.0f);
  const float m = P.Wdt * P.Dum_Pattern_Factor;
  for (int j = 1; j <= scan; ++j) {
    const auto code = reflections::Decode_Reflection_Code(R.IREFS(j, n));
    const int ph = code.phase;
    const float H = R.REFS(j, 1, n), Pc = R.REFS(j, 2, n);
    const float Po = C.obs_position(j, ph);
    bool out = false;
    for (int e = 1; e <= std::clamp(P.Nex, 0, tables::Max_Excluded_Regions); ++e) {
      const auto Ee = static_cast<std::size_t>(e);
      // Each region is widened by m times the reflection's own width, so a reflection centred just
      // outside is dropped too.
      out = out || In_Interval(Po, P.LowT[Ee] - m * H, P.HighT[Ee] + m * H);
    }
    if (out || code.nu != 1) continue;
    ++n_ind;
    fwhm_sum += H;
    if (first_ref == 0) first_ref = j;
    last_ref = j;
    int first = j, last = j;
    // The neighbours to test come from the reflection range of the nearest point. Without points
    // or without a range, the reflection is compared only with itself.
    if (npts > 0) {
      const auto pr = cycle::point_range(C.point_of(Po), n);
      if (pr.kind == cycle::Point_Range::Kind::Range) {
        first = std::max(pr.first, 1);
        last = std::min(pr.last, scan);
      }
    }
    const bool own = ph >= 1 && ph <= nph();
    if (own && H < sharp_fwhm[static_cast<std::size_t>(ph)]) {
      sharp_fwhm[static_cast<std::size_t>(ph)] = H;
      // Keeps the unshifted position, since write_phase_indicators converts it to Q; the shifted
      // one serves only for comparisons on the measured axis.
      sharp_pos[static_cast<std::size_t>(ph)] = Pc;
    }
    const float xj = C.phase_x(ph);
    for (int p = 0; p < 3; ++p) {
      const float lo = Po - levels[p] * H, hi = Po + levels[p] * H;
      float np = 0.0f, ap = 0.0f;
      for (int l = first; l <= last; ++l) {
        const auto cl = reflections::Decode_Reflection_Code(R.IREFS(l, n));
        if (cl.nu != 1) continue;
        if (!In_Interval(C.obs_position(l, cl.phase), lo, hi)) continue;
        np += C.phase_x(cl.phase);
        if (cl.phase == ph) ap += xj;
      }
      // np includes the reflection itself, and the floor of 1 keeps it from counting more than its
      // fraction. In a single-phase pattern two overlapping reflections give np = 2 and 0.5 each,
      // one in total; an isolated one gives 1.
      E[p] += xj / std::max(np, 1.0f);
      // Per phase, only neighbours of the same phase lower the count, so overlap with other phases
      // shows in E but not here.
      if (own) enref[static_cast<std::size_t>(ph)][static_cast<std::size_t>(p)] += xj / std::max(ap, 1.0f);
    }
    if (own) ++ph_nref[static_cast<std::size_t>(ph)];
  }
}

Spacing Analysis::spacing(int j, bool& undefined) const {
  auto& R = dimensions::Refinement_Arrays;
  Spacing v;
  // Returns zeros without touching the flag; the caller has already set it when there are no
  // reflections.
  if (j == 0) return v;
  v.pos = R.REFS(j, 2, C.n);
  if (P.Uni == 1) {
    // The three branches give s = 1/d: K/pos for Uni 1, pos/K for Uni 2, and 2 sin(theta)/lambda
    // otherwise. With lambda 1.54 and a position of 60 degrees, s is 0.649, d 1.54, stl 0.325 and
    // Q 4.08.
    v.s = ratio(K, v.pos, undefined);
  } else if (P.Uni == 2) {
    v.s = ratio(v.pos, K, undefined);
  } else {
    v.s = ratio(2.0f * std::sin(0.5f * v.pos / 57.29578f), lambda, undefined);
  }
  v.d = ratio(1.0f, v.s, undefined);
  v.stl = ratio(0.5f, v.d, undefined);
  v.Q = 4.0f * Pi * v.stl;
  return v;
}

// The first and last reflections in each scale and the mean FWHM, also in
// steps.
void Analysis::set_global_indicators() {
  auto& R = dimensions::Refinement_Arrays;
  const int npts = C.npts;
  // Needed before the two spacing calls below and again in write_phase_indicators.
  K = P.Dtt1eff, lambda = P.Lambda1;
  u_sp = n_ind == 0;
  a = spacing(first_ref, u_sp), b = spacing(last_ref, u_sp);
  mean_fwhm = ratio(fwhm_sum, static_cast<float>(n_ind), u_fwhm);
  if (P.Step_Const) {
    fwhm_step = ratio(mean_fwhm, P.Step, u_fwhm);
  } else if (npts > 1) {
    // The mean step stands in for a constant one: 1001 points spanning 100 units give 0.1, so a
    // mean width of 0.25 is 2.5 steps.
    fwhm_step = ratio(mean_fwhm * static_cast<float>(npts - 1), R.TXV(npts, C.n) - R.TXV(1, C.n), u_fwhm);
  } else {
    u_fwhm = true;
  }
}

void Analysis::write_global_indicators() {
  const int n = C.n;
  put(Sum, "(/,/,A)", {"       ----------------------------------------------------"});
  put(Sum, "(A,I2,A)", {"       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", n, "   -"});
  put(Sum, "(A,/,/)", {"       ----------------------------------------------------"});
  put(Sum, "(A,/)", {" => GLOBAL INDICATORS:"});
  put(Sum, "(A)", {"    The first and last reflections appears at:"});
  // Positions are read, not divided, so the note depends on the reflection count alone and not on
  // u_sp.
  put_noted(Sum, "(A,2F14.3)", {"    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", a.pos, b.pos}, n_ind == 0);
  put_noted(Sum, "(A,2F10.4)", {"    s (angstroms-1) => ", a.s, b.s}, u_sp);
  put_noted(Sum, "(A,2F10.4)", {"    D (angstroms  ) => ", a.d, b.d}, u_sp);
  put_noted(Sum, "(A,2F10.4)", {"    sin(theta/lamb) => ", a.stl, b.stl}, u_sp);
  put_noted(Sum, "(A,2F10.4,/)", {"    Q (angstroms-1) => ", a.Q, b.Q}, u_sp);
  put_noted(Sum, "(2(A,F8.4))", {"    The average FWHM is: ", mean_fwhm, "  Fwhm(av)/step = ", fwhm_step}, u_fwhm);
  put(Sum, "(/,A,4F11.2,A,/,A,F11.2,/)",
      {" => Sum(Yiobs-Yical): ", region[0], region[1], region[2], region[3], " <- Four regions", "            Total ->  ",
       region[0] + region[1] + region[2] + region[3]});
  put_noted(Sum, "(A,F8.2,A,F8.2)", {"  Expected Rp (background uncorrected): ", exp_rp, " Observed-> ", St.A.Rp}, u_rp);
  put_noted(Sum, "(A,F8.2,A,F8.2)", {"  Expected cRp(background   corrected): ", exp_crp, " Observed-> ", St.A.Conv_Rp},
            u_crp);
  put_noted(Sum, "(A,F8.2)", {"  -> Ratio Rp/Exp=cRp/cExp: ", rp_ratio}, u_ratio);
  put(Sum, "(A,F8.2)", {"  Weighted Average Bragg R-factor: ", RB});
  put(Sum, "(A,F8.2)", {"  Weighted Average      RF-factor: ", RF});
  chi2nu = St.A.Chi2;
  put(Sum, "(A,F8.2,/)", {"  Reduced Chi-square : ", chi2nu});
  put(Sum, "(A,I6)", {" => Total number of \"independent\" reflections: ", n_ind});
  put(Sum, "(A,/,3(A,F6.1,/))",
      {"    Effective number (account for resolution) of reflections: ", "                      at level p=1.00  :", E[0],
       "                      at level p=0.50  :", E[1], "                      at level p=0.25  :", E[2]});
  put(Sum, "(A,/,A,/,A,/,/,A,/,/,A,/)",
      {"    A reflection contributes as x/(x+nearest), where \"x\"  ",
       "    is the fraction of the total area of the current phase and ",
       "   \"nearest\" is the number of adjacent reflections verifying the formula:",
       "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ", "   \"nearest\" is weighted by the corresponding \"x(s)\" "});
  put(Sum, "(3(A,I6,/),A)",
      {" =>             Number of global  refined parameters: ", n_glob,
       "                Number of profile refined parameters: ", n_prof,
       "    Number of intensity-affecting refined parameters: ", n_int,
       "      (Preferred orientation belongs to this class)   "});
  // At least 1, so without intensity parameters the ratios are the effective numbers themselves.
  const float nint1 = static_cast<float>(std::max(n_int, 1));
  // Effective numbers 90, 120 and 150 with 30 intensity parameters give 3, 4 and 5. The listing
  // shows the p=0.25 value first, while the archive line keeps the order of the levels.
  solv[0] = E[0] / nint1, solv[1] = E[1] / nint1, solv[2] = E[2] / nint1;
  put(Sum, "(/,A,3(/,A,F6.1))",
      {" => (Effective Number of reflections)/(Number of intensity parameters)= refni",
       "      Ratio ( Optimistic view,p=0.25): ", solv[2], "      Ratio (Pessimistic view,p=1.00): ", solv[0],
       "      Ratio (   Eclectic view,p=0.50): ", solv[1]});
  if (rpa) {
    put(Archive_Unit, "(A,2F8.3)", {"EXRP ", exp_rp, rp_ratio});
    put(Archive_Unit, "(A,I5,3F8.2)", {"REFL ", n_ind, E[0], E[1], E[2]});
    put(Archive_Unit, "(A,3I5)", {"REFP ", n_glob, n_prof, n_int});
    put(Archive_Unit, "(A,3F8.2)", {"SOLV ", solv[0], solv[1], solv[2]});
  }
}

// Each listed phase's sharpest reflection with its Q, width in Q and the
// expected step between reflections there; its share, parameters,
// reflections and effective numbers with their ratios to its intensity
// parameters (the solvability index).
void Analysis::write_phase_indicators() {
  put(Sum, "(/,A,/)", {" => PHASE DEPENDENT INDICATORS:"});
  put(Sum, "(A)", {" => Positions and FWHM of the sharpest reflection"});
  put(Sum, "(/,A,/)", {"     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)"});
  for (int ph = 1; ph <= nph(); ++ph) {
    if (!listed(ph)) continue;
    const float Ps = sharp_pos[static_cast<std::size_t>(ph)], Hs = sharp_fwhm[static_cast<std::size_t>(ph)];
    bool u = false;
    float Q = 0, DQ = 0, dd = 0;
    if (P.Uni == 1 || P.Uni == 2) {
      Q = P.Uni == 1 ? ratio(2.0f * Pi * K, Ps, u) : ratio(2.0f * Pi * Ps, K, u);
      // Q is proportional or inversely proportional to the position here, so the relative width is
      // the same in both scales: DQ/Q = Hs/Ps.
      DQ = ratio(Hs * Q, Ps, u);
      dd = ratio(100.0f * Hs, Ps, u);
    } else {
      Q = ratio(4.0f * Pi * std::sin(0.5f * Ps / 57.29578f), lambda, u);
      // Derivative of Q by the angle in degrees: 0.1096622 is 4 pi times 1/2 times pi/180.
      DQ = ratio(0.1096622f * Hs * std::cos(0.5f * Ps / 57.29578f), lambda, u);
      dd = ratio(100.0f * DQ, Q, u);
    }
    const float V = tables::Phase_Cell[static_cast<std::size_t>(ph)].Volume;
    // The constant is 2 pi squared. With Nsym 8, V 1000 and Q 2 the step is 157.9 / 4000 = 0.0395.
    const float delta = ratio(19.739208f * static_cast<float>(tables::Phase_Symmetry_Tables(ph).Nsym), V * Q * Q, u);
    put_noted(Sum, "(I8,2X,F9.2,F9.4,F9.4,2F9.5,F7.3)", {ph, Ps, Hs, Q, DQ, delta, dd}, u);
  }
  put(Sum, "(/,A,/,A,/)", {"   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms",
                           " Delta is the expected step between consecutive reflections at Q"});
  put(Sum, "(A)", {" Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)"});
  put(Sum, "(A)", {"                                         R:p=1  R:p=1/2  R:p=1/4"});
  // Kept for write_standard_deviations, which needs this block to have run; phases not listed stay
  // at 0.
  solvability.assign(tables::Max_Phases + 1, {0, 0, 0});
  for (int ph = 1; ph <= nph(); ++ph) {
    if (!listed(ph)) continue;
    const auto Ph = static_cast<std::size_t>(ph);
    const auto& e = enref[Ph];
    put(Sum, "(1X,I5,F8.2,3I8,3F8.2)", {ph, 100.0f * C.x[Ph], ph_nint[Ph], ph_nprof[Ph], ph_nref[Ph], e[0], e[1], e[2]});
    const float d1 = static_cast<float>(std::max(ph_nint[Ph], 1));
    solvability[Ph] = {e[0] / d1, e[1] / d1, e[2] / d1};
    put(Sum, "(38X,3F8.2)", {solvability[Ph][0], solvability[Ph][1], solvability[Ph][2]});
  }
  put(Sum, "(7(A,/))",
      {"  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
       " Nintdp: Number of intensity-affecting refined parameters", " Nprofp: Number of profile refined parameters",
       "   Nref: Number \"independent\" contributing reflections",
       "  Enref: Effective Number of reflections for each p-value",
       "R:p=1/n: Ratio Enref(Effective)/Nintdp <- \"Solvability Index\" "});
}

// Each phase's degrees of freedom and chi-square of integrated intensities,
// Scott's, Berar's and Pawley's estimates, and the SCOR of each phase.
void Analysis::write_standard_deviations() {
  put(Sum, "(/,A,/)", {" => ANALYSIS OF STANDARD DEVIATIONS"});
  std::vector<std::array<float, 3>> chi2int(tables::Max_Phases + 1, {0, 0, 0});
  for (int ph = 1; ph <= nph(); ++ph) {
    if (!listed(ph)) continue;
    const auto Ph = static_cast<std::size_t>(ph);
    const float ni = static_cast<float>(ph_nint[Ph]);
    std::array<float, 3> dof{};
    for (int p = 0; p < 3; ++p) {
      // Multiplying by the same divisor gives back the effective number, from which the parameters
      // are taken. An effective 50 with 10 parameters leaves 40, so a chi2 of 80 gives 2.0; an
      // effective 8 would leave -2 and is raised to 1, which also keeps the division below
      // defined.
      dof[static_cast<std::size_t>(p)] =
          std::max(1.0f, solvability[Ph][static_cast<std::size_t>(p)] * std::max(ni, 1.0f) - ni);
      chi2int[Ph][static_cast<std::size_t>(p)] = chi2[ph] / dof[static_cast<std::size_t>(p)];
    }
    put(Sum, "(A,I2,A,3F8.2)", {"    Phase: ", ph, " Degrees of freedom for p=1, 1/2, 1/4: ", dof[0], dof[1], dof[2]});
    put(Sum, "(A,A,3F8.2)", {"             ", " Chi2 based on integrated intensities: ", chi2int[Ph][0], chi2int[Ph][1],
                             chi2int[Ph][2]});
  }
  const float T = std::trunc(static_cast<float>(n_glob + n_prof) - static_cast<float>(St.B.Count) + St.B.Residual);
  float scott[3];
  bool u_scott = false;
  // With T = 500, an effective number of 60 and 10 intensity parameters this is 500 / 50 + 1 = 11.
  for (int p = 0; p < 3; ++p) scott[p] = std::fabs(ratio(T, E[p] - static_cast<float>(n_int), u_scott) + 1.0f);
  if (u_scott) {
    for (int p = 0; p < 3; ++p) {
      // A zero divisor makes the ratio 0 and the sum above 1; it is reset to 0 so that the value
      // agrees with the note on the line.
      if (E[p] - static_cast<float>(n_int) == 0.0f) scott[p] = 0.0f;
    }
  }
  put_noted(Sum, "(A,A,3F8.2)", {"             ", " Calculated with Scott'S FORMULA     : ", scott[0], scott[1], scott[2]},
            u_scott);
  put(Sum, "(/,A,/,A,/,A,/,A)",
      {" => Standard deviations concern the PRECISION of parameters and",
       "    represent ACCURACY only if there is no systematic errors",
       "    A better estimate of the accuracy of structural parameters",
       "    is obtained multiplying sigmas by the parameter SCOR"});
  put(Sum, "(A,F8.4,A)", {" -> SCOR = ", St.Scor, " { Berar'S FORMULA}"});
  // The root of the mean width in steps: 9 steps per FWHM give 3.
  put(Sum, "(A,F8.4,A)", {" -> SCOR = ", root(fwhm_step), " {Pawley'S FORMULA}"});
  if (rpa) put(Archive_Unit, "(A,F10.4)", {"SCOR ", St.Scor});
  put(Sum, "(A)", {" -> Application of modified Scott'S FORMULA"});
  for (int ph = 1; ph <= nph(); ++ph) {
    if (irf4(ph)) continue;
    const auto Ph = static_cast<std::size_t>(ph);
    bool u = false;
    float s[3];
    for (int p = 0; p < 3; ++p) {
      const float num = listed(ph) ? chi2int[Ph][static_cast<std::size_t>(p)] : enref[Ph][static_cast<std::size_t>(p)];
      // The root of one chi-square over the other, the factor for the sigmas: 8 over a reduced
      // chi-square of 2 gives 2.
      s[p] = root(ratio(num, chi2nu, u));
    }
    put_noted(Sum, "(A,3F8.4)", {"    SCOR(p=1,1/2,1/4) = ", s[0], s[1], s[2]}, u);
    // Two digits for phases 10 to 16.
    if (rpa) put(Archive_Unit, ph < 10 ? "(A,I1,2X,3F8.2)" : "(A,I2,2X,3F8.2)", {"SCOR", ph, s[0], s[1], s[2]});
  }
  {
    bool u = false;
    float s[3];
    for (int p = 0; p < 3; ++p) s[p] = root(ratio(scott[p], chi2nu, u));
    put_noted(Sum, "(A,3F8.4)", {"    SCOR(expected Si) = ", s[0], s[1], s[2]}, u);
  }
  put(Sum, "(A,/,A)", {"   Warning! Do not take into account Scott'S SCOR", "            These indicators are under test...."});
}

// The parameters that several slots share, and those shared by slots of
// distinct classes (each a heavy warning).
void Analysis::write_correlations() {
  put(Sum, "(/,A,/)", {" => ANALYSIS OF CORRELATED PARAMETERS "});
  int correlated = 0;
  for (int k = 1; k <= npar; ++k) {
    const int times = appear[static_cast<std::size_t>(k)];
    if (times <= 1) continue;
    put(Sum, "(A,I4,A,I4,A)", {"  -> The parameter: ", k, " appears", times, " times"});
    // Counts shared parameters, not their slots: one parameter on three slots adds 1.
    ++correlated;
  }
  put(Sum, "(A,I4,/)", {"  -> The number of correlated parameters is :", correlated});
  for (int k = 1; k <= npar; ++k) {
    if (distinct[static_cast<std::size_t>(k)] <= 0) continue;
    put(Sum, "(A,I4,A)", {" => WARNING!!!  Parameter: ", k, " -> correlation of distinct kind"});
    // One such parameter is enough to reach the limit of 4 in write_warnings_and_advice, which
    // asks for a careful check and suppresses the favourable messages.
    warnings += 4;
  }
}

// The warnings on the chi-square, preferred orientation and solvability, and
// the advice their count and the R-Bragg give.
void Analysis::write_warnings_and_advice() {
  auto warn = [&](std::initializer_list<const char*> lines) {
    put(Sum, "(A)", {" => WARNING!:"});
    for (const char* l : lines) put(Sum, "(A)", {l});
  };
  if (chi2nu < 0.9f) {
    warn({"  Reduced Chi-square  TOO LOW, probably the standard deviations",
          "  of the data are not correct and/or you are using an excessive", "  number of parameters"});
    ++warnings;
  }
  if (pref_refined && std::abs(P.Job) == 1) {
    warn({"  Are you really dealing with a preferred orientation problem?"});
    ++warnings;
  }
  // With RB below 8 the text warns but the count stays as it is; only a high chi-square together
  // with a high RB adds to it.
  if (chi2nu > 10.0f && RB < 8.0f) {
    if (RB > 5.0f) {
      warn({"  Reduced Chi-square  TOO HIGH, the model is probably good but",
            "  the residuals are dominated by systematic errors in profile.", "  Try to improve the peak shape model!"});
    } else {
      warn({"  Reduced Chi-square  TOO HIGH, the model is probably good but",
            "  the residuals are dominated by systematic errors in profile."});
    }
  } else if (chi2nu > 10.0f) {
    warn({"  Reduced Chi-square and average R-Bragg are TOO HIGH", "  the model should be improved  "});
    ++warnings;
  }
  // Uses the middle level, p=0.5. A ratio of exactly 4 passes.
  if (solv[1] < 4.0f) {
    warn({"  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
          "  your intensity-affecting parameters could be rather inaccurate !"});
    ++warnings;
  }
  // Codes for the advice, 0 meaning none: G rates results with RB below 8, Hg those from 8
  // upwards. Both stay 0 when chi-square is above 10, since that case has had its warning.
  int G = 0, Hg = 0;
  if (!(chi2nu > 10.0f)) {
    if (RB < 5.0f) {
      G = chi2nu < 3.0f ? 10 : (chi2nu == 3.0f ? 1 : 5);
    } else if (RB < 8.0f) {
      G = 1;
    } else if (RB < 15.0f) {
      Hg = chi2nu < 3.0f ? 5 : 1;
    } else {
      Hg = 1;
    }
  }
  if (warnings >= 4) put(Sum, "(A)", {" => Please, check carefully what are you doing!"});
  if (warnings < 2 && G == 1) put(Sum, "(A)", {" => Your refinement could still be improved!"});
  if (warnings < 2 && G == 5) put(Sum, "(A)", {" => Your refinement seems to be rather good!"});
  // The best verdict needs no warning at all, while the others allow one. Chi-square 2 with RB 4
  // sets G to 10, and a single warning then leaves the result without a verdict.
  if (warnings == 0 && G == 10) put(Sum, "(A)", {" => Your refinement seems to be very good!"});
  if (warnings < 2 && Hg == 1) {
    put(Sum, "(A)", {" => Your Chi-square is NOT HIGH but the model could be improved"});
    put(Sum, "(A)", {"    if the statistic is good enough!"});
  }
  if (warnings < 2 && Hg == 5) {
    put(Sum, "(A)", {" => Chi-square is LOW but the HIGH R-Bragg factor can be due to"});
    put(Sum, "(A)", {"    a bad structural model and/or a rather poor statistic"});
  }
}

}  // namespace

// Both ends belong to the interval, and a NaN position lies in none. The closed ends let a
// reflection find itself in its own window even at zero width.
bool In_Interval(float x, float lo, float hi) { return lo <= x && x <= hi; }

void Analyse_Refinement(int n, int nph, int npar, const float* chi2, const float* bragg_r, const float* rf,
                        float* fractions) {
  auto& R = dimensions::Refinement_Arrays;
  Analysis A(n, chi2);
  A.rpa = tables::Job_Controls.Rpa > 0;
  // The per-phase vectors have Max_Phases + 1 entries, so a larger count would index past their
  // end.
  nph = std::clamp(nph, 0, tables::Max_Phases);
  A.npar = std::max(npar, 0);
  A.C.n = n;
  A.C.nph = nph;
  A.C.P = &A.P;
  A.C.x.assign(tables::Max_Phases + 1, 0.0f);
  int npts = std::max(A.P.Npts, 0);
  for (const auto* a : {&R.TXV, &R.Y, &R.YC, &R.VAR}) {
    // Cuts npts to the last index that all four arrays hold for this pattern. An array that is not
    // allocated or has no column n sets it to 0, and the minimum keeps it there.
    npts = a->allocated() && a->extent(2) >= n ? std::min(npts, a->lower() + a->extent(1) - 1) : 0;
  }
  A.C.npts = npts;

  A.set_phase_weights(bragg_r, rf, fractions);
  A.add_point_statistics();
  A.classify_parameters();
  A.scan_reflections();
  A.set_global_indicators();
  A.write_global_indicators();
  A.write_phase_indicators();
  A.write_standard_deviations();
  A.write_correlations();
  A.write_warnings_and_advice();
}

void Write_Refinement_Analysis(int i, int nph, int npar) {
  Trace_Final_Output("Write_Refinement_Analysis(" + std::to_string(i) + "," + std::to_string(nph) + "," +
                     std::to_string(npar) + ")");
  // The tables are indexed by pattern from 1, so a number out of range leaves after the trace and
  // writes no analysis.
  if (i < 1 || i > tables::Max_Patterns) return;
  auto& S = Phase_Summary_Tables;
  const auto I = static_cast<std::size_t>(i);
  // The fractions are passed for writing: after the call the summary table holds the normalised
  // values.
  Analyse_Refinement(i, nph, npar, S.chi2[I].data(), S.bragg_r[I].data(), S.rf[I].data(), S.fractions[I].data());
}

}  // namespace qv::results
