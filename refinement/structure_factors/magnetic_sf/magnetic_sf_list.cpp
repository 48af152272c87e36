/*
 * Prints one phase's magnetic reflections as text lists. Write_Magnetic_SF_List collects the
 * phase's reflections from the run arrays, sorts them by FF within one position, merges neighbours
 * of nearly equal FF and only then writes, because the head line already carries the group count
 * and RF2. For pattern 1 it may first have write_mstf list the unmerged vectors of Mhv on a file
 * of its own. Both take hkl, Q and d from point_of, and both only read the shared run tables and
 * arrays.
 */
#include "refinement/structure_factors/magnetic_sf/magnetic_sf_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

namespace qv::magnetic_sf {

namespace {

using V3 = std::array<double, 3>;

// q counts in reciprocal axes, not in inverse length, and d stays 0 when Q has no length.
struct Reflection_Point {
  int h = 0, k = 0, l = 0, kn = 0;
  V3 q{};
  double d = 0;
};

// h, k, l of reflection r of pattern n, its vector index and Q = hkl plus
// the vector (its opposite for a negative index), d = 1/|Q| by the phase's
// reciprocal metric.
Reflection_Point point_of(int r, int n, int p, bool vectors) {
  const auto& ra = dimensions::Refinement_Arrays;
  const auto c = reflections::Decode_Reflection_Code(ra.IREFS(r, n));
  Reflection_Point pt;
  pt.h = c.h;
  pt.k = c.k;
  pt.l = c.l;
  pt.q = {double(c.h), double(c.k), double(c.l)};
  pt.kn = vectors && ra.IHKL.allocated() ? ra.IHKL(r, n) : 0;
  const int v = std::abs(pt.kn);
  // An index past the vector table leaves Q at plain hkl, while kn still reports the index.
  // Example: hkl (1,0,0) with kn -2 and a second vector (0,0,0.5) gives Q = (1,0,-0.5).
  if (pt.kn != 0 && v <= tables::Max_Vectors_Per_Phase) {
    const auto& vk = tables::Phase_Line_Tables(p).Vk[static_cast<std::size_t>(v)];
    const double s = pt.kn < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i) pt.q[static_cast<std::size_t>(i)] += s * vk[static_cast<std::size_t>(i)];
  }
  const auto& G = tables::Phase_Cell[static_cast<std::size_t>(p)].GR;
  // The full quadratic form Q.G.Q is summed, so the off-diagonal terms cover oblique cells. In a
  // cubic cell of 4 A, Q = (0,0,2) gives 4/16 = 0.25 and so d = 2.
  double q2 = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) q2 += pt.q[static_cast<std::size_t>(i - 1)] * double(G(i, j)) * pt.q[static_cast<std::size_t>(j - 1)];
  pt.d = q2 > 0 ? 1.0 / std::sqrt(q2) : 0.0;
  return pt;
}

void stop_on_error() {
  if (tables::Run_Error_State.Run_Error_Flag)
    run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
}

