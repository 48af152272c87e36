// The fixed-column formats of the multi-detector neutron powder instruments
// (Ins 1 to 6) and the NLS formats (Ins 4, -4).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"

namespace qv::observed_data {
namespace {

using namespace detail;
using runtime::Format_Text;
using runtime::In_Item;

// Reads one pattern's data file in the layout that its Ins selects and fills that pattern's column
// of the run arrays with abscissa, intensity and variance, together with Thmin, Step, Thmax and
// NPTS. Read_Multidetector_File picks the reader; the readers take the file strictly forward, so
// their read calls must keep the order of the records. Layouts made of (cell count, intensity)
// pairs end in store_cells, which also fills IWW, while the others store their points themselves.
// Point counts are checked before storing, and input that does not read ends in one of the stop
// helpers.
auto& arrays() { return dimensions::Refinement_Arrays; }

// The three values stand in the file as Thmin, Step, Thmax. They go through a local array, so the
// pattern's range changes only once all of them have been read.
void read_range(int n) {
  auto& p = tables::Pattern_Tables(n);
  std::array<float, 3> r{};
  if (!list_read_file(r)) stop_at_unread_values(n, {.names = {"Thmin", "Step", "Thmax"}}, r.size(), Intensity_Error);
  p.Thmin = r[0];
  p.Step = r[1];
  p.Thmax = r[2];
}

// Takes the next line of the file and stops, naming the expected line, when there is none. Callers
// that ignore the result use it to step over a line.
std::string text_line(int n, std::string_view what) {
  std::string l;
  if (!next_line(l)) stop_at_line(n, std::string(what) + " missing", Intensity_Error);
  return l;
}

// `count` pairs (cell count, intensity) under `fmt`, e.g. (10(i2,f6.0)), of
// which the first `needed` must stand in the file.
void read_pairs(int n, std::string_view fmt, int count, int needed, std::vector<int>& cells, std::vector<float>& y) {
  // The vectors get their full size before items is built, because the items refer to their
  // elements and a later resize would leave them pointing at freed storage. Pairs the file does
  // not supply keep the zeros set here.
  cells.assign(static_cast<std::size_t>(count), 0);
  y.assign(static_cast<std::size_t>(count), 0.0f);
  std::vector<In_Item> items;
  items.reserve(2 * static_cast<std::size_t>(count));
  // Cell count and intensity alternate in the list to match the order of the format's (i, f)
  // fields, which repeat from record to record.
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    items.emplace_back(cells[i]);
    items.emplace_back(y[i]);
  }
  const Record_Layout pairs{.fmt = fmt, .kinds = "if", .names = {"cell count", "intensity"}};
  // Each pair is two fields, so the required number is doubled: 87 needed pairs mean 174 fields.
  if (!format_read_items(pairs, items, 2 * static_cast<std::size_t>(needed)) || !note_finite(y, 2, 1))
    stop_at_unread_values(n, pairs, items.size(), Intensity_Error);
}

// Codes 1, 3 and 6: intensities floored at 1.0, cell counts of 0 taken as 1,
// VAR = Y factor / cells on the constant step.
void store_cells(int n, const std::vector<int>& cells, const std::vector<float>& y, int npts, float factor) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  check_points(n, npts);
  for (int i = 1; i <= npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    // Zero is accepted and mended below, but a negative count has no usable meaning as the divisor
    // of the variance and ends the reading.
    if (cells[k] < 0) {
      stop(Format_Text("(a," + int_field(6, i) + ",a,a)", {" => Negative cell count at point", i, " of ", data_file_name(n)}));
    }
    // A count of 0 becomes 1 so that the division for VAR is defined.
    a.IWW(i, n) = cells[k] == 0 ? 1 : cells[k];
    a.Y(i, n) = y[k] <= 1e-5f ? 1.0f : y[k];
    // Uses the floored intensity and the mended count, so it must follow both. With Y 900, 3 cells
    // and factor 1 the variance is 300; an intensity of 0 with 0 cells gives Y 1 and variance 1.
    a.VAR(i, n) = a.Y(i, n) * factor / static_cast<float>(a.IWW(i, n));
    // Each abscissa is computed from its index, not by adding steps, so rounding does not build
    // up. With Thmin 10 and Step 0.05, point 3 lies at 10.1.
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
  }
  Pattern_Data(n).NPTS = npts;
}

