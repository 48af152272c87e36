/*
 * Turns the counts of the current numor into the picture of the graphics pane in two separate
 * steps. Build_Frame_Image adds up one or more frames in Frame_Image and applies the intensity
 * scale. Draw_Frame_Image finds the requested pixels through Image_Ranges, draws them off screen
 * and copies the result to the pane. A zoom or repaint can therefore draw again without a rebuild,
 * while a new frame, numor or scale needs Build_Frame_Image first. Both work on Detector2D_State,
 * and drawing also records its window and z range in area 1.
 */
#include "plotter/detector_images/frame_image.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/core/views.h"
#include "library/math/array_utilities.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/presentation_charts.h"
#include "platform/guikit/presentation_grids.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"
#include "plotter/detector_images/detector_state.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_engine/series_views.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"

namespace qv::detector_images {

namespace ps = plot_state;
namespace pe = plot_engine;

namespace {

constexpr int Black = 0;

// Placement 1 gives 'N', 2 'L', 3 'C' and 4 'R'; a value outside 1..4 gives a blank, so the table
// is not read past its end.
char placement_letter(int p) {
  static const char letters[] = " NLCR";
  return p >= 1 && p <= 4 ? letters[p] : ' ';
}

// An empty axis gives 0. Image_Ranges raises a lower bound of 0 to 1 but leaves an upper one at 0,
// so the range is empty and no pixels are taken from it.
int locate(const std::vector<float>& axis, float x) {
  if (axis.empty()) return 0;
  return math::Bisect_Locate_Array(lib::Vector_View<const float>(axis.data(), static_cast<int>(axis.size())), x);
}

}  // namespace

// Works in place, so a second call would scale values that are already scaled. The limit at 1
// keeps ln from going negative: 0.5 gives 0 and 100 gives about 4.6. A NaN fails either comparison
// and becomes 0.
void Apply_Intensity_Scale(std::vector<float>& values, int scale) {
  if (scale == 1) {
    for (auto& v : values) v = v >= 1.0f ? std::log(v) : 0.0f;
  } else if (scale == 2) {
    for (auto& v : values) v = v > 0.0f ? std::sqrt(v) : 0.0f;
  }
}

void Build_Frame_Image() {
  auto& s = Detector2D_State;
  const int nx = std::max(s.Nx_Pix, 0), ny = std::max(s.Ny_Pix, 0);
  s.Image_Nx = nx;
  s.Image_Ny = ny;
  s.Frame_Image.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0.0f);
  if (s.Numor_Index >= 1 && s.Numor_Index <= static_cast<int>(s.SXTAL_Numors.size())) {
    const auto& n = s.SXTAL_Numors[static_cast<std::size_t>(s.Numor_Index - 1)];
    const std::size_t npix = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    int f1 = s.Frame_Current, f2 = s.Frame_Current;
    if (s.Projection_Mode) f1 = 1, f2 = n.n_frames;
    // Frame numbers outside 1..n_frames leave the loop empty and the picture at zero: frame 12 of
    // 10 gives f1 = 12 and f2 = 10.
    f1 = std::max(f1, 1);
    f2 = std::min(f2, n.n_frames);
    // n_counts must equal the pixels of one frame, since the loop steps through counts by npix.
    // The max keeps a negative n_counts from turning into a huge unsigned number.
    if (static_cast<std::size_t>(std::max(n.n_counts, 0)) == npix && npix > 0)
      for (int f = f1; f <= f2; ++f) {
        // Frames lie one after another: with 100 pixels each, frame 3 starts at offset 200.
        const float* c = n.counts.data() + static_cast<std::size_t>(f - 1) * npix;
        for (std::size_t k = 0; k < npix; ++k) s.Frame_Image[k] += c[k];
      }
  }
  // Scaled after the sum, so a projection shows ln of the total and not a total of ln values.
  Apply_Intensity_Scale(s.Frame_Image, s.Intensity_Scale);
}

void Image_Ranges(float x1, float x2, float y1, float y2, int& ix1, int& ix2, int& iy1, int& iy2) {
  const auto& s = Detector2D_State;
  // The value is limited to -1e9..1e9 in double before the cast, because converting an
  // out-of-range or non-finite value to int is undefined.
  const auto nint = [](float v) {
    return std::isfinite(v) ? static_cast<int>(std::clamp(std::round(static_cast<double>(v)), -1e9, 1e9)) : 0;
  };
  if (s.Rlu_Axes) {
    ix1 = locate(s.Axis_X, x1);
    ix2 = locate(s.Axis_X, x2);
    iy1 = locate(s.Axis_Y, y1);
    iy2 = locate(s.Axis_Y, y2);
  } else {
    ix1 = nint(x1), ix2 = nint(x2), iy1 = nint(y1), iy2 = nint(y2);
  }
  // Lower bounds are limited from below and upper ones from above, so a window beside the picture
  // comes out reversed: 300..400 on 256 columns gives 300..256. The caller then finds a count
  // below 1.
  ix1 = std::max(ix1, 1);
  iy1 = std::max(iy1, 1);
  ix2 = std::min(ix2, s.Image_Nx);
  iy2 = std::min(iy2, s.Image_Ny);
}

