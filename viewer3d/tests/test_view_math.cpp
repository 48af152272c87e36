// The view's arithmetic: quaternions against scipy's rotations, the
// trackball, the view lines of the scene file, the viewport, the shape
// settings, the vector routines and the element table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "viewer3d/elements.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"
#include "viewer3d/vectors.h"
#include "viewer3d/view.h"

using namespace qv::viewer3d;

namespace {

// Row-major 3 x 3 of the column-ordered 4 x 4.
std::array<double, 9> rows_of(const Matrix4& m) {
  std::array<double, 9> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(3 * i + j)] = m[static_cast<std::size_t>(4 * j + i)];
  return r;
}

void expect_matrix(const Matrix4& m, const std::array<double, 9>& want, double tol, const std::string& what) {
  const auto r = rows_of(m);
  for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(r[k], want[k], tol) << what << " element " << k;
}

}  // namespace

TEST(ViewMath, QuaternionsAgreeWithScipy) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/rotations.txt");
  std::string line;
  int n = 0, views = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "rot") {
      Quaternion q1, q2;
      Vec3 axis;
      float angle;
      std::string bar;
      for (auto& v : q1) s >> v;
      for (auto& v : q2) s >> v;
      for (auto& v : axis) s >> v;
      s >> angle >> bar;
      std::array<double, 9> r1, r12, ra;
      for (auto& v : r1) s >> v;
      for (auto& v : r12) s >> v;
      for (auto& v : ra) s >> v;
      expect_matrix(Quaternion_To_Matrix(q1), r1, 1e-6, "R(q1) " + std::to_string(n));
      expect_matrix(Quaternion_To_Matrix(Quaternion_Product(q1, q2)), r12, 1e-6, "R(q1 q2) " + std::to_string(n));
      expect_matrix(Quaternion_To_Matrix(Quaternion_From_Axis_Angle(angle, axis)), ra, 1e-6,
                    "R(axis, angle) " + std::to_string(n));
      ++n;
    } else if (key == "view") {
      const auto bar = line.find('|');
      std::istringstream w(line.substr(bar + 1));
      std::array<double, 9> want;
      for (auto& v : want) w >> v;
      Quaternion q{0, 0, 0, 0};
      Read_Scene_Text(line.substr(5, bar - 5), "view.kvs", &q);
      expect_matrix(Quaternion_To_Matrix(q), want, 1e-6, line);
      ++views;
    }
  }
  EXPECT_EQ(n, 1000);
  EXPECT_EQ(views, 13);
}

TEST(ViewMath, Trackball) {
  // A click without movement: the identity.
  const Vec3 c = Trackball_Point(300, 200, 600, 400);
  EXPECT_EQ(c, (Vec3{0, 0, 1}));
  EXPECT_EQ(Trackball_Rotation(c, c), (Quaternion{1, 0, 0, 0}));
  // Centre to the right edge: 112.5 sqrt(2) degrees about the upward axis.
  const Vec3 e = Trackball_Point(600, 200, 600, 400);
  EXPECT_EQ(e, (Vec3{1, 0, 0}));
  float angle;
  Vec3 axis;
  Quaternion_To_Axis_Angle(Trackball_Rotation(c, e), angle, axis);
  EXPECT_NEAR(angle, 112.5 * std::sqrt(2.0), 1e-3);
  EXPECT_NEAR(axis[1], 1, 1e-6);
  // Points outside the field are clamped to the rim.
  EXPECT_EQ(Trackball_Point(-50, -50, 600, 400),
            (Vec3{-1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f), 0}));
  EXPECT_EQ(Trackball_Point(900, 200, 600, 400), (Vec3{1, 0, 0}));
  // Opposite points leave no axis: no turn, never a NaN.
  const Quaternion q = Trackball_Rotation({1, 0, 0}, {-1, 0, 0});
  EXPECT_EQ(q, (Quaternion{1, 0, 0, 0}));
  EXPECT_EQ(Unit_Vector({0, 0, 0}), (Vec3{0, 0, 0}));
  // A zoom never changes the turn; a pan moves by the pointer, y up.
  View_Pan = {0, 0};
  Pan_View(10, 10, 25, 4);
  EXPECT_EQ(View_Pan, (std::array<int, 2>{15, 6}));
  View_Pan = {0, 0};
}

