/*
 * Turns a labelled text file into a pattern record, one line at a time. Real-valued labels are
 * matched against a table of pointers into the record, and the data block is consumed inside the
 * same loop until the end label. The point count and the step must stand before the data block,
 * since the block is sized by one and its abscissae are built from the other. Fields are stored as
 * they are met, so a failure leaves the earlier ones filled.
 */
#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/panalytical_files.h"
#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {
constexpr std::string_view Jcp_Error = " Error reading a profile JCP-DATA file: end of file";

// The text of a label's value: from 1-based column `col` to the last non-blank.
std::string_view from_column(std::string_view line, std::size_t col) {
  return col - 1 < line.size() ? runtime::Trim_Right(line.substr(col - 1)) : std::string_view();
}
}  // namespace

void Read_Pattern_Panalytical_JCP(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  p.constant_step = false;
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  Unit_Lines lines{unit, 132};
  std::string line;
  const runtime::Edit_Format fmt = Module_Format("(f9.3,1x,5f11.3)");
  struct Label {
    std::string_view text;
    std::size_t column;
    float* field;
  };
  // Each column is the one just after its label: "## DELTAX=" has 10 characters, so its value
  // starts in column 11.
  const Label reals[] = {
      {"##$WAVELENGTH ALPHA1=", 22, &p.wave[0]},
      {"##$WAVELENGTH ALPHA2=", 22, &p.wave[1]},
      {"##$INTENSITY RATIO ALPHA2/ALPHA1=", 34, &p.wave[2]},
      {"## FIRSTX=", 11, &p.xmin},
      {"## LASTX= ", 11, &p.xmax},
      {"## DELTAX=", 11, &p.step},
  };
  for (;;) {
    if (lines.next(line) != runtime::Io_Ok) {
      // Only the end label leaves the loop normally. Running out of lines is an error even after a
      // complete data block, and it is reported at the line that was expected next.
      Set_Pattern_Error(Jcp_Error, lines.line + 1);
      return;
    }
    if (lines.line == 1) p.title = line;
    if (Starts_With(line, "## END=")) break;
    bool matched = false;
    for (const Label& l : reals) {
      if (!Starts_With(line, l.text)) continue;
      matched = true;
      float v = 0.0f;
      if (!Read_Free_Value(from_column(line, l.column), v)) {
        Set_Pattern_Error(Jcp_Error, lines.line);
        return;
      }
      *l.field = v;
      break;
    }
    if (matched) continue;
    if (Starts_With(line, "## NPOINTS=")) {
      int n = 0;
      if (!Read_Free_Value(from_column(line, 12), n) || n <= 0) {
        Set_Pattern_Error(Jcp_Error, lines.line);
        return;
      }
      p.npts = n;
    } else if (Starts_With(line, "## XYDATA= X++<Y..Y>")) {
      const int n = p.npts;
      // The count is held against what the file can contain before any memory is requested for it.
      if (n < 1 || n > Max_Points_In_File(unit, lines.line)) {
        Set_Pattern_Error(Jcp_Error, lines.line);
        return;
      }
      Allocate_Pattern_Arrays(p, n);
      if (Pattern_Error_State.flag) return;
      float v[6];
      std::vector<runtime::In_Item> items;
      for (float& f : v) items.emplace_back(f);
      // Five points a line: with n = 12 the lines start at points 0, 5 and 10, and the last one
      // stores only points 10 and 11.
      for (int i = 0; i < n; i += 5) {
        const int status = lines.next(line);
        if (status != runtime::Io_Ok || Read_Line_Fields(line, fmt, items) != items.size()) {
          Set_Pattern_Error(Jcp_Error, status == runtime::Io_Ok ? lines.line : lines.line + 1);
          return;
        }
        for (int k = 0; k < 5 && i + k < n; ++k) {
          const auto j = static_cast<std::size_t>(i + k);
          // A line gives only its first abscissa. With v[0] = 20.0 and a step of 0.02, the fourth
          // intensity (k = 3) lies at 20.06.
          p.x[j] = v[0] + static_cast<float>(k) * p.step;
          p.y[j] = v[k + 1];
        }
      }
    }
  }
  for (int i = 0; i < p.npts && i < static_cast<int>(p.sigma.size()); ++i)
    p.sigma[static_cast<std::size_t>(i)] = std::fabs(p.y[static_cast<std::size_t>(i)]);
  // Without a data block the count from the label can exceed the arrays, so it is cut to the
  // intensities held.
  if (p.npts > static_cast<int>(p.y.size())) p.npts = static_cast<int>(p.y.size());
  Set_Intensity_Limits(p);
}

}  // namespace qv::diffraction_patterns
