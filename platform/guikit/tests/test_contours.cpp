// Contours, filled contours with a key, shaded grids, surfaces and the
// gridding of samples; the plots as PNG and SVG snapshots checked against
// their rasterisation by rsvg-convert, and the lines against matplotlib's.
#include "platform/guikit/contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/guikit/guikit.h"
#include "platform/guikit/tests/vector_snapshots.h"
#include "platform/guikit_session/harness.h"
#include "platform/os/process.h"

using namespace qv;
using namespace guikit;
using namespace guikit_session;
namespace fs = std::filesystem;
using guikit::snapshot_test::scratch;

namespace {

// Size in pixels of the windows opened below. pixel_of and the snapshots count on it, so a window
// of another size would be probed in the wrong places.
constexpr int W = 800, H = 600;

// The committed grid and matplotlib's lines (tests/data/make_contour_reference.py).
struct Reference {
  int nx = 0, ny = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  std::vector<double> z;  // z[i + nx j]
  std::vector<double> levels;
  std::vector<std::vector<std::vector<std::pair<double, double>>>> lines;  // per level, per line
  Grid_Values grid() const {
    Grid_Values g;
    g.nx = nx;
    g.ny = ny;
    g.z = z;
    g.x1 = x1;
    g.x2 = x2;
    g.y1 = y1;
    g.y2 = y2;
    return g;
  }
};

// The file is read once, at the first call, and the tests share the result. If it cannot be opened
// the object stays empty, which the check for five levels in the first test reports.
const Reference& reference() {
  static const Reference r = [] {
    Reference ref;
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/two_gaussians.txt");
    std::string line, word;
    while (std::getline(f, line)) {
      // This also skips the rest of a line left behind by the reads with f >> below, which stop
      // before the newline.
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      s >> word;
      if (word == "grid") {
        // The sizes and the extent stand on the keyword's own line and come from s. The values
        // follow on later lines, so they are read from f, with x running fastest.
        s >> ref.nx >> ref.ny >> ref.x1 >> ref.x2 >> ref.y1 >> ref.y2;
        ref.z.resize(static_cast<std::size_t>(ref.nx) * ref.ny);
        for (int j = 0; j < ref.ny; ++j)
          for (int i = 0; i < ref.nx; ++i) f >> ref.z[static_cast<std::size_t>(i + ref.nx * j)];
      } else if (word == "level") {
        double level;
        s >> level;
        ref.levels.push_back(level);
        // Opens the list that the next "line" records are added to. A "line" record needs a
        // "level" before it, because back() on an empty vector is undefined.
        ref.lines.emplace_back();
      } else if (word == "line") {
        int n;
        s >> n;
        ref.lines.back().emplace_back();
        for (int k = 0; k < n; ++k) {
          double x, y;
          f >> x >> y;
          ref.lines.back().back().emplace_back(x, y);
        }
      }
    }
    return ref;
  }();
  return r;
}

// Two Gaussians: height 1 at (1.2, 1.5) with variance 0.25, and height 0.7 at (2.8, 1.2) with
// variance 0.36. The committed grid has to hold samples of this same function, or the comparisons
// with it below mean nothing.
double analytic(double x, double y) {
  return std::exp(-((x - 1.2) * (x - 1.2) + (y - 1.5) * (y - 1.5)) / (2 * 0.25)) +
         0.7 * std::exp(-((x - 2.8) * (x - 2.8) + (y - 1.2) * (y - 1.2)) / (2 * 0.36));
}

// Distance of (x, y) from the analytic contour of `level`, to first order.
double off_contour(double x, double y, double level) {
  // The slope comes from central differences over 2h, and the error in z divided by the slope is
  // the distance: 0.01 off the level at a slope of 0.5 is 0.02 away. At a peak the slope is 0 and
  // the result useless, so the points passed should lie on a contour.
  const double h = 1e-6;
  const double gx = (analytic(x + h, y) - analytic(x - h, y)) / (2 * h);
  const double gy = (analytic(x, y + h) - analytic(x, y - h)) / (2 * h);
  return std::abs(analytic(x, y) - level) / std::hypot(gx, gy);
}

// The plot frame of the snapshots: the grid's extent over 0.1..0.75 x 0.12..0.88.
void set_plot_units() {
  // The graphics units run from 0 to 1 over the whole window, so the presentation area is given in
  // fractions of it. An ASSERT that fails here leaves this function but not the test that called
  // it.
  const Reference& r = reference();
  ASSERT_TRUE(set_graphics_area(0, 0, 1, 1));
  ASSERT_TRUE(set_graphics_units(0, 0, 1, 1));
  ASSERT_TRUE(set_presentation_area(0.1, 0.12, 0.75, 0.88));
  ASSERT_TRUE(set_presentation_units(r.x1, r.y1, r.x2, r.y2));
}

// Pixel of a presentation point under set_plot_units.
void pixel_of(double x, double y, int& px, int& py) {
  // Repeats the frame of set_plot_units by hand, 0.65 being 0.75 - 0.1 and 0.76 being 0.88 - 0.12,
  // so the two must be changed together. Rows count from the top, hence H minus the height: the
  // corner (x1, y1) falls on pixel (80, 528).
  const Reference& r = reference();
  px = static_cast<int>(std::floor(W * (0.1 + 0.65 * (x - r.x1) / (r.x2 - r.x1))));
  py = static_cast<int>(std::floor(H - H * (0.12 + 0.76 * (y - r.y1) / (r.y2 - r.y1))));
}

// PNG and SVG snapshots of the main window, the SVG rasterised by rsvg-convert
// and compared with the PNG.
void snapshots_agree(const fs::path& dir, const std::string& stem) {
  snapshot_test::snapshots_agree(dir, stem, W, H);
}

}  // namespace