TEST(ViewMath, ViewportIsCentredBothWays) {
  View_Pan = {0, 0};
  View_Width = 600, View_Height = 400;
  Viewport v = Scene_Viewport();
  EXPECT_EQ(v.side, 600);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, -100);
  View_Width = 400, View_Height = 600;
  v = Scene_Viewport();
  EXPECT_EQ(v.x, -100);
  EXPECT_EQ(v.y, 0);
  View_Pan = {7, -3};
  v = Scene_Viewport();
  EXPECT_EQ(v.x, -93);
  EXPECT_EQ(v.y, -3);
  View_Pan = {0, 0};
}

TEST(ViewMath, ShapeSettings) {
  Shapes = {};
  Set_Graphic_Quality(5);
  Set_Graphic_Quality(61);
  EXPECT_EQ(Shapes.sphere_slices, 20);
  Set_Graphic_Quality(6);
  EXPECT_EQ(Shapes.sphere_slices, 6);
  Set_Graphic_Quality(60);
  EXPECT_EQ(Shapes.bond_slices, 60);
  Set_Drag_Quality();
  EXPECT_EQ(Shapes.bond_slices, 2);
  Restore_Drag_Quality();
  EXPECT_EQ(Shapes.bond_slices, 60);
  // A head narrower than the shaft is refused; a shaft wider than the head
  // is accepted.
  Set_Moment_Head_Width(5);
  EXPECT_FLOAT_EQ(Shapes.head_radius, 0.27f);
  Set_Moment_Shaft_Radius(40);
  EXPECT_FLOAT_EQ(Shapes.shaft_radius, 0.40f);
  Set_Moment_Head_Length(96);
  EXPECT_FLOAT_EQ(Shapes.shaft_length, 0.7f);
  Set_Moment_Head_Length(30);
  EXPECT_FLOAT_EQ(Shapes.shaft_length, 0.7f);
  Shapes = {};
}

TEST(ViewMath, VectorRoutines) {
  struct Case {
    Vec3 v;
    float r, az, el;
  };
  for (const Case& c : {Case{{0, 0, 1}, 1, 0, 90}, Case{{1, 0, 0}, 1, 0, 0}, Case{{0, 1, 0}, 1, 90, 0},
                        Case{{0, 0, 0}, 0, 0, 90}, Case{{-1, -1, 0}, std::sqrt(2.0f), -135, 0}}) {
    const Vector_Angles a = Vector_To_Angles(c.v);
    EXPECT_NEAR(a.r, c.r, 1e-6);
    EXPECT_NEAR(a.azimuth, c.az, 1e-4);
    EXPECT_NEAR(a.elevation, c.el, 1e-4);
  }
  EXPECT_FLOAT_EQ(Vector_Norm({3, 4, 0}), 5);
  EXPECT_EQ(Unit_Vector({0, 0, 2}), (Vec3{0, 0, 1}));
  EXPECT_FLOAT_EQ(Vector_Dot({1, 2, 3}, {4, 5, 6}), 32);
}

TEST(ViewMath, ElementTable) {
  struct Case {
    const char* species;
    Rgba colour;
    float radius;
  };
  const Rgba grey{0.5f, 0.5f, 0.5f, 1.0f};
  for (const Case& c : {Case{"Fe", {0.62f, 0.31f, 0.01f, 1}, 0.75f}, Case{"FE", {0.62f, 0.31f, 0.01f, 1}, 0.75f},
                        Case{"fe", grey, 1.0f}, Case{"O ", {0.80f, 0.10f, 0.10f, 1}, 1.26f}, Case{"O2", grey, 1.0f},
                        Case{"O-", grey, 1.0f}, Case{"Ne", grey, 0.38f}, Case{"NE", grey, 0.38f},
                        Case{"Ar", grey, 0.71f}, Case{"RB", {0.55f, 0.05f, 0.59f, 1}, 1.70f},
                        Case{"Rn", {0.35f, 0.35f, 0.59f, 1}, 1.20f}, Case{"Fr", grey, 1.0f}, Case{"U ", grey, 1.0f},
                        Case{"  ", grey, 1.0f}, Case{"h ", grey, 1.0f}, Case{"H ", {0.8f, 0.8f, 0.8f, 1}, 0.37f},
                        Case{"B ", {0.40f, 0.90f, 0.25f, 1}, 0.32f}, Case{"HE", {0.8f, 0.8f, 0.8f, 1}, 0.32f}}) {
    EXPECT_EQ(Set_Element_Colour(c.species), c.colour) << c.species;
    EXPECT_EQ(Set_Element_Radius(c.species), c.radius) << c.species;
  }
}

