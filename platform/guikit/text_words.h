// Words of one line of the kit's text forms (resource files and scripts):
// blank-separated words and double-quoted texts, '#' to the end of the line
// a comment, \" and \\ inside a quoted text for a quote and a backslash.
// Uses: nothing beyond the standard library.
//
// Internal to the kit, its session and its OpenGL side (the .w3d reader):
// not part of the chief header.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::guikit {

struct Token {
  std::string text;     // without the quotes, escapes undone
  bool quoted = false;  // "40001" is a text, 40001 a number
};

// Splits `line` (no '\n') into `out`, which it clears first. Strict (resource
// files): a backslash before anything but '"' or '\\' is an error, and '#'
// ends a word as it ends the line: `item 40001#note` is "item", "40001".
// Lenient (scripts): such a backslash stays as written ("C:\data" keeps its
// backslash), and '#' starts a comment only where a word could start.
// On failure returns false with `why` "quoted text not closed" or "bad
// escape in a quoted text (only \" and \\)".
bool split_words(std::string_view line, bool strict, std::vector<Token>& out, std::string& why);

// An unquoted whole-word integer with an optional sign ("+5", "-3"); false,
// `v` unspecified, for anything else or a value outside int.
bool int_of(const Token& t, int& v);

// An unquoted whole-word finite number ("0.5", "+1e3", "-2"); false, `v`
// unspecified, for anything else, an infinity or a NaN.
bool real_of(const Token& t, double& v);

// A text as a quoted word that split_words reads back as that text: '"' and
// '\\' escaped, nothing else changed. With `line_ends`, a newline and a
// carriage return are written \n and \r as well, for one-line reports (the
// transcript); such a word no longer reads back as the same text.
std::string quoted_word(std::string_view text, bool line_ends = false);

// The shortest text that reads back as the same double ("0.5", "1e+20").
std::string real_text(double v);

}  // namespace guikit
