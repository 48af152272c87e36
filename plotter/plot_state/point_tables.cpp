#include "plotter/plot_state/point_tables.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/core/views.h"
#include "library/diffraction_patterns/peak_width.h"
#include "library/math/array_utilities.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/statusbar.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/sort_points.h"

namespace qv::plot_state {

namespace {

// Strided columns of the tables, 1-based.
lib::Vector_View<float> bg_x(int n) { return {&Background_Point_List.point[0].x, n, 2}; }
lib::Vector_View<float> bg_y(int n) { return {&Background_Point_List.point[0].y, n, 2}; }
lib::Vector_View<float> peak_column(float Selected_Peak::*field, int n) {
  return {&(Selected_Peak_List.peak[0].*field), n, 3};
}

void status(std::string_view text) { guikit::status_bar_put_text(1, text); }

template <class T, std::size_t N>
void remove_entry(std::array<T, N>& a, int& count, int i) {
  for (int k = i; k < count; ++k) a[static_cast<std::size_t>(k - 1)] = a[static_cast<std::size_t>(k)];
  --count;
}

// A mark put among the marks, which stay in ascending position.
void add_mark(const Selected_Peak& mark) {
  auto& L = Selected_Peak_List;
  L.peak[static_cast<std::size_t>(L.count++)] = mark;
  Sort_Points(peak_column(&Selected_Peak::position, L.count), peak_column(&Selected_Peak::intensity, L.count),
              L.count, peak_column(&Selected_Peak::background, L.count));
}

// Whether the fitting job was made from the peak marks (they are not
// empty): a click that adds a peak to the job or takes one out is given to
// the marks as well, as the start dialogs take the job's number of peaks
// from them and would otherwise undo the click.
bool job_from_marks() {
  auto& L = Selected_Peak_List;
  L.count = std::clamp(L.count, 0, Max_Table_Points);
  return L.count > 0;
}

// The mark nearest x taken out (there is one).
void remove_nearest_mark(float x) {
  auto& L = Selected_Peak_List;
  int nearest = 1;
  for (int i = 2; i <= L.count; ++i)
    if (std::abs(L.peak[static_cast<std::size_t>(i - 1)].position - x) <
        std::abs(L.peak[static_cast<std::size_t>(nearest - 1)].position - x))
      nearest = i;
  remove_entry(L.peak, L.count, nearest);
}

}  // namespace

float Background_Line_At(float x) {
  const int n = std::clamp(Background_Point_List.count, 0, Max_Table_Points);
  if (n < 2) return 0.0f;
  const auto& p = Background_Point_List.point;
  int j = math::Bisect_Locate(bg_x(n), n, x);
  j = std::clamp(j, 1, n - 1);
  const Background_Point& a = p[static_cast<std::size_t>(j - 1)];
  const Background_Point& b = p[static_cast<std::size_t>(j)];
  if (!(b.x != a.x)) return 0.5f * (a.y + b.y);
  return a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
}

void Insert_Delete_Background_Point(float x, float y, bool insert, bool remove) {
  auto& L = Background_Point_List;
  L.count = std::clamp(L.count, 0, Max_Table_Points);
  if (insert && !remove) {
    if (L.count >= Max_Table_Points) {
      messages::Show_Error("The limit number of background points has been attained!");
      return;
    }
    ++L.count;
    L.point[static_cast<std::size_t>(L.count - 1)] = {x, y};
    Sort_Points(bg_x(L.count), bg_y(L.count), L.count);
  } else if (remove && !insert) {
    const float dx = 0.01f * (Plot_Limits.x_max - Plot_Limits.x_min);
    const float dy = 0.01f * (Plot_Limits.y_max - Plot_Limits.y_min);
    for (int i = 1; i <= L.count; ++i) {
      const Background_Point& p = L.point[static_cast<std::size_t>(i - 1)];
      if (x - dx < p.x && p.x < x + dx && y - dy < p.y && p.y < y + dy) {
        remove_entry(L.point, L.count, i);
        return;
      }
    }
    messages::Show_Error("No background point found in this position for removing");
  }
}

void Insert_Delete_Peak(float x, float y, bool insert, bool remove) {
  auto& L = Selected_Peak_List;
  L.count = std::clamp(L.count, 0, Max_Table_Points);
  if (insert && !remove) {
    if (L.count >= Max_Table_Points) {
      messages::Show_Error("The limit number of peaks has been attained!");
      return;
    }
    const int n = L.count;
    float b = 0.0f;
    if (n >= 1) {
      const int j = math::Bisect_Locate(peak_column(&Selected_Peak::position, n), n, x);
      const auto bg = [&](int k) { return L.peak[static_cast<std::size_t>(k - 1)].background; };
      b = j < n ? 0.5f * (bg(j) + bg(j + 1)) : bg(n);
    } else {
      b = Background_Line_At(x);
    }
    add_mark({x, y, b});
  } else if (remove && !insert) {
    const float dx = 0.01f * (Plot_Limits.x_max - Plot_Limits.x_min);
    for (int i = 1; i <= L.count; ++i) {
      const float p = L.peak[static_cast<std::size_t>(i - 1)].position;
      if (x - dx < p && p < x + dx) {
        remove_entry(L.peak, L.count, i);
        return;
      }
    }
    messages::Show_Error("No peaks found in this position for removing");
  }
}

void Select_Fit_Peak(float x, float y, bool no_width) {
  auto& T = Peak_Mark_Table;
  auto& R = T.Fitting_Range;
  if (!R.lo_chosen) {
    R.x_lo = x;
    R.y_lo = y;
    R.lo_chosen = true;
    status("Select now the upper limit on background points");
    return;
  }
  if (!R.hi_chosen) {
    R.x_hi = x;
    R.y_hi = y;
    R.hi_chosen = true;
    if (!(R.x_hi > R.x_lo)) {
      messages::Show_Error(std::string("ERROR: The maximal X-value CANNOT") + "\r" +
                           "       be lower than the minimal X-value");
      R.hi_chosen = false;
    }
    status("From now, you only need add/delete peaks into the range defined previously");
    return;
  }
  T.count = std::clamp(T.count, 0, Max_Table_Points);
  if (T.count >= Max_Table_Points) {
    messages::Show_Information("The maximum number of peaks to fit was reached!");
    return;
  }
  if (x < R.x_lo || x > R.x_hi) return;
  const float span = R.x_hi - R.x_lo;
  if (!(span > 0.0f)) return;
  // The background under the click: the straight line of the window's
  // corners, or, where more than two background points lie under the job
  // (a detected background over a whole pattern, whose corners' line
  // passes far from it), their line.
  const float b = Background_Point_List.count > 2 ? Background_Line_At(x)
                                                  : R.y_lo + (x - R.x_lo) / span * (R.y_hi - R.y_lo);
  // A click on a peak of the job takes it out, whatever a width estimate
  // there would give.
  const float tol = 0.001f * span;
  for (int i = 1; i <= T.count; ++i) {
    const float at = T.record[static_cast<std::size_t>(i - 1)].Position;
    if (std::abs(at - x) <= tol) {
      remove_entry(T.record, T.count, i);
      if (job_from_marks()) remove_nearest_mark(at);
      status("A peak was deleted");
      return;
    }
  }
  float w = 0.0f;
  if (!no_width) {
    if (nperfiles < 1) return;
    w = diffraction_patterns::Calc_Peak_FWHM(Profile_Pattern(1), x, y, b);
    if (w < 0.0f) return;
  }
  Fit_Peak_Record& r = T.record[static_cast<std::size_t>(T.count)];
  ++T.count;
  r.Position = x;
  r.Intensity = y;
  r.position_flag = true;
  r.clicked = true;
  if (!no_width) {
    r.width = w;
    r.hm_x = x - 0.5f * w;
    r.hm_y = b + 0.5f * (y - b);
    r.width_flag = true;
  }
  if (job_from_marks() && Selected_Peak_List.count < Max_Table_Points) add_mark({x, y, b});
  status("A peak was added");
}

void Clear_Peak_List() {
  auto& T = Peak_Mark_Table;
  for (Fit_Peak_Record& r : T.record) r = Fit_Peak_Record{};
  T.count = 0;
  T.fit_cycles = 30;
  T.Fitting_Range = Fitting_Range_Type{};
  T.fit_result_available = false;
  T.Fit_Tables_Ready = false;
  T.Profile_Globals.fill(0.0f);
  T.Profile_Global_Flags.fill(0);
  T.Asym_SL = T.Asym_DL = 0.0f;
  T.Asym_SL_Flag = T.Asym_DL_Flag = 0;
  T.D2tof = 0.0f;
}

}  // namespace qv::plot_state
