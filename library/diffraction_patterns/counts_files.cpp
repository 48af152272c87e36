/*
 * Reads and writes two-axis counts files, in which a header announces the number of points and the
 * intensities follow, with optional standard deviations. The reader checks the announced number
 * against what the file can hold before it allocates, then fills y and sigma and derives x and the
 * intensity limits. In the record sigma is a variance after reading, so deviations are squared on
 * the way in, and the writer takes the root when the record says it holds variances. Both report
 * through Pattern_Error_State, which they clear first.
 */
#include "library/diffraction_patterns/counts_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {

constexpr std::string_view Instr_Error = " Error in Intensity file, check your instr parameter! ";
constexpr std::string_view Count_Error = " Error in Intensity file, Number of points negative or zero!";

// Reads v(1..n) in free format from the unit, over as many lines as needed;
// false when the list is short, unreadable, infinite or NaN.
bool read_values(Unit_Lines& lines, std::vector<float>& v, int n) {
  std::vector<runtime::In_Item> items;
  items.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) items.emplace_back(v[static_cast<std::size_t>(i)]);
  if (runtime::List_Read(lines.source(), items) != runtime::Io_Ok) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[static_cast<std::size_t>(i)])) return false;
  return true;
}

}  // namespace

void Read_Pattern_H71(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  Unit_Lines lines{unit, 180};
  std::string line;
  if (lines.next(line) != runtime::Io_Ok) {
    Set_Pattern_Error(Instr_Error, 1);
    return;
  }
  p.title = line;
  for (int k = 2; k <= 3; ++k)
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Instr_Error, k);
      return;
    }
  // Comment lines, then the run values.
  do {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Instr_Error, lines.line + 1);
      return;
    }
    // Shifting the text left lets a comment line be recognised when blanks precede its '!'. An
    // empty line ends the loop as well and is then taken as the run values.
    line = runtime::Adjust_Left(line);
  } while (!line.empty() && line[0] == '!');
  int npts = 0, variance = 0;
  float t_sample = 0, t_setting = 0, norm_monitor = 0, monitor = 0;
  // The run values are parsed from the text in hand, because the loop above has already taken that
  // line from the unit.
  if (runtime::List_Read_Text(line, {npts, t_sample, t_setting, variance, norm_monitor, monitor}) !=
          runtime::Io_Ok ||
      !std::isfinite(t_sample) || !std::isfinite(t_setting) || !std::isfinite(norm_monitor) ||
      !std::isfinite(monitor)) {
    Set_Pattern_Error(Instr_Error, lines.line);
    return;
  }
  p.npts = npts;
  p.t_sample = t_sample;
  p.t_setting = t_setting;
  // The record's monitor receives the first of the two monitor values; the second serves only for
  // the scale factor f below.
  p.monitor = norm_monitor;
  const int run_line = lines.line;
  // Checked before the allocation, so a corrupt number in the header cannot demand arrays far
  // larger than the file could fill.
  if (npts < 1 || npts > Max_Points_In_File(unit, lines.line)) {
    Set_Pattern_Error(Count_Error, run_line);
    return;
  }
  Allocate_Pattern_Arrays(p, npts);
  if (Pattern_Error_State.flag) return;

  float range[3] = {0, 0, 0};
  if (runtime::List_Read(lines.source(), {range[0], range[1], range[2]}) != runtime::Io_Ok ||
      !std::isfinite(range[0]) || !std::isfinite(range[1]) || !std::isfinite(range[2])) {
    Set_Pattern_Error(Instr_Error, lines.line);
    return;
  }
  p.xmin = range[0];
  p.step = range[1];
  p.xmax = range[2];
  if (!read_values(lines, p.y, npts)) {
    Set_Pattern_Error(Instr_Error, lines.line);
    return;
  }
  if (variance != 0) {
    if (!read_values(lines, p.sigma, npts)) {
      Set_Pattern_Error(Instr_Error, lines.line);
      return;
    }
    // A deviation of 14.56 becomes a variance of about 212. One of 0, or of 0.0005 whose square is
    // 2.5e-7, becomes 1, so no stored variance is zero. A square that overflows stays infinite and
    // is caught in the last loop.
    for (float& s : p.sigma) {
      s = s * s;
      if (s < 1.0e-6f) s = 1.0f;
    }
  } else {
    // Monitors of 100000 and 50000 give f = 2, so an intensity of 212 gets the variance 424.
    const float f = norm_monitor > 1.0f && monitor > 1.0f ? norm_monitor / monitor : 1.0f;
    // The variance of a count is never negative, whatever the sign of the intensity.
    for (int i = 0; i < npts; ++i) p.sigma[static_cast<std::size_t>(i)] = f * std::fabs(p.y[static_cast<std::size_t>(i)]);
  }
  // Starting from the opposite extremes makes the first point replace both limits, whatever its
  // sign.
  p.ymin = Largest_Real;
  p.ymax = -Largest_Real;
  for (int i = 0; i < npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Each abscissa is computed from xmin, not from the point before it, so rounding errors do not
    // add up along the pattern.
    p.x[k] = p.xmin + static_cast<float>(i) * p.step;
    // A square or a product past the single-precision range is no variance.
    if (!std::isfinite(p.x[k]) || !std::isfinite(p.sigma[k])) {
      Set_Pattern_Error(Instr_Error);
      return;
    }
    p.ymin = std::min(p.ymin, p.y[k]);
    p.ymax = std::max(p.ymax, p.y[k]);
  }
}