// The file gives no point count; it follows from the range line. The count is checked before
// read_pairs because it sizes the vectors there. Ten pairs fill a record, so 25 points take three
// records, the last one with five pairs in use.
void read_code_1(int n) {
  read_range(n);
  const int npts = range_points(n, 1.5f);
  check_points(n, npts);
  std::vector<int> cells;
  std::vector<float> y;
  read_pairs(n, "(10(i2,f6.0))", npts, npts, cells, y);
  store_cells(n, cells, y, npts, 1.0f);
  datt_line(n);
}

// This layout has a fixed size: five text lines, then 40 records of one angle and ten intensities,
// which makes 400 points at a step of 0.2.
void read_code_2(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = arrays();
  const std::string date = text_line(n, "date line").substr(0, 80);
  const std::string title = text_line(n, "title line").substr(0, 80);
  int io = 0, numor = 0;
  {
    std::string l = text_line(n, "IO and numor line");
    if (runtime::List_Read_Text(l, {io, numor}) != runtime::Io_Ok) {
      stop_at_bad_field(n, state.line, l, {.kinds = "i", .names = {"IO", "numor"}}, Intensity_Error, 2);
      stop_at_line(n, "IO and numor do not read", Intensity_Error);
    }
  }
  const std::string l4 = text_line(n, "fourth line").substr(0, 80);
  const std::string l5 = text_line(n, "fifth line").substr(0, 80);
  need_points(400);
  // 440 values are 40 records of 11. The names are stretched to 11 to match, with the angle first
  // and ten intensities after it.
  std::vector<float> v(440);
  Record_Layout records{.fmt = "(f7.3,10f6.0)", .names = {"angle"}};
  records.names.resize(11, "intensity");
  if (!format_read_file(records, v)) stop_at_unread_values(n, records, v.size(), Intensity_Error);
  listing("  -> Parameters from *.dat file:");
  listing("=> Date of experiment: " + std::string(trim(date)));
  d.Run_Number = numor;
  d.Sample_Temperature = static_cast<float>(numor);
  put("(a,i6,f8.2)", {" -> Numor & Tsample: ", numor, d.Sample_Temperature});
  put("(a,i6)", {" => Numor: ", numor});
  listing(" Title of experiment: " + std::string(trim(title)));
  listing(" " + std::string(trim(l4)));
  listing(" " + std::string(trim(l5)));
  put("(a,i6)", {"IO: ", io});
  const float theta0 = v[0];
  // Only the first record's angle is used, and it is doubled to give the start of the scan. The
  // end lies 399 steps of 0.2 further on, which is 79.8: an angle of 5 gives a range from 10 to
  // 89.8.
  p.Thmin = 2.0f * theta0;
  p.Step = 0.2f;
  p.Thmax = 2.0f * theta0 + 79.8f;
  for (int i = 1; i <= 400; ++i) {
    const int r = (i - 1) / 10, c = (i - 1) % 10;
    // Skips the angle at the head of each record. Point 25 has r = 2 and c = 4, so it is element
    // 11 * 2 + 1 + 4 = 27.
    a.Y(i, n) = v[static_cast<std::size_t>(11 * r + 1 + c)];
  }
  // The two end points take the intensity of their neighbours. This has to come before the next
  // loop, which copies Y into VAR.
  a.Y(1, n) = a.Y(2, n);
  a.Y(400, n) = a.Y(399, n);
  for (int i = 1; i <= 400; ++i) {
    a.VAR(i, n) = a.Y(i, n);
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * 0.2f;
  }
  d.NPTS = 400;
  datt_line(n);
}

