// Contexts bound to the kit's targets, and the backend in use.
#include "platform/guikit_gl/gl_binding.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_gl/offscreen.h"

namespace qv::guikit_gl {

namespace {

using guikit::Target_Ref;
using guikit::detail::Target;

// One attached context. The handle belongs to the backend and is not freed when this struct dies,
// so drop and release_everything call the backend's destroy before they erase the entry. width and
// height hold the size of the last successful bind and can lag behind the target after a resize.
struct Context {
  Target_Ref target;
  void* handle = nullptr;
  bool double_buffer = true;
  int width = 0;  // of the back buffer
  int height = 0;
};

// State shared by the whole binding. current is null or points at an element of contexts; the
// unique_ptr keeps that address valid when the vector grows.
struct Binding {
  Gl_Backend backend = offscreen_backend();
  std::vector<std::unique_ptr<Context>> contexts;
  Context* current = nullptr;
  bool hooked = false;
  // The thread that made the contexts: the only one whose calls reach them.
  std::thread::id owner;
};

Binding& binding() {
  static Binding b;
  return b;
}

// All four fields must agree, so two panes of one window count as different targets and can each
// hold a context.
bool same(const Target_Ref& a, const Target_Ref& b) {
  return a.bitmap == b.bitmap && a.handle == b.handle && a.pane == b.pane && a.field == b.field;
}

std::string name_of(const Target_Ref& t) {
  if (t.field != 0) return "field " + std::to_string(t.field) + " of dialog " + std::to_string(t.handle);
  if (t.bitmap) return "bitmap " + std::to_string(t.handle);
  return "window " + std::to_string(t.handle) + " pane " + std::to_string(t.pane);
}

bool fail(const std::string& why) {
  guikit::set_error(guikit::Error_OpenGL, why);
  return false;
}

// At most one entry can match, because attach_gl drops a target's old context before it adds the
// new one.
Context* find_context(const Target_Ref& t) {
  for (auto& c : binding().contexts)
    if (same(c->target, t)) return c.get();
  return nullptr;
}

// Leaves the context first when it is the current one, since the backend's destroy takes only
// contexts that are not current. The Context is freed here, so the caller's pointer must not be
// used afterwards.
void drop(Context* c) {
  Binding& b = binding();
  if (b.current == c) {
    b.backend.release_current();
    b.current = nullptr;
  }
  b.backend.destroy(c->handle);
  b.contexts.erase(std::remove_if(b.contexts.begin(), b.contexts.end(),
                                  [c](const std::unique_ptr<Context>& p) { return p.get() == c; }),
                   b.contexts.end());
}

// The kit's target of a context; nullptr (its error set) when it is gone.
Target* target_of(const Context& c) { return guikit::detail::find_target(c.target); }

// A picture size the backend takes: 1 to its maximum a side.
bool size_ok(const Target_Ref& ref, int width, int height) {
  const int most = binding().backend.max_size;
  if (width >= 1 && height >= 1 && width <= most && height <= most) return true;
  return fail(name_of(ref) + ": an OpenGL picture of " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels: each side must be 1 to " + std::to_string(most));
}

// The recorded size and the current pointer change only after the backend has accepted the switch;
// a refusal leaves both as they were.
bool bind(Context& c, const Target& t) {
  if (!size_ok(c.target, t.width, t.height)) return false;
  std::string why;
  if (!binding().backend.make_current(c.handle, t.width, t.height, why))
    return fail(name_of(c.target) + ": " + why);
  c.width = t.width;
  c.height = t.height;
  binding().current = &c;
  return true;
}

// The kit's OpenGL runs in one thread: while contexts exist, a call of
// another thread finds none of them (OpenGL's current context is a
// thread's own) and is refused.
bool own_thread() {
  Binding& b = binding();
  // With no contexts left, whichever thread calls next becomes the owner, so the binding can move
  // to another thread once everything is released.
  if (b.contexts.empty()) b.owner = std::this_thread::get_id();
  if (b.owner == std::this_thread::get_id()) return true;
  return fail("the kit's OpenGL contexts belong to another thread");
}

Context* current_or_error() {
  if (!own_thread()) return nullptr;
  Context* c = binding().current;
  if (c == nullptr) fail("no OpenGL context is current");
  return c;
}

// The current context's back buffer, BGRA rows from the top.
bool read_back(Context& c, std::vector<std::uint8_t>& bgra) {
  // The factors are widened before multiplying so that the product is not computed in int. A 100 x
  // 50 buffer takes 20000 bytes, in rows of 400 without padding; show and picture_of rely on that
  // tight layout.
  bgra.assign(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 4, 0);
  std::string why;
  if (!binding().backend.read_pixels(c.handle, bgra.data(), static_cast<std::size_t>(c.width) * 4, why))
    return fail(name_of(c.target) + ": " + why);
  return true;
}

images::Image picture_of(const std::vector<std::uint8_t>& bgra, int width, int height) {
  images::Image im;
  im.width = width;
  im.height = height;
  im.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  // Turns the byte order round and drops alpha: the bytes 10, 20, 30, 255 become the RGB triple
  // 30, 20, 10.
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height); i < n; ++i) {
    im.rgb[3 * i] = bgra[4 * i + 2];
    im.rgb[3 * i + 1] = bgra[4 * i + 1];
    im.rgb[3 * i + 2] = bgra[4 * i];
  }
  return im;
}

// The picture onto the target's surface (its top-left part, or all of it
// when the sizes agree) and into its display list; with `to_page`, onto an
// open hard copy's page as well.
void show(const std::vector<std::uint8_t>& bgra, int width, int height, Target& t, bool to_page) {
  cairo_surface_t* s = t.surface.get();
  // cairo needs a flush before its pixels are touched directly and a mark_dirty afterwards;
  // without them pending drawing or cached copies could disagree with the bytes written here.
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // The target may have been resized since the last bind. With a buffer 200 pixels wide and a
  // target of 150, each row copies 600 bytes while the source still advances by 800.
  const int w = std::min(width, t.width), h = std::min(height, t.height);
  for (int j = 0; j < h; ++j) {
    unsigned char* row = d + static_cast<std::ptrdiff_t>(j) * stride;
    std::memcpy(row, bgra.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width) * 4,
                static_cast<std::size_t>(w) * 4);
    for (int i = 0; i < w; ++i) row[4 * i + 3] = 0xFF;  // the kit's surfaces are opaque
  }
  cairo_surface_mark_dirty(s);
  auto picture = std::make_shared<const images::Image>(picture_of(bgra, width, height));
  guikit::Draw_Item it;
  it.kind = guikit::Item_Kind::Picture;
  it.points = {{0, 0}, {static_cast<double>(width), static_cast<double>(height)}};
  it.picture = picture;
  // The new picture replaces the whole list, so repeated swaps do not pile up pictures. The hard
  // copy's page list below is appended to instead.
  t.list.clear();
  t.list.push_back(it);
  auto& hc = guikit::detail::kit().hardcopy;
  if (to_page && hc.open) {
    Target& page = hc.page;
    it.points = {{0, 0}, {static_cast<double>(page.width), static_cast<double>(page.height)}};
    cairo_t* cr = cairo_create(page.surface.get());
    // Stretches each axis separately to fill the page: a 300 x 200 picture on a 1200 x 1000 page
    // is scaled by 4 across and 5 down.
    cairo_scale(cr, static_cast<double>(page.width) / width, static_cast<double>(page.height) / height);
    // This surface borrows the bytes of bgra without copying them, so it is destroyed before the
    // function returns. RGB24 makes cairo ignore the fourth byte, whatever alpha was read back.
    cairo_surface_t* src = cairo_image_surface_create_for_data(const_cast<unsigned char*>(bgra.data()),
                                                               CAIRO_FORMAT_RGB24, width, height, width * 4);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(src);
    cairo_destroy(cr);
    page.list.push_back(std::move(it));
  }
}

