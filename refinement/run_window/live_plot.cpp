// The live plot of the pattern being refined: the limits, the units handed
// to the kit, and the drawing into an off-screen bitmap copied into the pane.
// What the plot asks of a kit, and the call of ours that gives that look:
//   presentation-graphics option P   set_presentation_area(0.15, 0.15, 0.85, 0.85)
//   scale option TN                  plot_axes (tick marks and numbers)
//   position code R (x label, title) Label_Place::Right_End
//   position code 9 (y label)        plot_y_label, along the left axis
//   character font 101               set_font(101)
//   marker symbol 14                 marker 14 of plot_scatter (a plus sign)
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/math/array_utilities.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/background.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_window/plot_state.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::run_window {

namespace {
constexpr int Black = 0, Red = 255, Green = 32768, Blue = 16711680, White = 16777215;
constexpr int Marker = 14, Font = 101;
constexpr int Zero_Slot = 1, SyCos_Slot = 2, SySin_Slot = 3, Dtt2_Slot = 3;
constexpr int Zero_ph_Slot = 95, SyCos_ph_Slot = 96, SySin_ph_Slot = 97;
constexpr int Phase_Code_Divisor = 134217728;  // 2^27

// The pattern to plot and its usable points.
struct Plotted {
  int P = 1;
  int npts = 0;
};

int warned_pattern = 0;  // the pattern to plot last reported as missing

Plotted plotted() {
  Plotted p;
  const int n = tables::Run_Dimensions.NPATT;
  const int asked = tables::Job_Controls.Plot_Pattern;
  p.P = asked;
  if (asked < 1 || asked > n || asked > tables::Max_Patterns) {
    p.P = 1;
    if (warned_pattern != asked) {
      run_services::Write_Message(runtime::Format_Text(
          "(a,i4,a,i3,a)", {" => The pattern to plot,", asked, ", is not one of the", n, " patterns: pattern 1 is shown"}));
      warned_pattern = asked;
    }
  }
  const auto& a = dimensions::Refinement_Arrays;
  const bool have = a.TXV.allocated() && a.Y.allocated() && a.YC.allocated() && a.BK.allocated() &&
                    p.P <= std::min({a.TXV.extent(2), a.Y.extent(2), a.YC.extent(2), a.BK.extent(2)});
  if (have) {
    const int rows = std::min({a.TXV.extent(1), a.Y.extent(1), a.YC.extent(1), a.BK.extent(1)});
    p.npts = std::clamp(tables::Pattern_Tables(p.P).Npts, 0, rows);
  }
  return p;
}

bool intensity_job(int P) { return tables::Job_Controls.Cry > 0 || tables::Run_File_Names.Intensity_Pattern[static_cast<std::size_t>(P)]; }

bool in_excluded_region(const tables::Pattern_Entry& e, float x) {
  const int nex = std::clamp(e.Nex, 0, tables::Max_Excluded_Regions);
  for (int r = 1; r <= nex; ++r) {
    if (e.LowT[static_cast<std::size_t>(r)] <= x && x <= e.HighT[static_cast<std::size_t>(r)]) return true;
  }
  return false;
}

// The limits in a form the kit takes: a range that holds nothing, or a span
// of zero, becomes a unit range.
struct Units {
  double x1, y1, x2, y2;
};
Units plot_units() {
  const auto& L = Plot_Limits;
  double x1 = L.X_Min, x2 = L.X_Max;
  double y1 = static_cast<double>(L.Y_Min) - 3.0 * L.Margin, y2 = static_cast<double>(L.Y_Max) + L.Margin;
  const auto usable = [](double a, double b) { return std::isfinite(a) && std::isfinite(b) && b > a && b - a < 1e30; };
  if (!usable(x1, x2)) {
    x1 = std::isfinite(x1) && std::fabs(x1) < 1e9 ? x1 : 0.0;
    x2 = x1 + 1.0;
  }
  if (!usable(y1, y2)) {
    y1 = std::isfinite(L.Y_Min) && std::fabs(L.Y_Min) < 1e9 ? L.Y_Min : 0.0;
    y2 = y1 + 1.0;
  }
  return {x1, y1, x2, y2};
}

// A segment in presentation units, drawn in graphics units.
void segment(double x1, double y1, double x2, double y2) {
  double a = 0, b = 0, c = 0, d = 0;
  if (guikit::presentation_to_graphics(x1, y1, a, b) && guikit::presentation_to_graphics(x2, y2, c, d)) {
    guikit::draw_line(a, b, c, d);
  }
}

void ticks(const Plotted& p) {
  const auto& L = Plot_Limits;
  const auto& e = tables::Pattern_Tables(p.P);
  const auto& a = dimensions::Refinement_Arrays;
  const auto& G = tables::Global_Parameters;
  auto& PP = tables::Phase_Parameters;
  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  if (!a.IREFS.allocated() || !a.REFS.allocated() || p.P > a.IREFS.extent(2) || p.P > a.REFS.extent(3)) return;
  int n = 0;
  for (int ph = 1; ph <= tables::Max_Phases; ++ph) n += std::max(tables::Phase_Pattern_Tables(ph, p.P).Nref, 0);
  n = std::min({n, a.IREFS.extent(1), a.REFS.extent(1)});
  guikit::set_colour(Green);
  const float s = L.Margin / static_cast<float>(std::max(4, nph + 1));
  const float zero = G.Value(Zero_Slot, p.P);
  for (int j = 1; j <= n; ++j) {
    const int k = a.IREFS(j, p.P) / Phase_Code_Divisor;
    if (k < 1 || k > nph) continue;  // no phase of the job: no tick
    const float pos = a.REFS(j, 2, p.P);
    if (!(L.X_Min < pos && pos < L.X_Max)) continue;
    float shift = 0.0f;
    switch (e.Uni) {
      case 0: {
        const float t = pos / 57.2958f;
        const float c = e.Job_Ilo_Switch ? std::cos(t) : std::cos(0.5f * pos / 57.2958f);
        shift = (G.Value(SyCos_Slot, p.P) + PP.Value(k, SyCos_ph_Slot, p.P)) * c +
                (G.Value(SySin_Slot, p.P) + PP.Value(k, SySin_ph_Slot, p.P)) * std::sin(t) +
                PP.Value(k, Zero_ph_Slot, p.P);
        break;
      }
      case 1: {
        const float v = a.REFS(j, 4, p.P);
        shift = tables::Phase_Pattern_Tables(k, p.P).Npr == 10 ? -zero : G.Value(Dtt2_Slot, p.P) * v * v;
        break;
      }
      case 2: {
        const float v = a.REFS(j, 4, p.P);
        shift = G.Value(Dtt2_Slot, p.P) * (1.0f / v) * (1.0f / v);
        break;
      }
      default: break;
    }
    const float x = pos + zero + shift;
    if (!std::isfinite(x)) continue;
    segment(x, L.Y_Min - static_cast<float>(k) * s, x, L.Y_Min - static_cast<float>(k + 2) * s);
  }
}

void excluded_bands(const Plotted& p) {
  const auto& L = Plot_Limits;
  const auto& e = tables::Pattern_Tables(p.P);
  guikit::set_colour(White);
  guikit::set_fill(guikit::Fill_Mode::Solid);
  const int nex = std::clamp(e.Nex, 0, tables::Max_Excluded_Regions);
  for (int r = 1; r <= nex; ++r) {
    const float a = std::max(L.X_Min, e.LowT[static_cast<std::size_t>(r)]);
    const float b = std::min(L.X_Max, e.HighT[static_cast<std::size_t>(r)]);
    if (!(L.X_Min < b && a < L.X_Max)) continue;
    double gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
    if (guikit::presentation_to_graphics(a, L.Y_Min - 3.0 * L.Margin, gx1, gy1) &&
        guikit::presentation_to_graphics(b, static_cast<double>(L.Y_Max) + L.Margin, gx2, gy2)) {
      guikit::draw_rectangle(gx1, gy1, gx2, gy2);
    }
  }
  guikit::set_fill(guikit::Fill_Mode::Outline);
}

std::string file_of(int P) {
  const auto& names = tables::Run_File_Names;
  return std::string(names.Data_File_Name[static_cast<std::size_t>(P)].trimmed()) +
         std::string(names.Data_File_Ext[static_cast<std::size_t>(P)].trimmed());
}

void title(const Plotted& p) {
  const int cycle = tables::Job_Controls.Current_Cycle;
  const float chi2 = tables::Pattern_Statistics[static_cast<std::size_t>(p.P)].A.Chi2;
  const float temperature = observed_data::Pattern_Data(p.P).Sample_Temperature;
  Plot_Title.blank();
  if (tables::Job_Controls.Cry == 3) {
    Plot_Title = runtime::Format_Text("(a,i10,11x,a)", {"Function evaluations: ", cycle, file_of(p.P)});
  } else if (temperature > 1e-6f) {
    Plot_Title = runtime::Format_Text("(a,f8.2,a,i3,a,g10.3,a)", {"Temperature: ", temperature, "    Cycle:", cycle,
                                                                  "     Chi2:", chi2, file_of(p.P)});
  } else {
    Plot_Title = runtime::Format_Text("(a,i3,a,g10.3,a)", {"Cycle:", cycle, "     Chi2:", chi2, file_of(p.P)});
  }
  guikit::plot_title(Plot_Title.trimmed(), guikit::Label_Place::Right_End);
}
}  // namespace

void Compute_Plot_Scales() {
  const Plotted p = plotted();
  const auto& a = dimensions::Refinement_Arrays;
  const auto& e = tables::Pattern_Tables(p.P);
  auto& L = Plot_Limits;
  const int P = p.P, npts = p.npts;
  if (intensity_job(P)) {
    L.X_Min = FLT_MAX;
    L.X_Max = -FLT_MAX;
    L.Y_Max = -1e10f;
    for (int i = 1; i <= npts; ++i) {
      L.X_Min = std::min(L.X_Min, a.TXV(i, P));
      L.X_Max = std::max(L.X_Max, a.TXV(i, P));
      L.Y_Max = std::max(L.Y_Max, a.Y(i, P));
    }
    if (npts > 0) {
      L.X_Min -= 0.02f;
      L.X_Max += 0.02f;
    }
    L.Y_Min = 0.0f;
  } else {
    L.X_Min = L.Y_Min = 1e10f;
    L.X_Max = L.Y_Max = -1e10f;
    int i1 = 1, i2 = 0;
    if (npts > 0) {
      const lib::Vector_View<const float> txv(&a.TXV(1, P), npts);
      i1 = math::Bisect_Locate(txv, npts, e.Plot_Xmin);
      i2 = math::Bisect_Locate(txv, npts, e.Plot_Xmax);
    }
    if (i1 <= i2) {
      for (int i = i1; i <= i2; ++i) {
        L.X_Min = std::min(L.X_Min, a.TXV(i, P));
        L.Y_Min = std::min(L.Y_Min, a.Y(i, P));
        L.X_Max = std::max(L.X_Max, a.TXV(i, P));
      }
      L.Y_Min = std::max(L.Y_Min, 0.0f);
    }
    const int nex = std::clamp(e.Nex, 0, tables::Max_Excluded_Regions);
    for (int r = 1; r <= nex; ++r) {
      const float low = e.LowT[static_cast<std::size_t>(r)], high = e.HighT[static_cast<std::size_t>(r)];
      if (L.X_Min >= low) L.X_Min = std::max(L.X_Min, high);
      if (low <= L.X_Max && L.X_Max <= high) L.X_Max = low;
    }
    L.X_Max = std::min(L.X_Max, e.Plot_Xmax);
    L.X_Min = std::max(L.X_Min, e.Plot_Xmin);
    for (int i = i1; i <= i2; ++i) {
      if (!in_excluded_region(e, a.TXV(i, P))) L.Y_Max = std::max(L.Y_Max, a.Y(i, P));
    }
  }
  L.Margin = (L.Y_Max - L.Y_Min) * 0.08f;
}

void Set_Plot_Units() {
  if (Plot_Pane == 0) return;
  guikit::select_window(guikit::Main_Window, Plot_Pane);
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, 1, 1);
  guikit::clear_target();
  guikit::set_presentation_area(0.15, 0.15, 0.85, 0.85);
  const Units u = plot_units();
  guikit::set_presentation_units(u.x1, u.y1, u.x2, u.y2);
}

