// Digit codes of atom labels: whether a label carries no number (a free
// atom of a rigid-body phase) and whether the number after its element
// symbol is 1 (the first atom of a group). "C1", "Fe1", "C01" and "C 1" are
// group heads; "C2", "C10" and "O1A" group members; "O", "Fe" and "C0" free.
#pragma once
#include <string_view>

namespace qv::pcr_rules {

// True when no character up to the last non-blank one is a digit 1-9 (the
// digit 0 does not count; a blank text gives true).
bool Is_Zero_Code(std::string_view text);

// True when the number that starts at character 2, or else at character 3
// (whichever is a digit 1-9), reads free-form as the integer 1: "C1 head"
// gives true (the read stops at the blank), "O1A" false (no integer).
bool Is_Flag_One(std::string_view text);

}  // namespace qv::pcr_rules
