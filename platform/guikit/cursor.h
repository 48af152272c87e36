// The mouse cursor's shape.
// Uses: nothing beyond the standard library.
#pragma once

namespace qv::guikit {

// The shapes, with the codes that callers pass.
enum class Cursor_Shape { Arrow = 0, Busy = 1, Crosshair = 3, Move = 6 };

// An unknown code gives the arrow and returns false.
bool cursor_from_code(int code, Cursor_Shape& shape);
const char* cursor_name(Cursor_Shape shape);  // "arrow", "busy", "crosshair", "move"

void set_cursor(Cursor_Shape shape);
Cursor_Shape cursor();

}  // namespace guikit
