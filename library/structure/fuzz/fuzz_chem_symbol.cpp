// Fuzz target: the chemical symbol of an atom label, 'Fe1' -> "Fe". Checks:
// the pair is written first upper, second lower, never with a digit, sign or
// point second, and blank-padded past two characters; the atomic number is
// one of the element table's or left as it was.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/structure/chem_tables.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view label = fuzz::text_of(data, size);
  runtime::Fixed_Text<4> symbol;
  int z = -7;
  chem_tables::Extract_Chem_Symbol(label, symbol, z);
  const char first = symbol(1), second = symbol(2);
  fuzz::require(!(first >= 'a' && first <= 'z'), "the first character is not a lower-case letter");
  fuzz::require(!(second >= 'A' && second <= 'Z'), "the second character is not an upper-case letter");
  fuzz::require(std::string_view("1234567890+-.").find(second) == std::string_view::npos,
                "no digit, sign or point second");
  fuzz::require(symbol(3) == ' ' && symbol(4) == ' ', "blank past the pair");
  fuzz::require(z == -7 || (z >= 1 && z <= chem_tables::Element_Table.size()), "an atomic number of the table");

  runtime::Fixed_Text<1> one;
  chem_tables::Extract_Chem_Symbol(label, one);
  fuzz::require(one(1) == first, "a shorter text takes the first character");
  return 0;
}
