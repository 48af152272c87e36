// Multi-bank time-of-flight files (Ins 14, -14): one bank per pattern, the
// header with the first bank of a file, RALF banks divided by their channel
// widths, an integer counts-per-variance weight for every point.
#include <algorithm>
#include <cmath>
#include <limits>

#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"

namespace qv::observed_data {
namespace {

using namespace detail;
using runtime::Format_Text;

// max(1, nearest integer of r), halves away from zero, saturating.
int weight_of(float r) {
  if (!(r < 2.0e9f)) return std::numeric_limits<int>::max();
  return std::max(1, static_cast<int>(std::lround(r)));
}

// The number after the first occurrence of `key` (from the character after
// it); false when there is none or it does not read.
bool number_after(std::string_view line, std::string_view key, float& v) {
  const std::size_t k = line.find(key);
  if (k == std::string_view::npos) return false;
  std::array<float, 1> x{};
  if (!list_read_text(line.substr(k + key.size()), x)) return false;
  v = x[0];
  return true;
}

void read_header(int n) {
  auto& d = Pattern_Data(n);
  state.fac_y = 1000.0f;
  state.instrument.clear();
  state.line = 0;
  float temperature = -1.0f;
  std::string title;
  if (!next_line(title)) stop(Intensity_Error);
  // "T=" and, further right, a "K": the text between them is the temperature.
  const std::size_t t = title.find("T=");
  const std::size_t k = title.rfind('K');
  if (t != std::string::npos && k != std::string::npos && k > t + 2) {
    std::array<float, 1> v{};
    if (list_read_text(std::string_view(title).substr(t + 2, k - t - 2), v)) {
      temperature = v[0];
      d.Sample_Temperature = temperature;
    }
  }
  listing(" -> Format ISIS multi-bank ");
  put("(a,a)", {" -> Title: ", trim(title)});
  if (temperature > 0.0f) put("(a,f8.2)", {" -> Temperature read in Kelvin:", d.Sample_Temperature});
  for (;;) {
    std::string line;
    if (!next_line(line)) stop_at_line(n, "no BANK line after the header", Intensity_Error);
    if (line.compare(0, 4, "BANK") == 0) {
      state.bank_line = line;
      state.have_bank_line = true;
      return;
    }
    float v = 0.0f;
    if (number_after(line, "fac_y", v) && v != 0.0f) {
      // A negative factor would turn every count below zero, and each would
      // be read as a point of no counts.
      if (v < 0.0f) stop_at_line(n, "the factor fac_y " + Format_Text("(f0.3)", {v}) + " is negative", Intensity_Error);
      state.fac_y = v;
    }
    if (const std::size_t c = line.find("Instrument:"); c != std::string::npos)
      state.instrument = std::string(trim(std::string_view(line).substr(c + 11)));
    if (line.find("Run number :") != std::string::npos && !state.instrument.empty()) {
      const std::size_t r = line.find(state.instrument, line.find("Run number :") + 12);
      if (r != std::string::npos) {
        int run = 0;
        std::string rest = line.substr(r + state.instrument.size());
        if (runtime::List_Read_Text(rest, {run}) == runtime::Io_Ok) d.Run_Number = run;
      }
    }
    if (line.find("TEMP2") != std::string::npos) {
      if (number_after(line, "TEMP2", v)) d.Sample_Temperature = v;
    } else if (number_after(line, "TSAMP", v)) {
      d.Sample_Temperature = v;
    }
    listing(" -> COMMENT: " + std::string(runtime::Trim_Right(line)));
  }
}

}  // namespace

void Read_Multibank_TOF(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = dimensions::Refinement_Arrays;
  const auto& irf = tables::IRF_Tables(n);
  if (state.fresh_file) read_header(n);
  if (!state.have_bank_line)
    stop_at_line(n, "no further BANK line for pattern " + std::to_string(n), Intensity_Error);
  d.Constant_Step = 0;
  p.Count_Normalisation = 1.0f;
  const bool ralf = state.bank_line.find("RALF") != std::string::npos || state.ralf;
  state.have_bank_line = false;
  if (ralf) {
    state.ralf = true;
    listing(" => Input Data for RALF binning type are internally modified");
    listing("    Intensities and Standard deviations are trasformed as:");
    listing("          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
    listing("          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
  }
  const float fy = state.fac_y;
  const std::string file = data_file_name(n);
  int np = 0;
  double sumvar = 0.0;
  std::string line;
  Line_Values values;
  const Record_Layout points{.names = {"time of flight", "intensity", "sigma"}};
  for (;;) {
    if (!next_record(line)) break;
    if (line.compare(0, 4, "BANK") == 0) {
      state.bank_line = line;
      state.have_bank_line = true;
      break;
    }
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (trim(line).empty()) continue;
    text::Reset_FindFMT(state.line - 1);
    runtime::Fixed_Text<132> fmt;
    std::string l = line;
    text::FindFMT(0, l, "fff", fmt);
    if (text::FindFMT_Error_Code != 0) profile_read_error(field_message(n, state.line, line, points));
    float t = 0, y = 0, s = 0;
    if (runtime::Read_Internal(l, fmt.trimmed(), {t, y, s}) != runtime::Io_Ok) continue;
    if (!std::isfinite(t) || !std::isfinite(y) || !std::isfinite(s))
      profile_read_error(field_message(n, state.line, l, points));
    if (std::fabs(t) < 1e-5f && y < 1e-5f && s < 1e-5f) continue;
    values.check(n, l, points, "a line of Ins 14 holds a time of flight, an intensity and its sigma");
    if (irf.Tof_Min_i > 1.0f && t < irf.Tof_Min_i) continue;
    if (irf.Tof_Max_i > 1.0f && t > irf.Tof_Max_i) continue;
    // A RALF bank keeps one point fewer than it reads.
    need_points(static_cast<long long>(np) + (ralf ? 0 : 1));
    y *= fy;
    float v = (fy * s) * (fy * s);
    sumvar += v;
    if (v < 1e-5f) v = fy;
    if (y < 1e-5f) {
      y = 1e-5f;
      v = fy;
    }
    ++np;
    a.TXV(np, n) = t;
    a.Y(np, n) = y;
    a.VAR(np, n) = v;
    if (!ralf) a.IWW(np, n) = weight_of(y / v);
  }
  if (ralf) {
    // Channel widths of the kept points only: the last point read has no
    // following channel and is dropped.
    for (int k = 1; k < np; ++k) {
      const float w = a.TXV(k + 1, n) - a.TXV(k, n);
      if (!(w > 0.0f)) {
        stop(Format_Text("(a,i3,a," + int_field(6, k + 1) + ",a,a)", {" => Abscissae do not increase in pattern#", n, " at point", k + 1,
                                            " of file ", file}));
      }
      a.Y(k, n) /= w;
      a.VAR(k, n) /= w * w;
      a.IWW(k, n) = weight_of(a.Y(k, n) / a.VAR(k, n));
    }
    np = std::max(0, np - 1);
  }
  check_points(n, np);
  d.NPTS = np;
  p.Thmin = a.TXV(1, n);
  p.Thmax = a.TXV(np, n);
  // The mean spacing, summed from zero.
  if (np >= 2) p.Step = static_cast<float>((static_cast<double>(a.TXV(np, n)) - a.TXV(1, n)) / (np - 1));
  put("(a,e14.6)", {"    Sum of variances: ", static_cast<float>(sumvar)});
  if (sumvar < 1e-5) {
    for (int i = 1; i <= np; ++i) a.VAR(i, n) = a.Y(i, n);
    p.Count_Normalisation = 1.0f;
    listing("    Warning! Problem reading variances! => Variance assumed to be equal to Intensity ");
  } else {
    double r = 0.0;
    for (int i = 1; i <= np; ++i) r += static_cast<double>(a.Y(i, n)) * a.Y(i, n) / a.VAR(i, n);
    put("(a,f12.4)", {"    Maximum R-expected: ", static_cast<float>(100.0 * std::sqrt(np / r))});
  }
}

}  // namespace qv::observed_data
