#include "library/math/number_theory.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <numeric>

namespace qv::math {

namespace {

// Magnitudes in 64 bits: |-2^31| does not fit in an int.
std::int64_t magnitude(int x) { return x < 0 ? -static_cast<std::int64_t>(x) : x; }

std::int64_t max_magnitude(lib::Vector_View<const int> v) {
  std::int64_t m = 0;
  for (int i = 1; i <= v.size(); ++i) m = std::max(m, magnitude(v(i)));
  return m;
}

std::int64_t common_divisor(lib::Vector_View<const int> v) {
  std::int64_t g = 0;
  for (int i = 1; i <= v.size(); ++i) g = std::gcd(g, magnitude(v(i)));
  return g;
}

// Smallest prime factor of g >= 2, by trial division (g <= 2^31).
std::int64_t smallest_prime_factor(std::int64_t g) {
  if (g % 2 == 0) return 2;
  for (std::int64_t d = 3; d * d <= g; d += 2)
    if (g % d == 0) return d;
  return g;
}

bool is_prime(std::int64_t p) { return p >= 2 && smallest_prime_factor(p) == p; }

// The first prime >= l, for l >= 2: from the table while it reaches, beyond by
// trial (2^31 - 1 is prime, so the search ends within 32 bits).
std::int64_t prime_at_or_above(std::int64_t l) {
  const auto it = std::lower_bound(Prime_Table.begin(), Prime_Table.end(), l);
  if (it != Prime_Table.end()) return *it;
  std::int64_t p = l;
  while (!is_prime(p)) ++p;
  return p;
}

bool is_coprime(lib::Vector_View<const int> v, const int* limit) {
  if (v.size() == 0) return false;
  const std::int64_t m = max_magnitude(v);
  if (m == 1) return true;
  if (m == 0) return false;
  const std::int64_t g = common_divisor(v);
  if (g == 1) return true;
  // Without a limit every prime up to m is tried, and every prime factor of g
  // is at most m.
  if (!limit) return false;
  const std::int64_t top = *limit <= 2 ? 2 : prime_at_or_above(*limit);
  return smallest_prime_factor(g) > top;
}

void reduce(lib::Vector_View<const int> v, lib::Vector_View<int> w, int* factor) {
  assert(w.size() == v.size());
  for (int i = 1; i <= v.size(); ++i) w(i) = v(i);
  if (factor) *factor = 1;
  if (max_magnitude(v) < 2) return;
  std::int64_t g = common_divisor(v);
  if (g > std::numeric_limits<int>::max()) g /= 2;
  if (g <= 1) return;
  for (int i = 1; i <= v.size(); ++i) w(i) = static_cast<int>(v(i) / g);
  if (factor) *factor = static_cast<int>(g);
}

}  // namespace

bool Is_Coprime_Vector(lib::Vector_View<const int> v) { return is_coprime(v, nullptr); }
bool Is_Coprime_Vector(lib::Vector_View<const int> v, int limit) { return is_coprime(v, &limit); }

void Reduce_Common_Factor(lib::Vector_View<const int> v, lib::Vector_View<int> w) { reduce(v, w, nullptr); }
void Reduce_Common_Factor(lib::Vector_View<const int> v, lib::Vector_View<int> w, int& factor) {
  reduce(v, w, &factor);
}

int Least_Common_Multiple(int a, int b) {
  const int big = std::max(a, b), small = std::min(a, b);
  if (small <= 1) return big;
  const std::int64_t l = static_cast<std::int64_t>(big) / std::gcd(big, small) * small;
  return l > std::numeric_limits<int>::max() ? 0 : static_cast<int>(l);
}

}  // namespace math
