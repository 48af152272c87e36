/*
 * Turns the shared Detector2D_State into the small plots beside the picture and into a 3-D model
 * of a zone. Compute_Cut_Or_Scan stores its results in that state and Draw_Cut_Or_Scan plots them,
 * with Display_Kind choosing the branch in both. Drawing recomputes only a scan of the wrong
 * length, so after a change of picture, numor or scale the compute step has to come first. The
 * surface has a separate path: Build_Zone_Surface hands the model to the kit, and
 * Redraw_Surface_View then renders it for a given rotation, using the same zone limits.
 */
#include "plotter/detector_images/cuts_scans.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/density_maps/map_statistics.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/presentation_charts.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_gl/model3d.h"
#include "plotter/detector_images/detector_state.h"

namespace qv::detector_images {

namespace {

// The trimmed name is compared whole, so "Y3Knew" needs its own entry beside "Y3K".
bool instrument_computes() {
  const auto name = Detector2D_State.Instrument_Name.trimmed();
  return name == "Y3K" || name == "Y47" || name == "Y3Knew";
}

// The first j in 1..n-1 with axis(j) <= x <= axis(j+1), and the fraction u
// of the way from axis(j) to axis(j+1): on a map in reciprocal-lattice units
// x = 0.05 in the cell [0.0, 0.1] is halfway (u = 0.5), and on a pixel axis
// an integer x = j0 is the node j0 itself (u = 1 in the cell below). A point
// outside takes the nearest edge cell (u 0 or 1).
void bracket(const std::vector<float>& axis, int n, float x, int& j, float& u) {
  // Needs n >= 2, which Compute_Cut_Or_Scan checks, since a cell has two nodes. On an axis 1, 2,
  // 3, 4 a point x = 9 ends with j = 3 and u = 1, the value at node 4.
  j = 0;
  for (int k = 1; k <= n - 1; ++k)
    if (axis[static_cast<std::size_t>(k - 1)] <= x && x <= axis[static_cast<std::size_t>(k)]) {
      j = k;
      break;
    }
  if (j != 0) {
    const double a = axis[static_cast<std::size_t>(j - 1)], b = axis[static_cast<std::size_t>(j)];
    u = b > a ? static_cast<float>((static_cast<double>(x) - a) / (b - a)) : 0.0f;
    return;
  }
  // Written as a negated comparison because each comparison with a NaN is false: a NaN thus lands
  // in the first cell instead of the last.
  const bool low = !(x > axis[static_cast<std::size_t>(n - 1)]);  // below, or not a number
  j = low ? 1 : n - 1;
  u = low ? 0.0f : 1.0f;
}

// Halves round away from zero, 2.5 to 3. The clamp keeps the value within int, where the
// conversion would otherwise be undefined, and a NaN or infinity gives 0.
int nint(float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(std::round(static_cast<double>(v)), -1e9, 1e9)) : 0; }

}  // namespace

