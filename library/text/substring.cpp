#include "library/text/substring.h"

#include <algorithm>

namespace qv::text {

namespace {

using runtime::Trim_Right;

constexpr std::size_t npos = std::string_view::npos;

}  // namespace

int Count_Occurrences(std::string_view text, std::string_view substring) {
  const std::string_view t = Trim_Right(text), s = Trim_Right(substring);
  if (s.empty()) return 0;
  int count = 0;
  for (std::size_t k = t.find(s); k != npos; k = t.find(s, k + s.size())) ++count;
  return count;
}

std::string Cut_At_Last_Occurrence(std::string_view text, std::string_view substring) {
  const std::size_t n = static_cast<std::size_t>(runtime::Trimmed_Length(text));
  const std::string_view s = Trim_Right(substring);
  const std::size_t k = s.empty() ? npos : text.rfind(s);
  std::string out(text.substr(0, k == npos ? n : std::min(k, n)));
  out.resize(n, ' ');
  return out;
}

void Take_After_Last_Occurrence(std::string_view text, std::string_view separator, runtime::Text_Ref result) {
  const std::string_view s = Trim_Right(separator);
  const std::size_t k = s.empty() ? npos : text.rfind(s);
  result.assign(k == npos ? text : text.substr(k + s.size()));
}

void Get_Folder_Of_Path(std::string_view path, runtime::Text_Ref result) {
  const std::size_t k = path.find_last_of("\\/");
  result.assign(k == npos ? path : path.substr(0, k));
}

void Get_Name_Extension(std::string_view name, runtime::Text_Ref result, bool with_dot) {
  const std::size_t k = name.rfind('.');
  if (k == npos)
    result.blank();
  else
    result.assign(name.substr(with_dot ? k : k + 1));
}

void Replace_All_Occurrences(runtime::Text_Ref text, std::string_view old_text, std::string_view new_text,
                             runtime::Text_Ref warning) {
  warning.blank();
  const std::size_t cap = static_cast<std::size_t>(text.capacity());
  if (new_text.find(old_text) == npos) {
    // Each pass takes the first occurrence of the current text. A replacement
    // can make a new occurrence with its neighbours, so the passes are bounded
    // by far more than any text that settles needs.
    const std::size_t max_passes = 4 * (cap + 1) * std::max<std::size_t>(1, old_text.size()) + 64;
    std::string cur(text.view());
    for (std::size_t pass = 0;; ++pass) {
      const std::size_t k = cur.find(old_text);
      if (k == npos) break;
      if (pass == max_passes) {
        warning.assign(" => Warning! ... replacements stopped: the text keeps changing");
        break;
      }
      std::string next(cur.substr(0, k));
      next += new_text;
      next += Trim_Right(std::string_view(cur).substr(k + old_text.size()));
      next.resize(cap, ' ');
      cur.swap(next);
    }
    text.assign(cur);
    return;
  }
  // The new text holds the old one: one left-to-right pass over the pieces
  // between the occurrences of the trimmed old text.
  const std::string_view t = Trim_Right(text.view()), o = Trim_Right(old_text);
  if (o.empty()) return;
  std::string out;
  std::size_t from = 0;
  for (std::size_t k = t.find(o); k != npos; k = t.find(o, from)) {
    out += t.substr(from, k - from);
    out += new_text;
    from = k + o.size();
    if (out.size() >= cap) break;  // the rest would be cut anyway
  }
  out += t.substr(std::min(from, t.size()));
  text.assign(out);
}

}  // namespace text
