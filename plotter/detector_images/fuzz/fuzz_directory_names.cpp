// The names of a data directory, one a line, and the read range of the
// numor panel in the first line ("first last"): the numbers of the names
// and the entries a Read takes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/detector_images/numor_panel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t k = 0;
  while (k <= text.size()) {
    const std::size_t e = std::min(text.find('\n', k), text.size());
    lines.emplace_back(text.substr(k, e - k));
    k = e + 1;
  }
  if (lines.empty()) return 0;
  long long first = 0, last = 0;
  const std::string& range = lines.front();
  const std::size_t blank = range.find(' ');
  first = qv::detector_images::Numor_Of_Name(range.substr(0, blank));
  last = blank == std::string::npos ? first : qv::detector_images::Numor_Of_Name(range.substr(blank + 1));
  lines.erase(lines.begin());
  std::vector<int> numbers;
  int lo = 0, hi = 0;
  qv::detector_images::Number_Directory_Names(lines, numbers, lo, hi);
  const long long count = last - first + 1;
  const auto taken = qv::detector_images::Entries_To_Read(numbers, static_cast<int>(first), static_cast<int>(last), count);
  if (static_cast<long long>(taken.size()) > count && count >= 0) __builtin_trap();
  return 0;
}
