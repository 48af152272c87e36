/*
 * Turns (time, counts) pairs into an equidistant pattern in three passes. The first stores raw
 * counts in y and times in a local array; the second rejects short times and sums the rest; the
 * third scales each point to the mean and fills x and sigma. A failure sets Pattern_Error_State
 * and returns at once.
 */
#include "library/diffraction_patterns/time_variable_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {
constexpr std::string_view Instr_Error = " Error in  Intensity file, check your instr parameter!";
}  // namespace

void Normalise_Counting_Time(float counts, float time, float mean_time, float& y, float& variance) {
  const float ratio = mean_time / time;
  y = counts * ratio;
  variance = std::fabs(y) * ratio;
}

void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  Unit_Lines lines{unit, 180};
  std::string line;
  for (int k = 1; k <= 4; ++k) {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Instr_Error, k);
      return;
    }
    if (k == 1) p.title = line;
  }
  float start = 0, step = 0, end = 0;
  if (runtime::List_Read(lines.source(), {start, step, end}) != runtime::Io_Ok || !std::isfinite(start) ||
      !std::isfinite(step) || !std::isfinite(end) || step == 0.0f) {
    // The counter may still stand at 4 here, so the reported line is at least 5.
    Set_Pattern_Error(Instr_Error, std::max(lines.line, 5));
    return;
  }
  p.xmin = start;
  p.step = step;
  p.xmax = end;
  // The extra half rounds to the nearest count: 10 to 20 by 0.02 gives 501.5, hence 501 points.
  const float q = (end - start) / step + 1.5f;
  // Tested before the cast, which is undefined for a float beyond int; the negated form also
  // rejects NaN.
  if (!(q >= 1.0f) || q > Points_Bound(unit, lines.line)) {
    Set_Pattern_Error(Instr_Error, lines.line);
    return;
  }
  const int n = static_cast<int>(q);
  p.npts = n;
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;
  std::vector<float> t(static_cast<std::size_t>(n), 0.0f);
  // Later passes report a bad point by its own line, when reading has already moved on.
  std::vector<int> line_of(static_cast<std::size_t>(n), 0);
  const Block_Read r = Read_Block(lines, Module_Format("(5(f6.0,f10.0))"), n, 5, 2, 16,
                                  [&](int i, const float* v, int) {
                                    const auto k = static_cast<std::size_t>(i);
                                    t[k] = v[0];
                                    p.y[k] = v[1];
                                    line_of[k] = lines.line;
                                  },
                                  false);
  if (r.groups < n) {
    Set_Pattern_Error(Instr_Error, r.end_of_file ? lines.line + 1 : r.line);
    return;
  }
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Catches negative times too.
    if (t[k] < 1.0e-6f) {
      Set_Pattern_Error(" Zero time in *.DAT ", line_of[k]);
      return;
    }
    sum += t[k];
  }
  const float mean = static_cast<float>(sum / n);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Computed from the index, so rounding does not accumulate.
    p.x[k] = p.xmin + static_cast<float>(i) * p.step;
    // Counts are passed by value, so y can be both input and output.
    Normalise_Counting_Time(p.y[k], t[k], mean, p.y[k], p.sigma[k]);
    if (!std::isfinite(p.y[k])) {
      Set_Pattern_Error(Instr_Error, line_of[k]);
      return;
    }
  }
  Set_Intensity_Limits(p);
}

}  // namespace qv::diffraction_patterns
