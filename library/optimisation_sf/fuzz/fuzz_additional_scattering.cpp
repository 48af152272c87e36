// Fuzz target: arbitrary bytes as the lines of a text in memory (each cut to
// the 256 characters of a line), read by Read_Additional_Scattering. Checks:
// no crash or hang; on failure ok false, the record empty, a failing line
// within the text and one of the reader's messages followed by that line's
// text; on success a blank message and at most 20 entries, each array one
// element per entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/optimisation_sf/species_record.h"

using namespace qv;

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  structure_files::File_Lines_Type lines;
  for (std::string_view rest = fuzz::text_of(data, size); !rest.empty();) {
    const std::size_t k = rest.find('\n');
    lines.Lines.emplace_back(rest.substr(0, k));
    rest = k == std::string_view::npos ? std::string_view() : rest.substr(k + 1);
  }
  lines.N_Lines = static_cast<int>(lines.Lines.size());
  optimisation_sf::Species_Scattering_Type record;
  bool ok = false;
  std::string message;
  int line = -1;
  optimisation_sf::Read_Additional_Scattering(lines, record, ok, message, &line);

  if (ok) {
    fuzz::require(message.empty() && line == 0, "a blank message and no failing line on success");
    fuzz::require(record.Num >= 0 && record.Num <= optimisation_sf::Max_Additional_Scattering, "at most 20 entries");
    const auto n = static_cast<std::size_t>(record.Num);
    fuzz::require(record.Symb.size() == n && record.Br.size() == n && record.Bi.size() == n &&
                      record.Dfp.size() == n && record.Dfpp.size() == n && record.Xcoef.size() == n,
                  "one element per entry");
    return 0;
  }
  fuzz::require(record.Num == 0 && record.Symb.empty() && record.Xcoef.empty(), "an empty record on failure");
  fuzz::require(line >= 1 && line <= lines.N_Lines, "the failing line within the text");
  constexpr std::string_view limit = "The number of additional scattering factors is limited to  20 !!!";
  if (message == limit) return 0;
  std::string_view text = lines.Lines[static_cast<std::size_t>(line - 1)].view();
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const std::string_view quoted = trimmed(text.substr(0, 132));
  bool known = false;
  for (std::string_view head : {"Error reading scattering length on line containing: ",
                                "Error reading anomalous scattering terms on line containing: ",
                                "Error reading X-ray scattering coefficients on line containing: "})
    known = known || (starts_with(message, head) && std::string_view(message).substr(head.size()) == quoted);
  fuzz::require(known, "one of the reader's messages followed by the offending line");
  return 0;
}