// The header lines come in a fixed order: Nset, identification, numor, monitor and angles, point
// count. The pairs follow, then one closing line. Unlike the other readers, this one writes its
// own DATT line instead of calling datt_line.
void read_code_3(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  int nset = 0;
  if (const std::string l = text_line(n, "Nset line"); runtime::Read_Internal(l, "(i5)", {nset}) != runtime::Io_Ok) {
    stop_at_bad_field(n, state.line, l, {.fmt = "(i5)", .kinds = "i", .names = {"Nset"}}, Intensity_Error);
    stop_at_line(n, "Nset does not read", Intensity_Error);
  }
  listing("  -> Parameters from *.dat file:");
  put("(a,i5)", {"     Nset:", nset});
  std::string id1, id2, title;
  // The outcome of this read is not tested: the three texts are only echoed on the listing, and
  // nothing later depends on them.
  runtime::Read_Internal(text_line(n, "identification line"), "(1x,a18,a10,a)", {id1, id2, title});
  put("(a18,1x,a10,1x,a72)", {id1, id2, title});
  int i1 = 0, numor = 0;
  if (const std::string l = text_line(n, "numor line"); runtime::List_Read_Text(l, {i1, numor}) != runtime::Io_Ok) {
    stop_at_bad_field(n, state.line, l, {.kinds = "i", .names = {"number", "numor"}}, Intensity_Error, 2);
    stop_at_line(n, "the numor line does not read", Intensity_Error);
  }
  put("(3i8)", {i1, numor});
  std::array<float, 12> f{};
  {
    const std::string l = text_line(n, "monitor and angles record");
    if (runtime::Read_Internal(l, "(f13.0,f9.0,1x,10(f8.3,1x))",
                               {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]}) !=
            runtime::Io_Ok ||
        !all_finite(f)) {
      stop_at_bad_field(n, state.line, l,
                        {.fmt = "(f13.0,f9.0,1x,10(f8.3,1x))",
                         .names = {"monitor", "time", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"}},
                        Intensity_Error);
      stop_at_line(n, "the monitor and angles record does not read", Intensity_Error);
    }
    put("(f13.0,f9.0,1x,10(f8.3,1x))", {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]});
  }
  // F1 .. F10 are f[2] .. f[11].
  p.Thmin = f[2];
  // F7 is the step and F10 the sample temperature. F2 to F6, F8 and F9 take no part in the points;
  // they go to the listing and the DATT line.
  p.Step = f[8];
  d.Sample_Temperature = f[11];
  d.Run_Number = numor;
  int npts = 0;
  std::string ntext;
  if (const std::string l = text_line(n, "point-count line");
      runtime::Read_Internal(l, "(i4,a)", {npts, ntext}) != runtime::Io_Ok) {
    stop_at_bad_field(n, state.line, l, {.fmt = "(i4)", .kinds = "i", .names = {"number of points"}}, Intensity_Error);
    stop_at_line(n, "the number of points does not read", Intensity_Error);
  }
  put("(i4,1x,a)", {npts, ntext});
  // The number of records is the count divided by ten and rounded to nearest, halves upwards. 87
  // points give 9 records, while 84 give 8.
  const int nrec = static_cast<int>(std::lround(npts / 10.0));
  check_points(n, npts);
  put("(a,i6,f8.4)", {" -> Numor & Tsample: ", numor, d.Sample_Temperature});
  if (tables::Job_Controls.Rpa > 0)
    runtime::Write_Formatted(Rpa_Unit, "(a,i8,i4,f12.2,7f8.3,a)",
                             {"DATT ", numor, 1, d.Sample_Temperature, f[9], f[10], f[3], f[4], f[5], f[6], f[7],
                              std::string(runtime::Trim_Right(ntext))});
  put("(a,i6,f8.2)", {" => Numor & Tsample: ", numor, d.Sample_Temperature});
  put("(a,i5,/)", {" => Number of data lines: ", nrec});
  // Limits the points to what the records can hold: 84 announced points in 8 records leave 80, and
  // 87 in 9 records stay 87.
  const int kept = std::min(npts, 10 * nrec);
  std::vector<int> cells;
  std::vector<float> y;
  // Asks for whole records but requires only the kept pairs, so with 87 points the last record may
  // end after its seventh pair.
  read_pairs(n, "(10(i2,f8.0))", 10 * nrec, kept, cells, y);
  std::string last;
  next_line(last);  // the (i10) line after the records, not used
  // The end of the range follows from the points kept, not from the count announced: 80 points
  // from 6 at a step of 0.1 end at 13.9.
  p.Thmax = p.Thmin + static_cast<float>(kept - 1) * p.Step;
  store_cells(n, cells, y, kept, 1.0f);
}

