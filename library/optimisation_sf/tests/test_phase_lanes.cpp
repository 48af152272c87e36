// The lane atan2 and square root of the final sums: the largest error of
// the atan2 in ulp against atan2 in double over a dense grid of the plane
// (both axes, every quadrant, ratios down to the subnormal range, tiny and
// huge arguments), the signs of zero, the same bits from the base and the
// AVX2 builds, and the phase conventions of the reflection records.
#pragma GCC diagnostic ignored "-Wpsabi"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "library/optimisation_sf/phase_lanes.h"
#include "platform/runtime/cpu_features.h"

using namespace qv::optimisation_sf::phase_lanes;

namespace {

struct Block {
  float y[8], x[8];
};

[[gnu::target("avx2")]] void atan2_avx2(const Block& in, float* out) {
  v8f y, x, r;
  std::memcpy(&y, in.y, sizeof y);
  std::memcpy(&x, in.x, sizeof x);
  atan2_8(y, x, r);
  std::memcpy(out, &r, sizeof r);
}
void atan2_base(const Block& in, float* out) {
  v8f y, x, r;
  std::memcpy(&y, in.y, sizeof y);
  std::memcpy(&x, in.x, sizeof x);
  atan2_8(y, x, r);
  std::memcpy(out, &r, sizeof r);
}
[[gnu::target("avx2")]] void polar_avx2(const Block& in, float* modulus, float* phase) {
  v8f b, a, m, p;
  std::memcpy(&b, in.y, sizeof b);
  std::memcpy(&a, in.x, sizeof a);
  sqrt8(a * a + b * b, m);
  phase_degrees8(b, a, p);
  std::memcpy(modulus, &m, sizeof m);
  std::memcpy(phase, &p, sizeof p);
}
void polar_base(const Block& in, float* modulus, float* phase) {
  v8f b, a, m, p;
  std::memcpy(&b, in.y, sizeof b);
  std::memcpy(&a, in.x, sizeof a);
  sqrt8(a * a + b * b, m);
  phase_degrees8(b, a, p);
  std::memcpy(modulus, &m, sizeof m);
  std::memcpy(phase, &p, sizeof p);
}

std::uint32_t bits(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
float from_bits(std::uint32_t u) {
  float v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// The spacing of single-precision numbers at the exact value v.
double ulp_at(double v) {
  const double a = std::fabs(v);
  if (a < std::numeric_limits<float>::min()) return std::ldexp(1.0, -149);
  int e;
  std::frexp(static_cast<float>(a), &e);
  return std::ldexp(1.0, e - 24);
}

// The (y, x) pairs of the grid, padded to whole blocks with (0, 1).
std::vector<Block> grid() {
  std::vector<std::pair<float, float>> pairs;
  // The ratio t = min/max over its whole range [2^-40, 1], every 512th
  // number (every 16th within 1/4 of 1, where the error is largest against
  // the ulp), in all eight octants.
  for (std::uint32_t b = bits(0x1p-40f); b <= bits(1.0f); b += b >= bits(0.75f) ? 16 : 512) {
    const float t = from_bits(b);
    for (float sy : {1.0f, -1.0f})
      for (float sx : {1.0f, -1.0f}) {
        pairs.emplace_back(sy * t, sx * 1.0f);
        pairs.emplace_back(sy * 1.0f, sx * t);
      }
  }
  // Magnitudes from the smallest subnormal to near the largest float, with
  // both zeros, against each other in every sign: both axes, ratios that
  // underflow, subnormal over subnormal.
  std::vector<float> m = {0.0f};
  for (int e = -149; e <= 126; e += 5)
    for (float f : {1.0f, 1.3f, 1.7f}) m.push_back(std::ldexp(f, e));
  for (float p : m)
    for (float q : m)
      for (float sy : {1.0f, -1.0f})
        for (float sx : {1.0f, -1.0f}) pairs.emplace_back(sy * p, sx * q);
  std::vector<Block> blocks((pairs.size() + 7) / 8);
  for (std::size_t i = 0; i < blocks.size() * 8; ++i) {
    const auto [y, x] = i < pairs.size() ? pairs[i] : std::pair<float, float>{0.0f, 1.0f};
    blocks[i / 8].y[i % 8] = y;
    blocks[i / 8].x[i % 8] = x;
  }
  return blocks;
}

}  // namespace

TEST(PhaseLanes, Atan2WithinTwoUlpOverThePlane) {
  const std::vector<Block> blocks = grid();
  double worst = 0.0;
  float worst_y = 0.0f, worst_x = 0.0f;
  for (const Block& b : blocks) {
    float r[8];
    atan2_base(b, r);
    for (int i = 0; i < 8; ++i) {
      const double exact = std::atan2(static_cast<double>(b.y[i]), static_cast<double>(b.x[i]));
      const double err = std::fabs(static_cast<double>(r[i]) - exact) / ulp_at(exact);
      if (err > worst) {
        worst = err;
        worst_y = b.y[i];
        worst_x = b.x[i];
      }
      ASSERT_EQ(std::signbit(r[i]), std::signbit(exact)) << b.y[i] << ", " << b.x[i];
    }
  }
  std::printf("largest error of the lane atan2: %.3f ulp at (%.9g, %.9g), %zu points\n", worst, worst_y, worst_x,
              blocks.size() * 8);
  RecordProperty("largest_ulp_error", std::to_string(worst));
  EXPECT_LE(worst, 2.0) << "at (" << worst_y << ", " << worst_x << ")";
}

TEST(PhaseLanes, SignsOfZeroAndAxesAsTheCLibrary) {
  const float z = 0.0f, tiny = 0x1p-149f;
  const Block b = {{z, -z, z, -z, z, -z, 3.0f, -tiny}, {z, z, -z, -z, -2.0f, -tiny, -z, z}};
  float r[8];
  atan2_base(b, r);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(bits(r[i]), bits(std::atan2(b.y[i], b.x[i]))) << "atan2(" << b.y[i] << ", " << b.x[i] << ")";
}

TEST(PhaseLanes, BaseAndAvx2BuildsGiveTheSameBits) {
  if (!qv::runtime::Cpu_Has_AVX2()) GTEST_SKIP() << "no AVX2 on this processor";
  for (const Block& b : grid()) {
    float r0[8], r1[8], m0[8], m1[8], p0[8], p1[8];
    atan2_base(b, r0);
    atan2_avx2(b, r1);
    polar_base(b, m0, p0);
    polar_avx2(b, m1, p1);
    ASSERT_EQ(std::memcmp(r0, r1, sizeof r0), 0) << b.y[0] << ", " << b.x[0];
    ASSERT_EQ(std::memcmp(m0, m1, sizeof m0), 0) << b.y[0] << ", " << b.x[0];
    ASSERT_EQ(std::memcmp(p0, p1, sizeof p0), 0) << b.y[0] << ", " << b.x[0];
  }
}

// Degrees in [0, 360) with no -0: B = -0 and a tiny negative B (whose
// -1e-30 degrees plus 360 rounds to 360) give 0, the negative real axis 180
// from either zero, the axes exact; the modulus is the correctly rounded one.
TEST(PhaseLanes, PhaseConventionsOfTheRecords) {
  const Block b = {{-0.0f, -1.0e-30f, 0.0f, -0.0f, 1.0f, -1.0f, -1.0f, 4.0f},
                   {1.0f, 1.0f, -1.0f, -1.0f, 0.0f, -0.0f, 1.0f, -3.0f}};
  const double want[8] = {0.0, 0.0, 180.0, 180.0, 90.0, 270.0, 315.0, 180.0 - std::atan(4.0 / 3.0) * 57.29577951308232};
  float m[8], p[8];
  polar_base(b, m, p);
  for (int i = 0; i < 8; ++i) {
    if (i < 6)  // exact: the axes
      EXPECT_EQ(bits(p[i]), bits(static_cast<float>(want[i]))) << i << ": " << p[i];
    else
      EXPECT_NEAR(p[i], want[i], 5.0e-5) << i;
    EXPECT_EQ(bits(m[i]), bits(std::sqrt(b.x[i] * b.x[i] + b.y[i] * b.y[i]))) << i;
  }
  for (const Block& g : grid()) {
    polar_base(g, m, p);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(p[i] >= 0.0f && p[i] < 360.0f && !std::signbit(p[i])) << p[i];
  }
}