bool show_current() {
  Context* c = current_or_error();
  if (c == nullptr) return false;
  Target* t = target_of(*c);
  if (t == nullptr) {
    // Copied before drop and fail, because fail sets the error state anew and the reason would be
    // lost.
    const std::string why = guikit::error_message();
    drop(c);
    return fail("the target of the current OpenGL context is gone: " + why);
  }
  std::vector<std::uint8_t> bgra;
  if (!read_back(*c, bgra)) return false;
  // Runs before the bind below, which may make the back buffer anew at another size and lose the
  // picture.
  show(bgra, c->width, c->height, *t, true);
  binding().backend.present(c->handle);
  // The buffer follows the target.
  if (t->width != c->width || t->height != c->height) return bind(*c, *t);
  return true;
}

// Leaves the current context before destroying any, as the backend requires. It also serves as the
// kit's reset hook, so it must cope with an empty list, where it does nothing.
void release_everything() {
  Binding& b = binding();
  if (b.current != nullptr) b.backend.release_current();
  b.current = nullptr;
  for (auto& c : b.contexts) b.backend.destroy(c->handle);
  b.contexts.clear();
}

}  // namespace

const Gl_Backend& gl_backend() { return binding().backend; }

void install_gl_backend(const Gl_Backend& backend) {
  // Must come before the assignment: the handles have to be destroyed by the backend that created
  // them.
  release_everything();
  binding().backend = backend;
}

