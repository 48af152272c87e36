// Texts on their way to cairo, which takes UTF-8 only.
// Uses: nothing beyond the standard library.
#pragma once
#include <string>
#include <string_view>

namespace qv::guikit {

// A valid UTF-8 text is returned as it is; any other is taken as Latin-1
// (the files of the suite are written in it) and converted.
std::string utf8_text(std::string_view text);

}  // namespace guikit
