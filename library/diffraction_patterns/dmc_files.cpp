/*
 * Reads a pattern whose number of points follows from its start, step and end, and whose standard
 * deviations are optional. The intensities are read as one block; the next line holding text is
 * then tried as deviations and, if it fits, put back so that a second block read starts on it.
 * Points that the file does not supply are cut from npts and xmax before sigma and x are computed.
 * Each failure sets Pattern_Error_State and leaves the record as far as it was filled.
 */
#include "library/diffraction_patterns/dmc_files.h"

#include <cmath>
#include <string>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {
constexpr std::string_view Range_Error =
    " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!";
constexpr std::string_view Y_Error = " Error in Intensity file (intensities), check your instr parameter!";
constexpr std::string_view Sigma_Error = " Error in Intensity file (sigmas), check your instr parameter!";
}  // namespace

void Read_Pattern_DMC(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  Unit_Lines lines{unit, 180};
  std::string line;
  if (lines.next(line) != runtime::Io_Ok) {
    Set_Pattern_Error(" Error in Intensity file (first line), check your instr parameter!", 1);
    return;
  }
  p.title = line;
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  if (lines.next(line) != runtime::Io_Ok) {
    Set_Pattern_Error(" Error in Intensity file (second line), check your instr parameter!", 2);
    return;
  }
  float start = 0, step = 0, end = 0;
  if (runtime::List_Read(lines.source(), {start, step, end}) != runtime::Io_Ok || !std::isfinite(start) ||
      !std::isfinite(step) || !std::isfinite(end) || step == 0.0f) {
    Set_Pattern_Error(Range_Error, std::max(lines.line, 3));
    return;
  }
  p.xmin = start;
  p.step = step;
  p.xmax = end;
  // The 1.005 counts both ends and absorbs a quotient that falls just short: 5.0 0.05 165.0 gives
  // about 3201.005, and 3199.998 steps would still give 3201 points.
  const float q = (end - start) / step + 1.005f;
  // Written as a negation so that NaN fails as well; a step pointing away from the end gives a low
  // or negative q and stops here too.
  if (!(q >= 20.0f)) {
    Set_Pattern_Error(" Number of points too low! check your instr parameter!", lines.line);
    return;
  }
  // This bound must come before the cast to int and the allocation, as a tiny step can make q
  // enormous.
  if (q > Points_Bound(unit, lines.line)) {
    Set_Pattern_Error(Range_Error, lines.line);
    return;
  }
  int n = static_cast<int>(q);
  p.npts = n;
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;

  const runtime::Edit_Format fmt = Module_Format("(10f8.0)");
  const Block_Read r = Read_Block(lines, fmt, n, 10, 1, 8,
                                  [&](int i, const float* v, int) { p.y[static_cast<std::size_t>(i)] = v[0]; }, false);
  // Only an unreadable field is an error at this point. Reaching the end of the file early is
  // accepted, and the pattern is shortened below.
  if (!r.end_of_file && r.groups < n) {
    Set_Pattern_Error(Y_Error, r.line);
    return;
  }
  // Blank lines after the intensities are passed over (a blank line would
  // read as ten zero sigmas). A short last line followed by the end of the
  // file: its missing fields are no points. Otherwise the next line that
  // holds text is the test line.
  int present = r.present();
  bool more = false;
  if (!r.end_of_file) {
    while ((more = lines.next(line) == runtime::Io_Ok) && Is_Blank_Line(line)) {
    }
    // If present() gives 25 and the last line lacked 2 fields, 23 points remain. When more text
    // follows, the line is not taken as cut off and its fields all stay points.
    if (!more) present -= r.missing;
  }
  if (present == 0) {
    p.npts = 0;
    Set_Pattern_Error(Y_Error, lines.line + 1);
    return;
  }
  if (present < n) {
    // n shrinks together with npts, since the loops below run to n; the arrays keep their
    // allocated length.
    n = present;
    p.npts = n;
    p.xmax = p.xmin + static_cast<float>(n - 1) * p.step;
  }

  // The test line: when it reads, the standard deviations start there.
  bool with_sigma = false;
  if (more) {
    float t[10];
    std::vector<runtime::In_Item> items;
    for (float& v : t) items.emplace_back(v);
    if (Read_Line_Fields(line, fmt, std::span<const runtime::In_Item>(items).first(std::min(10, n))) ==
        static_cast<std::size_t>(std::min(10, n))) {
      with_sigma = true;
      // The unit goes back one line so that the block read below takes the test line as its first.
      // The counter steps back with it, or later error messages would name the wrong line.
      runtime::Backspace_Unit(unit);
      --lines.line;
    }
  }
  if (with_sigma) {
    // Deviations are squared into variances, 34.8 becoming about 1211.
    const Block_Read s = Read_Block(lines, fmt, n, 10, 1, 8,
                                    [&](int i, const float* v, int) {
                                      p.sigma[static_cast<std::size_t>(i)] = v[0] * v[0];
                                    },
                                    false);
    // Once deviations have begun, all n are required: here the end of the file is an error, unlike
    // among the intensities.
    if (s.groups < n) {
      Set_Pattern_Error(Sigma_Error, s.end_of_file ? lines.line + 1 : s.line);
      return;
    }
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!with_sigma) p.sigma[k] = std::fabs(p.y[k]);
    // Catches a square that has overflowed single precision.
    if (!std::isfinite(p.sigma[k])) {
      Set_Pattern_Error(Sigma_Error);
      return;
    }
    p.x[k] = p.xmin + static_cast<float>(i) * p.step;
  }
  Set_Intensity_Limits(p);
}

}  // namespace qv::diffraction_patterns
