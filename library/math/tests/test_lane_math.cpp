// The eight-lane helpers: accuracy of the exponential and of the turn
// sine and cosine against the C library in double, the fixed-point turns on
// exact and non-finite inputs, and the base and AVX2 builds of one body
// giving the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "library/math/lane_math.h"

using namespace qv::math::lanes;

namespace {

// e^x and (sin, cos) of 2 pi U / 2^32 over n values (n a multiple of 8).
[[gnu::always_inline]] inline void body(const float* x, const std::uint32_t* u, float* e, float* s, float* c, int n) {
  // There is no tail loop, so an n of 12 would make the second pass read and write elements 8 to
  // 15. Both sample counts used here, 1 << 14 and 4096, divide by 8.
  for (int i = 0; i < n; i += 8) {
    v8f y;
    // Copying through memcpy lets x, u and the outputs have plain float alignment; dereferencing a
    // v8f pointer into them would assume more.
    std::memcpy(&y, x + i, sizeof y);
    exp8(y);
    std::memcpy(e + i, &y, sizeof y);
    v8u U;
    std::memcpy(&U, u + i, sizeof U);
    v8f sv, cv;
    sincos_turns(U, sv, cv);
    std::memcpy(s + i, &sv, sizeof sv);
    std::memcpy(c + i, &cv, sizeof cv);
  }
}
// The target attribute covers this wrapper alone, and the forced inlining of body makes the shared
// source compile with AVX2 enabled here. Call it only after the processor check.
[[gnu::target("avx2")]] void body_avx2(const float* x, const std::uint32_t* u, float* e, float* s, float* c, int n) {
  body(x, u, e, s, c, n);
}
void body_base(const float* x, const std::uint32_t* u, float* e, float* s, float* c, int n) {
  body(x, u, e, s, c, n);
}

// Spacing from |v| to the next float above, taken in double so that the subtraction is exact:
// 2^-23 for v = 1.
double ulp_of(float v) {
  return double(std::nextafter(std::fabs(v), std::numeric_limits<float>::infinity())) - std::fabs(double(v));
}

struct Samples {
  std::vector<float> x, e, s, c;
  std::vector<std::uint32_t> u;
};

Samples samples(int n) {
  Samples p;
  // The fixed seed makes two calls with the same n return equal inputs, which the bit comparison
  // of the two builds depends on.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> dx(-86.0f, 87.0f);
  for (int i = 0; i < n; ++i) {
    p.x.push_back(dx(gen));
    p.u.push_back(static_cast<std::uint32_t>(gen()));
  }
  p.e.resize(std::size_t(n));
  p.s.resize(std::size_t(n));
  p.c.resize(std::size_t(n));
  return p;
}

TEST(LaneMath, ExponentialWithinTwoUlpAndTurnsWithinOneMillionth) {
  Samples p = samples(1 << 14);
  body_base(p.x.data(), p.u.data(), p.e.data(), p.s.data(), p.c.data(), int(p.x.size()));
  double worst_ulp = 0, worst_sc = 0;
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    const double want = std::exp(double(p.x[i]));
    // Dividing by the spacing at the expected value turns the error into ulps. The cutoff keeps to
    // normal floats; the lowest input, -86, gives about 4.5e-38 and still counts.
    if (want >= 1.2e-38) worst_ulp = std::max(worst_ulp, std::fabs(double(p.e[i]) - want) / ulp_of(float(want)));
    // Read as signed, 3 << 30 becomes a quarter turn backwards instead of three quarters forwards:
    // same sine and cosine, smaller argument.
    const double a = 6.283185307179586 * double(static_cast<std::int32_t>(p.u[i])) / 4294967296.0;
    worst_sc = std::max({worst_sc, std::fabs(double(p.s[i]) - std::sin(a)), std::fabs(double(p.c[i]) - std::cos(a))});
  }
  EXPECT_LE(worst_ulp, 2.0);
  EXPECT_LT(worst_sc, 1e-6);
}

TEST(LaneMath, ExponentialLimits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // e^88 is about 1.65e38 and still fits a float, while e^89, about 4.5e38, overflows. e^-88,
  // about 6e-39, is below the normal range and is expected as zero.
  v8f y = {0.0f, -0.0f, -88.0f, 89.0f, nan, 1.0f, -1.0f, 88.0f};
  exp8(y);
  EXPECT_EQ(y[0], 1.0f);
  EXPECT_EQ(y[1], 1.0f);
  EXPECT_EQ(y[2], 0.0f);
  EXPECT_TRUE(std::isinf(y[3]));
  EXPECT_TRUE(std::isnan(y[4]));
  EXPECT_NEAR(y[5], 2.718281828f, 2e-6f);
  EXPECT_NEAR(y[6], 0.3678794412f, 1e-7f);
  EXPECT_TRUE(std::isfinite(y[7]));
}

TEST(LaneMath, FixedPointTurns) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The result is the fraction of a turn times 2^32, so -0.25 becomes 0.75 of a turn. Doubles near
  // 1e16 are 2 apart, so the added 0.5 is lost and a whole number remains.
  const struct {
    double v;
    std::uint32_t want;
  } turns[] = {{0.0, 0u},           {0.5, 1u << 31},   {-0.25, 3u << 30}, {1.75, 3u << 30},
               {-1e-20, 0u},        {123456.5, 1u << 31}, {1e16 + 0.5, 0u}, {nan, 0u}, {inf, 0u}, {-inf, 0u}};
  for (const auto& t : turns) EXPECT_EQ(fixed_turn(t.v), t.want) << t.v;
  const struct {
    float x;
    std::uint32_t want;
  } positions[] = {{0.0f, 0u}, {0.5f, 1u << 31}, {-0.25f, 3u << 30}, {3.125f, 1u << 29},
                   {std::numeric_limits<float>::quiet_NaN(), 0u}, {2e9f, 0u}, {-std::numeric_limits<float>::infinity(), 0u}};
  for (const auto& p : positions) EXPECT_EQ(position_turns(p.x), p.want) << p.x;
  // h'.x + h.t in turns is exact whatever the size of the index: 1/8 of a
  // turn times 1000003 is 3/8 of a turn.
  EXPECT_EQ(position_turns(0.125f) * 1000003u, 3u << 29);
}

TEST(LaneMath, BaseAndAvx2BuildsGiveTheSameBits) {
  if (!qv::runtime::Cpu_Has_AVX2()) GTEST_SKIP() << "no AVX2 on this processor";
  Samples a = samples(4096), b = samples(4096);
  body_base(a.x.data(), a.u.data(), a.e.data(), a.s.data(), a.c.data(), int(a.x.size()));
  body_avx2(b.x.data(), b.u.data(), b.e.data(), b.s.data(), b.c.data(), int(b.x.size()));
  // Comparing bytes is stricter than comparing floats, since 0 and -0 would differ here.
  EXPECT_EQ(std::memcmp(a.e.data(), b.e.data(), a.e.size() * 4), 0);
  EXPECT_EQ(std::memcmp(a.s.data(), b.s.data(), a.s.size() * 4), 0);
  EXPECT_EQ(std::memcmp(a.c.data(), b.c.data(), a.c.size() * 4), 0);
}

}  // namespace
