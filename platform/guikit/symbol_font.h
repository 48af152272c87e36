// The Symbol font: texts written in the Symbol encoding ("a" for alpha,
// "D" for Delta, byte 0xB0 for the degree sign, 0xB1 for plus-minus) turned
// into the Unicode letters and signs that DejaVu Sans shows.
// Uses: text_encoding.h.
#pragma once
#include <string>
#include <string_view>

namespace qv::guikit {

// Each character of the text (UTF-8, else Latin-1) is looked up by its code
// 32 to 255; characters beyond 255 and codes the encoding leaves empty
// stay as they are. The result is UTF-8.
std::string symbol_text(std::string_view text);

}  // namespace guikit
