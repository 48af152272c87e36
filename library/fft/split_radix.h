// One-dimensional split-radix transform of complex single-precision vectors
// whose length is a power of two from 2 to 2^20: forward unscaled, inverse
// (option "INV") scaled by 1/n. Used by the profile convolution.
// Uses: the array views, and the program stop for refused work storage.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/fft/fft_arrays.h"

namespace qv::fft {

// Forward: F(m) = sum_j x(j) exp(-2 pi i jm/n). Inverse, when `option`
// equals "INV" with trailing blanks ignored and letter case significant
// ("INV  " yes; "inv", "INVERSE" no): F(m) = (1/n) sum_j x(j) exp(+2 pi i jm/n).
// A length other than 2^k, 1 <= k <= 20 (so also n = 1) leaves `v` unchanged
// and sets *status = 1; a valid length sets *status = 0. Without a status an
// invalid length is not reported. Refused work storage (2n reals) stops the
// program with a message.
void Transform_FFT_Pow2(lib::Vector_View<Complex> v, std::optional<std::string_view> option = std::nullopt,
                        int* status = nullptr);

// The same transform into a new vector; `v` is not changed. An invalid
// length gives an empty vector.
std::vector<Complex> Get_FFT_Pow2(lib::Vector_View<const Complex> v,
                                  std::optional<std::string_view> option = std::nullopt);

}  // namespace qv::fft
