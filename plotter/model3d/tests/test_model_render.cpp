// The model drawn off screen (Mesa's llvmpipe): each render method shows
// the model, the wireframe and the lit surface differ, a quarter turn of
// the observer moves the first pattern's ridge from the back to the side;
// the observer's and the light's diagrams against their committed pictures
// (tests/data/diagrams), with their marks where the angles put them.
//
// With QV_WRITE_MODEL3D_DIAGRAMS=<folder> set the diagram test writes its
// pictures there instead of comparing (check them by eye, then commit).
#include "plotter/model3d/model_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "model_fixture.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_gl/model3d.h"
#include "platform/images/image.h"
#include "platform/os/process.h"

using namespace model_test;
namespace gl = qv::guikit_gl;
namespace images = qv::images;

namespace {

constexpr std::uint32_t Grey = 192 + 256 * 192 + 65536 * 192;

// A model window of its own, with OpenGL, as the opening makes it.
class Render_Test : public Model_Test {
 protected:
  void SetUp() override {
    Model_Test::SetUp();
    auto& s = m3::Model3D_State;
    s.Win_Model3D = qv::guikit::open_child_window("model", 320, 240, m3::Model_Menu, true);
    ASSERT_GT(s.Win_Model3D, 0);
    qv::guikit::select_window(s.Win_Model3D);
    ASSERT_TRUE(gl::attach_gl(qv::guikit::Target_Ref::window(s.Win_Model3D))) << qv::guikit::error_message();
    m3::Reset_Model3D_View();
  }
  images::Image picture() {
    m3::Render_Model3D();
    images::Image im;
    EXPECT_TRUE(qv::guikit::target_picture(qv::guikit::Target_Ref::window(m3::Model3D_State.Win_Model3D), im));
    return im;
  }
};

long not_background(const images::Image& im) {
  long n = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) n += im.pixel(x, y) != Grey;
  return n;
}

double mean_difference(const images::Image& a, const images::Image& b) {
  double s = 0;
  for (std::size_t k = 0; k < a.rgb.size(); ++k) s += std::abs(static_cast<int>(a.rgb[k]) - b.rgb[k]);
  return s / static_cast<double>(a.rgb.size());
}

// Pixels that differ from the background, column by column.
std::vector<double> column_sums(const images::Image& im) {
  std::vector<double> c(static_cast<std::size_t>(im.width), 0);
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) c[static_cast<std::size_t>(x)] += im.pixel(x, y) != Grey;
  return c;
}

// The centre of mass of what a ridge adds to a flat surface's columns, in
// fractions of the width.
double ridge_centre(const std::vector<double>& ridge, const std::vector<double>& flat) {
  double w = 0, wx = 0;
  for (std::size_t x = 0; x < ridge.size(); ++x) {
    const double d = std::max(0.0, ridge[x] - flat[x]);
    w += d;
    wx += d * static_cast<double>(x);
  }
  return w > 0 ? wx / w / static_cast<double>(ridge.size()) : -1;
}

// Differing pixels, as ImageMagick's `compare -metric AE` counts them with
// no fuzz.
long differing_pixels(const images::Image& a, const images::Image& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

}  // namespace

TEST_F(Render_Test, EveryMethodShowsTheModelAndWireframeDiffersFromLit) {
  two_peak_grid(40, 8);
  ASSERT_TRUE(m3::Build_Model3D());
  std::vector<images::Image> pictures;
  for (int method = 0; method <= 5; ++method) {
    m3::Model3D_State.Render_Method = method;
    pictures.push_back(picture());
    EXPECT_GT(not_background(pictures.back()), 2000) << "method " << method;
  }
  EXPECT_GT(mean_difference(pictures[0], pictures[4]), 5.0) << "wireframe and Gouraud";
  EXPECT_GT(mean_difference(pictures[1], pictures[3]), 5.0) << "hidden lines and flat shading";
  EXPECT_GT(mean_difference(pictures[2], pictures[3]), 1.0) << "unlit and lit";
}

TEST_F(Render_Test, AQuarterTurnMovesTheFirstPatternsRidgeFromTheBackToTheSide) {
  // Only the first pattern rises: a ridge along x at the back (z = -H/2).
  const int nx = 30, np = 10;
  std::vector<float> x(nx), p(np), ridge(nx * np, 0.0f), flat(nx * np, 0.0f);
  for (int i = 0; i < nx; ++i) x[i] = static_cast<float>(i);
  for (int j = 0; j < np; ++j) p[j] = static_cast<float>(j + 1);
  for (int i = 0; i < nx; ++i) ridge[i] = 100.0f;
  flat[0] = 100.0f;  // one corner: the same height scale, no ridge
  auto& s = m3::Model3D_State;
  s.Render_Method = 2;
  s.Obs_Elevation = 10;
  const auto centre = [&](float rotation) {
    s.Obs_Rotation = rotation;
    m3::Compute_Eye_Position();
    set_grid(nx, np, x, p, ridge);
    EXPECT_TRUE(m3::Build_Model3D());
    const auto with = column_sums(picture());
    set_grid(nx, np, x, p, flat);
    EXPECT_TRUE(m3::Build_Model3D());
    return ridge_centre(with, column_sums(picture()));
  };
  // From the front the ridge stands behind the whole surface, across the
  // middle; from +x (a quarter turn) the back is on the right.
  const double front = centre(0), side = centre(90);
  EXPECT_NEAR(front, 0.5, 0.08);
  EXPECT_GT(side, 0.62);
  EXPECT_GT(side - front, 0.12);
}

