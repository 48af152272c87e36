/*
 * Writes the fit of one pattern as a Grace project in plain text. The shifted difference curve is
 * computed first, because its minimum sets the lower edge of the plot and the tick steps, and
 * these in turn choose the number format of the points. Then come the page, font and colour
 * tables, the axes and the styles of four sets, and last the data of those sets in the same order:
 * observed, calculated, difference and reflection marks. Points and marks inside excluded regions
 * are left out.
 */
#include "refinement/pattern_files/grace_project.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/pattern_files/output_file.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::pattern_files {
namespace {

// Rows of the global parameter table, read per pattern when the reflection marks are shifted: the
// zero point, the cosine term and the sine term.
constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3;

// Nearest integer, halves away from zero, held to the int range.
long nearest(double v) {
  // Plus infinity becomes a large positive count, which drives the step doublings to their limit.
  // A NaN fails v > 0 and becomes a large negative one, which ends them at once.
  if (!std::isfinite(v)) return v > 0 ? 1L << 40 : -(1L << 40);
  return std::lround(std::clamp(v, -1.0e15, 1.0e15));
}

// Both ends of a region count as excluded. The regions are numbered from 1, and the count is held
// to the table size, so a negative count means no regions.
bool excluded(const tables::Pattern_Entry& P, float x) {
  for (int e = 1; e <= std::clamp(P.Nex, 0, tables::Max_Excluded_Regions); ++e)
    if (P.LowT[static_cast<std::size_t>(e)] <= x && x <= P.HighT[static_cast<std::size_t>(e)]) return true;
  return false;
}

// Writes the whole block of settings of one axis under the prefix "@    xaxis  " or "@    yaxis
// ". Only the name, the label and the major tick step differ between the two axes.
void axis(Output_File& f, const char* name, const std::string& label, int step) {
  const std::string a = std::string("@    ") + name + "  ";
  auto put = [&](const std::string& s) { f.line(a + s); };
  put("on");
  put("type zero false");
  put("offset 0.0 , 0.0");
  put("bar on");
  put("bar color 1");
  put("bar linestyle 1");
  put("bar linewidth 1.0");
  put("label \"" + label + "\"");
  put("label layout para");
  put("label place auto");
  put("label char size 1.0");
  put("label font 0");
  put("label color 1");
  put("label place normal");
  put("tick on");
  f.write("(A,I8)", {a + "tick major", step});
  put("tick minor ticks 1");
  put("tick default 6");
  put("tick place rounded true");
  put("tick in");
  put("tick major size 1.0");
  put("tick major color 1");
  put("tick major linewidth 1.0");
  put("tick major linestyle 1");
  put("tick major grid off");
  put("tick minor color 1");
  put("tick minor linewidth 1.0");
  put("tick minor linestyle 1");
  put("tick minor grid off");
  put("tick minor size 0.5");
  put("ticklabel on");
  put("ticklabel format general");
  put("ticklabel prec 5");
  put("ticklabel formula \"\"");
  put("ticklabel append \"\"");
  put("ticklabel prepend \"\"");
  put("ticklabel angle 0");
  put("ticklabel skip 0");
  put("ticklabel stagger 0");
  put("ticklabel place normal");
  put("ticklabel offset auto");
  put("ticklabel offset 0.0 , 0.01");
  put("ticklabel start type auto");
  put("ticklabel start 0.0");
  put("ticklabel stop type auto");
  put("ticklabel stop 0.0");
  put("ticklabel char size 1.0");
  put("ticklabel font 0");
  put("ticklabel color 1");
  put("tick place both");
  put("tick spec type none");
}

// The settings are kept as text because they go into the file as they stand; the colours are
// indices into the colour map written by Write_Grace_Project.
struct Set_Style {
  const char *symbol, *size, *colour, *line_type, *line_colour, *error_colour, *symbol_char, *comment, *legend;
};

// Writes the settings of set s, numbered from 0 as in the "@target G0.S" lines that later bring
// its data. The one colour serves both the outline and the fill of the symbol, while line and
// error bar have their own.
void set_lines(Output_File& f, int s, const Set_Style& st) {
  const std::string a = "@    s" + std::to_string(s) + " ";
  auto put = [&](const std::string& v) { f.line(a + v); };
  put("hidden false");
  put("type xy");
  put(std::string("symbol ") + st.symbol);
  put(std::string("symbol size ") + st.size);
  put(std::string("symbol color ") + st.colour);
  put("symbol pattern 1");
  put(std::string("symbol fill color ") + st.colour);
  put("symbol fill pattern 0");
  put("symbol linewidth 1.0");
  put("symbol linestyle 1");
  put(std::string("symbol char ") + st.symbol_char);
  put("symbol char font 0");
  put("symbol skip 0");
  put(std::string("line type ") + st.line_type);
  put("line linestyle 1");
  put("line linewidth 1.0");
  put(std::string("line color ") + st.line_colour);
  put("line pattern 1");
  put("baseline type 0");
  put("baseline off");
  put("dropline off");
  put("fill type 0");
  put("fill rule 0");
  put("fill color 1");
  put("fill pattern 1");
  put("avalue off");
  put("avalue type 2");
  put("avalue char size 1.00");
  put("avalue font 0");
  put("avalue color 1");
  put("avalue rot 0");
  put("avalue format general");
  put("avalue prec 3");
  put("avalue prepend \"\"");
  put("avalue append \"\"");
  put("avalue offset 0.00 , 0.00");
  put("errorbar on");
  put("errorbar place both");
  put(std::string("errorbar color ") + st.error_colour);
  put("errorbar pattern 1");
  put("errorbar size 1.0");
  put("errorbar linewidth 1.0");
  put("errorbar linestyle 1");
  put("errorbar riser linewidth 1.0");
  put("errorbar riser linestyle 1");
  put("errorbar riser clip off");
  put("errorbar riser clip length 0.10");
  put(std::string("comment \"") + st.comment + "\"");
  put(std::string("legend  \"") + st.legend + "\"");
}

}  // namespace

