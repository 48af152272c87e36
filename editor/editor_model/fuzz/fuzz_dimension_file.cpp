// Fuzz target: the four dimension lines of quorvane.dim, fed from memory.
// Whatever the bytes, every dimension ends read or at its standard value,
// positive, and each standard value taken says so in two lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_model/dimension_file.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "platform/runtime/units.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int lines = 0;
  editor_model::Set_Editor_Message_Recorder([&](std::string_view) { ++lines; });
  constexpr int unit = 77;
  runtime::Connect_Unit_To_Memory(unit, fuzz::text_of(data, size));
  editor_model::Run_Dimensions = {-1, -1, -1, -1, 3};
  editor_model::Editor_Read_Dimension_Unit(unit);
  runtime::Close_Unit(unit);
  editor_model::Set_Editor_Message_Recorder({});
  const auto& d = editor_model::Run_Dimensions;
  fuzz::require(d.MaxPOINT > 0 && d.MaxREFLX > 0 && d.MaxPARAM > 0 && d.MaxOVERL > 0, "four positive dimensions");
  fuzz::require(d.NPATT == 3, "NPATT untouched");
  fuzz::require(lines % 2 == 0 && lines <= 8, "two warning lines per standard value");
  return 0;
}
