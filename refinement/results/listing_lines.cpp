/*
 * Writes item lists whose length is known only at run time, and fits single numbers into fixed
 * columns.
 */
#include "refinement/results/listing_lines.h"

#include <map>
#include <string>

namespace qv::results {

int Write_Items(int unit, std::string_view fmt, const std::vector<runtime::Out_Item>& items) {
  static std::map<std::string, runtime::Edit_Format, std::less<>> parsed;
  auto it = parsed.find(fmt);
  if (it == parsed.end()) {
    runtime::Edit_Format f;
    // A format that fails to parse is not kept, so it is parsed again at the next call.
    if (const int st = runtime::Parse_Edit_Format(fmt, f); st != runtime::Io_Ok) return st;
    it = parsed.emplace(std::string(fmt), f).first;
  }
  return runtime::Write_Formatted(unit, it->second, std::span<const runtime::Out_Item>(items.data(), items.size()));
}

std::string Whole_Fixed(float v, int w, int d) {
  for (int dd = d; dd >= 0; --dd) {
    const std::string fmt = "(F" + std::to_string(w) + "." + std::to_string(dd) + ")";
    std::string text = runtime::Format_Text(fmt, {v});
    // 12345.678 in F8.4 and F8.3 gives asterisks, then F8.2 fits as 12345.68.
    if (!text.empty() && text.find('*') == std::string::npos) return text;
  }
  return runtime::Format_Text("(ES" + std::to_string(w) + "." + std::to_string(w - 7) + ")", {v});
}

}  // namespace qv::results
