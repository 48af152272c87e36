/*
 * Keeps the fitting job, its peak marks and the plot in step around a fit, and names and writes
 * the fit's files. The functions work on the program-wide tables of the plot state and on
 * Fit_Vector and Fit_Points, so they act on one job at a time. A Saved_Fit_Job copies the job when
 * it is constructed, so it must be made before the fit changes anything; Give_Up_Fit then puts
 * that copy back.
 */
#include "plotter/peak_fitting/fit_state.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/os/files.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "platform/runtime/fixed_text.h"

namespace qv::peak_fitting {

int Active_Peak_Count() {
  const auto& T = plot_state::Peak_Mark_Table;
  int n = 0;
  for (int k = 0; k < T.count && k < plot_state::Max_Table_Points; ++k)
    if (T.record[static_cast<std::size_t>(k)].Active > 0) ++n;
  return n;
}

void Sort_Records_By_Position() {
  auto& T = plot_state::Peak_Mark_Table;
  // Only the first count records are sorted, so count must lie within the table; a NaN position
  // would break the ordering the sort relies on.
  std::stable_sort(T.record.begin(), T.record.begin() + T.count,
                   [](const plot_state::Fit_Peak_Record& a, const plot_state::Fit_Peak_Record& b) {
                     return a.Position < b.Position;
                   });
}

void Marks_Follow_Job() {
  const auto& T = plot_state::Peak_Mark_Table;
  auto& L = plot_state::Selected_Peak_List;
  const auto& FP = Fit_Points;
  const int n = std::clamp(T.count, 0, plot_state::Max_Table_Points);
  L.count = n;
  for (int k = 0; k < n; ++k) {
    const float x = T.record[static_cast<std::size_t>(k)].Position;
    auto& mark = L.peak[static_cast<std::size_t>(k)];
    mark.position = x;
    mark.background = plot_state::Background_Line_At(x);
    // The background height stands in when no fitted curve matches the window's points.
    mark.intensity = mark.background;
    if (FP.Fit_X.empty() || FP.Fit_X.size() != FP.Fit_Ycalc.size()) continue;
    // The window point nearest to x.
    auto at = std::lower_bound(FP.Fit_X.begin(), FP.Fit_X.end(), x);
    // lower_bound, which needs ascending Fit_X, gives the first point not below x; past the end,
    // or with the left neighbour closer, it steps back. Between 20.00 and 20.02, x = 20.005 takes
    // 20.00; a tie keeps the right one.
    if (at == FP.Fit_X.end() || (at != FP.Fit_X.begin() && x - *(at - 1) < *at - x)) --at;
    mark.intensity = FP.Fit_Ycalc[static_cast<std::size_t>(at - FP.Fit_X.begin())];
  }
}

std::string Code_Stem(std::string_view code) {
  const std::string_view name = runtime::Trim_Right(code);
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  // A dot in a folder name does not count: "run.1/abc" stays whole, as does "a/.cfg", while
  // "a/run.b.dat" gives "a/run.b".
  if (dot == std::string_view::npos || dot <= start) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string Fit_Output_Code(const plot_state::Profile_Info_Type& info) {
  return Code_Stem(Fit_Output_Path(info, info.profile_file.trimmed()));
}

std::string Fit_Output_Path(const plot_state::Profile_Info_Type& info, std::string_view name) {
  const std::string dir(info.profile_dir.trimmed());
  if (dir.empty()) return std::string(name);
  // The path operator drops the folder when name is itself an absolute path.
  return (std::filesystem::path(dir) / std::string(name)).string();
}

// Fit_Points, Fit_Chi2 and Fit_Conditions are not part of the copy and keep what the fit left in
// them.
void Saved_Fit_Job::restore() const {
  plot_state::Peak_Mark_Table = table;
  plot_state::Background_Point_List = points;
  Fit_Vector = vector;
  plot_state::Selected_Peak_List = marks;
}

void Give_Up_Fit(const Saved_Fit_Job& saved, int& status) {
  saved.restore();
  messages::Show_Error("The fit gave a chi-square or values that are not finite numbers: the job is left as it was");
  status = 1;
}

void Set_Fit_Plot_Layout(float lo, float hi, float& y_min, float& y_max) {
  // For lo = 0 and hi = 1000, g is 140: y runs from -300 to 1050, the band starts at -140, and the
  // ticks span 55 to 90 above its bottom.
  const float r = hi - lo, g = 0.14f * r;
  auto& L = plot_state::Plot_Limits;
  y_min = lo - 0.3f * r;
  y_max = hi + 0.05f * r;
  L.y_min_prf = y_min;
  L.tick_step = g;
  L.tick_band_bottom = lo - 0.14f * r;
  L.tick_band_height = g;
  L.nphases_prf = 1;
  L.tick_top[0] = g - 10.0f * g / 28.0f;
  L.tick_bottom[0] = g - 17.0f * g / 28.0f;
  plot_state::Show_Ycalc = plot_state::Show_Ydif = plot_state::Show_Reflections = true;
  plot_state::PRF_Loaded = true;
  plot_state::ProfilePRFactive = 1;
}

bool Write_Text_File(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) (text += l) += '\n';
  if (os::write_file_whole(path, text)) return true;
  messages::Show_Error("ERROR writing the file: " + path);
  return false;
}

bool Replace_Foreign_Fit_File(const std::string& path) {
  return guikit::ask_replace_file(path, "Profile Fitting");
}

}  // namespace qv::peak_fitting
