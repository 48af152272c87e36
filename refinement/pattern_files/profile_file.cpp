/*
 * Writes the profile file for the plotter in two layouts, on Profile_Unit, which the caller must
 * have open because nothing here opens or closes it. Both layouts begin with the same title line,
 * position constants and phase counts. Layout 3 then scales the intensities, fits the decimals and
 * writes tab-separated lines of points and reflections, whereas layout 1 writes unscaled blocks of
 * numbers, one quantity after another. The order of the records matters, since the counts near the
 * top tell a reader how many items follow.
 */
#include "refinement/pattern_files/profile_file.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/cycle/background.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::pattern_files {
namespace {

using runtime::Out_Item;

constexpr int Zero_Slot = 1, Second_Slot = 2, Third_Slot = 3;
constexpr int Zero_ph_Slot = 95, SyCos_ph_Slot = 96, SySin_ph_Slot = 97;
constexpr std::string_view TAB = "\t";
// Fills the place of an f8 column in lines that carry a reflection but no point.
constexpr std::string_view Blank8 = "        ";

int write(std::string_view fmt, std::initializer_list<Out_Item> items) {
  return runtime::Write_Formatted(Profile_Unit, fmt, items);
}

runtime::Edit_Format parsed(const std::string& text) {
  runtime::Edit_Format f;
  runtime::Parse_Edit_Format(text, f);
  return f;
}

// Holds the phase count to the table size, so that loops over phases stay within the tables.
int phase_count() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }

// The scaled intensities of the points of layout 3.
struct Point_Columns {
  std::vector<float> x, yo, yc, df, bk;
};

// Builds all columns before anything is printed, because the number of decimals depends on their
// extremes. The vectors are indexed from 0, the run arrays from 1.
Point_Columns point_columns(int n, const Prf_Scale& sc, float Bmin) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const int npts = std::max(P.Npts, 0);
  const int nex = std::clamp(P.Nex, 0, tables::Max_Excluded_Regions);
  Point_Columns c;
  for (auto* v : {&c.x, &c.yo, &c.yc, &c.df, &c.bk}) v->resize(static_cast<std::size_t>(npts));
  for (int i = 1; i <= npts; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    const float x = R.TXV(i, n);
    float diff = R.Y(i, n) - R.YC(i, n);
    for (int e = 1; e <= nex; ++e) {
      const auto u = static_cast<std::size_t>(e);
      if (P.LowT[u] <= x && x <= P.HighT[u]) {
        // Only the difference is cleared in an excluded region; the observed and calculated values
        // are still written.
        diff = 0.0f;
        break;
      }
    }
    c.x[k] = x;
    c.yo[k] = R.Y(i, n) * sc.s;
    c.yc[k] = R.YC(i, n) * sc.s;
    // Lowers the difference curve by a quarter of the largest scaled intensity. With s 1 and y
    // 800, intensities of 500 and 480 give 20 - 200 = -180.
    c.df[k] = diff * sc.s - sc.y / 4.0f;
    c.bk[k] = cycle::Get_Background_Point(i, n) * sc.s - sc.s * Bmin / 4.0f;
  }
  return c;
}

// The decimals of the four f8 columns: those of the scale, lowered until the
// largest and the smallest value of every column fit their field.
int fitting_decimals(const Point_Columns& c, int d) {
  for (; d > 0; --d) {
    const std::string f = "(f8." + std::to_string(d) + ")";
    bool fits = true;
    for (const auto* v : {&c.yo, &c.yc, &c.df, &c.bk}) {
      if (v->empty()) continue;
      const auto [lo, hi] = std::minmax_element(v->begin(), v->end());
      if (runtime::Format_Text(f, {*lo}).find('*') != std::string::npos ||
          runtime::Format_Text(f, {*hi}).find('*') != std::string::npos) {
        fits = false;
        break;
      }
    }
    if (fits) break;
  }
  return d;
}

