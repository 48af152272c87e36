// The 3-D model facility: a model of the committed height grid (a Gaussian
// hill, tests/data/make_hill.py) built as the plotter builds its pattern
// series, its counts, its transformations, each render method against a
// committed snapshot, the .w3d round trip and the refusals.
//
// The snapshots in tests/data/model_snapshots are this renderer's own
// pictures; with QV_WRITE_MODEL_SNAPSHOTS=<folder> set the test writes them
// there instead of comparing (then check them by eye and commit them). The
// tolerance, a mean absolute difference below 2 levels of 255 over every
// byte of the two pictures each blurred over 3 x 3 pixels, holds across
// llvmpipe's versions and thread counts and Mesa's softpipe, which differ
// from one another only along edges and lines.
#include "platform/guikit_gl/model3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit_gl/guikit_gl.h"
#include "platform/guikit_session/harness.h"

using namespace qv;
using namespace guikit;
using namespace guikit_gl;
using guikit_session::test::Harness;
namespace fs = std::filesystem;

namespace {

// x holds nx positions, p holds np, and v holds nx * np values with x running fastest: on a grid 5
// wide, column 2 of row 3 is v[2 + 5 * 3] = v[17].
struct Grid {
  int nx = 0, np = 0;
  std::vector<double> x, p, v;  // v[i + nx j]
};

// The two sizes come first in the file and must be read before the arrays, since the resizes fix
// how many numbers each loop takes.
Grid hill() {
  Grid g;
  std::ifstream f(fs::path(QV_TEST_DATA_DIR) / "gaussian_hill.txt");
  f >> g.nx >> g.np;
  g.x.resize(static_cast<std::size_t>(g.nx));
  g.p.resize(static_cast<std::size_t>(g.np));
  g.v.resize(static_cast<std::size_t>(g.nx * g.np));
  for (auto& a : g.x) f >> a;
  for (auto& a : g.p) f >> a;
  for (auto& a : g.v) f >> a;
  // A stream that has failed stays failed, so this one check covers a missing file, a short one
  // and a word that is not a number. Meeting the end of the file right after the last digit does
  // not count as a failure.
  EXPECT_TRUE(f) << "gaussian_hill.txt";
  return g;
}

// Three bytes packed lowest first, 12595872 in all. The snapshot test counts pixels of exactly
// this value, so the surface's material must be given this same constant.
constexpr int Material_Colour = 160 + 256 * 50 + 65536 * 192;

// The model of a pattern series: the surface, two axis rods, twelve labels.
struct Built {
  // G is the surface's extent along x and H its extent along z, both centred on 0. The floor,
  // where the rods and labels lie, is at y = -b.
  double G, H, b;
};

// Vertices go in before the facets that name them, then the rods, then the labels, and the tests
// index the result by that order: the surface's n vertices, 160 of the x rod, 160 of the pattern
// rod. The sizes are returned so that expected positions can be worked out from them. The grid
// needs at least two columns, two rows and two different values, or the scalings below divide by
// zero.
Built build_series_model(const Grid& g) {
  const double G = 3, H = 2, h = 2.5, b = h / 3;
  const int n = g.nx * g.np;
  double vmin = g.v[0], vmax = g.v[0];
  for (const double a : g.v) vmin = std::min(vmin, a), vmax = std::max(vmax, a);
  std::vector<float> x, y, z;
  // The x index runs fastest here as in the grid, so point (i, j) becomes vertex j * nx + i + 1,
  // counting from 1. The facet loop relies on this numbering.
  for (int j = 0; j < g.np; ++j)
    for (int i = 0; i < g.nx; ++i) {
      x.push_back(static_cast<float>(-G / 2 + i * G / (g.nx - 1)));
      z.push_back(static_cast<float>(-H / 2 + j * H / (g.np - 1)));
      // The lowest value lands at -b, about -0.833, and the highest at h - b, about 1.667.
      y.push_back(static_cast<float>((g.v[static_cast<std::size_t>(i + g.nx * j)] - vmin) * h / (vmax - vmin) - b));
    }
  // The capacities are larger than the content on purpose of nothing but room: the rods add 320
  // vertices to the surface's n, so 3 n is enough from n = 160 upwards.
  EXPECT_TRUE(model_start(3 * n, 9 * n, 30));
  EXPECT_TRUE(model_vertices(x, y, z)) << error_message();
  EXPECT_TRUE(model_select_material(1));
  for (int j = 1; j < g.np; ++j)
    for (int i = 1; i < g.nx; ++i) {
      // k is the corner of the cell with the lowest number. With nx = 5, j = 2 and i = 3 it is 8,
      // and the outline runs 8, 9, 14, 13 and back to 8.
      const int k = (j - 1) * g.nx + i;
      const int facet[] = {k, k + 1, k + g.nx + 1, k + g.nx, k};
      EXPECT_TRUE(model_facet(facet, 1)) << error_message();
    }
  // Gives the radii and positions of a thin rod of length a with five thicker collars, at its
  // ends, quarters and middle. Positions come in equal pairs so that the radius can jump at one
  // place, and the radius 0 at either end closes the solid on its axis. The two lists must stay
  // equally long: 20 points, which the counting test multiplies by the 8 facets round.
  const auto rod = [](double a) {
    std::vector<float> r = {0, .025f, .025f, .005f, .005f, .025f, .025f, .005f, .005f, .025f,
                            .025f, .005f, .005f, .025f, .025f, .005f, .005f, .025f, .025f, 0};
    const double p[] = {-a / 2, -a / 2, -a / 2 + .005, -a / 2 + .005, -a / 4, -a / 4, -a / 4 + .005,
                        -a / 4 + .005, -.0025, -.0025, .0025, .0025, a / 4, a / 4, a / 4 - .005,
                        a / 4 - .005, a / 2, a / 2, a / 2 - .005, a / 2 - .005};
    std::vector<float> pos(std::begin(p), std::end(p));
    return std::make_pair(r, pos);
  };
  // Transformations add up from call to call, so each part starts from a reset one.
  model_reset_transform();
  EXPECT_TRUE(model_select_material(6));
  EXPECT_TRUE(model_rotate(3, -90));
  // The move is made in the turned frame: after -90 degrees about z, b along the turned x is -b
  // along the model's y. The rod thus ends at y = -b, z = 0.55 H.
  EXPECT_TRUE(model_translate(b, 0, 0.55 * H));
  auto [rx, px] = rod(G);
  EXPECT_TRUE(model_revolve(rx, px, 8)) << error_message();
  model_reset_transform();
  EXPECT_TRUE(model_rotate(1, 90));
  // After 90 degrees about x, a move along the turned z is one along the model's -y, so b here
  // again means the floor at y = -b.
  EXPECT_TRUE(model_translate(-0.55 * G, 0, b));
  auto [rz, pz] = rod(H);
  EXPECT_TRUE(model_revolve(rz, pz, 8)) << error_message();
  // A flat label centred on `at` (model units): reset, turned -90 degrees
  // about x, scaled, and translated in the turned and scaled frame.
  const auto label = [](const std::string& text, Justify j, double sx, double sy, double sz, double ax, double ay,
                        double az, bool along_z = false) {
    model_reset_transform();
    EXPECT_TRUE(model_rotate(1, -90));
    if (along_z) {
      EXPECT_TRUE(model_rotate(3, -90));
    }
    EXPECT_TRUE(model_scale(sx, sy, sz));
    // The inverse of the turns: about x by +90 sends (x, y, z) to (x, -z, y).
    double tx = ax, ty = -az, tz = ay;
    if (along_z) {  // then about z by +90: (x, y) to (-y, x)
      // tx is overwritten before ty needs its old value, hence the copy. For "Patterns" at x =
      // -2.1, z = 0 the pair (-2.1, 0) becomes (0, -2.1).
      const double t = tx;
      tx = -ty;
      ty = t;
    }
    // The scale is already in force and would multiply the move, so each part is divided by it
    // first. The first label, at (-1.5, -0.833, 1.25), has turned coordinates (-1.5, -1.25,
    // -0.833) and is moved by about (-30, -10.4, -10.4).
    EXPECT_TRUE(model_translate(tx / sx, ty / sy, tz / sz));
    EXPECT_TRUE(model_text_style(102, j));
    EXPECT_TRUE(model_text(text)) << error_message();
  };
  char buf[32];
  // The order of the label calls fixes the text numbers the tests use: 0 to 4 are these x values,
  // 5 is "2 theta", 6 to 10 the pattern values and 11 is "Patterns".
  for (int k = 0; k < 5; ++k) {
    std::snprintf(buf, sizeof buf, "%.1f", g.x[0] + 0.25 * k * (g.x.back() - g.x[0]));
    label(buf, Justify::Centre, 0.05, 0.12, 0.08, -G / 2 + k * G / 4, -b, 0.625 * H);
  }
  label("2 theta", Justify::Centre, 0.08, 0.15, 0.10, 0, -b, 0.7 * H);
  const int np = g.np;
  // Pattern numbers counting from 1, last pattern first, because k = 0 is placed at the front edge
  // z = H / 2. The divisions round down: 25 patterns give 25, 18, 12, 6 and 1.
  const int at[] = {np, 3 * np / 4, np / 2, np / 4, 1};
  for (int k = 0; k < 5; ++k) {
    std::snprintf(buf, sizeof buf, "%.1f", g.p[static_cast<std::size_t>(at[k] - 1)]);
    label(buf, Justify::Right, 0.05, 0.12, 0.08, -0.56 * G, -b, H / 2 - k * H / 4);
  }
  label("Patterns", Justify::Centre, 0.08, 0.15, 0.10, -0.7 * G, -b, 0, true);
  // Facets hold a material's number, not its colour, so the colours can be set after the geometry.
  // Material 1 is the surface and material 6 the rods.
  const int colours[] = {Material_Colour, 30 + 256 * 212 + 65536 * 192, 192, 256 * 192, 65536 * 192, 0};
  for (int m = 1; m <= 6; ++m) EXPECT_TRUE(model_material(m, colours[m - 1]));
  return {G, H, b};
}

// Indexed by the render method's code and also the stem of each snapshot's file name, so the order
// must follow render_method_from_code.
const char* method_names[] = {"wireframe", "hidden_lines", "solid_unlit", "lit_flat", "lit_gouraud", "lit_phong"};

// Draws the current model into the bitmap and reads the picture back. The bitmap must have been
// given its GL attachment beforehand. The checks here do not stop the test, so a picture comes
// back even after a failed call.
images::Image render(Render_Method method, int bitmap) {
  EXPECT_TRUE(select_gl(Target_Ref::of_bitmap(bitmap)));
  // The same value as `back` in the snapshot test, which tells background from faces by exact
  // equality.
  EXPECT_TRUE(set_background_colour(192 + 256 * 192 + 65536 * 192));
  EXPECT_TRUE(set_colour(0));  // the edge lines
  EXPECT_TRUE(model_light(0.0, 8.485281, 8.485281));
  EXPECT_TRUE(model_view(-13.065629, 7.6536694, 13.065629));
  EXPECT_TRUE(model_render(method)) << error_message();
  EXPECT_TRUE(swap_gl_buffers());
  images::Image im;
  EXPECT_TRUE(target_picture(Target_Ref::of_bitmap(bitmap), im));
  return im;
}

// Counts pixels by their exact packed colour. A colour that does not occur has no entry, so
// looking it up with at() throws and fails the test, while count() gives 0.
std::map<std::uint32_t, long> colours_of(const images::Image& im) {
  std::map<std::uint32_t, long> c;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) ++c[im.pixel(x, y)];
  return c;
}

