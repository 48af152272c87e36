// The kit's OpenGL on screen: the backend of gl_backend.h that a program
// gets when it links this library and starts the Qt backend. Every context
// is a Qt OpenGL context of the compatibility profile (OpenGL 2.1 or later,
// 24-bit depth, 8-bit stencil), all of one share group, drawing into a
// frame-buffer object of the target's size on an off-screen surface of
// their own; so window panes, dialog fields and bitmaps are all served by
// the one OpenGL library of the process (gl_backend.h). A pane or a field
// shows what was swapped in a Qt OpenGL widget laid over it, which follows
// its size and lets the mouse through to the pane; a bitmap has no widget.
// The binding puts every swapped picture onto the target's surface as with
// the off-screen backend, so snapshots and image files are the same.
// Uses: the kit's OpenGL binding (platform/guikit_gl) and its Qt backend
// (platform/guikit_qt); Qt's OpenGL widgets.
//
// Qt paints its OpenGL widgets with contexts of its own; after Qt has
// processed events the kit's current context is made current again, so a
// program that draws across a wait draws where it did before.
//
// Programs reach for the framebuffer of their context by the default
// binding; a program that binds frame-buffer objects of its own must bind
// the context's again (gl_framebuffer) before swapping.
#pragma once
#include "platform/guikit/graphics.h"
#include "platform/guikit_gl/gl_backend.h"

class QWidget;

namespace qv::guikit_qt_gl {

const guikit_gl::Gl_Backend& qt_gl_backend();

// The OpenGL widget showing the target's context; nullptr when it has none
// (a bitmap, no context, or nothing swapped yet).
QWidget* gl_view_widget(const guikit::Target_Ref& target);
// The frame-buffer object the current context draws into (0 when none).
unsigned gl_framebuffer();

}  // namespace qv::guikit_qt_gl
