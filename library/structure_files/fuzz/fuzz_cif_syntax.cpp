// Fuzz target: the CIF syntax layer on whole lines (no cut at 132), in check
// mode and through the item readers. Checks: no crash or hang; every problem
// inside the text (line 1..n, column 1 or more) with a message, at most
// Max_Listed_Problems of them not fatal and their count; blocks in line
// order, each ending at or after its own line; every loop holding whole
// rows, each value found on a line of the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmake/fuzz_support.h"
#include "library/structure_files/cif_items.h"
#include "library/structure_files/cif_syntax.h"

using namespace qv;
using namespace qv::structure_files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::string_view rest = fuzz::text_of(data, size); !rest.empty();) {
    const std::size_t k = rest.find('\n');
    lines.emplace_back(rest.substr(0, k));
    rest = k == std::string_view::npos ? std::string_view() : rest.substr(k + 1);
  }
  const int n = static_cast<int>(lines.size());
  std::vector<cif::Problem> problems;
  const cif::Document doc = cif::Parse_CIF(lines, 1, n, &problems);
  int listed = 0;
  for (const cif::Problem& p : problems) {
    listed += p.fatal ? 0 : 1;
    fuzz::require(p.line >= 1 && p.line <= n, "a problem names a line of the text");
    fuzz::require(p.column >= 1, "a problem names a column");
    fuzz::require(!p.message.empty(), "a problem says what is wrong");
  }
  fuzz::require(listed <= cif::Max_Listed_Problems + 1, "at most the listed problems and their count");
  int previous = 0;
  for (const cif::Block& b : doc.blocks) {
    fuzz::require(b.line >= previous && b.line <= b.last_line && b.last_line <= n, "blocks in line order");
    previous = b.line;
    for (const cif::Loop& l : b.loops) {
      fuzz::require(!l.tags.empty() && l.value_count() % l.tags.size() == 0, "loops hold whole rows");
      // Every value found again on a line of the window, at a column of it.
      for (int r = 0; r < l.rows(); ++r)
        for (int c = 0; c < static_cast<int>(l.tags.size()); ++c) {
          const cif::Value v = l.at(r, c);
          fuzz::require(v.line >= 1 && v.line <= n && v.column >= 1, "a loop value on a line of the text");
        }
    }
  }
  fuzz::require(cif::Check_CIF(lines, n).size() == problems.size(), "check mode lists the same problems");

  int first = 1, count = 0;
  std::vector<std::string> words;
  Parse_CIF_Formula(lines, first, n, count, words);
  fuzz::require(first >= 1 && first <= n + 1, "the position stays in the window");
  std::vector<std::string> ops;
  first = 1;
  Parse_CIF_Symops(lines, first, n, count, ops, 192);
  fuzz::require(count >= 0 && count <= 192 && count == static_cast<int>(ops.size()), "at most 192 operators");
  fuzz::require(first >= 1 && first <= n + 2, "the position stays by the window");
  return 0;
}
