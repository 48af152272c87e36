/*
 * Issues the OpenGL display-list calls, checking for a current context before it creates, starts
 * or deletes a list, and keeps a per-thread count of the lists started.
 */
#include "viewer3d/gl_lists.h"

#include <GL/gl.h>

#include "platform/guikit/graphics.h"
#include "platform/guikit_gl/gl_binding.h"

namespace qv::viewer3d {

namespace {
thread_local std::int64_t compiles = 0;
}

bool GL_Ready() {
  guikit::Target_Ref t;
  return guikit_gl::current_gl(t);
}

unsigned New_List_Id() { return GL_Ready() ? glGenLists(1) : 0; }

bool Begin_List(unsigned id) {
  if (id == 0 || !GL_Ready()) return false;
  ++compiles;
  glNewList(id, GL_COMPILE);
  return true;
}

// Checks no context itself, so call it only after Begin_List has returned true.
void End_List() { glEndList(); }

void Pad_Short_List() {
  static const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 15; ++k) glMultMatrixf(identity);
}

void Delete_List(unsigned id) {
  if (id != 0 && GL_Ready()) glDeleteLists(id, 1);
}

std::int64_t List_Compile_Count() { return compiles; }

}  // namespace qv::viewer3d
