// The reciprocal-space grid of a numor of the fake store against the numpy
// implementation of make_fixtures.py, its sections and projections, and the
// grids that must not be built.
#include "plotter/detector_images/rlu_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "detector_fixture.h"

using namespace detector_test;

namespace {

auto& S() { return di::Detector2D_State; }

double cell(int i, int j, int k) {
  const auto& s = S();
  return s.Rlu_Grid[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(s.N_Grid_H) * (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(s.N_Grid_K) * static_cast<std::size_t>(k - 1))];
}

bool build(std::string& why) {
  testing::internal::CaptureStdout();
  const bool ok = di::Setup_Rlu_Grid(why);
  testing::internal::GetCapturedStdout();
  return ok;
}

}  // namespace

TEST(RluGrid, EqualsTheNumpyGridOfTheStoreNumor) {
  di::Reset_Detector2D_State();
  load_current_numor();
  std::string why;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(di::Setup_Rlu_Grid(why)) << why;
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("   Initial divisions : "), std::string::npos) << out;
  EXPECT_NE(out.find("   h-steps(1/angstr) : "), std::string::npos) << out;
  const auto& r = grid_reference();
  const auto& s = S();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.Grid_Min[i], r.gmin[i], 1e-5 * std::abs(r.gmin[i]) + 1e-7) << i;
    EXPECT_NEAR(s.Grid_Max[i], r.gmax[i], 1e-5 * std::abs(r.gmax[i]) + 1e-7) << i;
    EXPECT_NEAR(s.Grid_Step[i], r.step[i], 1e-5 * r.step[i]) << i;
    EXPECT_EQ(s.Grid_Ndiv[i], r.ndiv[i]) << i;
  }
  ASSERT_EQ(s.Rlu_Grid.size(), r.cells.size());
  // Samples next to a cell boundary may fall on the other side in single
  // and double precision; the cells agree to 1e-5 everywhere else.
  int off = 0;
  for (std::size_t k = 0; k < r.cells.size(); ++k)
    if (std::abs(s.Rlu_Grid[k] - r.cells[k]) > 1e-5 * std::abs(r.cells[k]) + 1e-4) ++off;
  EXPECT_LE(off, static_cast<int>(r.cells.size() / 1000)) << off << " cells differ";
  // The largest cell holds the spot of (1, 1, 0), within one step.
  std::size_t at = 0;
  for (std::size_t k = 0; k < s.Rlu_Grid.size(); ++k)
    if (s.Rlu_Grid[k] > s.Rlu_Grid[at]) at = k;
  const int nh = s.N_Grid_H, nk = s.N_Grid_K;
  const int ih = static_cast<int>(at % nh) + 1, ik = static_cast<int>(at / nh % nk) + 1, il = static_cast<int>(at / (nh * nk)) + 1;
  EXPECT_LE(std::abs(ih - r.spot_cell[0]), 1);
  EXPECT_LE(std::abs(ik - r.spot_cell[1]), 1);
  EXPECT_LE(std::abs(il - r.spot_cell[2]), 1);
  // Built twice, the same grid.
  const std::vector<float> first = s.Rlu_Grid;
  ASSERT_TRUE(build(why));
  EXPECT_EQ(s.Rlu_Grid, first);
}

