#include "refinement/results/listing_lines.h"

#include <map>
#include <string>

namespace qv::results {

int Write_Items(int unit, std::string_view fmt, const std::vector<runtime::Out_Item>& items) {
  static std::map<std::string, runtime::Edit_Format, std::less<>> parsed;
  auto it = parsed.find(fmt);
  if (it == parsed.end()) {
    runtime::Edit_Format f;
    if (const int st = runtime::Parse_Edit_Format(fmt, f); st != runtime::Io_Ok) return st;
    it = parsed.emplace(std::string(fmt), f).first;
  }
  return runtime::Write_Formatted(unit, it->second, std::span<const runtime::Out_Item>(items.data(), items.size()));
}

}  // namespace qv::results