// Both pictures must have the same size, as b is indexed by a's length, and must not be empty. At
// 240 x 180 there are 129600 bytes, so a mean of 2 stands for a summed difference of 259200.
double mean_difference(const images::Image& a, const images::Image& b) {
  double s = 0;
  for (std::size_t k = 0; k < a.rgb.size(); ++k) s += std::abs(static_cast<int>(a.rgb[k]) - b.rgb[k]);
  return s / static_cast<double>(a.rgb.size());
}

// Each byte the mean of its 3 x 3 neighbourhood: a line drawn one pixel
// aside by another rasteriser then differs by a third, not by all of it.
images::Image blurred(const images::Image& im) {
  // Sums are taken from im and written to a copy, so that bytes already blurred do not enter the
  // sums of their neighbours.
  images::Image out = im;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      for (int c = 0; c < 3; ++c) {
        // n counts the neighbours inside the picture: 9 within it, 6 along an edge, 4 in a corner.
        // A line of 255 one pixel wide on 0 becomes 3 * 255 / 9 = 85.
        int sum = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= im.width || v >= im.height) continue;
            sum += im.rgb[static_cast<std::size_t>((v * im.width + u) * 3 + c)];
            ++n;
          }
        out.rgb[static_cast<std::size_t>((y * im.width + x) * 3 + c)] = static_cast<std::uint8_t>(sum / n);
      }
  return out;
}

}  // namespace

