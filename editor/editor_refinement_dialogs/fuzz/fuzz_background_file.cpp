// The background-file reader on arbitrary bytes: never more than 277
// points, every point finite, a refusal always with its message.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editor/editor_refinement_dialogs/background_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rd = qv::editor_refinement_dialogs;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const rd::Background_File f = rd::Parse_Background_File(text, "fuzz.bgr");
  if (f.points.size() > static_cast<std::size_t>(rd::Max_Background_Points)) std::abort();
  if (!f.ok && (f.message.empty() || !f.points.empty())) std::abort();
  for (const auto& p : f.points)
    if (!std::isfinite(p.position) || !std::isfinite(p.height) || !std::isfinite(p.code)) std::abort();
  return 0;
}
