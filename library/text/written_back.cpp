/*
 * Reduces each line to a key, counts the keys of the written lines, and lets each non-blank line
 * of the text use up one count. The order of the lines plays no part, and written lines left over
 * do no harm.
 */
#include "library/text/written_back.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "library/text/text_basics.h"

namespace qv::text {

std::string Line_Words_Key(std::string_view line) {
  std::string key, word;
  std::istringstream in{std::string(line)};
  while (in >> word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != nullptr && *end == '\0' && end != word.c_str() && std::isfinite(v)) {
      // \x01 marks a number, so that no word of text is taken for one.
      char buf[40];
      // Seventeen digits tell any two doubles apart; the zero test gives -0 and 0 one key.
      std::snprintf(buf, sizeof buf, "\x01%.17g", v == 0.0 ? 0.0 : v);
      key += buf;
    } else {
      key += Upper_Case(word);
    }
    key += ' ';
  }
  return key;
}

bool Written_Back_Whole(std::string_view text, const std::vector<std::string>& written) {
  std::map<std::string, int> left;
  for (const auto& w : written) ++left[Line_Words_Key(w)];
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = text.find('\n', from);
    if (to == std::string_view::npos) to = text.size();
    const std::string key = Line_Words_Key(text.substr(from, to - from));
    from = to + 1;
    if (key.empty()) continue;
    const auto k = left.find(key);
    // A line standing twice in the text needs two written copies.
    if (k == left.end() || k->second == 0) return false;
    --k->second;
  }
  return true;
}

}  // namespace qv::text
