// Message boxes and file choosers.
// Uses: kit_types.h, kit_error.h.
#pragma once
#include <string>
#include <string_view>

#include "platform/guikit/kit_types.h"

namespace qv::guikit {

// Shows a modal message box; the title is cut at 80 characters, the text is
// shown whole. The answer is then read with message_box_answer().
void message_box(Box_Buttons buttons, Box_Icon icon, int default_button, std::string_view text,
                 std::string_view title);
// 1 for Yes or OK, 2 for No; 0 before any box.
int message_box_answer();

// A file chooser. `filter` is a list of "description|patterns|" pairs
// ("PCR files|*.pcr;*.new|"); a filter of another shape sets
// Error_Bad_Filter and the chooser offers all files. Returns true with the
// chosen path (taken literally, blanks and all), or false when cancelled.
// With Chooser_Change_Directory the working directory becomes the chosen
// file's folder.
bool choose_file(Chooser_Mode mode, int flags, std::string_view filter, std::string_view title,
                 std::string_view initial, std::string& path);

// Checks a chooser filter.
bool filter_is_valid(std::string_view filter);

}  // namespace guikit
