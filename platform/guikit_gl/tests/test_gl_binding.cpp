// Off-screen pictures checked by numbers: silhouettes and Lambert's law,
// the depth test, blending, display lists, GLU quadrics; contexts on
// windows, fields and bitmaps, what follows a resize, and refusals.
#include "platform/guikit_gl/gl_binding.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_gl/guikit_gl.h"
#include "platform/guikit_session/harness.h"

using namespace qv;
using namespace guikit;
using namespace guikit_gl;
using guikit_session::test::Harness;
namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r, g, b;
};

Rgb at(const images::Image& im, int x, int y) {
  const std::uint32_t p = im.pixel(x, y);
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF)};
}

// The picture the target shows after a swap.
images::Image shown(const Target_Ref& t) {
  images::Image im;
  EXPECT_TRUE(target_picture(t, im)) << error_message();
  return im;
}

// The pixels that differ from the background, and their bounding box.
struct Cover {
  long count = 0;
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};

Cover cover(const images::Image& im, Rgb background) {
  Cover c;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const Rgb p = at(im, x, y);
      if (p.r == background.r && p.g == background.g && p.b == background.b) continue;
      ++c.count;
      c.x1 = std::min(c.x1, x);
      c.y1 = std::min(c.y1, y);
      c.x2 = std::max(c.x2, x);
      c.y2 = std::max(c.y2, y);
    }
  return c;
}

// A bitmap of w x h with a current context: an orthographic view of
// `half` units each way from the centre, black background.
int gl_bitmap(int w, int h, double half) {
  const int b = create_bitmap(w, h);
  EXPECT_NE(b, 0);
  EXPECT_TRUE(attach_gl(Target_Ref::of_bitmap(b))) << error_message();
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-half * w / h, half * w / h, -half, half, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return b;
}

void unit_cube() {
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
}

void square(double x, double y, double z, double half) {
  glBegin(GL_QUADS);
  glVertex3d(x - half, y - half, z);
  glVertex3d(x + half, y - half, z);
  glVertex3d(x + half, y + half, z);
  glVertex3d(x - half, y + half, z);
  glEnd();
}

}  // namespace

TEST(GlPictures, LitCubeFillsItsSilhouetteAndFollowsLambert) {
  Harness h;
  // 50 pixels a unit; the cube turned 30 degrees about y shows its +z face
  // (normal (sin 30, 0, cos 30)) and its -x face (normal (-cos 30, 0, sin 30)).
  const int b = gl_bitmap(200, 200, 2);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const float zero[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1}, grey[] = {0.8f, 0.8f, 0.8f, 1};
  const float towards_viewer[] = {0, 0, 1, 0};  // a direction: w = 0
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
  glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
  glLightfv(GL_LIGHT0, GL_POSITION, towards_viewer);
  glMaterialfv(GL_FRONT, GL_AMBIENT, zero);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
  glMaterialfv(GL_FRONT, GL_SPECULAR, zero);
  glRotated(30, 0, 1, 0);
  unit_cube();
  ASSERT_TRUE(swap_gl_buffers()) << error_message();
  const images::Image im = shown(Target_Ref::of_bitmap(b));
  // The silhouette spans (cos 30 + sin 30) x 1 units: pixels whose centres
  // lie inside x 65.85..134.15 and y 75..125.
  const Cover c = cover(im, {0, 0, 0});
  EXPECT_NEAR(c.x1, 66, 1);
  EXPECT_NEAR(c.x2, 133, 1);
  EXPECT_NEAR(c.y1, 75, 1);
  EXPECT_NEAR(c.y2, 124, 1);
  EXPECT_NEAR(c.count, 68 * 50, 68 + 50);
  // Inside each face, away from the edge at x = 100 - 0.183 * 50: the lit
  // face against the side face is cos 30 / sin 30.
  double front = 0, side = 0;
  int n = 0;
  for (int y = 85; y < 115; ++y, ++n) {
    front += at(im, 115, y).r;
    side += at(im, 78, y).r;
  }
  EXPECT_NEAR(front / n, 255 * 0.8 * std::cos(std::numbers::pi / 6), 2.0);
  EXPECT_NEAR((front / side) / (std::cos(std::numbers::pi / 6) / std::sin(std::numbers::pi / 6)), 1.0, 0.02);
}