// Reads pattern 1 throughout, since Mhv is indexed by component and reflection but not by pattern.
void write_mstf(int nref, int p) {
  const auto& ra = dimensions::Refinement_Arrays;
  const auto& ph = tables::Phase_Tables(p);
  // The i2 edit pads a one-digit phase number with a blank, which must not stay in the file name.
  const std::string name = text::Remove_Blanks(runtime::Format_Text(
      "(a,i2,a)", {std::string(tables::Run_File_Names.File_Code().trimmed()) + "_ph", p, ".mstf"}));
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (unit < 0 || runtime::Open_Unit(unit, name, o) != 0) {
    run_services::Stop_Warning_Box(" => Error opening file: " + name, 1);
    // Should the stop box come back, nothing may be written to a unit that was not opened.
    return;
  }
  runtime::Write_Formatted(unit, "(a)", {"   Magnetic structure factor and Magnetic Interaction vector from Quorvane  "});
  runtime::Write_Formatted(unit, "(a,/)", {"   They are calculated per a volume corresponding to the conventional crystallographic cell"});
  runtime::Write_Formatted(
      unit, "(a)",
      {std::string("                                                  Real-Magnetic Structure Factor      Imag-Magnetic "
                   "Structure Factor       Real-Magnetic Interaction Vector    ") +
       "Imag-Magnetic Interaction Vector"});
  runtime::Write_Formatted(
      unit, "(a)",
      {std::string("   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx         MIy  "
                   "       MIz           MpRx        MpRy        MpRz        MpIx        MpIy") +
       "        MpIz        d-spacing"});
  const auto& G = tables::Phase_Cell[static_cast<std::size_t>(p)].GR;
  const auto& len = tables::Phase_Cell[static_cast<std::size_t>(p)].Lengths;
  // Without Mhv the bound is 0 and the file holds its headings only.
  const int last = std::min(nref, ra.Mhv.allocated() ? ra.Mhv.extent(2) : 0);
  for (int r = 1; r <= last; ++r) {
    if (reflections::Decode_Reflection_Code(ra.IREFS(r, 1)).phase != p) continue;
    const Reflection_Point pt = point_of(r, 1, p, ph.Nvk != 0);
    V3 e{}, ep{};
    // e is the unit vector along Q in reciprocal-axis components, and ep = G e is the same vector
    // in direct-axis components, so that e.ep = 1. With d = 0 both vanish and project returns its
    // argument unchanged.
    for (int i = 0; i < 3; ++i) e[static_cast<std::size_t>(i)] = pt.d * pt.q[static_cast<std::size_t>(i)];
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) ep[static_cast<std::size_t>(i - 1)] += double(G(i, j)) * e[static_cast<std::size_t>(j - 1)];
    std::array<double, 3> mr{}, mi{};
    for (int i = 0; i < 3; ++i) {
      mr[static_cast<std::size_t>(i)] = ra.Mhv(i + 1, r).real();
      mi[static_cast<std::size_t>(i)] = ra.Mhv(i + 1, r).imag();
    }
    // Removes from M its part along Q. M is given along axes of unit length, so it is divided by
    // the cell lengths before the dot product with e and multiplied by them again at the end.
    // Cubic cell of 4 A, Q = (0,0,1), M = (1,0,2): e = (0,0,4), ep = (0,0,0.25), u = (0.25,0,0.5),
    // t = 2, and the result is (1,0,0).
    auto project = [&](const std::array<double, 3>& M) {
      V3 u{}, out{};
      double t = 0;
      for (int i = 0; i < 3; ++i) {
        const double a = len[static_cast<std::size_t>(i)];
        u[static_cast<std::size_t>(i)] = a != 0 ? M[static_cast<std::size_t>(i)] / a : 0.0;
        t += u[static_cast<std::size_t>(i)] * e[static_cast<std::size_t>(i)];
      }
      for (int i = 0; i < 3; ++i)
        out[static_cast<std::size_t>(i)] =
            len[static_cast<std::size_t>(i)] * (u[static_cast<std::size_t>(i)] - t * ep[static_cast<std::size_t>(i)]);
      return out;
    };
    const V3 pr = project(mr), pi = project(mi);
    runtime::Write_Formatted(unit, "(4i4,2x,3f9.4,6f12.5,2x,6f12.5,2x,f12.5)",
                             {pt.h, pt.k, pt.l, pt.kn, pt.q[0], pt.q[1], pt.q[2], mr[0], mr[1], mr[2], mi[0], mi[1], mi[2],
                              pr[0], pr[1], pr[2], pi[0], pi[1], pi[2], pt.d});
  }
  runtime::Close_Unit(unit);
}

}  // namespace

