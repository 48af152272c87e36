// What the Patterns and Phases dialogs share: the message loop's next
// message, field states from a flag, the yellow of counting spinners, the
// one-digit numbers of titles, and the reading of cells that tells an empty
// or unreadable cell from a number.
// Uses: the kit, the shell's state (the last message).
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/guikit/kit_types.h"

namespace qv::editor_pattern_phase_dialogs::detail {

constexpr int Yellow = 255 + 256 * 255;

// The next message of the kit, kept as the shell's last message.
guikit::Message next();
guikit::Field_State state(bool on);
// Sets the state of each field of the current dialog.
void set_states(std::initializer_list<int> fields, bool on);
// A number 0 to 9 as one digit, "*" otherwise (the "(i1)" of the titles).
std::string digit(int n);
// "Pattern" + blank + p as one digit.
std::string pattern_tag(int p);
// Whether `window` is `dialog` or one of its tab pages.
bool in_dialog(int window, int dialog, std::initializer_list<int> pages = {});
// A real or text cell of a grid of the current dialog read as a number: false
// for an empty cell or one that holds no number (the kit's input-error state
// is then set for an unreadable one), the value left as it was.
bool read_real_cell(int grid, int column, int row, double& value);
// True when the grid cell is blank.
bool cell_empty(int grid, int column, int row);
// The text with the blanks before and after it removed.
std::string trimmed(std::string_view s);

}  // namespace qv::editor_pattern_phase_dialogs::detail
