/*
 * Converts ASCII letters between cases, in a copy or in place, and clears the calling thread's
 * text error state.
 */
#include "library/numerics/text_basics.h"

namespace text {

namespace {
// Explicit ranges keep the result independent of the C locale, which toupper would follow.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

void Reset_Text_Error() { lib::Clear_Error(Text_Error_State); }

std::string Upper_Case(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

std::string Lower_Case(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

void Upper_Case_In_Place(std::string& s) {
  for (char& c : s) c = upper(c);
}

void Lower_Case_In_Place(std::string& s) {
  for (char& c : s) c = lower(c);
}

void Upper_Case_In_Place(runtime::Text_Ref s) {
  // Positions are 1-based and run to the full capacity, not to the end of the trimmed text.
  for (int i = 1; i <= s.capacity(); ++i) s(i) = upper(s(i));
}

void Lower_Case_In_Place(runtime::Text_Ref s) {
  for (int i = 1; i <= s.capacity(); ++i) s(i) = lower(s(i));
}

}  // namespace text
