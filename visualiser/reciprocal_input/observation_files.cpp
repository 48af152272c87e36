/*
 * Fills the detector description, the observed spots and the diffractometer angles. The detector
 * block is searched for in the lines of the input itself, while the two other readers fetch their
 * own file through Read_Named_File and take each line apart with Split_Numbers. Both set
 * Observation_Count, so it belongs to the file read last. Geometry_Code must be set before the
 * angle file is read, because it decides how many numbers a line holds and where they go.
 */
#include "visualiser/reciprocal_input/observation_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/instruments/detector_geometry.h"
#include "library/text/text_basics.h"
#include "platform/guikit/cursor.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "visualiser/reciprocal_input/reader_support.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_input {
namespace {

std::string_view adjust_left(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The line as the block sees it: left-adjusted, its first 80 characters.
std::string block_line(std::string_view raw) {
  std::string_view s = adjust_left(raw);
  return std::string(s.substr(0, std::min<std::size_t>(s.size(), 80)));
}

bool skipped(const std::string& lower) {
  const std::string_view t = runtime::Trim_Right(lower);
  return t.empty() || t[0] == '!' || t[0] == '#';
}

// The keyword nh_nv_pixels fills columns 1 to 12 of the adjusted line, so its values start at
// index 12. A shorter line gives an empty view, where substr past the end would throw.
std::string_view columns_13_to_80(const std::string& line) {
  return line.size() > 12 ? std::string_view(line).substr(12) : std::string_view();
}

struct Angle_Layout {
  const char* name;
  int count;
};
// Indexed by Geometry_Code 0 to 4; each count must agree with the values store_angles takes for
// that code.
constexpr Angle_Layout Layouts[5] = {
    {"bisecting geometry", 3}, {"4C+0D", 4}, {"4C+2D", 6}, {"NB+0D", 3}, {"NB+2D", 5}};

void store_angles(int code, const Line_Numbers& v, Observed_Angle_Record& r) {
  const auto& x = v.values;
  switch (code) {
    case 0: r.Omega = x[0], r.Chi = x[1], r.Phi = x[2]; break;
    case 1: r.Gamma = x[0], r.Omega = x[1], r.Chi = x[2], r.Phi = x[3]; break;
    case 2: r.Gamma = x[0], r.Omega = x[1], r.Chi = x[2], r.Phi = x[3], r.X = x[4], r.Y = x[5]; break;
    case 3: r.Gamma = x[0], r.Nu = x[1], r.Omega = x[2]; break;
    case 4: r.Gamma = x[0], r.Nu = x[1], r.Omega = x[2], r.X = x[3], r.Y = x[4]; break;
    default: break;
  }
}

}  // namespace

void Read_Detector_Block(const structure_files::File_Lines_Type& file) {
  const int n = structure_files::usable_lines(file);
  int open = 0;
  for (int i = 1; i <= n && open == 0; ++i) {
    const std::string lower = text::Lower_Case(block_line(file.Lines[static_cast<std::size_t>(i - 1)].view()));
    if (skipped(lower)) continue;
    if (runtime::Trim_Right(lower) == "psd_data") open = i;
  }
  if (open == 0) return;
  instruments::PSD_Geometry_Type& d = instruments::SXTAL_Geometry_Data;
  const instruments::PSD_Geometry_Type defaults;
  // The defaults go in before the block is read, so a keyword missing from the block leaves no
  // value of an earlier instrument in these fields.
  d.name = "Y74";
  d.h_offset = 0, d.v_offset = 0, d.distance = 764, d.distance_offset = 0;
  d.h_pixel = defaults.h_pixel, d.v_pixel = defaults.v_pixel;
  d.n_h = defaults.n_h, d.n_v = defaults.n_v;
  d.type = 3;
  for (int i = open + 1; i <= n; ++i) {
    const std::string line = block_line(file.Lines[static_cast<std::size_t>(i - 1)].view());
    const std::string lower = text::Lower_Case(line);
    if (skipped(lower)) continue;
    if (lower.compare(0, 9, "name_inst") == 0) {
      // Cut from the line as written, not from the lower-cased one, so the name keeps its case.
      d.name = adjust_left(std::string_view(line).substr(9));
    } else if (lower.compare(0, 12, "nh_nv_pixels") == 0) {
      int nh = 0, nv = 0;
      if (runtime::List_Read_Text(columns_13_to_80(line), {nh, nv}) == runtime::Io_Ok && nh > 0 && nv > 0) {
        d.n_h = nh, d.n_v = nv;
      } else {
        d.n_h = defaults.n_h, d.n_v = defaults.n_v;
      }
    } else if (lower.size() > 12 && lower.compare(0, 12, "pixel_mm_hv ") == 0) {
      // NaN marks a size the read left untouched, which the finite test then refuses; one bad size
      // restores both.
      float h = NAN, v = NAN;
      if (runtime::List_Read_Text(columns_13_to_80(line), {h, v}) == runtime::Io_Ok && std::isfinite(h) &&
          std::isfinite(v) && h > 0 && v > 0) {
        d.h_pixel = h, d.v_pixel = v;
      } else {
        d.h_pixel = defaults.h_pixel, d.v_pixel = defaults.v_pixel;
      }
    }
  }
}

bool Read_Observed_Spot_File(const std::string& path) {
  std::vector<std::string> lines;
  if (!Read_Named_File(path, "Reflection file not found. Please check it!", lines)) return false;
  guikit::set_cursor(guikit::Cursor_Shape::Busy);
  std::vector<Observed_Spot_Record> spots;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line_Numbers v = Split_Numbers(lines[i]);
    if (v.ok && v.count == 4) {
      Observed_Spot_Record r;
      r.H = v.values[0], r.K = v.values[1], r.L = v.values[2], r.Intensity = v.values[3];
      spots.push_back(r);
    } else if (!runtime::Trim_Right(lines[i]).empty() && i > 0) {
      // The first line may be a heading, so it is passed over without a message when it is not
      // four numbers.
      Write_Output_Line(" => No spot read (h k l intensity expected)" + Place_Text(path, static_cast<int>(i) + 1));
    }
  }
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
  if (spots.empty()) {
    Report_Failure("No valid reflections information could be read for " + path);
    return false;
  }
  // Replaced only after a good read, so a failure keeps the earlier spots and their count.
  Observed_Spots = std::move(spots);
  Observation_Count = static_cast<int>(Observed_Spots.size());
  return true;
}