TEST(RluGrid, SectionsAndProjectionsAreSlicesAndSumsOfTheGrid) {
  di::Reset_Detector2D_State();
  load_current_numor();
  std::string why;
  ASSERT_TRUE(build(why)) << why;
  auto& s = S();
  const int nh = s.N_Grid_H, nk = s.N_Grid_K, nl = s.N_Grid_L;
  struct View { bool hk, hl, kl; int nx, ny, nz; };
  const View views[] = {{true, false, false, nh, nk, nl}, {false, true, false, nh, nl, nk}, {false, false, true, nk, nl, nh}};
  for (const auto& v : views) {
    s.View_HK = v.hk, s.View_HL = v.hl, s.View_KL = v.kl;
    const auto expected = [&](int i, int j, int t) { return v.hk ? cell(i, j, t) : v.hl ? cell(i, t, j) : cell(t, i, j); };
    s.Projection_Mode = false;
    s.Frame_Current = v.nz / 2;
    di::Build_Rlu_Image();
    ASSERT_EQ(s.Image_Nx, v.nx);
    ASSERT_EQ(s.Image_Ny, v.ny);
    for (int j = 1; j <= v.ny; j += 3)
      for (int i = 1; i <= v.nx; i += 3) EXPECT_EQ(di::Image_At(i, j), expected(i, j, s.Frame_Current));
    s.Projection_Mode = true;
    di::Build_Rlu_Image();
    for (int j = 1; j <= v.ny; j += 3)
      for (int i = 1; i <= v.nx; i += 3) {
        double sum = 0;
        for (int t = 1; t <= v.nz; ++t) sum += expected(i, j, t);
        EXPECT_NEAR(di::Image_At(i, j), sum, 1e-5 * std::abs(sum) + 1e-4);
      }
    EXPECT_EQ(s.Image_Limits[0], s.Axis_X.front());
    EXPECT_EQ(s.Image_Limits[3], s.Axis_Y.back());
  }
  // The logarithmic scale: means below 1 show 0.
  s.View_HK = true, s.View_HL = s.View_KL = false, s.Projection_Mode = false, s.Frame_Current = 1;
  s.Intensity_Scale = 1;
  di::Build_Rlu_Image();
  for (int j = 1; j <= nk; ++j)
    for (int i = 1; i <= nh; ++i) {
      const double c = cell(i, j, 1);
      EXPECT_NEAR(di::Image_At(i, j), c >= 1 ? std::log(c) : 0.0, 1e-5);
    }
}

TEST(RluGrid, TitlesOfTheTwoSpaces) {
  di::Reset_Detector2D_State();
  load_current_numor();
  auto& s = S();
  s.Frame_Current = 7;
  EXPECT_EQ(di::Frame_Or_Map_Title(), "2D contour plot, Numor:    1001  Frame:   7");
  s.Frame_Current = 1000;
  EXPECT_EQ(di::Frame_Or_Map_Title(), "2D contour plot, Numor:    1001  Frame: ***");
  s.Rlu_Axes = true;
  s.Axis_L = {-0.25f, 12345.5f};
  s.Frame_Current = 1;
  EXPECT_EQ(di::Frame_Or_Map_Title(), "Reciprocal Space contour plot cut at qL:  -0.250");
  s.Frame_Current = 2;
  EXPECT_EQ(di::Frame_Or_Map_Title(), "Reciprocal Space contour plot cut at qL:********");
  s.Projection_Mode = true;
  s.View_HK = false, s.View_KL = true;
  EXPECT_EQ(di::Frame_Or_Map_Title(), "Reciprocal Space contour plot projection along H:");
}

