// The PANalytical family (Ins 13), chosen by the data file's extension: the
// csv and JCP exports read here, UDF and XRDML by their own readers.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::observed_data {
namespace {

using namespace detail;

// Loads one scan export into pattern n's columns of the shared Refinement_Arrays: abscissas in
// TXV, intensities in Y, variances in VAR, points counted from 1. Read_Panalytical_File picks the
// reader from the extension. Both readers defined here walk the header line by line with next_line
// until the point section, store the points, have their number checked, set NPTS and take the
// range from the first and last point. The pattern tables receive Thmin, Thmax and Step;
// state.line supplies the line number for the messages. An end of file inside the header, or a
// number that does not read where one is required, stops the run.
constexpr std::string_view Csv_Eof = " Error reading a profile CSV-DATA file: end of file!";
constexpr std::string_view Jcp_Eof = " Error reading a profile JCP-DATA file: end of file!";

[[noreturn]] void interrupted(std::string_view message) {
  // The reason is written first because the stop does not return and its own text is the general
  // Interrupted one.
  run_services::Write_Stop_Reason(message);
  stop(Interrupted);
}

// A header value that does not read: the line naming the file, line, key
// and value, then the stop.
[[noreturn]] void bad_value(int n, std::string_view key, std::string_view value) {
  // state.line is the line last read, so this has to be called before another line is fetched. The
  // value is cut to 40 characters to keep the message short.
  interrupted(" => " + data_file_name(n) + ": line " + std::to_string(state.line) + ": " + std::string(key) + ": '" +
              std::string(trim(value).substr(0, 40)) + "' is not a number");
}

// Case and leading blanks count. A line shorter than the key yields a shorter substring and
// compares unequal.
bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// Columns count from 1, so col 8 is index 7. A line that ends before the column gives an empty
// view. The view points into the line's own buffer and lasts only until the next line is read.
std::string_view from_column(std::string_view line, std::size_t col) {
  return col - 1 < line.size() ? line.substr(col - 1) : std::string_view{};
}

// Thmin, Thmax and Step from the abscissas read.
void range_from_points(int n, int npts) {
  auto& p = tables::Pattern_Tables(n);
  auto& a = dimensions::Refinement_Arrays;
  // Needs at least one point, as npts is used as an index. The values replace those the header
  // gave.
  p.Thmin = a.TXV(1, n);
  p.Thmax = a.TXV(npts, n);
  // N points span N - 1 gaps: 101 points from 10 to 20 give a step of 0.1. A single point has no
  // gap, so Step keeps its earlier value.
  if (npts >= 2) p.Step = (p.Thmax - p.Thmin) / static_cast<float>(npts - 1);
}

void read_csv(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = dimensions::Refinement_Arrays;
  std::vector<std::string> rec;
  runtime::Format_Records("(/,a)", {" => Reading a profile DATA file in format: Philips_Xcelerator (csv)"}, rec);
  for (const auto& r : rec) listing(r);
  // The abscissas come from the file, so the common tail must check that they increase; 0 here
  // asks for that check.
  d.Constant_Step = 0;
  int npts = 0;
  // Records whether the header gave a number of points, which decides if data that end early
  // deserve a warning.
  bool counted = false;
  std::string line;
  for (;;) {
    if (!next_line(line)) interrupted(Csv_Eof);
    const std::string_view l = line;
    if (starts(l, "[Scan points]")) break;
    std::array<float, 2> v{};
    if (starts(l, "Title 1")) {
      // Column 8 directly follows the seven characters of the key, so the separating comma is
      // still there and is dropped. The numeric keys below start two columns after their key and
      // so skip the separator.
      std::string_view t = from_column(l, 8);
      if (!t.empty() && t.front() == ',') t.remove_prefix(1);
      put("(a,a)", {" -> Title of data file: ", trim(t)});
    } else if (starts(l, "K-Alpha1 wavelength")) {
      // Wavelengths and their ratio are only listed, so one that does not read is passed over. The
      // range, the step and the number of points stop the run instead.
      if (list_read_text(from_column(l, 21), std::span(v).first(1))) put("(a,f10.5)", {" -> K-Alpha1 wavelength: ", v[0]});
    } else if (starts(l, "K-Alpha2 wavelength")) {
      if (list_read_text(from_column(l, 21), std::span(v).first(1))) put("(a,f10.5)", {" -> K-Alpha2 wavelength: ", v[0]});
    } else if (starts(l, "Ratio K-Alpha2/K-Alpha1")) {
      if (list_read_text(from_column(l, 25), std::span(v).first(1)))
        put("(a,f10.5)", {" -> Ratio K-Alpha2/K-Alpha1: ", v[0]});
    } else if (starts(l, "Data angle range")) {
      if (!list_read_text(from_column(l, 18), v)) bad_value(n, "Data angle range", from_column(l, 18));
      p.Thmin = v[0];
      p.Thmax = v[1];
      put("(a,2f10.5)", {" -> Data angle range: ", p.Thmin, p.Thmax});
    } else if (starts(l, "Scan step size")) {
      if (!list_read_text(from_column(l, 16), std::span(v).first(1))) bad_value(n, "Scan step size", from_column(l, 16));
      p.Step = v[0];
      put("(a,f10.6)", {" -> Scan step size: ", p.Step});
    } else if (starts(l, "No. of points")) {
      if (runtime::List_Read_Text(from_column(l, 15), {npts}) != runtime::Io_Ok)
        bad_value(n, "No. of points", from_column(l, 15));
      put("(a," + int_field(5, npts) + ")", {" -> No. of points: ", npts});
      need_points(npts);
      counted = true;
    }
  }
  // HighScore's export gives no count: its points then run to the end of
  // the data, a point beyond the arrays refused as too many.
  if (!counted) npts = Point_Limit() + 1;
  // Index of the last point stored. It stays behind npts when the data end early, and it, not the
  // header's count, becomes NPTS.
  int read = 0;
  if (next_line(line)) {  // the column titles
    for (int i = 1; i <= npts; ++i) {
      // Blank lines among the points are passed over; when the line after
      // them is no point, the data end at the first of them.
      int blank = 0;
      // Goes false at the end of the file, which tells that case from a line of text that ended
      // the blank ones.
      bool more = true;
      while ((more = next_line(line)) && trim(line).empty())
        if (blank == 0) blank = state.line;
      if (!more) {
        // Without a count the end of the file is the normal end of the points, so only a counted
        // file is warned about. The warning names the first blank line if there was one.
        if (counted) short_data_warning(n, blank > 0 ? blank : state.line, "No. of points", npts, read);
        break;
      }
      // Tested before the point is stored, so the arrays are not written past the limit.
      if (i > Point_Limit()) too_many_points(i);
      std::array<float, 2> v{};
      const std::size_t k = line.find(',');
      bool ok;
      // Each side of the first comma is read on its own: "10.013,245" gives an angle of 10.013 and
      // an intensity of 245. A line without a comma is read as two list items.
      if (k != std::string::npos) {
        std::array<float, 1> x{}, y{};
        ok = list_read_text(std::string_view(line).substr(0, k), x) &&
             list_read_text(std::string_view(line).substr(k + 1), y);
        v = {x[0], y[0]};
      } else {
        ok = list_read_text(line, v);
      }
      if (!ok) {
        // After blank lines, or as the next section ("[End]"), a line
        // that is no point ends the points; any other line that does not
        // read is refused (it ended the data early, with the points after
        // it lost).
        if (blank > 0 || trim(line).starts_with('[')) {
          if (counted) short_data_warning(n, blank > 0 ? blank : state.line, "No. of points", npts, read);
          break;
        }
        // Names the field that fails. If it finds none to blame it returns, and the general
        // message below stops the run.
        stop_at_bad_field(n, state.line, line, {.names = {"angle", "intensity"}}, Interrupted, 2);
        interrupted(" => " + data_file_name(n) + ": line " + std::to_string(state.line) +
                    ": the line holds no angle and intensity");
      }
      a.TXV(i, n) = v[0];
      a.Y(i, n) = v[1];
      // Counting statistics: the variance equals the count, so 400 gives 400. An intensity of 1e-5
      // or less takes 1, which keeps the variance above zero.
      a.VAR(i, n) = v[1] > 1e-5f ? v[1] : 1.0f;
      read = i;
    }
  }
  // The check precedes range_from_points, which indexes the last point and would reach index 0 if
  // none had been stored.
  check_points(n, read);
  d.NPTS = read;
  range_from_points(n, read);
}

void read_jcp(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = dimensions::Refinement_Arrays;
  std::vector<std::string> rec;
  runtime::Format_Records("(/,a)", {" => Reading a profile DATA file in format: PANalytical-JCP"}, rec);
  for (const auto& r : rec) listing(r);
  d.Constant_Step = 0;
  int npts = 0, filled = 0;
  runtime::Edit_Format fmt;
  // The format is parsed once here and reused for each data record.
  runtime::Parse_Edit_Format("(f9.3,1x,5f11.3)", fmt);
  // Describes the same columns to the error helpers, so that a bad or blank field can be named:
  // one angle, then five intensities.
  const Record_Layout record{.fmt = "(f9.3,1x,5f11.3)",
                             .names = {"angle", "intensity", "intensity", "intensity", "intensity", "intensity"}};
  const Field_Columns columns = field_columns(record);
  std::string line;
  for (;;) {
    if (!next_line(line)) interrupted(Jcp_Eof);
    const std::string_view l = line;
    std::array<float, 1> v{};
    if (starts(l, "## TITLE=")) {
      put("(a,a)", {" -> Title: ", trim(from_column(l, 10))});
    } else if (starts(l, "##$WAVELENGTH ALPHA1=")) {
      if (list_read_text(from_column(l, 22), v)) put("(a,f10.5)", {" -> K-Alpha1 wavelength: ", v[0]});
    } else if (starts(l, "##$WAVELENGTH ALPHA2=")) {
      if (list_read_text(from_column(l, 22), v)) put("(a,f10.5)", {" -> K-Alpha2 wavelength: ", v[0]});
    } else if (starts(l, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      if (list_read_text(from_column(l, 34), v)) put("(a,f10.5)", {" -> Ratio K-Alpha2/K-Alpha1: ", v[0]});
    } else if (starts(l, "## FIRSTX=")) {
      if (!list_read_text(from_column(l, 11), v)) bad_value(n, "## FIRSTX=", from_column(l, 11));
      p.Thmin = v[0];
      put("(a,f10.5)", {" -> Initial angle: ", p.Thmin});
    } else if (starts(l, "## LASTX= ")) {
      // The blank after the sign is part of the key, which brings it to ten characters and puts
      // the value at column 11, as for the other limits.
      if (!list_read_text(from_column(l, 11), v)) bad_value(n, "## LASTX=", from_column(l, 11));
      p.Thmax = v[0];
      put("(a,f10.5)", {" -> Final   angle: ", p.Thmax});
    } else if (starts(l, "## DELTAX=")) {
      if (!list_read_text(from_column(l, 11), v)) bad_value(n, "## DELTAX=", from_column(l, 11));
      p.Step = v[0];
      put("(a,f10.6)", {" -> Scan step size: ", p.Step});
    } else if (starts(l, "## NPOINTS=")) {
      // The count and DELTAX must both come before the XYDATA line: its loop uses them at once,
      // and with npts still 0 it would read no record.
      if (runtime::List_Read_Text(from_column(l, 12), {npts}) != runtime::Io_Ok)
        bad_value(n, "## NPOINTS=", from_column(l, 12));
      put("(a," + int_field(5, npts) + ")", {" -> No. of points: ", npts});
      need_points(npts);
    } else if (starts(l, "## XYDATA= X++<Y..Y>")) {
      // Record k holds the points 5k + 1 .. 5k + 5; only those within NPTS
      // are kept.
      for (int k = 0; 5 * k + 1 <= npts; ++k) {
        if (!next_line(line)) interrupted(Jcp_Eof);
        float x = 0;
        std::array<float, 5> y{};
        if (runtime::Read_Internal(line, fmt, {x, y[0], y[1], y[2], y[3], y[4]}) != runtime::Io_Ok ||
            !std::isfinite(x) || !all_finite(y)) {
          Bad_Field bad;
          run_services::Write_Stop_Reason(
              find_bad_field(line, record, 6, bad)
                  ? value_message(n, state.line, bad.field, bad.name, bad.text, bad.kind)
                  : " => " + data_file_name(n) + ": line " + std::to_string(state.line) + ": the data record does not read");
          interrupted(" Error reading a profile JCP-DATA file: bad data record!");
        }
        // The abscissa and the intensities of the points within NPTS.
        const std::size_t needed = 1 + static_cast<std::size_t>(std::min(5, npts - 5 * k));
        // A blank field can read as 0, so fields that must hold a value are checked separately.
        // With 12 points the third record (k = 2) needs three fields: the abscissa and two
        // intensities.
        if (const int m = missing_field(line, columns, record.kinds, needed); m > 0)
          stop_at_missing_field(n, state.line, m, record, Interrupted);
        for (int j = 0; j < 5 && 5 * k + 1 + j <= npts; ++j) {
          const int i = 5 * k + 1 + j;
          // A record gives only its first abscissa and the rest follow by the step: x = 20 and
          // Step = 0.02 put the fourth point (j = 3) at 20.06.
          a.TXV(i, n) = x + static_cast<float>(j) * p.Step;
          a.Y(i, n) = y[static_cast<std::size_t>(j)];
          filled = std::max(filled, i);
        }
      }
    } else if (starts(l, "## END=")) {
      break;
    }
  }
  check_points(n, filled);
  for (int i = 1; i <= filled; ++i) a.VAR(i, n) = a.Y(i, n) > 1e-5f ? a.Y(i, n) : 1.0f;
  d.NPTS = filled;
  // Runs last because it replaces Step, which the loop above needed as the header gave it.
  range_from_points(n, filled);
}

}  // namespace

void Read_Panalytical_File(int n) {
  // Six characters are enough for ".xrdml"; a longer extension is cut before it is compared.
  const std::string ext(tables::Run_File_Names.Data_File_Ext[static_cast<std::size_t>(n)].view().substr(0, 6));
  std::string field = ext;
  field.resize(6, ' ');
  listing("      Data from PANalytical formats");
  listing("      Extension:  " + field);
  const std::string e(runtime::Trim_Right(field));
  // The comparison is exact, so only the spellings listed are recognised; a mixture such as ".cSV"
  // goes to the refusal at the end.
  auto any = [&](std::initializer_list<std::string_view> forms) {
    return std::find(forms.begin(), forms.end(), std::string_view(e)) != forms.end();
  };
  if (any({".csv", ".CSV", ".Csv", ".CSv"})) {
    read_csv(n);
  } else if (any({".udf", ".UDF", ".Udf", ".UDf"})) {
    Read_UDF_File(n);
  } else if (any({".jcp", ".JCP", ".Jcp", ".JCp"})) {
    read_jcp(n);
  } else if (any({".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"})) {
    Read_XRDML_File(n);
  } else {
    const std::string m = " => The extension '" + e + "' of " + data_file_name(n) +
                          " is not one of the PANalytical formats (csv, udf, jcp, xrdml)";
    listing(m);
    run_services::Write_Stop_Reason(m);
    stop(Invalid_Instr);
  }
}

}  // namespace qv::observed_data
