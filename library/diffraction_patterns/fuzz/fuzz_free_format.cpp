// Fuzz target: the free-format reader. The input is the file, read from a
// memory unit. Checks: those of check_read; a success has at least eleven
// points, no more than the file's bytes can hold, and variances |y|.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "library/diffraction_patterns/free_format_files.h"
#include "library/diffraction_patterns/fuzz/fuzz_reader_checks.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::diffraction_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int unit = 41;
  fuzz::require(runtime::Connect_Unit_To_Memory(unit, fuzz::text_of(data, size)) == runtime::Io_Ok,
                "memory unit connects");
  Diffraction_Pattern_Type p;
  Read_Pattern_FreeFormat(unit, p);
  check_read(p, {" End of file *.dat", " Error in Intensity file, Step value was zero!",
                 " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !",
                 " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !",
                 " Error in Intensity file, Number of intensities values is wrong!!"});
  if (!Pattern_Error_State.flag) {
    fuzz::require(p.npts >= 11, "at least eleven points");
    fuzz::require(static_cast<std::size_t>(p.npts) <= size / 2 + 2, "no more points than the file holds");
    for (int i = 0; i < p.npts; ++i)
      fuzz::require(p.sigma[static_cast<std::size_t>(i)] == std::fabs(p.y[static_cast<std::size_t>(i)]),
                    "the variance of a count");
  }
  runtime::Close_Unit(unit);
  return 0;
}