TEST(Contours, LinesAreMatplotlibsAndLieOnTheAnalyticContour) {
  const Reference& r = reference();
  ASSERT_EQ(r.levels.size(), 5u);
  const Grid_Values g = r.grid();
  // nx nodes have nx - 1 steps between them. Half of one is the distance allowed between a contour
  // interpolated on the grid and the true curve.
  const double half_step = 0.5 * (r.x2 - r.x1) / (r.nx - 1);
  for (std::size_t k = 0; k < r.levels.size(); ++k) {
    const auto lines = contour_lines(g, r.levels[k]);
    std::vector<std::pair<double, double>> ours, theirs;
    // A closed line repeats its first vertex at its end. The repeat is dropped here and in
    // matplotlib's lines, so that the two vertex counts can be compared.
    for (const auto& l : lines)
      for (std::size_t m = 0; m < l.x.size() - (l.closed ? 1 : 0); ++m) ours.emplace_back(l.x[m], l.y[m]);
    for (const auto& l : r.lines[k]) {
      const bool closed = l.size() > 2 && l.front() == l.back();
      for (std::size_t m = 0; m < l.size() - (closed ? 1 : 0); ++m) theirs.push_back(l[m]);
    }
    EXPECT_EQ(lines.size(), r.lines[k].size()) << "level " << r.levels[k];
    ASSERT_EQ(ours.size(), theirs.size()) << "level " << r.levels[k];
    double worst_match = 0, worst_analytic = 0;
    for (const auto& [x, y] : ours) {
      // Each vertex is matched with the nearest one of the other set, so it does not matter where
      // a line starts or which way round it runs.
      double best = 1e300;
      for (const auto& [u, v] : theirs) best = std::min(best, std::hypot(x - u, y - v));
      worst_match = std::max(worst_match, best);
      worst_analytic = std::max(worst_analytic, off_contour(x, y, r.levels[k]));
    }
    std::printf("level %.1f: %zu lines, %zu vertices; farthest from matplotlib's %.1e, from the analytic contour %.4f"
                " (half a step: %.2f)\n",
                r.levels[k], lines.size(), ours.size(), worst_match, worst_analytic, half_step);
    // The two limits differ in kind. Against matplotlib only rounding is allowed, while against
    // the analytic curve the grid's own coarseness counts too.
    EXPECT_LT(worst_match, 1e-9) << "level " << r.levels[k];
    EXPECT_LT(worst_analytic, half_step) << "level " << r.levels[k];
  }
}