TEST(GlPictures, TheNearerSquareHidesTheFartherWhateverTheOrder) {
  Harness h;
  for (const bool near_first : {true, false}) {
    const int b = gl_bitmap(100, 100, 1);
    glEnable(GL_DEPTH_TEST);
    // Green at z = 0.5 lies nearer the viewer (looking down -z) than red at -0.5.
    const auto green = [] { glColor3d(0, 1, 0), square(-0.2, 0, 0.5, 0.5); };
    const auto red = [] { glColor3d(1, 0, 0), square(0.2, 0, -0.5, 0.5); };
    if (near_first) green(), red();
    else red(), green();
    ASSERT_TRUE(swap_gl_buffers());
    const images::Image im = shown(Target_Ref::of_bitmap(b));
    const Rgb overlap = at(im, 50, 50), only_red = at(im, 80, 50), only_green = at(im, 20, 50);
    EXPECT_EQ(overlap.g, 255) << near_first;
    EXPECT_EQ(overlap.r, 0) << near_first;
    EXPECT_EQ(only_red.r, 255);
    EXPECT_EQ(only_green.g, 255);
    ASSERT_TRUE(release_gl());
  }
}

TEST(GlPictures, HalfRedOverBlueIsHalfOfEach) {
  Harness h;
  const int b = gl_bitmap(40, 40, 1);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4d(1, 0, 0, 0.5);
  square(0, 0, 0, 0.5);
  ASSERT_TRUE(swap_gl_buffers());
  const Rgb p = at(shown(Target_Ref::of_bitmap(b)), 20, 20);
  EXPECT_NEAR(p.r, 127.5, 1.0);
  EXPECT_EQ(p.g, 0);
  EXPECT_NEAR(p.b, 127.5, 1.0);
}