void Write_Magnetic_SF_List(int n, int nref, int p) {
  const auto& ra = dimensions::Refinement_Arrays;
  const auto& ph = tables::Phase_Tables(p);
  const auto& pat = tables::Pattern_Tables(n);
  if (ph.SAVE_MAG_STRF && n == 1) write_mstf(nref, p);

  run_services::Open_Run_File(10, n, p);
  stop_on_error();
  const int unit = run_services::Run_Unit;
  runtime::Write_Formatted(unit, "(a,i3,1x,a30)", {"! Phase No: ", p, ph.Name.view().substr(0, 30)});

  // Gather the reflections of the phase, in segments of one position.
  const int N = std::min({nref, ra.FF.allocated() ? ra.FF.extent(1) : 0, ra.IREFS.allocated() ? ra.IREFS.extent(1) : 0});
  auto pos = [&](int r) { return double(ra.REFS(r, 2, n)); };
  auto ff = [&](int r) { return double(ra.FF(r, n)); };
  std::vector<int> L;
  std::vector<std::pair<std::size_t, std::size_t>> segments;  // [first, last) positions of L
  // N is 0 when FF or IREFS is not allocated; the list then has headings and no reflections.
  for (int r = 1; r <= N; ++r) {
    // The negated comparison also drops a NaN in FF. What is dropped here enters neither the
    // groups nor RF2.
    if (reflections::Decode_Reflection_Code(ra.IREFS(r, n)).phase != p || !(ra.FF(r, n) >= 0.001f)) continue;
    // The distance is taken from the first member of the segment, so small steps cannot chain:
    // positions 20.0000, 20.0008 and 20.0016 put the third into a new segment.
    if (L.empty() || std::fabs(pos(r) - pos(L[segments.back().first])) > 0.001)
      segments.push_back({L.size(), L.size()});
    L.push_back(r);
    segments.back().second = L.size();
  }
  for (const auto& [first, last] : segments)
    for (std::size_t i = first; i + 1 < last; ++i) {
      // Selection sort by falling FF, which brings equal values together for the merge, as that
      // compares neighbours only: 5, 9, 5 becomes 9, 5, 5 and the two fives can merge.
      std::size_t m = i;
      for (std::size_t j = i + 1; j < last; ++j)
        if (ff(L[j]) > ff(L[m])) m = j;
      std::swap(L[i], L[m]);
    }

  // Merge; the last gathered reflection always closes its group.
  auto excluded = [&](int r) {
    // The limits are tested on the position shifted by the pattern's first global parameter. A
    // point exactly on a limit or on the edge of a region counts as excluded.
    const double x = pos(r) + double(tables::Global_Parameters.Value(1, n));
    if (x >= pat.Thmax || x <= pat.Thmin) return true;
    for (int k = 1; k <= std::clamp(pat.Nex, 0, tables::Max_Excluded_Regions); ++k)
      if (pat.LowT[static_cast<std::size_t>(k)] <= x && x <= pat.HighT[static_cast<std::size_t>(k)]) return true;
    return false;
  };
  // rep is the last reflection merged into the group; its indices, Q and d stand for the whole
  // group in the list.
  struct Group {
    int rep = 0;
    double calc = 0, obs = 0;
    int mult = 0;
  };
  std::vector<Group> groups;
  double U = 0, D = 0, Sc = 0, So = 0;
  int m = 1;
  for (std::size_t i = 0; i < L.size(); ++i) {
    const int r = L[i];
    if (i + 1 < L.size()) {
      const int r2 = L[i + 1];
      const double sum = ff(r) + ff(r2);
      // The second test is the difference in percent of the mean: 1000 and 1000.5 give 0.05 and
      // merge, 1000 and 1002 give 0.2 and do not. The sum cannot be 0, as gathered values are at
      // least 0.001.
      if (pos(r2) - pos(r) < 0.001 && 200.0 * std::fabs(ff(r) - ff(r2)) / sum < 0.1) {
        ++m;
        Sc += ff(r);
        So += double(ra.BSFA(r, n));
        continue;
      }
    }
    // Sc and So hold the members before this one. Two merged reflections with MLT 8 give a
    // multiplicity of 2 * 8 = 16.
    Group g{r, Sc + ff(r), So + double(ra.BSFA(r, n)), m * (ra.MLT.allocated() ? ra.MLT(r, n) : 1)};
    groups.push_back(g);
    // Excluded groups are still listed and counted, but stay out of both sums.
    if (!excluded(r)) {
      D += g.obs;
      U += std::fabs(g.calc - g.obs);
    }
    m = 1;
    Sc = So = 0;
  }
  // A vanishing observed sum is replaced by 1 to avoid dividing by zero. Observed 100 and 50
  // against calculated 90 and 55 give 100 * 15 / 150 = 10.
  const double rf2 = 100.0 * U / (D < 1e-20 ? 1.0 : D);
  const auto& pd = observed_data::Pattern_Data(n);
  runtime::Write_Formatted(unit, "(2i8,f8.2,a,f6.2)",
                           {static_cast<int>(groups.size()), pd.Run_Number, pd.Sample_Temperature,
                            " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2});
  const int nvk = ph.Nvk;
  if (nvk == 0) {
    runtime::Write_Formatted(unit, "(a)", {"   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing"});
  } else {
    runtime::Write_Formatted(unit, "(a,i3,/,a)", {" Number of propagation vectors:", nvk, "          Kx        Ky        Kz "});
    for (int j = 1; j <= std::clamp(nvk, 0, tables::Max_Vectors_Per_Phase); ++j) {
      const auto& v = tables::Phase_Line_Tables(p).Vk[static_cast<std::size_t>(j)];
      runtime::Write_Formatted(unit, "(i3,2x,3f10.5)", {j, v[0], v[1], v[2]});
    }
    runtime::Write_Formatted(
        unit, "(a)", {"   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing"});
  }
  for (const auto& g : groups) {
    const Reflection_Point pt = point_of(g.rep, n, p, nvk != 0);
    // The blanks are as long as the text, so the lines keep one length.
    const std::string flag = excluded(g.rep) ? "Excluded from RF2" : std::string(17, ' ');
    if (nvk == 0)
      runtime::Write_Formatted(unit, "(3i4,i5,2f14.3,f12.5,3x,a)",
                               {pt.h, pt.k, pt.l, g.mult, g.obs, g.calc, pt.d, flag});
    else
      runtime::Write_Formatted(unit, "(4i4,i5,2f14.3,2x,3f8.4,f12.5,3x,a)",
                               {pt.h, pt.k, pt.l, pt.kn, g.mult, g.obs, g.calc, pt.q[0], pt.q[1], pt.q[2], pt.d, flag});
  }
  runtime::Close_Unit(unit);
}

}  // namespace qv::magnetic_sf
