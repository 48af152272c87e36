// Constant tables of the special functions: the Chebyshev coefficients of the
// Debye functions of orders 1 to 4 and the Bernoulli numbers of their power
// series.
#pragma once
#include <array>

namespace qv::math {

// Chebyshev coefficients of D_k(x) on 0 <= x <= 4 in the variable
// t = x^2/8 - 1, for k = 1..4 (row k-1), indices 0..18. The 0th coefficient
// enters with weight one half.
constexpr int Debye_Chebyshev_Terms = 19;
extern const std::array<std::array<double, Debye_Chebyshev_Terms>, 4> Debye_Chebyshev_Table;

// B_2, B_4, ..., B_24 as the nearest doubles (index 0 holds B_2).
constexpr int Debye_Bernoulli_Terms = 12;
extern const std::array<double, Debye_Bernoulli_Terms> Debye_Bernoulli_Table;

}  // namespace math
