// Fuzz target: the reader of values with uncertainties, 1.2345(12). Checks:
// the count stays within the arrays, a failure leaves a message, and values
// and uncertainties are finite.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  float values[5], sigmas[5];
  int n = -1;
  text::Parse_Values_Sigmas(fuzz::text_of(data, size), values, sigmas, n);
  fuzz::require(n >= 0 && n <= 5, "count within the arrays");
  fuzz::require(!text::Text_Error_State.flag || !text::Text_Error_State.message.is_blank(),
                "a failure says why");
  for (int k = 0; k < 5; ++k) {
    fuzz::require(std::isfinite(values[k]) && std::isfinite(sigmas[k]), "values and uncertainties are finite");
    if (k >= n) fuzz::require(values[k] == 0.0f && sigmas[k] == 0.0f, "entries past the count are zero");
  }
  return 0;
}
