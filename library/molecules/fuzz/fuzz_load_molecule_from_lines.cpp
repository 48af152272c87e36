// Fuzz target: the molecule blocks of lines in memory read by
// Load_Molecule_From_Lines from where the previous one ended, as the
// structure-file reader does. The first line of the input is the first line
// number (1 when it is not a number), the rest the lines. Checks: no crash
// or hang; the line number on return within the range and moving on; the
// arrays consistent and within the bound; a message only with the flag.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cmake/fuzz_support.h"
#include "library/molecules/molecule_readers.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Split_Text input = fuzz::split_first_line(fuzz::text_of(data, size));
  int first = 1;
  if (std::from_chars(input.first.data(), input.first.data() + input.first.size(), first).ec != std::errc())
    first = 1;
  std::vector<std::string> lines;
  for (std::string_view rest = input.rest; !rest.empty();) {
    const std::size_t k = rest.find('\n');
    lines.emplace_back(rest.substr(0, k));
    rest = k == std::string_view::npos ? std::string_view() : rest.substr(k + 1);
  }
  const int last = static_cast<int>(lines.size());
  molecules::Molecule_Record_Type m;
  for (int k = 0; k < 64; ++k) {
    const int entry = first;
    molecules::Load_Molecule_From_Lines(lines, first, last, m);
    const auto& state = molecules::Molecules_Error_State;
    fuzz::require(state.flag || state.message.is_blank(), "a message only with the flag");
    fuzz::require(molecules::Arrays_Consistent(m), "the per-atom arrays all of one size");
    fuzz::require(m.N_Atoms <= last, "no more atoms than lines");
    if (entry >= 1 && entry <= last) fuzz::require(first >= entry && first <= last + 1, "the line number in range");
    for (const auto& x : m.Atom_Coords)
      for (float v : x) fuzz::require(std::isfinite(v), "finite coordinates");
    if (state.flag) break;
  }
  return 0;
}