bool attach_gl(const Target_Ref& target, bool double_buffer) {
  Binding& b = binding();
  // The hook is registered once, at the first attach, even if that attach is then refused.
  if (!b.hooked) {
    guikit::detail::on_reset(release_everything);
    b.hooked = true;
  }
  if (!own_thread()) return false;
  Target* t = guikit::detail::find_target(target);
  if (t == nullptr) return fail("no OpenGL context for " + name_of(target) + ": " + guikit::error_message());
  // The old context goes before the new one is tried, so an attach refused after this point leaves
  // the target without a context.
  if (Context* old = find_context(target)) drop(old);
  if (!size_ok(target, t->width, t->height)) return false;
  std::string why;
  void* handle = b.backend.create(target, double_buffer, why);
  if (handle == nullptr) return fail(name_of(target) + ": " + why);
  auto c = std::make_unique<Context>();
  c->target = target;
  c->handle = handle;
  c->double_buffer = double_buffer;
  // The plain pointer stays valid after the move, since only the ownership passes to the vector.
  Context* raw = c.get();
  b.contexts.push_back(std::move(c));
  if (!bind(*raw, *t)) {
    // Saved across drop, then set again as the final error.
    const std::string reason = guikit::error_message();
    drop(raw);
    return fail(reason);
  }
  return true;
}

bool select_gl(const Target_Ref& target) {
  if (!own_thread()) return false;
  Context* c = find_context(target);
  if (c == nullptr) return fail(name_of(target) + " has no OpenGL context");
  Target* t = target_of(*c);
  if (t == nullptr) {
    const std::string why = guikit::error_message();
    drop(c);
    return fail(name_of(target) + " is gone: " + why);
  }
  // Binds even when the context is already current; this is how a resized target gets a back
  // buffer of its new size.
  return bind(*c, *t);
}

// Sets no error when it returns false and leaves the argument untouched, so callers such as
// draw_gl_text report their own message.
bool current_gl(Target_Ref& target) {
  if (!binding().contexts.empty() && binding().owner != std::this_thread::get_id()) return false;
  if (binding().current == nullptr) return false;
  target = binding().current->target;
  return true;
}

bool gl_size(int& width, int& height) {
  Context* c = current_or_error();
  if (c == nullptr) return false;
  Target* t = target_of(*c);
  if (t == nullptr) return false;
  // Taken from the target, not from the back buffer; after a resize the two differ until the next
  // select or swap.
  width = t->width;
  height = t->height;
  return true;
}

bool swap_gl_buffers() {
  Context* c = current_or_error();
  if (c == nullptr) return false;
  if (!c->double_buffer) return fail(name_of(c->target) + ": a single-buffered context has no buffers to swap");
  return show_current();
}

bool flush_gl() {
  Context* c = current_or_error();
  if (c == nullptr) return false;
  if (c->double_buffer) {
    glFlush();
    return true;
  }
  return show_current();
}

bool read_gl_picture(images::Image& picture) {
  Context* c = current_or_error();
  if (c == nullptr) return false;
  std::vector<std::uint8_t> bgra;
  // A failed read returns before the caller's picture is touched.
  if (!read_back(*c, bgra)) return false;
  picture = picture_of(bgra, c->width, c->height);
  return true;
}

bool read_gl_bitmap(int& bitmap) {
  Context* c = current_or_error();
  if (c == nullptr) return false;
  std::vector<std::uint8_t> bgra;
  if (!read_back(*c, bgra)) return false;
  // The pixels are read first, so a failed read leaves no unused bitmap behind.
  const int h = guikit::create_bitmap(c->width, c->height);
  if (h == guikit::No_Bitmap) return false;
  // Passing false keeps this copy off the page of an open hard copy.
  show(bgra, c->width, c->height, guikit::detail::kit().bitmaps[h].target, false);
  bitmap = h;
  return true;
}

bool release_gl() {
  Context* c = current_or_error();
  if (c == nullptr) return false;
  drop(c);
  return true;
}

bool release_gl(const Target_Ref& target) {
  if (!own_thread()) return false;
  // Dropping a context other than the current one leaves the current one in place.
  if (Context* c = find_context(target)) drop(c);
  return true;
}

void release_all_gl() { release_everything(); }

int gl_context_count() { return static_cast<int>(binding().contexts.size()); }

}  // namespace guikit_gl