// The whole block of intensities comes first and the block of standard deviations after it, each
// read under its own format, so the two reads cannot be merged or swapped.
void read_code_4(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  text_line(n, "title line");
  read_range(n);
  const int npts = range_points(n, 1.5f);
  check_points(n, npts);
  std::vector<float> y(static_cast<std::size_t>(npts)), s(static_cast<std::size_t>(npts));
  const Record_Layout intensities{.fmt = "(10f8.0)", .names = {"intensity"}};
  const Record_Layout deviations{.fmt = "(10f8.1)", .names = {"standard deviation"}};
  if (!format_read_file(intensities, y)) stop_at_unread_values(n, intensities, y.size(), Intensity_Error);
  if (!format_read_file(deviations, s)) stop_at_unread_values(n, deviations, s.size(), Intensity_Error);
  // Starts at the second point because a missing deviation is taken from the point before it. As
  // the loop runs upwards, the value carries across a gap: deviations 5, 0, 0 become 5, 5, 5.
  for (std::size_t i = 1; i < y.size(); ++i) {
    if (y[i] < 1e-5f) y[i] = 1.0f;
    if (s[i] < 1e-5f) s[i] = s[i - 1];
  }
  double sum = 0.0;
  int counted = 0;
  for (int i = 1; i <= npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    a.Y(i, n) = y[k];
    a.VAR(i, n) = s[k] * s[k];
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
    // Points without counts take no part in the mean ratio.
    if (y[k] > 1e-5f) {
      sum += a.VAR(i, n) / y[k];
      ++counted;
    }
  }
  // The mean of variance over intensity is 1 when the deviations are the square roots of the
  // counts; an intensity of 100 with deviation 5 contributes 0.25. If no point counted, 1 is used
  // and a division by zero is avoided.
  p.Count_Normalisation = counted > 0 ? static_cast<float>(sum / counted) : 1.0f;
  Pattern_Data(n).NPTS = npts;
  datt_line(n);
}

