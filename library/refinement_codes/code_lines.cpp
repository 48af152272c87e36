/*
 * Reduces a raw line to a padded, comment-free instruction with its lower-case key, and splits the
 * rest of an EQUAL line into words whose number is checked before a caller indexes them.
 */
#include "library/refinement_codes/code_lines.h"

#include <algorithm>

#include "library/refinement_codes/refcodes_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/fixed_text.h"

namespace qv::refinement_codes {

bool Code_Instruction(std::string_view raw, std::size_t width, std::size_t key_length, std::string& line,
                      std::string& key) {
  line = runtime::Adjust_Left(raw);
  // The padding gives even an empty line a first character to test, and a key of four characters
  // reads "FIX xyz" as "fix ".
  line.resize(width, ' ');
  if (line[0] == ' ' || line[0] == '!') return false;
  if (const std::size_t bang = line.find('!'); bang != std::string::npos)
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(bang), line.end(), ' ');
  key = text::Lower_Case(std::string_view(line).substr(0, key_length));
  return true;
}

bool Split_Equal_Words(std::string_view line, Equal_Words& words, int& nw) {
  nw = 0;
  text::Split_Into_Words(line, words, nw);
  if (nw > Max_Equal_Words) {
    set_refcodes_error("Too many words in ", line);
    return false;
  }
  if (nw < 2) {
    set_refcodes_error("EQUAL keyword needs two labels: ", line);
    return false;
  }
  return true;
}

}  // namespace qv::refinement_codes
