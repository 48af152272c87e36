/*
 * Reads a Socabim UXD scan from an open unit into a pattern record. Keyword lines fill the record
 * until a section marker tells how the data are laid out; the point count is then taken from the
 * header or estimated, and the arrays are allocated. The data lines follow, and the number of
 * values stored replaces the first count. Abscissae, variances and limits are worked out last,
 * since they depend on that final count. An error return sets Pattern_Error_State and leaves the
 * header values already stored in the record.
 */
#include "library/diffraction_patterns/socabim_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {

constexpr std::string_view Mode_Error = " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr std::string_view Instr_Error = " Error on Socabim UXD Intensity file, check your instr parameter!";
constexpr std::string_view Points_Error = " Error in Intensity file, Number of points negative or zero!";

// Holds two independent facts: whether each data line starts with a 2theta value, and whether
// intensities are counts or counts per second. None keeps the header loop running.
enum class Section { None, Counts, Cps, Two_Theta_Counts, Two_Theta_Cps };

bool blank(std::string_view s) { return runtime::Trim_Right(s).find_first_not_of(" \t\r") == std::string_view::npos; }

// The value text of a keyword line: after its first "=", to its last non-blank.
std::string_view value_text(std::string_view line) {
  // "_STEPSIZE = 0.02" gives " 0.02"; a line without "=" gives an empty view, which the header
  // loop takes as no value.
  const std::size_t k = line.find('=');
  if (k == std::string_view::npos) return {};
  return runtime::Trim_Right(line.substr(k + 1));
}

// Reads a value of the text before a separator; false when it cannot be read.
bool read_value(std::string_view text, float& v) { return Read_Free_Value(text, v); }

// Grows the point arrays by one point, as allocation fills them.
void grow(Diffraction_Pattern_Type& p) {
  // All seven arrays grow together because the closing loop writes x and sigma at every index
  // stored in y.
  p.y.push_back(0.0f);
  p.y_calc.push_back(0.0f);
  p.y_back.push_back(0.0f);
  p.x.push_back(0.0f);
  p.sigma.push_back(0.0f);
  p.status.push_back(1);
  p.n_contrib.push_back(0);
}

}  // namespace