// The letters of the axes in views of a rock-salt cell, its spheres of 0.6
// angstrom: each just past its arrow's end (along the arrow in the plain
// view), on the screen's side of the arrow end it was put, and clear of
// every sphere and of the other letters, checked on the projection of
// each point by the view's matrix.
TEST(ViewMath, AxisLabelsBesideTheEndsAndClearOfTheAtoms) {
  Set_Scene_Cell({5.64f, 5.64f, 5.64f}, {90, 90, 90});
  Set_Default_Box();
  ASSERT_TRUE(Scene_Axes.has_value());
  std::vector<Scene_Sphere> spheres;
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j)
      for (int k = 0; k <= 2; ++k)
        spheres.push_back({Frac_To_Cart({0.5f * i, 0.5f * j, 0.5f * k}), 0.6f});
  const std::array<std::array<float, 2>, 3> sizes{{{0.9f, 0.8f}, {0.9f, 1.1f}, {0.8f, 0.8f}}};
  const std::array<float, 4> room{-20, -20, 20, 20};
  struct Turn {
    float angle;
    Vec3 axis;
  };
  const Turn turns[] = {{0, {0, 0, 1}}, {30, {1, 0, 0}}, {40, {0, 1, 0}}, {90, {0, 1, 0}},
                        {35, {1, 1, 1}}, {180, {0, 1, 0}}, {-60, {1, 0.5f, 0}}};
  for (const Turn& t : turns) {
    SCOPED_TRACE("turn " + std::to_string(t.angle) + " degrees");
    const Matrix4 m = Quaternion_To_Matrix(Quaternion_From_Axis_Angle(t.angle, t.axis));
    const auto eye = [&](const Vec3& p) {
      std::array<double, 2> e{0, 0};
      for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
          e[static_cast<std::size_t>(r)] += m[static_cast<std::size_t>(4 * k + r)] * (p[static_cast<std::size_t>(k)] - Box_Centre[static_cast<std::size_t>(k)]);
      return e;
    };
    const auto places = Axis_Label_Places(m, spheres, sizes, room);
    const Vec3 o = Frac_To_Cart(Scene_Axes->Origin);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("axis " + std::to_string(i));
      const auto& p = places[static_cast<std::size_t>(i)];
      EXPECT_TRUE(p.clear);
      const auto c = eye(p.centre);
      const double x0 = c[0] - p.half_w, x1 = c[0] + p.half_w, y0 = c[1] - p.half_h, y1 = c[1] + p.half_h;
      for (const auto& s : spheres) {
        const auto e = eye(s.centre);
        const double dx = std::max({x0 - e[0], 0.0, e[0] - x1}), dy = std::max({y0 - e[1], 0.0, e[1] - y1});
        EXPECT_GE(std::hypot(dx, dy), s.radius) << "a sphere at " << e[0] << ", " << e[1];
      }
      for (int j = 0; j < i; ++j) {
        const auto& q = places[static_cast<std::size_t>(j)];
        const auto d = eye(q.centre);
        EXPECT_TRUE(std::fabs(d[0] - c[0]) >= p.half_w + q.half_w || std::fabs(d[1] - c[1]) >= p.half_h + q.half_h);
      }
      Vec3 end = o;
      end[static_cast<std::size_t>(i)] += Scene_Axes->Length;
      const auto e = eye(end);
      const double gap_x = std::max({x0 - e[0], 0.0, e[0] - x1}), gap_y = std::max({y0 - e[1], 0.0, e[1] - y1});
      const double gap = std::hypot(gap_x, gap_y);
      EXPECT_GT(gap, 0.2);  // the end's arrow head stays uncovered
      EXPECT_LT(gap, 2.4);  // and the letter beside it
      if (t.angle == 0 && i < 2) {
        // Plain view: along the arrow, past its end.
        EXPECT_GT(c[static_cast<std::size_t>(i)], e[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(c[static_cast<std::size_t>(1 - i)], e[static_cast<std::size_t>(1 - i)], 1e-4);
      }
    }
  }
  Scene_Cell.reset();
  Scene_Axes.reset();
  Scene_Box.reset();
}
