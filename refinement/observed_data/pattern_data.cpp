// The observed-data reader: entry steps, the dispatch on Ins, the formats
// 0, 7, 8, 10 and 11, and the common tail.
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/diffraction_patterns/reader_support.h"
#include "library/diffraction_patterns/time_variable_files.h"
#include "library/math/splines.h"
#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_state.h"

namespace qv::observed_data {

// Brings the measured points of pattern n into the shared arrays and leaves them ready for the
// refinement. Read_Pattern_Data opens the file unless the pattern before left it open, sets
// defaults, runs the reader that Ins selects and ends in tail, which checks the order, thins the
// points and sets the maximum. Readers store abscissas in TXV, intensities in Y and variances in
// VAR from index 1, and must set NPTS, on which tail depends. The line number, bank and open-file
// flag live in state, which carries over between patterns sharing a file, so those patterns have
// to be read in order. Pattern numbers start at 1 too.
Pattern_Data_Entry& Pattern_Data_Type::operator()(int n) {
  assert(n >= 1 && n <= tables::Max_Patterns);
  return entry[static_cast<std::size_t>(n)];
}

namespace {

using runtime::Format_Text;
using runtime::In_Item;
using namespace detail;

auto& arrays() { return dimensions::Refinement_Arrays; }

// The items of the lines that the readers of this file name when a value
// does not read.
const Record_Layout Range_Layout{.names = {"Thmin", "Step", "Thmax"}};
const Record_Layout Xys_Layout{.names = {"abscissa", "intensity", "sigma"}};
// The kinds are two reals, an integer and a real. Reading starts at column 6, after the five
// letters of INTER.
const Record_Layout Inter_Layout{
    .kinds = "ffif", .names = {"X factor", "Y factor", "interpolation switch", "interpolation step"}, .from = 6};

// ---- Code 0 -----------------------------------------------------------------

void read_code_0(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  // Counts lines that are neither comments nor a header; the eighth stops the search, so a file of
  // another format is refused early.
  int not_range = 0;
  std::string line;
  int npts = 0;
  for (;;) {
    if (!next_line(line)) stop(End_Of_Dat);
    // Comment lines do not count towards the eight. An empty line yields the null character here
    // and falls through to the tests below.
    if (line[0] == '!' || line[0] == '#') continue;
    if (line.compare(0, 4, "BANK") == 0) {
      std::array<float, 2> bn{}, ts{};
      if (!list_read_text(std::string_view(line).substr(4, 37), bn) ||
          !list_read_text(std::string_view(line).substr(46, 44), ts)) {
        // The two calls look at the two halves of the line in turn. If neither finds a field to
        // name, the general message below ends the run.
        stop_at_bad_field(n, state.line, line, {.names = {"bank number", "number of points"}, .from = 5, .to = 41},
                          Intensity_Error, 2);
        stop_at_bad_field(n, state.line, line, {.names = {"Thmin", "Step"}, .from = 47, .to = 90}, Intensity_Error, 2);
        stop_at_line(n, "the BANK line's bank number, number of points, Thmin and Step do not read", Intensity_Error);
      }
      // Both bounds lie within the range of an int, so the conversions that follow are defined; a
      // float beyond that range has no defined result.
      if (std::fabs(bn[0]) > 1e6f || std::fabs(bn[1]) > 1e9f) stop(Intensity_Error);
      state.bank = static_cast<int>(bn[0]);
      const double np = std::trunc(static_cast<double>(bn[1]));
      // Compared while still a double, before the count is narrowed to an int.
      if (np > Point_Limit()) too_many_points(static_cast<long long>(np));
      npts = static_cast<int>(np);
      p.Thmin = ts[0];
      p.Step = ts[1];
      // The BANK line gives no upper limit, so it follows from the count: 101 points from 10 in
      // steps of 0.05 end at 15.
      p.Thmax = p.Thmin + static_cast<float>(npts - 1) * p.Step;
      break;
    }
    std::array<float, 3> r{};
    if (list_read_text(line, r)) {
      p.Thmin = r[0];
      p.Step = r[1];
      p.Thmax = r[2];
      temperature_after_tsamp(line, n);
      npts = range_points(n, 1.5f);
      // The first line of a file of x, y, sigma points read as a range.
      if (npts < Fewest_Points)
        stop_at_line(n,
                     Format_Text("(a,3(f0.5,a),i0,a,i0,a)",
                                 {"the range line of Ins 0 (Thmin, Step, Thmax: ", p.Thmin, ", ", p.Step, ", ", p.Thmax,
                                  ") gives ", npts, " point(s), where a refinement needs at least ", Fewest_Points,
                                  ": a file of lines of x, y and sigma is read as Ins 10"}),
                     npts < 1 ? " No points in the data file " + data_file_name(n) + " of pattern " + std::to_string(n) + " "
                              : std::string(Intensity_Error));
      break;
    }
    if (++not_range >= 8)
      stop_at_line(n, "eight lines that are no comment and hold no Thmin, Step and Thmax", Intensity_Error);
  }
  // The count is checked before it sizes the buffer, where a negative int would turn into an
  // enormous size.
  check_points(n, npts);
  std::vector<float> y(static_cast<std::size_t>(npts));
  if (!list_read_file(y)) stop_at_unread_values(n, {.names = {"intensity"}}, y.size(), Intensity_Error);
  for (int i = 1; i <= npts; ++i) {
    a.Y(i, n) = y[static_cast<std::size_t>(i - 1)];
    // The file holds intensities alone, so the variance is the intensity itself, as for plain
    // counts, and the abscissa comes from the range.
    a.VAR(i, n) = a.Y(i, n);
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
  }
  Pattern_Data(n).NPTS = npts;
  datt_line(n);
}

// ---- Code 8 -----------------------------------------------------------------

// Passes over blank lines: the next read starts at the first line that
// holds text, or at the end of the file.
void pass_blank_lines() {
  std::string l;
  while (next_record(l)) {
    if (!trim(l).empty()) {
      // The line just read is the first with text and belongs to the next reader, so it is handed
      // back.
      push_back_line();
      return;
    }
  }
}

// The file is two heading lines, the range, a block with all the intensities and then a block with
// all the standard deviations. The blocks are separate, so both are read in full before any point
// is stored.
void read_code_8(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  std::string l1, l2;
  if (!next_line(l1) || !next_line(l2)) stop(Intensity_Error);
  temperature_after_tsamp(l1, n);
  std::vector<std::string> rec;
  runtime::Format_Records("(a,/)", {" -> Heading of input data:"}, rec);
  for (const auto& r : rec) listing(r);
  listing("   -> " + std::string(runtime::Trim_Right(l1)));
  listing("   -> " + std::string(runtime::Trim_Right(l2)));
  listing("");
  std::array<float, 3> r{};
  if (!list_read_file(r)) stop_at_unread_values(n, Range_Layout, r.size(), Intensity_Error);
  p.Thmin = r[0];
  p.Step = r[1];
  p.Thmax = r[2];
  const int npts = range_points(n, 1.005f);
  check_points(n, npts);
  std::vector<float> y(static_cast<std::size_t>(npts)), s(static_cast<std::size_t>(npts));
  const Record_Layout intensities{.fmt = "(10f8.0)", .names = {"intensity"}};
  const Record_Layout deviations{.fmt = "(10f8.0)", .names = {"standard deviation"}};
  if (!format_read_file(intensities, y)) stop_at_unread_values(n, intensities, y.size(), Intensity_Error);
  pass_blank_lines();  // a blank line would read as ten standard deviations of 0
  if (!format_read_file(deviations, s)) stop_at_unread_values(n, deviations, s.size(), Intensity_Error);
  double sum = 0.0;
  for (int i = 1; i <= npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    a.Y(i, n) = y[k];
    // The file gives standard deviations, and the arrays hold variances.
    a.VAR(i, n) = s[k] * s[k];
    a.IWW(i, n) = 1;
    // Ratio of variance to intensity, which is 1 for plain counts: an intensity of 100 with a
    // deviation of 5 adds 0.25. The floor of 0.001 prevents division by zero. The mean over the
    // points becomes Count_Normalisation.
    sum += a.VAR(i, n) / std::max(a.Y(i, n), 0.001f);
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
  }
  p.Count_Normalisation = static_cast<float>(sum / npts);
  Pattern_Data(n).NPTS = npts;
  datt_line(n);
}

// ---- Code 7 -----------------------------------------------------------------

void read_code_7(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  auto& d = Pattern_Data(n);
  std::string l1;
  if (!next_line(l1)) stop(Intensity_Error);
  int npts = 0;
  float temp = 0.0f;
  std::string title;
  // Fixed columns: the count in 1 to 5, the temperature in 7 to 11, the title from 13. A
  // temperature that is not finite is refused like one that does not read.
  if (runtime::Read_Internal(l1, "(i5,1x,f5.0,1x,a72)", {npts, temp, title}) != runtime::Io_Ok ||
      !std::isfinite(temp)) {
    stop_at_bad_field(n, state.line, l1, {.fmt = "(i5,1x,f5.0)", .kinds = "if", .names = {"number of points", "temperature"}},
                      Intensity_Error);
    stop_at_line(n, "the number of points and the temperature do not read", Intensity_Error);
  }
  d.Sample_Temperature = temp;
  check_points(n, npts);
  // Three values per point, stored in file order, so point i starts at index 3(i - 1): point 2 has
  // its angle at 3, intensity at 4 and sigma at 5.
  std::vector<float> v(static_cast<std::size_t>(3 * npts));
  const Record_Layout triplets{.fmt = "(5(f7.2,1x,f8.1,1x,f5.1))", .names = {"2theta", "intensity", "sigma"}};
  if (!format_read_file(triplets, v)) stop_at_unread_values(n, triplets, v.size(), Intensity_Error);
  double sum = 0.0;
  for (int i = 1; i <= npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(3 * (i - 1));
    a.TXV(i, n) = v[k];
    a.Y(i, n) = v[k + 1];
    // Half the square of sigma: 4 gives 8, where read_code_8 would store 16.
    a.VAR(i, n) = 0.5f * v[k + 2] * v[k + 2];
    sum += a.VAR(i, n) / std::max(a.Y(i, n), 0.001f);
  }
  // The angles come from the file, so tail has to check that they increase.
  d.Constant_Step = 0;
  // The spacing of the first two points stands for the whole pattern. With a single point Step is
  // left as it was.
  if (npts >= 2) p.Step = a.TXV(2, n) - a.TXV(1, n);
  p.Thmin = a.TXV(1, n);
  p.Thmax = a.TXV(npts, n);
  p.Count_Normalisation = static_cast<float>(sum / npts);
  d.NPTS = npts;
  datt_line(n);
}

// ---- Code 11 ----------------------------------------------------------------

void read_code_11(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  std::vector<std::string> rec;
  runtime::Format_Records("(a,/)", {" -> Heading of input data:"}, rec);
  for (const auto& r : rec) listing(r);
  for (int k = 1; k <= 4; ++k) {
    std::string l;
    if (!next_line(l)) stop(Intensity_Error);
    // Only the first of the four heading lines is searched for the sample temperature.
    if (k == 1) temperature_after_tsamp(l, n);
    listing("   -> " + std::string(runtime::Trim_Right(l)));
  }
  std::array<float, 3> r{};
  if (!list_read_file(r)) stop_at_unread_values(n, Range_Layout, r.size(), Intensity_Error);
  p.Thmin = r[0];
  p.Step = r[1];
  p.Thmax = r[2];
  const int npts = range_points(n, 1.5f);
  check_points(n, npts);
  listing(Format_Text("(a,3f10.4,i8)", {"   -> THMIN,STEP,THMAX, NPTS: ", p.Thmin, p.Step, p.Thmax, npts}));
  std::vector<float> v(static_cast<std::size_t>(2 * npts));
  // Each point takes 16 columns, the counting time before the count, five points to a line.
  const Record_Layout pairs{.fmt = "(5(f6.0,f10.0))", .names = {"counting time", "count"}};
  if (!format_read_file(pairs, v)) stop_at_unread_values(n, pairs, v.size(), Intensity_Error);
  double tsum = 0.0;
  for (int i = 1; i <= npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(2 * (i - 1));
    // The count is divided by its time in the next loop, so a time of practically zero stops the
    // run here.
    if (v[k] < 1.0e-6f) stop(Zero_Time);
    // BK serves as scratch space for the counting times until the next loop, which clears it
    // again.
    a.BK(i, n) = v[k];
    a.Y(i, n) = v[k + 1];
    tsum += v[k];
  }
  // The mean time is known only after all points have been seen, hence the second loop. With times
  // of 10 and 30 the mean is 20, so 100 counts taken in 10 become 200 with a variance of 400.
  const float t = static_cast<float>(tsum / npts);
  for (int i = 1; i <= npts; ++i) {
    // Counting statistics: Var(c T/t) = c (T/t)^2 = Y T/t.
    diffraction_patterns::Normalise_Counting_Time(a.Y(i, n), a.BK(i, n), t, a.Y(i, n), a.VAR(i, n));
    a.BK(i, n) = 0.0f;
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
  }
  listing(Format_Text("(a,a,f10.4)", {" => Variable time data collection,", " Normalizing Time: ", t}));
  Pattern_Data(n).NPTS = npts;
}

// ---- Code 10 ----------------------------------------------------------------

// An abscissa at or below the one before stops the reading: the listing and
// message lines name the file, the line and the field, the box the point as
// the common tail does. With a constant step the tail makes no such check,
// and the interpolation's point count would come out negative.
[[noreturn]] void abscissa_not_increasing(int n, int point, float x, float before) {
  const std::string detail = " => " + data_file_name(n) + ": line " + std::to_string(state.line) +
                             ": field 1 (abscissa): " + Format_Text("(f0.5)", {x}) + " does not increase on " +
                             Format_Text("(f0.5)", {before});
  listing(detail);
  run_services::Write_Stop_Reason(detail);
  const std::string box = Format_Text(
      "(a,i3,a," + int_field(6, point) + ",a,a)",
      {" => Abscissae do not increase in pattern#", n, " at point", point, " of file ", data_file_name(n)});
  listing(box);
  // The box text holds the file name, by which Is_Reader_Stop_Text can recognise it.
  stop(box);
}


// Works in three stages: the header, with or without an XYDATA heading; the points, one per line,
// filtered and scaled as they are read; and, if the INTER line asks for it, a spline onto a
// constant step. Without interpolation the points stay at their own abscissas.
void read_code_10(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  auto& d = Pattern_Data(n);
  const auto& irf = tables::IRF_Tables(n);
  const std::string file = data_file_name(n);
  // These defaults hold when there is no INTER line: both factors leave the values unchanged and
  // nothing is interpolated.
  float xfac = 1.0f, yfac = 1.0f, istep = 0.0f;
  int inter = 0;
  std::string line;
  if (!next_line(line)) stop(Intensity_Error);
  state.line = 1;
  d.Constant_Step = 0;
  if (line.compare(0, 6, "XYDATA") != 0) {
    listing(" -> No recognizable heading in input data file X,Y,sigma");
    listing("    First 6 lines are considered as COMMENTS (except for TSAMP keyword)");
    listing(" -> COMMENT: " + std::string(runtime::Trim_Right(line)));
    // A comment line after the first: listed, and a TSAMP line read.
    auto comment = [&] {
      if (line.find("TSAMP") != std::string::npos) {
        d.Sample_Temperature = 0.0f;
        temperature_after_tsamp(line, n);
      }
      listing(" -> COMMENT: " + std::string(runtime::Trim_Right(line)));
    };
    // This and the lambda above capture line by reference, so they judge whichever line was read
    // last.
    auto holds_numbers = [&] { return diffraction_patterns::Starts_With_Two_Numbers(runtime::Trim_Right(line)); };
    // A header that opens with "/*" is a comment block closed by "*/", as
    // other programs begin their .xye files: the block is comments however
    // long it is, and after it a line of two numbers is the first point.
    const std::size_t open = line.find_first_not_of(" \t");
    // The test for npos must come first, since comparing from a position beyond the end of the
    // string throws.
    if (open != std::string::npos && line.compare(open, 2, "/*") == 0) {
      int k = 1;
      bool closed = line.find("*/", open + 2) != std::string::npos;
      while (!closed) {
        if (!next_line(line)) stop(Intensity_Error);
        ++k;
        comment();
        closed = line.find("*/") != std::string::npos;
      }
      for (; k < 6; ++k) {
        if (!next_line(line)) stop(Intensity_Error);
        if (holds_numbers()) {
          // That line is the first point, so it is handed back for the data loop to read.
          push_back_line();
          break;
        }
        comment();
      }
    } else {
      // A file of bare points loses its first six points to the comments:
      // said where the user looks, not only in the listing.
      std::vector<int> numbers;
      if (holds_numbers()) numbers.push_back(1);
      for (int k = 2; k <= 6; ++k) {
        if (!next_line(line)) stop(Intensity_Error);
        if (holds_numbers()) numbers.push_back(k);
        comment();
      }
      if (!numbers.empty()) {
        std::string which;
        for (const int k : numbers) which += (which.empty() ? "" : ", ") + std::to_string(k);
        const bool one = numbers.size() == 1;
        run_services::Write_Message(" => " + file + ": no XYDATA heading, so lines 1 to 6 are comments; " +
                                    (one ? "line " : "lines ") + which + (one ? " holds" : " hold") +
                                    " numbers and " + (one ? "is" : "are") + " not taken as data points");
      }
    }
  } else {
    std::vector<std::string> rec;
    runtime::Format_Records("(a,/)", {" => Heading of input data file X,Y,sigma"}, rec);
    for (const auto& r : rec) listing(r);
    for (int k = 2; k <= 6; ++k) {
      if (!next_line(line)) stop(Intensity_Error);
      listing("   -> " + std::string(runtime::Trim_Right(line)));
      if (line.compare(0, 5, "INTER") == 0) {
        text::Reset_FindFMT(state.line - 1);
        runtime::Fixed_Text<132> fmt;
        // FindFMT works on a copy, which leaves the original line for the error message.
        std::string l = line;
        text::FindFMT(0, l, "5ffif", fmt);
        if (text::FindFMT_Error_Code != 0) profile_read_error(field_message(n, state.line, line, Inter_Layout));
        std::string key;
        float xf = 1.0f, yf = 1.0f, st = 0.0f;
        int sw = 0;
        if (runtime::Read_Internal(l, fmt.trimmed(), {key, xf, yf, sw, st}) != runtime::Io_Ok ||
            !std::isfinite(xf) || !std::isfinite(yf) || !std::isfinite(st))
          profile_read_error(field_message(n, state.line, l, Inter_Layout));
        // A factor of zero or less is replaced by 1: zero would collapse the values, and a
        // negative one would reverse the order of the abscissas.
        xfac = xf > 0.0f ? xf : 1.0f;
        yfac = yf > 0.0f ? yf : 1.0f;
        // The switch is 0 (the points as read), 1 or 2 (onto the step).
        if (sw < 0 || sw > 2)
          profile_read_error(Format_Text("(a,a,a,i0,a,i0,a)", {" => ", file, ": line ", state.line,
                                                               ": field 4 (interpolation switch): ", sw,
                                                               " is none of 0, 1 and 2"}));
        inter = sw;
        istep = st;
        listing(Format_Text("(a,f10.5)", {" -> Input X-values multiplied internally by ", xfac}));
        listing(Format_Text("(a,f10.5)", {" -> Input Y & Sigma-values multiplied internally by ", yfac}));
      } else if (line.compare(0, 4, "TEMP") == 0) {
        std::array<float, 1> t{};
        // Columns 5 to 80 are searched. If no number reads there, the sample temperature stays as
        // it was.
        if (list_read_text(std::string_view(line).substr(4, 76), t)) d.Sample_Temperature = t[0];
        d.Run_Number = 1;
        state.bank = 1;
        datt_line(n);
      }
    }
    // Skip to the first line whose first two items are numbers.
    for (;;) {
      if (!next_line(line)) stop(Intensity_Error);
      std::array<float, 2> v{};
      if (list_read_text(line, v)) break;
    }
    // The line that ended the search is the first data line and must be read again below.
    push_back_line();
  }
  if (inter == 1) {
    listing(Format_Text("(a,f10.5)", {" -> Internal interpolation for constant STEP =", istep}));
    d.Constant_Step = 1;
  } else if (inter == 2) {
    // Switch 2 differs from 1 only in this listing line; the points of both pass through the
    // interpolation below.
    listing(Format_Text("(a,f10.5)", {" -> XY-DATA are supplied with constant STEP =", istep}));
    d.Constant_Step = 1;
  } else {
    d.Constant_Step = 0;
  }
  // The step divides the range further down, so zero or less is refused before any data are read.
  if (inter != 0 && !(istep > 0.0f)) profile_read_error(Format_Text("(a,a)", {" Interpolation step not positive in ", file}));

  // Data.
  text::Reset_FindFMT(state.line);
  int np = 0, steps = 0;
  double sumvar = 0.0, ratio = 0.0, stepsum = 0.0;
  // A limit takes effect only when it is greater than 1.
  const float tmin = irf.Tof_Min_i, tmax = irf.Tof_Max_i;
  Line_Values values;
  for (;;) {
    runtime::Fixed_Text<132> fmt;
    std::string l;
    text::FindFMT(Data_Unit, l, "fff", fmt);
    // The end of the file is the normal end of the points.
    if (text::FindFMT_Error_Code == -1) break;
    state.line = text::FindFMT_Line_Number;
    if (text::FindFMT_Error_Code != 0) profile_read_error(field_message(n, state.line, l, Xys_Layout));
    float x = 0, y = 0, s = 0;
    if (runtime::Read_Internal(l, fmt.trimmed(), {x, y, s}) != runtime::Io_Ok || !std::isfinite(x) ||
        !std::isfinite(y) || !std::isfinite(s))
      profile_read_error(field_message(n, state.line, l, Xys_Layout));
    // A line of zeros is skipped and does not end the data. Negative intensities and sigmas also
    // pass these tests, but the abscissa is tested by magnitude.
    if (std::fabs(x) < 1e-5f && y < 1e-5f && s < 1e-5f) continue;
    values.check(n, l, Xys_Layout, "a line of Ins 10 holds an abscissa, an intensity and its sigma");
    // The limits are compared with the abscissa as it stands in the file, before xfac is applied.
    if (tmin > 1.0f && x < tmin) continue;
    if (tmax > 1.0f && x > tmax) continue;
    if (np + 1 > Point_Limit()) too_many_points(np + 1);
    x *= xfac;
    // The stored abscissas are already scaled, so x has to be scaled before this comparison. Equal
    // values are refused too.
    if (np >= 1 && !(x > a.TXV(np, n))) abscissa_not_increasing(n, np + 1, x, a.TXV(np, n));
    s *= yfac;
    float v = s * s;
    // Summed before the floor below raises small variances to 1, so a file with no sigmas still
    // leaves the sum at zero, which is how it is recognised after the loop.
    sumvar += v;
    if (v < 1e-5f) v = 1.0f;
    y *= yfac;
    // An intensity near or below zero is raised to 1e-5, and its variance is set to 1 whatever
    // sigma the file gave.
    if (y < 1e-5f) {
      y = 1e-5f;
      v = 1.0f;
    }
    ++np;
    a.TXV(np, n) = x;
    a.Y(np, n) = y;
    a.VAR(np, n) = v;
    ratio += v / std::max(y, 0.001f);
    if (np >= 2) {
      stepsum += static_cast<double>(x) - a.TXV(np - 1, n);
      ++steps;
    }
  }
  // Checked before the first and last points are used as the limits, since np is 0 when every line
  // was skipped.
  check_points(n, np);
  p.Thmin = a.TXV(1, n);
  p.Thmax = a.TXV(np, n);
  // No sigmas were given, so the intensities themselves serve as variances and the ratios gathered
  // with the placeholder value of 1 are dropped.
  if (sumvar < 1e-5) {
    for (int i = 1; i <= np; ++i) a.VAR(i, n) = a.Y(i, n);
    p.Count_Normalisation = 1.0f;
  } else {
    p.Count_Normalisation = static_cast<float>(ratio / np);
  }
  if (inter == 0) {
    // The mean spacing of the points read: (x_N - x_1)/(N - 1).
    if (steps > 0) p.Step = static_cast<float>(stepsum / steps);
    d.NPTS = np;
    return;
  }
  // Interpolation onto the constant step.
  // The abscissae increase, so the count is at least 1.05; it is held to
  // the range of an int before it becomes one.
  const float xn = (p.Thmax - p.Thmin) / istep + 1.05f;
  if (!std::isfinite(xn) || !(xn >= 1.0f))
    profile_read_error(Format_Text("(a,a)", {" Interpolation range not finite in ", file}));
  // Compared as a float, since a very large quotient could not be converted to an int. A tiny step
  // over a wide range ends here.
  if (xn >= static_cast<float>(Point_Limit()) + 1.0f)
    too_many_points(static_cast<long long>(std::min(static_cast<double>(xn), 1e15)));
  // The extra 0.05 absorbs rounding: 10 to 20 by 0.1 gives about 101.05 and so 101 points, even if
  // the quotient falls slightly below 100.
  const int ni = std::max(1, static_cast<int>(xn));
  p.Step = istep;
  const std::size_t m = static_cast<std::size_t>(np);
  // The measured points are copied out because the interpolated ones are written over them in the
  // same arrays.
  std::vector<float> x(m), yv(m), vv(m), y2(m);
  for (int i = 1; i <= np; ++i) {
    x[static_cast<std::size_t>(i - 1)] = a.TXV(i, n);
    yv[static_cast<std::size_t>(i - 1)] = a.Y(i, n);
    vv[static_cast<std::size_t>(i - 1)] = a.VAR(i, n);
  }
  std::vector<float> yi(static_cast<std::size_t>(ni)), vi(static_cast<std::size_t>(ni));
  math::Spline_Second_Derivatives(x, yv, np, 9.9e32f, 9.9e32f, y2);
  // Keeps the second derivatives of the intensities, as y2 is reused for the variances below.
  for (int i = 1; i <= np; ++i) a.BK(i, n) = y2[static_cast<std::size_t>(i - 1)];
  for (int i = 1; i <= ni; ++i) {
    float val = 0.0f;
    math::Spline_Interpolate(x, yv, y2, np, p.Thmin + static_cast<float>(i - 1) * istep, val);
    // A spline can swing below its points between them, so the intensity is held to at least 1;
    // the variance below is treated the same way.
    yi[static_cast<std::size_t>(i - 1)] = std::max(1.0f, val);
  }
  math::Spline_Second_Derivatives(x, vv, np, 9.9e32f, 9.9e32f, y2);
  for (int i = 1; i <= ni; ++i) {
    float val = 0.0f;
    math::Spline_Interpolate(x, vv, y2, np, p.Thmin + static_cast<float>(i - 1) * istep, val);
    vi[static_cast<std::size_t>(i - 1)] = std::max(1.0f, val);
  }
  for (int i = 1; i <= ni; ++i) {
    a.Y(i, n) = yi[static_cast<std::size_t>(i - 1)];
    a.VAR(i, n) = vi[static_cast<std::size_t>(i - 1)];
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * istep;
  }
  // The last grid point may fall short of the last measured one: 10 to 20.05 by 0.1 gives 101
  // points and ends at 20. Thmax is moved so that limits, step and count agree.
  p.Thmax = p.Thmin + static_cast<float>(ni - 1) * istep;
  d.NPTS = ni;
}

// ---- Common tail ------------------------------------------------------------

void check_increasing(int n) {
  const auto& a = arrays();
  const int npts = Pattern_Data(n).NPTS;
  for (int i = 2; i <= npts; ++i) {
    if (!(a.TXV(i, n) > a.TXV(i - 1, n))) {
      const std::string line = Format_Text(
          "(a,i3,a," + int_field(6, i) + ",a,a)",
          {" => Abscissae do not increase in pattern#", n, " at point", i, " of file ", data_file_name(n)});
      listing(line);
      run_services::Write_Message(line);
      stop(line);
    }
  }
}

void close_or_keep(int n) {
  const int npatt = tables::Run_Dimensions.NPATT;
  // The tests run in this order so that the name of pattern n + 1 is asked for only when that
  // pattern exists. If it names the same file, the unit stays open and its reader goes on from the
  // present position.
  if (npatt <= 1 || n >= npatt || data_file_name(n + 1) != data_file_name(n)) {
    runtime::Close_Unit(Data_Unit);
    state.file_open = false;
  } else {
    state.file_open = true;
  }
}

void tail(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  auto& d = Pattern_Data(n);
  // With a constant step this check is skipped.
  if (d.Constant_Step == 0) check_increasing(n);
  close_or_keep(n);
  if (p.Ste > 1) {
    const int ste = p.Ste;
    p.Step = static_cast<float>(ste) * p.Step;
    // Integer division drops an incomplete last group: 103 points with Ste = 5 leave 20. Fewer
    // points than Ste leave none, which stops the run.
    d.NPTS = d.NPTS / ste;
    if (d.NPTS < 1) stop(std::string(No_Points_After_Reduction) + std::to_string(n) + " ");
    p.Thmax = p.Thmin + static_cast<float>(d.NPTS - 1) * p.Step;
    for (int i = 2; i <= d.NPTS; ++i) {
      // Keeps points 1, 6, 11 and so on for Ste = 5; the 20th kept is point 96. The source index
      // runs ahead of the target, so copying forwards in place overwrites nothing still to be
      // read.
      const int j = 1 + (i - 1) * ste;
      a.Y(i, n) = a.Y(j, n);
      a.VAR(i, n) = a.VAR(j, n);
      a.IWW(i, n) = a.IWW(j, n);
      a.TXV(i, n) = a.TXV(j, n);
    }
  }
  // Starts from the lowest float, so that a pattern with only negative intensities still gets its
  // true maximum.
  float ymax = -std::numeric_limits<float>::max();
  for (int i = 1; i <= d.NPTS; ++i) ymax = std::max(ymax, a.Y(i, n));
  d.Max_Intensity = ymax;
  const int maxp = tables::Run_Dimensions.MaxPOINT;
  // Cleared over the full array length and not just NPTS, so no values remain beyond the last
  // point.
  for (int i = 1; i <= maxp; ++i) a.YC(i, n) = 0.0f;
  const int np = d.NPTS;
  // One abscissa is added beyond the last point by repeating the last gap: 19.8 and 20.0 give
  // 20.2. A single point uses Step instead.
  a.TXV(np + 1, n) = np >= 2 ? 2.0f * a.TXV(np, n) - a.TXV(np - 1, n) : a.TXV(np, n) + p.Step;
}

}  // namespace

// One less than the array length, because tail writes an abscissa at NPTS + 1. The result is never
// negative.
int Point_Limit() { return std::max(0, tables::Run_Dimensions.MaxPOINT - 1); }

// Tries three tests in turn: equality with a fixed text, a match with the opening of a formed
// text, then the presence of pattern n's file name. Trailing blanks are ignored.
bool Is_Reader_Stop_Text(std::string_view box, int n) {
  const std::string_view t = runtime::Trim_Right(box);
  for (std::string_view k : Fixed_Stop_Texts)
    if (t == runtime::Trim_Right(k)) return true;
  for (std::string_view k : Formed_Stop_Texts)
    if (t.starts_with(k)) return true;
  const std::string file = n >= 1 && n <= tables::Max_Patterns ? data_file_name(n) : std::string();
  // An empty name is ruled out first, because an empty string is found in any text.
  return !file.empty() && t.find(file) != std::string_view::npos;
}

// Closes a file kept for a following pattern and returns the state to its initial values, so the
// next read opens its file from the start.
void Reset_Pattern_Reader() {
  if (state.file_open) runtime::Close_Unit(Data_Unit);
  state = Reader_State{};
}

void Read_Pattern_Data(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = arrays();
  // Set before the reader runs, which changes these two only where its format calls for it.
  d.Constant_Step = 1;
  p.Count_Normalisation = 1.0f;
  // Taken before the file is opened, so it tells the readers whether this pattern starts a file or
  // continues the one before it.
  state.fresh_file = !state.file_open;
  if (!state.file_open) {
    state.line = 0;
    state.bank = 1;
    // The RALF binning of a multi-bank file holds for the banks of that file.
    state.ralf = false;
    state.have_bank_line = false;
    text::Reset_FindFMT();
    // Cleared before the opening, so an error found just after it belongs to this file.
    tables::Reset_Run_Error();
    run_services::Open_Run_File(5, n, 1);
    if (tables::Run_Error_State.Run_Error_Flag) stop(tables::Run_Error_State.Run_Error_Text.view());
  }
  std::vector<std::string> rec;
  runtime::Format_Records("(/,a,/)", {" => Reading Intensity data  =>>"}, rec);
  for (const auto& r : rec) listing(r);
  const int maxp = tables::Run_Dimensions.MaxPOINT;
  // Set before the dispatch so that a reader can replace single values afterwards.
  for (int i = 1; i <= maxp; ++i) a.IWW(i, n) = 1;
  switch (p.Ins) {
    case 0: read_code_0(n); break;
    case 7: read_code_7(n); break;
    case 8: read_code_8(n); break;
    case 10: read_code_10(n); break;
    case 11:
    case -11: read_code_11(n); break;
    case 1: case 2: case 3: case 4: case -4: case 5: case 6:
      Read_Multidetector_File(n);
      finish_points(n);
      break;
    case 9:
      Read_UXD_File(n);
      // The abscissas for this format are generated here from Thmin and Step, before finish_points
      // is called.
      for (int i = 1; i <= d.NPTS; ++i) a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
      finish_points(n);
      break;
    case 12:
      Read_GSAS_File(n);
      finish_points(n);
      break;
    case 13:
      Read_Panalytical_File(n);
      finish_points(n);
      break;
    case 14: case -14:
      Read_Multibank_TOF(n);
      finish_points(n);
      break;
    default: stop(Invalid_Instr);
  }
  // Reached after each reader that returns; it needs NPTS, the abscissas and Constant_Step in
  // their final form.
  tail(n);
}

}  // namespace qv::observed_data