TEST(Model3D, ASeriesModelCountsAndPlacesWhatItHolds) {
  Harness h;
  const Grid g = hill();
  const Built m = build_series_model(g);
  // Each rod has 20 profile points with 8 vertices round, 160 in all, the radius 0 ends included,
  // and 19 bands of 8 facets between those points.
  const int n = g.nx * g.np, rods = 2 * 20 * 8, rod_facets = 2 * 19 * 8;
  EXPECT_EQ(model_info(1), n + rods);
  EXPECT_EQ(model_info(2), (g.nx - 1) * (g.np - 1) + rod_facets);
  EXPECT_EQ(model_info(3), 3 * n);
  EXPECT_EQ(model_info(4), 9 * n);
  EXPECT_EQ(model_info(5), 12);
  EXPECT_EQ(model_info(6), 30);
  // 7 lies past the last known item and is answered with -1, which no count can be.
  EXPECT_EQ(model_info(7), -1);
  const Model3D& md = current_model();
  // The closing vertex of each facet outline is dropped.
  EXPECT_EQ(md.facets[0].vertices, (std::vector<int>{1, 2, g.nx + 2, g.nx + 1}));
  // The x rod lies along x at height -b and z = 0.55 H; the pattern rod
  // along z at x = -0.55 G.
  for (int k = n; k < n + 160; ++k) {
    // The tolerance is the collars' radius of 0.025 with a little room for single-precision
    // rounding.
    EXPECT_NEAR(md.y[k], -m.b, 0.0251);
    EXPECT_NEAR(md.z[k], 0.55 * m.H, 0.0251);
    EXPECT_LE(std::abs(md.x[k]), m.G / 2 + 1e-6);
  }
  for (int k = n + 160; k < n + 320; ++k) {
    EXPECT_NEAR(md.x[k], -0.55 * m.G, 0.0251);
    EXPECT_NEAR(md.y[k], -m.b, 0.0251);
    EXPECT_LE(std::abs(md.z[k]), m.H / 2 + 1e-6);
  }
  // Each label's matrix takes its origin to the point it was placed at.
  const auto origin = [](const Model_Text& t, int row) { return t.matrix[static_cast<std::size_t>(12 + row)]; };
  EXPECT_NEAR(origin(md.texts[0], 0), -m.G / 2, 1e-9);
  EXPECT_NEAR(origin(md.texts[0], 1), -m.b, 1e-9);
  EXPECT_NEAR(origin(md.texts[0], 2), 0.625 * m.H, 1e-9);
  EXPECT_NEAR(origin(md.texts[11], 0), -0.7 * m.G, 1e-9);
  EXPECT_EQ(md.texts[0].text, "0.0");
  EXPECT_EQ(md.texts[4].text, "2.0");
  EXPECT_EQ(md.texts[6].text, "25.0");
  // Text flat on the floor, read from the front: the glyphs' up (+y) goes
  // to -z, their baseline (+x) along +x.
  EXPECT_NEAR(md.texts[0].matrix[8], 0, 1e-12);
  // Second column, third row: one unit up in the glyph is scaled by 0.12 and turned -90 degrees
  // about x, which leaves it at z = -0.12.
  EXPECT_NEAR(md.texts[0].matrix[4 + 2], -0.12, 1e-12);
  EXPECT_EQ(md.texts[6].justify, Justify::Right);
}