void Draw_Plot(std::optional<int> option) {
  if (Plot_Pane == 0) return;
  const Plotted p = plotted();
  const int P = p.P, npts = p.npts;
  const auto& L = Plot_Limits;
  const auto& a = dimensions::Refinement_Arrays;
  const auto& e = tables::Pattern_Tables(P);
  // A new bitmap of the pane's size.
  guikit::select_window(guikit::Main_Window, Plot_Pane);
  if (Plot_Bitmap > 0) guikit::destroy_bitmap(Plot_Bitmap);
  int width = 0, height = 0;
  guikit::window_client_size(guikit::Main_Window, Plot_Pane, width, height);
  Plot_Bitmap = guikit::create_bitmap(std::max(width, 1), std::max(height, 1));
  guikit::select_bitmap(Plot_Bitmap);
  guikit::clear_target();
  // The observed points.
  guikit::set_char_size(0.004, 0.005);
  guikit::set_font(Font);
  guikit::set_char_size(0.01, 0.01);
  std::vector<double> x(static_cast<std::size_t>(npts)), y(x.size()), b(x.size(), 0.0);
  for (int i = 1; i <= npts; ++i) {
    x[static_cast<std::size_t>(i - 1)] = a.TXV(i, P);
    y[static_cast<std::size_t>(i - 1)] = a.Y(i, P);
  }
  guikit::plot_scatter(x, y, Marker, Red);
  const bool integrated = intensity_job(P) && e.Ipr >= 0;
  const bool full = !integrated && (tables::Job_Controls.Cry == 0 || e.Ipr >= 0);
  const double base = static_cast<double>(L.Y_Min) - 2.0 * L.Margin;
  std::vector<double> v(x.size());
  if (integrated) {
    // Observed, calculated and difference markers, the difference's zero line.
    for (int i = 1; i <= npts; ++i) v[static_cast<std::size_t>(i - 1)] = a.YC(i, P);
    guikit::plot_scatter(x, v, Marker, Black);
    for (int i = 1; i <= npts; ++i) v[static_cast<std::size_t>(i - 1)] = a.Y(i, P) - a.YC(i, P) + base;
    guikit::plot_scatter(x, v, Marker, Blue);
    guikit::set_colour(Blue);
    segment(L.X_Min, base, L.X_Max, base);
  } else {
    // The calculated and difference curves; the background during a run.
    if (full && !option) {
      for (int i = 1; i <= npts; ++i) b[static_cast<std::size_t>(i - 1)] = cycle::Get_Background_Point(i, P);
    }
    for (int i = 1; i <= npts; ++i) v[static_cast<std::size_t>(i - 1)] = a.YC(i, P) + b[static_cast<std::size_t>(i - 1)];
    guikit::plot_line(x, v, Black);
    for (int i = 1; i <= npts; ++i) {
      v[static_cast<std::size_t>(i - 1)] = a.Y(i, P) - a.YC(i, P) - b[static_cast<std::size_t>(i - 1)] + base;
    }
    guikit::plot_line(x, v, Blue);
    // The reflection ticks and the excluded regions.
    if (full) {
      ticks(p);
      excluded_bands(p);
    }
  }
  // Frame, axes and labels.
  guikit::set_colour(Black);
  guikit::plot_frame();
  guikit::set_colour(Black);
  guikit::set_char_size(0.013333, 0.04);
  guikit::Axis_Options axes;
  axes.x_axis_at_set = true;
  axes.x_axis_at = plot_units().y1;
  guikit::plot_axes(axes);
  const char* x_label = nullptr;
  const char* y_label = "Intensity (arb. units)";
  if (integrated) {
    x_label = "sin(Theta)/Lambda";
  } else {
    switch (e.Uni) {
      case 0: x_label = "2Theta"; break;
      case 1: x_label = "TOF (usec)"; break;
      case 2: x_label = "Energy (KeV)"; y_label = " "; break;
      default: y_label = nullptr; break;
    }
  }
  if (x_label) guikit::plot_x_label(x_label, guikit::Label_Place::Right_End);
  if (y_label) guikit::plot_y_label(y_label);
  // The title, then the bitmap into the pane.
  title(p);
  guikit::select_window(guikit::Main_Window, Plot_Pane);
  guikit::copy_bitmap(Plot_Bitmap);
}

void Update_Plot(int n) {
  if (!Plot_Initialised) {
    Compute_Plot_Scales();
    Set_Plot_Units();
    Plot_Initialised = true;
  } else if (Plot_Rescale_Request) {
    Compute_Plot_Scales();
    Set_Plot_Units();
    Plot_Rescale_Request = false;
  }
  if (n > 0) Draw_Plot(std::nullopt);
}

void Install_Live_Plot() { run_services::Set_Plot_Sink({Update_Plot}); }

}  // namespace qv::run_window
