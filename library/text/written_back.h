// Whether a program's writer gives a file's text back whole: the test of a
// job file that a program may save in place, since it would lose nothing
// of it.
#pragma once
#include <string>       // for std::string
#include <string_view>  // for std::string_view
#include <vector>       // for std::vector

namespace qv::text {
// A line's words as lines are compared here: upper-cased, a number as its
// value ("5.64" and "5.6400" alike), one blank after each; "" for a blank
// line.
std::string Line_Words_Key(std::string_view line);

// True when each line of `text` (blank ones aside) is one of `written`,
// each written line standing for one line of the text: a line the writer
// would drop or change (a comment, another program's keyword, further
// columns, a figure past the decimals written) makes it false.
bool Written_Back_Whole(std::string_view text, const std::vector<std::string>& written);
}  // namespace qv::text
