// The generic-graphics window of keyword data files and sequential
// summaries, with its own message loop.
// Uses: the library's message boxes.
//
// Not built yet: it shows the error box "Generic_Graphics_Main is not built
// yet" and returns.
#pragma once
#include <optional>
#include <string_view>

namespace qv::generic_graphics {

// With the argument present: the view of the sequential refinements' result.
void Generic_Graphics_Main(std::optional<std::string_view> sequential = std::nullopt);

}  // namespace qv::generic_graphics