void Draw_Frame_Image(float x1, float x2, float y1, float y2) {
  auto& s = Detector2D_State;
  auto& c = ps::Plot_Preferences.contour2d;
  const auto& g = ps::Plot_Preferences.graph2d;
  // The window shown and its range of pixels.
  s.ImgWin_Xmin = x1, s.ImgWin_Xmax = x2, s.ImgWin_Ymin = y1, s.ImgWin_Ymax = y2;
  int ix1 = 0, ix2 = 0, iy1 = 0, iy2 = 0;
  Image_Ranges(x1, x2, y1, y2, ix1, ix2, iy1, iy2);
  const int nx = ix2 - ix1 + 1, ny = iy2 - iy1 + 1;
  // A bitmap the size of the graphics pane, drawn into off screen.
  guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
  int w = 1, h = 1;
  if (!guikit::window_client_size(s.Win2D_Handle, s.Pane_Graphics, w, h) || w < 1 || h < 1) w = h = 1;
  if (s.Image_Bitmap != 0) guikit::destroy_bitmap(s.Image_Bitmap);
  s.Image_Bitmap = guikit::create_bitmap(w, h);
  guikit::select_bitmap(s.Image_Bitmap);
  // The whole pane in window units.
  const auto& u = ps::Window_Units;
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(u.x1, u.y1, u.x2, u.y2);
  Set_Area(1, {{Gr_X1, 0}, {Gr_X2, 1}, {Gr_Y1, 0}, {Gr_Y2, 1}, {Un_X1, u.x1}, {Un_X2, u.x2}, {Un_Y1, u.y1}, {Un_Y2, u.y2}});
  // The square area: the left margin made equal to the lower one.
  auto& a = ps::Plot_Area;
  // This alters the shared Plot_Area, which Detector2D_Main restores on leaving. With bottom at
  // 0.15, left becomes 0.15 and right 0.85; top is kept.
  a.left = a.bottom;
  a.right = 1.0f - a.bottom;
  guikit::set_presentation_area(a.left, a.bottom, a.right, a.top);
  // The background, and the plot area filled in the foreground colour.
  guikit::set_background_colour(c.background);
  guikit::clear_target();
  guikit::set_colour(c.foreground);
  guikit::set_fill(guikit::Fill_Mode::Solid);
  guikit::draw_rectangle(a.left * u.x2, a.bottom * u.y2, a.right * u.x2, a.top * u.y2);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  // The plot area in the units of the image, when the range is a real one.
  const bool units_ok = std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2) && x2 > x1 && y2 > y1;
  if (units_ok) guikit::set_presentation_units(x1, y1, x2, y2);
  // The intensities of the range and their extremes.
  std::vector<double> z;
  double zmin = 0, zmax = 0;
  if (nx >= 1 && ny >= 1) {
    z.reserve(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    for (int j = iy1; j <= iy2; ++j)
      for (int i = ix1; i <= ix2; ++i) z.push_back(Image_At(i, j));
    const auto [lo, hi] = std::minmax_element(z.begin(), z.end());
    zmin = *lo, zmax = *hi;
  }
  // The window is stored as it was asked for, not clipped, so that repaint can pass it back
  // unchanged.
  Set_Area(1, {{Pa_X1, a.left}, {Pa_X2, a.right}, {Pa_Y1, a.bottom}, {Pa_Y2, a.top}, {Pu_X1, x1}, {Pu_X2, x2},
               {Pu_Y1, y1}, {Pu_Y2, y2}, {Pz_1, static_cast<float>(zmin)}, {Pz_2, static_cast<float>(zmax)}});
  // The image in the chosen kind of graph.
  if (c.graph_type == 5) {
    // The preferences' granularity is the count of levels, n_levels the
    // granularity of the fill (plot_preferences.h).
    c.granularity = pe::Clamp_Granularity(c.granularity);
    // c refers to the preferences themselves, so the limited values stay there. The granularity
    // later sets how many custom_colours are read.
    c.n_levels = pe::Clamp_Levels(c.n_levels);
  }
  // Where the axis has no value, the index itself is the coordinate: column 5 with an empty axis
  // lies at 5.
  const auto axis_at = [&](const std::vector<float>& ax, int i) {
    return i >= 1 && i <= static_cast<int>(ax.size()) ? static_cast<double>(ax[static_cast<std::size_t>(i - 1)]) : static_cast<double>(i);
  };
  guikit::Grid_Values grid;
  grid.nx = nx, grid.ny = ny, grid.z = z;
  grid.x1 = axis_at(s.Axis_X, ix1), grid.x2 = axis_at(s.Axis_X, ix2);
  grid.y1 = axis_at(s.Axis_Y, iy1), grid.y2 = axis_at(s.Axis_Y, iy2);
  if (units_ok && nx >= 2 && ny >= 2 && guikit::grid_ok(grid)) {
    // A flat image has zmax equal to zmin, so one unit is added to keep the levels distinct and
    // rising. For 0..110 the ten levels are 10, 20 and so on to 100, with none on an extreme.
    const double zhi = zmax > zmin ? zmax : zmin + 1.0;
    std::vector<double> levels(10);
    for (int k = 1; k <= 10; ++k) levels[static_cast<std::size_t>(k - 1)] = zmin + k * (zhi - zmin) / 11.0;
    guikit::set_clip_rectangle(a.left * u.x2, a.bottom * u.y2, a.right * u.x2, a.top * u.y2);
    switch (c.graph_type) {
      case 1:
      case 2: {
        std::vector<guikit::Contour_Pen> pens(10);
        for (int k = 0; k < 10; ++k) {
          pens[static_cast<std::size_t>(k)].colour = k == 0 ? c.min_z_colour : k == 1 ? c.max_z_colour : Black;
          pens[static_cast<std::size_t>(k)].width = c.graph_type == 1 ? 1 : 2;
        }
        guikit::plot_contour_lines(grid, levels, pens);
        break;
      }
      case 3:
      case 4: {
        // Granulated: 11 bands; smooth: 64.
        const int bands = c.graph_type == 3 ? 11 : 64;
        // Bands need one threshold fewer than their number: 11 bands have 10. Dividing by bands -
        // 1.0 below takes the colour fraction from 0 at the first band to 1 at the last, without
        // integer division.
        std::vector<double> lv(static_cast<std::size_t>(bands - 1));
        for (int k = 1; k < bands; ++k) lv[static_cast<std::size_t>(k - 1)] = zmin + k * (zhi - zmin) / bands;
        std::vector<int> colours(static_cast<std::size_t>(bands));
        for (int k = 0; k < bands; ++k)
          colours[static_cast<std::size_t>(k)] = pe::Ramp_Colour(c.min_z_colour, c.max_z_colour, k / (bands - 1.0));
        guikit::plot_shaded_grid(grid, lv, colours);
        break;
      }
      case 5: {
        const int n = c.granularity;
        const std::vector<double> t = pe::Custom_Thresholds(zmin, zhi, n);
        std::vector<int> colours(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) colours[static_cast<std::size_t>(i)] = c.custom_colours[static_cast<std::size_t>(i)];
        guikit::plot_filled_contours(grid, t, colours);
        // The clip is lifted first so that the colour key is not cut off at the plot area.
        guikit::clear_clip();
        const auto& sy = g.scale_y;
        guikit::set_text_font(ps::Font_Family(sy.font), ps::Text_Style_Bits(sy.style), sy.size / 1000.0 * 2 * 0.8,
                              sy.size / 1000.0 * 0.8);
        guikit::set_colour(sy.colour);
        guikit::plot_colour_key(colours, pe::Custom_Key_Labels(n), 0.87, 0.15, 0.90, 0.85);
        break;
      }
      default:
        break;
    }
    guikit::clear_clip();
  }
  // The title and the axis labels.
  if (g.title.placement != 1) {
    std::string title(c.title.trimmed());
    if (ps::Mode_Is("graph2dcontour_log")) title += " (Log-Scale)";
    pe::use_text_prefs(g.title.colour, g.title.font, g.title.style, g.title.size);
    guikit::plot_title_at(title, placement_letter(g.title.placement));
  }
  if (g.label_x.placement != 1) {
    pe::use_text_prefs(g.label_x.colour, g.label_x.font, g.label_x.style, g.label_x.size);
    const char* t = !s.Rlu_Axes ? "X-Horizontal PIXEL" : (s.View_HK || s.View_HL) ? " H-(r.l.u.)" : " K-(r.l.u.)";
    guikit::plot_x_label_at(t, placement_letter(g.label_x.placement));
  }
  if (g.label_y.placement != 1) {
    pe::use_text_prefs(g.label_y.colour, g.label_y.font, g.label_y.style, g.label_y.size);
    const char* t = !s.Rlu_Axes ? "Y-Vertical PIXEL" : (s.View_KL || s.View_HL) ? " L-(r.l.u.)" : " K-(r.l.u.)";
    const std::string_view code = pe::Y_Label_Position(g.label_y.placement);
    if (!code.empty()) guikit::plot_y_label_at(t, code);
  }
  // The axes.
  if (units_ok) {
    pe::use_text_prefs(g.scale_x.colour, g.scale_x.font, g.scale_x.style, g.scale_x.size);
    guikit::plot_axes();
  }
  // The frame round the plot area.
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(u.x1, u.y1, u.x2, u.y2);
  guikit::set_colour(Black);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::draw_rectangle(a.left * u.x2, a.bottom * u.y2, a.right * u.x2, a.top * u.y2);
  // The bitmap copied onto the pane.
  guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
  // Image_Bitmap is kept after the copy; the next drawing, or leaving the mode, destroys it.
  guikit::copy_bitmap(s.Image_Bitmap);
}

}  // namespace qv::detector_images
