#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "library/diffraction_patterns/panalytical_files.h"
#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {
constexpr std::string_view Udf_Error = " Error reading a profile UDF-DATA file: end of file";

// The value of a key line: from 1-based column `col` to two columns before
// the last non-blank character (the closing ",/" is not part of it).
std::string_view udf_value(std::string_view line, std::size_t col) {
  const std::size_t last = runtime::Trim_Right(line).size();  // 1-based column of the last non-blank
  if (last < 2 || last - 2 < col) return {};
  return line.substr(col - 1, last - 2 - (col - 1));
}
}  // namespace

void Read_Pattern_Panalytical_UDF(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  p.constant_step = true;
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  Unit_Lines lines{unit, 132};
  std::string line;
  for (;;) {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Udf_Error, lines.line + 1);
      return;
    }
    if (lines.line == 1) p.title = line;
    float v = 0.0f;
    if (Starts_With(line, "LabdaAlpha1,")) {
      if (Read_Free_Value(udf_value(line, 23), v)) p.wave[0] = v;
    } else if (Starts_With(line, "LabdaAlpha2,")) {
      if (Read_Free_Value(udf_value(line, 23), v)) p.wave[1] = v;
    } else if (Starts_With(line, "RatioAlpha21,")) {
      if (Read_Free_Value(udf_value(line, 14), v)) p.wave[2] = v;
    } else if (Starts_With(line, "DataAngleRange,")) {
      const std::string_view t = udf_value(line, 16);
      const std::size_t comma = t.find(',');
      float a = 0.0f, b = 0.0f;
      if (comma != std::string_view::npos && Read_Free_Value(t.substr(0, comma), a) &&
          Read_Free_Value(t.substr(comma + 1), b)) {
        p.xmin = a;
        p.xmax = b;
      }
    } else if (Starts_With(line, "ScanStepSize,")) {
      if (Read_Free_Value(udf_value(line, 14), v)) p.step = v;
      const float q = (p.xmax - p.xmin) / p.step + 1.2f;
      if (p.step == 0.0f || !(q >= 1.0f) || q > Points_Bound(unit, lines.line)) {
        Set_Pattern_Error(Udf_Error, lines.line);
        return;
      }
      p.npts = static_cast<int>(q);
    } else if (Starts_With(line, "RawScan")) {
      break;
    }
  }
  int n = p.npts;
  if (n < 1 || n > Max_Points_In_File(unit, lines.line)) {
    Set_Pattern_Error(Udf_Error, lines.line);
    return;
  }
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;
  // Eight intensities a line, each but the last followed by a comma
  // ("     619," or, at the end of the data, "     108/"), taken between
  // their separators whatever the width of their fields.
  int read = 0;
  while (read < n) {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Udf_Error, lines.line + 1);
      return;
    }
    const int k = std::min(8, n - read);
    const std::vector<std::string_view> fields = Split_Udf_Line(line);
    // The last line may hold fewer values than the range and step give: the
    // data end with its last value. A line without a value is a missing line.
    const int held = std::min(k, static_cast<int>(fields.size()));
    if (held == 0 || (held < k && read + k < n)) {
      Set_Pattern_Error(Udf_Error, lines.line);
      return;
    }
    for (int j = 0; j < held; ++j) {
      float v = 0.0f;
      if (!Read_Udf_Intensity(fields[static_cast<std::size_t>(j)], v)) {
        Set_Pattern_Error(Udf_Error, lines.line);
        return;
      }
      p.y[static_cast<std::size_t>(read + j)] = v;
    }
    read += held;
    if (held < k) break;
  }
  if (read < n) {
    n = read;
    p.npts = n;
    p.xmax = p.xmin + static_cast<float>(n - 1) * p.step;
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    p.x[k] = p.xmin + static_cast<float>(i) * p.step;
    p.sigma[k] = std::fabs(p.y[k]);
  }
  Set_Intensity_Limits(p);
}

}  // namespace qv::diffraction_patterns
