// Fuzz target: the option parser on one command text. Checks: the flag is 0
// or 1, and an accepted command meets the invariants of the options.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_options.h"

using namespace qv::retrieval;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Longer inputs are cut to their first 4096 bytes, and an input of size 0 gives an empty
  // command.
  const std::string command(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
  qv::runtime::Connect_Unit_To_Memory(6);
  // Starting from -1 makes a parser that returns without setting the flag fail the first check.
  int error = -1;
  Read_Retrieval_Options(command, error);
  qv::runtime::Reset_All_Units();
  fuzz::require(error == 0 || error == 1, "the flag is 0 or 1");
  if (error == 0) {
    const Retrieval_Options& o = Options;
    fuzz::require(!o.instrument.empty() && !o.code.empty() && !o.data_dir.empty(), "instrument, code and directory");
    fuzz::require(o.data_dir.back() == '/', "the directory ends in a separator");
    fuzz::require(o.n_blocks >= 1 && o.n_blocks <= Max_Numor_Blocks, "one to five blocks");
    fuzz::require(o.numor_step >= 1, "the step advances");
    // Only the first n_blocks entries are checked, counted from 0. A block of a single numor has
    // equal first and last numbers and passes.
    for (int k = 0; k < o.n_blocks; ++k)
      fuzz::require(o.numor_first[k] >= 1 && o.numor_first[k] <= o.numor_last[k] && o.numor_last[k] <= Max_Numor_Number,
                    "blocks of six-digit numors");
    // The period matters only when multiples are skipped, so without skip_multiples its value is
    // left unchecked.
    fuzz::require(!o.skip_multiples || o.skip_period >= 1, "a period to skip");
  }
  return 0;
}