// Picks the decimals of the intensities and the tick steps from the size of the pattern. More
// digits before the point leave fewer after it, so that a value near Ymax still fits its 12
// columns: below 1000 there are four decimals, from 1000000 on none.
Grace_Steps Grace_Tick_Steps(int uni, float Ymax, float Ymin, float x_first, float x_last) {
  Grace_Steps g;
  if (Ymax < 1000.0f) {
    g.decimals = 4, g.y_start = 100;
  } else if (Ymax < 10000.0f) {
    g.decimals = 3, g.y_start = 1000;
  } else if (Ymax < 100000.0f) {
    g.decimals = 2, g.y_start = 10000;
  } else if (Ymax < 1000000.0f) {
    g.decimals = 1, g.y_start = 100000;
  } else {
    g.decimals = 0, g.y_start = 1000000;
  }
  // The doublings stop at the int range: a span that no step of it covers
  // in ten keeps the largest.
  g.x_step = 10;
  if (uni == 1) {
    // The step doubles until the range holds fewer than ten of them after rounding. A range of
    // 20000 gives 40, 20 and 10 steps at 500, 1000 and 2000, and stops at 4000 with 5. The limit
    // is tested before each doubling, so the step stays below 2^30.
    g.x_step = 500;
    while (g.x_step < (1 << 29) && nearest((static_cast<double>(x_last) - x_first) / g.x_step) >= 10) g.x_step *= 2;
  }
  // The same doubling from the decade's starting step: Ymax 9000 and Ymin -2500 give 11.5 steps of
  // 1000, rounded to 12, so the step becomes 2000 with 5.75, rounded to 6. y_start keeps the
  // undoubled value.
  g.y_step = g.y_start;
  while (g.y_step < (1 << 29) && nearest((static_cast<double>(Ymax) - Ymin) / g.y_step) >= 10) g.y_step *= 2;
  return g;
}

