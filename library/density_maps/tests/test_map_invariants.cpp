// Every routine of the module on random small maps, with NaN and infinite
// values, extents 1 to 5, boxes and limits from -10 to 10 and arrays sized
// exactly: no index leaves a map (the views assert it, the address
// sanitizer watches the arrays), every loop ends and nothing is written past
// an array's capacity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "library/density_maps/density_maps.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"

namespace qv::density_maps {
namespace {

// Mostly the return values are left unjudged: a trial demands bounds on counts and coordinates,
// finite output where the input allows it, and a lowered error flag for the statistics and the
// resampling. Refused arguments are part of the mix.
TEST(MapInvariants, RandomMapsBoxesAndArguments) {
  // The seed is fixed and one generator serves all draws, so inserting, removing or reordering a
  // draw changes the maps and arguments of the trials after it.
  std::mt19937 rng(20240611);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

  std::vector<symmetry::SpaceGroup_Type> groups(4);
  const char* symbols[4] = {"P 1", "P -1", "P 1 21/c 1", "F m -3 m"};
  for (int g = 0; g < 4; ++g) symmetry::Set_SpaceGroup(symbols[g], groups[static_cast<std::size_t>(g)]);
  cell::Cell_Type cell;
  cell::Set_Cell_Params({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, cell);

  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int nx = integer(1, 5), ny = integer(1, 5), nz = integer(1, 5);
    // Trials 0, 3, 6 and so on may hold NaN or infinities. The resampling check below relies on
    // the others being finite.
    const bool finite = trial % 3 != 0;
    std::vector<float> map(static_cast<std::size_t>(nx * ny * nz));
    for (float& v : map) {
      const int pick = integer(0, 19);
      // In a trial that is not finite, the picks 0, 1 and 2 out of 0 to 19 give NaN, +inf and
      // -inf, about 15 % of the points. Any other pick gives a value between -5 and 5.
      v = finite || pick > 2 ? static_cast<float>(uniform(-5, 5)) : pick == 0 ? nan : pick == 1 ? inf : -inf;
    }
    if (trial % 17 == 0) std::fill(map.begin(), map.end(), 0.0f);
    const Map_View<const float> rho(map, nx, ny, nz);
    const std::array<int, 3> grid{nx, ny, nz};

    float hi, lo, mean, rms;
    Calc_Rho_Statistics(rho, hi, lo, mean, rms);
    EXPECT_FALSE(Maps_Error_State.flag);

    // Peak search and the listing step.
    const int wanted = integer(1, 5);
    // Each peak is a column of four floats, the position and then the height, and there are
    // exactly as many columns as peaks wanted.
    std::vector<float> peaks(4 * static_cast<std::size_t>(wanted));
    int np = wanted;
    const auto& group = groups[static_cast<std::size_t>(integer(0, 3))];
    Search_Rho_Peaks(rho, group, cell, np, lib::Matrix_View<float>(peaks, 4, wanted), trial % 2 == 0);
    EXPECT_GE(np, 0);
    EXPECT_LE(np, wanted);
    for (int p = 0; p < 3 * np; ++p) {
      // p counts coordinates only: p / 3 is the column and p % 3 the row, so the height is
      // skipped. For p = 5 the index is 4 * 1 + 2 = 6, the z of the second peak.
      const float x = peaks[static_cast<std::size_t>(4 * (p / 3) + p % 3)];
      EXPECT_TRUE(x >= 0.0f && x < 1.0f) << x;
    }
    // The list may already be full here, so a refusal is allowed and only the bound on np is
    // checked.
    Add_Unique_Peak({static_cast<float>(uniform(-10, 10)), static_cast<float>(uniform(-10, 10)), nan, 1.0f}, group,
                    cell, np, lib::Matrix_View<float>(peaks, 4, wanted));
    EXPECT_LE(np, wanted);
    std::vector<int> scaled(map.size());
    for (std::size_t p = 0; p < map.size(); ++p) scaled[p] = integer(-1000, 1000);
    // Indices from -6 to 12 fall outside a map of extent 1 to 5 on both sides and must be folded
    // back. A coordinate of exactly 1 would fail.
    const auto x = Calc_Peak_Position(Map_View<const int>(scaled, nx, ny, nz), integer(-6, 12), integer(-6, 12), integer(-6, 12));
    for (float c : x) EXPECT_TRUE(c >= 0.0f && c < 1.0f) << c;

    // Resampling over any box, and sections with any arguments.
    std::array<float, 6> box;
    for (float& b : box) b = static_cast<float>(uniform(-10, 10));
    std::vector<float> out(static_cast<std::size_t>((nx + 1) * (ny + 1) * (nz + 1)));
    // The peak calls above may have raised the flag by a refusal, so it is cleared before the
    // resampling is judged.
    Reset_Maps_Error();
    Resample_Rho_Box(rho, grid, box, Map_View<float>(out, nx + 1, ny + 1, nz + 1));
    EXPECT_FALSE(Maps_Error_State.flag);
    if (finite) {
      for (float v : out) EXPECT_TRUE(std::isfinite(v));
    }
    // Sizes 0 and 1, like the axis codes 0 and 4 below, are refused by the section routine. The
    // array still gets at least one row and column.
    const int pu = integer(0, 6), pv = integer(0, 6);
    std::vector<float> section(static_cast<std::size_t>(std::max(pu, 1) * std::max(pv, 1)));
    Get_Rho_Section(rho, grid, integer(0, 4), integer(-10, 10),
                    {static_cast<float>(uniform(-10, 10)), static_cast<float>(uniform(-10, 10)),
                     static_cast<float>(uniform(-10, 10)), static_cast<float>(uniform(-10, 10))},
                    {pu, pv}, lib::Matrix_View<float>(section, std::max(pu, 1), std::max(pv, 1)));

    // Contours of the first plane and isosurfaces, in small arrays.
    {
      const Scoped_Point_Capacity small(40);
      std::vector<float> xs(static_cast<std::size_t>(nx)), ys(static_cast<std::size_t>(ny));
      for (int i = 0; i < nx; ++i) xs[static_cast<std::size_t>(i)] = static_cast<float>(i);
      for (int j = 0; j < ny; ++j) ys[static_cast<std::size_t>(j)] = static_cast<float>(-j);
      std::vector<float> levels{static_cast<float>(uniform(-5, 0)), static_cast<float>(uniform(0, 5))};
      std::vector<float> seg(3 * 40);
      int count = integer(0, 40);
      // The matrix view covers the first nx * ny values of the map, which are its plane k = 1
      // because x runs fastest.
      Calc_Contour_Segments(lib::Matrix_View<const float>(map.data(), nx, ny), 1, nx, 1, ny, {xs.data(), nx},
                            {ys.data(), ny}, {levels.data(), 2}, 2, count, lib::Matrix_View<float>(seg, 3, 40));
      EXPECT_LE(count, 40);
    }
    {
      const Scoped_Point_Capacity small(60);
      std::vector<float> points(4 * 60);
      std::vector<int> counts(2);
      std::vector<float> levels{static_cast<float>(uniform(-5, 5)), trial % 5 == 0 ? nan : static_cast<float>(uniform(-5, 5))};
      Calc_Isosurface_Mesh(rho, grid, 2, {levels.data(), 2}, trial % 2 ? "TR" : "PO", {counts.data(), 2},
                           lib::Matrix_View<float>(points, 4, 60), box,
                           std::array<int, 3>{integer(1, 3), integer(1, 7), integer(1, 3)});
      EXPECT_GE(counts[0], 0);
      // Both levels write into the one points array, so the sum of the counts is bounded, not each
      // count alone.
      EXPECT_LE(counts[0] + counts[1], 60);
      for (int p = 0; p < counts[0] + counts[1]; ++p)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(points[static_cast<std::size_t>(4 * p + r)]));
    }
  }
}

}  // namespace
}  // namespace qv::density_maps
