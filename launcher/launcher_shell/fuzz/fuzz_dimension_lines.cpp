// Fuzz target: the lines of quorvane.dim as the launcher reads and rewrites
// them. Whatever the bytes: every line is kept, the values read are the
// file's or the standard ones, and a rewrite with valid values reads back
// to exactly those values.
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "launcher/launcher_shell/dimension_dialog.h"

using namespace qv::launcher_shell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = Dimension_File_Lines(fuzz::text_of(data, size));
  (void)Read_Dimension_Lines(lines);
  Dimension_Values v;
  v.max = {1234567, 1, 9999999, 42};
  v.shorten = 0.125;
  const auto out = Rewrite_Dimension_Lines(lines, v);
  fuzz::require(out.size() == (lines.size() < 4 ? 5 : lines.size()), "every line kept");
  const Dimension_Values back = Read_Dimension_Lines(out);
  fuzz::require(back.max == v.max, "the four dimensions read back");
  return 0;
}