// n is the pattern number, counted from 1, and Ymax the top of the plot, from which the offset of
// the difference curve and the spacing of the mark rows also follow.
void Write_Grace_Project(int n, int n_refl, float Ymax, int npts) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  const auto& G = tables::Global_Parameters;
  runtime::Fixed_Text<10> date, time;
  run_services::Write_Date_Time(date, time);
  // The counts are held to the extents of the arrays, and an array not yet allocated counts as
  // empty, so the loops below never index past the data.
  npts = std::clamp(npts, 0, R.TXV.allocated() ? R.TXV.extent(1) : 0);
  n_refl = std::clamp(n_refl, 0, R.IREFS.allocated() ? R.IREFS.extent(1) : 0);
  // The distance between the rows of reflection marks of successive phases, a sixteenth of Ymax
  // cut to an integer; the clamp comes first so that the conversion stays in the int range. Ymax
  // 8000 gives 500.
  const int b = static_cast<int>(std::clamp(0.0625 * Ymax, -2.0e9, 2.0e9));
  std::vector<float> D(static_cast<std::size_t>(npts));
  float Ymin = 3.4028235e38f;
  for (int i = 1; i <= npts; ++i) {
    // Excluded points count as zero difference, so a bad region does not pull Ymin down. The curve
    // is then lowered by a quarter of Ymax to lie under the pattern: with Ymax 8000, observed 1500
    // and calculated 1600 it stands at -2100.
    float d = excluded(P, R.TXV(i, n)) ? 0.0f : R.Y(i, n) - R.YC(i, n);
    d -= 0.25f * Ymax;
    D[static_cast<std::size_t>(i - 1)] = d;
    Ymin = std::min(Ymin, d);
  }
  // The plot runs from the first to the last point, which takes the abscissae to be in ascending
  // order; excluded points at the ends still count.
  const float x1 = npts > 0 ? R.TXV(1, n) : 0.0f, xn = npts > 0 ? R.TXV(npts, n) : 0.0f;
  const Grace_Steps st = Grace_Tick_Steps(P.Uni, Ymax, Ymin, x1, xn);
  const std::string xf = P.Uni == 1 ? "f12.3" : "f12.5";
  // Both formats are parsed once here, since they are used for every point and every mark.
  const runtime::Edit_Format point = Parsed_Format("(" + xf + ",f12." + std::to_string(st.decimals) + ")");
  const runtime::Edit_Format tick = Parsed_Format("(" + xf + ",i10)");

  const std::string code(runtime::Trim_Right(tables::Run_File_Names.File_Code().view()));
  // The pattern number enters the name only when the run has several patterns, so that their files
  // do not overwrite each other: job.agr for one, job_2.agr for the second of several.
  const std::string name =
      tables::Run_Dimensions.NPATT == 1 ? code + ".agr" : code + "_" + std::to_string(n) + ".agr";
  Output_File f;
  // When the file cannot be opened, the function returns without writing a project.
  if (!f.open(name)) return;
  for (const char* l : {"# Grace project file", "#", "@version 50110", "@page size 792, 612", "@page scroll 5%",
                        "@page inout 5%", "@link page off"})
    f.line(l);
  static constexpr const char* fonts[] = {"Times-Roman",          "Times-Italic", "Times-Bold",
                                          "Times-BoldItalic",     "Helvetica",    "Helvetica-Oblique",
                                          "Helvetica-Bold",       "Helvetica-BoldOblique", "Courier",
                                          "Courier-Oblique",      "Courier-Bold", "Courier-BoldOblique",
                                          "Symbol",               "ZapfDingbats"};
  for (int k = 0; k < 14; ++k)
    f.line("@map font " + std::to_string(k) + " to \"" + fonts[k] + "\", \"" + fonts[k] + "\"");
  struct Colour {
    int r, g, b;
    const char* name;
  };
  // The position in this list is the colour number used throughout the file, so entries may not be
  // reordered: the set styles below use 1 black, 2 red, 4 blue and 15 green4.
  static constexpr Colour colours[] = {{255, 255, 255, "white"}, {0, 0, 0, "black"},       {255, 0, 0, "red"},
                                       {0, 255, 0, "green"},     {0, 0, 255, "blue"},      {255, 255, 0, "yellow"},
                                       {188, 143, 143, "brown"}, {220, 220, 220, "grey"},  {148, 0, 211, "violet"},
                                       {0, 255, 255, "cyan"},    {255, 0, 255, "magenta"}, {255, 165, 0, "orange"},
                                       {114, 33, 188, "indigo"}, {103, 7, 72, "maroon"},   {64, 224, 208, "turquoise"},
                                       {0, 139, 0, "green4"}};
  for (int k = 0; k < 16; ++k) {
    const auto& c = colours[k];
    f.line("@map color " + std::to_string(k) + " to (" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
           std::to_string(c.b) + "), \"" + c.name + "\"");
  }
  for (const char* l :
       {"@reference date 0", "@date wrap off", "@date wrap year 1950", "@default linewidth 1.0",
        "@default linestyle 1", "@default color 1", "@default pattern 1", "@default font 0",
        "@default char size 1.00", "@default symbol size 1.00", "@default sformat \"%.8g\"", "@background color 0",
        "@page background fill on", "@timestamp off", "@timestamp 0.03, 0.03", "@timestamp color 1",
        "@timestamp rot 0", "@timestamp font 0", "@timestamp char size 1.0"})
    f.line(l);
  f.line("@timestamp def  \"" + std::string(runtime::Trim_Right(run_services::Date_Time_Line.view())) + "\" ");
  for (int r = 0; r <= 4; ++r) {
    const std::string s = "@r" + std::to_string(r);
    // The link line of each reference line follows directly on its "off" line, before the other
    // settings.
    for (const char* l : {" off", " type above", " linestyle 1", " linewidth 1.0", " color 1", " line 0, 0, 0, 0"}) {
      f.line(s + l);
      if (std::string_view(l) == " off") f.line("@link r" + std::to_string(r) + " to g0");
    }
  }
  for (const char* l : {"@g0 on", "@g0 hidden false", "@g0 type XY", "@g0 stacked false", "@g0 bar hgap 0.000000",
                        "@g0 fixedpoint off", "@g0 fixedpoint type 0", "@g0 fixedpoint xy 0.000000, 0.000000",
                        "@g0 fixedpoint format general general", "@g0 fixedpoint prec 6, 6", "@with g0"})
    f.line(l);
  f.write("(A,F14.5)", {"@    world xmin ", x1});
  f.write("(A,F14.5)", {"@    world xmax ", xn});
  f.write("(A,F14.2)", {"@    world ymin ", Ymin});
  f.write("(A,F14.2)", {"@    world ymax ", Ymax});
  for (const char* l : {"@    stack world 0, 0, 0, 0", "@    znorm 1", "@    view xmin 0.1500", "@    view xmax 1.1500",
                        "@    view ymin 0.1500", "@    view ymax 0.8500"})
    f.line(l);
  std::string_view title = tables::Control_File_Head.Title.view();
  // A title that still carries the keyword COMM loses those four characters; the comparison is
  // case-sensitive, and the blank after the keyword stays.
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  f.line("@    title \" " + std::string(runtime::Trim_Right(title)) + " \" ");
  for (const char* l : {"@    title font 0", "@    title size 1.50000", "@    title color 1", "@    subtitle \"\"",
                        "@    subtitle font 0", "@    subtitle size 1.00", "@    subtitle color 1",
                        "@    xaxes scale Normal", "@    yaxes scale Normal", "@    xaxes invert off",
                        "@    yaxes invert off"})
    f.line(l);
  // Any unit other than 0 and 1 is labelled as energy, in line with the last branch of the mark
  // shifts below.
  axis(f, "xaxis", P.Uni == 0 ? "2Theta (degrees)" : P.Uni == 1 ? "T.O.F.(micro-seconds)" : "Energy(KeV)", st.x_step);
  axis(f, "yaxis", "Intensity (a. u.)", st.y_step);
  for (const char* l :
       {"@    altxaxis  off", "@    altyaxis  off", "@    legend on", "@    legend loctype view",
        "@    legend 0.85, 0.8", "@    legend box color 1", "@    legend box pattern 1", "@    legend box linewidth 1.0",
        "@    legend box linestyle 1", "@    legend box fill color 0", "@    legend box fill pattern 1",
        "@    legend font 0", "@    legend char size 1.0", "@    legend color 1", "@    legend length 4",
        "@    legend vgap 1", "@    legend hgap 1", "@    legend invert false", "@    frame type 0",
        "@    frame linestyle 1", "@    frame linewidth 1.0", "@    frame color 1", "@    frame pattern 1",
        "@    frame background color 0", "@    frame background pattern 0"})
    f.line(l);
  // One entry per set, in the order in which the data follow. The observed points and the
  // reflection marks have symbols and line type 0; the calculated and difference curves have
  // symbol 0 and line type 1.
  static constexpr Set_Style sets[] = {{"1", "0.25", "1", "0", "1", "1", "65", "Cols 1:2", "Yobs"},
                                       {"0", "1.0", "2", "1", "2", "2", "65", "Cols 1:3", "Ycalc"},
                                       {"0", "1.0", "4", "1", "4", "4", "65", "Cols 1:4", "Yobs-Ycalc"},
                                       {"11", "1.0", "15", "0", "4", "15", "124", "Cols 1:2", "Bragg Pos."}};
  for (int s = 0; s < 4; ++s) set_lines(f, s, sets[s]);
  for (int s = 0; s < 3; ++s) {
    f.line("@target G0.S" + std::to_string(s));
    f.line("@type xy");
    for (int i = 1; i <= npts; ++i) {
      const float x = R.TXV(i, n);
      // Skipped points leave no gap marker, so the line of the calculated or difference curve
      // joins the points on either side of an excluded region.
      if (excluded(P, x)) continue;
      const float y = s == 0 ? R.Y(i, n) : s == 1 ? R.YC(i, n) : D[static_cast<std::size_t>(i - 1)];
      const runtime::Out_Item items[] = {x, y};
      f.write(point, items);
    }
  }
  f.line("@target G0.S3");
  f.line("@type xy");
  for (int k = 1; k <= n_refl; ++k) {
    const float p = R.REFS(k, 2, n);
    float shift = 0.0f, z = 0.0f;
    // Angles: the position is turned into radians, and the cosine term takes half of it, or the
    // whole angle with Job_Ilo_Switch, while the sine term takes the whole angle. At 60 degrees
    // with the terms 0.02 and 0.01 the shift is 0.01732 + 0.00866 = 0.02598, to which the zero
    // point is added.
    if (P.Uni == 0) {
      const float t = p / 57.2958f;
      const float c = P.Job_Ilo_Switch ? std::cos(t) : std::cos(0.5f * t);
      shift = G.Value(SyCos_Slot, n) * c + G.Value(SySin_Slot, n) * std::sin(t);
      z = G.Value(Zero_Slot, n);
    } else if (P.Uni == 1) {
      // For profile function 10 shift and zero stay 0, so the mark stands at the stored position.
      // The others add a term in d squared and the sum of the refined zero and that of the
      // instrument table: Total_Dtt2 = -2 and d = 1.5 give a shift of -4.5.
      if (P.Npr != 10) {
        const float d = R.REFS(k, 4, n);
        shift = P.Total_Dtt2 * d * d;
        z = G.Value(Zero_Slot, n) + tables::IRF_Tables(n).Zero_i;
      }
    } else {
      const float d = R.REFS(k, 4, n);
      // The energy shift goes with the inverse square of d, so a zero d is left unshifted instead
      // of dividing by it. This branch adds no zero point.
      if (d != 0.0f) shift = P.Total_Dtt2 / (d * d);
    }
    const float pos = (p + shift) + z;
    // The test uses the shifted position, the one drawn, so a reflection can enter or leave an
    // excluded region through its shift.
    if (excluded(P, pos)) continue;
    const int q = reflections::Decode_Reflection_Code(R.IREFS(k, n)).phase;
    // Phase 1 has its marks at height 0 and each further phase b lower: with b = 500, phase 3 is
    // at 500 - 1500 = -1000. The fifth phase would reach the base line of the difference curve, a
    // quarter of Ymax down.
    const runtime::Out_Item items[] = {pos, b - q * b};
    f.write(tick, items);
  }
  f.close();
}

}  // namespace qv::pattern_files
