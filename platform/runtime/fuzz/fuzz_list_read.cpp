// Fuzz target: the list-directed reader on the input as records, into every
// kind of variable. Checks: the status is one of the three documented.
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/runtime/edit_format.h"

using namespace qv;

using namespace runtime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int i = 0, j = 0;
  float f = 0;
  double d = 0;
  bool l = false;
  std::string s;
  Fixed_Text<5> t;
  std::complex<float> z;
  const int st = List_Read_Text(fuzz::text_of(data, size), {i, f, d, l, s, t, z, j});
  fuzz::require(st == Io_Ok || st == Io_End_Of_File || st == Io_Bad_List_Item,
                "a list read ends with Io_Ok, Io_End_Of_File or Io_Bad_List_Item");
  return 0;
}
