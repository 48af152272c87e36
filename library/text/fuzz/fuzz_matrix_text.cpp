// Fuzz target: the readers of linear expressions and setting changes. The
// first byte picks the symbols ("abc;" or "xyz,"), the rest is the text.
// Checks: every coefficient, matrix element and origin component is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cmake/fuzz_support.h"
#include "library/text/matrix_text.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in = fuzz::text_of(data, size);
  const bool xyz = !in.empty() && (in[0] & 1) != 0;
  if (!in.empty()) in.remove_prefix(1);

  text::Row3 row{};
  text::Get_Row_From_Text(in, row, xyz ? "xyz" : "abc");
  for (float v : row) fuzz::require(std::isfinite(v), "row coefficients are finite");

  math3d::Matrix3<float> m{};
  text::Row3 origin{};
  text::Get_Transformation_From_Text(in, m, origin, xyz ? "xyz," : "abc;");
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) fuzz::require(std::isfinite(m(i, j)), "matrix elements are finite");
  for (float v : origin) fuzz::require(std::isfinite(v), "origin components are finite");
  return 0;
}
