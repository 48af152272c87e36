/*
 * Writes one diffraction pattern as an IGOR text file: blocks of numbers between BEGIN and END,
 * then X command lines that plot them. A first pass over the points finds the largest intensity
 * and the largest difference within the pattern's limits, and these set the vertical layout, with
 * tick rows below zero and the difference curve under them. The data blocks come before the
 * commands because the commands refer to the waves by name. The output unit must already be open
 * on entry and is closed at the end.
 */
#include "refinement/pattern_files/igor_waves.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/pattern_files/output_file.h"
#include "refinement/pattern_files/profile_file.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::pattern_files {
namespace {

constexpr int Zero_Slot = 1;

// Drops the fraction toward zero, so -2.7 gives -2. The clamp comes before the cast because
// converting a double beyond the int range is undefined.
int clamp_int(double v) { return static_cast<int>(std::clamp(std::trunc(v), -2.0e9, 2.0e9)); }

// I1 for 1 to 9, I2 from 10 on.
std::string num(int i) { return std::to_string(i); }

}  // namespace

void Write_Igor_Waves(int n, int nref, int nph, int npts) {
  const auto& R = dimensions::Refinement_Arrays;
  const auto& P = tables::Pattern_Tables(n);
  Output_File f;
  f.adopt(Profile_Unit);
  runtime::Fixed_Text<10> d8, t10;
  run_services::Write_Date_Time(d8, t10);
  const std::string d(d8.view()), t(t10.view());
  // dd/mm/yyyy and hh:mm:ss.s from yyyymmdd and hhmmss.sss.
  const std::string date = d.size() >= 8 ? d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4) : d;
  // A time of 142530.500 becomes 14:25:30.5, since the last piece takes the point and one decimal.
  // A shorter text is passed through as it is.
  const std::string time =
      t.size() >= 8 ? t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2) + t.substr(6, 2) : t;
  // The counts are cut to the array extents, and an unallocated array gives 0, so the loops below
  // stay in bounds. With 0 points the wave block is still written, just without rows.
  npts = std::clamp(npts, 0, R.TXV.allocated() ? R.TXV.extent(1) : 0);
  nref = std::clamp(nref, 0, R.IREFS.allocated() ? R.IREFS.extent(1) : 0);
  nph = std::clamp(nph, 0, tables::Max_Phases);
  const bool observed = !tables::Calculated_Pattern(P.Job), tof = P.Job < 0;
  float ymax = 0.0f, dmax = -99999.0f;
  std::vector<float> D(static_cast<std::size_t>(npts));
  for (int i = 1; i <= npts; ++i) {
    const float x = R.TXV(i, n);
    D[static_cast<std::size_t>(i - 1)] = R.Y(i, n) - R.YC(i, n);
    // Points outside the limits stay in the waves but do not affect the layout, as the bottom axis
    // of an observed pattern is set to the same limits.
    if (P.Thmin <= x && x <= P.Thmax) {
      ymax = std::max(ymax, R.YC(i, n));
      if (observed) ymax = std::max(ymax, R.Y(i, n));
      dmax = std::max(dmax, R.Y(i, n) - R.YC(i, n));
    }
  }
  // F is the height of a tick row and q the gap between rows. With ymax 12000, F is 400 and q is
  // 100.
  const int F = clamp_int(ymax / 30.0f), q = F / 4;
  const int T = -F;
  // Depth of the lowest tick end, with nph rows and nph - 1 gaps: two phases with F 400 and q 100
  // give -900.
  const int E = clamp_int(-(static_cast<double>(nph) * F + (nph - 1.0) * q));
  // Shift that puts the top of the difference curve one gap below the last row. With dmax 500 and
  // the same two phases it is -1500, so the highest difference lands at -1000.
  const int O = clamp_int(-(static_cast<double>(dmax) + nph * (static_cast<double>(q) + F)));
  std::string titles;
  for (int p = 1; p <= nph; ++p) {
    if (p > 1) titles += "\\r";
    std::string_view s = runtime::Trim_Right(tables::Phase_Tables(p).Name.view());
    titles += std::string(s.substr(0, 30));
  }
  // With full 30-character names the separators make seven phases take 222 characters, so the
  // eighth keeps 16 of its own.
  if (titles.size() > 240) titles.resize(240);
  titles = std::string(runtime::Trim_Right(titles));

  f.line("IGOR");
  if (observed) {
    f.line(tof ? "WAVES     TOF,       Iobs,   Icalc,  Diff" : "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
    f.line("BEGIN");
    for (int i = 1; i <= npts; ++i)
      f.write("(F12.3,3F12.2)", {R.TXV(i, n), R.Y(i, n), R.YC(i, n), D[static_cast<std::size_t>(i - 1)]});
  } else {
    f.line(tof ? "WAVES     TOF,       Icalc" : "WAVES     TwoTheta,       Icalc");
    f.line("BEGIN");
    for (int i = 1; i <= npts; ++i) f.write("(F12.3,F12.2)", {R.TXV(i, n), R.YC(i, n)});
  }
  f.line("END");
  const float zero = tables::Global_Parameters.Value(Zero_Slot, n);
  for (int p = 1; p <= nph; ++p) {
    f.line("WAVES     Phase" + num(p) + ", tik" + num(p));
    f.line("BEGIN");
    // The whole list is scanned for each phase, so reflections need not be sorted by phase. A
    // phase without reflections still gets its empty wave, which the Append command below names.
    for (int r = 1; r <= nref; ++r)
      if (reflections::Decode_Reflection_Code(R.IREFS(r, n)).phase == p)
        f.write("(F12.3,1X,I10)", {R.REFS(r, 2, n) + zero, T});
    f.line("END");
  }
  const int nex = std::clamp(P.Nex, 0, tables::Max_Excluded_Regions);
  for (int e = 1; e <= nex; ++e) {
    // The region is cut to the pattern's limits, then written as two points at depth E, so that
    // its fill reaches from zero down past every tick row.
    const float a = std::max(P.Thmin, P.LowT[static_cast<std::size_t>(e)]);
    const float b = std::min(P.Thmax, P.HighT[static_cast<std::size_t>(e)]);
    f.line("WAVES Excrg" + num(e) + ", excl" + num(e));
    f.line("BEGIN");
    f.write("(F12.2,1X,I10,/,F12.2,1X,I10,/,'END')", {a, E, b, E});
  }
  f.line("X Silent 1");
  f.line("X DefaultFont Times");
  if (observed) {
    f.line(tof ? "X Display Iobs, Icalc, Diff vs TOF" : "X Display Iobs, Icalc, Diff vs TwoTheta");
    f.line("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
    f.write("(A,F8.2,A,F8.2)", {"X SetAxis bottom ", P.Thmin, ", ", P.Thmax});
    f.line("X Modify lsize(Iobs)=2");
    f.write("(A,I7,A)", {"X Modify offset(Diff)={0,", O, "}"});
  } else {
    f.line("X Display Icalc vs TwoTheta");
  }
  f.line("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
  f.line("X Modify mirror(left)=2, mirror(bottom)=2");
  f.line("X Modify gfSize=12");
  for (int e = 1; e <= nex; ++e) {
    f.line("X Append excl" + num(e) + " vs Excrg" + num(e));
    f.line("X Modify mode(excl" + num(e) + ")=7, hbFill(excl" + num(e) + ")=4");
    f.line("X Modify rgb(excl" + num(e) + ")=(6421,62320,64794)");
  }
  for (int p = 1; p <= nph; ++p) {
    f.line("X Append tik" + num(p) + " vs Phase" + num(p));
    f.line("X Modify mode(tik" + num(p) + ")=1");
  }
  // All tick waves hold the same height -F, so rows are separated by offsets alone. Phase 1 stays
  // at zero; with F 400 and q 100, phase 2 moves by -500 and spans -500 to -900, which matches E.
  for (int p = 2; p <= nph; ++p)
    f.write("(A,A,A,I6,A)", {"X Modify offset(tik", num(p), ")={0,", clamp_int(-(p - 1.0) * (F + q)), "}"});
  const std::string code(runtime::Trim_Right(tables::Run_File_Names.File_Code().view()));
  std::string box = "X TextBox /F=2/S=3/A=RT \"";
  if (observed) {
    box += "Files: " + code + "\\rDate of fit: \\Z09 " + date + "/ " + time + "\\Z12\\r" + titles + "\\rChi2 = " +
           runtime::Format_Text("(F7.2)", {tables::Pattern_Statistics[static_cast<std::size_t>(n)].A.Chi2});
  } else if (tables::Job_Controls.Dum != 0) {
    box += "File:" + code + "\\rPattern calculation: \\Z09 " + date + "/ " + time +
           "\\Z12\\rRandomized with Poisson noise\\r" + titles;
  } else {
    box += "File:" + code + "   \\rPattern calculation: \\Z09 " + date + "/ " + time + "\\Z12\\r" + titles;
  }
  f.line(box + "\"");
  f.line("X Label left \"\\Z14Intensity\"");
  f.line(tof ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\"" : "X Label bottom \"\\Z142-Theta (in degrees)\"");
  f.line("X TileWindows/O=1/C");
  f.line("X ShowInfo");
  std::string_view title = runtime::Trim_Right(tables::Control_File_Head.Title.view());
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  f.line("X | Title of data set: " + std::string(title));
  f.line("X | Date of run: " + date + " / " + time);
  f.line("X Beep");
  f.line("X Beep");
  f.close();
}

}  // namespace qv::pattern_files
