#include "plotter/plot_engine/plot_remake.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/stop.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::plot_engine {

namespace ps = plot_state;

namespace {

int usable_points(const ps::Diffraction_Pattern_Type& p) {
  return std::max(0, std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())}));
}

// The abscissa range of the loaded profiles (without the excluded regions
// at their sides when the preferences say so), shown whole.
void x_range() {
  auto& L = ps::Plot_Limits;
  const int n = ps::Loaded_Profiles();
  bool any = false;
  float lo = 0, hi = 0;
  for (int i = 1; i <= n; ++i) {
    const auto& p = ps::Profile_Pattern.read(i);
    const int np = usable_points(p);
    if (np < 1) continue;
    const float first = p.x.front(), last = p.x[static_cast<std::size_t>(np - 1)];
    lo = any ? std::min(lo, first) : first;
    hi = any ? std::max(hi, last) : last;
    any = true;
  }
  L.x_data_min = lo;
  L.x_data_max = hi;
  if (ps::Plot_Preferences.prf.ignore_excluded_at_sides && n >= 1) {
    float xlo = 0, xhi = 0;
    for (int i = 1; i <= n; ++i) {
      const auto& p = ps::Profile_Pattern.read(i);
      const auto& info = ps::Profile_Info(i);
      float a = p.xmin, b = p.xmax;
      const int ne = std::clamp(info.n_excl, 0, ps::Max_Excluded_Regions);
      for (int k = 0; k < ne; ++k)
        if (info.excl_low[static_cast<std::size_t>(k)] <= a) a = std::max(a, info.excl_high[static_cast<std::size_t>(k)]);
      for (int k = 0; k < ne; ++k)
        if (info.excl_high[static_cast<std::size_t>(k)] >= b) b = std::min(b, info.excl_low[static_cast<std::size_t>(k)]);
      xlo = i == 1 ? a : std::min(xlo, a);
      xhi = i == 1 ? b : std::max(xhi, b);
    }
    if (xhi > xlo) {
      L.x_data_min = xlo;
      L.x_data_max = xhi;
    }
  }
  L.x_min = L.x_data_min;
  L.x_max = L.x_data_max;
}

// The tick rows of nphases_prf phases in a band of height H.
void tick_rows(float H) {
  auto& L = ps::Plot_Limits;
  const int n = std::clamp(L.nphases_prf, 0, ps::Max_Tick_Phases);
  if (n < 1) return;
  L.tick_step = H / static_cast<float>(8 * n + 20);
  for (int j = 1; j <= n; ++j) {
    L.tick_top[static_cast<std::size_t>(j - 1)] = H - static_cast<float>(8 * j + 2) * L.tick_step;
    L.tick_bottom[static_cast<std::size_t>(j - 1)] = H - static_cast<float>(8 * j + 9) * L.tick_step;
  }
}

float log_limit(float y) { return std::log(std::max(y, 1.0f)); }

}  // namespace

void Get_Profiles_XRange() { x_range(); }

