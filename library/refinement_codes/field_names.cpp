/*
 * Translates between 1-based code-name indexes and their text, with 0 or an empty view for no
 * match, and splits or joins parameter names around the code-name.
 */
#include <string>

#include "library/refinement_codes/code_names.h"
#include "library/text/text_basics.h"

namespace qv::refinement_codes {

std::string_view code_name(int index) {
  if (index < 1 || index > N_Code_Names) return {};
  return Code_Names[static_cast<std::size_t>(index - 1)];
}

int find_code_name(std::string_view part) {
  const std::string want = text::Upper_Case(runtime::Trim_Right(part));
  // Without this exit a blank part would go on to be compared with the table's entries.
  if (want.empty()) return 0;
  for (int i = 1; i <= N_Code_Names; ++i)
    if (text::Upper_Case(code_name(i)) == want) return i;
  return 0;
}

int molecule_code_name_of(std::string_view word, std::size_t& label_start) {
  label_start = 0;
  const std::string upper = text::Upper_Case(word);
  // Names from 19 on are tried first as bare prefixes, so they need no "_" in the word; the lowest
  // matching index wins.
  for (int i = 19; i <= N_Code_Names; ++i) {
    const std::string tls = text::Upper_Case(code_name(i));
    if (upper.compare(0, tls.size(), tls) == 0) {
      label_start = tls.size();
      return i;
    }
  }
  const std::size_t u = word.find('_');
  if (u == std::string_view::npos) return 0;
  // For "Theta_MOL", u is 5 and the label starts at 6; label_start stays set even when the lookup
  // returns 0.
  label_start = u + 1;
  return find_code_name(word.substr(0, u + 1));
}

runtime::Fixed_Text<20> field_name(std::string_view code_name, std::string_view label) {
  // Trailing blanks are dropped so that "X_" and "C1" join without a gap as "X_C1".
  std::string name(runtime::Trim_Right(code_name));
  name += runtime::Trim_Right(label);
  return runtime::Fixed_Text<20>(name);
}

}  // namespace qv::refinement_codes
