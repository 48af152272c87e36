// Fuzz target: the dimension lines of quorvane.dim, fed from memory. Whatever
// the bytes, the four dimensions come out positive, and every dimension that
// takes its standard value says so in two lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/dimension_file.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/run_state.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int lines = 0;
  run_services::Set_Message_Sink({[&](std::string_view t) {
                                    for (char c : t) lines += c == '\n' ? 1 : 0;
                                  },
                                  {}});
  constexpr int unit = 77;
  runtime::Connect_Unit_To_Memory(unit, fuzz::text_of(data, size));
  tables::Run_Dimensions = {-1, -1, -1, -1, 1};
  dimensions::Read_Dimension_Unit(unit);
  runtime::Close_Unit(unit);
  run_services::Set_Message_Sink({});
  const auto& d = tables::Run_Dimensions;
  fuzz::require(d.MaxPOINT > 0 && d.MaxREFLX > 0 && d.MaxPARAM > 0 && d.MaxOVERL > 0,
                "four positive dimensions");
  fuzz::require(lines % 2 == 0 && lines <= 8, "two warning lines per standard value");
  return 0;
}