void Plot_ReMake() {
  // Only the plain modes are remade; with no profile, the title screen.
  if (!ps::Mode_Is("none") && !ps::Mode_Is("single") && !ps::Mode_Is_Multi())
    runtime::Program_Stop(1, "Fault /kserp_graphics/Plot_ReMake/02 mode invalid por this subroutine");
  const int n = ps::Loaded_Profiles();
  if (n == 0) {
    Draw_Title_Screen();
    return;
  }
  auto& L = ps::Plot_Limits;
  // The x-range of every profile.
  x_range();
  // The y-range with a margin of 5 %, and the bands below it for ticks.
  float ylo = ps::Profile_Pattern.read(1).ymin, yhi = ps::Profile_Pattern.read(1).ymax;
  for (int i = 2; i <= n; ++i) {
    ylo = std::min(ylo, ps::Profile_Pattern.read(i).ymin);
    yhi = std::max(yhi, ps::Profile_Pattern.read(i).ymax);
  }
  L.y_data_min = ylo;
  L.y_data_max = yhi;
  const float D = yhi - ylo;
  L.y_max = yhi + 0.05f * D;
  L.y_min = ylo - 0.05f * D;
  L.first_pattern = 1;
  L.last_pattern = n;
  L.tick_band_height = 0.14f * D;
  L.tick_band_bottom = ylo - 0.14f * D;
  L.y_min_prf = ylo - 0.2f * D;
  // The PRF command on; the first profile read from a PRF (or MONO) file is the active PRF profile.
  set_command_state(Cmd_Open_Prf, true);
  ps::PRF_Loaded = false;
  ps::ProfilePRFactive = 0;
  for (int k = 1; k <= n; ++k) {
    const auto origin = ps::Profile_Info(k).origin.trimmed();
    if (origin == "PRF" || origin == "MONO") {
      ps::ProfilePRFactive = k;
      ps::PRF_Loaded = true;
      break;
    }
  }
  // At most 16 rows: a PRF profile with more phases gets ticks for the first 16.
  if (ps::PRF_Loaded) {
    L.y_min = L.y_min_prf;
    L.nphases_prf = std::clamp(ps::Profile_Info(ps::ProfilePRFactive).n_phases, 0, ps::Max_Tick_Phases);
    tick_rows(L.tick_band_height);
  } else {
    L.nphases_prf = 0;
  }
  // The x-space commands, off when the profiles are in different variables.
  L.xspace_mixed = false;
  const auto var1 = ps::Profile_Pattern.read(1).scat_var.trimmed();
  for (int k = 2; k <= n; ++k) {
    if (ps::Profile_Pattern.read(k).scat_var.trimmed() != var1) {
      set_command_state(Cmd_XSpace_2theta, false);
      set_command_state(Cmd_XSpace_TOF, false);
      L.xspace_mixed = true;
      break;
    }
  }
  if (!L.xspace_mixed) {
    if (var1 == "2theta") {
      set_command_state(Cmd_XSpace_2theta, true);
    } else if (var1 == "TOF") {
      set_command_state(Cmd_XSpace_TOF, true);
    } else {
      set_command_state(Cmd_XSpace_2theta, false);
      set_command_state(Cmd_XSpace_TOF, false);
    }
  }
  // One profile: the single mode; more: the multiple mode, logarithmic if it was.
  if (n == 1) {
    Set_Mouse_Mode(0);
    Set_Mode_Single();
    ps::Selected_Peak_List.count = 0;
    ps::Background_Point_List.count = 0;
    ps::HKLGen_Reflection_List.hklgen_count = 0;
    if (ps::PRF_Loaded)
      for (const int c : {Cmd_Fit_Enable, Cmd_Fit_Disable, Cmd_HKL_Gen}) set_command_state(c, false);
  } else if (ps::Mode_Is("multi_log")) {
    Set_Mode_Multi("log");
  } else {
    Set_Mode_Multi();
  }
  // In "multi_log" the window keeps the logarithms drawn.
  if (ps::Mode_Is("multi_log")) {
    L.y_min = 0.0f;
    L.y_max = log_limit(L.y_max);
    plot_graph2d(n, L.x_min, L.x_max, L.y_min, L.y_max, "log");
  } else {
    plot_graph2d(n, L.x_min, L.x_max, L.y_min, L.y_max);
  }
}

void Focus_Y_Range() {
  auto& L = ps::Plot_Limits;
  const int n = ps::Loaded_Profiles();
  float hi = L.y_data_min, lo = L.y_data_max;
  for (int k = 1; k <= n; ++k) {
    const auto& p = ps::Profile_Pattern.read(k);
    const int np = usable_points(p);
    float hp = L.y_data_min, lp = L.y_data_max;
    for (int i = 0; i < np; ++i) {
      const float x = p.x[static_cast<std::size_t>(i)];
      if (!(L.x_min < x && x < L.x_max)) continue;
      const float y = p.y[static_cast<std::size_t>(i)];
      hp = std::max(hp, y);
      lp = std::min(lp, y);
    }
    hi = std::max(hi, hp);
    lo = std::min(lo, lp);
  }
  if (lo >= hi) return;
  const float D = hi - lo;
  const float y_max = hi + 0.05f * D;
  const float y1 = lo - 0.05f * D;
  float y_min = y1;
  if (ps::PRF_Loaded) {
    const float S = y_max - y1, G = 0.14f * S;
    L.tick_band_bottom = y1 - G;
    L.y_min_prf = y1 - 0.2f * S;
    const int rows = std::clamp(L.nphases_prf, 0, ps::Max_Tick_Phases);
    if (rows > 0) tick_rows(G);
    if (ps::Show_Ydif) {
      y_min = L.y_min_prf;
    } else if (ps::Show_Reflections) {
      // The lower end of the last row; without a row, the band's bottom.
      y_min = rows > 0 ? L.tick_band_bottom + L.tick_bottom[static_cast<std::size_t>(rows - 1)] : L.tick_band_bottom;
    }
  }
  if (ps::Mode_Is("multi_log")) {
    L.y_max = log_limit(y_max);
    L.y_min = log_limit(y_min);
  } else {
    L.y_max = y_max;
    L.y_min = y_min;
  }
}

}  // namespace qv::plot_engine
