// Fuzz target: the JPEG reader. A refusal names the input; an accepted
// picture is within the limits and whole, and writes again.
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "platform/images/jpeg_codec.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  images::Image im;
  std::string error;
  if (!images::read_jpeg({data, size}, "fuzz.jpg", im, error)) {
    fuzz::require(error.starts_with("fuzz.jpg: JPEG: "), "a refusal names the file and format");
    return 0;
  }
  fuzz::require(im.valid(), "an accepted picture is whole and within the limits");
  std::vector<std::uint8_t> out;
  fuzz::require(images::write_jpeg(im, 75, out, error), "an accepted picture writes again");
  return 0;
}
