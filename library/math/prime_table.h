// The first 1000 prime numbers in increasing order: Prime_Table[0] is 2,
// Prime_Table[999] is 7919 (the k-th prime, counted from 1, is
// Prime_Table[k - 1]).
#pragma once
#include <array>

namespace qv::math {

constexpr int Prime_Table_Size = 1000;
extern const std::array<int, Prime_Table_Size> Prime_Table;

}  // namespace math
