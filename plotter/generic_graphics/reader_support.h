// What the two readers of the generic-graphics window share: the error box
// with the place of the fault, the loading of a file's lines, and the
// extension rule of the window.
// Uses: the library's line reading and message boxes.
#pragma once
#include <string>
#include <string_view>

namespace qv::generic_graphics::detail {

// The message, then (on a second line) "<path>: line <n>: <field>" as far
// as they are known, in the error box; error becomes 1.
void fail(std::string_view message, std::string_view path, int line, std::string_view field, int& error);
// The lines of the file into Generic_Reader, cut at 132 characters. False
// when the file is missing or has no line.
bool load_lines(std::string_view path);
// The four characters from the last "." of the path, lower case ("" when
// it has none).
std::string extension_of(std::string_view path);

}  // namespace qv::generic_graphics::detail
