/*
 * Sums the differences between observed and calculated intensities of one pattern and turns them
 * into agreement factors, deviance and a correlation factor, held in the pattern's statistics
 * record. Two sets of results run side by side, st.A for all non-excluded points and st.B for
 * points with reflections in range. The order of calls matters: Calc_Scor fills the sums and
 * R-factors, Calc_Pattern_Statistics adds the point counts, degrees of freedom and expected
 * values, and Calc_Conventional_R completes the background-corrected items and prints both sets.
 * Each quotient goes through one helper that replaces an undefined result by 0 and flags it.
 */
#include "refinement/cycle/pattern_statistics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/background.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/run_state.h"

namespace qv::cycle {
namespace {

constexpr int Out = 7, Sum = 8, Rpa_Unit = 2;
using tables::Pattern_Statistics_Set;

// Indexed by the tables::Item_ constants, so the order of the names has to follow their numbering;
// a number outside the table gives "?".
const char* item_name(int item) {
  static const char* const names[] = {"Rp", "Rwp", "conventional Rp", "conventional Rwp", "Deviance", "DW-Stat.",
                                      "deviance correction", "Rexp", "DW-exp", "Dev*", "Chi2", "N-sigma of the GoF",
                                      "conventional Rexp", "conventional Chi2", "Residual", "Scor"};
  return item >= 0 && item < tables::Statistics_Item_Count ? names[item] : "?";
}

// A unit that is not open drops the text silently, so callers need no test of their own.
void put(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  if (runtime::Unit_Is_Open(unit)) runtime::Write_Formatted(unit, fmt, items);
}

// The value of an item, or 0 with its bit set (and a warning line the first
// time) when it is not finite or its divisor is zero.
float defined(float value, bool divisor_ok, Pattern_Statistics_Set& s, int item, int n, bool bragg) {
  // One bit per item, so item 3 owns mask 8. Callers evaluate the quotient before the call, so a
  // zero divisor has already given Inf or NaN by now; this test is what keeps it out of the
  // record.
  const std::uint32_t bit = 1u << item;
  if (divisor_ok && std::isfinite(value)) {
    // Clearing the bit on a good value re-arms the warning: an item that recovers and later fails
    // again is reported again, while one that stays undefined is reported once.
    s.Undefined &= ~bit;
    return value;
  }
  if (!(s.Undefined & bit)) {
    put(Out, "(a,i3,a,a,a,a)",
        {" => WARNING: Pattern#", n, ": ", item_name(item), bragg ? " (points with Bragg contribution)" : "",
         " is undefined (zero divisor or no points): stored as 0"});
  }
  s.Undefined |= bit;
  return 0.0f;
}

// Point indices of the excluded regions, once per call; true = excluded.
std::vector<char> excluded_points(int n) {
  const auto& P = tables::Pattern_Tables(n);
  const int npts = P.Npts;
  // One element more than the points, so that the one-based point index can be used directly;
  // element 0 is unused.
  std::vector<char> ex(static_cast<std::size_t>(std::max(npts, 0)) + 1, 0);
  if (npts <= 0) return ex;
  const float* txv = &dimensions::Refinement_Arrays.TXV(1, n);
  auto index = [&](float x) -> long long {
    if (P.Step_Const && P.Step != 0.0f) {
      // Adding 1.5 and truncating gives the nearest one-based point. With Thmin 10 and Step 0.02,
      // x = 10.045 gives 2.25 + 1.5 = 3.75, hence point 3, which lies at 10.04.
      const double h = (static_cast<double>(x) - P.Thmin) / P.Step + 1.5;
      // The range is limited before the cast, because converting a double that does not fit the
      // integer type is undefined. The negated comparison also sends NaN to -1.
      if (!(h > -1.0)) return -1;
      if (h > npts + 2.0) return npts + 2;
      return static_cast<long long>(h);
    }
    return math::Bisect_Locate(lib::Vector_View<const float>(txv, npts), npts, x);
  };
  for (int k = 1; k <= std::min(P.Nex, tables::Max_Excluded_Regions); ++k) {
    // The limits are clamped to 1 and npts. On a constant step, a region wholly before or after
    // the pattern ends up with lo > hi and marks nothing.
    const long long lo = std::max<long long>(index(P.LowT[static_cast<std::size_t>(k)]), 1);
    const long long hi = std::min<long long>(index(P.HighT[static_cast<std::size_t>(k)]), npts);
    for (long long i = lo; i <= hi; ++i) ex[static_cast<std::size_t>(i)] = 1;
  }
  return ex;
}

// The members s1 to s7, dev, inv and dw take the entries of the terms array in Calc_Scor in that
// same order; a new sum has to be added there, in the lambda, in the subtraction and in finish.
struct Sums {
  float s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0, dev = 0, inv = 0, dw = 0;
};

// Turns one set of sums into the record. R-factors are percentages: with s2 = 4 and s5 = 400, Rwp
// is 100 * sqrt(0.01) = 10. The conventional pair uses the same numerators over the net
// intensities s6 and s7.
void finish(const Sums& t, Pattern_Statistics_Set& s, int n, bool bragg) {
  s.SumYdif = t.s1;
  s.Residual = t.s2;
  s.SumYcal = t.s3;
  s.SumYobs = t.s4;
  s.SumwYobsSQ = t.s5;
  s.SumYnet = t.s6;
  s.SumwYnetSQ = t.s7;
  s.Deviance = defined(2.0f * t.dev, true, s, tables::Item_Deviance, n, bragg);
  s.Deviance_Correction = defined(t.inv / 6.0f, true, s, tables::Item_Dev_Correction, n, bragg);
  s.Rp = defined(100.0f * t.s1 / t.s4, t.s4 != 0.0f, s, tables::Item_Rp, n, bragg);
  s.Rwp = defined(100.0f * std::sqrt(t.s2 / t.s5), t.s5 > 0.0f, s, tables::Item_Rwp, n, bragg);
  s.Conv_Rp = defined(100.0f * t.s1 / t.s6, t.s6 != 0.0f, s, tables::Item_Conv_Rp, n, bragg);
  s.Conv_Rwp = defined(100.0f * std::sqrt(t.s2 / t.s7), t.s7 > 0.0f, s, tables::Item_Conv_Rwp, n, bragg);
  s.DW_Stat = defined(t.dw / t.s2, t.s2 > 0.0f, s, tables::Item_DW_Stat, n, bragg);
}

// Steps of the Berar-Lelann scan over the used points.
float berar_lelann(int n, const std::vector<char>& excluded, float residual_b, Pattern_Statistics_Set& flags) {
  // Each step books the previous point, not the current one. S holds closed contributions and r
  // the open one, which is squared only when its run of equal signs ends. Residuals of alternating
  // sign therefore add their plain weighted squares, whereas a run adds amplitudes before squaring
  // and so raises the factor.
  auto& R = dimensions::Refinement_Arrays;
  const int npts = tables::Pattern_Tables(n).Npts;
  float S = 0.0f, r = 0.0f, dprev = 0.0f, wprev = 1.0f;
  bool in_run = false;
  for (int i = 2; i <= npts; ++i) {
    // A skipped point leaves dprev and wprev alone, so the next used point is compared with the
    // last used one across the gap.
    if (excluded[static_cast<std::size_t>(i)] || point_range(i, n).kind != Point_Range::Kind::Range) continue;
    const float D = R.Y(i, n) - Get_Background_Point(i, n) - R.YC(i, n);
    const float var = R.VAR(i, n);
    const float w = var > 0.0f ? 1.0f / var : 0.0f;
    if (dprev * D > 0.0f) {
      if (!in_run) {
        S += r * r;
        r = 0.0f;
        in_run = true;
      }
      // x, between 0 and 1, is the share of the previous residual treated as correlated: sqrt(a) *
      // x joins the run and a * (1 - x * x) goes straight to S. With a = 1 and D * D * w = 1, x =
      // 3.545 / 5.545 = 0.639, so r grows by 0.639 and S by 0.591.
      const float a = dprev * dprev * wprev;
      float x = std::sqrt(6.2831855f * (D * D * w + a));
      x = x / (2.0f + x);
      r += std::sqrt(a) * x;
      S += a * (1.0f - x * x);
    } else {
      S += r * r;
      r = std::fabs(dprev) * std::sqrt(wprev);
      in_run = false;
    }
    dprev = D;
    wprev = w;
  }
  // The run or single point still open at the end of the scan is closed here by adding r * r.
  return defined(std::sqrt((S + r * r) / residual_b), residual_b > 0.0f, flags, tables::Item_Scor, n, true);
}

}  // namespace

// One pass feeds two accumulators, all used points and those without Bragg contribution; the Bragg
// set is their difference.
void Calc_Scor(int n, int cycle, int final_pass_code) {
  auto& P = tables::Pattern_Tables(n);
  auto& R = dimensions::Refinement_Arrays;
  auto& st = tables::Pattern_Statistics[static_cast<std::size_t>(n)];
  const int npts = P.Npts;
  const std::vector<char> excluded = excluded_points(n);
  Sums all, off;  // all points; points without Bragg contribution
  int m = 0;
  float eprev = 0.0f;
  bool bad_variance = false;
  for (int i = 1; i <= npts; ++i) {
    if (excluded[static_cast<std::size_t>(i)]) continue;
    ++m;
    const float yo = R.Y(i, n), bk = Get_Background_Point(i, n);
    const float yc = bk + R.YC(i, n);
    const float D = yo - yc;
    const float var = R.VAR(i, n);
    float w = 0.0f;
    if (var > 0.0f) {
      w = 1.0f / var;
    } else {
      bad_variance = true;
    }
    // e is the residual in units of its standard deviation. The Durbin-Watson sum takes squared
    // differences of successive e, and the first used point has no predecessor, so it adds 0. For
    // a Bragg point the predecessor is the previous non-excluded point, whether or not that one
    // has reflections.
    const float e = D * std::sqrt(w);
    const float de2 = m > 1 ? (e - eprev) * (e - eprev) : 0.0f;
    eprev = e;
    float t = 0.0f;
    // Half the deviance of the point; finish doubles the sum. For yo = 110 and yc = 100 it is 110
    // * ln(1.1) - 10 = 0.484. Where either intensity is practically zero the logarithm has no use
    // and the term stays 0.
    if (std::fabs(yc) > 1.0e-10f && std::fabs(yo) > 1.0e-10f) t = yo * std::log(std::fabs(yo / yc)) - D;
    float inv = 1.0f / yc;
    if (!std::isfinite(inv)) inv = 0.0f;  // yc = 0: the correction term is left out
    const float ynet = yo - bk;
    const float terms[10] = {std::fabs(D), w * D * D, yc, yo, w * yo * yo, ynet, w * ynet * ynet, t, inv, de2};
    auto add = [&](Sums& s) {
      s.s1 += terms[0], s.s2 += terms[1], s.s3 += terms[2], s.s4 += terms[3], s.s5 += terms[4];
      s.s6 += terms[5], s.s7 += terms[6], s.dev += terms[7], s.inv += terms[8], s.dw += terms[9];
    };
    add(all);
    if (point_range(i, n).kind != Point_Range::Kind::Range) add(off);
  }
  // The flag lives in the pattern's record, so later cycles do not repeat the line while it stays
  // set.
  if (bad_variance && !st.Variance_Warned) {
    put(Out, "(a,i3,a)", {" => WARNING: Pattern#", n, ": points with a variance <= 0 are given weight 0"});
    st.Variance_Warned = true;
  }
  // With no Bragg point in the pattern, all and off have received identical additions, so the
  // differences are exactly zero and the divisor tests in finish mark the quotients undefined.
  Sums bragg;
  bragg.s1 = all.s1 - off.s1, bragg.s2 = all.s2 - off.s2, bragg.s3 = all.s3 - off.s3;
  bragg.s4 = all.s4 - off.s4, bragg.s5 = all.s5 - off.s5, bragg.s6 = all.s6 - off.s6;
  bragg.s7 = all.s7 - off.s7, bragg.dev = all.dev - off.dev, bragg.inv = all.inv - off.inv;
  bragg.dw = all.dw - off.dw;
  finish(all, st.A, n, false);
  finish(bragg, st.B, n, true);
  // finish stores the residual unchecked; it is checked here, before Wss_Pattern and the Scor
  // calculation read it.
  st.B.Residual = defined(st.B.Residual, true, st.B, tables::Item_Residual, n, true);
  st.A.Residual = defined(st.A.Residual, true, st.A, tables::Item_Residual, n, false);
  P.Wss_Pattern = st.B.Residual;
  if (cycle == tables::Job_Controls.NCY || final_pass_code == 123) {
    // The residual is that of the Bragg points, but an undefined Scor sets its bit in the mask of
    // st.A.
    st.Scor = berar_lelann(n, excluded, st.B.Residual, st.A);
    put(Sum, "(a,f7.4)", {" => Scor:", st.Scor});
    put(Out, "(/,/,a,f7.4)", {"   Standard deviations have to be multiplied by:", st.Scor});
    put(Out, "(a)", {"   (correlated residuals) See references:"});
    put(Out, "(a)", {"   J.-F. Berar and P. Lelann, J. Appl. Cryst. 24 (1991), 1-5: E.s.d.'s and estimated"});
    put(Out, "(a,/)", {"   probable error obtained in Rietveld refinements with local correlations"});
  }
}

// Needs the sums, Rwp and deviance items of Calc_Scor for the same pattern, and the point counts
// in the pattern table. Within the loop Rexp has to come before Chi2, and Chi2 before N_Sigma_GoF.
void Calc_Pattern_Statistics(int n) {
  auto& P = tables::Pattern_Tables(n);
  auto& st = tables::Pattern_Statistics[static_cast<std::size_t>(n)];
  const int npatt = std::max(tables::Run_Dimensions.NPATT, 1);
  // Integer division shares the parameters evenly among the patterns: 25 parameters over 2
  // patterns count as 12 each.
  const int p = tables::Job_Controls.Number_Of_Refined_Parameters / npatt;
  st.A.Count = P.Points_Visited;
  st.B.Count = P.Points_Contributing;
  for (int b = 0; b < 2; ++b) {
    Pattern_Statistics_Set& s = b == 0 ? st.A : st.B;
    const bool bragg = b == 1;
    const int N = s.Count;
    // The absolute value keeps the square roots below real when there are fewer points than
    // parameters: N = 10 and p = 12 give 2.
    const float dof = static_cast<float>(std::abs(N - p));
    s.Dof = dof;
    s.Dev_Star = defined(s.Deviance / (s.Deviance_Correction + dof), s.Deviance_Correction + dof != 0.0f, s,
                         tables::Item_Dev_Star, n, bragg);
    s.Rexp = defined(100.0f * std::sqrt(dof / s.SumwYobsSQ), s.SumwYobsSQ > 0.0f, s, tables::Item_Rexp, n, bragg);
    // Rwp = 12 with Rexp = 8 gives 2.25. The sum of weighted squared observations cancels in the
    // ratio, leaving the residual over the degrees of freedom.
    s.Chi2 = defined((s.Rwp / s.Rexp) * (s.Rwp / s.Rexp), s.Rexp > 0.0f, s, tables::Item_Chi2, n, bragg);
    // With Chi2 = 1.1 and 5000 degrees of freedom this is 0.1 * 50 = 5.
    s.N_Sigma_GoF = defined((s.Chi2 - 1.0f) * std::sqrt(dof / 2.0f), true, s, tables::Item_N_Sigma, n, bragg);
    s.DW_Exp = defined(2.0f * (static_cast<float>(N - 1) / dof - 3.0902f / std::sqrt(static_cast<float>(N + 2))),
                       dof > 0.0f && N + 2 > 0, s, tables::Item_DW_Exp, n, bragg);
  }
}

// More than a printing routine: Conv_Rexp is computed and stored here even when both switches are
// off. It relies on Dof and Count from Calc_Pattern_Statistics and on the net sums from Calc_Scor.
void Calc_Conventional_R(int n, int listing_switch, int summary_switch, int cycle, const Refinement_Labels& labels) {
  auto& st = tables::Pattern_Statistics[static_cast<std::size_t>(n)];
  const auto& J = tables::Job_Controls;
  const bool lst = (listing_switch & 1) != 0, sum = (summary_switch & 1) != 0;
  const int npatt = std::max(tables::Run_Dimensions.NPATT, 1);
  const int p = J.Number_Of_Refined_Parameters / npatt;
  const std::string label(labels[static_cast<std::size_t>(n)].view());
  for (int b = 0; b < 2; ++b) {
    Pattern_Statistics_Set& s = b == 0 ? st.A : st.B;
    const bool bragg = b == 1;
    const char* header = bragg ? " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:"
                               : " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
    const int N = s.Count;
    const std::string rline = runtime::Format_Text("(a,2g10.3,a,g10.3,a,f8.4,a,i3)",
                                                   {" => R-Factors: ", s.Rp, s.Rwp, " Chi2:", s.Chi2, " DW-Stat.:",
                                                    s.DW_Stat, "   Patt#:", n});
    const std::string eline = runtime::Format_Text("(a,g10.3,26x,f8.4)", {" => Expected :          ", s.Rexp, s.DW_Exp});
    // Divides by the number of points, not by the degrees of freedom, so it differs from
    // sqrt(Chi2): a residual of 144 over 100 points gives 1.2. The sign test covers a Bragg
    // residual that the subtraction rounds below zero.
    const float gof = N > 0 && s.Residual >= 0.0f ? std::sqrt(s.Residual / static_cast<float>(N)) : 0.0f;
    if (lst) {
      put(Out, "(/,a,i3,/)", {header, n});
      put(Out, "(a)", {rline});
      put(Out, "(a)", {eline});
      put(Out, "(a,g10.3,a,g11.4)", {" => Deviance :", s.Deviance, "     Dev*: ", s.Dev_Star});
      put(Out, "(a,g9.2,a)", {" => GoF-index:", gof, "     Sqrt(Residual/N)"});
    }
    // The text pane receives the set of all points only.
    if (!bragg) {
      run_services::Write_Message(rline);
      run_services::Write_Message(eline);
    }
    if (sum) {
      put(Sum, "(/,a,i3,/)", {header, n});
      if (!bragg) put(Sum, "(a,i3,a,i3)", {"  => Cycle:", cycle, " => MaxCycle:", J.NCY});
    }
    // A count of a hundred thousand and more is written whole.
    const char* npc = N - p > 99999 ? "(a,i0)" : "(a,i5)";
    if (lst) put(Out, npc, {" => N-P+C: ", N - p});
    if (sum) put(Sum, npc, {" => N-P+C: ", N - p});
    if (lst) {
      put(Out, "(/,a)", {" =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition"});
      put(Out, "(a,6g14.4,/)", {" ", s.SumYdif, s.SumYobs, s.SumYcal, s.SumwYobsSQ, s.Residual, J.Cond_Number});
    }
    s.Conv_Rexp = defined(100.0f * std::sqrt(s.Dof / s.SumwYnetSQ), s.SumwYnetSQ > 0.0f, s, tables::Item_Conv_Rexp, n,
                          bragg);
    // SumwYnetSQ cancels here, so where both are defined this agrees with Chi2 apart from
    // rounding. The value is only printed; the record keeps just its undefined bit.
    const float cchi2 = defined((s.Conv_Rwp / s.Conv_Rexp) * (s.Conv_Rwp / s.Conv_Rexp), s.Conv_Rexp > 0.0f, s,
                                tables::Item_Conv_Chi2, n, bragg);
    if (lst) {
      put(Out, "(/,a,3g10.3,g11.4)",
          {" => Conventional Rietveld Rp,Rwp,Re and Chi2: ", s.Conv_Rp, s.Conv_Rwp, s.Conv_Rexp, cchi2});
      put(Out, "(a)", {" => (Values obtained using Ynet, but true sigma(y))"});
      put(Out, "(a,2g14.4,/)", {" =>  SumYnet, Sum(w Ynet**2): ", s.SumYnet, s.SumwYnetSQ});
    }
    if (!bragg) {
      run_services::Write_Message_Int(" Conventional Rietveld R-factors for Pattern:", n, 0.0f, 1);
      run_services::Write_Message(runtime::Format_Text("(a,g10.3,a,g10.3,a,f8.2,a,g10.3)",
                                                       {" => Rp:", s.Conv_Rp, " Rwp:", s.Conv_Rwp, " Rexp:",
                                                        s.Conv_Rexp, "                        Chi2:", cchi2}));
    }
    if (sum) {
      put(Sum, "(a,i3,/,a,g10.3,a,g10.3,a,f8.2,a,g10.3,a,a,a)",
          {" =>  R-factors (not corrected for background) for Pattern:", n, " => Rp:", s.Rp, " Rwp:", s.Rwp,
           " Rexp:", s.Rexp, " Chi2:", s.Chi2, "  ", label, " refinement"});
      put(Sum, "(a,i3,/,a,g10.3,a,g10.3,a,f8.2,a,g10.3)",
          {" => Conventional Rietveld R-factors for Pattern:", n, " => Rp:", s.Conv_Rp, " Rwp:", s.Conv_Rwp,
           " Rexp:", s.Conv_Rexp, " Chi2:", cchi2});
      put(Sum, "(a,g10.3,a,g11.4,/,a,f9.4,a,f10.4)",
          {" => Deviance: ", s.Deviance, "     Dev*  : ", s.Dev_Star, " => DW-Stat.: ", s.DW_Stat, "     DW-exp: ",
           s.DW_Exp});
      // The tags tell the two sets apart by an A for all points and a B for Bragg points. These
      // lines need the summary switch as well as Rpa.
      if (J.Rpa > 0) {
        put(Rpa_Unit, "(a,4g11.4)", {bragg ? "RFBR " : "RFAR ", s.Rp, s.Rwp, s.Rexp, s.Chi2});
        put(Rpa_Unit, "(a,4g11.4,i8)", {bragg ? "RFBC " : "RFAC ", s.Conv_Rp, s.Conv_Rwp, s.Conv_Rexp, cchi2, N - p});
        put(Rpa_Unit, "(a,4g11.4)", {bragg ? "DEVB " : "DEVA ", s.Deviance, s.Dev_Star, s.DW_Stat, s.DW_Exp});
      }
      const char* fmt = bragg ? "(a,f12.3)" : "(a,f8.3)";
      // This listing line depends on the summary switch, not on the listing switch.
      put(Out, fmt, {" => N-sigma of the GoF: ", s.N_Sigma_GoF});
      put(Sum, fmt, {" => N-sigma of the GoF: ", s.N_Sigma_GoF});
    }
  }
}

}  // namespace qv::cycle
