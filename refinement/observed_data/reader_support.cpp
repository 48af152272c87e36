// The helpers every format reader shares.
#include "refinement/observed_data/reader_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "library/text/findfmt.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::observed_data::detail {

using runtime::Format_Text;
using runtime::In_Item;

[[noreturn]] void stop(std::string_view text) {
  run_services::Stop_Warning_Box(text, 1);
  // Stop_Warning_Box with the stop flag does not return; should a test's exit
  // handler return, end here all the same.
  runtime::Program_Stop(1);
}

[[noreturn]] void stop_at_line(int n, std::string_view what, std::string_view box) {
  run_services::Write_Stop_Reason(" => " + data_file_name(n) + ": line " + std::to_string(state.line) + ": " +
                                  std::string(what));
  stop(box);
}

[[noreturn]] void profile_read_error(std::string_view detail) {
  run_services::Write_Stop_Reason(" Error reading a profile DATA file:");
  const auto& m = text::FindFMT_Message_Lines;
  if (!detail.empty()) {
    run_services::Write_Stop_Reason(detail);
  } else {
    for (int i = 1; i <= m.count; ++i) run_services::Write_Stop_Reason(m.line(i).view());
  }
  stop(Interrupted);
}

void listing(std::string_view line) { runtime::Write_Record(Listing_Unit, line); }

void put(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  std::vector<std::string> rec;
  runtime::Format_Records(fmt, items, rec);
  for (const auto& r : rec) listing(r);
}

std::string data_file_name(int n) {
  const auto& names = tables::Run_File_Names;
  return std::string(names.Data_File_Name[static_cast<std::size_t>(n)].trimmed()) +
         std::string(names.Data_File_Ext[static_cast<std::size_t>(n)].trimmed());
}

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool next_record(std::string& line, int* status) {
  const int st = runtime::Read_Record(Data_Unit, line);
  if (status) *status = st;
  if (st != runtime::Io_Ok) return false;
  ++state.line;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool next_line(std::string& line, int* status) {
  if (!next_record(line, status)) return false;
  line.resize(132, ' ');
  return true;
}

void push_back_line() {
  runtime::Backspace_Unit(Data_Unit);
  --state.line;
}

bool all_finite(std::span<const float> v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

namespace {
int file_source(std::string& record) {
  const int st = runtime::Read_Record(Data_Unit, record);
  if (st == runtime::Io_Ok) ++state.line;
  return st;
}
}  // namespace

bool list_read_file(std::span<float> values) {
  std::vector<In_Item> items;
  items.reserve(values.size());
  for (float& v : values) items.emplace_back(v);
  return runtime::List_Read(file_source, items) == runtime::Io_Ok && all_finite(values);
}

bool list_read_text(std::string_view text, std::span<float> values) {
  std::vector<In_Item> items;
  for (float& v : values) items.emplace_back(v);
  bool given = false;
  const runtime::Record_Source source = [&](std::string& record) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    record.assign(text);
    return runtime::Io_Ok;
  };
  return runtime::List_Read(source, items) == runtime::Io_Ok && all_finite(values);
}

bool format_read_file(std::string_view fmt, std::span<float> values) {
  runtime::Edit_Format parsed;
  if (runtime::Parse_Edit_Format(fmt, parsed) != runtime::Io_Ok) return false;
  std::vector<In_Item> items;
  for (float& v : values) items.emplace_back(v);
  return runtime::Format_Read(parsed, file_source, items) == runtime::Io_Ok && all_finite(values);
}

bool format_read_items(const runtime::Edit_Format& fmt, std::span<const In_Item> items) {
  return runtime::Format_Read(fmt, file_source, items) == runtime::Io_Ok;
}

bool parse_number(std::string_view text, float& v) {
  std::string_view t = trim(text);
  if (t.empty()) return false;
  if (t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.size() > 64) return false;
  // Fortran's D exponent, and nothing but a number.
  char buf[65];
  for (std::size_t i = 0; i < t.size(); ++i) buf[i] = (t[i] == 'd' || t[i] == 'D') ? 'e' : t[i];
  float x = 0.0f;
  const auto r = std::from_chars(buf, buf + t.size(), x, std::chars_format::general);
  if (r.ec != std::errc{} || r.ptr != buf + t.size() || !std::isfinite(x)) return false;
  v = x;
  return true;
}

bool parse_integer(std::string_view text, int& v) {
  std::string_view t = trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  int x = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return false;
  v = x;
  return true;
}

void temperature_after_tsamp(std::string_view line, int n) {
  const std::size_t k = line.find("TSAMP");
  if (k == std::string_view::npos) return;
  const std::string_view rest = k + 5 < line.size() ? line.substr(k + 5) : std::string_view{};
  std::array<float, 1> v{};
  Pattern_Data(n).Sample_Temperature = list_read_text(rest, v) ? v[0] : 0.0f;
}

[[noreturn]] void too_many_points(long long npts) {
  // Every number whole, however large the count read from a header.
  const std::string limit = std::to_string(Point_Limit()), count = std::to_string(npts);
  listing(" => Program can handle " + limit + " points, ");
  listing(std::string(22, ' ') + count + " points were input");
  run_services::Write_Stop_Reason(" => Program can handle " + limit + " points, " + count + " points were input");
  stop(Too_Many_Points);
}

void need_points(long long count) {
  if (count > Point_Limit()) too_many_points(count);
}

int range_points(int n, float add) {
  const auto& p = tables::Pattern_Tables(n);
  if (!(p.Step > 0.0f) || !std::isfinite(p.Thmin) || !std::isfinite(p.Thmax)) stop(Intensity_Error);
  // Single precision, as the range is held: 0.25/0.1 + 1.5 is 4 exactly.
  const float x = (p.Thmax - p.Thmin) / p.Step + add;
  if (!std::isfinite(x)) stop(Intensity_Error);
  if (x >= static_cast<float>(Point_Limit()) + 1.0f)
    too_many_points(static_cast<long long>(std::min(static_cast<double>(x), 1e15)));
  return x < 0.0f ? 0 : static_cast<int>(x);
}

void check_points(int n, int npts) {
  if (npts > Point_Limit()) too_many_points(npts);
  if (npts < 1)
    stop(" No points in the data file " + data_file_name(n) + " of pattern " + std::to_string(n) + " ");
}

void datt_line(int n) {
  if (tables::Job_Controls.Rpa <= 0) return;
  const auto& d = Pattern_Data(n);
  runtime::Write_Formatted(Rpa_Unit, "(a,i8,i4,f12.2)", {"DATT ", d.Run_Number, state.bank, d.Sample_Temperature});
}

void finish_points(int n) {
  auto& a = dimensions::Refinement_Arrays;
  const int npts = Pattern_Data(n).NPTS;
  check_points(n, npts);
  int floored = 0;
  for (int i = 1; i <= npts; ++i) {
    if (!std::isfinite(a.TXV(i, n)) || !std::isfinite(a.Y(i, n)) || !std::isfinite(a.VAR(i, n))) {
      run_services::Write_Stop_Reason(Format_Text("(a,a,a,i6,a)", {" => ", data_file_name(n), ": point", i,
                                                                  " is not a finite number"}));
      stop(Intensity_Error);
    }
    if (!(a.VAR(i, n) > 0.0f)) {
      a.VAR(i, n) = 1.0f;
      ++floored;
    }
  }
  if (floored > 0)
    put("(a,i6,a)", {" => Variance zero or negative at", floored, " points: set to 1.0"});
}

}  // namespace qv::observed_data::detail