TEST(Contours, ContourPlotWithAPenPerLevel) {
  test::Harness h;
  const fs::path dir = scratch("contours");
  ASSERT_TRUE(open_main_window("Contours", W, H));
  set_plot_units();
  ASSERT_TRUE(clear_target());
  const Reference& r = reference();
  // The pens go with the levels by position, pens[k] drawing r.levels[k]. All five differ in
  // colour and style, which lets the count below tell the levels apart.
  const Contour_Pen pens[] = {{0xFF0000, Line_Style::Solid, 1},   {0x00A000, Line_Style::Dotted, 2},
                              {0x0000FF, Line_Style::Dashed, 2},  {0x808000, Line_Style::Dash_Dot, 2},
                              {0x000000, Line_Style::Dash_Dot_Dot, 2}};
  ASSERT_TRUE(plot_contour_lines(r.grid(), r.levels, pens)) << error_message();
  ASSERT_TRUE(set_colour(0));
  ASSERT_TRUE(plot_frame());
  ASSERT_TRUE(set_char_size(0.012, 0.03));
  ASSERT_TRUE(plot_axes());
  ASSERT_TRUE(plot_title_at("Two Gaussians", 'C'));
  std::vector<Legend_Entry> legend;
  // to_string writes six decimals, so the first three characters keep one of them: 0.500000 would
  // become 0.5.
  for (std::size_t k = 0; k < 5; ++k)
    legend.push_back({"z = " + std::to_string(r.levels[k]).substr(0, 3), true, pens[k].colour, pens[k].style, 2});
  ASSERT_TRUE(plot_legend(legend, 0.8, 0.5, 0.98, 0.88));
  // Every polyline of a level has that level's pen.
  int per_level[5] = {};
  // Strokes of two points are left out of the count, since the legend is given the same colours
  // and styles as the contours. The last pen shares its colour 0 with the frame and is told from a
  // solid line by its style.
  for (const auto& it : *display_list(Target_Ref::window(Main_Window)))
    for (int k = 0; k < 5; ++k)
      if (it.kind == Item_Kind::Polyline && it.colour == static_cast<std::uint32_t>(pens[k].colour) &&
          it.style == pens[k].style && it.points.size() > 2)
        ++per_level[k];
  for (int k = 0; k < 5; ++k) EXPECT_EQ(per_level[k], static_cast<int>(r.lines[k].size())) << k;
  snapshots_agree(dir, "contour_plot");
  // Refusals leave the picture alone.
  const std::size_t n = display_list(Target_Ref::window(Main_Window))->size();
  // Three refusals follow: levels that fall instead of rise, two levels for five pens, and a grid
  // whose nx no longer agrees with its number of values.
  const double down[] = {0.5, 0.3};
  EXPECT_FALSE(plot_contour_lines(r.grid(), down, pens));
  EXPECT_FALSE(plot_contour_lines(r.grid(), std::span<const double>(r.levels).subspan(0, 2), pens));
  Grid_Values bad = r.grid();
  bad.nx = 40;
  EXPECT_FALSE(plot_contour_lines(bad, r.levels, pens));
  EXPECT_EQ(error_code(), Error_Bad_Argument);
  EXPECT_EQ(display_list(Target_Ref::window(Main_Window))->size(), n);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Contours, FilledContoursWithAColourKey) {
  test::Harness h;
  const fs::path dir = scratch("filled_contours");
  ASSERT_TRUE(open_main_window("Filled", W, H));
  set_plot_units();
  ASSERT_TRUE(clear_target());
  const Reference& r = reference();
  // Five levels make six bands, one below the first level, four between and one above the last, so
  // there is one colour more than there are levels.
  const int colours[] = {0xFFF0E0, 0xFFC080, 0xC0A040, 0x60C060, 0x2080C0, 0x800040};
  ASSERT_TRUE(plot_filled_contours(r.grid(), r.levels, colours)) << error_message();
  ASSERT_TRUE(set_colour(0));
  ASSERT_TRUE(plot_frame());
  ASSERT_TRUE(set_char_size(0.012, 0.03));
  ASSERT_TRUE(plot_axes());
  const std::string labels[] = {"1 Min", "2", "3", "4", "5", "6 Max"};
  ASSERT_TRUE(plot_colour_key(colours, labels, 0.8, 0.2, 0.95, 0.8));
  // One area per band, filled as one polygon of many rings.
  int areas = 0;
  // The ring count tells the area of a band from simpler polygons in the same display list, such
  // as a box of one ring.
  for (const auto& it : *display_list(Target_Ref::window(Main_Window)))
    if (it.kind == Item_Kind::Polygon && it.rings.size() > 10) ++areas;
  EXPECT_EQ(areas, 6);
  // Away from the levels, each pixel has the colour of its analytic band.
  int probed = 0;
  // The steps give 31 by 27 points, 837 in all. More than 400 of them must be left after the
  // skipping below, or the colours would have been checked in too few places.
  for (double x = 0.05; x < 4; x += 0.13)
    for (double y = 0.05; y < 3; y += 0.11) {
      const double v = analytic(x, y);
      bool near = false;
      // Close to a level the interpolated edge of a band may run on the other side of the point
      // than the analytic one, so points within 0.04 of a level are passed over.
      for (const double l : r.levels) near = near || std::abs(v - l) < 0.04;
      if (near) continue;
      // The band is the number of levels at or below v. A value above the first two levels and
      // below the third ends at band 2 and must have the colour 0xC0A040.
      int band = 0;
      while (band < 5 && v >= r.levels[band]) ++band;
      int px, py;
      pixel_of(x, y, px, py);
      std::uint32_t c = 0;
      ASSERT_TRUE(target_pixel(Target_Ref::window(Main_Window), px, py, c));
      EXPECT_EQ(c, static_cast<std::uint32_t>(colours[band])) << "at " << x << ", " << y << " (z " << v << ")";
      ++probed;
    }
  EXPECT_GT(probed, 400);
  snapshots_agree(dir, "filled_contours");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Contours, ShadedGridsAndSurfaces) {
  test::Harness h;
  ASSERT_TRUE(open_main_window("Surface", W, H));
  set_plot_units();
  ASSERT_TRUE(clear_target());
  const Reference& r = reference();
  const int colours[] = {0x0000FF, 0x00FF00, 0xFF0000};  // up to 0.3, to 0.7, above
  const double levels[] = {0.3, 0.7};
  ASSERT_TRUE(plot_shaded_grid(r.grid(), levels, colours));
  // The cell under the first peak (1.2, 1.5): its mean is above 0.7.
  int px, py;
  // Slightly beside the peak the first Gaussian still gives exp(-0.01), about 0.99, well above
  // 0.7. The second probe, near the corner, has a value of about 0.001 and so the lowest colour.
  pixel_of(1.25, 1.55, px, py);
  std::uint32_t c = 0;
  ASSERT_TRUE(target_pixel(Target_Ref::window(Main_Window), px, py, c));
  EXPECT_EQ(c, 0xFF0000u);
  pixel_of(0.05, 0.05, px, py);
  ASSERT_TRUE(target_pixel(Target_Ref::window(Main_Window), px, py, c));
  EXPECT_EQ(c, 0x0000FFu);

  // Angles as the programs take them.
  const struct { double az, el, want_az, want_el; } views[] = {
      {-90, 22.5, 270, 22.5}, {360, 10, 0, 10}, {-360, 10, 0, 10}, {45, 60, 45, 45}, {30, -5, 30, 0}};
  // The azimuth wraps round a full turn, so -90 becomes 270 and 360 becomes 0. The elevation is
  // cut to the range 0 to 45 instead: 60 gives 45 and -5 gives 0.
  for (const auto& v : views) {
    Surface_View s{v.az, v.el, 0, 1};
    normalise_view(s);
    EXPECT_EQ(s.azimuth, v.want_az) << v.az;
    EXPECT_EQ(s.elevation, v.want_el) << v.el;
  }
  // Seen from above the peak, the nearest cells cover the far ones: the top
  // of the first peak shows the top band.
  ASSERT_TRUE(clear_target());
  const Surface_View view{30, 40, 0, 1};
  ASSERT_TRUE(plot_surface(r.grid(), view, levels, colours, -1));
  double gx, gy;
  ASSERT_TRUE(surface_to_graphics(view, 1.2, 1.5, analytic(1.2, 1.5), gx, gy));
  double ppx, ppy;
  ASSERT_TRUE(graphics_to_pixels(gx, gy, ppx, ppy));
  // Rows grow downwards, so the probe lies two pixels below the projected peak, on the surface and
  // not on the background just above its edge.
  ASSERT_TRUE(target_pixel(Target_Ref::window(Main_Window), static_cast<int>(ppx), static_cast<int>(ppy) + 2, c));
  EXPECT_EQ(c, 0xFF0000u);
  // The box fits inside the presentation area.
  for (int k = 0; k < 8; ++k) {
    // The three bits of k choose the ends of x, y and z, which gives the eight corners of the box.
    // For k = 5 the corner is x2, y1 and z = 1.
    ASSERT_TRUE(surface_to_graphics(view, k & 1 ? r.x2 : r.x1, k & 2 ? r.y2 : r.y1, k & 4 ? 1 : 0, gx, gy));
    EXPECT_GE(gx, 0.1 - 1e-9);
    EXPECT_LE(gx, 0.75 + 1e-9);
    EXPECT_GE(gy, 0.12 - 1e-9);
    EXPECT_LE(gy, 0.88 + 1e-9);
  }
  ASSERT_TRUE(plot_surface_axes(view, "x", "y", "Density"));
  // The z range runs from 1 to 1, so there is no height to scale by and the call is refused as bad
  // units.
  const Surface_View flat{0, 20, 1, 1};
  EXPECT_FALSE(plot_surface(r.grid(), flat, levels, colours));
  EXPECT_EQ(error_code(), Error_Bad_Units);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Contours, GriddingOfScatteredSamples) {
  // Samples of z = 2x + 3y: two on nodes, two between, one far away from everything else.
  const double xs[] = {0, 1, 0.55, 0.45, 3.9}, ys[] = {0, 1, 0.5, 0.5, 3.9};
  // On the plane the five samples have the values 0, 5, 2.6, 2.4 and 19.5.
  std::vector<double> vs;
  for (int k = 0; k < 5; ++k) vs.push_back(2 * xs[k] + 3 * ys[k]);
  Gridding g;
  // Five nodes from 0 to 4 stand 1 apart. With a reach of 0.8 a sample can count for several
  // nodes, while some nodes have no sample at all.
  g.nx = 5;
  g.ny = 5;
  g.x1 = 0;
  g.x2 = 4;
  g.y1 = 0;
  g.y2 = 4;
  g.step_x = g.step_y = 0.8;
  std::vector<double> z;
  ASSERT_TRUE(grid_samples(xs, ys, vs, g, z));
  ASSERT_EQ(z.size(), 25u);
  auto at = [&](int i, int j) { return z[static_cast<std::size_t>(i + 5 * j)]; };
  EXPECT_EQ(at(0, 0), 0) << "a sample on a node gives its value";
  // The sample (0.55, 0.5) is 0.67 away and within reach too, yet the result is exactly 5: a
  // sample on the node is taken alone and not averaged with its neighbours.
  EXPECT_EQ(at(1, 1), 5);
  EXPECT_EQ(at(2, 2), -100000.0) << "no sample within the steps: missing";
  EXPECT_EQ(at(4, 4), vs[4]) << "(3.9, 3.9) lies within 0.8 of node (4, 4)";
  // Node (1, 0): the samples at (1, 1) is 1 away, (0.55, 0.5) 0.67 and (0.45, 0.5) 0.74 away.
  const double w1 = 1 / ((0.45 * 0.45 + 0.25) / 0.64), w2 = 1 / ((0.55 * 0.55 + 0.25) / 0.64);
  // The weights are the inverse of the squared distance over the squared step, 0.64. They come to
  // about 1.41 and 1.16, so the node gets about 2.51, an average of 2.6 and 2.4 and not the
  // plane's own 2.
  EXPECT_NEAR(at(1, 0), (w1 * vs[2] + w2 * vs[3]) / (w1 + w2), 1e-12);
  Gridding bad = g;
  bad.step_x = 0;
  // The vector starts with a value of its own, so that a refused call which cleared or resized it
  // would show.
  std::vector<double> keep = {7};
  EXPECT_FALSE(grid_samples(xs, ys, vs, bad, keep));
  EXPECT_EQ(keep, std::vector<double>{7});
  // Missing nodes stop the lines: a 3 x 3 grid with its centre missing has no contour.
  const double zz[] = {0, 0, 0, 0, -1e5, 0, 0, 0, 0};
  // The four cells of this grid share the centre node, so one missing value removes them all.
  // Taken as a number, -1e5 would put a closed line at -0.5 around the centre, and the zeros at
  // the rim would lie in the band from -1 to 1.
  Grid_Values m;
  m.nx = m.ny = 3;
  m.z = zz;
  m.has_missing = true;
  m.missing = -1e5;
  EXPECT_TRUE(contour_lines(m, -0.5).empty());
  EXPECT_TRUE(band_area(m, -1, 1).x.empty());
}
