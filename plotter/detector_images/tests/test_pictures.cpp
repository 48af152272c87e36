// The frame image, the cross section and the omega scan of a store numor
// against sums, logarithms, roots and bilinear values worked out here, the
// zone surface's counts, and the readers of the UB-matrix text and of the
// directory's numor names.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>

#include "detector_fixture.h"
#include "platform/guikit_gl/model3d.h"

using namespace detector_test;

namespace {

auto& S() { return di::Detector2D_State; }
float count(int i, int j, int f) { return S().SXTAL_Numors[0].count((j - 1) * 32 + i, f); }

}  // namespace

TEST(FrameImage, OneFrameOrTheSumOfAllInEachScale) {
  di::Reset_Detector2D_State();
  load_current_numor();
  auto& s = S();
  const int nf = s.SXTAL_Numors[0].n_frames;
  for (int scale : {0, 1, 2})
    for (bool projection : {false, true}) {
      s.Intensity_Scale = scale;
      s.Projection_Mode = projection;
      s.Frame_Current = 10;
      di::Build_Frame_Image();
      for (int j = 1; j <= 32; j += 5)
        for (int i = 1; i <= 32; i += 3) {
          double v = 0;
          for (int f = projection ? 1 : 10; f <= (projection ? nf : 10); ++f) v += count(i, j, f);
          const double want = scale == 1 ? (v >= 1 ? std::log(v) : 0.0) : scale == 2 ? (v > 0 ? std::sqrt(v) : 0.0) : v;
          ASSERT_NEAR(di::Image_At(i, j), want, 1e-5 * std::abs(want)) << scale << projection << " " << i << "," << j;
        }
    }
  // ln of zero and unit counts is 0; roots of negative values are 0.
  std::vector<float> v = {0, 1, -4, 4};
  di::Apply_Intensity_Scale(v, 1);
  EXPECT_EQ(v, (std::vector<float>{0, 0, 0, std::log(4.0f)}));
  v = {0, 1, -4, 4};
  di::Apply_Intensity_Scale(v, 2);
  EXPECT_EQ(v, (std::vector<float>{0, 1, 0, 2}));
}

TEST(CrossSection, BilinearValuesAtFiftyPointsAndTheEdges) {
  di::Reset_Detector2D_State();
  load_current_numor();
  auto& s = S();
  s.Frame_Current = 10;
  di::Build_Frame_Image();
  // A line from (3.25, 4.5) to (20.75, 17.0), and points on it as scipy's
  // map_coordinates(order=1) gives them: f00 + u (f10 - f00) + v (f01 - f00) + u v (...).
  for (int i = 0; i < di::N_Cut_Points; ++i) {
    const float t = i / 49.0f;
    s.Cut_Points[static_cast<std::size_t>(i)] = {3.25f + t * 17.5f, 4.5f + t * 12.5f};
  }
  s.Display_Kind = 0;
  di::Compute_Cut_Or_Scan();
  for (int i = 0; i < di::N_Cut_Points; ++i) {
    const float x = s.Cut_Points[static_cast<std::size_t>(i)][0], y = s.Cut_Points[static_cast<std::size_t>(i)][1];
    int j = static_cast<int>(std::floor(x)), k = static_cast<int>(std::floor(y));
    float u = x - j, v = y - k;
    // An integer x = j0 > 1 is the node j0: the cell (j0 - 1, j0) at u = 1.
    if (u == 0 && j > 1) --j, u = 1;
    if (v == 0 && k > 1) --k, v = 1;
    const double f00 = di::Image_At(j, k), f10 = di::Image_At(j + 1, k), f01 = di::Image_At(j, k + 1), f11 = di::Image_At(j + 1, k + 1);
    const double want = f00 + u * (f10 - f00) + v * (f01 - f00) + u * v * (f00 - f01 - f10 + f11);
    EXPECT_NEAR(s.Cut_Intensity[static_cast<std::size_t>(i)], want, 1e-5 * std::abs(want) + 1e-4) << i;
  }
  // scipy's map_coordinates (order 1) at the same points (make_fixtures.py).
  std::ifstream f(data_dir() / "cut_reference.txt");
  std::string comment;
  std::getline(f, comment);
  for (int i = 0; i < di::N_Cut_Points; ++i) {
    double x = 0, y = 0, want = 0;
    f >> x >> y >> want;
    EXPECT_NEAR(s.Cut_Points[static_cast<std::size_t>(i)][0], x, 1e-5);
    EXPECT_NEAR(s.Cut_Intensity[static_cast<std::size_t>(i)], want, 1e-5 * std::abs(want) + 1e-5) << "point " << i;
  }
  // Points outside the picture take the nearest edge cell.
  s.Cut_Points.fill({-5.0f, 40.0f});
  s.Cut_Points[1] = {40.0f, -3.0f};
  di::Compute_Cut_Or_Scan();
  EXPECT_EQ(s.Cut_Intensity[0], di::Image_At(1, 32));
  EXPECT_EQ(s.Cut_Intensity[1], di::Image_At(32, 1));
  // Another instrument computes nothing.
  s.Instrument_Name = "Y74";
  s.Cut_Intensity.fill(-1);
  di::Compute_Cut_Or_Scan();
  EXPECT_EQ(s.Cut_Intensity[5], -1);
}

