#include "platform/runtime/uniform_random.h"

namespace qv::runtime {

// xorshift64* (Vigna 2016): 64 bits of state, which are exactly the two 32-bit
// seed words; the top 24 bits of the scrambled output make the float.
namespace {
constexpr std::uint64_t default_state = 0x2545F4914F6CDD1DULL;
std::uint64_t state = default_state;

std::uint64_t pack(std::int32_t s1, std::int32_t s2) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s1)) << 32) |
         static_cast<std::uint32_t>(s2);
}
}  // namespace

float Random_Uniform() {
  std::uint64_t x = state;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  state = x;
  const std::uint64_t r = x * 0x2545F4914F6CDD1DULL;
  return static_cast<float>(r >> 40) * 0x1.0p-24f;  // 24 bits: at most 1 - 2^-24
}

void Set_Random_Seed(std::int32_t s1, std::int32_t s2) {
  const std::uint64_t s = pack(s1, s2);
  state = s != 0 ? s : default_state;  // xorshift never leaves the zero state
}

void Get_Random_Seed(std::int32_t& s1, std::int32_t& s2) {
  s1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(state >> 32));
  s2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(state & 0xFFFFFFFFu));
}

void Reset_Random_Seed() { state = default_state; }

}  // namespace runtime
