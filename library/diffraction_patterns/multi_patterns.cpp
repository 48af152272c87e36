/*
 * Reads several time-of-flight banks from one text file into an array of records. The bank reader
 * goes through the file twice: the first pass counts the lines of each bank, which sizes the
 * arrays, and after a rewind the second converts the data. The outer reader opens the file, stores
 * its names in every record, hands the unit over according to the mode and closes it again. Both
 * report through the shared error state, which is tested after each step that can set it.
 */
#include "library/diffraction_patterns/multi_patterns.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {
constexpr std::string_view Number_Error = " Error in Intensity file, wrong number of patterns !";
constexpr std::string_view Read_Error = " Error reading an ISIS profile DATA file";

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }
}  // namespace

void Read_ISIS_Banks(int unit, std::span<Diffraction_Pattern_Type> patterns, int& n) {
  Reset_Pattern_Error();
  float f = 1000.0f;
  bool ralf = false;
  // Counting pass: the lines of each bank.
  std::vector<int> counts;
  {
    Unit_Lines lines{unit, 120};
    std::string line;
    while (lines.next(line) == runtime::Io_Ok) {
      const std::string a = runtime::Adjust_Left(line);
      // Lines before the first bank are not counted. Comments and terminators inside a bank are,
      // so a count is an upper bound on its points.
      if (Starts_With(a, "BANK"))
        counts.push_back(0);
      else if (!counts.empty())
        ++counts.back();
    }
    // The second pass starts again from the title line.
    runtime::Rewind_Unit(unit);
  }
  const int available = std::min<int>(n, static_cast<int>(patterns.size()));
  for (Diffraction_Pattern_Type& p : patterns) {
    p.constant_step = false;
    p.t_sample = p.t_setting = p.monitor = 0.0f;
  }
  bool empty_bank = false;
  for (int c : counts) empty_bank = empty_bank || c < 1;
  // All reasons for refusal are tested before n changes or an array is allocated.
  if (available < 1 || counts.empty() || static_cast<int>(counts.size()) > available || empty_bank) {
    Set_Pattern_Error(Number_Error);
    return;
  }
  const int banks = static_cast<int>(counts.size());
  n = banks;
  for (int k = 0; k < banks; ++k) {
    Allocate_Pattern_Arrays(patterns[static_cast<std::size_t>(k)], counts[static_cast<std::size_t>(k)]);
    if (Pattern_Error_State.flag) return;
  }

  Unit_Lines lines{unit, 132};
  std::string line;
  // Header: up to the first BANK line.
  for (;;) {
    if (lines.next(line) != runtime::Io_Ok) return;  // counted above: a BANK line is there
    std::string a = runtime::Adjust_Left(line);
    if (lines.line == 1) patterns[0].title = a.substr(0, std::min<std::size_t>(a.size(), 120));
    if (Starts_With(a, "BANK")) {
      // The first bank line decides the binning for the whole file; later bank lines serve only as
      // separators.
      ralf = a.find("RALF") != std::string::npos;
      break;
    }
    // The value is read from just after the five characters of the keyword. If it cannot be read,
    // the factor keeps its previous value, and a later readable line replaces an earlier one.
    const std::size_t k = a.find("fac_y");
    float v = 0.0f;
    if (k != std::string::npos && Read_Free_Value(std::string_view(a).substr(k + 5), v)) f = v;
  }

  for (int b = 0; b < banks; ++b) {
    Diffraction_Pattern_Type& p = patterns[static_cast<std::size_t>(b)];
    p.title = patterns[0].title;
    const int lines_of_bank = counts[static_cast<std::size_t>(b)];
    int m = 0;
    double s_sum = 0.0, step_sum = 0.0;
    bool ended = false;  // a terminator: the rest of the bank is no points
    // The bound allows one line more than the bank holds, to consume the next bank line. A bank of
    // 3 lines takes a fourth read; without it the next bank would meet its own bank line first and
    // end with no points. After the last bank the extra read meets the end of the file.
    for (int taken = 0; taken <= lines_of_bank; ++taken) {
      if (lines.next(line) != runtime::Io_Ok) break;
      const std::string a = runtime::Adjust_Left(line);
      if (Starts_With(a, "BANK")) break;
      // Lines after a terminator are still read, though not converted, so that the unit arrives at
      // the next bank line.
      if (ended) continue;
      if (blank(a) && ralf) {
        ended = true;
        continue;
      }
      if (!a.empty() && (a[0] == '!' || a[0] == '#')) continue;
      float x = 0, y = 0, s = 0;
      if (runtime::List_Read_Text(a, {x, y, s}) != runtime::Io_Ok || !std::isfinite(x) || !std::isfinite(y) ||
          !std::isfinite(s)) {
        Set_Pattern_Error(Read_Error, lines.line);
        return;
      }
      // Only x is compared by magnitude, so a negative intensity or deviation also passes as below
      // 0.1. This test must follow the conversion, and it keeps the terminator out of the points.
      if (std::fabs(x) < 0.1f && y < 0.1f && s < 0.1f) {
        ended = true;
        continue;
      }
      const auto k = static_cast<std::size_t>(m);
      p.x[k] = x;
      p.y[k] = y * f;
      const float v = (s * f) * (s * f);
      s_sum += v;
      // The floor avoids a variance near zero: with f = 1, a deviation of 0.2 gives v = 0.04, so
      // sigma becomes 1, while 7 gives 49.
      p.sigma[k] = v >= 0.1f ? v : f;
      if (!std::isfinite(p.y[k]) || !std::isfinite(v)) {
        Set_Pattern_Error(Read_Error, lines.line);
        return;
      }
      if (m > 0) step_sum += static_cast<double>(p.x[k]) - p.x[k - 1];
      ++m;
    }
    if (ralf && m > 0) {
      // Runs upwards and changes only y and sigma, so the abscissae still give each bin width. For
      // x = 1000, 1010, 1030 and a first point with y = 50 and sigma = 49, d = 10 gives y = 5 and
      // sigma = 0.49.
      for (int i = 0; i + 1 < m; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const float d = p.x[k + 1] - p.x[k];
        p.y[k] /= d;
        p.sigma[k] /= d * d;
        if (d == 0.0f || !std::isfinite(p.y[k]) || !std::isfinite(p.sigma[k])) {
          Set_Pattern_Error(Read_Error, lines.line);
          return;
        }
      }
      --m;
      p.x[static_cast<std::size_t>(m)] = p.y[static_cast<std::size_t>(m)] = p.sigma[static_cast<std::size_t>(m)] = 0.0f;
    }
    p.npts = m;
    p.xmin = m > 0 ? p.x[0] : 0.0f;
    p.xmax = m > 0 ? p.x[static_cast<std::size_t>(m - 1)] : 0.0f;
    // RALF: the mean bin width (the m kept bins); otherwise the mean spacing.
    const int spacings = ralf ? m : m - 1;
    // The sum was taken before the last RALF point was dropped, so it spans all the kept bins:
    // widths 10 and 20 give 30 / 2 = 15.
    p.step = spacings > 0 ? static_cast<float>(step_sum / spacings) : 0.0f;
    // Here every v was below 0.1, so every sigma came from the fallback f. The intensities replace
    // them, already scaled and, for RALF, already divided by the bin width.
    if (s_sum < 0.1)
      for (int i = 0; i < m; ++i) p.sigma[static_cast<std::size_t>(i)] = std::fabs(p.y[static_cast<std::size_t>(i)]);
    Set_Intensity_Limits(p);
  }
}

