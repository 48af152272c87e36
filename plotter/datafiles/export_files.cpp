/*
 * Turns plotter data into text lines and writes them to a file the user chooses. Free_Format_Lines
 * and XYS_Lines only build lines from a pattern, without dialogs or files; the Write_ functions
 * pick the profile, ask for a name and pass the lines to write_lines. Lines are complete before
 * the output is opened, so a profile that cannot be expressed in the format leaves the disk
 * untouched. Write_Background_File differs in reporting through its arguments instead of a message
 * box.
 */
#include "plotter/datafiles/export_files.h"

#include <algorithm>
#include <cmath>

#include "library/core/views.h"
#include "library/math/splines.h"
#include "library/messages/message_windows.h"
#include "library/text/precise_field.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/point_tables.h"

namespace qv::datafiles {

namespace ps = plot_state;

namespace {

constexpr char CR = '\r';

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// The chosen name, with the extension appended when its last component
// holds no "." (a full stop in a directory name is no extension).
bool choose_output(std::string_view filter, std::string_view title, std::string_view initial,
                   std::string_view extension, std::string_view caption, std::string& path) {
  // A cancelled chooser and a refused overwrite both return false, and the callers then stop
  // without a message.
  if (!guikit::choose_file(guikit::Chooser_Mode::Save, 0, filter, title, initial, path)) return false;
  path = trim(path);
  const std::size_t slash = path.find_last_of('/');
  // The extension is added before the existence test, so the question concerns the name that will
  // really be written. In "/data.v2/ni" the search starts after the last slash, finds no full stop
  // and gives "/data.v2/ni.dat".
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += extension;
  if (runtime::File_Exists(path)) {
    guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 2,
                        std::string("The file exist,") + CR + "Do you want overwrite it?", caption);
    if (guikit::message_box_answer() != guikit::Answer_Yes) return false;
  }
  return true;
}

// Errors of single lines are not tested in the loop: the writer remembers the first one and commit
// reports it.
bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
  Text_File_Writer w;
  if (!w.open(path)) return false;
  for (const auto& l : lines) w.line(l);
  return w.commit();
}

}  // namespace

int Exported_Profile() {
  for (int k = 1; k <= ps::Loaded_Profiles(); ++k)
    if (ps::Profile_Shown(k)) return k;
  return 0;
}

bool Free_Format_Lines(const ps::Diffraction_Pattern_Type& p, std::vector<std::string>& lines, std::string& message) {
  // The smallest of the three counts, so that npts cannot lead the loops beyond either array.
  const int n = std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
  // Two points are the least that define a step; with one, the division by n - 1 below would be by
  // zero.
  if (n < 2) {
    message = "Number of Points to Save was Wrong!";
    return false;
  }
  // The file stores no x values, only start, step and end, so the points must be evenly spaced.
  // From 10 to 20 with 101 points the step is 0.1.
  const float step = (p.xmax - p.xmin) / static_cast<float>(n - 1);
  std::vector<float> y2(static_cast<std::size_t>(n));
  const lib::Vector_View<const float> x(p.x.data(), n), y(p.y.data(), n);
  math::Spline_Second_Derivatives_Auto(x, y, n, y2);
  std::vector<float> v(static_cast<std::size_t>(n));
  // Each position is computed from xmin rather than by adding the step repeatedly, so rounding
  // errors do not pile up along the pattern.
  for (int j = 0; j < n; ++j)
    math::Spline_Interpolate(x, y, y2, n, p.xmin + static_cast<float>(j) * step, v[static_cast<std::size_t>(j)]);
  const float largest = *std::max_element(v.begin(), v.end());
  const double nearest = std::nearbyint(static_cast<double>(largest));
  // Intensities of a million and more are written without decimals, so
  // that they keep to the eight columns the readers take.
  const int d = nearest < 0 ? 1 : nearest <= 99 ? 4 : nearest <= 999 ? 3 : nearest <= 9999 ? 2 : nearest < 1e6 ? 1 : 0;
  const std::string field = "f8." + std::to_string(d);
  // Emptied only after the point count is accepted. A failure in the loop below leaves the lines
  // built so far, so callers must not use them when the result is false.
  lines.clear();
  lines.push_back(runtime::Format_Text("(3(1x,f14.6),2x,a)", {p.xmin, step, p.xmax, p.title.trimmed()}));
  // Ten values a line, the last line taking the rest: 25 points give lines of 10, 10 and 5.
  for (int j = 0; j < n; j += 10) {
    std::string line;
    for (int i = j; i < std::min(n, j + 10); ++i) {
      const std::string t = runtime::Format_Text("(" + field + ")", {v[static_cast<std::size_t>(i)]});
      // A number too wide for its field is printed as asterisks. This can happen although the
      // largest value fits: with a largest of 50 there are four decimals, and -123.4567 needs nine
      // characters. Infinite and undefined values are tested apart, since they need not print as
      // asterisks.
      if (t.find('*') != std::string::npos || !std::isfinite(v[static_cast<std::size_t>(i)])) {
        // Formatted again in a wide field, so that the message can show the number that did not
        // fit.
        std::string value = runtime::Format_Text("(f24.2)", {v[static_cast<std::size_t>(i)]});
        value.erase(0, value.find_first_not_of(' '));
        message = std::string("Unable to write Free Format Pattern File!") + CR + "The intensity " + value +
                  " of point " +
                  std::to_string(i + 1) + " does not fit the F8 field of the file";
        return false;
      }
      line += t;
    }
    lines.push_back(line);
  }
  return true;
}

