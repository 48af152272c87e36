/*
 * Finds for each point of a pattern the run of sorted reflections whose peak windows can reach it.
 * Order_Point_Reflections sorts the list, turns the width and position of each reflection into a
 * first and last point number, and then sweeps the windows twice, upwards for the lowest
 * reflection and downwards for the highest. Excluded regions overwrite that result before it goes
 * into Point_Ranges, which point_range reads. The pattern listing and the checks work on the
 * finished ranges, and a failed check writes its explanation before it calls the stop box.
 * Reflection numbers are places in the list after the sort, so the sort has to come first.
 */
#include "refinement/cycle/point_reflections.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/background.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/sort_reflections.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::cycle {
namespace {

constexpr int Listing = 7;
// Global items of a pattern and phase items of a phase in a pattern.
constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3;
constexpr int Pref1_Slot = 12, Pref2_Slot = 13, Asy1_Slot = 14;
constexpr int Zero_ph_Slot = 95, SyCos_ph_Slot = 96, SySin_ph_Slot = 97;

struct Decoded {
  int phase, nu, h, k, l;
};

// Each index occupies one byte with 128 added, so it spans -128 to 127; nu takes the next three
// bits and the phase the bits above. A negative code adds 8 to the phase, which is why the fields
// are read from the absolute value. The code 142704768 holds the bytes 129, 128, 128 below a 1 in
// the phase bits: phase 1, nu 0, h k l = 1 0 0.
Decoded decode(int code) {
  const long a = std::labs(static_cast<long>(code));
  Decoded d{};
  d.l = static_cast<int>(a % 256) - 128;
  d.k = static_cast<int>(a / 256 % 256) - 128;
  d.h = static_cast<int>(a / 65536 % 256) - 128;
  d.nu = static_cast<int>((a >> 24) % 8);
  d.phase = static_cast<int>(a >> 27) + (code < 0 ? 8 : 0);
  return d;
}

// The point index of abscissa x: directly for constant steps (truncation of
// (x - Thmin)/Step + 1.5), else by bisection in the abscissae.
int point_index(float x, const tables::Pattern_Entry& P, const float* txv, int npts) {
  // The 1.5 is one for the one-based count and a half for rounding: with Thmin 10 and Step 0.02, x
  // = 10.04 gives 3.5 and so point 3. The value is bounded before the cast, because converting a
  // double outside the range of int is undefined.
  if (P.Step_Const && P.Step > 0.0f) {
    const double h = (static_cast<double>(x) - P.Thmin) / P.Step + 1.5;
    if (!(h > -1.0)) return -1;                 // far below, or not a number
    if (h >= npts + 1.0) return npts + 1;
    return static_cast<int>(h);
  }
  return math::Bisect_Locate(lib::Vector_View<const float>(txv, npts), npts, x);
}

// "Next point not yet set" with path halving: every point is set once.
int find_next(std::vector<int>& nxt, int j) {
  // An entry that points to itself is a point not yet set; a set one points to a higher point. The
  // callers give the list npts + 2 entries and leave npts + 1 unset, so the search ends there at
  // the latest.
  while (nxt[static_cast<std::size_t>(j)] != j) {
    nxt[static_cast<std::size_t>(j)] = nxt[static_cast<std::size_t>(nxt[static_cast<std::size_t>(j)])];
    j = nxt[static_cast<std::size_t>(j)];
  }
  return j;
}

void write_reflection_listing(int n, int nref) {
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= nref; ++i) {
    const Decoded d = decode(R.IREFS(i, n));
    const int p = std::clamp(d.phase, 1, tables::Max_Phases);
    const bool vk = tables::Phase_Tables(p).Nvk != 0;
    // The heading is repeated before reflections 1, 101, 201 and so on.
    if ((i - 1) % 100 == 0) {
      runtime::Write_Formatted(Listing, "(A,/)",
                               {vk ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                                   : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   "});
    }
    if (vk) {
      runtime::Write_Formatted(Listing, "(1X,2I4,3X,4I4,I8,6F12.3)",
                               {i, d.nu, d.h, d.k, d.l, R.IHKL(i, n), d.phase, R.REFS(i, 1, n), R.REFS(i, 2, n),
                                R.REFS(i, 3, n), R.REFS(i, 4, n), R.REFS(i, 5, n), R.REFS(i, 6, n)});
    } else {
      runtime::Write_Formatted(Listing, "(1X,2I4,3X,3I4,I6,6F12.3)",
                               {i, d.nu, d.h, d.k, d.l, d.phase, R.REFS(i, 1, n), R.REFS(i, 2, n), R.REFS(i, 3, n),
                                R.REFS(i, 4, n), R.REFS(i, 5, n), R.REFS(i, 6, n)});
    }
  }
  runtime::Flush_Unit(Listing);
}

// The ranges come from the work lists and not from Point_Ranges, so an excluded point prints as 0
// 1 and a point without reflections as 0 0.
void write_pattern_listing(int n, int npts, const std::vector<int>& first, const std::vector<int>& last) {
  const tables::Pattern_Entry& P = tables::Pattern_Tables(n);
  static const char* const labels[] = {"  2theta  ", " T.O.F. us", "Energy Kev", "  Q-value ", "  S-value "};
  const char* label = P.Uni >= 0 && P.Uni <= 4 ? labels[P.Uni] : "          ";
  if (P.Step_Const) {
    runtime::Write_Formatted(Listing, "(/,A,F15.6,A,F15.6,A,F11.6,A,A10)",
                             {" Pattern from ", P.Thmin, " to", P.Thmax, " in steps of ", P.Step, " ", label});
  } else {
    runtime::Write_Formatted(Listing, "(/,A,F15.6,A,F15.6,A,1X,A10)",
                             {"Pattern from ", P.Thmin, " to ", P.Thmax, " in", label});
  }
  runtime::Write_Formatted(Listing, "(A,A10,A,A)",
                           {"   ", label, "       Ytotal         Backg", "         Ynet      Variance  K11  K21"});
  auto& R = dimensions::Refinement_Arrays;
  for (int j = 1; j <= npts; ++j) {
    const float bg = Get_Background_Point(j, n);
    runtime::Write_Formatted(Listing, "(1X,F12.3,3F14.2,F12.3,2I5)",
                             {R.TXV(j, n), R.Y(j, n), bg, R.Y(j, n) - bg, R.VAR(j, n),
                              first[static_cast<std::size_t>(j)], last[static_cast<std::size_t>(j)]});
  }
  runtime::Flush_Unit(Listing);
}

// What makes point j of pattern n see reflections first .. last: where the
// point lies, the d range and positions of those reflections and their
// widest window, and for time of flight and energy the constant that turns
// d into the abscissa. Lines of the listing, the first one also a message.
void overlap_cause(int n, int j, int first, int last) {
  const tables::Pattern_Entry& P = tables::Pattern_Tables(n);
  const auto& R = dimensions::Refinement_Arrays;
  // The limits start from the first reflection and the scan covers the whole range, because the
  // widest reflection need not be at either end of it.
  float d_lo = R.REFS(first, 4, n), d_hi = d_lo, x_lo = R.REFS(first, 2, n), x_hi = x_lo, widest = 0.0f;
  for (int k = first; k <= last; ++k) {
    d_lo = std::min(d_lo, R.REFS(k, 4, n)), d_hi = std::max(d_hi, R.REFS(k, 4, n));
    x_lo = std::min(x_lo, R.REFS(k, 2, n)), x_hi = std::max(x_hi, R.REFS(k, 2, n));
    widest = std::max(widest, R.REFS(k, 1, n));
  }
  static const char* const units[] = {"2theta", "TOF", "energy", "Q", "s"};
  const char* unit = P.Uni >= 0 && P.Uni <= 4 ? units[P.Uni] : "x";
  // 2theta patterns hold sin^2(theta) in the d column.
  const bool d_column = P.Uni != 0;
  const std::string where = runtime::Format_Text(
      "(A,A,F12.3,A,I6,A,I6)", {"    Cause: the point at ", unit, R.TXV(j, n), " lies in the windows of reflections ",
                                first, " to ", last});
  runtime::Write_Formatted(Listing, "(A)", {where});
  run_services::Write_Message(where);
  if (d_column)
    runtime::Write_Formatted(Listing, "(A,F10.5,A,F10.5,A)",
                             {"    whose d-spacings run from ", d_lo, " to ", d_hi, " A"});
  runtime::Write_Formatted(Listing, "(A,F14.4,A,F14.4,A,F12.4,A,F8.3)",
                           {"    at positions ", x_lo, " to ", x_hi, " with FWHM up to ", widest, ", cut at Wdt =", P.Wdt});
  if (P.Uni == 1 || P.Uni == 2)
    runtime::Write_Formatted(
        Listing, "(A,A,F14.4,A)",
        {"    (d is turned into the abscissa through ", P.Uni == 1 ? "DIFC =" : "StE1 =", P.Dtt1eff,
         ": a constant or a range that does not fit the data makes reflections pile up)"});
}

// Describes the first point whose count exceeds MaxOVERL. The stop box comes last because it ends
// the program, and the listing has to be complete by then.
void stop_overlap(int n, int j, int count, int first, int last) {
  const tables::Pattern_Entry& P = tables::Pattern_Tables(n);
  run_services::Write_Message(" Excessive peak overlap! (see *.OUT)");
  runtime::Write_Formatted(Listing, "(A,I3)", {" => Excessive peak overlap for pattern ", n});
  // The counts whole: a dimension may have up to seven digits.
  runtime::Write_Formatted(Listing, "(2(A,I0),A)", {"    at the ", j, "th step there are ", count, " reflections"});
  overlap_cause(n, j, first, last);
  runtime::Write_Formatted(Listing, "(A)", {" => Solutions: "});
  runtime::Write_Formatted(Listing, "(A,F8.3)", {"    Decrease the value of *WDT* which is now ", P.Wdt});
  runtime::Write_Formatted(Listing, "(A)", {"    Perhaps the FWHM parameters give too broad peaks"});
  runtime::Write_Formatted(Listing, "(A)", {"    Change the starting values of FWHM parameters!"});
  runtime::Write_Formatted(Listing, "(A)", {"    The maximun allowed number of reflections contributing"});
  runtime::Write_Formatted(Listing, "(A,I0)", {"    to a single point is: ", tables::Run_Dimensions.MaxOVERL});
  run_services::Stop_Warning_Box(" Excessive peak overlap", 1);
}

}  // namespace

void Order_Point_Reflections(int n, int npts) {
  auto& R = dimensions::Refinement_Arrays;
  const tables::Pattern_Entry& P = tables::Pattern_Tables(n);
  const int nph = tables::Job_Controls.Nph;
  int nref = 0;
  for (int p = 1; p <= nph; ++p) nref += tables::Phase_Pattern_Tables(p, n).Nref;
  run_services::Write_Message_Int(" Ordering reflections contributing to each point for pattern:", n, 0.0f, 1);
  // The lists of several phases are merged by position here; a single phase keeps the order it
  // has. After the sort a reflection's number no longer tells its phase, which must be taken from
  // its code.
  if (nph > 1) reflections::Sort_Reflections(n, tables::Run_Dimensions.MaxREFLX, 1000);
  npts = std::max(0, npts);

  // Work lists, one-based.
  std::vector<int> first(static_cast<std::size_t>(npts) + 2, 0), last(static_cast<std::size_t>(npts) + 2, 0);

  if (P.Ls3 != 0) write_reflection_listing(n, nref);

  // Windows in point indices; the phase of each reflection from its code.
  std::vector<int> j1s(static_cast<std::size_t>(nref) + 1), j2s(static_cast<std::size_t>(nref) + 1);
  const float* txv = npts > 0 ? &R.TXV(1, n) : nullptr;
  const float w = P.Wdt;
  const tables::Global_Parameters_Type& G = tables::Global_Parameters;
  // The shift of the peak from its tabulated position. Uni does not change within the loop, so a
  // unit without a case of its own keeps this 0 for all its reflections.
  float o = 0.0f;
  for (int i = 1; i <= nref; ++i) {
    // A phase number outside 1 .. Max_Phases is moved to the nearest valid one, so that the tables
    // are not indexed beyond their ends.
    const int p = std::clamp(decode(R.IREFS(i, n)).phase, 1, tables::Max_Phases);
    const int npr = tables::Phase_Pattern_Tables(p, n).Npr;
    const float H = R.REFS(i, 1, n);
    // Half-widths of the window below and above the peak, in units of the abscissa. They are equal
    // except for npr 11, which takes its upper side from HALFL, and for the time-of-flight case
    // below.
    float L = H * w, Rw = npr == 11 ? R.HALFL(i, n) * w : H * w;
    const float pos = R.REFS(i, 2, n);
    auto& PP = tables::Phase_Parameters;
    switch (P.Uni) {
      case 0:
        o = G.Value(Zero_Slot, n) + PP.Value(p, Zero_ph_Slot, n) +
            (G.Value(SySin_Slot, n) + PP.Value(p, SySin_ph_Slot, n)) * math::Sin_Degrees(pos) +
            (G.Value(SyCos_Slot, n) + PP.Value(p, SyCos_ph_Slot, n)) * math::Cos_Degrees(0.5f * pos);
        break;
      case 1: {
        // The two sides grow by different terms, since the peak has a separate constant for each.
        // With H = 10, constants 0.1 and 0.05 and Wdt = 5, the window reaches 119.3 below the peak
        // and 188.6 above it. Shape 7 keeps the symmetric H * Wdt.
        if (npr != 7) {
          L = (1.3862944f / R.REFS(i, 5, n) + H) * w;  // ln 4 over the rise and decay constants
          Rw = (H + 1.3862944f / R.REFS(i, 6, n)) * w;
        }
        const float d = R.REFS(i, 4, n);
        o = G.Value(Zero_Slot, n) + PP.Value(p, Zero_ph_Slot, n) + P.Dtt2eff * d * d;
        break;
      }
      case 2: {
        const float d = R.REFS(i, 4, n);
        o = P.Dtt2eff / (d * d) + G.Value(Zero_Slot, n);
        break;
      }
      default:
        break;  // keeps the previous offset
    }
    // With Thmin 10, Step 0.05, Wdt 8 and no offset, a reflection at 30 of width 0.2 covers 28.4
    // to 31.6, which gives points 369 to 433.
    int j1 = point_index(pos - L + o, P, txv, npts);
    int j2 = point_index(pos + Rw + o, P, txv, npts);
    // Only the lower end is raised to 1. For a window wholly below the pattern j2 stays under 1,
    // so the window is empty and the sweeps pass over it.
    if (j1 < 2) j1 = 1;
    // A window wholly beyond the last point touches no point (j1 > j2).
    if (j1 > npts) j2 = 0;
    j2 = std::min(j2, npts);
    j1s[static_cast<std::size_t>(i)] = j1;
    j2s[static_cast<std::size_t>(i)] = j2;
  }
  // first(j): the lowest reflection whose window covers j; last(j): the
  // highest. Each point is set once in each pass.
  if (npts > 0 && nref > 0) {
    // Going upwards, a reflection claims only points that no lower one has claimed, and nxt skips
    // the claimed stretches, so heavy overlap does not multiply the work. If reflection 1 covers
    // points 3 to 6 and reflection 2 covers 5 to 9, first becomes 1 for points 3 to 6 and 2 for 7
    // to 9.
    std::vector<int> nxt(static_cast<std::size_t>(npts) + 2);
    for (std::size_t j = 0; j < nxt.size(); ++j) nxt[j] = static_cast<int>(j);
    for (int i = 1; i <= nref; ++i) {
      const int j2 = j2s[static_cast<std::size_t>(i)];
      for (int j = find_next(nxt, j1s[static_cast<std::size_t>(i)]); j <= j2; j = find_next(nxt, j + 1)) {
        first[static_cast<std::size_t>(j)] = i;
        nxt[static_cast<std::size_t>(j)] = j + 1;
      }
    }
    // The list is reset because the downward pass claims the same points afresh. In the example
    // above last becomes 2 for points 5 to 9 and 1 for 3 and 4, so points 5 and 6 see the range 1
    // to 2.
    for (std::size_t j = 0; j < nxt.size(); ++j) nxt[j] = static_cast<int>(j);
    for (int i = nref; i >= 1; --i) {
      const int j2 = j2s[static_cast<std::size_t>(i)];
      for (int j = find_next(nxt, j1s[static_cast<std::size_t>(i)]); j <= j2; j = find_next(nxt, j + 1)) {
        last[static_cast<std::size_t>(j)] = i;
        nxt[static_cast<std::size_t>(j)] = j + 1;
      }
    }
  }

  // Excluded regions.
  const int nex = std::min(P.Nex, tables::Max_Excluded_Regions);
  for (int e = 1; e <= nex; ++e) {
    const float lo = P.LowT[static_cast<std::size_t>(e)], hi = P.HighT[static_cast<std::size_t>(e)];
    // A region that ends at or below Thmin covers nothing; without this test its limits, raised to
    // 1, could still mark the first point.
    if (!(P.Thmin < hi)) continue;
    const int j1 = std::max(1, point_index(lo, P, txv, npts));
    const int j2 = std::min(npts, point_index(hi, P, txv, npts));
    for (int j = j1; j <= j2; ++j) {
      // The pair 0, 1 marks exclusion. It cannot arise from the sweeps, because both set exactly
      // the same points and leave 0, 0 elsewhere.
      first[static_cast<std::size_t>(j)] = 0;
      last[static_cast<std::size_t>(j)] = 1;
    }
    // Once a region reaches the last point the remaining ones are not looked at, so the regions
    // are expected in ascending order.
    if (j2 >= npts) break;
  }
  for (int j = 1; j <= npts; ++j) {
    // Only the first point whose range starts above 1 is opened down to reflection 1. If
    // reflections 1 to 3 lie in an excluded region and this point saw 4 to 6, it now holds 1 to 6,
    // and the overlap check counts 6 for it. This has to follow the excluded regions, which reset
    // first to 0.
    if (first[static_cast<std::size_t>(j)] > 1) {
      first[static_cast<std::size_t>(j)] = 1;
      break;
    }
  }

  auto& t = Point_Ranges[static_cast<std::size_t>(n)];
  t.first.assign(static_cast<std::size_t>(npts), 0);
  t.last.assign(static_cast<std::size_t>(npts), 0);
  t.excluded.assign(static_cast<std::size_t>(npts), 0);
  for (int j = 1; j <= npts; ++j) {
    const int f = first[static_cast<std::size_t>(j)], l = last[static_cast<std::size_t>(j)];
    // Here the pair 0, 1 becomes a separate mark, and the stored range of an excluded point stays
    // 0, 0. The stored arrays start at index 0, the work lists at 1.
    if (f == 0 && l == 1) {
      t.excluded[static_cast<std::size_t>(j - 1)] = 1;
    } else {
      t.first[static_cast<std::size_t>(j - 1)] = f;
      t.last[static_cast<std::size_t>(j - 1)] = l;
    }
  }

  if (P.Ls2 == 1) write_pattern_listing(n, npts, first, last);

  const int max_overl = tables::Run_Dimensions.MaxOVERL;
  int first_with = 0;
  for (int j = 1; j <= npts; ++j) {
    const Point_Range r = point_range(j, n);
    if (r.kind != Point_Range::Kind::Range) continue;
    if (first_with == 0) first_with = j;
    // The count takes in every reflection between the two ends, even one whose own narrower window
    // misses the point.
    const int count = r.last - r.first + 1;
    if (count > max_overl) {
      stop_overlap(n, j, count, r.first, r.last);
      return;
    }
  }
  // Also reached when the pattern has no points, or when excluded regions cover all points that a
  // reflection reaches.
  if (first_with == 0) {
    run_services::Stop_Warning_Box(" NO REFLECTIONS FOUND -> Check your input data", 1);
    return;
  }
  auto& PP = tables::Phase_Parameters;
  // The first visible point starts at the lowest reflection in use. If AsyLim is not above its
  // position, no reflection in use lies below the limit and the refined asymmetry would act on
  // nothing.
  if (P.AsyLim <= R.REFS(point_range(first_with, n).first, 2, n) && PP.Number(1, Asy1_Slot, n) != 0 &&
      P.Uni == 0) {
    runtime::Write_Formatted(Listing, "(A)", {" => Asymmetry parameters usage invalid !!"});
    run_services::Write_Message(" Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
    run_services::Stop_Warning_Box(" Asymmetry parameters usage invalid !!", 1);
    return;
  }
  for (int p = 1; p <= nph; ++p) {
    // Stops only while both values are within 1e-7 of zero and the second one has a parameter
    // number; a value of 0.1 in either lets the phase pass.
    if (std::fabs(PP.Value(p, Pref1_Slot, n)) <= 1e-7f && std::fabs(PP.Value(p, Pref2_Slot, n)) <= 1e-7f &&
        PP.Number(p, Pref2_Slot, n) != 0) {
      runtime::Write_Formatted(Listing, "(A)", {" => Preferred orientation usage invalid !!"});
      run_services::Write_Message(" Preferred orientation usage invalid !!");
      run_services::Stop_Warning_Box(" Preferred orientation usage invalid !!", 1);
      return;
    }
  }
}

}  // namespace qv::cycle