void Compute_Cut_Or_Scan() {
  auto& s = Detector2D_State;
  if (!instrument_computes()) return;
  if (s.Display_Kind == 0) {
    const int nx = s.Image_Nx, ny = s.Image_Ny;
    if (nx < 2 || ny < 2 || static_cast<int>(s.Axis_X.size()) < nx || static_cast<int>(s.Axis_Y.size()) < ny) return;
    for (int i = 0; i < N_Cut_Points; ++i) {
      int j = 0, k = 0;
      float u = 0, v = 0;
      bracket(s.Axis_X, nx, s.Cut_Points[static_cast<std::size_t>(i)][0], j, u);
      bracket(s.Axis_Y, ny, s.Cut_Points[static_cast<std::size_t>(i)][1], k, v);
      // u goes with the column j and v with the row k; the corners are passed with the row
      // changing first, so the middle two must not be swapped.
      s.Cut_Intensity[static_cast<std::size_t>(i)] =
          density_maps::Bilinear_Interp(u, v, Image_At(j, k), Image_At(j, k + 1), Image_At(j + 1, k), Image_At(j + 1, k + 1));
    }
  } else if (s.Display_Kind == 1) {
    // Sized and zeroed before the checks below, so a numor index out of range still leaves
    // N_Frames entries to plot.
    s.Omega_Scan.assign(static_cast<std::size_t>(std::max(s.N_Frames, 0)), 0.0f);
    if (s.Numor_Index < 1 || s.Numor_Index > static_cast<int>(s.SXTAL_Numors.size())) return;
    const auto& n = s.SXTAL_Numors[static_cast<std::size_t>(s.Numor_Index - 1)];
    for (int f = 1; f <= s.N_Frames && f <= n.n_frames; ++f) {
      if (n.n_values < 3) break;
      const float c = n.frame_value(3, f);
      float v = c;
      // Counts of zero or less have no logarithm and are set to 0. A count of 100 becomes 4.605 on
      // the log scale and 10 on the root scale.
      if (s.Intensity_Scale == 1) v = c > 0 ? std::log(c) : 0.0f;
      else if (s.Intensity_Scale == 2) v = c > 0 ? std::sqrt(c) : 0.0f;
      s.Omega_Scan[static_cast<std::size_t>(f - 1)] = v;
    }
  }
}

void Draw_Cut_Or_Scan() {
  auto& s = Detector2D_State;
  if (s.Display_Kind != 0 && s.Display_Kind != 1) return;
  if (s.Display_Kind == 1 && static_cast<int>(s.Omega_Scan.size()) != std::max(s.N_Frames, 0)) {
    const int kind = s.Display_Kind;
    Compute_Cut_Or_Scan();
    // For an instrument that is not computed the call above returns with the scan untouched; the
    // resize then gives the plot loop the N_Frames entries it indexes.
    s.Omega_Scan.resize(static_cast<std::size_t>(std::max(s.N_Frames, 0)), 0.0f);
    s.Display_Kind = kind;
  }
  guikit::clear_target();
  std::vector<double> xs, ys;
  double xmin = 0, xmax = 1;
  if (s.Display_Kind == 0) {
    xmin = xmax = s.Cut_Points[0][0];
    for (const auto& p : s.Cut_Points) xmin = std::min<double>(xmin, p[0]), xmax = std::max<double>(xmax, p[0]);
    for (int i = 0; i < N_Cut_Points; ++i) {
      // The points are set at equal steps between the smallest and largest x of the cut: 50 points
      // from 10 to 59 lie 1 apart.
      xs.push_back(N_Cut_Points > 1 ? xmin + (xmax - xmin) * i / (N_Cut_Points - 1) : xmin);
      ys.push_back(s.Cut_Intensity[static_cast<std::size_t>(i)]);
    }
  } else {
    xmin = 1, xmax = std::max(s.N_Frames, 1);
    for (int i = 0; i < s.N_Frames; ++i) {
      xs.push_back(i + 1);
      ys.push_back(s.Omega_Scan[static_cast<std::size_t>(i)]);
    }
  }
  double ymin = 0, ymax = 1;
  if (!ys.empty()) {
    const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
    // Leaves a margin around the curve: intensities from 100 to 200 are drawn on an axis from 90
    // to 220.
    ymin = 0.9 * *lo, ymax = 1.1 * *hi;
  }
  guikit::set_presentation_area(0.15, 0.15, 0.9, 0.9);
  // A vertical cut or a flat curve has no extent: the units open by one.
  const double ux2 = xmax > xmin ? xmax : xmin + 1, uy2 = ymax > ymin ? ymax : ymin + 1;
  guikit::set_presentation_units(xmin, ymin, ux2, uy2);
  const int p = s.Display_Kind == 0 ? 3 : 2;
  Reset_Area(p);
  // Records the same area and units as given to the kit above; the two have to be changed
  // together.
  Set_Area(p, {{Pa_X1, 0.15f}, {Pa_X2, 0.9f}, {Pa_Y1, 0.15f}, {Pa_Y2, 0.9f}, {Pu_X1, static_cast<float>(xmin)},
               {Pu_X2, static_cast<float>(ux2)}, {Pu_Y1, static_cast<float>(ymin)}, {Pu_Y2, static_cast<float>(uy2)}});
  if (s.Display_Kind == 1) {
    s.ImgWin_Xmin = 1, s.ImgWin_Xmax = static_cast<float>(s.N_Frames);
    s.ImgWin_Ymin = static_cast<float>(ymin), s.ImgWin_Ymax = static_cast<float>(ymax);
  }
  guikit::set_text_font(101, 0, 0.0133, 0.04);
  guikit::set_colour(0);
  guikit::plot_title_at(s.Display_Kind == 0 ? "Cross Section" : "Omega Scan", 'C');
  guikit::plot_x_label_at(s.Display_Kind == 0 ? "Pixels" : "Frames", 'C');
  guikit::plot_y_label_at("Intensity", "CV");
  guikit::plot_frame();
  guikit::plot_axes();
  guikit::plot_line(xs, ys, 255);
}