TEST(GlPictures, DisplayListsDrawWhereCalledAndNothingOnceDeleted) {
  Harness h;
  const int b = gl_bitmap(120, 40, 1);  // 20 pixels a unit
  const GLuint list = glGenLists(1);
  ASSERT_NE(list, 0u);
  glNewList(list, GL_COMPILE);
  glColor3d(1, 1, 1);
  square(0, 0, 0, 0.25);  // 10 x 10 pixels
  glEndList();
  for (const double x : {-2.0, 0.0, 2.0}) {
    glPushMatrix();
    glTranslated(x, 0, 0);
    glCallList(list);
    glPopMatrix();
  }
  ASSERT_TRUE(swap_gl_buffers());
  images::Image im = shown(Target_Ref::of_bitmap(b));
  EXPECT_EQ(cover(im, {0, 0, 0}).count, 3 * 100);
  for (const int x : {20, 60, 100}) EXPECT_EQ(at(im, x, 20).r, 255) << x;
  EXPECT_EQ(at(im, 40, 20).r, 0);
  glDeleteLists(list, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(list);
  ASSERT_TRUE(swap_gl_buffers());
  EXPECT_EQ(cover(shown(Target_Ref::of_bitmap(b)), {0, 0, 0}).count, 0);
}

TEST(GlPictures, AGluSphereCoversItsDisc) {
  Harness h;
  // 60 pixels a unit: a sphere of radius 1 covers pi 60^2 pixels.
  const int b = gl_bitmap(180, 180, 1.5);
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  glColor3d(1, 1, 1);
  gluSphere(q, 1, 64, 32);
  gluDeleteQuadric(q);
  ASSERT_TRUE(swap_gl_buffers());
  const Cover c = cover(shown(Target_Ref::of_bitmap(b)), {0, 0, 0});
  EXPECT_NEAR(static_cast<double>(c.count) / (std::numbers::pi * 3600), 1.0, 0.01);
}

// The same scene in a window field and in a bitmap of the export's size:
// the same pixels; the display lists compiled for the field serve the
// bitmap, and the field again once attached anew.
TEST(GlBinding, ExportBitmapShowsWhatTheFieldShows) {
  Harness h;
  Resource_Set set;
  std::string error;
  ASSERT_TRUE(read_resources("dialog 101 \"View\"\n  picture 1001 at 0 0 600 480\nend\n", "v.kitrc", set, error));
  guikit_session::start_session(set, {});
  ASSERT_TRUE(dialog_load(101));
  ASSERT_TRUE(register_drawing_field(101, 1001, 600, 480));
  const Target_Ref field = Target_Ref::of_field(101, 1001);
  ASSERT_TRUE(attach_gl(field)) << error_message();
  const GLuint ball = glGenLists(1);
  glNewList(ball, GL_COMPILE);
  GLUquadric* q = gluNewQuadric();
  gluSphere(q, 1, 32, 16);
  gluDeleteQuadric(q);
  glEndList();
  const auto scene = [&](int w, int h) {
    // The viewer's square viewport of the larger side.
    const int s = std::max(w, h);
    glViewport(0, (std::min(w, h) - s) / 2, s, s);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.9f, 0.9f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColor3d(0.8, 0.3, 0.2);
    for (const double x : {-1.0, 1.0}) {
      glPushMatrix();
      glTranslated(x, 0.3 * x, -x);
      glCallList(ball);
      glPopMatrix();
    }
    ASSERT_TRUE(swap_gl_buffers()) << error_message();
  };
  int w = 0, ht = 0;
  ASSERT_TRUE(gl_size(w, ht));
  EXPECT_EQ(w, 600);
  EXPECT_EQ(ht, 480);
  scene(w, ht);
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "export";
  fs::create_directories(dir);
  ASSERT_TRUE(write_png(field, (dir / "view.png").string()));
  // Picture export: a 600 x 480 bitmap, the scene, the file, OpenGL back to the field.
  const int b = create_bitmap(600, 480);
  ASSERT_TRUE(attach_gl(Target_Ref::of_bitmap(b)));
  scene(600, 480);
  ASSERT_TRUE(write_image_file(Target_Ref::of_bitmap(b), (dir / "export.png").string(), images::Image_Format::Png));
  ASSERT_TRUE(release_gl());
  ASSERT_TRUE(destroy_bitmap(b));
  ASSERT_TRUE(attach_gl(field));
  scene(600, 480);
  images::Image view, exported, again;
  ASSERT_TRUE(images::read_image_file((dir / "view.png").string(), view, error)) << error;
  ASSERT_TRUE(images::read_image_file((dir / "export.png").string(), exported, error)) << error;
  ASSERT_TRUE(target_picture(field, again));
  EXPECT_TRUE(view.rgb == exported.rgb) << "the export differs from the view";
  EXPECT_TRUE(view.rgb == again.rgb) << "the lists no longer draw in the field";
  EXPECT_GT(cover(view, at(view, 0, 0)).count, 20000);
  // A bitmap of half the size with the same projection: the same picture
  // at half the scale, but for the pixels along the outlines.
  const int small = create_bitmap(300, 240);
  ASSERT_TRUE(attach_gl(Target_Ref::of_bitmap(small)));
  scene(300, 240);
  const images::Image half = shown(Target_Ref::of_bitmap(small));
  double diff = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 300; ++x) {
      const Rgb a = at(half, x, y), c = at(view, 2 * x, 2 * y), d = at(view, 2 * x + 1, 2 * y + 1);
      diff += std::abs(a.r - (c.r + d.r) / 2.0) + std::abs(a.g - (c.g + d.g) / 2.0) + std::abs(a.b - (c.b + d.b) / 2.0);
    }
  EXPECT_LT(diff / (300 * 240 * 3), 2.0);
}

TEST(GlBinding, TheBufferFollowsAResizedWindowAndTheDisplayListHoldsThePicture) {
  Harness h;
  ASSERT_TRUE(open_main_window("GL", 300, 200));
  const Target_Ref win = Target_Ref::window(Main_Window);
  ASSERT_TRUE(attach_gl(win));
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(swap_gl_buffers());
  const Display_List* list = display_list(win);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].kind, Item_Kind::Picture) << "vector snapshots show the picture";
  h.script().resize(Main_Window, 400, 300);
  EXPECT_EQ(next_message().kind, Message_Kind::Resize);
  int w = 0, ht = 0;
  ASSERT_TRUE(gl_size(w, ht));
  EXPECT_EQ(w, 400);
  EXPECT_EQ(ht, 300);
  ASSERT_TRUE(select_gl(win));  // the back buffer is made anew at 400 x 300
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  images::Image back;
  ASSERT_TRUE(read_gl_picture(back));
  EXPECT_EQ(back.width, 400);
  EXPECT_EQ(back.height, 300);
  ASSERT_TRUE(swap_gl_buffers());
  const images::Image im = shown(win);
  EXPECT_EQ(at(im, 399, 299).b, 255);
  int copy = 0;
  ASSERT_TRUE(read_gl_bitmap(copy));
  ASSERT_TRUE(target_size(Target_Ref::of_bitmap(copy), w, ht));
  EXPECT_EQ(w, 400);
  EXPECT_TRUE(h.passed()) << h.report();
}

