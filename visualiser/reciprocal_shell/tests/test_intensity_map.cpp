// The intensity map of a picked reflection: the window of samples with its
// inclusive bounds and its limit of 1000, the gridding with its missing
// value, the contour map of a Gaussian spot, and the drag of the surface.
#include <cmath>

#include "visualiser/reciprocal_shell/intensity_map.h"
#include "visualiser/reciprocal_shell/plane_view.h"
#include "visualiser/reciprocal_shell/tests/shell_fixture.h"

namespace {

using namespace kavrel_test;

class Intensity_Map : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    rs::View.Plane_Mode = true;
    rs::View.View_Axis = 3;
  }
  static void spots(const std::vector<std::array<float, 4>>& s) {
    ri::Observed_Spots.clear();
    for (const auto& p : s) {
      ri::Observed_Spot_Record r;
      r.H = p[0], r.K = p[1], r.L = p[2], r.Intensity = p[3];
      ri::Observed_Spots.push_back(r);
    }
    ri::Observation_Count = static_cast<int>(s.size());
  }
};

TEST_F(Intensity_Map, WindowOfSamples) {
  spots({{1.5f, 1, 0.05f, 1}, {0.5f, 0.5f, -0.05f, 2}, {1.5001f, 1, 0, 3}, {1, 1, 0.0501f, 4}, {1, 1.6f, 0, 5},
         {1, 1, 0, 6}});
  rs::Show_Picked_Reflection({1, 1, 0});
  EXPECT_EQ(rs::Profile_I, (std::vector<double>{1, 2, 6}));
  EXPECT_EQ(rs::Profile_X[0], static_cast<double>(1.5f));
  ASSERT_GT(rs::Window_State.Child_Window, 0);
  EXPECT_EQ(gk::window_title(rs::Window_State.Child_Window), "HKL 1  1  0");
  int w = 0, h = 0;
  gk::window_client_size(rs::Window_State.Child_Window, 0, w, h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 400);
  // Along b*: x is h, y is l, k within 0.05.
  rs::View.View_Axis = 2;
  rs::Show_Picked_Reflection({1, 1, 0});
  EXPECT_EQ(rs::Profile_I, (std::vector<double>{1, 4, 6}));
  rs::View.View_Axis = 4;
  rs::Show_Picked_Reflection({1, 1, 0});
  EXPECT_TRUE(rs::Profile_I.empty());
}

TEST_F(Intensity_Map, AtMostThousandSamples) {
  std::vector<std::array<float, 4>> s;
  for (int k = 0; k < 1200; ++k) s.push_back({1 + 0.0008f * (k % 500) - 0.2f, 1, 0, static_cast<float>(k)});
  spots(s);
  rs::Show_Picked_Reflection({1, 1, 0});
  ASSERT_EQ(rs::Profile_I.size(), 1000u);
  EXPECT_EQ(rs::Profile_I.back(), 999.0);
}

TEST_F(Intensity_Map, GriddingAndTheSpotsMaximum) {
  // A Gaussian spot at (1.1, 0.9) sampled on a lattice of 0.05 over the
  // window of (1 1 0).
  std::vector<std::array<float, 4>> s;
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const float x = 0.5f + 0.05f * i, y = 0.5f + 0.05f * j;
      s.push_back({x, y, 0, 1000 * std::exp(-((x - 1.1f) * (x - 1.1f) + (y - 0.9f) * (y - 0.9f)) / (2 * 0.1f * 0.1f))});
    }
  spots(s);
  rs::Show_Picked_Reflection({1, 1, 0});
  ASSERT_EQ(rs::Profile_Grid.size(), 2500u);
  EXPECT_EQ(rs::Profile_Steps, (std::array<double, 2>{0.2, 0.2}));
  std::size_t best = 0;
  for (std::size_t k = 0; k < rs::Profile_Grid.size(); ++k)
    if (rs::Profile_Grid[k] > rs::Profile_Grid[best]) best = k;
  const double cell = 1.0 / 49;
  const double bx = 0.5 + (best % 50) * cell, by = 0.5 + (best / 50) * cell;
  EXPECT_NEAR(bx, 1.1, cell);
  EXPECT_NEAR(by, 0.9, cell);
  // The contours were drawn in the child window, the first level in blue.
  bool blue = false;
  for (const auto& it : *gk::display_list(gk::Target_Ref::window(rs::Window_State.Child_Window)))
    blue |= it.kind == gk::Item_Kind::Polyline && it.colour == static_cast<std::uint32_t>(rs::Packed(0, 0, 255));
  EXPECT_TRUE(blue);

  // Samples in one corner only: nodes far from every sample stay missing,
  // the others lie within the samples' range.
  spots({{0.5f, 0.5f, 0, 10}, {0.7f, 0.5f, 0, 20}, {0.5f, 0.7f, 0, 30}, {1.5f, 1.5f, 0, 15}});
  rs::Show_Picked_Reflection({1, 1, 0});
  int missing = 0;
  for (double z : rs::Profile_Grid) {
    if (z == rs::Profile_Missing) ++missing;
    else EXPECT_TRUE(z >= 10 - 1e-9 && z <= 30 + 1e-9) << "node value " << z;
  }
  EXPECT_GT(missing, 1000);
  EXPECT_EQ(rs::Profile_Grid[25 + 50 * 25], rs::Profile_Missing) << "the centre is far from every sample";
}

TEST_F(Intensity_Map, DragTurnsTheSurface) {
  spots({{1, 1, 0, 5}, {1.2f, 1, 0, 3}, {1, 1.2f, 0, 1}});
  rs::View.Dragging = true;
  rs::View.Press_GX = 100;
  rs::View.Press_GY = 100;
  rs::View.Hovered_Hkl = {1, 1, 0};
  const std::array<float, 4> azimuths{-2, -4, -6, -8};
  for (int step = 0; step < 12; ++step) {
    rs::Current_Message = {};
    rs::Current_Message.gx = rs::View.Press_GX - 1;  // left
    rs::Current_Message.gy = rs::View.Press_GY + 1;  // up
    rs::Track_Mouse_Move();
    if (step < 4) EXPECT_FLOAT_EQ(rs::View.Profile_Azimuth, azimuths[static_cast<std::size_t>(step)]);
  }
  EXPECT_FLOAT_EQ(rs::View.Profile_Elevation, 45);
  for (int step = 0; step < 23; ++step) {
    rs::Current_Message.gy = rs::View.Press_GY - 1;
    rs::Track_Mouse_Move();
  }
  EXPECT_FLOAT_EQ(rs::View.Profile_Elevation, 0);
  EXPECT_GT(rs::Profile_I.size(), 0u);
  // The azimuth stays inside (-360, 360): -358 - 2 gives 0.
  rs::View.Profile_Azimuth = -358;
  rs::Current_Message.gx = rs::View.Press_GX - 1;
  rs::Track_Mouse_Move();
  EXPECT_FLOAT_EQ(rs::View.Profile_Azimuth, 0);
}

}  // namespace
