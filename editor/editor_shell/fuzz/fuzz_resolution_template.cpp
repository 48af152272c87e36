// Fuzz target: the bytes after the first line as a resolution template read
// with the IRESO of the first line ("5"); then written again when the kinds
// agree. Whatever the bytes: no crash, no hang, no more than 60 table points
// and 2 resolution rows, and every value taken is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_shell/resolution_template.h"

using namespace qv;

namespace {
bool finite(const float* v, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [first, rest] = fuzz::split_first_line(fuzz::text_of(data, size));
  int ireso = 1;
  std::istringstream(std::string(first)) >> ireso;
  editor_shell::IRF_Template t;
  if (!editor_shell::Parse_Resolution_Template(rest, ireso, t)) return 0;
  fuzz::require(t.table_rows >= 0 && t.table_rows <= editor_shell::Max_IRF_Points, "at most 60 table points");
  fuzz::require(t.points >= 0 && t.points <= editor_shell::Max_IRF_Points, "a points count within the table");
  fuzz::require(t.uvw_rows >= 0 && t.uvw_rows <= editor_shell::Max_IRF_Rows, "at most 2 resolution rows");
  fuzz::require(t.title.size() <= editor_shell::IRF_Title_Length, "a title of 150 characters");
  fuzz::require(finite(t.shape, 3) && finite(t.wave, 3) && finite(t.range, 3) && finite(&t.uvw[0][0], 12) &&
                    finite(&t.table[0][0], 180) && finite(t.d2tot, 4) && finite(t.alfbe, 4) && std::isfinite(t.rkk),
                "every value taken is finite");
  std::string text, why;
  if (editor_shell::Resolution_Template_Text(t, text, why)) {
    const std::string line = text.substr(0, text.find('\n'));
    fuzz::require(line.size() <= editor_shell::IRF_Title_Length, "the first line within 150 characters");
    fuzz::require(editor_shell::IRF_Resolution_Of_Line(line) == t.ireso || t.ireso < -999 || t.ireso > 9999,
                  "the first line tells the kind written");
  }
  return 0;
}
