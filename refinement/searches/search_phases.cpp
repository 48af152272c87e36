/*
 * Prepares a phase for a search and lists its parameters. The row range from Rows_Of_Search_Phase
 * feeds the observed sum and the count of high codes, while Check_Search_Job has to run before the
 * first move because it may cut Nsolu or stop the run. The listing functions take parameters in
 * the order of ILI, with value lists indexed from 1, which is the shape Solution_Values returns.
 */
#include "refinement/searches/search_phases.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/intensity_rows.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/searches/config_cost.h"
#include "refinement/searches/kept_solutions.h"
#include "refinement/searches/listing_io.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

namespace qv::searches::detail {

// Rows run downwards, so top is the larger index and a partial window is counted from top. A
// negative reflection count becomes 0.
Search_Rows Rows_Of_Search_Phase(int n, int iph) {
  const auto r = integrated_intensities::Rows_Of_Phase(iph, n);
  Search_Rows s;
  s.top = r.first;
  s.bottom = r.last;
  s.count = std::max(0, tables::Integrated_Intensity_Tables(iph, n).Int_Refl_Count);
  s.natoff = r.atom_offset;
  return s;
}

// The sum runs in double and leaves out weak rows (below RMub times their sigma) and values that
// are not positive. A flipping ratio of 0.9 adds 0.1, not 0.9.
float Window_Observed_Sum(int n, int iph, int top, int first) {
  const auto& R = dimensions::Refinement_Arrays;
  const float rmub = tables::Phase_Pattern_Tables(iph, n).RMub;
  // Flipping ratios are rated on their departures from 1, as the summaries.
  const bool flipping = Flipping_Ratio_Phase(n, iph);
  double s = 0.0;
  for (int i = top; i >= std::max(first, 1); --i) {
    const float f = R.FOBS(i, n);
    if (f >= rmub * R.SIGM(i, n) && f > 0.0f) s += flipping ? std::fabs(f - 1.0f) : f;
  }
  return static_cast<float>(s);
}

// Covers the whole phase as read, unlike Window_Observed_Sum, which applies the sigma cut to a
// chosen range.
float Phase_Observed_Sum(int n, int iph) {
  const auto& t = tables::Integrated_Intensity_Tables(iph, n);
  return t.Itypdata == 2 ? t.SumF : t.SumF2;
}

void Note_Codes_Without_Scale(int n, int iph, int top, int bottom) {
  int k = 0;
  for (int r = top; r >= std::max(bottom, 1); --r) k += std::abs(dimensions::Refinement_Arrays.ICOD(r, n)) > 25 ? 1 : 0;
  if (k == 0) return;
  const std::string line =
      Line("(a,i0,a,i0,a)", {" => Phase ", iph, ": ", k, " reflections with a code above 25 take scale factor 1"});
  run_services::Write_Message(line);
  Put_Listings("(a)", {line});
}

bool Searched_Phase(int n, int iph) { return std::abs(tables::Phase_Pattern_Tables(iph, n).Irf) == 4; }

// The cut of Nsolu comes first and holds for the whole job; after it each phase the caller selects
// must have a cost, and `why` carries the reason shown when it has none.
void Check_Search_Job(int n, bool (*searched)(int n, int iph)) {
  auto& J = tables::Job_Controls;
  if (J.Nsolu > Max_Kept_Solutions) {
    const std::string line = Line("(a,i0,a,i0,a)", {" => Nsolu = ", J.Nsolu, " is above the ", Max_Kept_Solutions,
                                                    " solutions a search keeps: cut to 10"});
    run_services::Write_Message(line);
    Put_Listings("(a)", {line});
    J.Nsolu = Max_Kept_Solutions;
  }
  for (int iph = 1; iph <= std::clamp(J.Nph, 0, tables::Max_Phases); ++iph) {
    if (!searched(n, iph)) continue;
    std::string why;
    if (!Config_Cost_Supported(n, iph, why)) run_services::Stop_Warning_Box(why, 1);
  }
}

void List_Parameter_Groups(bool names, const std::vector<const std::vector<float>*>& values, bool window,
                           bool listings) {
  const auto& R = dimensions::Refinement_Arrays;
  const int nre = std::max(tables::Job_Controls.Nre, 0);
  // Formats the line once, so the window and the listings show identical text.
  auto emit = [&](std::string_view fmt, const std::vector<runtime::Out_Item>& items) {
    const std::string line = Line(fmt, items);
    if (window) run_services::Write_Message(line);
    if (listings) Put_Listings("(a)", {line});
  };
  // With Nre = 19 the groups are 1..8, 9..16 and 17..19.
  for (int first = 1; first <= nre; first += 8) {
    const int last = std::min(nre, first + 7);
    std::vector<runtime::Out_Item> items;
    std::vector<std::string> keep;
    if (names) {
      keep.reserve(8);
      for (int k = first; k <= last; ++k) {
        const int p = R.ILI(k);
        keep.emplace_back(p >= 1 && p <= R.NAMPAR.extent(1) ? std::string(R.NAMPAR(p).view().substr(0, 8)) : "");
      }
      for (const auto& s : keep) items.emplace_back(s);
      emit("(2x,8(1x,a8))", items);
      items.clear();
    }
    for (int k = first; k <= last; ++k) items.emplace_back(R.ILI(k));
    emit("(2x,8i9)", items);
    for (const auto* v : values) {
      items.clear();
      // A list shorter than Nre + 1 prints 0 for the parameters it lacks.
      for (int k = first; k <= last; ++k)
        items.emplace_back(static_cast<std::size_t>(k) < v->size() ? (*v)[static_cast<std::size_t>(k)] : 0.0f);
      emit("(2x,8f9.4)", items);
    }
  }
}

// Entry 0 stays unused so that k indexes the result directly. A parameter number or solution
// number outside SOLUC leaves 0.
std::vector<float> Solution_Values(int m) {
  const auto& R = dimensions::Refinement_Arrays;
  const int nre = std::max(tables::Job_Controls.Nre, 0);
  std::vector<float> v(static_cast<std::size_t>(nre + 1), 0.0f);
  for (int k = 1; k <= nre; ++k) {
    const int p = R.ILI(k);
    if (p >= 1 && p <= R.SOLUC.extent(1) && m >= 1 && m <= R.SOLUC.extent(2)) v[static_cast<std::size_t>(k)] = R.SOLUC(p, m);
  }
  return v;
}

}  // namespace qv::searches::detail
