/*
 * Classifies atom labels by their digits, working on the text up to its last non-blank character
 * and reading the number after the element symbol where one is needed.
 */
#include "library/pcr_rules/digit_codes.h"

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"

namespace qv::pcr_rules {
namespace {

bool is_digit_1_9(char c) { return c >= '1' && c <= '9'; }

// Character i (1-based), a blank past the end of the text.
char char_at(std::string_view text, int i) {
  return i >= 1 && i <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i - 1)] : ' ';
}

}  // namespace

bool Is_Zero_Code(std::string_view text) {
  const int last = runtime::Trimmed_Length(text);
  for (int i = 1; i <= last; ++i)
    if (is_digit_1_9(char_at(text, i))) return false;
  return true;
}

bool Is_Flag_One(std::string_view text) {
  const int last = runtime::Trimmed_Length(text);
  int from = 0;
  // Character 2 is tried first: "C1" starts there, "Fe1" and "C01" at character 3.
  if (is_digit_1_9(char_at(text, 2)))
    from = 2;
  else if (is_digit_1_9(char_at(text, 3)))
    from = 3;
  else
    return false;
  if (from > last) return false;
  int value = 0;
  const std::string_view number = text.substr(static_cast<std::size_t>(from - 1),
                                              static_cast<std::size_t>(last - from + 1));
  // The whole number is read, not one digit, so "C10" gives 10 and is refused.
  if (runtime::List_Read_Text(number, {value}) != runtime::Io_Ok) return false;
  return value == 1;
}

}  // namespace qv::pcr_rules