// A cut of a map in reciprocal-lattice units (a section of 9 x 7 points
// 0.1 apart) against scipy's RegularGridInterpolator, through the grid
// nodes as well (tests/data/make_rlu_cut_reference.py): the fraction is that
// of the map's own cell, not of a pixel.
TEST(CrossSection, OnAMapInReciprocalLatticeUnits) {
  di::Reset_Detector2D_State();
  auto& s = S();
  std::ifstream f(data_dir() / "rlu_cut_reference.txt");
  std::string key;
  int nh = 0, nk = 0;
  f >> key >> nh >> nk;
  ASSERT_EQ(key, "axes");
  s.Axis_H.resize(static_cast<std::size_t>(nh));
  s.Axis_K.resize(static_cast<std::size_t>(nk));
  for (float& v : s.Axis_H) f >> v;
  for (float& v : s.Axis_K) f >> v;
  s.Axis_L = {0.0f};
  s.N_Grid_H = nh;
  s.N_Grid_K = nk;
  s.N_Grid_L = 1;
  s.Rlu_Grid.resize(static_cast<std::size_t>(nh * nk));
  for (int j = 0; j < nk; ++j)
    for (int i = 0; i < nh; ++i) f >> s.Rlu_Grid[static_cast<std::size_t>(i + nh * j)];
  s.View_HK = true;
  s.View_HL = s.View_KL = false;
  s.Projection_Mode = false;
  s.Frame_Current = 1;
  s.Intensity_Scale = 0;
  s.Instrument_Name = "Y3K";
  s.Display_Kind = 0;
  di::Build_Rlu_Image();
  std::vector<std::array<double, 3>> want;
  for (double h, k, v; f >> h >> k >> v;) want.push_back({h, k, v});
  ASSERT_EQ(want.size(), 57u);
  for (std::size_t first : {std::size_t{0}, std::size_t{50}}) {
    for (int i = 0; i < di::N_Cut_Points; ++i) {
      const auto& w = want[std::min(first + static_cast<std::size_t>(i), want.size() - 1)];
      s.Cut_Points[static_cast<std::size_t>(i)] = {static_cast<float>(w[0]), static_cast<float>(w[1])};
    }
    di::Compute_Cut_Or_Scan();
    for (std::size_t i = 0; i < (first == 0 ? 50u : 7u); ++i)
      EXPECT_NEAR(s.Cut_Intensity[i], want[first + i][2], 2e-5 * std::abs(want[first + i][2]))
          << "point " << first + i << " at " << want[first + i][0] << " " << want[first + i][1];
  }
}

TEST(OmegaScan, EntryThreeOfEachFrameWithItsScale) {
  di::Reset_Detector2D_State();
  load_current_numor();
  auto& s = S();
  const auto& n = s.SXTAL_Numors[0];
  s.Display_Kind = 1;
  n.frames.size();
  for (int scale : {0, 1, 2}) {
    s.Intensity_Scale = scale;
    di::Compute_Cut_Or_Scan();
    ASSERT_EQ(s.Omega_Scan.size(), static_cast<std::size_t>(n.n_frames));
    for (int f = 1; f <= n.n_frames; ++f) {
      const double c = n.frame_value(3, f);
      const double want = scale == 1 ? std::log(c) : scale == 2 ? std::sqrt(c) : c;
      EXPECT_NEAR(s.Omega_Scan[static_cast<std::size_t>(f - 1)], want, 1e-5 * want) << f;
    }
  }
  // The total of each frame is the sum of its counts, as the store wrote it.
  double sum = 0;
  for (int k = 1; k <= n.n_counts; ++k) sum += n.count(k, 10);
  EXPECT_EQ(sum, n.frame_value(3, 10));
}

class ZoneSurface : public Detector_Test {};