void Read_Multi_Patterns(std::string_view file_name, std::span<Diffraction_Pattern_Type> patterns, int& n,
                         std::optional<std::string_view> mode) {
  Reset_Pattern_Error();
  std::string name;
  const int unit = Open_Pattern_Input(file_name, " Error opening the file ", name);
  if (unit < 0) return;
  std::string base, path;
  Split_File_Name(name, base, path);
  for (Diffraction_Pattern_Type& p : patterns) {
    p.file_name = base;
    p.file_path = path;
  }
  if (mode) {
    const std::string word(runtime::Trim_Right(text::Upper_Case(*mode)));
    if (word == "ISIS") {
      Read_ISIS_Banks(unit, patterns, n);
      // Runs over the whole span, including records beyond the banks read, and also after a failed
      // read.
      for (Diffraction_Pattern_Type& p : patterns) {
        p.kind = "neutrons_tof";
        p.scat_var = "TOF";
        p.x_legend = "TOF (micro-seconds)";
        p.y_legend = "Intensity (arb. units)";
        p.instrument = " 14  - " + std::string(*mode);
      }
    } else if (word != "XYSIGMA" && word != "GSAS") {
      Set_Pattern_Error("Invalid Mode");
    }
  }
  // Taken before the close so that a close failure does not replace an earlier message. The close
  // stands first in the condition and therefore runs either way.
  const bool failed = Pattern_Error_State.flag;
  if (runtime::Close_Unit(unit) != runtime::Io_Ok && !failed) Set_Pattern_Error(" Problems closing data file");
}

}  // namespace qv::diffraction_patterns
