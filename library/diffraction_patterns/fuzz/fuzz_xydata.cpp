// Fuzz target: the XYDATA reader, in each layout and in the G(r) variant.
// The input is the file; it is read once as a column file and once as a
// G(r) file, from a memory unit. Checks: those of check_read, the header
// text within its length, and no more points than the file has lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "library/diffraction_patterns/fuzz/fuzz_reader_checks.h"
#include "library/diffraction_patterns/xydata_files.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::diffraction_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int unit = 41;
  const std::string_view file = fuzz::text_of(data, size);
  const auto lines = static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')) + 1;
  for (bool gr : {false, true}) {
    fuzz::require(runtime::Connect_Unit_To_Memory(unit, file) == runtime::Io_Ok, "memory unit connects");
    Diffraction_Pattern_Type p;
    runtime::Fixed_Text<64> header;
    Read_Pattern_XYSigma(unit, p, gr, header.ref());
    check_read(p, {" Error in Intensity/Profile file, Number of points negative or zero!",
                   " Error reading a profile DATA file of XYSigma format", " Error reading",
                   " Error reading X,Y, Sigma Ycalc in profile DATA file",
                   " Error in Intensity file, check your instr parameter!"});
    fuzz::require(p.x.size() <= lines, "no more points than lines");
    runtime::Close_Unit(unit);
  }
  return 0;
}
