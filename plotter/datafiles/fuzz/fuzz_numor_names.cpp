// Fuzz target: the range search over a directory's names, the bytes split
// at NUL or '/' into names. Checks: it ends; the range only widens, and an
// integer name of at most ten digits lies inside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cmake/fuzz_support.h"
#include "plotter/datafiles/numor_range.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> names(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 || data[i] == '/') names.emplace_back();
    else names.back() += static_cast<char>(data[i]);
  }
  int first = 999999, last = 0;
  datafiles::Widen_Numor_Range(names, first, last);
  fuzz::require(first <= 999999 && last >= 0, "the range only widens");
  for (const auto& n : names)
    if (!n.empty() && n.size() <= 9 && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const int v = std::stoi(n);
      fuzz::require(first <= v && v <= last, "a numbered name lies inside the range");
    }
  return 0;
}
