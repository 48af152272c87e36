// UXD files (Ins 9): the key lines of the header, then a block of counts at
// constant 2-theta step, with or without an angle column.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::observed_data {
namespace {

using namespace detail;

constexpr std::string_view Uxd_Error = " Error on Socabim UXD Intensity file, check your instr parameter! ";

bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The fields of a data line: split at `delim`, or at blanks and tabs when it
// is 0.
std::vector<std::string_view> fields_of(std::string_view line, char delim) {
  std::vector<std::string_view> out;
  if (delim == 0) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i >= line.size()) break;
      const std::size_t b = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      out.push_back(line.substr(b, i - b));
    }
    return out;
  }
  std::size_t b = 0;
  for (;;) {
    const std::size_t e = line.find(delim, b);
    out.push_back(line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    if (e == std::string_view::npos) break;
    b = e + 1;
  }
  // A delimiter that ends the line leaves no field after it.
  if (!out.empty() && trim(out.back()).empty()) out.pop_back();
  return out;
}

}  // namespace

void Read_UXD_File(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = dimensions::Refinement_Arrays;
  std::vector<std::string> rec;
  runtime::Format_Records("(/,A,/)", {" => Reading intensity in a UXD file, the heading of the file is written below:"},
                          rec);
  for (const auto& r : rec) listing(r);
  bool angle_column = false, cps = false, rates = false, have_step_time = false;
  bool have_start = false, have_step = false;
  float step_time = 1.0f;
  std::string line;
  for (;;) {
    if (!next_line(line)) stop_at_line(n, "end of file in the header", Uxd_Error);
    if (const std::size_t k = line.find("TSAMP"); k != std::string::npos) {
      std::array<float, 1> t{};
      if (!list_read_text(std::string_view(line).substr(k + 5), t))
        stop_at_line(n, "the TSAMP value is not a number", Uxd_Error);
      d.Sample_Temperature = t[0];
    }
    put("(A,A)", {"    ", trim(line)});
    bool marker = true;
    if (starts(line, "_COUNTS") || starts(line, "_CPS")) {
      angle_column = false;
      cps = false;
      rates = starts(line, "_CPS");
    } else if (starts(line, "_2THETACOUNTS")) {
      angle_column = true;
      cps = false;
    } else if (starts(line, "_2THETACPS")) {
      angle_column = true;
      cps = true;
    } else {
      marker = false;
      struct Key {
        std::string_view key;
        int what;
      };
      static constexpr Key keys[] = {{"_2THETA", 1}, {"_START", 1}, {"_STEPSIZE", 2}, {"_STEPTIME", 3},
                                     {"_STEPCOUNT", 4}};
      for (const Key& k : keys) {
        if (!starts(line, k.key)) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) stop_at_line(n, std::string(k.key) + ": no '=' on the line", Uxd_Error);
        const std::string_view value = trim(std::string_view(line).substr(eq + 1));
        if (value.empty()) break;
        float v = 0.0f;
        if (!parse_number(value, v))
          stop_at_line(n, std::string(k.key) + ": '" + std::string(value) + "' is not a number", Uxd_Error);
        switch (k.what) {
          case 1:
            p.Thmin = v;
            have_start = true;
            break;
          case 2:
            p.Step = v;
            have_step = true;
            break;
          case 3:
            step_time = v;
            have_step_time = true;
            break;
          default:
            if (v > static_cast<float>(Point_Limit())) too_many_points(static_cast<long long>(std::min(v, 1e15f)));
            break;
        }
        break;
      }
    }
    if (marker) {
      if (line.find('=') != std::string::npos) {
        std::string skip;
        if (!next_line(skip)) stop_at_line(n, "end of file after the block marker", Uxd_Error);
      }
      break;
    }
  }
  if (cps && !have_step_time) stop_at_line(n, "a _2THETACPS block without a _STEPTIME line", Uxd_Error);
  if ((cps || rates) && have_step_time && !(step_time > 0.0f))
    stop_at_line(n, "_STEPTIME: the step time is not positive", Uxd_Error);

  // The data block: the first line fixes the delimiter.
  if (!next_record(line)) stop_at_line(n, "end of file before the first data line", Uxd_Error);
  const char delim = line.find('\t') != std::string::npos ? '\t'
                     : line.find(';') != std::string::npos ? ';'
                     : line.find(',') != std::string::npos ? ','
                                                            : 0;
  int npts = 0;
  std::vector<float> values;
  // The angles of the first and the last data line, and the points before
  // each: the range when the header gives no start or step.
  float first_angle = 0.0f, last_angle = 0.0f;
  int first_index = -1, last_index = -1;
  for (bool more = true; more; more = next_record(line)) {
    const auto f = fields_of(line, delim);
    values.clear();
    bool ok = true;
    float angle = 0.0f;
    for (std::size_t k = 0; k < f.size() && ok; ++k) {
      float v = 0.0f;
      ok = parse_number(f[k], v);
      if (ok && angle_column && k == 0) angle = v;
      else if (ok) values.push_back(v);
    }
    if (!ok) break;  // a following range header ends the data
    // An angle without its counts would shift every later point by a step.
    if (angle_column && f.size() == 1)
      stop_at_line(n, "field 2 (count) is missing: the line holds the angle alone, where a line of the block holds "
                      "the angle and its counts",
                   Uxd_Error);
    need_points(static_cast<long long>(npts) + static_cast<long long>(values.size()));
    if (angle_column) {
      if (first_index < 0) {
        first_angle = angle;
        first_index = npts;
      }
      last_angle = angle;
      last_index = npts;
    }
    for (float v : values) a.Y(++npts, n) = v;
  }
  check_points(n, npts);
  // A header without "_START"/"_2THETA" or "_STEPSIZE": the angle column
  // gives the range, else the range the tables already hold (the control
  // file's range line, or the resolution file's); with a step of 0 every
  // point would stand at one angle.
  if (angle_column && !have_start) p.Thmin = first_angle;
  if (angle_column && !have_step && last_index > first_index)
    p.Step = (last_angle - first_angle) / static_cast<float>(last_index - first_index);
  if (p.Step == 0.0f)
    stop_at_line(n, have_step ? "_STEPSIZE: the step is 0" : "no _STEPSIZE line gives the step of the data", Uxd_Error);
  d.NPTS = npts;
  p.Thmax = p.Thmin + static_cast<float>(npts - 1) * p.Step;
  if (cps)
    for (int i = 1; i <= npts; ++i) a.Y(i, n) *= step_time;
  // "_CPS" rates stay rates: r = N/t has the variance N/t^2 = r/t, and a
  // zero rate that of one count, 1/t^2.
  const float t = rates ? step_time : 1.0f;
  for (int i = 1; i <= npts; ++i) a.VAR(i, n) = a.Y(i, n) / t;
  const int maxp = tables::Run_Dimensions.MaxPOINT;
  for (int i = 1; i <= maxp; ++i)
    if (a.VAR(i, n) <= 1e-5f) a.VAR(i, n) = i <= npts ? 1.0f / (t * t) : 1.0f;
}

}  // namespace qv::observed_data
