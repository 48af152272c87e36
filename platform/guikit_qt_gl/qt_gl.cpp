// The Qt OpenGL backend.
#include "platform/guikit_qt_gl/qt_gl.h"

#include <QEvent>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QSurfaceFormat>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/guikit_gl/offscreen.h"
#include "platform/guikit_qt/qt_backend.h"

namespace qv::guikit_qt_gl {

namespace {

// As large as the off-screen backend's pictures, so that a program sees
// one limit whichever backend draws.
constexpr int Max_Size = guikit_gl::Max_Offscreen_Size;

QSurfaceFormat gl_format() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setVersion(2, 1);
  f.setDepthBufferSize(24);
  f.setStencilBufferSize(8);
  f.setAlphaBufferSize(8);
  return f;
}

// Shows the last picture swapped on its pane or field, at the kit's pixel
// size (the top-left part when the widget is larger, as on the surface).
class Gl_View : public QOpenGLWidget {
 public:
  explicit Gl_View(QWidget* under) : QOpenGLWidget(under) {
    setFormat(gl_format());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    under->installEventFilter(this);
    setGeometry(under->rect());
    show();
  }
  void show_picture(const QImage& picture) {
    picture_ = picture;
    update();
  }
  const QImage& picture() const { return picture_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == parent() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  void paintGL() override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(QPoint(0, 0), picture_);
  }

 private:
  QImage picture_;
};

struct Context {
  guikit::Target_Ref target;
  std::unique_ptr<QOpenGLContext> gl;
  std::unique_ptr<QOffscreenSurface> surface;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  QImage last;  // the picture read at the last swap, for the view
  QPointer<Gl_View> view;
  bool viewport_set = false;
};

struct State {
  // Every context shares its lists, textures and programs with this one,
  // which is never current.
  std::unique_ptr<QOpenGLContext> root;
  Context* current = nullptr;
  std::vector<Context*> contexts;
};

State& state() {
  static State s;
  return s;
}

void* create(const guikit::Target_Ref& target, bool, std::string& why) {
  State& s = state();
  if (!s.root) {
    s.root = std::make_unique<QOpenGLContext>();
    s.root->setFormat(gl_format());
    if (!s.root->create()) {
      s.root.reset();
      why = "the display gave no OpenGL 2.1 compatibility context";
      return nullptr;
    }
  }
  auto c = std::make_unique<Context>();
  c->target = target;
  c->gl = std::make_unique<QOpenGLContext>();
  c->gl->setFormat(gl_format());
  c->gl->setShareContext(s.root.get());
  if (!c->gl->create() || !c->gl->shareContext()) {
    why = "the display gave no OpenGL 2.1 compatibility context sharing with the others";
    return nullptr;
  }
  const QSurfaceFormat f = c->gl->format();
  if (f.majorVersion() * 10 + f.minorVersion() < 21 || f.depthBufferSize() < 24) {
    why = "the display's OpenGL context is " + std::to_string(f.majorVersion()) + "." +
          std::to_string(f.minorVersion()) + " with a " + std::to_string(f.depthBufferSize()) +
          "-bit depth buffer: 2.1 and 24 bits are needed";
    return nullptr;
  }
  c->surface = std::make_unique<QOffscreenSurface>();
  c->surface->setFormat(c->gl->format());
  c->surface->create();
  if (!c->surface->isValid()) {
    why = "the display gave no off-screen surface for OpenGL";
    return nullptr;
  }
  s.contexts.push_back(c.get());
  return c.release();
}

// Makes the context current on its framebuffer object, made anew at a new
// size (what the buffer held is then gone, as with the off-screen backend).
bool bind_context(Context& c, int width, int height, std::string& why) {
  if (!c.gl->makeCurrent(c.surface.get())) {
    why = "the OpenGL context could not be made current";
    return false;
  }
  if (!c.fbo || c.fbo->width() != width || c.fbo->height() != height) {
    c.fbo.reset();
    auto fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::CombinedDepthStencil,
                                                          GL_TEXTURE_2D, GL_RGBA8);
    if (!fbo->isValid()) {
      why = "no frame buffer of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
      return false;
    }
    c.fbo = std::move(fbo);
  }
  c.fbo->bind();
  if (!c.viewport_set) {
    // A new context's viewport and scissor box are its whole first buffer.
    c.gl->functions()->glViewport(0, 0, width, height);
    c.gl->functions()->glScissor(0, 0, width, height);
    c.viewport_set = true;
  }
  return true;
}

bool make_current(void* context, int width, int height, std::string& why) {
  auto* c = static_cast<Context*>(context);
  if (width < 1 || height < 1 || width > Max_Size || height > Max_Size) {
    why = "an OpenGL picture of " + std::to_string(width) + " x " + std::to_string(height) +
          " pixels: each side must be 1 to " + std::to_string(Max_Size);
    return false;
  }
  if (!bind_context(*c, width, height, why)) {
    state().current = nullptr;
    return false;
  }
  state().current = c;
  return true;
}