// Works in two stages. Each picture is compared with its stored snapshot, and then the six are
// checked against one another, so that a set of wrong snapshots would not be enough to pass.
TEST(Model3D, EveryRenderMethodMatchesItsSnapshot) {
  Harness h;
  build_series_model(hill());
  const int bitmap = create_bitmap(240, 180);
  ASSERT_TRUE(attach_gl(Target_Ref::of_bitmap(bitmap))) << error_message();
  const char* write_to = std::getenv("QV_WRITE_MODEL_SNAPSHOTS");
  std::vector<images::Image> pictures;
  for (int code = 0; code <= 5; ++code) {
    Render_Method method;
    // Asserted, not merely expected, because `method` has no value until the conversion succeeds.
    ASSERT_TRUE(render_method_from_code(code, method));
    pictures.push_back(render(method, bitmap));
    const std::string name = std::string(method_names[code]) + ".png";
    if (write_to != nullptr) {
      ASSERT_TRUE(write_png(Target_Ref::of_bitmap(bitmap), (fs::path(write_to) / name).string()));
      // Skips the comparison alone. The picture is already in `pictures`, so the checks after the
      // loop still run when snapshots are being written.
      continue;
    }
    images::Image want;
    std::string error;
    ASSERT_TRUE(images::read_image_file((fs::path(QV_TEST_DATA_DIR) / "model_snapshots" / name).string(), want, error))
        << error;
    // The size is settled before the difference is taken, since mean_difference walks both byte
    // arrays by one length.
    ASSERT_EQ(want.width, 240);
    ASSERT_EQ(want.height, 180);
    const double d = mean_difference(blurred(pictures.back()), blurred(want));
    EXPECT_LT(d, 2.0) << name;
  }
  Render_Method none;
  EXPECT_FALSE(render_method_from_code(6, none));
  // What each method must show whatever the snapshots hold.
  const std::uint32_t back = 192 + 256 * 192 + 65536 * 192, black = 0, surface = Material_Colour;
  const auto wire = colours_of(pictures[0]), hidden = colours_of(pictures[1]), solid = colours_of(pictures[2]);
  EXPECT_EQ(wire.count(surface), 0u) << "wireframes show no faces";
  EXPECT_GT(wire.at(black), 500);
  EXPECT_LT(hidden.at(black), wire.at(black)) << "hidden lines are left out";
  long most = 0;
  // Starting from the background makes a picture without any faces fail the comparison below.
  std::uint32_t commonest = back;
  for (const auto& [c, count] : solid)
    if (c != back && count > most) most = count, commonest = c;
  EXPECT_EQ(commonest, surface) << "unlit faces show their material's colour";
  // Faces lit at different angles take many shades, whereas the unlit picture repeats its
  // materials' colours.
  for (int k = 3; k <= 5; ++k) EXPECT_GT(colours_of(pictures[k]).size(), 40u) << method_names[k];
  // Taken without the blur: both pictures come from the same rasteriser in the same run, so their
  // edges fall on the same pixels.
  const double gouraud_phong = mean_difference(pictures[4], pictures[5]);
  EXPECT_GT(gouraud_phong, 0.0);
  EXPECT_LT(gouraud_phong, 3.0) << "Phong differs from Gouraud only in where the light is evaluated";
  EXPECT_GT(mean_difference(pictures[3], pictures[4]), 0.0) << "flat and smooth shading differ";
}