// Position of reflection r of phase p in pattern n as the plotter shows it.
float reflection_position(int n, int r, int p, bool plus_layout) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const auto& G = tables::Global_Parameters;
  auto& PP = tables::Phase_Parameters;
  const float R2 = R.REFS(r, 2, n), D = R.REFS(r, 4, n);
  const float zero = G.Value(Zero_Slot, n);
  // The phase comes from a decoded reflection code, so it is held to the valid rows of the
  // parameter table.
  const int ph = std::clamp(p, 1, tables::Max_Phases);
  switch (P.Uni) {
    case 1:
      if (P.Npr == 10) return R2;
      // For time of flight the shift adds the instrument's Zero_i and a term in D squared; with
      // Npr 10 the stored position is returned as it is.
      return R2 + zero + tables::IRF_Tables(n).Zero_i + P.Total_Dtt2 * D * D;
    case 2:
      // D is a divisor below, so a reflection without a D value keeps its stored position. The
      // zero is added only when plus_layout is false.
      if (D == 0.0f) return R2;
      return plus_layout ? R2 + P.Total_Dtt2 / (D * D) : R2 + zero + P.Total_Dtt2 / (D * D);
    default: {
      const float tth = R2 / 57.2958f, th = tth / 2.0f;
      const float c = P.Job_Ilo_Switch ? std::cos(tth) : std::cos(th);
      // The coefficients of the pattern and of the phase are added first and then share the same
      // angular factor, so each phase can have its own displacement.
      const float S = (G.Value(Second_Slot, n) + PP.Value(ph, SyCos_ph_Slot, n)) * c +
                      (G.Value(Third_Slot, n) + PP.Value(ph, SySin_ph_Slot, n)) * std::sin(tth);
      return R2 + zero + PP.Value(ph, Zero_ph_Slot, n) + S;
    }
  }
}

// Line 2 of both layouts: phases, points, wavelengths and the three
// position constants (zero, SyCos, SySin; or zero, Dtt1, Dtt2).
std::array<float, 3> position_constants(int n) {
  const auto& P = tables::Pattern_Tables(n);
  const auto& G = tables::Global_Parameters;
  if (P.Uni == 0) return {G.Value(Zero_Slot, n), G.Value(Second_Slot, n), G.Value(Third_Slot, n)};
  // Zero_i is included so that the zero in the file agrees with the one reflection_position adds
  // for time of flight.
  return {G.Value(Zero_Slot, n) + tables::IRF_Tables(n).Zero_i, P.Total_Dtt1, P.Total_Dtt2};
}

// The lines carry no phase number. They follow phase order, and a reader can divide them only by
// the Nvk values that write_counts has already written.
void write_vectors() {
  for (int p = 1; p <= phase_count(); ++p)
    for (int v = 1; v <= std::clamp(tables::Phase_Tables(p).Nvk, 0, tables::Max_Vectors_Per_Phase); ++v) {
      const auto& k = tables::Phase_Line_Tables(p).Vk[static_cast<std::size_t>(v)];
      write("(3F10.5)", {k[0], k[1], k[2]});
    }
}

// The reflection counts and vector counts of the phases in pattern n, the
// first eight phases on one line, the others on a second one.
void write_counts(int n, std::string_view first, std::string_view second, bool with_nex) {
  const int nph = phase_count();
  // Writes all reflection counts of the range, then all vector counts, then Nex if asked. Three
  // phases thus give six numbers, or seven with Nex.
  auto block = [&](int from, int to, bool nex, std::string_view fmt) {
    std::vector<Out_Item> items;
    for (int p = from; p <= to; ++p) items.emplace_back(tables::Phase_Pattern_Tables(p, n).Nref);
    for (int p = from; p <= to; ++p) items.emplace_back(tables::Phase_Tables(p).Nvk);
    if (nex) items.emplace_back(tables::Pattern_Tables(n).Nex);
    runtime::Write_Formatted(Profile_Unit, parsed(std::string(fmt)), items);
  };
  if (nph <= 8) {
    block(1, nph, with_nex, second);
  } else {
    // Eight phases give the 16 numbers that fill the first line. With ten phases the second line
    // holds four numbers for phases 9 and 10, and Nex comes last on that line only.
    block(1, 8, false, first);
    block(9, nph, with_nex, second);
  }
}

}  // namespace

// Brings the largest intensity below 1.0e6 and derives the decimals and the spacing of the marks
// from it. A Ymax of 800 needs no reduction and gives three decimals and a mark_step of 50, one
// sixteenth of y.
Prf_Scale Prf_Intensity_Scale(float Ymax) {
  Prf_Scale r;
  r.y = Ymax;
  // Each reduction scales Ymax by the new factor, so that y stays the
  // largest scaled intensity whatever the number of reductions.
  while (r.y >= 1.0e6f) {
    r.s *= 0.1f;
    r.y = Ymax * r.s;
  }
  r.decimals = r.y < 100.0f ? 4 : r.y < 1000.0f ? 3 : r.y < 10000.0f ? 2 : r.y < 100000.0f ? 1 : 0;
  r.mark_step = static_cast<int>(r.y * 0.0625f);
  return r;
}

