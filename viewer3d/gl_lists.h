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
// Called inside a list that will hold few commands (under 24 called
// spheres): makes it long enough for Mesa to keep it in a block of its own.
// Mesa stores every list shorter than one block (256 words) in a single
// shared store whose upkeep grows with the number of such lists: compiling
// 10000 two-sphere lists costs 3.8 us a list against 0.35 us for 10, and a
// list deleted and compiled again costs more still. The padding is 15
// multiplications by the identity matrix, which leave every matrix exactly
// as it was (a finite m * 1 + 0 is m), so the pictures do not change.
void Pad_Short_List();
constexpr int Short_List_Spheres = 24;
void Delete_List(unsigned id);
// Lists compiled since the program started.
std::int64_t List_Compile_Count();

}  // namespace qv::viewer3d
