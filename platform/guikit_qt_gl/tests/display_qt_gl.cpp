// The kit's OpenGL on screen, on an X server (Xvfb's GLX is Mesa's
// llvmpipe): a scene drawn through the binding into a window pane shows in
// the pane's OpenGL widget as the off-screen backend draws it, drawing goes
// on across Qt's painting, and bitmaps are still served in that process.
// Run under xvfb-run.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QOpenGLWidget>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/guikit/guikit.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_gl/offscreen.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt_gl/qt_gl.h"
#include "platform/guikit_session/harness.h"

using namespace qv;
using guikit::Target_Ref;
using guikit_session::test::Harness;

namespace {

int qt_argc = 1;
char qt_name[] = "display_qt_gl";
char* qt_argv[] = {qt_name, nullptr};

constexpr int Side = 160;

// An orthographic view of 2 units each way, black, depth on.
void begin_scene() {
  glViewport(0, 0, Side, Side);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
}

// The lit grey cube, turned 30 degrees about y, under a light from the viewer.
void lit_cube() {
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const float zero[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1}, grey[] = {0.8f, 0.8f, 0.8f, 1};
  const float towards_viewer[] = {0, 0, 1, 0};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
  glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
  glLightfv(GL_LIGHT0, GL_POSITION, towards_viewer);
  glMaterialfv(GL_FRONT, GL_AMBIENT, zero);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
  glMaterialfv(GL_FRONT, GL_SPECULAR, zero);
  glPushMatrix();
  glRotated(30, 0, 1, 0);
  struct Face {
    float n[3];
    float v[4][3];
  };
  const Face faces[] = {
      {{0, 0, 1}, {{-.5f, -.5f, .5f}, {.5f, -.5f, .5f}, {.5f, .5f, .5f}, {-.5f, .5f, .5f}}},
      {{0, 0, -1}, {{-.5f, -.5f, -.5f}, {-.5f, .5f, -.5f}, {.5f, .5f, -.5f}, {.5f, -.5f, -.5f}}},
      {{1, 0, 0}, {{.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {.5f, .5f, .5f}, {.5f, -.5f, .5f}}},
      {{-1, 0, 0}, {{-.5f, -.5f, -.5f}, {-.5f, -.5f, .5f}, {-.5f, .5f, .5f}, {-.5f, .5f, -.5f}}},
      {{0, 1, 0}, {{-.5f, .5f, -.5f}, {-.5f, .5f, .5f}, {.5f, .5f, .5f}, {.5f, .5f, -.5f}}},
      {{0, -1, 0}, {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, -.5f, .5f}, {-.5f, -.5f, .5f}}},
  };
  glBegin(GL_QUADS);
  for (const auto& f : faces) {
    glNormal3fv(f.n);
    for (const auto& v : f.v) glVertex3fv(v);
  }
  glEnd();
  glPopMatrix();
  glDisable(GL_LIGHTING);
}

void square(double x, double y, double z, double half) {
  glBegin(GL_QUADS);
  glVertex3d(x - half, y - half, z);
  glVertex3d(x + half, y - half, z);
  glVertex3d(x + half, y + half, z);
  glVertex3d(x - half, y + half, z);
  glEnd();
}

// The green square in front of the red one, drawn far one first.
void two_squares() {
  glColor3d(1, 0, 0);
  square(1.0, -1.2, -0.5, 0.5);
  glColor3d(0, 1, 0);
  square(0.6, -1.2, 0.5, 0.5);
}

struct Difference {
  double mean = 0;
  int most = 0;
};

Difference compare(const images::Image& a, const QImage& b) {
  Difference d;
  EXPECT_EQ(a.width, b.width());
  EXPECT_EQ(a.height, b.height());
  if (a.width != b.width() || a.height != b.height()) return {255, 255};
  long sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int e[3] = {std::abs(static_cast<int>(p & 0xFF) - qRed(q)),
                        std::abs(static_cast<int>((p >> 8) & 0xFF) - qGreen(q)),
                        std::abs(static_cast<int>((p >> 16) & 0xFF) - qBlue(q))};
      for (int c : e) {
        sum += c;
        d.most = std::max(d.most, c);
      }
    }
  d.mean = static_cast<double>(sum) / (3.0 * a.width * a.height);
  return d;
}

QImage as_qimage(const images::Image& a) {
  QImage q(a.width, a.height, QImage::Format_RGB32);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t p = a.pixel(x, y);
      q.setPixel(x, y, qRgb(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF));
    }
  return q;
}

}  // namespace

