// Fuzz target: the ISIS multi-bank reader, into seven records. The input is
// the file, read from a memory unit. Checks: those of check_read on every
// bank read; a failure of the bank count allocates nothing and keeps n.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/diffraction_patterns/fuzz/fuzz_reader_checks.h"
#include "library/diffraction_patterns/multi_patterns.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::diffraction_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int unit = 41;
  fuzz::require(runtime::Connect_Unit_To_Memory(unit, fuzz::text_of(data, size)) == runtime::Io_Ok,
                "memory unit connects");
  std::vector<Diffraction_Pattern_Type> recs(7);
  int n = 7;
  Read_ISIS_Banks(unit, recs, n);
  const std::string_view m = Pattern_Error_State.message.view();
  if (Pattern_Error_State.flag && m.substr(0, 19) == " Error in Intensity") {
    fuzz::require(n == 7, "n unchanged");
    for (const auto& r : recs) fuzz::require(!r.has_y, "nothing allocated");
  } else if (Pattern_Error_State.flag) {
    fuzz::require(m.substr(0, 40) == " Error reading an ISIS profile DATA file", "the read message");
  } else {
    fuzz::require(n >= 1 && n <= 7, "the banks fit the records");
    for (int k = 0; k < n; ++k) check_read(recs[static_cast<std::size_t>(k)], {});
  }
  runtime::Close_Unit(unit);
  return 0;
}
