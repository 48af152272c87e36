// What the readers of code lines share: the instruction a line holds and the
// words of an EQUAL line.
// Uses: the text module, this module's error state.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::refinement_codes {

// The words of an EQUAL line, at most Max_Equal_Words of them.
constexpr int Max_Equal_Words = 30;
using Equal_Words = std::array<runtime::Fixed_Text<20>, Max_Equal_Words + 1>;

// One line of instructions: left-adjusted, `width` characters, blanked from
// its first "!"; `key` its first `key_length` characters in lower case.
// False for a blank or comment line, which holds none.
bool Code_Instruction(std::string_view raw, std::size_t width, std::size_t key_length, std::string& line,
                      std::string& key);

// The words of an EQUAL line (after its key). False, with the error set, for
// more than Max_Equal_Words words ("Too many words in ") or fewer than two
// ("EQUAL keyword needs two labels: ").
bool Split_Equal_Words(std::string_view line, Equal_Words& words, int& nw);

}  // namespace qv::refinement_codes
