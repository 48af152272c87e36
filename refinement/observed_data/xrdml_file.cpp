// XRDML files (Ins 13, .xrdml): the first 2-theta range and the counts of
// every scan, summed point by point; fixed tag strings looked for line by
// line, lines of any length.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"

namespace qv::observed_data {
namespace {

using namespace detail;

constexpr std::string_view Counts_Tag = "<intensities unit=\"counts\">";
constexpr std::string_view Counts_End = "</intensities>";
constexpr std::string_view Prefix = " Error reading a profile XRDML-DATA file: ";

[[noreturn]] void fail(std::string_view what) {
  run_services::Write_Stop_Reason(std::string(Prefix) + std::string(what));
  stop(Interrupted);
}

// Reads lines until one holds `tag`; false at the end of the file.
bool find_line(std::string& line, std::string_view tag) {
  while (next_record(line))
    if (line.find(tag) != std::string::npos) return true;
  return false;
}

// The text between `open` and `close` on the line.
bool between(const std::string& line, std::string_view open, std::string_view close, std::string_view& out) {
  const std::size_t b = line.find(open);
  if (b == std::string::npos) return false;
  const std::size_t s = b + open.size();
  const std::size_t e = line.find(close, s);
  if (e == std::string::npos) return false;
  out = std::string_view(line).substr(s, e - s);
  return true;
}

float position(const std::string& line, std::string_view open, std::string_view close) {
  std::string_view t;
  float v = 0.0f;
  if (!between(line, open, close, t) || !parse_number(t, v))
    fail(std::string(open) + " string not found!");
  return v;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Blank-separated counts; `add` receives each in turn and returns false to
// stop. Returns false when a word is not a finite number: `bad` then holds
// its number among the counts (from 1) and its text.
template <class F>
bool for_each_count(std::string_view t, F&& add, Bad_Field& bad) {
  const char* p = t.data();
  const char* end = p + t.size();
  for (int k = 1;; ++k) {
    while (p < end && blank(*p)) ++p;
    if (p >= end) return true;
    const char* w = p;
    while (p < end && !blank(*p)) ++p;
    const char* start = w;
    if (*w == '+') ++w;
    float v = 0.0f;
    const auto r = std::from_chars(w, p, v);
    if (r.ec != std::errc{} || r.ptr != p || !std::isfinite(v)) {
      bad.field = k;
      bad.text = std::string(start, static_cast<std::size_t>(std::min<std::ptrdiff_t>(p - start, 40)));
      bad.kind = r.ec == std::errc{} && r.ptr == p ? 'n' : 'f';
      return false;
    }
    if (!add(v)) return true;
  }
}

// A count that does not read: the line and its place among the counts.
[[noreturn]] void bad_count(int n, const Bad_Field& bad) {
  run_services::Write_Stop_Reason(std::string(Prefix) + "error reading the intensities");
  stop_at_value(n, state.line, bad.field, "count", bad.text, Interrupted, bad.kind);
}

}  // namespace

void Read_XRDML_File(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = dimensions::Refinement_Arrays;
  // First pass: the number of scans.
  std::string line;
  int scans = 0;
  while (next_record(line)) {
    if (line.find("</xrdMeasurement>") != std::string::npos) break;
    if (line.find(Counts_Tag) != std::string::npos) ++scans;
  }
  runtime::Rewind_Unit(Data_Unit);
  state.line = 0;
  if (!find_line(line, "<positions axis=\"2Theta\" unit=\"deg\">"))
    fail("end of file while trying to read Wavelength");
  if (!find_line(line, "<startPosition>")) fail("<startPosition> string not found!");
  p.Thmin = position(line, "<startPosition>", "</startPosition>");
  if (!find_line(line, "<endPosition>")) fail("<endPosition> string not found!");
  p.Thmax = position(line, "<endPosition>", "</endPosition>");

  if (scans < 1) fail("<intensities unit=\"counts\"> string not found!");
  int npts = 0;
  for (int k = 1; k <= scans; ++k) {
    if (!find_line(line, Counts_Tag)) fail("<intensities unit=\"counts\"> string not found!");
    std::string_view t;
    if (!between(line, Counts_Tag, Counts_End, t)) fail("error reading the intensities");
    Bad_Field bad;
    if (k == 1) {
      // The first scan fixes the number of points.
      bool ok = for_each_count(t, [&](float v) {
        need_points(static_cast<long long>(npts) + 1);
        ++npts;
        a.Y(npts, n) = v;
        return true;
      }, bad);
      if (!ok) bad_count(n, bad);
      if (npts < 2) fail("error reading the intensities");
    } else {
      int i = 0;
      const bool ok = for_each_count(t, [&](float v) {
        a.Y(++i, n) += v;
        return i < npts;
      }, bad);
      if (!ok) bad_count(n, bad);
      if (i < npts) fail("error reading the intensities");
    }
  }
  check_points(n, npts);
  p.Step = (p.Thmax - p.Thmin) / static_cast<float>(npts - 1);
  for (int i = 1; i <= npts; ++i) {
    a.VAR(i, n) = a.Y(i, n) > 1e-5f ? a.Y(i, n) : 1.0f;
    a.TXV(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
  }
  d.NPTS = npts;
}

}  // namespace qv::observed_data
