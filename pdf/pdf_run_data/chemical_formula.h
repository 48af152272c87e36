// The chemical formula of a phase split into element symbols and amounts:
// Ca3(PO4)2 gives Ca 3, P 2, O 8. Parts are split at "(" and ")"; a number
// after ")" multiplies the entries of the group before it. Entries are not
// merged: Ca(OH)2(H2O)4 gives five entries of three species.
// Uses: the text helpers and the program stop.
#pragma once
#include <span>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::pdf_run_data {

using Element_Symbol = runtime::Fixed_Text<2>;

// The capacity is the size of `symbols` (and `amounts`, at least as large).
// More parts than the capacity, or more entries over all groups, print
// " Formula is too long! Limited to <capacity, I3> elements" and make no
// entry (count and species then 0). An amount or multiplier that is not a
// number stops the program with "Error reading the chemical formula: " and
// the formula.
void Parse_Chemical_Formula(std::string_view formula, std::span<Element_Symbol> symbols, std::span<float> amounts,
                            int* count = nullptr, int* species = nullptr);

// One group without parentheses, appended after the `count` entries already
// held, at most up to the capacity; returns false when the capacity stopped
// the scan. `text` is consumed (blank at the end unless stopped). An amount
// before any entry of the group is skipped.
bool Parse_Formula_Group(std::string& text, std::span<Element_Symbol> symbols, std::span<float> amounts,
                         int& count);

}  // namespace qv::pdf_run_data