// A zero or non-finite step, or a grid past the limit, gives no grid and a
// message naming the numor (once a zero step gave nint(range / 0) cells and
// 640 x 256 x 13108 frames wrapped the 32-bit products).
TEST(RluGrid, GridsWithoutBoundAreRefusedNamingTheNumor) {
  const struct {
    const char* what;
    float ub_scale;        // the current UB matrix times this
    float detector_step;   // pixel size
    const char* message;
  } cases[] = {
      {"zero pixels and frames collapse the steps", 1.0f, 0.0f, "Numor 1001: the grid step along "},
      {"a matrix with NaN", std::numeric_limits<float>::quiet_NaN(), 2.0f, "Numor 1001: the inverse UB matrix is not finite"},
  };
  for (const auto& c : cases) {
    di::Reset_Detector2D_State();
    load_current_numor();
    auto& n = S().SXTAL_Numors[0];
    if (c.detector_step == 0.0f) {
      // Every frame at one angle, every pixel at one place: no step.
      in::Set_SXTAL_Geometry(488.0f, 0.0f, 0.0f, 32, 32, 2);
      for (int f = 1; f <= n.n_frames; ++f) n.frames[static_cast<std::size_t>((f - 1) * n.n_values + 4)] = 50.0f;
    }
    if (std::isnan(c.ub_scale)) in::Current_Instrm.ub_inverse(2, 2) = c.ub_scale;
    std::string why;
    EXPECT_FALSE(build(why)) << c.what;
    EXPECT_EQ(why.rfind(c.message, 0), 0u) << c.what << ": " << why;
    EXPECT_TRUE(S().Rlu_Grid.empty()) << c.what;
    EXPECT_EQ(S().N_Grid_H, 0) << c.what;
  }
  // The grid holds about as many cells as the numor has samples (20480):
  // a limit below that refuses it before anything is allocated.
  di::Reset_Detector2D_State();
  load_current_numor();
  std::string why;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(di::Setup_Rlu_Grid(why, 10000));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(why, "Numor 1001: the grid of 27 x 29 x 25 cells is larger than 10000 cells");
  EXPECT_TRUE(S().Rlu_Grid.empty());
}

// A numor of 2 x 2 pixels and 2 frames, every sample a corner of the box:
// the samples at Grid_Min are dropped, the one at Grid_Max kept in the last
// cell, and with 2 points along h and l the grid is averaged but not filled.
TEST(RluGrid, TheBoxEdgesOfATinyNumor) {
  di::Reset_Detector2D_State();
  auto& s = S();
  s.SXTAL_Numors.assign(1, {});
  in::Read_SXTAL_Numor((data_dir() / "tiny_000001").string(), "Y3K", s.SXTAL_Numors[0]);
  ASSERT_FALSE(in::Numor_Error_State.flag) << in::Numor_Error_State.message.trimmed();
  s.N_Numors = s.Numor_Index = 1;
  in::Update_Current_UB(s.SXTAL_Numors[0].wave, s.SXTAL_Numors[0].ub);
  in::Set_SXTAL_Geometry(488.0f, 2.0f, 2.0f, 2, 2, 2);
  std::ifstream f(data_dir() / "tiny_reference.txt");
  std::string line;
  std::getline(f, line);
  std::getline(f, line);
  std::array<float, 3> gmin{}, step{};
  std::array<int, 3> ndiv{};
  for (auto& v : gmin) f >> v;
  for (auto& v : step) f >> v;
  for (auto& v : ndiv) f >> v;
  std::string why;
  ASSERT_TRUE(build(why)) << why;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.Grid_Min[i], gmin[i], 1e-5 * std::abs(gmin[i]) + 1e-7) << i;
    EXPECT_NEAR(s.Grid_Step[i], step[i], 1e-5 * step[i]) << i;
    EXPECT_EQ(s.Grid_Ndiv[i], ndiv[i]) << i;
  }
  int dropped = 0, kept = 0;
  for (int n = 0; n < 8; ++n) {
    int fr, p2, p1, c, i, j, k;
    f >> fr >> p2 >> p1 >> c >> i >> j >> k;
    if (i == 0) {
      ++dropped;
      continue;
    }
    ++kept;
    EXPECT_EQ(cell(i, j, k), c) << "the sample of frame " << fr << " pixel (" << p1 << ", " << p2 << ")";
  }
  EXPECT_EQ(dropped, 6);
  EXPECT_EQ(kept, 2);
  ASSERT_EQ(s.Rlu_Grid.size(), static_cast<std::size_t>(ndiv[0] * ndiv[1] * ndiv[2]));
  for (float& v : s.Rlu_Grid) {
    double want = 0;
    f >> want;
    EXPECT_EQ(v, want) << "empty cells stay 0: no gap filling with 2 points along an axis";
  }
}