// While a hard copy is open a swapped picture goes onto its page as well,
// scaled to the page (the model window's print).
TEST(GlBinding, AHardCopyTakesTheSwappedPicture) {
  Harness h;
  ASSERT_TRUE(open_main_window("GL", 200, 100));
  ASSERT_TRUE(attach_gl(Target_Ref::window(Main_Window)));
  const std::string path = (fs::path(QV_TEST_OUTPUT_DIR) / "gl_print.pdf").string();
  Hardcopy_Options o;
  o.width = 400;
  o.height = 200;
  ASSERT_TRUE(hardcopy_begin(Hardcopy_Device::Pdf, path, o)) << error_message();
  glClearColor(0, 0.5f, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(swap_gl_buffers());
  const Display_List& page = guikit::detail::kit().hardcopy.page.list;
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.back().kind, Item_Kind::Picture);
  EXPECT_EQ(page.back().points[1].x, 400);
  EXPECT_EQ(page.back().picture->width, 200);
  ASSERT_TRUE(hardcopy_end()) << error_message();
  EXPECT_GT(fs::file_size(path), 0u);
}

TEST(GlBinding, CallsWithoutAContextOrTargetAreRefused) {
  {
    Harness h;
    const int b = create_bitmap(10, 10);
    ASSERT_TRUE(attach_gl(Target_Ref::of_bitmap(b)));
    EXPECT_EQ(gl_context_count(), 1);
  }
  EXPECT_EQ(gl_context_count(), 0) << "the kit's reset releases every context";
  Harness h;
  int w = 0, ht = 0, bitmap = 0;
  images::Image im;
  Target_Ref t;
  EXPECT_FALSE(current_gl(t));
  const struct { const char* call; bool (*run)(); } calls[] = {
      {"swap", [] { return swap_gl_buffers(); }},
      {"flush", [] { return flush_gl(); }},
      {"release", [] { return release_gl(); }},
      {"text", [] { return draw_gl_text("a"); }},
      {"model", [] { return model_render(Render_Method::Lit_Gouraud); }},
  };
  for (const auto& c : calls) {
    clear_error();
    EXPECT_FALSE(c.run()) << c.call;
    EXPECT_EQ(error_code(), Error_OpenGL) << c.call;
  }
  EXPECT_FALSE(gl_size(w, ht));
  EXPECT_FALSE(read_gl_picture(im));
  EXPECT_FALSE(read_gl_bitmap(bitmap));
  // Targets that do not exist, and sizes the backend refuses.
  const struct { Target_Ref target; const char* says; } refused[] = {
      {Target_Ref::of_bitmap(77), "no bitmap 77"},
      {Target_Ref::window(60005), "no window 60005"},
      {Target_Ref::of_field(101, 1001), "field 1001 of dialog 101 is not a drawing field"},
      {Target_Ref::of_bitmap(create_bitmap(9000, 4)), "9000 x 4 pixels: each side must be 1 to 8192"},
  };
  for (const auto& r : refused) {
    clear_error();
    EXPECT_FALSE(attach_gl(r.target)) << r.says;
    EXPECT_EQ(error_code(), Error_OpenGL);
    EXPECT_NE(error_message().find(r.says), std::string::npos) << error_message();
  }
  EXPECT_EQ(gl_context_count(), 0);
  std::string why;
  void* c = gl_backend().create(Target_Ref::of_bitmap(1), true, why);
  ASSERT_NE(c, nullptr) << why;
  EXPECT_FALSE(gl_backend().make_current(c, 0, 10, why));
  EXPECT_NE(why.find("0 x 10 pixels"), std::string::npos) << why;
  gl_backend().destroy(c);
  // A single-buffered context has nothing to swap but shows on flush; a
  // context whose bitmap was destroyed is refused and dropped.
  const int b = create_bitmap(8, 8);
  ASSERT_TRUE(attach_gl(Target_Ref::of_bitmap(b), false));
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_FALSE(swap_gl_buffers());
  ASSERT_TRUE(flush_gl());
  EXPECT_EQ(at(shown(Target_Ref::of_bitmap(b)), 4, 4).g, 255);
  // Another thread reaches none of the contexts; this one keeps its own.
  int other_code = 0;
  bool other_attached = true, other_flushed = true, other_current = true;
  std::thread([&] {
    Target_Ref seen;
    other_current = current_gl(seen);
    other_flushed = flush_gl();
    other_attached = attach_gl(Target_Ref::of_bitmap(b));
    other_code = error_code();
  }).join();
  EXPECT_FALSE(other_current);
  EXPECT_FALSE(other_flushed);
  EXPECT_FALSE(other_attached);
  EXPECT_EQ(other_code, Error_OpenGL);
  EXPECT_TRUE(flush_gl()) << error_message();
  ASSERT_TRUE(destroy_bitmap(b));
  clear_error();
  EXPECT_FALSE(flush_gl());
  EXPECT_NE(error_message().find("is gone"), std::string::npos) << error_message();
  EXPECT_EQ(gl_context_count(), 0);
}

