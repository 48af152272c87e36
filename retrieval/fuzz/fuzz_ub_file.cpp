// Fuzz target: the UB-matrix file of -mat. Checks: the command is accepted
// whatever the file holds, and a matrix read is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_options.h"

using namespace qv::retrieval;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& name = fuzz::write_scratch_file(fuzz::text_of(data, size), "ub");
  qv::runtime::Connect_Unit_To_Memory(6);
  int error = -1;
  Read_Retrieval_Options("-ins y3k -num 1 -dir / -mat \"" + name + "\"", error);
  qv::runtime::Reset_All_Units();
  fuzz::require(error == 0, "errors of the UB file do not fail the command");
  if (Options.ub_from_file)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) fuzz::require(std::isfinite(Options.ub_matrix(i, j)), "a finite matrix");
  return 0;
}
