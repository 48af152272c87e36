// Fuzz target: the look-up of the International Tables generators by number
// or symbol. Checks: a refused text says why; an accepted one gives a
// non-blank list of generators.
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "library/spacegroups/it_generators.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  runtime::Fixed_Text<109> gen;
  sg_tables::Get_IT_Generators(fuzz::text_of(data, size), gen);
  const auto& err = sg_tables::Tables_Error_State;
  if (err.flag)
    fuzz::require(!err.message.is_blank(), "a refused symbol or number says why");
  else
    fuzz::require(!gen.is_blank(), "an accepted symbol or number gives generators");
  return 0;
}