void Write_Pattern_Counts(std::string_view file_name, Diffraction_Pattern_Type& p,
                          std::optional<lib::Vector_View<const bool>> mask, std::optional<float> xmin,
                          std::optional<float> xmax, bool with_sigma) {
  Reset_Pattern_Error();
  const std::string name(runtime::Trim_Right(file_name));
  int i1 = 1, i2 = 0;
  Select_Point_Range(p, xmin, xmax, i1, i2);
  // The range and the record are checked before the writer opens anything, so a refused pattern
  // does not touch the disk.
  if (!Check_Pattern_To_Write(p, mask, i1, i2, with_sigma, name)) return;

  Pattern_File_Writer file;
  if (!file.open(name)) return;
  // This changes the caller's record, so it waits until the file has opened. The views below are
  // taken afterwards and see the replaced values.
  if (mask) Replace_Excluded_Points(p, *mask, i1, i2);
  runtime::Record_Writer& out = file.out();
  lib::Vector_View<const float> x = p.x, y = p.y, sigma = p.sigma;
  out.line(p.title.trimmed());
  out.formatted("(a,f10.5)", {std::string(p.kind.trimmed()) + " " + std::string(p.scat_var.trimmed()) +
                                  ", Wavelength (angstroms): ",
                              p.wave[0]});
  out.line("! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
  // Only noted here: the file is still written in full, and the error is set at the very end.
  const bool too_high = p.ymax > 1.0e9f;
  if (too_high)
    out.formatted("(a,f16.1)", {"!  Warning! Maximum number of counts above the allowed format ", p.ymax});
  const int n = i2 - i1 + 1;
  // The fourth value is the Variance flag. It must agree with whether the second column is
  // written, because the reader uses it to decide whether to look for deviations.
  out.formatted("(i6,1x,2f10.3,i5,2f18.1)",
                {n, p.t_sample, p.t_setting, with_sigma ? 1 : 0, p.norm_monitor, p.monitor});
  out.formatted("(3f12.5)", {x(i1), p.step, x(i2)});
  // Parsed once and reused for every row of both columns.
  runtime::Edit_Format eight;
  if (runtime::Parse_Edit_Format("(8f14.2)", eight) != runtime::Io_Ok) return;
  std::vector<runtime::Out_Item> items;
  // Indices run from 1, as in the views. Twenty points make rows of 8, 8 and 4, the last cut off
  // at i2.
  auto write_column = [&](auto value_of) {
    for (int i = i1; i <= i2; i += 8) {
      items.clear();
      for (int j = i; j <= std::min(i + 7, i2); ++j) items.emplace_back(value_of(j));
      out.formatted(eight, items);
    }
  };
  write_column([&](int j) { return y(j); });
  // The column holds deviations, so a variance of 212 is written as 14.56.
  if (with_sigma) write_column([&](int j) { return p.sigma_is_variance ? std::sqrt(sigma(j)) : sigma(j); });
  if (!file.finish()) return;
  // Set after finish() has succeeded, so this message means a completed file with counts too large
  // for the format.
  if (too_high) Set_Pattern_Error(" Too high counts ... format error in the file: " + name + " at writing!");
}

}  // namespace qv::diffraction_patterns
