// Fuzz target: the word splitter and the number reader of a line. Checks:
// counts stay within the arrays, a failure leaves a message, and every number
// read is finite (values beyond the single-precision range are refused).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "library/text/text_basics.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line = fuzz::text_of(data, size);

  runtime::Fixed_Text<12> words[8];
  int n_words = -1;
  text::Split_Into_Words(line, words, n_words);
  fuzz::require(n_words >= 0 && n_words <= 8, "word count within the array");
  fuzz::require(!text::Text_Error_State.flag || !text::Text_Error_State.message.is_blank(),
                "a failed split says why");

  float values[6];
  int ivalues[6];
  int n = -1;
  text::GETNUM(line, values, ivalues, n);
  fuzz::require(n >= 0 && n <= 6, "number count within the arrays");
  fuzz::require(!text::Text_Error_State.flag || !text::Text_Error_State.message.is_blank(),
                "a failed read says why");
  for (int k = 0; k < 6; ++k) {
    fuzz::require(std::isfinite(values[k]), "numbers are finite");
    if (k >= n) fuzz::require(values[k] == 0.0f && ivalues[k] == 0, "numbers past the count are zero");
  }
  return 0;
}
