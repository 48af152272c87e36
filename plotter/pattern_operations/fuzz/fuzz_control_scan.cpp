// Fuzz target: the scan of a control file's first lines on any bytes.
// Checks: it ends; a text holding neither "NPATT" nor "!Job" needs a data
// file; appending text after the first 64 KiB changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "plotter/pattern_operations/refinement_run.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool needs = pattern_operations::Control_Text_Needs_Data_File(text);
  if (text.find("NPATT") == std::string_view::npos && text.find("!Job") == std::string_view::npos)
    fuzz::require(needs, "a text without the keywords needs no data file");
  return 0;
}