bool Read_Angle_File(const std::string& path) {
  std::vector<std::string> lines;
  if (!Read_Named_File(path, "Reflection file not found. Please check it!", lines)) return false;
  const int n = static_cast<int>(lines.size());
  // Sized before parsing, unlike the spot list: when a line fails, the records before it are
  // filled, the others are zero, and Observation_Count is already the full number of lines.
  Observed_Angles.assign(static_cast<std::size_t>(n), Observed_Angle_Record{});
  Observation_Count = n;
  const int code = Geometry_Code;
  // Code 5 takes neither branch: the records stay zero and just their number is of use.
  if (code >= 0 && code <= 4) {
    const Angle_Layout& layout = Layouts[code];
    for (int i = 0; i < n; ++i) {
      const Line_Numbers v = Split_Numbers(lines[static_cast<std::size_t>(i)]);
      if (!v.ok || v.count != layout.count) {
        Report_Failure(std::string("Error reading the angles for (") + layout.name + ")" + Place_Text(path, i + 1));
        return false;
      }
      store_angles(code, v, Observed_Angles[static_cast<std::size_t>(i)]);
    }
  } else if (code != 5) {
    Report_Failure("Diffractometer Geometry not known!" + Place_Text(path));
    return false;
  }
  Angles_Loaded = true;
  return true;
}

}  // namespace qv::reciprocal_input