// The cell and space group are those of phase 1 and the temperature that of pattern 1, whichever
// pattern is being written.
std::string Prf_First_Line() {
  const auto& cell = tables::Phase_Cell[1];
  const std::string group = "   SPGR: " + std::string(tables::Phase_Tables(1).Spg_Symbol.view()) + "   TEMP:  ";
  runtime::Fixed_Text<200> H;
  runtime::Write_Internal(H, "(A,3F10.5,3F10.4,A,F8.2)",
                          {"  CELL: ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
                           cell.Angles[1], cell.Angles[2], group,
                           observed_data::Pattern_Data(1).Sample_Temperature});
  std::string_view title = runtime::Trim_Right(tables::Control_File_Head.Title.view());
  // A leading "COMM" is cut off, so that the line starts with the title text itself.
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  return std::string(title) + "  " + std::string(runtime::Trim_Right(H.view()));
}

// Writes layout 3 in one of two forms: reflections on lines of their own after the points, or side
// by side with them for Prf -3. N is held to the extent of the reflection arrays, and a K other
// than 0 adds the vectors.
void Write_Prf_Format3(int n, int N, int K, float Bmin, float Ymax) {
  const auto& R = dimensions::Refinement_Arrays;
  auto& P = tables::Pattern_Tables(n);
  const int nph = phase_count();
  const int npts = std::max(P.Npts, 0);
  N = std::clamp(N, 0, R.IREFS.allocated() ? R.IREFS.extent(1) : 0);
  int all = 0;
  for (int p = 1; p <= tables::Max_Phases; ++p) all += tables::Phase_Pattern_Tables(p, n).Nref;
  // Side by side there is one line per point, so 620 reflections would not fit beside 500 points;
  // the form with separate lines is taken instead. The change is made in the pattern table itself
  // and outlasts this call.
  if (all > npts && P.Prf == -3) P.Prf = 3;
  const bool plus = P.Prf != -3;

  const Prf_Scale sc = Prf_Intensity_Scale(Ymax);
  const Point_Columns c = point_columns(n, sc, Bmin);
  // Must follow the scaling and the columns, since the widest scaled value decides how many
  // decimals fit.
  const std::string d = std::to_string(fitting_decimals(c, sc.decimals));

  write("(A)", {Prf_First_Line()});
  const auto z = position_constants(n);
  // I7 keeps a blank before a count of up to 999999 points; a larger count
  // takes a field one wider than its digits, so that it does not run into
  // the phase count (the readers take the line by its words).
  const int width = npts < 1000000 ? 7 : static_cast<int>(std::to_string(npts).size()) + 1;
  write("(I3,I" + std::to_string(width) + ",5F12.5,I5)",
        {nph, npts, P.Lambda1, P.Lambda2, z[0], z[1], z[2], P.Uni == 0 ? 0 : P.Uni});
  write_counts(n, "(16I6)", "(17I6)", true);
  if (K != 0) write_vectors();
  for (int e = 1; e <= std::clamp(P.Nex, 0, tables::Max_Excluded_Regions); ++e)
    write("(2F14.5)", {P.LowT[static_cast<std::size_t>(e)], P.HighT[static_cast<std::size_t>(e)]});
  if (P.Uni >= 0 && P.Uni <= 2) {
    const std::string_view x = P.Uni == 0 ? " 2Theta" : P.Uni == 1 ? " T.O.F." : " Energy";
    if (plus)
      write("(15A)", {x, TAB, "Yobs", TAB, "Ycal", TAB, "Yobs-Ycal", TAB, "Backg", TAB, "Posr", TAB, "(hkl)", TAB, "K"});
    else
      write("(17A)", {x, TAB, "Yobs", TAB, "Ycal", TAB, "Yobs-Ycal", TAB, "Backg", TAB, "Bragg", TAB, "Posr", TAB,
                      "(hkl)", TAB, "K"});
  }

  const runtime::Edit_Format point = parsed("(f12.4,4(a,f8." + d + "))");
  auto point_line = [&](int i) {
    const auto k = static_cast<std::size_t>(i - 1);
    runtime::Write_Formatted(Profile_Unit, point, {c.x[k], TAB, c.yo[k], TAB, c.yc[k], TAB, c.df[k], TAB, c.bk[k]});
  };
  struct Mark {
    float pos;
    int mark, h, k, l, ivk, w;
  };
  auto mark_of = [&](int r) {
    const auto code = reflections::Decode_Reflection_Code(R.IREFS(r, n));
    // Each phase has its own row of marks, at 0 for phase 1 and one mark_step lower for each
    // further phase: with a step of 50, phase 3 lies at -100.
    return Mark{reflection_position(n, r, code.phase, plus), sc.mark_step * (1 - code.phase), code.h, code.k,
                code.l, R.IHKL(r, n), code.nu};
  };
  if (plus) {
    for (int i = 1; i <= npts; ++i) point_line(i);
    // The 9A takes five tabs and four blank fields. They skip the four intensity columns, so that
    // the mark falls under "Posr", while its position stands in the abscissa column.
    const runtime::Edit_Format refl = parsed("(F12.4,9A,I8,A,3I3,A,2I3)");
    for (int r = 1; r <= N; ++r) {
      const Mark m = mark_of(r);
      runtime::Write_Formatted(Profile_Unit, refl,
                               {m.pos, TAB, Blank8, TAB, Blank8, TAB, Blank8, TAB, Blank8, TAB, m.mark, "\t(", m.h,
                                m.k, m.l, ")\t", m.ivk, m.w});
    }
  } else {
    const runtime::Edit_Format both = parsed("(f12.4,4(a,f8." + d + "),a,f12.4,a,i8,a,3i3,a,2i3)");
    const int shared = std::min(npts, N);
    // Point i and reflection i share a line only because of their index; their positions are
    // unrelated. Once the reflections run out, the remaining points are written alone.
    for (int i = 1; i <= shared; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      const Mark m = mark_of(i);
      runtime::Write_Formatted(Profile_Unit, both,
                               {c.x[k], TAB, c.yo[k], TAB, c.yc[k], TAB, c.df[k], TAB, c.bk[k], TAB, m.pos, TAB,
                                m.mark, "\t(", m.h, m.k, m.l, ")\t", m.ivk, m.w});
    }
    for (int i = shared + 1; i <= npts; ++i) point_line(i);
  }
}