// Saves the model, replaces it, loads it and compares, then goes through a missing file, a second
// save and a folder that does not exist.
TEST(Model3D, TheW3dFileGivesTheModelBack) {
  Harness h;
  build_series_model(hill());
  // A copy, not a reference: the current model is replaced below and the copy has to outlast it.
  const Model3D before = current_model();
  const std::string path = (fs::path(QV_TEST_OUTPUT_DIR) / "series.w3d").string();
  ASSERT_TRUE(save_model_file(path)) << error_message();
  // Puts an almost empty model in place, so a load that did nothing could not pass the comparison.
  ASSERT_TRUE(model_start(1, 1, 0));
  ASSERT_TRUE(load_model_file(path)) << error_message();
  EXPECT_TRUE(current_model() == before);
  EXPECT_EQ(w3d_text(current_model()), w3d_text(before));
  EXPECT_EQ(model_info(1), before.vertex_count());
  clear_error();
  EXPECT_FALSE(load_model_file((fs::path(QV_TEST_OUTPUT_DIR) / "none.w3d").string()));
  EXPECT_EQ(error_code(), Error_File);
  EXPECT_TRUE(current_model() == before) << "a failed load keeps the model";
  // A second save replaces the file whole and leaves nothing beside it; a
  // save into a missing folder says which file and why.
  ASSERT_TRUE(model_start(3, 1, 0));
  ASSERT_TRUE(save_model_file(path)) << error_message();
  ASSERT_TRUE(load_model_file(path));
  EXPECT_EQ(model_info(3), 3);
  int beside = 0;
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
    beside += e.path().filename().string().starts_with("series.w3d.");
  EXPECT_EQ(beside, 0);
  const std::string lost = (fs::path(QV_TEST_OUTPUT_DIR) / "no such folder" / "m.w3d").string();
  clear_error();
  EXPECT_FALSE(save_model_file(lost));
  EXPECT_EQ(error_code(), Error_File);
  EXPECT_NE(error_message().find("'" + lost + "': No such file or directory"), std::string::npos) << error_message();
}