TEST_F(Render_Test, TheDiagramsEqualTheirPicturesWithTheMarksAtTheirAngles) {
  auto& s = m3::Model3D_State;
  s.Obs_Rotation = 30;
  s.Obs_Elevation = 45;
  s.Light_Rotation = -120;
  s.Light_Elevation = -30;
  m3::Compute_Eye_Position();
  m3::Compute_Light_Position();
  const struct { int dialog, picture; void (*draw)(); const char* file; float rotation, elevation; std::uint32_t mark; } cases[] = {
      {123, 1311, m3::Draw_Observer_Diagram, "observer.png", 30, 45, 255 + 256 * 50 + 65536 * 50},
      {130, 1045, m3::Draw_Light_Diagram, "light.png", -120, -30, 220 + 256 * 220 + 65536 * 220},
  };
  const char* write_to = std::getenv("QV_WRITE_MODEL3D_DIAGRAMS");
  for (const auto& c : cases) {
    ASSERT_TRUE(qv::guikit::dialog_load(c.dialog));
    c.draw();
    qv::guikit::dialog_select(c.dialog);
    const int bitmap = qv::guikit::field_picture(c.picture);
    ASSERT_GT(bitmap, 0) << c.file;
    images::Image got;
    ASSERT_TRUE(qv::guikit::target_picture(qv::guikit::Target_Ref::of_bitmap(bitmap), got));
    ASSERT_EQ(got.width, 300);
    ASSERT_EQ(got.height, 100);
    // The marks' centres, y up in the diagram's units.
    const double r = c.rotation * m3::Degree, e = c.elevation * m3::Degree;
    const double marks[2][2] = {{75 + 40 * std::sin(r), 50 - 40 * std::cos(r)}, {225 + 40 * std::cos(e), 50 + 40 * std::sin(e)}};
    for (const auto& m : marks)
      EXPECT_EQ(got.pixel(static_cast<int>(std::lround(m[0])), static_cast<int>(std::lround(100 - m[1]))), c.mark)
          << c.file << " mark at " << m[0] << ", " << m[1];
    if (write_to != nullptr) {
      ASSERT_TRUE(qv::guikit::write_png(qv::guikit::Target_Ref::of_bitmap(bitmap), (fs::path(write_to) / c.file).string()));
    } else {
      images::Image want;
      std::string error;
      ASSERT_TRUE(images::read_image_file((fs::path(QV_TEST_DATA_DIR) / "diagrams" / c.file).string(), want, error)) << error;
      EXPECT_EQ(differing_pixels(got, want), 0) << c.file;
      // One pixel changed is seen.
      want.rgb[3 * (50 * 300 + 150)] ^= 0x40;
      EXPECT_EQ(differing_pixels(got, want), 1) << c.file;
      // And by ImageMagick where it is installed: exit status 0 for no
      // differing pixel, 1 for some.
      const std::string compare = qv::os::find_program("compare");
      if (!compare.empty()) {
        const std::string mine = (fs::path(QV_TEST_OUTPUT_DIR) / c.file).string();
        const std::string spoilt = (fs::path(QV_TEST_OUTPUT_DIR) / ("spoilt_" + std::string(c.file))).string();
        ASSERT_TRUE(qv::guikit::write_png(qv::guikit::Target_Ref::of_bitmap(bitmap), mine));
        ASSERT_TRUE(images::write_image_file(spoilt, want, images::Image_Format::Png, error)) << error;
        const std::string committed = (fs::path(QV_TEST_DATA_DIR) / "diagrams" / c.file).string();
        const auto same = qv::os::run({compare, "-metric", "AE", mine, committed, "null:"}, qv::os::Run_Wait);
        EXPECT_TRUE(same.outcome == qv::os::Run_Outcome::Exited && same.exit_status == 0) << c.file;
        const auto differs = qv::os::run({compare, "-metric", "AE", mine, spoilt, "null:"}, qv::os::Run_Wait);
        EXPECT_TRUE(differs.outcome == qv::os::Run_Outcome::Exited && differs.exit_status == 1) << c.file;
      }
    }
    qv::guikit::dialog_unload();
  }
  // The position fields, (F8.2) trimmed.
  ASSERT_TRUE(qv::guikit::dialog_load(123));
  m3::Draw_Observer_Diagram();
  std::string text;
  qv::guikit::field_get_text(1268, text);
  EXPECT_EQ(text, "7.07");  // 20 cos 45 sin 30
  qv::guikit::dialog_unload();
}
