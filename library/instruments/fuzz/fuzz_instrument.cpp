// Fuzz target: the instrument definition reader. Checks: a failure names the
// file and leaves the current instrument exactly as it was (never marked as
// set); a success marks it set with whole positive pixel counts and a
// positive distance.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "library/instruments/fuzz/fuzz_file.h"
#include "library/instruments/instrument_definition.h"

using namespace qv::instruments;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file = fuzz_file::write_input(data, size);
  Current_Instrm = Instrm_Geometry_Type{};
  Read_Current_Instrm(file);
  const Instrm_Geometry_Type& in = Current_Instrm;
  if (fuzz_file::failed_naming(file)) {
    fuzz::require(!in.set && in.name.is_blank() && in.dist_det == 0, "a refused file changes nothing");
    return 0;
  }
  fuzz::require(in.set && !in.name.is_blank(), "a read instrument is set and named");
  for (int k = 2; k < 4; ++k)
    fuzz::require(in.dim_xy[k] >= 1 && std::floor(in.dim_xy[k]) == in.dim_xy[k], "pixel counts are whole and positive");
  fuzz::require(in.dist_det > 0 && in.gaps_det[0] > 0 && in.gaps_det[1] > 0, "distance and pixel sizes are positive");
  return 0;
}