TEST(Model3D, MalformedFilesAreRefusedWithTheirLine) {
  const std::string good =
      "W3D 1\ncapacity 4 2 1\nmaterials 1\n1 255\nvertices 3\n0 0 0\n1 0 0\n0 1 0\nfacets 1\n1 3 1 2 3\ntexts 0\nend\n";
  Model3D m;
  std::string error;
  ASSERT_TRUE(read_w3d(good, "g.w3d", m, error)) << error;
  EXPECT_EQ(m.vertex_count(), 3);
  // Replaces the first occurrence in a fresh copy of the good file. A `from` that does not occur
  // makes replace throw, so a mistyped case cannot pass unnoticed.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const struct { std::string text; const char* error; } cases[] = {
      {"", "m.w3d:1: not a .w3d file"},
      {"W3D 2\n", "m.w3d:1: version 2, this kit reads version 1"},
      {good.substr(0, good.find("0 1 0")), "m.w3d:8: the file ends after 2 of its 3 vertices"},
      {with("1 3 1 2 3", "1 3 1 2 4"), "m.w3d:10: field 5 (vertex): vertex 4 beyond the 3 vertices"},
      {with("1 3 1 2 3", "1 3 1 2"), "m.w3d:10: a facet of 3 vertices has 2 vertex numbers"},
      {with("1 3 1 2 3", "1 2 1 2"), "m.w3d:10: field 2 (number of vertices): 2 outside 3 to 100000"},
      {with("vertices 3", "vertices 5"), "m.w3d:5: 5 vertices, more than the capacity of 4"},
      {with("1 0 0", "1 nan 0"), "m.w3d:7: field 2 (y): expected a finite single-precision number, found 'nan'"},
      {with("1 0 0", "1 1e39 0"), "m.w3d:7: field 2 (y): expected a finite single-precision number, found '1e39'"},
      {with("materials 1\n1 255\n", "materials 2\n1 255\n1 0\n"), "m.w3d:5: field 1 (material): material 1 is given twice"},
      {with("materials 1\n1 255", "materials 1\n256 255"), "m.w3d:4: field 1 (material): 256 outside 1 to 255"},
      {with("end\n", ""), "m.w3d:12: the file ends without its \"end\" line"},
      {good + "vertices 0\n", "m.w3d:13: more after the \"end\" line"},
      {with("texts 0", "texts 1\n102 0 1 1 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 a"),
       "m.w3d:12: field 21 (text): expected a text in double quotes"},
      {with("texts 0", "texts 1\n102 0 1 1 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 \"open"), "m.w3d:12: quoted text not closed"},
      {with("capacity 4 2 1", "capacity 4 2"), "m.w3d:2: \"capacity\" needs 3 numbers"},
  };
  for (const auto& c : cases) {
    Model3D kept;
    // 99 is a marker: it would be lost if the reader wrote into the caller's model before the
    // whole file was accepted.
    kept.max_vertices = 99;
    EXPECT_FALSE(read_w3d(c.text, "m.w3d", kept, error)) << c.error;
    // rfind from position 0 tests for a prefix, so an expected message may leave out the tail of
    // the real one.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nwant: " << c.error;
    EXPECT_EQ(kept.max_vertices, 99) << "a refused file changes nothing";
  }
}

