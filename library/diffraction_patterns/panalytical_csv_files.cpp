#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "library/diffraction_patterns/panalytical_files.h"
#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {
constexpr std::string_view End_Error = " Error reading a profile CSV-DATA file: end of file";
constexpr std::string_view Points_Error = " Error in (Csv)Intensity file, Number of points negative or zero!";
constexpr std::string_view No_Point_Error = " Error reading a profile CSV-DATA file: no point read";

// The value of `key`: from two columns after its last character to the last non-blank.
std::string_view key_value(std::string_view line, std::string_view key) {
  return key.size() + 1 < line.size() ? runtime::Trim_Right(line.substr(key.size() + 1)) : std::string_view();
}

// The value of a key that HighScore's export writes with its unit in
// brackets after it ("K-Alpha1 [A],1.54060", the Angstrom sign in whatever
// encoding the file has): from the column after the comma that follows the
// bracket to the last non-blank. False when the line is not that key.
bool unit_key_value(std::string_view line, std::string_view key, std::string_view& value) {
  if (!Starts_With(line, key) || line.substr(key.size(), 2) != " [") return false;
  const std::size_t close = line.find("],", key.size() + 2);
  if (close == std::string_view::npos) return false;
  value = runtime::Trim_Right(line.substr(close + 2));
  return true;
}
}  // namespace

void Read_Pattern_Panalytical_CSV(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  p.constant_step = false;
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  Unit_Lines lines{unit, 180};
  std::string line;
  int n = 0;
  bool counted = false, ranged = false, stepped = false;
  for (;;) {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(End_Error, lines.line + 1);
      return;
    }
    float v = 0.0f;
    std::string_view unit_value;
    if (Starts_With(line, "Title 1")) {
      p.title = key_value(line, "Title 1");
    } else if (Starts_With(line, "K-Alpha1 wavelength")) {
      if (Read_Free_Value(key_value(line, "K-Alpha1 wavelength"), v)) p.wave[0] = v;
    } else if (Starts_With(line, "K-Alpha2 wavelength")) {
      if (Read_Free_Value(key_value(line, "K-Alpha2 wavelength"), v)) p.wave[1] = v;
    } else if (Starts_With(line, "Ratio K-Alpha2/K-Alpha1")) {
      if (Read_Free_Value(key_value(line, "Ratio K-Alpha2/K-Alpha1"), v)) p.wave[2] = v;
    } else if (unit_key_value(line, "K-Alpha1", unit_value)) {
      // HighScore's spellings of the wavelengths and of their ratio.
      if (Read_Free_Value(unit_value, v)) p.wave[0] = v;
    } else if (unit_key_value(line, "K-Alpha2", unit_value)) {
      if (Read_Free_Value(unit_value, v)) p.wave[1] = v;
    } else if (Starts_With(line, "K-A2 / K-A1 Ratio")) {
      if (Read_Free_Value(key_value(line, "K-A2 / K-A1 Ratio"), v)) p.wave[2] = v;
    } else if (Starts_With(line, "Data angle range")) {
      float a = 0.0f, b = 0.0f;
      if (runtime::List_Read_Text(key_value(line, "Data angle range"), {a, b}) == runtime::Io_Ok &&
          std::isfinite(a) && std::isfinite(b)) {
        p.xmin = a;
        p.xmax = b;
        ranged = true;
      }
    } else if (Starts_With(line, "Scan step size")) {
      if (Read_Free_Value(key_value(line, "Scan step size"), v)) {
        p.step = v;
        stepped = true;
      }
    } else if (Starts_With(line, "No. of points")) {
      int k = 0;
      counted = true;
      if (Read_Free_Value(key_value(line, "No. of points"), k)) n = k;
    } else if (Starts_With(line, "[Scan points]")) {
      break;
    }
  }
  if (lines.next(line) != runtime::Io_Ok) {
    Set_Pattern_Error(End_Error, lines.line + 1);
    return;
  }
  // HighScore's export gives no count: its points then run to the end of
  // the data, as many as the file can hold.
  const std::int64_t room = Max_Points_In_File(unit, lines.line);
  if (!counted) n = static_cast<int>(std::min<std::int64_t>(room, std::numeric_limits<int>::max()));
  if (n <= 0 || n > room) {
    Set_Pattern_Error(Points_Error, lines.line);
    return;
  }
  p.npts = n;
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;
  // Blank lines among the points are passed over; the end of the file or a
  // line that does not read ends the points.
  int read = 0;
  int end = 0;  // the line that ends the points
  while (read < n) {
    if (lines.next(line) != runtime::Io_Ok) {
      end = lines.line + 1;
      break;
    }
    if (Is_Blank_Line(line)) continue;
    end = lines.line;
    float x = 0.0f, y = 0.0f;
    const std::size_t comma = line.find(',');
    bool ok = false;
    if (comma != std::string::npos) {
      ok = Read_Free_Value(std::string_view(line).substr(0, comma), x) &&
           Read_Free_Value(std::string_view(line).substr(comma + 1), y);
    } else {
      ok = runtime::List_Read_Text(line, {x, y}) == runtime::Io_Ok && std::isfinite(x) && std::isfinite(y);
    }
    if (!ok) break;
    const auto k = static_cast<std::size_t>(read++);
    p.x[k] = x;
    p.y[k] = y;
    p.sigma[k] = std::fabs(y);
  }
  p.npts = read;
  Set_Intensity_Limits(p);
  if (read == 0) {
    Set_Pattern_Error(No_Point_Error, end);
    return;
  }
  // Without the range and step keys (HighScore names its own), the points give them.
  if (!ranged) {
    p.xmin = p.x[0];
    p.xmax = p.x[static_cast<std::size_t>(read - 1)];
  }
  if (!stepped && read > 1) p.step = (p.x[static_cast<std::size_t>(read - 1)] - p.x[0]) / static_cast<float>(read - 1);
}

}  // namespace qv::diffraction_patterns
