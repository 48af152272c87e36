/*
 * Checks the periodic resampling of a map over a box and the cutting of plane sections, against
 * stored reference arrays and against small maps whose answers follow by hand. The tests wrap flat
 * arrays, x fastest, in views with 1-based indices, call the routine and compare its output or the
 * message left in Maps_Error_State. Where the flag is read, Reset_Maps_Error runs before the call.
 * A resampled map has one point more than the grid along each axis, so a box of one whole cell
 * ends on a copy of its first plane.
 */
#include "library/density_maps/map_resampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/density_maps/tests/reference_files.h"

namespace qv::density_maps {
namespace {

using testing::read_f32;

// Extents of the map in interp_map.f32. The literal sizes 13, 11 and 9 further down are these plus
// one and must change with them.
constexpr std::array<int, 3> n = {12, 10, 8};

std::string message() { return std::string(Maps_Error_State.message.trimmed()); }

TEST(ResampleRhoBox, MatchesScipyOnTheBoxes) {
  const std::vector<float> map = read_f32("interp_map.f32");
  const std::vector<float> ref = read_f32("interp_boxes.f32");
  const Map_View<const float> rho(map, n[0], n[1], n[2]);
  // The limits come in pairs, first and last for x, then y, then z. The third box crosses the
  // origin along x and runs backwards along z, from 0.9 down to 0.4.
  const std::array<float, 6> boxes[] = {{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
                                        {0.25f, 0.75f, 0.0f, 1.0f, 0.0f, 1.0f},
                                        {-0.25f, 0.25f, 0.1f, 0.6f, 0.9f, 0.4f}};
  const std::size_t size = 13 * 11 * 9;
  ASSERT_EQ(ref.size(), 3 * size);
  for (std::size_t b = 0; b < 3; ++b) {
    // The fill of -99 exposes a point that is never written. The tolerance is relative, so a
    // reference of 0 would have to be met exactly.
    std::vector<float> out(size, -99.0f);
    Reset_Maps_Error();
    Resample_Rho_Box(rho, n, boxes[b], Map_View<float>(out, 13, 11, 9));
    ASSERT_FALSE(Maps_Error_State.flag) << message();
    for (std::size_t p = 0; p < size; ++p)
      ASSERT_NEAR(out[p], ref[b * size + p], 1e-5f * std::fabs(ref[b * size + p])) << "box " << b << " element " << p;
  }
}

TEST(ResampleRhoBox, UnitBoxRepeatsTheFirstPlaneAndLinearMapFollowsTheLine) {
  // Each value spells out its 0-based indices as i + 10 j + 100 k, so a wrong neighbour or a
  // swapped axis shows in the digits.
  std::vector<float> map(4 * 4 * 4);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) map[static_cast<std::size_t>(i + 4 * (j + 4 * k))] = static_cast<float>(i + 10 * j + 100 * k);
  const Map_View<const float> rho(map, 4, 4, 4);
  std::vector<float> out(125);
  const Map_View<float> o(out, 5, 5, 5);
  // Limits 1e-6 off a cell edge must still give exact grid values. Without snapping to the edge,
  // the first point would lie 4e-6 steps along x and come out as 4e-6, not 0.
  Resample_Rho_Box(rho, {4, 4, 4}, {1e-6f, 1.0f, 0.0f, 1.0f - 1e-6f, 0.0f, 1.0f}, o);
  for (int k = 1; k <= 5; ++k)
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(o(i, j, k), rho(i <= 4 ? i : 1, j <= 4 ? j : 1, k <= 4 ? k : 1)) << i << j << k;
  // x in 0.25 .. 0.75 on a map linear in x inside the cell (i - 1 at x = (i - 1)/4).
  Resample_Rho_Box(rho, {4, 4, 4}, {0.25f, 0.75f, 0.0f, 1.0f, 0.0f, 1.0f}, o);
  // The five points are 0.125 apart. At i = 2, x = 0.375 is 1.5 grid steps and gives 1.5, while j
  // = 2 and k = 3 add 10 + 200, so 211.5 is expected.
  for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(o(i, 2, 3), 4.0f * (0.25f + 0.125f * static_cast<float>(i - 1)) + 210.0f);
}

TEST(ResampleRhoBox, BoxCellsAwayGivesItsPeriodicImage) {
  const std::vector<float> map = read_f32("interp_map.f32");
  const Map_View<const float> rho(map, n[0], n[1], n[2]);
  std::vector<float> near(13 * 11 * 9), far(near.size());
  Resample_Rho_Box(rho, n, {-0.25f, 0.25f, 0.1f, 0.6f, 0.9f, 0.4f}, Map_View<float>(near, 13, 11, 9));
  // This box is the one above moved by whole cells: -3 along x, +5 along y and -7 along z. The
  // tolerance scales with near[p] itself, so it presumes values that are not negative.
  Resample_Rho_Box(rho, n, {-3.25f, -2.75f, 5.1f, 5.6f, -6.1f, -6.6f}, Map_View<float>(far, 13, 11, 9));
  for (std::size_t p = 0; p < near.size(); ++p) ASSERT_NEAR(far[p], near[p], 2e-5f * near[p]) << p;
}

TEST(ResampleRhoBox, Refusals) {
  const std::vector<float> map(24, 1.0f);
  std::vector<float> out(60, -5.0f);
  const struct {
    std::array<int, 3> grid;
    int ox, oy, oz;
    std::array<float, 6> box;
    const char* text;
  } cases[] = {
      {{2, 3, 3}, 3, 4, 5, {0, 1, 0, 1, 0, 1}, "Resample_Rho_Box: the grid 2 x 3 x 3 differs from the extents of Rho 2 x 3 x 4"},
      {{2, 3, 4}, 3, 5, 4, {0, 1, 0, 1, 0, 1}, "Resample_Rho_Box: the resampled map is 3 x 5 x 4, not 3 x 4 x 5"},
      {{2, 3, 4}, 3, 4, 5, {0, NAN, 0, 1, 0, 1}, "Resample_Rho_Box: a box limit is not finite"},
  };
  // Each case breaks one condition. The second swaps the last two output extents, which keeps the
  // product at 60, so the extents must be compared and not just the size. A refused call leaves
  // the output as it was, hence the -5 throughout.
  for (const auto& c : cases) {
    Reset_Maps_Error();
    Resample_Rho_Box(Map_View<const float>(map, 2, 3, 4), c.grid, c.box, Map_View<float>(out, c.ox, c.oy, c.oz));
    EXPECT_TRUE(Maps_Error_State.flag);
    EXPECT_EQ(message(), c.text);
    for (float v : out) ASSERT_EQ(v, -5.0f);
  }
}

TEST(GetRhoSection, MatchesScipyForEachAxisCode) {
  const std::vector<float> map = read_f32("interp_map.f32");
  const std::vector<float> ref = read_f32("interp_sections.f32");
  const Map_View<const float> rho(map, n[0], n[1], n[2]);
  const int pu = 7, pv = 9;
  ASSERT_EQ(ref.size(), static_cast<std::size_t>(3 * pu * pv));
  // Extent of the axis that each code holds fixed: z for code 1, x for code 2 and y for code 3.
  const int fixed_extent[3] = {n[2], n[0], n[1]};
  for (int code = 1; code <= 3; ++code) {
    // Index M + 1 is the section of index 1 moved by one period: index 3
    // and index 3 + (M + 1) give the same section.
    for (int index : {3, 3 + fixed_extent[code - 1] + 1}) {
      std::vector<float> s(static_cast<std::size_t>(pu * pv), -1.0f);
      Reset_Maps_Error();
      // The limits are the first corner and then the last, not pairs per axis as in a box: u runs
      // from -0.3 to 1.2, over both cell faces, and v from 0.1 to 0.9.
      Get_Rho_Section(rho, n, code, index, {-0.3f, 0.1f, 1.2f, 0.9f}, {pu, pv}, lib::Matrix_View<float>(s, pu, pv));
      ASSERT_FALSE(Maps_Error_State.flag) << message();
      for (int p = 0; p < pu * pv; ++p) {
        const float want = ref[static_cast<std::size_t>((code - 1) * pu * pv + p)];
        ASSERT_NEAR(s[static_cast<std::size_t>(p)], want, 1e-5f * std::fabs(want)) << "code " << code << " index " << index << " element " << p;
      }
    }
  }
}

TEST(GetRhoSection, FirstPlaneClosedAndIndexPastTheLastIsTheFirst) {
  const std::vector<float> map = read_f32("interp_map.f32");
  const Map_View<const float> rho(map, n[0], n[1], n[2]);
  const int pu = n[0] + 1, pv = n[1] + 1;
  std::vector<float> a(static_cast<std::size_t>(pu * pv)), b(a.size());
  const lib::Matrix_View<float> sa(a, pu, pv), sb(b, pu, pv);
  Get_Rho_Section(rho, n, 1, 1, {0, 0, 1, 1}, {pu, pv}, sa);
  // With 8 planes this is index 9, the closing plane, which must equal the first one bit for bit
  // although both only come close to the map values.
  Get_Rho_Section(rho, n, 1, n[2] + 1, {0, 0, 1, 1}, {pu, pv}, sb);
  for (int j = 1; j <= pv; ++j)
    for (int i = 1; i <= pu; ++i) {
      // u and v are folded as v + 10 minus its integer part, in single
      // precision: the grid points come back within a few 1e-7.
      const float want = rho(i <= n[0] ? i : 1, j <= n[1] ? j : 1, 1);
      EXPECT_NEAR(sa(i, j), want, 1e-5f * want) << i << " " << j;
      EXPECT_EQ(sa(i, j), sb(i, j));
    }
}

TEST(GetRhoSection, InvalidArgumentsLeaveTheSectionAtZero) {
  const std::vector<float> map(24, 1.0f);
  const Map_View<const float> rho(map, 2, 3, 4);
  const struct {
    int code, pu, pv, rows, cols;
    std::array<int, 3> grid;
    const char* text;
  } cases[] = {
      {0, 3, 3, 3, 3, {2, 3, 4}, "Get_Rho_Section: axis code 0 is not 1, 2 or 3"},
      {4, 3, 3, 3, 3, {2, 3, 4}, "Get_Rho_Section: axis code 4 is not 1, 2 or 3"},
      {1, 1, 3, 3, 3, {2, 3, 4}, "Get_Rho_Section: pu = 1 is below 2"},
      {2, 3, -4, 3, 3, {2, 3, 4}, "Get_Rho_Section: pv = -4 is below 2"},
      {3, 3, 4, 3, 3, {2, 3, 4}, "Get_Rho_Section: the section array is 3 x 3, smaller than pu x pv = 3 x 4"},
      {1, 3, 3, 3, 3, {2, 3, 5}, "Get_Rho_Section: the grid 2 x 3 x 5 differs from the extents of Rho 2 x 3 x 4"},
  };
  for (const auto& c : cases) {
    // The fill of 7 proves that the refused call itself wrote the zeros. It clears the whole
    // array, even where pu = 1 asks for less, unlike the resampling, which leaves its output
    // alone.
    std::vector<float> s(static_cast<std::size_t>(c.rows * c.cols), 7.0f);
    Reset_Maps_Error();
    Get_Rho_Section(rho, c.grid, c.code, 1, {0, 0, 1, 1}, {c.pu, c.pv}, lib::Matrix_View<float>(s, c.rows, c.cols));
    EXPECT_TRUE(Maps_Error_State.flag);
    EXPECT_EQ(message(), c.text);
    for (float v : s) EXPECT_EQ(v, 0.0f);
  }
}

}  // namespace
}  // namespace qv::density_maps