void release_current() {
  State& s = state();
  if (s.current != nullptr) s.current->gl->doneCurrent();
  s.current = nullptr;
}

bool read_pixels(void* context, std::uint8_t* bgra, std::size_t stride, std::string& why) {
  auto* c = static_cast<Context*>(context);
  if (!c->fbo) {
    why = "the context has no picture";
    return false;
  }
  QOpenGLFunctions* f = c->gl->functions();
  const int w = c->fbo->width(), h = c->fbo->height();
  f->glFinish();
  // The rows as they are, whatever the program left in the pack state.
  GLint alignment = 4, row_length = 0, skip_rows = 0, skip_pixels = 0;
  f->glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  f->glGetIntegerv(GL_PACK_ROW_LENGTH, &row_length);
  f->glGetIntegerv(GL_PACK_SKIP_ROWS, &skip_rows);
  f->glGetIntegerv(GL_PACK_SKIP_PIXELS, &skip_pixels);
  f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  f->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  f->glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  f->glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  c->fbo->bind();
  QImage rows(w, h, QImage::Format_ARGB32);
  f->glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.bits());
  f->glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  f->glPixelStorei(GL_PACK_ROW_LENGTH, row_length);
  f->glPixelStorei(GL_PACK_SKIP_ROWS, skip_rows);
  f->glPixelStorei(GL_PACK_SKIP_PIXELS, skip_pixels);
  if (f->glGetError() != GL_NO_ERROR) {
    why = "the picture could not be read back";
    return false;
  }
  // OpenGL's rows run from the bottom; the kit's from the top.
  c->last = QImage(w, h, QImage::Format_RGB32);
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int j = 0; j < h; ++j) {
    const uchar* from = rows.constScanLine(h - 1 - j);
    std::memcpy(bgra + static_cast<std::size_t>(j) * stride, from, row);
    std::memcpy(c->last.scanLine(j), from, row);
  }
  return true;
}

QWidget* widget_under(const guikit::Target_Ref& t) {
  if (t.bitmap) return nullptr;
  if (t.field != 0) return guikit_qt::field_widget(t.handle, t.field);
  return guikit_qt::pane_widget(t.handle, t.pane);
}

void present(void* context) {
  auto* c = static_cast<Context*>(context);
  if (c->target.bitmap) return;
  if (c->view.isNull()) {
    // The pane or field may be put on screen only after the context was
    // made; the view is laid over it at the first swap that finds it.
    QWidget* under = widget_under(c->target);
    if (under == nullptr) return;
    c->view = new Gl_View(under);
  }
  c->view->show_picture(c->last);
}

void destroy(void* context) {
  auto* c = static_cast<Context*>(context);
  if (c == nullptr) return;
  State& s = state();
  delete c->view.data();
  if (c->fbo) {
    // The frame buffer belongs to its context; the current one comes back.
    c->gl->makeCurrent(c->surface.get());
    c->fbo.reset();
    c->gl->doneCurrent();
    if (s.current != nullptr && s.current != c) {
      s.current->gl->makeCurrent(s.current->surface.get());
      s.current->fbo->bind();
    }
  }
  if (s.current == c) s.current = nullptr;
  std::erase(s.contexts, c);
  delete c;
}

constexpr guikit_gl::Gl_Backend table{"Qt OpenGL (on screen)", Max_Size, create, make_current, release_current,
                                      read_pixels, present, destroy};

void on_start() { guikit_gl::install_gl_backend(table); }

void on_stop() {
  // Back to the off-screen backend: every context of this one goes first.
  if (guikit_gl::gl_backend().create == table.create) guikit_gl::install_gl_backend(guikit_gl::offscreen_backend());
  state().root.reset();
}

void after_events() {
  Context* c = state().current;
  if (c == nullptr || QOpenGLContext::currentContext() == c->gl.get()) return;
  if (c->gl->makeCurrent(c->surface.get()) && c->fbo) c->fbo->bind();
}

const bool registered = [] {
  guikit_qt::add_qt_extension({on_start, on_stop, after_events});
  return true;
}();

}  // namespace

const guikit_gl::Gl_Backend& qt_gl_backend() { return table; }

QWidget* gl_view_widget(const guikit::Target_Ref& target) {
  (void)registered;
  for (Context* c : state().contexts)
    if (c->target.bitmap == target.bitmap && c->target.handle == target.handle && c->target.pane == target.pane &&
        c->target.field == target.field)
      return c->view.data();
  return nullptr;
}

unsigned gl_framebuffer() {
  Context* c = state().current;
  return c != nullptr && c->fbo ? c->fbo->handle() : 0u;
}

}  // namespace qv::guikit_qt_gl

// Named by the library's link options, so that a program linking it keeps
// this object and its registration.
extern "C" {
extern const int qv_guikit_qt_gl_registered;
const int qv_guikit_qt_gl_registered = 1;
}