// Both backends are Mesa's llvmpipe, so the pictures should agree; the
// tolerance allows for a rasteriser set up differently in a GLX and an
// OSMesa context: a mean absolute difference of 0.25 levels of 255 and no
// pixel more than 32 levels off (an edge pixel). Measured: identical.
TEST(QtGl, APaneShowsTheSceneAsTheOffScreenBackendDrawsItAndBitmapsStillWork) {
  Harness h;
  // The scene off screen first: this process starts with OSMesa.
  const int reference_bitmap = guikit::create_bitmap(Side, Side);
  ASSERT_TRUE(guikit_gl::attach_gl(Target_Ref::of_bitmap(reference_bitmap))) << guikit::error_message();
  begin_scene();
  lit_cube();
  two_squares();
  ASSERT_TRUE(guikit_gl::swap_gl_buffers()) << guikit::error_message();
  images::Image off_screen;
  ASSERT_TRUE(guikit::target_picture(Target_Ref::of_bitmap(reference_bitmap), off_screen));
  ASSERT_TRUE(guikit_gl::release_gl());

  guikit_qt::Qt_Options o;
  o.script_answers = true;
  o.screen_from_kit = true;
  guikit_qt::start_qt(qt_argc, qt_argv, o);
  EXPECT_STREQ(guikit_gl::gl_backend().name, guikit_qt_gl::qt_gl_backend().name);
  ASSERT_TRUE(guikit::open_main_window("OpenGL", Side, Side, 0)) << guikit::error_message();
  guikit_qt::show_model();
  const Target_Ref pane = Target_Ref::window(guikit::Main_Window, 0);
  ASSERT_TRUE(guikit_gl::attach_gl(pane)) << guikit::error_message();
  begin_scene();
  lit_cube();
  ASSERT_TRUE(guikit_gl::swap_gl_buffers()) << guikit::error_message();
  guikit_qt::show_model();
  // Qt paints the pane's OpenGL widget between the two halves of the next
  // frame (with contexts of its own); the kit's context is current again
  // afterwards.
  begin_scene();
  lit_cube();
  guikit_qt::show_model();
  two_squares();
  ASSERT_TRUE(guikit_gl::swap_gl_buffers()) << guikit::error_message();
  guikit_qt::show_model();

  // What the binding put on the pane's surface ...
  images::Image on_surface;
  ASSERT_TRUE(guikit::target_picture(pane, on_surface));
  const Difference surface = compare(on_surface, as_qimage(off_screen));
  EXPECT_LT(surface.mean, 0.25);
  EXPECT_LE(surface.most, 32);
  // ... and what the pane's OpenGL widget shows.
  auto* view = qobject_cast<QOpenGLWidget*>(guikit_qt_gl::gl_view_widget(pane));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parentWidget(), guikit_qt::pane_widget(guikit::Main_Window, 0));
  EXPECT_EQ(view->size(), QSize(Side, Side));
  EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(view->format().profile(), QSurfaceFormat::CompatibilityProfile);
  const QImage grabbed = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  const Difference screen = compare(off_screen, grabbed);
  EXPECT_LT(screen.mean, 0.25);
  EXPECT_LE(screen.most, 32);
  // The scene is there: the lit face of the cube, the green square in front.
  EXPECT_GT(qRed(grabbed.pixel(Side / 2 + 12, Side / 2)), 150);
  EXPECT_EQ(grabbed.pixel(Side / 2 + 24, Side / 2 + 48) & 0xFFFFFF, 0x00FF00u);

  // A bitmap in the same process, through the on-screen backend.
  const int b = guikit::create_bitmap(Side, Side);
  ASSERT_TRUE(guikit_gl::attach_gl(Target_Ref::of_bitmap(b))) << guikit::error_message();
  begin_scene();
  two_squares();
  ASSERT_TRUE(guikit_gl::swap_gl_buffers()) << guikit::error_message();
  images::Image bitmap;
  ASSERT_TRUE(guikit::target_picture(Target_Ref::of_bitmap(b), bitmap));
  EXPECT_EQ(bitmap.pixel(Side / 2 + 24, Side / 2 + 48) & 0xFFFFFF, 0x00FF00u);  // green over red
  EXPECT_EQ(bitmap.pixel(Side / 2 + 52, Side / 2 + 48) & 0xFFFFFF, 0x0000FFu);  // red alone
  EXPECT_EQ(bitmap.pixel(10, 10) & 0xFFFFFF, 0u);
  EXPECT_EQ(guikit_qt_gl::gl_view_widget(Target_Ref::of_bitmap(b)), nullptr);
  // The pane's context again, its picture as it was left.
  ASSERT_TRUE(guikit_gl::select_gl(pane)) << guikit::error_message();
  images::Image again;
  ASSERT_TRUE(guikit_gl::read_gl_picture(again));
  EXPECT_LT(compare(again, as_qimage(on_surface)).mean, 0.01);
  EXPECT_EQ(guikit_gl::gl_context_count(), 2);

  // A resized window: the widget follows its pane, the buffer the target.
  guikit::detail::user_resize(guikit::Main_Window, 200, 120);
  guikit_qt::show_model();
  QWidget* resized = guikit_qt::pane_widget(guikit::Main_Window, 0);
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(view->size(), resized->size());
  ASSERT_TRUE(guikit_gl::select_gl(pane)) << guikit::error_message();
  int width = 0, height = 0;
  ASSERT_TRUE(guikit_gl::gl_size(width, height));
  EXPECT_EQ(QSize(width, height), resized->size());
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(guikit_gl::swap_gl_buffers()) << guikit::error_message();
  guikit_qt::show_model();
  const QImage blue = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(blue.size(), resized->size());
  EXPECT_EQ(blue.pixel(width - 1, height - 1) & 0xFFFFFF, 0x0000FFu);

  // Stopping Qt gives the off-screen backend back; its contexts go first.
  guikit_qt::stop_qt();
  EXPECT_EQ(guikit_gl::gl_context_count(), 0);
  EXPECT_STREQ(guikit_gl::gl_backend().name, guikit_gl::offscreen_backend().name);
}