// One point stands on each data line, and the date code on the first line decides in which
// columns. The point count comes from the file, and Thmax is worked out from it.
void read_code_minus_4(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  std::string date, title;
  runtime::Read_Internal(text_line(n, "date code line"), "(a5,a56)", {date, title});
  text_line(n, "second title line");
  int npts = 0;
  float monitor = 0.0f, time = 0.0f;
  if (const std::string l = text_line(n, "point-count line");
      runtime::Read_Internal(l, "(i8,f8.0,f10.0)", {npts, monitor, time}) != runtime::Io_Ok) {
    stop_at_bad_field(n, state.line, l,
                      {.fmt = "(i8,f8.0,f10.0)", .kinds = "iff", .names = {"number of points", "monitor", "time"}},
                      Intensity_Error);
    stop_at_line(n, "the (i8,f8.0,f10.0) line does not read", Intensity_Error);
  }
  // Only the first two values are used, as Thmin and Step, but all six must read as finite numbers
  // or the file is refused.
  std::array<float, 6> r{};
  if (const std::string l = text_line(n, "range line");
      runtime::Read_Internal(l, "(6f8.0)", {r[0], r[1], r[2], r[3], r[4], r[5]}) != runtime::Io_Ok || !all_finite(r)) {
    stop_at_bad_field(n, state.line, l,
                      {.fmt = "(6f8.0)", .names = {"Thmin", "Step", "value 3", "value 4", "value 5", "value 6"}},
                      Intensity_Error);
    stop_at_line(n, "the (6f8.0) line does not read", Intensity_Error);
  }
  std::string_view layout;
  // The code selects the columns. OCT85 and FEB86 have the intensity in columns 25 to 31 and its
  // deviation in 33 to 39; AUG86 has them in 52 to 61 and 63 to 72. An unknown code stops here,
  // because reading the wrong columns could yield plausible but false numbers.
  if (date == "OCT85" || date == "FEB86") {
    layout = "(24x,f7.0,1x,f7.0)";
  } else if (date == "AUG86") {
    layout = "(51x,f10.0,1x,f10.0)";
  } else {
    listing("     When was this data taken. OCT85,FEB86 or AUG86 ?");
    stop_at_line(n, "date code '" + date + "' is none of OCT85, FEB86 and AUG86", Intensity_Error);
  }
  check_points(n, npts);
  p.Thmin = r[0];
  p.Step = r[1];
  // Thmax and the abscissae are built from the step, which must be positive for them to increase.
  if (!(p.Step > 0.0f)) stop_at_line(n, "the step is not positive", Intensity_Error);
  p.Thmax = p.Thmin + static_cast<float>(npts - 1) * p.Step;
  const Record_Layout point{.fmt = layout, .names = {"intensity", "standard deviation"}};
  // Worked out once before the loop, since the layout is the same for every data line.
  const Field_Columns columns = field_columns(point);
  for (int i = 1; i <= npts; ++i) {
    float y = 0.0f, s = 0.0f;
    const std::string l = text_line(n, "data line");
    if (runtime::Read_Internal(l, layout, {y, s}) != runtime::Io_Ok || !std::isfinite(y) || !std::isfinite(s)) {
      stop_at_bad_field(n, state.line, l, point, Intensity_Error);
      stop_at_line(n, "the intensity and its standard deviation do not read", Intensity_Error);
    }
    // A line can pass the formatted read although one of its fields is absent, so the fields are
    // checked separately before the values are stored.
    if (const int k = missing_field(l, columns, point.kinds, 2); k > 0)
      stop_at_missing_field(n, state.line, k, point, Intensity_Error);
    // Intensities at or below 1e-5, negative ones included, become 1, while the variance remains
    // the square of the deviation as read.
    a.Y(i, n) = y <= 1e-5f ? 1.0f : y;
    a.VAR(i, n) = s * s;
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
  }
  Pattern_Data(n).NPTS = npts;
  datt_line(n);
}

