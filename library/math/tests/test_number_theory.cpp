/*
 * Tests the prime table, the coprimality check, the removal of a common factor and the least
 * common multiple. The prime table and most multiples are compared with values from misc.txt; the
 * rest use inline cases that favour the end of the prime table and the limits of int.
 */
#include "library/math/number_theory.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "library/core/tests/reference_data.h"

using namespace qv;

using V = std::vector<int>;

TEST(NumberTheory, PrimeTableMatchesSympy) {
  const test_data::Reference ref("misc.txt");
  const auto& primes = ref["primes"].v;
  // Stops the test on a size mismatch, because the loop below indexes both sequences with one
  // counter.
  ASSERT_EQ(primes.size(), math::Prime_Table.size());
  for (std::size_t k = 0; k < primes.size(); ++k) EXPECT_EQ(math::Prime_Table[k], static_cast<int>(primes[k])) << k + 1;
  EXPECT_EQ(math::Prime_Table.back(), 7919);
}

TEST(NumberTheory, CoprimeVectors) {
  const struct {
    V v;
    // The expected values show primes tried up to the first one at or above the limit. Limit 10
    // still finds 11 in 121 but not 13 in 169; 7920 reaches 7927, while 7900 stops at 7901.
    int limit;  // 0: no limit
    bool coprime;
  } cases[] = {
      {{1, 0, 0}, 0, true},     {{2, 3, 0}, 0, true},    {{-1, 1, 1}, 0, true},  {{0, 0, 0}, 0, false},
      {{2, 4, 6}, 0, false},    {{3, 0, -9}, 0, false},  {{3, 0, 9}, 2, true},   {{3, 0, 9}, 3, false},
      {{49, 14, 0}, 10, false}, {{121, 0}, 10, false},   {{169, 0}, 10, true},   {{}, 0, false},
      // Common factors beyond the table's last prime, 7919, are found.
      {{7927, 0, 0}, 0, false}, {{8000 * 3, 8000 * 7}, 0, false}, {{2 * 7927, 3 * 7927}, 0, false},
      {{2 * 7927, 3 * 7927}, 7920, false}, {{2 * 7927, 3 * 7927}, 7900, true},
      {{std::numeric_limits<int>::min(), 0}, 0, false}, {{std::numeric_limits<int>::min(), 3}, 0, true},
  };
  for (const auto& c : cases) {
    const bool got = c.limit ? math::Is_Coprime_Vector(c.v, c.limit) : math::Is_Coprime_Vector(c.v);
    EXPECT_EQ(got, c.coprime) << (c.v.empty() ? 0 : c.v[0]) << " limit " << c.limit;
  }
}

TEST(NumberTheory, ReduceCommonFactor) {
  // Signs stay in the vector and the factor is positive. For the smallest int the full divisor
  // 2^31 does not fit in int, so 2^30 is taken out and -2 remains.
  const struct {
    V v, w;
    int factor;
  } cases[] = {
      {{2, 4, 6}, {1, 2, 3}, 2},
      {{12, 18, 0}, {2, 3, 0}, 6},
      {{0, 0, 6}, {0, 0, 1}, 6},
      {{0, -4, 0}, {0, -1, 0}, 4},
      {{1, 0, 0}, {1, 0, 0}, 1},
      {{0, 0, 0}, {0, 0, 0}, 1},
      {{8000, 16000, 0}, {1, 2, 0}, 8000},  // beyond the table's reach
      {{3 * 7927, -6 * 7927}, {1, -2}, 3 * 7927},
      {{std::numeric_limits<int>::min(), 0}, {-2, 0}, 1 << 30},
  };
  for (const auto& c : cases) {
    // Neither 99 nor the -1 below is an expected result, so an unwritten output fails.
    V w(c.v.size(), 99);
    int factor = -1;
    math::Reduce_Common_Factor(c.v, w, factor);
    EXPECT_EQ(w, c.w) << c.v[0];
    EXPECT_EQ(factor, c.factor) << c.v[0];
  }
}

TEST(NumberTheory, LeastCommonMultipleMatchesPython) {
  const test_data::Reference ref("misc.txt");
  const auto &a = ref["lcm.a"].v, &b = ref["lcm.b"].v, &want = ref["lcm"].v;
  for (std::size_t k = 0; k < a.size(); ++k)
    EXPECT_EQ(math::Least_Common_Multiple(static_cast<int>(a[k]), static_cast<int>(b[k])), static_cast<int>(want[k]))
        << a[k] << " " << b[k];
  EXPECT_EQ(math::Least_Common_Multiple(0, 9), 9);
  EXPECT_EQ(math::Least_Common_Multiple(9, 1), 9);
  // The negative argument is passed over, as 0 is above: the result is 6, not 12.
  EXPECT_EQ(math::Least_Common_Multiple(-4, 6), 6);
  // Beyond 32 bits: 0, never a wrapped product.
  EXPECT_EQ(math::Least_Common_Multiple(65536, 65535), 0);
  // Neighbouring integers share no factor, so the true result is their full product, near 2^62.
  EXPECT_EQ(math::Least_Common_Multiple(std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 1), 0);
}
