// What renders the OpenGL pictures of the kit: a table of functions behind
// the binding of gl_binding.h. The off-screen backend (offscreen.h, Mesa's
// OSMesa) is installed from the start; an on-screen backend (a Qt OpenGL
// widget with a compatibility-profile context) installs its own table in
// its place before the program attaches its first context.
// Uses: the kit's targets (platform/guikit graphics.h).
//
// The binding keeps the contexts, their targets and the current one, and
// checks every call before it reaches the backend: a backend is called
// only with its own contexts, make_current only with a target that exists,
// read_pixels and present only on the current context. What the binding
// does with the picture is the same for every backend: at a swap (or the
// flush of a single-buffered context) it reads the back buffer through
// read_pixels, puts it onto the target's surface and display list (where
// the kit's snapshots and image writers find it), then calls present.
//
// Every context of a backend shares its display lists, textures and
// programs with the others, so that a program may release the context of a
// window, draw into a bitmap and attach the window again without compiling
// its lists anew. The GL entry points the programs call come with one
// library a process: OSMesa's with the off-screen backend, glvnd's
// libOpenGL with an on-screen one, which therefore serves every kind of
// target, bitmaps and dialog fields too (a bitmap through a frame-buffer
// object of an off-screen surface).
//
// This table is the interface the on-screen side fills in; its members and
// their contracts stay as they are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/guikit/graphics.h"

namespace qv::guikit_gl {

struct Gl_Backend {
  const char* name;
  // The largest width or height of a picture.
  int max_size;
  // A new compatibility-profile context (OpenGL 2.1 or later) with a
  // 24-bit depth buffer for `target` (a window pane, a dialog field or a
  // bitmap; an on-screen backend places its widget there); nullptr with
  // the reason in `why` when refused.
  void* (*create)(const guikit::Target_Ref& target, bool double_buffer, std::string& why);
  // Makes `context` current on a back buffer of width x height pixels
  // (kept while the size stays, made anew when it changes); false with the
  // reason when refused (a size below 1 or above max_size, no memory).
  bool (*make_current)(void* context, int width, int height, std::string& why);
  // Leaves no context current.
  void (*release_current)();
  // Finishes the current context's drawing and copies its back buffer,
  // `height` rows from the top of `width` pixels, 4 bytes each in the order
  // blue, green, red, alpha, `stride` bytes a row (cairo's ARGB32 layout on
  // a little-endian machine).
  bool (*read_pixels)(void* context, std::uint8_t* bgra, std::size_t stride, std::string& why);
  // Shows the back buffer where the context lives (on screen); off screen
  // there is nothing to show.
  void (*present)(void* context);
  // Destroys a context that is not current.
  void (*destroy)(void* context);
};

// The backend in use: the off-screen one unless another was installed.
const Gl_Backend& gl_backend();
// Installs `backend`; every context of the one before is released first
// (release_all_gl), the program's display lists with them.
void install_gl_backend(const Gl_Backend& backend);

}  // namespace guikit_gl