// After three heading lines and any lines starting with an exclamation mark come the count line,
// the range line and the intensities. The switch on the count line tells whether a block of
// standard deviations follows.
void read_code_5(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = arrays();
  auto& d = Pattern_Data(n);
  listing(" -> Heading of input data:");
  for (int k = 1; k <= 3; ++k) listing("   -> " + std::string(runtime::Trim_Right(text_line(n, "heading line"))));
  std::string l;
  for (;;) {
    l = text_line(n, "point-count line");
    // An empty line gives the null character here, so it ends the loop and is then read as the
    // count line.
    if (l[0] != '!') break;
    listing("   -> " + std::string(runtime::Trim_Right(l)));
  }
  int npts = 0, sw = 0;
  float ts = 0, tr = 0, cnorm = 0, mon = 0;
  if (runtime::List_Read_Text(l, {npts, ts, tr, sw, cnorm, mon}) != runtime::Io_Ok || !std::isfinite(ts) ||
      !std::isfinite(tr) || !std::isfinite(cnorm) || !std::isfinite(mon)) {
    stop_at_bad_field(n, state.line, l,
                      {.kinds = "iffiff",
                       .names = {"NPTS", "sample temperature", "regulation temperature", "switch", "Cnorm", "monitor"}},
                      Intensity_Error, 6);
    stop_at_line(n, "NPTS, temperatures, switch and monitors do not read", Intensity_Error);
  }
  d.Sample_Temperature = ts;
  read_range(n);
  put("(a,i5,a,2f8.2)", {"   -> NPTS: ", npts, " Temperature (Sample & Regul): ", ts, tr});
  put("(a,3f12.5,2f12.1)", {"   -> THMIN,STEP,THMAX,MONITs: ", p.Thmin, p.Step, p.Thmax, cnorm, mon});
  // The count comes from the file and sizes the vectors below, so it is checked first. The range
  // line does not alter it.
  check_points(n, npts);
  std::vector<float> y(static_cast<std::size_t>(npts)), s;
  if (!list_read_file(y)) stop_at_unread_values(n, {.names = {"intensity"}}, y.size(), Intensity_Error);
  if (sw != 0) {
    s.resize(y.size());
    if (!list_read_file(s)) stop_at_unread_values(n, {.names = {"standard deviation"}}, s.size(), Intensity_Error);
    listing("   -> Standard deviations of Yi read from file ");
    double sum = 0.0;
    for (int i = 1; i <= npts; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      float v = s[k] * s[k];
      // The intensity is raised to at least 1e-4 because it divides the variance in the sum below.
      // A variance under 1e-6 is replaced by 1.
      a.Y(i, n) = std::max(y[k], 1e-4f);
      if (v < 1e-6f) v = 1.0f;
      a.VAR(i, n) = v;
      sum += v / a.Y(i, n);
    }
    p.Count_Normalisation = static_cast<float>(sum / npts);
  } else {
    float f = 1.0f;
    // Both monitors must exceed 1 for the scaling to apply; otherwise the variance equals the
    // intensity. With cnorm 1000 and mon 4000 the factor is 0.25, so an intensity of 200 gets
    // variance 50.
    if (cnorm > 1.0f && mon > 1.0f) {
      f = cnorm / mon;
      listing("   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
    } else {
      listing("   -> Standard deviations of Yi assumed SQRT(Yi) ");
    }
    for (int i = 1; i <= npts; ++i) {
      a.Y(i, n) = y[static_cast<std::size_t>(i - 1)];
      a.VAR(i, n) = f * a.Y(i, n);
    }
  }
  for (int i = 1; i <= npts; ++i) a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
  d.NPTS = npts;
  datt_line(n);
}

// The file states no point count. Records are taken until an end mark, the end of the file or the
// 180-degree limit, and the last record taken is then left out of the pattern.
void read_code_6(int n) {
  auto& p = tables::Pattern_Tables(n);
  const std::string title = text_line(n, "title line");
  temperature_after_tsamp(title, n);
  float step = 0.0f, thmin = 0.0f, cnorm = 0.0f, mon = 0.0f;
  // Reads one header line into the given floats and returns only if the line reads and all values
  // are finite. The names are listed in the order of the values, so that a message can point at
  // the right field.
  const auto line_of = [&](std::string_view what, std::string_view fmt, std::initializer_list<std::string_view> names,
                           std::initializer_list<float*> values) {
    const std::string l = text_line(n, what);
    std::vector<In_Item> items;
    for (float* v : values) items.emplace_back(*v);
    bool finite = true;
    const bool read = runtime::Read_Internal(l, runtime::Parsed_Format(fmt), items) == runtime::Io_Ok;
    for (float* v : values) finite = finite && std::isfinite(*v);
    if (read && finite) return;
    stop_at_bad_field(n, state.line, l, {.fmt = fmt, .names = names}, Intensity_Error);
    stop_at_line(n, "the " + std::string(what) + " does not read", Intensity_Error);
  };
  line_of("step line", "(16x,f8.3)", {"step"}, {&step});
  line_of("first-angle line", "(f8.3)", {"first angle"}, {&thmin});
  line_of("monitor line", "(2f8.0)", {"normalisation monitor", "monitor"}, {&cnorm, &mon});
  if (!(step > 0.0f)) stop_at_line(n, "the step is not positive", Intensity_Error);
  p.Step = step;
  p.Thmin = thmin;
  listing(" -> Heading of input data:");
  listing("   ->   Title: " + std::string(runtime::Trim_Right(title)));
  put("(a,f6.3)", {"   ->    Step: ", step});
  put("(a,f8.3)", {"   ->   Thmin: ", thmin});
  float factor = 1.0f;
  // A monitor below 1 counts as not given: it takes the normalisation value and the factor stays
  // 1, which also avoids dividing by zero. Otherwise cnorm 50000 and mon 100000 give 0.5, which
  // later scales the variances in store_cells.
  if (mon < 1.0f) {
    mon = cnorm;
  } else {
    factor = cnorm / mon;
  }
  p.Count_Normalisation = factor;
  put("(a,2f8.0)", {"   -> Monitors: ", cnorm, mon});
  // At most a 180-degree scan.
  const double max_rec = std::min(std::round(18.0 / step), 1.0e9);
  runtime::Edit_Format fmt;
  // Parsed once here because the same format serves every record in the loop.
  runtime::Parse_Edit_Format("(10(i2,f6.0))", fmt);
  const Record_Layout pairs{.fmt = "(10(i2,f6.0))", .kinds = "if", .names = {"cell count", "intensity"}};
  const Field_Columns columns = field_columns(pairs);
  std::vector<int> cells;
  std::vector<float> y;
  int nrec = 0;
  // The first record cut short of its ten pairs: refused when it is one of
  // the records the pattern takes (every record but the last).
  int short_line = 0, short_field = 0, short_record = 0;
  // The limit is tested before the read, so no line is consumed once it is reached.
  for (std::string l; nrec < max_rec && next_line(l);) {
    std::array<int, 10> c{};
    std::array<float, 10> v{};
    std::vector<In_Item> items;
    for (int k = 0; k < 10; ++k) {
      items.emplace_back(c[static_cast<std::size_t>(k)]);
      items.emplace_back(v[static_cast<std::size_t>(k)]);
    }
    if (runtime::Read_Internal(l, fmt, items) != runtime::Io_Ok || !all_finite(v)) {
      stop_at_bad_field(n, state.line, l, pairs, Intensity_Error);
      stop_at_line(n, "a record of (cell count, intensity) pairs does not read", Intensity_Error);
    }
    // An intensity of -1000 in the first pair marks the end of the data. The test precedes the
    // increment, so the mark is not counted as a record.
    if (std::fabs(v[0] + 1000.0f) < 0.001f) break;
    ++nrec;
    // A short record cannot be refused yet, because it may turn out to be the last one, which is
    // not used. Only the first is remembered; if that one is the last, no earlier record was
    // short.
    if (short_line == 0) {
      if (const int k = missing_field(l, columns, pairs.kinds, 20); k > 0) {
        short_line = state.line;
        short_field = k;
        short_record = nrec;
      }
    }
    // The last full record is not counted.
    need_points(10LL * nrec - 10);
    cells.insert(cells.end(), c.begin(), c.end());
    y.insert(y.end(), v.begin(), v.end());
  }
  // Five records give 40 points; the pairs of the fifth are in the vectors but store_cells does
  // not reach them. One record gives 0 and none gives -10, and check_points receives these as they
  // are.
  const int npts = 10 * nrec - 10;
  // With five records, a short third one is refused, while a short fifth one passes because its
  // pairs are not used.
  if (short_line > 0 && short_record < nrec) stop_at_missing_field(n, short_line, short_field, pairs, Intensity_Error);
  check_points(n, npts);
  p.Thmax = p.Thmin + static_cast<float>(npts - 1) * p.Step;
  store_cells(n, cells, y, npts, factor);
  datt_line(n);
}

}  // namespace

// The sign of Ins matters here: 4 and -4 are different layouts with separate readers. A code
// outside the listed cases stops with Invalid_Instr before anything is read.
void Read_Multidetector_File(int n) {
  switch (tables::Pattern_Tables(n).Ins) {
    case 1: read_code_1(n); break;
    case 2: read_code_2(n); break;
    case 3: read_code_3(n); break;
    case 4: read_code_4(n); break;
    case -4: read_code_minus_4(n); break;
    case 5: read_code_5(n); break;
    case 6: read_code_6(n); break;
    default: stop(Invalid_Instr);
  }
}

}  // namespace qv::observed_data