std::vector<std::string> XYS_Lines(const ps::Diffraction_Pattern_Type& p, std::string_view file_name, float xmin,
                                   float xmax, float a, float b) {
  const std::string var = trim(p.scat_var.view());
  std::vector<std::string> lines = {"XYDATA",
                                    "TITLE: " + trim(p.title.view()),
                                    "! File saved from Serapont-2006",
                                    "! File name: " + trim(file_name),
                                    "! Scattering variable: " + var,
                                    "! " + var + "     Intensity"};
  const int n = std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
  // The variances are used only when there is one for each exported point; a shorter array counts
  // as none.
  const bool variances = p.has_sigma && static_cast<int>(p.sigma.size()) >= n;
  for (int i = 0; i < n; ++i) {
    const float x = p.x[static_cast<std::size_t>(i)];
    // Written as a negation so that an x that is not a number, for which both comparisons are
    // false, is skipped too.
    if (!(x >= xmin && x <= xmax)) continue;
    const float y = p.y[static_cast<std::size_t>(i)];
    const float var_y = variances ? p.sigma[static_cast<std::size_t>(i)] : std::fabs(y);
    // The line a x + b is taken from the intensity but not from the variance. Without variances, y
    // = 400 at x = 20 with a = 0.5 and b = 10 gives 380 and a deviation of 20, the root of 400.
    lines.push_back(runtime::Format_Text("(f14.4,2x,f16.4,f16.4)", {x, y - (a * x + b), std::sqrt(var_y)}));
  }
  return lines;
}

void Write_DAT_File() {
  const int k = Exported_Profile();
  if (k == 0) {
    messages::Show_Error("No profile is shown: nothing to export");
    return;
  }
  std::string path;
  if (!choose_output("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", "Export Pattern File", "", ".dat",
                     "Overwrite DAT file?", path))
    return;
  std::vector<std::string> lines;
  std::string message;
  if (!Free_Format_Lines(ps::Profile_Pattern(k), lines, message)) {
    messages::Show_Error(message);
    return;
  }
  if (!write_lines(path, lines)) messages::Show_Error(std::string("Unable to write Free Format Pattern File!") + CR + path);
}

void Write_XYS_File() {
  const int k = Exported_Profile();
  if (k == 0) {
    messages::Show_Error("No profile is shown: nothing to export");
    return;
  }
  const auto& p = ps::Profile_Pattern(k);
  if (!guikit::dialog_load(Dialog_Export_XYS)) return;
  // The fields are filled before the modal dialog is shown and read before it is unloaded. The
  // range starts as the whole pattern and the line as zero, so accepting them unchanged subtracts
  // nothing.
  guikit::field_put_real(Field_Xmin, p.xmin);
  guikit::field_put_real(Field_Xmax, p.xmax);
  guikit::field_put_real(Field_A, 0.0);
  guikit::field_put_real(Field_B, 0.0);
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  double xmin = p.xmin, xmax = p.xmax, a = 0, b = 0;
  guikit::field_get_real(Field_Xmin, xmin);
  guikit::field_get_real(Field_Xmax, xmax);
  guikit::field_get_real(Field_A, a);
  guikit::field_get_real(Field_B, b);
  const bool ok = guikit::dialog_exit_button() == guikit::Button_Ok;
  guikit::dialog_unload();
  // Tested after the unloading, so that the dialog is released on both ways out.
  if (!ok) return;
  std::string path;
  if (!choose_output("XY Pattern File Format (*.xys)|*.xys|", "Export Pattern File", "", ".xys",
                     "Overwrite XY file?", path))
    return;
  const auto lines = XYS_Lines(p, path, static_cast<float>(xmin), static_cast<float>(xmax), static_cast<float>(a),
                               static_cast<float>(b));
  if (!write_lines(path, lines)) messages::Show_Error(std::string("Unable to write XY Pattern File!") + CR + path);
}

void Write_Background_File(bool& error, std::string& message) {
  // Set first so that each early return counts as a failure; it is cleared only after the file is
  // written.
  error = true;
  const auto& points = ps::Background_Point_List;
  if (points.count <= 0) {
    message = "No background points has been selected";
    return;
  }
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Save, 0, "Background points data file (*.bgr)|*.bgr|",
                           "Save Background Points Data File", "background.bgr", path)) {
    message = "Cancelled";
    return;
  }
  path = trim(path);
  if (runtime::File_Exists(path)) {
    guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 2,
                        std::string("The file exist,") + CR + "Do you want overwrite it?", "Over Write this file?");
    if (guikit::message_box_answer() != guikit::Answer_Yes) {
      message = "Cancelled";
      return;
    }
  }
  // The header names profile 1, whichever profile is shown; the two pattern exports take the first
  // shown one.
  const auto& info = ps::Profile_Info(1);
  std::vector<std::string> lines = {
      "! Data file : " + trim(info.profile_dir.view()) + ps::Plotter_Configuration.Dir_Sep +
          trim(info.profile_file.view()),
      "! Format    : " + trim(ps::Profile_Pattern(1).instrument.view()), "! Position      Background_value"};
  // The count is capped at Max_Table_Points, which bounds the index into the point table.
  for (int i = 0; i < std::min(points.count, ps::Max_Table_Points); ++i)
    lines.push_back(text::Data_Field(points.point[static_cast<std::size_t>(i)].x, 15, 5) +
                    text::Data_Field(points.point[static_cast<std::size_t>(i)].y, 15, 5));
  if (!write_lines(path, lines)) {
    message = std::string("Unable to write background points data file!") + CR + path;
    return;
  }
  error = false;
  message = path;
}

}  // namespace qv::datafiles