// Writes layout 1, where each quantity forms a block of its own and the intensities keep their
// original scale. The reflection positions are written as stored; the shifts appear only as the
// constants beside the wavelengths.
void Write_Prf_Format1(int n, int K, int N, float Z, float Ymax) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const int nph = phase_count();
  const int npts = std::max(P.Npts, 0);
  N = std::clamp(N, 0, R.IREFS.allocated() ? R.IREFS.extent(1) : 0);
  write("(A)", {Prf_First_Line()});
  write("(A,F9.4)", {"3111   1.0000", Z});
  write("(2F8.3,F8.5,2I8)", {P.Thmax, P.Thmin, P.Step, 8, P.Uni});
  const auto z = position_constants(n);
  write("(I3,I7,5F10.5)", {nph, npts, P.Lambda1, P.Lambda2, z[0], z[1], z[2]});
  // Nex is left out of the counts here because it has its own line after the reflections.
  write_counts(n, "(16I5)", "(16I5)", false);
  const char* fy = Ymax < 100.0f     ? "(8(f7.4,1x))"
                   : Ymax < 1000.0f  ? "(8(f7.3,1x))"
                   : Ymax < 10000.0f ? "(8(f7.2,1x))"
                   : Ymax < 100000.0f ? "(8(f7.1,1x))"
                                      : "(8(f7.0,1x))";
  const runtime::Edit_Format f = parsed(fy);
  // Sends the whole column through one format that starts a new line after eight values, so 20
  // points give lines of 8, 8 and 4. Without points nothing is written.
  auto column = [&](const dimensions::Run_Array<float, 2>& a) {
    std::vector<Out_Item> items;
    items.reserve(static_cast<std::size_t>(npts));
    for (int i = 1; i <= npts; ++i) items.emplace_back(a(i, n));
    if (!items.empty()) runtime::Write_Formatted(Profile_Unit, f, items);
  };
  column(R.Y);
  column(R.YC);
  // One pass gathers three lists, because the file needs all codes first, then all positions, and
  // the IHKL values only after the excluded regions and vectors.
  std::vector<Out_Item> codes, pos, ivk;
  for (int r = 1; r <= N; ++r) {
    codes.emplace_back(static_cast<int>(R.IREFS(r, n)));
    pos.emplace_back(R.REFS(r, 2, n));
    if (K != 0) ivk.emplace_back(static_cast<int>(R.IHKL(r, n)));
  }
  if (!codes.empty()) runtime::Write_Formatted(Profile_Unit, parsed("(8I10)"), codes);
  if (!pos.empty()) runtime::Write_Formatted(Profile_Unit, parsed("(10F8.3)"), pos);
  const int nex = std::clamp(P.Nex, 0, tables::Max_Excluded_Regions);
  write("(I8)", {P.Nex});
  for (int e = 1; e <= nex; ++e)
    write("(2F8.2)", {P.LowT[static_cast<std::size_t>(e)], P.HighT[static_cast<std::size_t>(e)]});
  if (K != 0) {
    write_vectors();
    if (!ivk.empty()) runtime::Write_Formatted(Profile_Unit, parsed("(24I3)"), ivk);
  }
}

}  // namespace qv::pattern_files
