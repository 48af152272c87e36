#include "representations/representation_analysis/seitz_symbols.h"

#include <cctype>

namespace qv::representation_analysis {

namespace {

// " 0", or the sign (a blank for "+") and the letter of the fraction in
// the component ("x+1/2" gives " p").
std::string translation_code(std::string_view comp) {
  const std::size_t slash = comp.find('/');
  if (slash == std::string_view::npos || slash < 2 || slash + 1 >= comp.size()) return " 0";
  // The denominator is one digit: "1/24" is no 1/2.
  if (slash + 2 < comp.size() && std::isdigit(static_cast<unsigned char>(comp[slash + 2]))) return " 0";
  const std::string_view four = comp.substr(slash - 2, 4);
  const std::string_view frac = four.substr(1, 3);
  for (int i = 0; i < Num_Seitz_Fractions; ++i)
    if (frac == Seitz_Fractions[i]) {
      const char sign = four[0] == '+' ? ' ' : four[0];
      return std::string(1, sign) + Seitz_Fraction_Letters[i];
    }
  return " 0";
}

}  // namespace

std::string Make_Seitz_Symbol(std::string_view op_text, std::string_view element_symbol) {
  // The three components, split at the first and the last comma.
  std::string_view t = op_text;
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  const std::size_t c1 = t.find(','), c2 = t.rfind(',');
  std::string_view comps[3];
  if (c1 != std::string_view::npos && c2 != c1) {
    comps[0] = t.substr(0, c1);
    comps[1] = t.substr(c1 + 1, c2 - c1 - 1);
    comps[2] = t.substr(c2 + 1);
  }
  std::string codes;
  for (auto& c : comps) codes += translation_code(c.substr(0, 12));

  // The element symbol before its "->": "2 ( 0, 0, z)" becomes "2_00z".
  std::string_view e = element_symbol;
  const std::size_t arrow = e.find("->");
  e = arrow == std::string_view::npos ? std::string_view() : e.substr(0, arrow);
  std::string s(e);
  if (const auto p = s.find('('); p != std::string::npos) s[p] = '_';
  if (const auto p = s.find(')'); p != std::string::npos) s[p] = ' ';
  for (int k = 0; k < 2; ++k)
    if (const auto p = s.find(','); p != std::string::npos) s[p] = ' ';
  std::string compact;
  for (char ch : s)
    if (ch != ' ') compact += ch;
  return "{" + compact + "|" + codes + "}";
}

}  // namespace qv::representation_analysis
