// Message boxes and file choosers.
// Uses: kit_types.h, kit_error.h.
#pragma once
#include <functional>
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

// The question before a program replaces the file `file`: "<file> already
// exists. Do you want to replace it?" in a box titled `title`, Yes and No,
// No the default. True on Yes.
bool ask_replace_file(std::string_view file, std::string_view title);

// A save chooser for a program that writes, for the name the user chose,
// the file `target_of` makes of it (the chosen name with the extension of
// the program's kind of file). The chooser asks itself before it replaces
// the file it was given; a file of another name that the choice would
// replace is asked about here, by its name ("<file> already exists. Do you
// want to replace it?" under `title`, No the default), and No shows the
// chooser again with the chosen name offered. True with the chosen name and
// the file to write; false when the chooser is cancelled, or when
// `target_of` refuses the name (it gives "" after its own message).
bool choose_save_file(int flags, std::string_view filter, std::string_view title, std::string_view initial,
                      const std::function<std::string(const std::string&)>& target_of, std::string& chosen,
                      std::string& target);

// Checks a chooser filter.
bool filter_is_valid(std::string_view filter);

}  // namespace guikit
