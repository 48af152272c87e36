/*
 * Reads a constant-step pattern whose intensities and deviations come in alternating lines of ten.
 * The range line fixes the number of points, and the main loop then reads one pair of lines at a
 * time through a shared helper and squares the deviations into variances. The abscissae are not in
 * the file; they are computed at the end from the start and step.
 */
#include "library/diffraction_patterns/nls_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {
constexpr std::string_view Header_Error = " Error in  Intensity file, check your instr parameter!";
constexpr std::string_view Points_Error = " Error in Intensity file, Number of points negative or zero!";
constexpr std::string_view Y_Error = " Error in (NLS) Intensity file, check your instr parameter!1";
constexpr std::string_view Sigma_Error = " Error in (NLS) Intensity file, check your instr parameter!2";
}  // namespace

void Read_Pattern_NLS(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  Unit_Lines lines{unit, 132};
  std::string line, adjusted;
  do {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Header_Error, lines.line + 1);
      return;
    }
    adjusted = runtime::Adjust_Left(line);
    if (lines.line == 1) p.title = adjusted;
  } while (!adjusted.empty() && adjusted[0] == '!');
  float start = 0, step = 0, end = 0;
  // The range is taken from the first line that does not begin with '!', the one on which the loop
  // above stopped.
  if (runtime::List_Read_Text(adjusted, {start, step, end}) != runtime::Io_Ok || !std::isfinite(start) ||
      !std::isfinite(step) || !std::isfinite(end)) {
    Set_Pattern_Error(Header_Error, lines.line);
    return;
  }
  p.xmin = start;
  p.step = step;
  p.xmax = end;
  // The extra half rounds to the nearest count: 5 to 125 in steps of 0.02 gives about 6001.5, cut
  // to 6001. The negated test below also catches the NaN of a zero step over an empty range, and
  // the upper bound is applied before the conversion to int.
  const float q = (end - start) / step + 1.5f;
  if (!(q >= 1.0f) || q > Points_Bound(unit, lines.line)) {
    Set_Pattern_Error(Points_Error, lines.line);
    return;
  }
  const int n = static_cast<int>(q);
  p.npts = n;
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;

  const runtime::Edit_Format fmt = Module_Format("(10f8.0)");
  for (int done = 0; done < n; done += 10) {
    // The last pair may be shorter: with n = 23 the passes take 10, 10 and 3 points.
    const int k = std::min(10, n - done);
    // Reads k values of one line into the given array from position done on, and succeeds only if
    // all k were read.
    const auto into = [&](std::vector<float>& a, std::string_view message) {
      const Block_Read r = Read_Block(lines, fmt, k, 10, 1, 8,
                                      [&](int i, const float* v, int) { a[static_cast<std::size_t>(done + i)] = v[0]; },
                                      false);
      if (r.groups == k) return true;
      Set_Pattern_Error(message, r.end_of_file ? lines.line + 1 : r.line);
      return false;
    };
    // The intensities must be read first, as their line precedes that of the deviations; a failure
    // there skips the second read.
    if (!into(p.y, Y_Error) || !into(p.sigma, Sigma_Error)) return;
    for (int i = done; i < done + k; ++i) {
      float& s = p.sigma[static_cast<std::size_t>(i)];
      // The replacement comes before squaring, so a missing deviation of 0, or a negative one,
      // becomes a variance of 1, while 15 becomes 225.
      if (s < 0.00001f) s = 1.0f;
      s *= s;
      // Squaring a large finite deviation can overflow to infinity.
      if (!std::isfinite(s)) {
        Set_Pattern_Error(Sigma_Error, lines.line);
        return;
      }
    }
  }
  for (int i = 0; i < n; ++i) p.x[static_cast<std::size_t>(i)] = p.xmin + static_cast<float>(i) * p.step;
  Set_Intensity_Limits(p);
}

}  // namespace qv::diffraction_patterns