TEST_F(ZoneSurface, ThreeStepsGiveSixteenVerticesAndNineFacets) {
  load_current_numor();
  auto& s = S();
  s.Frame_Current = 10;
  di::Build_Frame_Image();
  const struct { float x1, x2, y1, y2; int vertices, facets; bool built; } cases[] = {
      {10, 13, 20, 23, 16, 9, true},
      {10.4f, 13.4f, 20, 23, 16, 9, true},   // bounds rounded to the nearest pixel
      {-5, 3.6f, 28, 40, 20, 12, true},      // clipped to columns 1..4 and rows 28..32
      {10, 12, 20, 23, 0, 0, false},         // two steps
      {40, 50, 1, 10, 0, 0, false},          // empty after clipping
  };
  for (const auto& c : cases) {
    s.Zone_X1 = c.x1, s.Zone_X2 = c.x2, s.Zone_Y1 = c.y1, s.Zone_Y2 = c.y2;
    if (!c.built) script().expect_box("Information Message", "You need to increase the zone to PLOT").answer_box(1);
    const bool built = di::Build_Zone_Surface();
    EXPECT_EQ(built, c.built) << c.x1;
    if (!built) continue;
    EXPECT_EQ(qv::guikit_gl::model_info(1), c.vertices) << c.x1;
    EXPECT_EQ(qv::guikit_gl::model_info(2), c.facets) << c.x1;
  }
  EXPECT_TRUE(harness->passed()) << harness->report();
}

TEST(UBText, TheNineNumbersWhateverTheLineBreaks) {
  const struct { const char* text; bool taken; const char* message; } cases[] = {
      {"0.2 0 0\n0 0.166667 0\n0 0 0.142857", true, ""},
      {"0.2 0 0\r\n0 0.166667 0\r\n0 0 0.142857", true, ""},
      {"0.2 0 0 0 0.166667 0 0 0 0.142857", true, ""},  // pasted on one line
      {"0.2 0 0\n0 0.166667 0", false, " Error reading the UB-Matrix"},
      {"0.2 0 0\n0 nan 0\n0 0 0.142857", false, " Error reading the UB-Matrix"},
      {"0.2 0 0\n0 0.1x 0\n0 0 0.142857", false, " Error reading the UB-Matrix"},
      {"1 2 3 4 5 6 7 8 9", false, "Singular UB or Setting Matrix"},
      {"1 0 0 0 1 0 0 0 1 7", false, " Error reading the UB-Matrix"},
  };
  for (const auto& c : cases) {
    qv::math3d::Matrix3<float> ub{};
    ub(1, 1) = -1;
    std::string message;
    EXPECT_EQ(di::Read_UB_Text(c.text, ub, message), c.taken) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
    if (c.taken) {
      EXPECT_FLOAT_EQ(ub(1, 1), 0.2f);
      EXPECT_FLOAT_EQ(ub(2, 2), 0.166667f);
      EXPECT_FLOAT_EQ(ub(3, 3), 0.142857f);
    } else {
      EXPECT_EQ(ub(1, 1), -1) << "a refused text changes nothing: " << c.text;
    }
  }
  qv::math3d::Matrix3<float> ub{};
  ub(1, 1) = 0.2f, ub(1, 2) = -0.05f, ub(2, 2) = 0.166667f, ub(3, 3) = 0.142857f;
  EXPECT_EQ(di::UB_Matrix_Text(ub, "\n"), "  0.200000 -0.050000  0.000000\n  0.000000  0.166667  0.000000\n  0.000000  0.000000  0.142857");
}

TEST(DirectoryNames, PlainDecimalNumbersOnly) {
  const struct { std::string name; int number; } cases[] = {
      {"101", 101}, {"000123", 123}, {"2147483647", 2147483647}, {"2147483648", -1}, {"9999999999", -1},
      {"abc", -1},  {"12a", -1},     {"", -1},                  {std::string("1\0" "2", 3), -1},
      {"-5", -1},   {"+5", -1},      {" 5", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(di::Numor_Of_Name(c.name), c.number) << c.name;
}

// Two names of one numor ("000123" and "123") are read once, and a range of
// fewer numbers than the directory offers never takes more entries.
TEST(DirectoryNames, ARangeTakesEachNumberOnceAndNoMoreThanItsSlots) {
  const std::vector<std::string> names = {"000123", "abc", "123", "124", "0125", "99", "126"};
  std::vector<int> numbers;
  int first = 0, last = 0;
  di::Number_Directory_Names(names, numbers, first, last);
  EXPECT_EQ(numbers, (std::vector<int>{123, -1, 123, 124, 125, 99, 126}));
  EXPECT_EQ(first, 99);
  EXPECT_EQ(last, 126);
  EXPECT_EQ(di::Entries_To_Read(numbers, 123, 125, 3), (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(di::Entries_To_Read(numbers, 123, 126, 2), (std::vector<int>{0, 3}));
  EXPECT_TRUE(di::Entries_To_Read(numbers, 130, 120, 0).empty());
  // Only non-numeric names: no positive first, the largest -1; none at all: the start values.
  di::Number_Directory_Names({"abc", "x.dat"}, numbers, first, last);
  EXPECT_EQ(first, 2147483647);
  EXPECT_EQ(last, -1);
  di::Number_Directory_Names({}, numbers, first, last);
  EXPECT_EQ(last, -2147483647 - 1);
}
