// Splitting a command text (from a settings file) into an argument vector.
// Uses: nothing beyond the standard library.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::os {

// Tokens are separated by runs of blanks (spaces or tabs). A double quote
// starts or ends a quoted run, inside which blanks are part of the token; the
// quotes themselves are dropped, and a quote left open runs to the end of the
// text. Nothing else is special: `prog out "x y" a;b $(touch pwned)` gives
// {prog, out, x y, a;b, $(touch, pwned)}. `""` alone gives an empty token.
std::vector<std::string> split_command_text(std::string_view text);

}  // namespace os
