// The kit's OpenGL binding: a context attached to a window pane, a dialog
// field or an off-screen bitmap of the kit, made current, its back buffer
// swapped onto the target, and released. One thread: while contexts exist,
// the calls of any other thread are refused (Error_OpenGL); one context
// a target; at most one context current.
// Uses: the kit's targets (platform/guikit graphics.h) and error state;
// gl_backend.h.
//
// A context draws into a back buffer of the target's pixel size. The size
// follows the target: when the window is resized (or the field registered
// anew) the next select_gl or swap makes the buffer anew at the new size.
// swap_gl_buffers copies the picture onto the target, where the kit's
// snapshot and image writers find it (write_png, write_image_file; the
// target's display list then holds the picture, so that SVG and PDF
// snapshots show it as a raster). While a hard copy is open the picture
// also goes onto its page, scaled to the page.
//
// Every call that needs a current context and finds none, or whose target
// is gone, sets the kit's error state (Error_OpenGL; the target's own code
// when it is gone) and does nothing. Direct OpenGL calls without a current
// context draw nothing.
#pragma once
#include "platform/guikit/graphics.h"
#include "platform/images/image.h"

namespace qv::guikit_gl {

// Attaches a new context to the target and makes it current; a context the
// target had is released first. Refused (Error_OpenGL with the reason) when
// the target does not exist, is below 1 or above the backend's maximum
// size a side, or the backend makes no context. A dialog field must have
// been registered as a drawing field (guikit::register_drawing_field),
// which gives its size.
bool attach_gl(const guikit::Target_Ref& target, bool double_buffer = true);
// Makes the target's context current (its back buffer follows the
// target's size).
bool select_gl(const guikit::Target_Ref& target);
// The target of the current context; false when none is current.
bool current_gl(guikit::Target_Ref& target);
// The pixel size of the current context's target, as the viewport wants it.
bool gl_size(int& width, int& height);
// The current context's back buffer onto its target (a double-buffered
// context); then the buffer follows the target's size.
bool swap_gl_buffers();
// A single-buffered context shows what it drew so far on its target; a
// double-buffered one only flushes.
bool flush_gl();
// The current context's back buffer as it is now, as a picture or as a new
// kit bitmap of its size.
bool read_gl_picture(images::Image& picture);
bool read_gl_bitmap(int& bitmap);
// Releases the current context (nothing current afterwards), or the
// context of a target; releasing a target without one does nothing.
bool release_gl();
bool release_gl(const guikit::Target_Ref& target);
// Releases every context (the kit does it when it is reset).
void release_all_gl();
// How many contexts exist (for tests).
int gl_context_count();

}  // namespace guikit_gl
