// The kit's error state: one code and one message for the whole kit, set by
// any call that fails and kept until cleared, so that a caller may test it
// after a series of calls.
// Uses: nothing beyond the standard library.
#pragma once
#include <string>
#include <string_view>

namespace qv::guikit {

// Error codes. 13 is the code of a command that failed to start.
constexpr int Error_None = 0;
constexpr int Error_Bad_Window = 1;       // unknown or closed window or pane
constexpr int Error_Bad_Dialog = 2;       // unknown, unloaded or unselected dialog
constexpr int Error_Bad_Field = 3;        // unknown field, or a field of another kind
constexpr int Error_Bad_Number = 4;       // empty or malformed number in a field
constexpr int Error_Bad_Bitmap = 5;       // unknown or destroyed bitmap
constexpr int Error_Bad_Units = 6;        // degenerate or logarithmic-at-zero units
constexpr int Error_Bad_Filter = 7;       // chooser filter not "description|patterns|" pairs
constexpr int Error_Bad_Menu = 8;         // unknown menu or command
constexpr int Error_Bad_Argument = 9;     // a value outside what the call accepts
constexpr int Error_File = 10;            // a file could not be read or written
constexpr int Error_Command_Failed = 13;  // a command that failed to start
constexpr int Error_OpenGL = 14;          // no current OpenGL context, or one refused (platform/guikit_gl)

// What the last failed numeric read of a field or grid cell found: the
// dialog, the field (or grid), the cell (columns and rows from 1; 0 for a
// plain field) and the text it held. Cleared with the error state.
struct Input_Error {
  int dialog = 0;
  int field = 0;
  int column = 0;
  int row = 0;
  std::string text;
};

struct Kit_Error_State {
  int code = Error_None;
  std::string message;
  Input_Error input;  // set with Error_Bad_Number by the numeric reads
};

int error_code();                 // Error_None when clear
const std::string& error_message();
bool error_set();
void clear_error();
// Sets the state; a later error replaces an earlier one (and its input-error
// record).
void set_error(int code, std::string_view message);
// The input-error record of the state (all zero unless the last error was a
// failed numeric read).
const Input_Error& input_error();

}  // namespace guikit
