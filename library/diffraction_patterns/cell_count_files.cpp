/*
 * Reads two layouts of cell-count data into the pattern record, ten pairs of cell count and
 * intensity to a data line. The current reader learns its number of points only from where the
 * data stop, so it gathers lines in local vectors and allocates the record's arrays afterwards.
 * The old reader computes the number from its range line and fills the arrays directly. Both end
 * in set_points, which needs npts, xmin, step and y in place, followed by all_finite. A failure is
 * left in Pattern_Error_State and ends the reading.
 */
#include "library/diffraction_patterns/cell_count_files.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {

constexpr std::string_view Instr_Error = " Error in Intensity file, check your instr parameter!";
constexpr std::string_view Points_Error = " Error in Intensity file, Number of points negative or zero!";

// One header value by its format; false (error set) when the line is missing or unreadable.
bool header_value(Unit_Lines& lines, std::string_view fmt, std::vector<runtime::In_Item> items) {
  std::string line;
  const int status = lines.next(line);
  if (status != runtime::Io_Ok || Read_Line_Fields(line, Module_Format(fmt), items) != items.size()) {
    // A line that could not be fetched is not yet counted in lines.line, hence the + 1; a line
    // that was fetched but did not fit the format is already the current one.
    Set_Pattern_Error(Instr_Error, status == runtime::Io_Ok ? lines.line : lines.line + 1);
    return false;
  }
  return true;
}

// Relies on npts, xmin, step and y being set and on cells holding at least npts entries. With c =
// 1, an intensity of 212 from 2 cells gives a sigma of 106.
void set_points(Diffraction_Pattern_Type& p, const std::vector<int>& cells, float c) {
  for (int i = 0; i < p.npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    p.sigma[k] = c * std::fabs(p.y[k]) / static_cast<float>(std::max(cells[k], 1));
    p.x[k] = p.xmin + static_cast<float>(i) * p.step;
  }
  Set_Intensity_Limits(p);
}

// Looks at sigma and x only: an infinite or NaN intensity makes its sigma infinite or NaN too, so
// y needs no test of its own.
bool all_finite(const Diffraction_Pattern_Type& p) {
  for (int i = 0; i < p.npts; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!std::isfinite(p.sigma[k]) || !std::isfinite(p.x[k])) return false;
  }
  return true;
}

}  // namespace

