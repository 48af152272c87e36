/*
 * Fills a pattern record from an open unit in a single forward pass, with one line counter behind
 * both the reading and the line numbers in the messages. Header values go into the record first,
 * then the point count fixes the array sizes, and the pairs fill y. Abscissae and sigma are
 * computed only after the whole file has been accepted, so a failure on the way leaves a partly
 * filled record and the error state set.
 */
#include "library/diffraction_patterns/y5r_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {
// Differs from Instr_Error only by the second blank after "in".
constexpr std::string_view Title_Error = " Error in  Intensity file, check your instr parameter!";
constexpr std::string_view Instr_Error = " Error in Intensity file, check your instr parameter!";
constexpr std::string_view Points_Error = " Error in Intensity file, Number of points negative or zero!";
}  // namespace

void Read_Pattern_Y5R_Y83(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  Unit_Lines lines{unit, 180};
  std::string l1, l2, l3;
  if (lines.next(l1) != runtime::Io_Ok || lines.next(l2) != runtime::Io_Ok || lines.next(l3) != runtime::Io_Ok) {
    Set_Pattern_Error(Title_Error, lines.line + 1);
    return;
  }
  p.title = std::string(runtime::Trim_Right(l2)) + " " + std::string(runtime::Trim_Right(l3));

  std::string line;
  float monitor = 0, xmin = 0, step = 0, t_setting = 0, t_sample = 0;
  // The fields go into locals first, so a line that does not yield all five leaves the record's
  // scan values untouched.
  if (lines.next(line) != runtime::Io_Ok ||
      Read_Line_Fields(line, Module_Format("(f13.0,10x,f8.3,45x,f9.3,f9.3,9x,f9.3)"),
                       std::vector<runtime::In_Item>{monitor, xmin, step, t_setting, t_sample}) != 5) {
    Set_Pattern_Error(Instr_Error, lines.line + (lines.line < 4 ? 1 : 0));
    return;
  }
  p.monitor = monitor;
  p.xmin = xmin;
  p.step = step;
  p.t_setting = t_setting;
  p.t_sample = t_sample;
  int n = 0;
  if (lines.next(line) != runtime::Io_Ok ||
      Read_Line_Fields(line, Module_Format("(i4)"), std::vector<runtime::In_Item>{n}) != 1) {
    Set_Pattern_Error(Instr_Error, lines.line + (lines.line < 5 ? 1 : 0));
    return;
  }
  // Bounding n by what the file can hold comes before the allocation, so a corrupt count cannot
  // size the arrays.
  if (n <= 0 || n > Max_Points_In_File(unit, lines.line)) {
    Set_Pattern_Error(Points_Error, lines.line);
    return;
  }
  p.npts = n;
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;
  std::vector<int> cells(static_cast<std::size_t>(n), 1);
  const Block_Read r = Read_Block(lines, Module_Format("(10(i2,f8.0))"), n, 10, 2, 10,
                                  [&](int i, const float* v, int c) {
                                    p.y[static_cast<std::size_t>(i)] = v[1];
                                    cells[static_cast<std::size_t>(i)] = c;
                                  },
                                  true);
  if (r.groups < n) {
    Set_Pattern_Error(Title_Error, r.end_of_file ? lines.line + 1 : r.line);
    return;
  }
  // n points span n - 1 steps: 1601 points from 10.0 by 0.05 end at 90.0.
  p.xmax = p.xmin + static_cast<float>(n - 1) * p.step;
  // At least one more value must follow the data.
  bool more = false;
  while (lines.next(line) == runtime::Io_Ok)
    if (!runtime::Trim_Right(line).empty()) {
      more = true;
      break;
    }
  if (!more) {
    Set_Pattern_Error(Instr_Error, lines.line + 1);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // An intensity of 212 with a count of 2 gives 106; a count of 0 divides by 1.
    p.sigma[k] = std::fabs(p.y[k]) / static_cast<float>(std::max(cells[k], 1));
    // Multiplying by i instead of adding step repeatedly keeps rounding errors from accumulating
    // along the scan.
    p.x[k] = p.xmin + static_cast<float>(i) * p.step;
  }
  Set_Intensity_Limits(p);
}

}  // namespace qv::diffraction_patterns
