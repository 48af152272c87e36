// The mouse cursor's shape.
#include "platform/guikit/cursor.h"

#include "platform/guikit/controls_internal.h"

namespace qv::guikit {

using namespace detail;

// `shape` is written on each path, so a caller that ignores the result still has a usable shape.
// Codes 2, 4 and 5 fall to the default.
bool cursor_from_code(int code, Cursor_Shape& shape) {
  switch (code) {
    case 0: shape = Cursor_Shape::Arrow; return true;
    case 1: shape = Cursor_Shape::Busy; return true;
    case 3: shape = Cursor_Shape::Crosshair; return true;
    case 6: shape = Cursor_Shape::Move; return true;
    default: shape = Cursor_Shape::Arrow; return false;
  }
}

const char* cursor_name(Cursor_Shape shape) {
  switch (shape) {
    case Cursor_Shape::Arrow: return "arrow";
    case Cursor_Shape::Busy: return "busy";
    case Cursor_Shape::Crosshair: return "crosshair";
    case Cursor_Shape::Move: return "move";
  }
  return "?";
}

// The transcript gets a line for a change of shape only. The stored shape starts at 0, the arrow,
// so setting the arrow first writes nothing.
void set_cursor(Cursor_Shape shape) {
  if (static_cast<int>(shape) == kit().ext.cursor) return;
  kit().ext.cursor = static_cast<int>(shape);
  add_transcript(std::string("cursor ") + cursor_name(shape));
}

Cursor_Shape cursor() { return static_cast<Cursor_Shape>(kit().ext.cursor); }

}  // namespace guikit
