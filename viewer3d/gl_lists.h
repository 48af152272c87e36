// The OpenGL side shared by the drawing files: whether a context is current
// (without one nothing is compiled or drawn, and the lists that wait are
// compiled at the next frame), display-list identifiers, and the count of
// lists compiled, which shows that a redraw compiles nothing.
// Uses: platform/guikit_gl (the current context).
#pragma once
#include <cstdint>

namespace qv::viewer3d {

// True when an OpenGL context is current on this thread.
bool GL_Ready();
// A new display-list identifier, 0 without a context.
unsigned New_List_Id();
// Starts compiling list `id` (counted); false (nothing started) for id 0 or
// without a context.
bool Begin_List(unsigned id);
void End_List();
void Delete_List(unsigned id);
// Lists compiled since the program started.
std::int64_t List_Compile_Count();

}  // namespace qv::viewer3d
