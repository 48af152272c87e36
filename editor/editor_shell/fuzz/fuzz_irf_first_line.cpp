// Fuzz target: the bytes as a resolution file whose first line gives IRESO.
// Whatever the bytes: no crash, no hang; a line without "ireso" gives 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_shell/resolution_template.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  const std::string& name = fuzz::write_scratch_file(text, "irf");
  const int ireso = editor_shell::Get_IRF_Resolution_Type(name);
  std::string_view first = text.substr(0, std::min(text.find('\n'), text.size()));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  fuzz::require(ireso == editor_shell::IRF_Resolution_Of_Line(first), "the file and its first line agree");
  if (first.substr(0, std::min<std::size_t>(first.size(), 150)).find("ireso") == std::string_view::npos)
    fuzz::require(ireso == 0, "no tag gives 0");
  return 0;
}