void Read_Pattern_Cell_Counts(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  Unit_Lines lines{unit, 180};
  std::string line;
  if (lines.next(line) != runtime::Io_Ok) {
    Set_Pattern_Error(Instr_Error, 1);
    return;
  }
  p.title = line;
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  float step = 0, xmin = 0, m1 = 0, m2 = 0;
  if (!header_value(lines, "(16x,f8.3)", {step})) return;
  p.step = step;
  if (!header_value(lines, "(f8.3)", {xmin})) return;
  p.xmin = xmin;
  if (!header_value(lines, "(2f8.0)", {m1, m2})) return;
  p.monitor = m1;
  float c = 1.0f;
  // M1 = 100000 and M2 = 50000 give c = 2. Keeping c at 1 for M2 below 1 also avoids a division by
  // zero.
  if (m2 >= 1.0f) c = m1 / m2;

  // NINT(18/step) lines at most: a step of 0 or less, or above 36, gives none.
  const double q = std::round(18.0 / static_cast<double>(step));
  // The negated comparisons also refuse a NaN step. A step of 0.05 allows 360 lines; a step of 36
  // gives 0.5, which rounds up to 1 line.
  if (!(step > 0.0f) || !(q >= 1.0)) {
    Set_Pattern_Error(Points_Error, 2);
    return;
  }
  // The cap keeps ten points a line within int, since the point counts below are cast to int.
  const long long max_lines = static_cast<long long>(std::min(q, static_cast<double>(INT_MAX / 10)));

  // The data lines, kept until the marker: the file's own lines bound them.
  std::vector<float> y;
  std::vector<int> cells;
  const runtime::Edit_Format fmt = Module_Format("(10(i2,f6.0))");
  long long taken = 0, before_marker = -1;
  int v_cells[10];
  float v_y[10];
  // The items refer to v_cells and v_y, so one list serves the whole loop and each line read
  // overwrites the two arrays.
  std::vector<runtime::In_Item> items;
  for (int g = 0; g < 10; ++g) {
    items.emplace_back(v_cells[g]);
    items.emplace_back(v_y[g]);
  }
  while (taken < max_lines) {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Instr_Error, lines.line + 1);
      return;
    }
    if (Read_Line_Fields(line, fmt, items) != items.size()) {
      Set_Pattern_Error(Instr_Error, lines.line);
      return;
    }
    // Tested before the line is counted or stored, so the marker's own ten pairs never reach y or
    // cells.
    if (std::fabs(v_y[0] + 1000.0f) < 0.001f) {
      before_marker = taken;
      break;
    }
    ++taken;
    for (int g = 0; g < 10; ++g) {
      y.push_back(v_y[g]);
      cells.push_back(v_cells[g]);
    }
  }
  const long long j = 10 * (before_marker >= 0 ? before_marker : taken);
  // Four data lines before the marker give j = 40 and 30 points. One data line gives j = 10, which
  // leaves nothing once the last ten are dropped.
  if (j - 10 < 1) {
    Set_Pattern_Error(Points_Error, lines.line);
    return;
  }
  // Room is made for every point gathered, because the copy below moves all of y; npts is then set
  // to the smaller number that counts as the pattern.
  Allocate_Pattern_Arrays(p, static_cast<int>(10 * taken));
  if (Pattern_Error_State.flag) return;
  p.npts = static_cast<int>(j - 10);
  std::copy(y.begin(), y.end(), p.y.begin());
  p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
  set_points(p, cells, c);
  if (!all_finite(p)) Set_Pattern_Error(Instr_Error, 4);
}

void Read_Pattern_Cell_Counts_Old(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  Unit_Lines lines{unit, 180};
  float start = 0, step = 0, end = 0;
  if (runtime::List_Read(lines.source(), {start, step, end}) != runtime::Io_Ok || !std::isfinite(start) ||
      !std::isfinite(step) || !std::isfinite(end)) {
    Set_Pattern_Error(Instr_Error, std::max(lines.line, 1));
    return;
  }
  p.xmin = start;
  p.step = step;
  p.xmax = end;
  p.title = " No title: data format -> old Y5K";
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  // Adding 1.5 and truncating rounds the number of steps to the nearest and counts both ends: 10.0
  // 0.1 20.0 gives 101.5, hence 101 points. The test that follows precedes the cast to int and
  // also stops the NaN or infinity that a step of 0 produces.
  const float q = (end - start) / step + 1.5f;
  if (!(q >= 1.0f) || q > Points_Bound(unit, lines.line)) {
    Set_Pattern_Error(Points_Error, lines.line);
    return;
  }
  const int n = static_cast<int>(q);
  p.npts = n;
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;
  std::vector<int> cells(static_cast<std::size_t>(n), 1);
  // Each point is a group of two fields, eight characters wide. The intensity is v[1], while the
  // cell count arrives separately as the integer c.
  const Block_Read r = Read_Block(lines, Module_Format("(10(i2,f6.0))"), n, 10, 2, 8,
                                  [&](int i, const float* v, int c) {
                                    p.y[static_cast<std::size_t>(i)] = v[1];
                                    cells[static_cast<std::size_t>(i)] = c;
                                  },
                                  true);
  // Every point of the range must be present; unlike the current format, no marker can end the
  // data early.
  if (r.groups < n) {
    Set_Pattern_Error(Instr_Error, r.end_of_file ? lines.line + 1 : r.line);
    return;
  }
  set_points(p, cells, 1.0f);
  if (!all_finite(p)) Set_Pattern_Error(Instr_Error);
}

}  // namespace qv::diffraction_patterns
