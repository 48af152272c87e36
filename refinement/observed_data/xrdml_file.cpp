// XRDML files (Ins 13, .xrdml): the first 2-theta range (or list of
// positions, for a scan of no constant step) and the counts of
// every scan, each times its attenuation factor when the scan gives them,
// summed point by point; fixed tag strings looked for line by line, lines
// of any length.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/panalytical_files.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"

namespace qv::observed_data {
namespace {

using namespace detail;

// A scan's counts: "intensities" in the files of the first versions of the
// format, "counts" in those the diffractometers' software writes since
// (version 1.5 on); a file holds one kind.
constexpr std::string_view Intensities_Tag = "<intensities unit=\"counts\">";
constexpr std::string_view Intensities_End = "</intensities>";
constexpr std::string_view Newer_Tag = "<counts unit=\"counts\">";
constexpr std::string_view Newer_End = "</counts>";
// A scan's attenuation factors, one a point, before its counts: the counts
// taken behind the automatic attenuator are to be multiplied by them.
constexpr std::string_view Factors_Tag = "<beamAttenuationFactors>";
constexpr std::string_view Factors_End = "</beamAttenuationFactors>";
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

using diffraction_patterns::Xrdml_List_End;
using diffraction_patterns::Xrdml_List_Tag;
using diffraction_patterns::Xrdml_Two_Theta_Tag;

[[noreturn]] void bad_positions(int n, int line, std::string_view what) {
  run_services::Write_Stop_Reason(std::string(Prefix) + "error reading the 2Theta positions");
  state.line = line;
  stop_at_line(n, what, Interrupted);
}

// The list of 2-theta positions on the line just read: each a number above
// the one before, else the stop naming the line and the field.
void read_list(int n, const std::string& line, std::vector<float>& x) {
  std::string_view t;
  if (!between(line, Xrdml_List_Tag, Xrdml_List_End, t))
    bad_positions(n, state.line, "listPositions without </listPositions> on its line");
  diffraction_patterns::Position_List_Fault f;
  if (!diffraction_patterns::Read_Position_List(t, x, f)) {
    if (f.kind == 'n') {
      run_services::Write_Stop_Reason(std::string(Prefix) + "error reading the 2Theta positions");
      stop_at_value(n, state.line, f.field, "2Theta position", f.text, Interrupted, 'f');
    }
    bad_positions(n, state.line,
                  "field " + std::to_string(f.field) + " (2Theta position): '" + f.text + "' does not increase");
  }
  if (x.empty()) bad_positions(n, state.line, "listPositions holds no position");
}

}  // namespace

void Read_XRDML_File(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = dimensions::Refinement_Arrays;
  // First pass: the number of scans.
  std::string line;
  int intensities = 0, newer = 0;
  while (next_record(line)) {
    if (line.find("</xrdMeasurement>") != std::string::npos) break;
    if (line.find(Intensities_Tag) != std::string::npos) ++intensities;
    if (line.find(Newer_Tag) != std::string::npos) ++newer;
  }
  const bool counts_tag = intensities == 0 && newer > 0;
  const std::string_view Counts_Tag = counts_tag ? Newer_Tag : Intensities_Tag;
  const std::string_view Counts_End = counts_tag ? Newer_End : Intensities_End;
  const int scans = counts_tag ? newer : intensities;
  runtime::Rewind_Unit(Data_Unit);
  state.line = 0;
  if (!find_line(line, Xrdml_Two_Theta_Tag)) fail("end of file while trying to read Wavelength");
  // The 2-theta range, or the list of the positions of a scan of no
  // constant step, whichever comes first.
  std::vector<float> list;
  bool listed = false, start = false;
  while (!start && !listed && next_record(line)) {
    listed = line.find(Xrdml_List_Tag) != std::string::npos;
    start = !listed && line.find("<startPosition>") != std::string::npos;
  }
  if (listed) {
    read_list(n, line, list);
    p.Thmin = list.front();
    p.Thmax = list.back();
  } else {
    if (!start) fail("<startPosition> string not found!");
    p.Thmin = position(line, "<startPosition>", "</startPosition>");
    if (!find_line(line, "<endPosition>")) fail("<endPosition> string not found!");
    p.Thmax = position(line, "<endPosition>", "</endPosition>");
  }

  if (scans < 1) fail("<intensities unit=\"counts\"> string not found!");
  int npts = 0;
  // The sum of each point's counts times its factor squared: the variance
  // of the attenuated counts made true intensities.
  std::vector<double> variance;
  std::vector<float> factor;
  bool attenuated = false;
  for (int k = 1; k <= scans; ++k) {
    // The scan's factors, when it has them, stand before its counts.
    factor.clear();
    std::string factor_text;
    int factor_at = 0;
    bool found = false, axis = false;
    std::vector<float> own;
    while (!found && next_record(line)) {
      found = line.find(Counts_Tag) != std::string::npos;
      // A later scan's own 2-theta axis must be the first one's when either
      // is a list: the counts of scans on other positions are not summed.
      if (!found && k > 1 && line.find(Xrdml_Two_Theta_Tag) != std::string::npos) axis = true;
      if (!found && axis) {
        const bool own_list = line.find(Xrdml_List_Tag) != std::string::npos;
        if (own_list && listed) read_list(n, line, own);
        if ((own_list && (!listed || own != list)) || (listed && line.find("<startPosition>") != std::string::npos))
          bad_positions(n, state.line, "scan " + std::to_string(k) + ": its 2Theta positions are not the first scan's");
        if (line.find("</positions>") != std::string::npos) axis = false;
      }
      std::string_view f;
      if (!found && between(line, Factors_Tag, Factors_End, f)) {
        factor_text = std::string(f);
        factor_at = state.line;
      } else if (!found && line.find(Factors_Tag) != std::string::npos) {
        fail("error reading the beamAttenuationFactors");
      }
    }
    if (!found) fail(std::string(Counts_Tag) + " string not found!");
    if (factor_at > 0) {
      Bad_Field bad;
      const bool ok = for_each_count(factor_text, [&](float v) {
        factor.push_back(v);
        return true;
      }, bad);
      if (!ok) {
        run_services::Write_Stop_Reason(std::string(Prefix) + "error reading the beamAttenuationFactors");
        stop_at_value(n, factor_at, bad.field, "attenuation factor", bad.text, Interrupted, bad.kind);
      }
      const auto zero = std::find_if(factor.begin(), factor.end(), [](float v) { return !(v > 0.0f); });
      if (zero != factor.end()) {
        run_services::Write_Stop_Reason(std::string(Prefix) + "error reading the beamAttenuationFactors");
        state.line = factor_at;
        const auto k = static_cast<std::size_t>(zero - factor.begin());
        stop_at_line(n, "field " + std::to_string(k + 1) + " (attenuation factor): '" +
                            std::string(diffraction_patterns::Line_Words(factor_text)[k]) + "' is not above 0",
                     Interrupted);
      }
      attenuated = true;
    }
    const auto times = [&](int i) {
      return i <= static_cast<int>(factor.size()) ? factor[static_cast<std::size_t>(i - 1)] : 1.0f;
    };
    std::string_view t;
    if (!between(line, Counts_Tag, Counts_End, t)) fail("error reading the intensities");
    Bad_Field bad;
    if (k == 1) {
      // The first scan fixes the number of points.
      bool ok = for_each_count(t, [&](float v) {
        need_points(static_cast<long long>(npts) + 1);
        ++npts;
        const float f = times(npts);
        a.Y(npts, n) = f * v;
        variance.push_back(static_cast<double>(f) * f * std::fabs(v));
        return true;
      }, bad);
      if (!ok) bad_count(n, bad);
      if (npts < 2) fail("error reading the intensities");
    } else {
      int i = 0;
      const bool ok = for_each_count(t, [&](float v) {
        ++i;
        const float f = times(i);
        a.Y(i, n) += f * v;
        variance[static_cast<std::size_t>(i - 1)] += static_cast<double>(f) * f * std::fabs(v);
        return i < npts;
      }, bad);
      if (!ok) bad_count(n, bad);
      if (i < npts) fail("error reading the intensities");
    }
    // One count for each listed position.
    if (listed) {
      const auto words = diffraction_patterns::Line_Words(t).size();
      if (words != list.size())
        bad_positions(n, state.line, "the scan gives " + std::to_string(list.size()) + " 2Theta positions for " +
                                         std::to_string(words) + " counts");
    }
    if (factor_at > 0 && static_cast<int>(factor.size()) < npts) {
      run_services::Write_Stop_Reason(std::string(Prefix) + "error reading the beamAttenuationFactors");
      stop_at_line(n, "the scan gives " + std::to_string(factor.size()) + " attenuation factors for " +
                          std::to_string(npts) + " counts",
                   Interrupted);
    }
  }
  check_points(n, npts);
  p.Step = (p.Thmax - p.Thmin) / static_cast<float>(npts - 1);
  if (listed) d.Constant_Step = 0;
  for (int i = 1; i <= npts; ++i) {
    const float v = attenuated ? static_cast<float>(variance[static_cast<std::size_t>(i - 1)]) : a.Y(i, n);
    a.VAR(i, n) = v > 1e-5f ? v : 1.0f;
    a.TXV(i, n) = listed ? list[static_cast<std::size_t>(i - 1)] : p.Thmin + static_cast<float>(i - 1) * p.Step;
  }
  d.NPTS = npts;
}

}  // namespace qv::observed_data