void Redraw_Omega_Scan() {
  // Computed even when the scan has the right length, because Draw_Cut_Or_Scan would then plot the
  // old values of another numor or scale.
  Compute_Cut_Or_Scan();
  Draw_Cut_Or_Scan();
  Detector2D_State.Plot2D_Shown = true;
}

bool Build_Zone_Surface() {
  const auto& s = Detector2D_State;
  // Clipped to the picture.
  const int ix1 = std::max(1, nint(s.Zone_X1)), ix2 = std::min(nint(s.Zone_X2), s.Image_Nx);
  const int iy1 = std::max(1, nint(s.Zone_Y1)), iy2 = std::min(nint(s.Zone_Y2), s.Image_Ny);
  // An empty zone (ix2 < ix1) gives the same message.
  if (ix2 - ix1 < 3 || iy2 - iy1 < 3) {
    // Columns 10 to 12 span two steps and end here; 10 to 13, four columns, are enough.
    guikit_gl::model_start(1, 1, 0);
    messages::Show_Information("You need to increase the zone to PLOT");
    return false;
  }
  const int nx = ix2 - ix1 + 1, ny = iy2 - iy1 + 1;
  std::vector<float> x, y, z;
  x.reserve(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  y.reserve(x.capacity());
  z.reserve(x.capacity());
  for (int r = iy1; r <= iy2; ++r)
    for (int c = ix1; c <= ix2; ++c) {
      // Vertices keep the pixel numbers of the picture, not of the zone, which is why the view can
      // aim at the zone's centre directly.
      x.push_back(static_cast<float>(c));
      y.push_back(static_cast<float>(r));
      z.push_back(Image_At(c, r));
    }
  guikit_gl::model_start(nx * ny, (nx - 1) * (ny - 1), 0);
  guikit_gl::model_vertices(x, y, z);
  for (int r = 1; r <= ny - 1; ++r)
    for (int c = 1; c <= nx - 1; ++c) {
      // Vertices are numbered from 1, row by row, as pushed above. The corners go round the cell
      // so that its edges do not cross: with nx = 5, r = 2, c = 1 they are 6, 7, 12, 11.
      const int v = (r - 1) * nx + c;
      const int f[4] = {v, v + 1, v + 1 + nx, v + nx};
      guikit_gl::model_facet(f, 1);
    }
  guikit_gl::model_material(1, 16711680);
  return true;
}

void Redraw_Surface_View(double d, const std::array<double, 16>& R) {
  const auto& s = Detector2D_State;
  const double cx = (s.Zone_X1 + s.Zone_X2) / 2.0, cy = (s.Zone_Y1 + s.Zone_Y2) / 2.0;
  // R is stored by columns, so the third starts at index 8; for the identity the eye is at (0, 0,
  // d).
  guikit_gl::model_view(d * R[8], d * R[9], d * R[10], cx, cy, 0);
  if (guikit_gl::model_render(guikit_gl::Render_Method::Lit_Gouraud)) guikit_gl::swap_gl_buffers();
}

}  // namespace qv::detector_images
