#include "plotter/pattern_operations/detection_dialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/diffraction_patterns/peak_width.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "library/math/array_utilities.h"
#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/peak_detection/counting_noise.h"
#include "plotter/peak_detection/peak_detection.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/pattern_operations/profile_operations.h"

namespace qv::pattern_operations {

namespace ps = plot_state;
namespace pd = peak_detection;

namespace {

enum Fields {
  Dialog_Peaks = 148,
  Dialog_Background = 149,
  Field_Peak_Threshold = 1356,
  Field_Shoulder_Threshold = 1357,
  Field_Bkg_Threshold = 1358,
  Field_Iterations = 1359,
  Field_Single_Peaks = 1020,
};

// A real read back; a malformed or non-finite number keeps the old value.
void get_real(int field, float& value) {
  double v = value;
  if (guikit::field_get_real(field, v) && std::isfinite(v)) value = static_cast<float>(v);
}
void get_int(int field, int& value) {
  int v = value;
  if (guikit::field_get_int(field, v)) value = v;
}

// Dialog 148 (or 149 with background true); on OK the conditions take the
// fields. False on Cancel, with nothing changed.
bool conditions_dialog(bool background) {
  auto& c = pd::Detection_Settings;
  if (!guikit::dialog_load(background ? Dialog_Background : Dialog_Peaks)) return false;
  guikit::field_put_real(Field_Bkg_Threshold, c.bkg_threshold);
  guikit::field_put_int(Field_Iterations, c.Iterations);
  if (!background) {
    guikit::field_put_real(Field_Peak_Threshold, c.peak_threshold);
    guikit::field_put_real(Field_Shoulder_Threshold, c.shoulder_threshold);
    guikit::field_put_radio(c.peak_type >= 1 && c.peak_type <= 4 ? Field_Single_Peaks + c.peak_type - 1
                                                                   : Field_Single_Peaks);
  }
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  const bool ok = guikit::dialog_exit_button() == guikit::Button_Ok;
  if (ok) {
    pd::Detection_Conditions n = c;
    get_real(Field_Bkg_Threshold, n.bkg_threshold);
    get_int(Field_Iterations, n.Iterations);
    if (!background) {
      get_real(Field_Peak_Threshold, n.peak_threshold);
      get_real(Field_Shoulder_Threshold, n.shoulder_threshold);
      int pos = n.peak_type;
      if (guikit::field_get_radio(Field_Single_Peaks, pos) && pos >= 1) n.peak_type = pos;
    }
    c = n;
  }
  guikit::dialog_unload();
  return ok;
}

// The detection on the first profile over the plot window, its file
// ("background.xy" or "peak.aps") beside the profile's file. A file there
// under that name that the detection did not write is replaced only when
// the user says so (No, the default, keeps it and the detection still
// fills the tables).
void run_detection(const char* mode, pd::Detection_Result& r) {
  pd::Detection_Error = false;
  pd::Detection_Files_Folder = std::string(ps::Profile_Info(1).profile_dir.trimmed());
  const auto& pattern = ps::Profile_Pattern.read(1);
  const char* name = runtime::Trim_Right(mode) == "background" ? "background.xy" : "peak.aps";
  const std::string path = pd::Detection_File_Path(name);
  pd::Detection_File_Kept = false;
  if (!pd::Detection_File_Replaceable(path, name)) {
    pd::Detection_File_Kept = !guikit::ask_replace_file(path, "Auto Detection");
  }
  pd::Detect_Background_Peaks(pattern, ps::Plot_Limits.x_min, ps::Plot_Limits.x_max, mode, r);
  pd::Detection_File_Kept = false;
}

// The detection of peaks; on success they replace the selected peaks.
// False with the message on failure.
bool detect_peaks(const char* mode, std::string& message) {
  pd::Detection_Result r;
  run_detection(mode, r);
  if (pd::Detection_Error) {
    message = std::string(pd::Detection_Message.trimmed());
    return false;
  }
  if (r.count > ps::Max_Table_Points) {
    message = "Maximum number of peaks reached!";
    return false;
  }
  auto& L = ps::Selected_Peak_List;
  L.count = r.count;
  for (int i = 0; i < r.count; ++i)
    L.peak[static_cast<std::size_t>(i)] = {r.positions[i], r.values[i], r.backgrounds[i]};
  return true;
}

void peaks_dialog(const char* mode, bool wavelengths, bool& error, std::string& message) {
  error = true;
  message = " ";
  if (!conditions_dialog(false)) {
    message = "Cancelled";
    return;
  }
  if (wavelengths) Set_Fit_Wavelengths(pd::Detection_Settings.peak_type);
  if (detect_peaks(mode, message)) error = false;
}

}  // namespace

void Set_Fit_Wavelengths(int peak_type) {
  auto& t = ps::Peak_Mark_Table;
  const float l1 = ps::Profile_Pattern.read(1).wave[0];
  switch (peak_type) {
    case 1: t.Lambda1 = l1, t.Lambda2 = l1, t.Ka2_Ratio = 1.0f; break;
    case 2: t.Lambda1 = 1.540599f, t.Lambda2 = 1.54439f, t.Ka2_Ratio = 0.5f; break;
    case 3: t.Lambda1 = 0.70926f, t.Lambda2 = 0.71354f, t.Ka2_Ratio = 0.5f; break;
    case 4: t.Lambda1 = 1.78892f, t.Lambda2 = 1.79285f, t.Ka2_Ratio = 0.5f; break;
    default: t.Lambda1 = 1.540599f, t.Lambda2 = 1.540599f, t.Ka2_Ratio = 1.0f; break;
  }
}

void Detect_Peaks_Dialog(bool& error, std::string& message) { peaks_dialog("", true, error, message); }

void Detect_Satellites_Dialog(bool& error, std::string& message) { peaks_dialog("satellites", false, error, message); }

void Detect_Background_Dialog(bool& error, std::string& message) {
  error = true;
  message = " ";
  if (!conditions_dialog(true)) {
    message = "Cancelled";
    return;
  }
  pd::Detection_Result r;
  run_detection("background", r);
  if (pd::Detection_Error) {
    message = std::string(pd::Detection_Message.trimmed());
    return;
  }
  if (r.count > ps::Max_Table_Points) {
    message = "Max num. points for background";
    return;
  }
  auto& B = ps::Background_Point_List;
  B.count = r.count;
  for (int i = 0; i < r.count; ++i) B.point[static_cast<std::size_t>(i)] = {r.positions[i], r.values[i]};
  error = false;
}

// A peak whose width at half height reaches a neighbouring peak was
// measured across the pair, as one peak of both, and one less than half as
// wide as its neighbours on a dip of the noise: it takes the median width
// of the (at most 7) nearest other peaks that stand alone, when there are
// any (its half-height point moved with it). The records are in order of
// position.
namespace {
void share_isolated_widths(ps::Peak_Mark_Table_Type& t, int count, bool two_theta) {
  std::vector<char> alone(static_cast<std::size_t>(count), 0);
  auto rec = [&](int i) -> ps::Fit_Peak_Record& { return t.record[static_cast<std::size_t>(i)]; };
  for (int i = 0; i < count; ++i) {
    const float w = rec(i).width;
    if (!(w > 0.0f)) continue;
    bool near = false;
    if (i > 0) near = rec(i).Position - rec(i - 1).Position < w;
    if (i + 1 < count) near = near || rec(i + 1).Position - rec(i).Position < w;
    alone[static_cast<std::size_t>(i)] = !near;
  }
  std::vector<float> start(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) start[static_cast<std::size_t>(i)] = rec(i).width;
  for (int i = 0; i < count; ++i) {
    if (!(start[static_cast<std::size_t>(i)] > 0.0f)) continue;
    std::vector<float> w;
    int lo = i - 1, hi = i + 1;
    while (w.size() < 7 && (lo >= 0 || hi < count)) {
      const bool left =
          hi >= count || (lo >= 0 && rec(i).Position - rec(lo).Position <= rec(hi).Position - rec(i).Position);
      const int k = left ? lo-- : hi++;
      if (alone[static_cast<std::size_t>(k)]) w.push_back(start[static_cast<std::size_t>(k)]);
    }
    if (w.empty()) continue;
    const float m = peak_detection::Upper_Median(w);
    const float own = start[static_cast<std::size_t>(i)];
    const bool across = !alone[static_cast<std::size_t>(i)] && m < own;
    if (across || own < 0.5f * m) {
      rec(i).width = m;
      if (two_theta) rec(i).hm_x = rec(i).Position - 0.5f * m;
    }
  }
}
}  // namespace

void Prepare_Fit_Peaks() {
  const auto& p = ps::Profile_Pattern.read(1);
  const int npts = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  // Without two points there is neither a step for the width window nor a
  // y for the window limits.
  if (npts < 2) {
    messages::Show_Error(" The first profile has too few points for fitting ");
    return;
  }
  auto& B = ps::Background_Point_List;
  auto& t = ps::Peak_Mark_Table;
  // The fitting window.
  if (B.count <= 0) {
    auto y_at = [&](float x) {
      int i = math::Bisect_Locate(lib::Vector_View<const float>(p.x.data(), npts), npts, x);
      i = std::clamp(i, 1, npts);
      return p.y[static_cast<std::size_t>(i - 1)];
    };
    const float xl = ps::Plot_Limits.x_min, xr = ps::Plot_Limits.x_max;
    t.Fitting_Range = {xl, y_at(xl), true, xr, y_at(xr), true};
    B.count = 2;
    B.point[0] = {xl, t.Fitting_Range.y_lo};
    B.point[1] = {xr, t.Fitting_Range.y_hi};
  } else {
    const auto& last = B.point[static_cast<std::size_t>(B.count - 1)];
    t.Fitting_Range = {B.point[0].x, B.point[0].y, true, last.x, last.y, true};
  }
  // The detection when no peak is selected.
  auto& L = ps::Selected_Peak_List;
  if (L.count <= 0) {
    if (!conditions_dialog(false)) return;
    Set_Fit_Wavelengths(pd::Detection_Settings.peak_type);
    std::string message;
    if (!detect_peaks("", message)) {
      messages::Show_Error(message);
      return;
    }
  }
  if (L.count > 0) {
    // At most 300.
    if (L.count > ps::Max_Table_Points) {
      messages::Show_Information("The maximum number of peaks to fit was reached!");
      L.count = ps::Max_Table_Points;
    }
    // The width window.
    const float w = p.step > 0.0f ? 10.0f * p.step : 10.0f * (p.x[1] - p.x[0]);
    const std::string sv = text::Lower_Case(std::string(p.scat_var.trimmed()));
    for (int i = 0; i < L.count; ++i) {
      const auto& s = L.peak[static_cast<std::size_t>(i)];
      auto& e = t.record[static_cast<std::size_t>(i)];
      // A new peak of the job: nothing of the record's earlier peak (its
      // flags, shifts, activity or area) is carried over; a width not
      // estimated here stays as it was.
      const ps::Fit_Peak_Record old = e;
      e = ps::Fit_Peak_Record{};
      e.width = old.width;
      e.hm_x = old.hm_x;
      e.hm_y = old.hm_y;
      e.width_flag = old.width_flag;
      e.Position = s.position;
      e.Intensity = s.intensity;
      e.position_flag = true;
      if (sv == "2theta" || sv == "tof") {
        // A peak wider than the search window has no point below its half
        // level inside it, and the search gives no width: the window is
        // widened (three times, up to 270 steps) until one is found.
        e.width = 0.0f;
        for (float k = 1.0f; k <= 27.0f && !(e.width > 0.0f); k *= 3.0f) {
          e.width = diffraction_patterns::Calc_Peak_FWHM(p, s.position, s.intensity, s.background, k * w);
          diffraction_patterns::Reset_Pattern_Error();
        }
        e.hm_x = sv == "2theta" ? s.position - 0.5f * e.width : 0.0f;
        e.hm_y = sv == "2theta" ? s.background + 0.5f * (s.intensity - s.background) : 0.0f;
        e.width_flag = true;
      }
    }
    t.count = L.count;
    if (sv == "2theta" || sv == "tof") share_isolated_widths(t, L.count, sv == "2theta");
  }
  // Entries without a positive width take the mean of the others.
  float sum = 0.0f;
  int n = 0;
  for (int i = 0; i < t.count; ++i)
    if (t.record[static_cast<std::size_t>(i)].width > 0.0f) {
      sum += t.record[static_cast<std::size_t>(i)].width;
      ++n;
    }
  const float mean = sum / static_cast<float>(std::max(n, 1));
  for (int i = 0; i < t.count; ++i)
    if (!(t.record[static_cast<std::size_t>(i)].width > 0.0f)) t.record[static_cast<std::size_t>(i)].width = mean;
}

}  // namespace qv::pattern_operations