// The model is filled to its four vertices with room for one facet and no text, so that each
// refusal can be provoked by a single call.
TEST(Model3D, BuildingCallsRefuseWhatTheModelCannotHold) {
  Harness h;
  ASSERT_TRUE(model_start(4, 1, 0));
  const float x[] = {0, 1, 1, 0}, y[] = {0, 0, 1, 1}, z[] = {0, 0, 0, 0};
  ASSERT_TRUE(model_vertices(x, y, z));
  const float inf[] = {INFINITY};
  const int fine[] = {1, 2, 3, 4};
  // Plain function pointers take lambdas without captures, which is why each case builds its own
  // arrays. The cases share one model, and the counts after the loop show that none of them
  // changed it.
  const struct { const char* what; bool (*call)(); const char* says; } cases[] = {
      {"a fifth vertex", [] { const float a[] = {0}; return model_vertices(a, a, a); }, "exceed the capacity of 4"},
      {"arrays of unequal length", [] { const float a[] = {0}, b[] = {0, 1}; return model_vertices(a, b, a); },
       "vertex arrays of 1, 2 and 1 values"},
      {"a facet beyond the vertices", [] { const int v[] = {1, 2, 5}; return model_facet(v, 1); }, "names vertex 5 of 4"},
      {"a closed two-vertex facet", [] { const int v[] = {1, 2, 1}; return model_facet(v, 1); }, "a facet of 2 vertices"},
      {"material 0", [] { const int v[] = {1, 2, 3}; return model_facet(v, 0); }, "material 0 outside 1 to 255"},
      {"a colour past 24 bits", [] { return model_material(2, 1 << 24); }, "colour 16777216"},
      {"an axis 4", [] { return model_rotate(4, 10); }, "axis 4"},
      {"a solid 2 round", [] { const float r[] = {1, 1}, p[] = {0, 1}; return model_revolve(r, p, 2); }, "2 facets round"},
      {"a text past the capacity", [] { return model_text("a"); }, "capacity of 0"},
      {"font 105", [] { return model_text_style(105, Justify::Left); }, "font 105"},
  };
  for (const auto& c : cases) {
    // Without this an error left by the case before could satisfy the checks.
    clear_error();
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(error_code(), Error_Bad_Argument) << c.what;
    EXPECT_NE(error_message().find(c.says), std::string::npos) << c.what << ": " << error_message();
  }
  EXPECT_EQ(model_info(1), 4);
  EXPECT_EQ(model_info(2), 0) << "no refused facet was added";
  // Succeeds only if the refused facets used up none of the capacity of 1.
  ASSERT_TRUE(model_facet(fine, 1));
  EXPECT_FALSE(model_facet(fine, 1)) << "the facet capacity is 1";
  // There is room now for vertices and texts, so the next refusals are due to the values
  // themselves: an infinity and a line break.
  ASSERT_TRUE(model_start(10, 10, 2));
  EXPECT_FALSE(model_vertices(inf, inf, inf));
  EXPECT_FALSE(model_text("two\nlines"));
  EXPECT_EQ(model_info(1), 0);
  // The zone surface of the detector images: 4 x 4 vertices, 9 facets.
  ASSERT_TRUE(model_start(16, 9, 0));
  std::vector<float> zx, zy, zz;
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) zx.push_back(c), zy.push_back(r), zz.push_back(static_cast<float>(r * c));
  ASSERT_TRUE(model_vertices(zx, zy, zz));
  for (int r = 1; r < 4; ++r)
    for (int c = 1; c < 4; ++c) {
      // With 4 vertices to a row the first facet is 1, 2, 6, 5 and the last 11, 12, 16, 15. These
      // outlines are left open, unlike those of the series, and both forms are accepted.
      const int v = (r - 1) * 4 + c;
      const int f[] = {v, v + 1, v + 5, v + 4};
      ASSERT_TRUE(model_facet(f, 1));
    }
  ASSERT_TRUE(model_material(1, 16711680));
  EXPECT_EQ(model_info(1), 16);
  EXPECT_EQ(model_info(2), 9);
}
