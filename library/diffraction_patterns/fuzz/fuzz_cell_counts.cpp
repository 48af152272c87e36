// Fuzz target: the current counts-per-cell reader. The input is the file, read from a memory unit.
// Checks: those of check_read, and no more points allocated than the file
// can hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "library/diffraction_patterns/cell_count_files.h"
#include "library/diffraction_patterns/fuzz/fuzz_reader_checks.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::diffraction_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int unit = 41;
  fuzz::require(runtime::Connect_Unit_To_Memory(unit, fuzz::text_of(data, size)) == runtime::Io_Ok,
                "memory unit connects");
  Diffraction_Pattern_Type p;
  Read_Pattern_Cell_Counts(unit, p);
  check_read(p, {" Error in Intensity file, check your instr parameter!",
                 " Error in Intensity file, Number of points negative or zero!"});
  fuzz::require(p.x.size() <= 10 * (size + 1), "no more points allocated than the file holds");
  runtime::Close_Unit(unit);
  return 0;
}
