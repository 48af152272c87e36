// Fuzz target: the PANalytical CSV reader. The input is the file, read from a memory unit.
// Checks: those of check_read, and no more points allocated than the file
// can hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "library/diffraction_patterns/panalytical_files.h"
#include "library/diffraction_patterns/fuzz/fuzz_reader_checks.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::diffraction_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int unit = 41;
  fuzz::require(runtime::Connect_Unit_To_Memory(unit, fuzz::text_of(data, size)) == runtime::Io_Ok,
                "memory unit connects");
  Diffraction_Pattern_Type p;
  Read_Pattern_Panalytical_CSV(unit, p);
  check_read(p, {" Error reading a profile CSV-DATA file: end of file",
                 " Error in (Csv)Intensity file, Number of points negative or zero!",
                 " Error reading a profile CSV-DATA file: no point read"});
  fuzz::require(p.x.size() <= size / 2 + 2, "no more points allocated than the file holds");
  runtime::Close_Unit(unit);
  return 0;
}