// The table an on-screen backend fills in, played by a recording fake: the
// binding hands it the target at creation and the target's size at every
// make-current, reads the back buffer at a swap and then presents it, and
// destroys its contexts when released or replaced.
namespace {
std::vector<std::string> backend_calls;
struct Fake_Context {
  int width = 0, height = 0;
};
const Gl_Backend recording{
    "recording", 4096,
    [](const Target_Ref& t, bool double_buffer, std::string&) -> void* {
      backend_calls.push_back("create " + std::to_string(t.handle) + (double_buffer ? " double" : " single"));
      return new Fake_Context;
    },
    [](void* c, int w, int h, std::string&) {
      backend_calls.push_back("current " + std::to_string(w) + "x" + std::to_string(h));
      static_cast<Fake_Context*>(c)->width = w;
      static_cast<Fake_Context*>(c)->height = h;
      return true;
    },
    [] { backend_calls.push_back("release"); },
    [](void* c, std::uint8_t* bgra, std::size_t stride, std::string&) {
      backend_calls.push_back("read");
      const auto* f = static_cast<Fake_Context*>(c);
      for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) {
          std::uint8_t* p = bgra + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x);
          p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;  // blue
        }
      return true;
    },
    [](void*) { backend_calls.push_back("present"); },
    [](void* c) {
      backend_calls.push_back("destroy");
      delete static_cast<Fake_Context*>(c);
    },
};
}  // namespace

TEST(GlBinding, AnInstalledBackendIsCalledAsItsTableSays) {
  Harness h;
  struct Installed {
    Installed() { install_gl_backend(recording); }
    ~Installed() { install_gl_backend(offscreen_backend()); }
  } installed;
  backend_calls.clear();
  ASSERT_TRUE(open_main_window("GL", 64, 32));
  const Target_Ref win = Target_Ref::window(Main_Window);
  ASSERT_TRUE(attach_gl(win)) << error_message();
  ASSERT_TRUE(swap_gl_buffers()) << error_message();
  EXPECT_EQ(at(shown(win), 63, 31).b, 255) << "the backend's picture reaches the window";
  h.script().resize(Main_Window, 80, 40);
  EXPECT_EQ(next_message().kind, Message_Kind::Resize);
  ASSERT_TRUE(select_gl(win));
  // The binding keeps the backend's maximum: a bitmap beyond it is refused
  // before the backend makes a context.
  EXPECT_FALSE(attach_gl(Target_Ref::of_bitmap(create_bitmap(5000, 2))));
  ASSERT_TRUE(release_gl(win));
  const std::vector<std::string> expected = {"create " + std::to_string(Main_Window) + " double",
                                             "current 64x32",
                                             "read",
                                             "present",
                                             "current 80x40",
                                             "release",
                                             "destroy"};
  EXPECT_EQ(backend_calls, expected);
  EXPECT_EQ(gl_context_count(), 0);
}
