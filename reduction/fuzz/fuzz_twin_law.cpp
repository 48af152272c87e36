// Fuzz target: the twin-law reader alone, then the listing with a cell.
// Checks: the reading ends, at most 24 domains are held, and the listing of
// whatever was read runs through.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/math/math_core.h"
#include "platform/runtime/units.h"
#include "reduction/twin_law.h"

using namespace qv;
using namespace qv::reduction;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto twin = std::make_unique<Twin_Law>();
  runtime::Connect_Unit_To_Memory(11, fuzz::text_of(data, size));
  runtime::Connect_Unit_To_Memory(Console_Unit);
  runtime::Connect_Unit_To_Memory(Listing_Unit);
  int line = 0;
  Read_Twin_Law(11, *twin, line, "t.red");
  fuzz::require(twin->n_domains >= 0 && twin->n_domains <= MAX_DOMAINS, "at most 24 domains");
  cell::Cell_Type cell;
  cell::Set_Cell_Params({5, 6, 7}, {90, 100, 90}, cell);
  Write_Twin_Law(Listing_Unit, *twin, &cell);
  math::Set_Math_Tolerance(0.01f);
  runtime::Reset_All_Units();
  return 0;
}