void Read_Pattern_Socabim(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  Unit_Lines lines{unit, 132};
  std::string line;
  Section section = Section::None;
  // Divides the variances of a rate scan, so it starts at 1 and only a positive header value
  // replaces it.
  float step_time = 1.0f;
  int step_count = 0;
  bool have_step_count = false;
  // These tell a value read from this header from one the record already held in xmin or step.
  bool have_start = false, have_step = false;
  while (section == Section::None) {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Mode_Error, lines.line + 1);
      return;
    }
    if (blank(line)) continue;
    float v = 0.0f;
    const std::string_view text = value_text(line);
    const bool value = !text.empty() && read_value(text, v);
    if (Starts_With(line, "_COUNTS")) {
      section = Section::Counts;
    } else if (Starts_With(line, "_CPS")) {
      section = Section::Cps;
    } else if (Starts_With(line, "_2THETACOUNTS")) {
      section = Section::Two_Theta_Counts;
    } else if (Starts_With(line, "_2THETACPS")) {
      section = Section::Two_Theta_Cps;
    } else if (Starts_With(line, "_2THETA") || Starts_With(line, "_START")) {
      // The two-column markers also begin with "_2THETA", so they must be tested before this
      // branch or they would be taken for a start angle.
      if (value) p.xmin = v;
      have_start = have_start || value;
    } else if (Starts_With(line, "_STEPSIZE")) {
      if (value) p.step = v;
      have_step = have_step || value;
    } else if (Starts_With(line, "_STEPTIME")) {
      if (value && v > 0.0f) step_time = v;
    } else if (Starts_With(line, "_STEPCOUNT")) {
      int n = 0;
      if (!text.empty() && Read_Free_Value(text, n)) {
        step_count = n;
        have_step_count = true;
      }
    } else if (Starts_With(line, "_WL1")) {
      if (value) p.wave[0] = v;
    } else if (Starts_With(line, "_WL2")) {
      if (value) p.wave[1] = v;
    } else if (Starts_With(line, "_WLRATIO")) {
      if (value) p.wave[2] = v;
    }
  }
  const bool two_theta = section == Section::Two_Theta_Counts || section == Section::Two_Theta_Cps;
  const bool cps = section == Section::Cps || section == Section::Two_Theta_Cps;
  if (line.find('=') != std::string::npos && lines.next(line) != runtime::Io_Ok) {
    Set_Pattern_Error(Mode_Error, lines.line + 1);
    return;
  }
  if (have_step_count) {
    // A count above the file's bound is an error, while one below 1 passes and is replaced further
    // down.
    if (step_count > Max_Points_In_File(unit, lines.line)) {
      Set_Pattern_Error(Points_Error, lines.line);
      return;
    }
    p.npts = step_count;
  }
  // A 2theta column gives the step the header leaves out: the data decide
  // how many points there are.
  const bool step_from_column = two_theta && !have_step;
  if (p.npts < 1 && step_from_column) p.npts = 1;
  if (p.npts < 1) {
    if (!(p.step > 1.0e-6f)) {
      Set_Pattern_Error(Points_Error, lines.line);
      return;
    }
    // Estimates the points from xmin up to 160: xmin 10 and step 0.02 give 150 / 0.02 + 1 = 7501.
    // The result stays a double until it is capped, so a tiny step cannot overflow the int.
    const double q = std::round(static_cast<double>((160.0f - p.xmin) / p.step + 1.0f));
    if (!(q >= 1.0)) {
      Set_Pattern_Error(Instr_Error, lines.line);
      return;
    }
    // The arrays grow as needed: the first size need not exceed the file.
    p.npts = static_cast<int>(std::min<double>(q, static_cast<double>(Max_Points_In_File(unit, lines.line))));
  }
  while (blank(line)) {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Instr_Error, lines.line + 1);
      return;
    }
  }
  if (section != Section::Cps && line.find('=') != std::string::npos) {
    do {
      if (lines.next(line) != runtime::Io_Ok) {
        Set_Pattern_Error(Instr_Error, lines.line + 1);
        return;
      }
    } while (blank(line));
  }
  // The data lines are read whole: a line of counts may be of any length.
  lines.width = 1 << 30;
  Allocate_Pattern_Arrays(p, std::min(p.npts, static_cast<int>(std::min<std::int64_t>(
                                                  Max_Points_In_File(unit, lines.line), 1 << 30))));
  if (Pattern_Error_State.flag) return;
  // The first data line is fetched ahead of the main loop because its separator sets how every
  // later line is split. Running out of lines is an error here but a normal end afterwards.
  do {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Instr_Error, lines.line + 1);
      return;
    }
  } while (blank(line));
  char sep = ' ';
  // The order decides when several occur: a line holding both ";" and "," is split at ";".
  for (char c : {'\t', ';', ','})
    if (line.find(c) != std::string::npos) {
      sep = c;
      break;
    }
  const std::size_t m = sep == ' ' ? 0 : static_cast<std::size_t>(std::count(line.begin(), line.end(), sep));
  if (sep == ' ' && Line_Words(line).empty()) {
    Set_Pattern_Error(Instr_Error, lines.line);
    return;
  }

  std::size_t c = 0;
  // c is both the count stored and the next free index. It never passes the array size, so growing
  // by one point is enough.
  const auto store = [&](float v) {
    if (c >= p.y.size()) grow(p);
    p.y[c++] = v;
  };
  // The 2theta of the first and the last data line, and the points before
  // each: the range when the header gives no start or step.
  float first_angle = 0.0f, last_angle = 0.0f;
  std::size_t first_index = 0, last_index = 0;
  bool have_angle = false;
  bool first = true;
  for (bool more = true; more;) {
    if (!first) {
      int status = lines.next(line);
      while (status == runtime::Io_Ok && blank(line)) status = lines.next(line);
      if (status != runtime::Io_Ok) break;
    }
    first = false;
    std::vector<std::string_view> values;
    if (sep == ' ') {
      values = Line_Words(line);
    } else if (m == 1 && !two_theta) {
      // With a single separator on the first line and no angle column, only the text before the
      // separator is the intensity; "123;5" gives 123.
      values.push_back(std::string_view(line).substr(0, line.find(sep)));
    } else {
      std::string_view rest = line;
      for (std::size_t k; (k = rest.find(sep)) != std::string_view::npos; rest = rest.substr(k + 1))
        values.push_back(rest.substr(0, k));
      // A closing separator adds no field, but an empty field between two separators is kept and
      // ends the data when it fails to read.
      if (!blank(rest)) values.push_back(rest);
    }
    float v = 0.0f;
    std::size_t i = 0;
    if (two_theta) {
      // A line whose angle cannot be read ends the data without an error, keeping the points
      // stored so far.
      if (values.empty() || !read_value(values[0], v)) break;
      i = 1;
      if (!have_angle) {
        first_angle = v;
        first_index = c;
        have_angle = true;
      }
      last_angle = v;
      last_index = c;
    }
    for (; i < values.size(); ++i) {
      if (!read_value(values[i], v)) {
        more = false;
        break;
      }
      store(v);
    }
  }
  p.npts = static_cast<int>(c);
  if (have_angle && !have_start) p.xmin = first_angle;
  if (step_from_column && last_index > first_index) {
    // The step is spread over the points between the two angles: lines of four values starting at
    // 10.00 and 10.08 have indices 0 and 4, giving 0.08 / 4 = 0.02.
    p.step = (last_angle - first_angle) / static_cast<float>(last_index - first_index);
  } else if (step_from_column && c > 1 && !(p.step > 1.0e-6f)) {
    // One angle line gives no difference to derive a step from, so several points on it need a
    // usable step already in the record.
    Set_Pattern_Error(Points_Error, lines.line);
    return;
  }
  p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
  for (std::size_t i = 0; i < c; ++i) {
    // The variance of a count is the count itself. A rate over t seconds has variance rate / t: 50
    // per second over 4 s is 200 counts, and 200 / 16 = 50 / 4 = 12.5.
    p.sigma[i] = cps ? std::fabs(p.y[i]) / step_time : std::fabs(p.y[i]);
    // Abscissae come from the start and step even when the file has an angle column. Multiplying
    // by the index avoids the rounding error that repeated addition would build up.
    p.x[i] = p.xmin + static_cast<float>(i) * p.step;
  }
  // Must follow the final npts, so that unused zeros at the end of y do not enter ymin.
  Set_Intensity_Limits(p);
}

}  // namespace qv::diffraction_patterns
