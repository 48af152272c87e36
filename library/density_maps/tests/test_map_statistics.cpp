/*
 * Checks the statistics of a map (largest and smallest value, mean, rms deviation from the mean)
 * and the linear, bilinear and trilinear interpolation helpers, against reference values and
 * numbers worked by hand. Calc_Rho_Statistics reports through four reference arguments and the
 * per-thread Maps_Error_State, which a successful call leaves cleared. The interpolation helpers
 * see only corner values and weights. Corner values go in with the last coordinate changing
 * fastest, and a caller with a periodic map has to fold the neighbours itself.
 */
#include "library/density_maps/map_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "library/density_maps/tests/reference_files.h"

namespace qv::density_maps {
namespace {

using testing::read_f32;
using testing::read_reference_structures;

// Leading blanks survive the trimming: one of the expected texts below starts with a space.
std::string message() { return std::string(Maps_Error_State.message.trimmed()); }

TEST(RhoStatistics, MatchNumpyAndMaptbxOnCctbxMaps) {
  const auto structures = read_reference_structures();
  ASSERT_EQ(structures.size(), 3u);
  for (const auto& s : structures) {
    SCOPED_TRACE(s.name);
    const Map_View<const float> rho(s.map, s.grid[0], s.grid[1], s.grid[2]);
    float hi = 0, lo = 0, mean = 0, rms = 0;
    Calc_Rho_Statistics(rho, hi, lo, mean, rms);
    ASSERT_FALSE(Maps_Error_State.flag);
    // The extremes are elements of the map and must match exactly, while the mean and rms carry
    // rounding from the summation and get a relative 1e-6.
    EXPECT_EQ(hi, static_cast<float>(s.numpy[0]));
    EXPECT_EQ(lo, static_cast<float>(s.numpy[1]));
    for (const auto* ref : {&s.numpy, &s.maptbx}) {
      EXPECT_NEAR(mean, (*ref)[2], 1e-6 * std::fabs((*ref)[2]));
      EXPECT_NEAR(rms, (*ref)[3], 1e-6 * (*ref)[3]);
    }
  }
}

TEST(RhoStatistics, EdgeCases) {
  struct Case {
    const char* what;
    std::vector<float> values;
    int nx, ny, nz;
    float hi, lo, mean, rms;
  };
  // In the third case each value lies 0.005 from the mean, a variance of 2.5e-5, and the rms is
  // reported as 0. In the last the deviation is 0.02, the variance 4e-4 and the rms 0.02. The cut
  // between them applies to the variance.
  const Case cases[] = {
      {"one point", {2.5f}, 1, 1, 1, 2.5f, 2.5f, 2.5f, 0.0f},
      {"constant", std::vector<float>(24, -3.0f), 2, 3, 4, -3.0f, -3.0f, -3.0f, 0.0f},
      {"variance 2.5e-5 is 0", {0.0f, 0.01f, 0.0f, 0.01f}, 2, 2, 1, 0.01f, 0.0f, 0.005f, 0.0f},
      {"variance 4e-4", {0.0f, 0.04f, 0.04f, 0.0f}, 1, 2, 2, 0.04f, 0.0f, 0.02f, 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rms starts at -1 so that an expected 0 has to be written by the call.
    float hi = 0, lo = 0, mean = 0, rms = -1;
    Calc_Rho_Statistics(Map_View<const float>(c.values, c.nx, c.ny, c.nz), hi, lo, mean, rms);
    EXPECT_FALSE(Maps_Error_State.flag);
    EXPECT_EQ(hi, c.hi);
    EXPECT_EQ(lo, c.lo);
    EXPECT_FLOAT_EQ(mean, c.mean);
    EXPECT_NEAR(rms, c.rms, 1e-7f);
  }
}

TEST(RhoStatistics, EmptyOrTooLargeMapLeavesTheResultsAndLaterCallClears) {
  // Negative extents count as zero ones. The last case has 4e9 points, more than a 32-bit signed
  // int holds, so the product needs a wider type to be recognised as too large.
  const struct {
    int nx, ny, nz;
    const char* text;
  } cases[] = {{4, 0, 4, "Some dimension on Rho is zero"},
               {3, -2, 1, "Some dimension on Rho is zero"},
               {2000, 2000, 1000, " Rho is too large"}};
  for (const auto& c : cases) {
    float hi = 7, lo = 7, mean = 7, rms = 7;
    // No element is read: the view may point nowhere.
    Calc_Rho_Statistics(Map_View<const float>(static_cast<const float*>(nullptr), c.nx, c.ny, c.nz), hi, lo, mean,
                        rms);
    EXPECT_TRUE(Maps_Error_State.flag);
    EXPECT_EQ(message(), c.text);
    EXPECT_EQ(hi, 7);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(mean, 7);
    EXPECT_EQ(rms, 7);
  }
  const std::vector<float> one{1.0f};
  float hi, lo, mean, rms;
  // No Reset_Maps_Error comes before this: the call itself must clear the flag and the text left
  // by the refusals.
  Calc_Rho_Statistics(Map_View<const float>(one, 1, 1, 1), hi, lo, mean, rms);
  EXPECT_FALSE(Maps_Error_State.flag);
  EXPECT_EQ(message(), "");
}

TEST(RhoStatistics, NonFiniteValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  float hi, lo, mean, rms;
  std::vector<float> v(27, 1.0f);
  // One NaN must reach all four results. Comparisons with NaN are false, so a plain search for the
  // extremes would pass over it.
  v[13] = nan;
  Calc_Rho_Statistics(Map_View<const float>(v, 3, 3, 3), hi, lo, mean, rms);
  EXPECT_TRUE(std::isnan(hi) && std::isnan(lo) && std::isnan(mean) && std::isnan(rms));
  v[13] = inf;
  Calc_Rho_Statistics(Map_View<const float>(v, 3, 3, 3), hi, lo, mean, rms);
  EXPECT_EQ(hi, inf);
  EXPECT_EQ(lo, 1.0f);
  EXPECT_EQ(mean, inf);
}

TEST(RhoStatistics, ErrorStateIsPerThread) {
  float hi, lo, mean, rms;
  Calc_Rho_Statistics(Map_View<const float>(static_cast<const float*>(nullptr), 0, 1, 1), hi, lo, mean, rms);
  ASSERT_TRUE(Maps_Error_State.flag);
  bool other = true;
  // The lambda reads the flag of the new thread, not of the one that failed. other starts as true,
  // so false proves that the read took place, and the join orders it before the check.
  std::thread([&] { other = Maps_Error_State.flag; }).join();
  EXPECT_FALSE(other);
  Reset_Maps_Error();
  EXPECT_FALSE(Maps_Error_State.flag);
}

TEST(Interpolation, CornersAndCentres) {
  EXPECT_FLOAT_EQ(Linear_Interp(0.25f, 2.0f, 6.0f), 3.0f);
  const float f[4] = {1.0f, 2.0f, 4.0f, 8.0f};  // (0,0), (0,1), (1,0), (1,1)
  for (int a = 0; a <= 1; ++a)
    for (int b = 0; b <= 1; ++b)
      EXPECT_FLOAT_EQ(Bilinear_Interp(static_cast<float>(a), static_cast<float>(b), f[0], f[1], f[2], f[3]), f[2 * a + b]);
  EXPECT_FLOAT_EQ(Bilinear_Interp(0.5f, 0.5f, f[0], f[1], f[2], f[3]), 3.75f);
  float g[8];
  // The squares keep the corner values from being linear in n, so exchanged arguments change the
  // result.
  for (int n = 0; n < 8; ++n) g[n] = static_cast<float>(n * n) - 3.0f;
  float sum = 0;
  for (int n = 0; n < 8; ++n) {
    // The bits of n are the corner, u highest and w lowest: n = 6 is the corner (1, 1, 0) and must
    // return g[6] = 33.
    const float u = static_cast<float>(n >> 2), v = static_cast<float>((n >> 1) & 1), w = static_cast<float>(n & 1);
    EXPECT_FLOAT_EQ(Trilinear_Interp(u, v, w, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]), g[n]);
    sum += g[n];
  }
  EXPECT_FLOAT_EQ(Trilinear_Interp(0.5f, 0.5f, 0.5f, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]), sum / 8);
}

TEST(Interpolation, TrilinearMatchesScipyOnARandomPeriodicMap) {
  const std::vector<float> map = read_f32("interp_map.f32");
  const std::vector<float> pts = read_f32("interp_points.f32");
  const int n[3] = {12, 10, 8};
  ASSERT_EQ(map.size(), 960u);
  ASSERT_EQ(pts.size(), 4000u);
  const Map_View<const float> rho(map, n[0], n[1], n[2]);
  for (std::size_t p = 0; p < 1000; ++p) {
    int lo[3], hi[3];
    float t[3];
    for (int a = 0; a < 3; ++a) {
      // Each point holds three fractional coordinates and the expected value. The cell and weight
      // are formed in double, and floor keeps the weight from 0 to 1 for negative coordinates too.
      const double g = static_cast<double>(pts[4 * p + a]) * n[a];
      const double cell = std::floor(g);
      t[a] = static_cast<float>(g - cell);
      // The second remainder folds negative cells. For n = 12 and cell = -1 it gives i = 11, so
      // the neighbours are the points 12 and 1, across the cell face.
      const int i = static_cast<int>(((static_cast<long>(cell) % n[a]) + n[a]) % n[a]);
      lo[a] = i + 1;
      hi[a] = (i + 1) % n[a] + 1;
    }
    auto f = [&](int a, int b, int c) { return rho(a ? hi[0] : lo[0], b ? hi[1] : lo[1], c ? hi[2] : lo[2]); };
    const float v = Trilinear_Interp(t[0], t[1], t[2], f(0, 0, 0), f(0, 0, 1), f(0, 1, 0), f(0, 1, 1), f(1, 0, 0),
                                     f(1, 0, 1), f(1, 1, 0), f(1, 1, 1));
    EXPECT_NEAR(v, pts[4 * p + 3], 1e-5f * std::fabs(pts[4 * p + 3])) << "point " << p;
  }
}

}  // namespace
}  // namespace qv::density_maps
