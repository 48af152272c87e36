// The OSMesa backend.
#include "platform/guikit_gl/offscreen.h"

#include <GL/osmesa.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace qv::guikit_gl {

namespace {

// Draws OpenGL into ordinary memory, one buffer per context, and offers this through a table of
// functions. A context starts without a picture: make_current sizes its buffer and binds it,
// drawing fills it, and read_pixels copies it out. Contexts share display lists through one root,
// so a list compiled in one can be called in another.
struct Offscreen_Context {
  OSMesaContext context = nullptr;
  std::vector<std::uint8_t> buffer;  // BGRA, rows from the top
  int width = 0;
  int height = 0;
};

// The context every other shares its objects with: made with the first,
// never current, destroyed at exit.
OSMesaContext share_root = nullptr;

void destroy_root() {
  if (share_root != nullptr) OSMesaDestroyContext(share_root);
  share_root = nullptr;
}

OSMesaContext new_context(OSMesaContext share) {
  // Name and value pairs, ended by a single 0.
  const int attributes[] = {OSMESA_FORMAT, OSMESA_BGRA,
                            OSMESA_DEPTH_BITS, 24,
                            OSMESA_STENCIL_BITS, 8,
                            OSMESA_PROFILE, OSMESA_COMPAT_PROFILE,
                            OSMESA_CONTEXT_MAJOR_VERSION, 2,
                            OSMESA_CONTEXT_MINOR_VERSION, 1,
                            0};
  return OSMesaCreateContextAttribs(attributes, share);
}

void* create(const guikit::Target_Ref&, bool, std::string& why) {
  if (share_root == nullptr) {
    share_root = new_context(nullptr);
    if (share_root == nullptr) {
      why = "Mesa made no OpenGL 2.1 compatibility context";
      return nullptr;
    }
    // Reached once, after the root exists; a failed attempt leaves it null, so the next create
    // tries again.
    std::atexit(destroy_root);
  }
  auto* c = new Offscreen_Context;
  c->context = new_context(share_root);
  if (c->context == nullptr) {
    delete c;
    why = "Mesa made no OpenGL 2.1 compatibility context";
    return nullptr;
  }
  return c;
}

bool make_current(void* context, int width, int height, std::string& why) {
  auto* c = static_cast<Offscreen_Context*>(context);
  // Checked before the buffer is sized: the largest picture takes 8192 x 8192 x 4 bytes, 256 MB.
  if (width < 1 || height < 1 || width > Max_Offscreen_Size || height > Max_Offscreen_Size) {
    why = "an OpenGL picture of " + std::to_string(width) + " x " + std::to_string(height) +
          " pixels: each side must be 1 to " + std::to_string(Max_Offscreen_Size);
    return false;
  }
  // An unchanged size keeps the buffer and its pixels. A new one zeroes it and may move it, so
  // Mesa must be given the address again below.
  if (width != c->width || height != c->height) {
    c->buffer.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    c->width = width;
    c->height = height;
  }
  if (!OSMesaMakeCurrent(c->context, c->buffer.data(), GL_UNSIGNED_BYTE, width, height)) {
    why = "Mesa refused a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return false;
  }
  // Applies to the current context, hence after the call above.
  OSMesaPixelStore(OSMESA_Y_UP, 0);  // row 0 is the top row, as in the kit's surfaces
  return true;
}

void release_current() { OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0); }

bool read_pixels(void* context, std::uint8_t* bgra, std::size_t stride, std::string& why) {
  auto* c = static_cast<Offscreen_Context*>(context);
  if (c->buffer.empty()) {
    why = "the context has no picture";
    return false;
  }
  // Completes drawing still queued in the current context, so this context must be the current
  // one.
  glFinish();
  // Buffer rows are packed, 2400 bytes for 600 pixels, while the caller's stride may be longer;
  // hence the copy row by row.
  const std::size_t row = static_cast<std::size_t>(c->width) * 4;
  for (int j = 0; j < c->height; ++j)
    std::memcpy(bgra + static_cast<std::size_t>(j) * stride, c->buffer.data() + static_cast<std::size_t>(j) * row, row);
  return true;
}

// Nothing to show: the picture leaves through read_pixels.
void present(void*) {}

void destroy(void* context) {
  auto* c = static_cast<Offscreen_Context*>(context);
  if (c == nullptr) return;
  // The context goes before the buffer it draws into.
  OSMesaDestroyContext(c->context);
  delete c;
}

constexpr Gl_Backend table{"Mesa OSMesa (off screen)", Max_Offscreen_Size, create, make_current, release_current,
                           read_pixels, present, destroy};

}  // namespace

const Gl_Backend& offscreen_backend() { return table; }

}  // namespace guikit_gl

#if defined(__SANITIZE_ADDRESS__)
// Mesa keeps some allocations of its shared state until the process ends
// and never frees them; the leak checker is told so, and only of Mesa's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\nleak:libLLVM\n"; }
// Keeps the leak checker from listing the suppressions it matched.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
