// The 3-D view by numbers on the bisecting-geometry input: the turns of a
// drag against the rotation formulas, the selections of Ctrl and Shift,
// zoom steps, translation, the painting order, and the expose that only
// copies the bitmap.
#include <cmath>

#include "library/math/math3d.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/paint.h"
#include "visualiser/reciprocal_shell/modeless_dialogs.h"
#include "visualiser/reciprocal_shell/plane_view.h"
#include "visualiser/reciprocal_shell/settings_dialogs.h"
#include "visualiser/reciprocal_shell/space_view.h"
#include "visualiser/reciprocal_shell/tests/shell_fixture.h"

namespace {

using namespace kavrel_test;
using Vec = std::array<float, 3>;

class Space_View : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    open("bisecting.cfl");
    ASSERT_EQ(ri::Input_Status, 0);
    ASSERT_TRUE(rs::View.Space_Mode);
    ASSERT_TRUE(rs::View.Show_Observed);
    gk::window_client_size(gk::Main_Window, 0, w, h);
    press(100, 100);
  }
  // A button press at a pixel; a move by (dx, dy) with keys and buttons b.
  void press(int x, int y) {
    rs::Current_Message = {};
    rs::Current_Message.kind = gk::Message_Kind::Mouse_Down;
    rs::Current_Message.value1 = 1;
    rs::Current_Message.px = x;
    rs::Current_Message.py = y;
    rs::On_Mouse_Down();
  }
  void move(int dx, int dy, int b, double dgx = 0, double dgy = 0) {
    rs::Current_Message = {};
    rs::Current_Message.kind = gk::Message_Kind::Mouse_Move;
    rs::Current_Message.px = rs::View.Press_X + dx;
    rs::Current_Message.py = rs::View.Press_Y + dy;
    rs::Current_Message.gx = rs::View.Press_GX + dgx;
    rs::Current_Message.gy = rs::View.Press_GY + dgy;
    rs::Current_Message.value2 = b;
    rs::Track_Mouse_Move();
  }
  static std::vector<Vec> points() {
    std::vector<Vec> out;
    for (int k = 0; k < ri::Shown_Count; ++k)
      out.push_back({ri::Shown_Points[k][0], ri::Shown_Points[k][1], ri::Shown_Points[k][2]});
    return out;
  }
  static void expect_near(const Vec& a, const Vec& b, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5) << what << " component " << i;
  }
  int w = 0, h = 0;
};

TEST_F(Space_View, HalfTheWidthTurnsNinetyDegreesAboutY) {
  ASSERT_EQ(w % 2, 0);
  const auto before = points();
  const auto cell = ri::Axis_Vectors[0];
  move(w / 2, 0, 4);
  const auto after = points();
  ASSERT_EQ(after.size(), before.size());
  // About y by +90 degrees: (x, y, z) -> (z, y, -x).
  for (std::size_t k = 0; k < before.size(); ++k)
    expect_near(after[k], {before[k][2], before[k][1], -before[k][0]}, "point");
  for (int j = 1; j <= 3; ++j) expect_near(ri::Axis_Vectors[0][j], {cell[j][2], cell[j][1], -cell[j][0]}, "cell axis");
  EXPECT_EQ(rs::View.Press_X, 100 + w / 2) << "the press moves along";
}

TEST_F(Space_View, CtrlTurnsTheCellsShiftThePoints) {
  const auto before = points();
  const auto cell = ri::Axis_Vectors[0];
  const auto frame = rs::Points_Frame[0];
  move(w / 2, 0, 5);  // Ctrl: the drawn cells only
  for (std::size_t k = 0; k < before.size(); ++k) expect_near(points()[k], before[k], "point kept");
  expect_near(rs::Points_Frame[0][1], frame[1], "point frame kept");
  expect_near(ri::Axis_Vectors[0][1], {cell[1][2], cell[1][1], -cell[1][0]}, "cell turned");
  // The read-out of the drawn axes has turned, that of the point frame not.
  rs::Update_Oriented_Axes();
  bool differ = false;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) differ |= std::fabs(rs::Axes_Orientation(i, j) - rs::View_Rotation(i, j)) > 1e-4f;
  EXPECT_TRUE(differ);
  move(w / 2, 0, 6);  // Shift: the points and their frame
  for (std::size_t k = 0; k < before.size(); ++k)
    expect_near(points()[k], {before[k][2], before[k][1], -before[k][0]}, "point turned");
  expect_near(rs::Points_Frame[0][1], {frame[1][2], frame[1][1], -frame[1][0]}, "point frame turned");
  expect_near(ri::Axis_Vectors[0][1], {cell[1][2], cell[1][1], -cell[1][0]}, "cell not turned again");
  // Right button alone, or Ctrl and Shift together: nothing turns.
  const auto now = points();
  move(w / 3, 7, 16);
  move(w / 3, 7, 7);
  for (std::size_t k = 0; k < now.size(); ++k) expect_near(points()[k], now[k], "no turn");
}

TEST_F(Space_View, ZoomStepsAndTranslation) {
  send(40119);
  const auto before = points();
  move(0, -1, 4);
  move(0, -300, 4);
  move(0, 50, 4);
  EXPECT_NEAR(rs::View.Zoom_Factor, 1.1f * 1.1f * 0.9f, 1e-6);
  for (std::size_t k = 0; k < before.size(); ++k)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(points()[k][i], before[k][i] * 1.1f * 1.1f * 0.9f, 1e-5);
  send(40120);
  move(0, 0, 4, 30, -12);
  EXPECT_NEAR(rs::View.Translation_X, 30 / rs::View.Plot_Scale, 1e-6);
  EXPECT_NEAR(rs::View.Translation_Y, -12 / rs::View.Plot_Scale, 1e-6);
}

TEST_F(Space_View, NearerPointPaintsOverAndExposeOnlyCopies) {
  // Two points at one place: the nearer (larger z) one is painted last.
  ri::Resize_Shown_Tables(2);
  ri::Shown_Points[0] = {0.1f, 0.1f, 0.5f, 10, 5};
  ri::Shown_Points[1] = {0.1f, 0.1f, -0.5f, 0, 5};
  ri::Shown_Flags[0] = ri::Shown_Flags[1] = true;
  ri::Shown_Count = 2;
  ri::Cell_Count = 0;
  rs::Draw_Space_View();
  double px = 0, py = 0;
  ASSERT_TRUE(gk::graphics_to_pixels(0.1 * rs::View.Plot_Scale, 0.1 * rs::View.Plot_Scale, px, py));
  std::uint32_t colour = 0;
  ASSERT_TRUE(gk::target_pixel(gk::Target_Ref::of_bitmap(rs::Window_State.Plot_Bitmap), static_cast<int>(px),
                               static_cast<int>(py), colour));
  EXPECT_EQ(colour, static_cast<std::uint32_t>(rs::Colour_Scale[19])) << "class 20 of the nearer point";
  const gk::Display_List bitmap = *gk::display_list(gk::Target_Ref::of_bitmap(rs::Window_State.Plot_Bitmap));
  rs::Current_Message = {};
  rs::Current_Message.kind = gk::Message_Kind::Expose;
  rs::On_Repaint();
  EXPECT_EQ(gk::display_list(gk::Target_Ref::of_bitmap(rs::Window_State.Plot_Bitmap))->size(), bitmap.size());
  EXPECT_LE(main_list().size(), bitmap.size() + 1) << "the window holds the copy, no new drawing";
}

// Depths of either sign, and equal depths (the later row on top), in the
// order the dots are painted: each case's top colour at the shared pixel.
TEST_F(Space_View, DotsPaintedByAscendingDepth) {
  const struct {
    float z0, z1;
    int top;  // the row whose class (1 or 20) shows
  } cases[] = {{0.5f, -0.5f, 0}, {-0.2f, -0.7f, 0}, {-0.7f, -0.2f, 1}, {0.0f, -0.0f, 1}, {0.3f, 0.3f, 1},
               {-1e-30f, 1e-30f, 1}};
  ri::Cell_Count = 0;
  for (const auto& c : cases) {
    ri::Resize_Shown_Tables(2);
    ri::Shown_Points[0] = {0.1f, 0.1f, c.z0, 10, 5};
    ri::Shown_Points[1] = {0.1f, 0.1f, c.z1, 0, 5};
    ri::Shown_Flags[0] = ri::Shown_Flags[1] = true;
    ri::Shown_Count = 2;
    rs::Draw_Space_View();
    double px = 0, py = 0;
    ASSERT_TRUE(gk::graphics_to_pixels(0.1 * rs::View.Plot_Scale, 0.1 * rs::View.Plot_Scale, px, py));
    std::uint32_t colour = 0;
    ASSERT_TRUE(gk::target_pixel(gk::Target_Ref::of_bitmap(rs::Window_State.Plot_Bitmap), static_cast<int>(px),
                                 static_cast<int>(py), colour));
    EXPECT_EQ(colour, static_cast<std::uint32_t>(rs::Colour_Scale[c.top == 0 ? 19 : 0]))
        << "z " << c.z0 << ", " << c.z1;
  }
}

// The dots stamped from the kit's cache against the same view filled in
// place: the same display list, and no pixel more than 32 levels away.
TEST_F(Space_View, StampedDotsMatchDotsFilledInPlace) {
  // 400 dots of every class on a spiral across the view, some overlapping.
  const int n = 400;
  ri::Resize_Shown_Tables(n);
  const float reach = 0.45f * static_cast<float>(std::min(w, h)) / static_cast<float>(rs::View.Plot_Scale);
  for (int k = 0; k < n; ++k) {
    const float t = 0.61803398875f * static_cast<float>(k), r = reach * std::sqrt((k + 0.5f) / n);
    ri::Shown_Points[k] = {r * std::cos(6.2831853f * t), r * std::sin(6.2831853f * t), std::fmod(t, 1.0f) - 0.5f,
                           static_cast<float>(k % 23), 5};
    ri::Shown_Flags[k] = true;
  }
  ri::Shown_Count = n;
  const auto bitmap = gk::Target_Ref::of_bitmap(rs::Window_State.Plot_Bitmap);
  auto picture = [&](bool stamped) {
    gk::detail::set_marker_stamps(stamped);
    rs::Draw_Space_View();
    gk::detail::set_marker_stamps(true);
    std::vector<std::uint32_t> px;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint32_t c = 0;
        gk::target_pixel(bitmap, x, y, c);
        px.push_back(c);
      }
    return std::make_pair(*gk::display_list(bitmap), px);
  };
  const auto [list_in_place, in_place] = picture(false);
  const auto [list_stamped, stamped] = picture(true);
  ASSERT_EQ(list_stamped.size(), list_in_place.size());
  int ellipses = 0;
  for (std::size_t i = 0; i < list_stamped.size(); ++i) {
    const auto &a = list_stamped[i], &b = list_in_place[i];
    ellipses += a.kind == gk::Item_Kind::Ellipse;
    ASSERT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.colour, b.colour);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t j = 0; j < a.points.size(); ++j) {
      EXPECT_EQ(a.points[j].x, b.points[j].x);
      EXPECT_EQ(a.points[j].y, b.points[j].y);
    }
  }
  EXPECT_GT(ellipses, n / 2);
  int differ = 0, most = 0;
  for (std::size_t i = 0; i < stamped.size(); ++i) {
    if (stamped[i] == in_place[i]) continue;
    ++differ;
    for (int c = 0; c < 24; c += 8)
      most = std::max(most, std::abs(static_cast<int>((stamped[i] >> c) & 0xFF) - static_cast<int>((in_place[i] >> c) & 0xFF)));
  }
  EXPECT_LE(most, 32);
  std::printf("stamped against filled: %d of %zu pixels differ, by at most %d levels\n", differ, stamped.size(), most);
}

// Dialog 106: the cell drawn follows its check, its lattice its ranges.
TEST_F(Space_View, ReciprocalCellsDialog) {
  auto lines = [] {
    int n = 0;
    for (const auto& it : *gk::display_list(gk::Target_Ref::of_bitmap(rs::Window_State.Plot_Bitmap)))
      n += it.kind == gk::Item_Kind::Polyline;
    return n;
  };
  EXPECT_EQ(lines(), 3) << "the axes of cell 1 only";
  send(40109);
  EXPECT_TRUE(rs::View.Cell_Shown[0]);
  ASSERT_TRUE(gk::dialog_shown(rs::Cells_Settings_Dialog));
  EXPECT_EQ(lines(), 3 + 3 * 7 * 7);
  auto changed = [](int field) {
    rs::Current_Message = {};
    rs::Current_Message.kind = gk::Message_Kind::Field_Changed;
    rs::Current_Message.window = rs::Cells_Settings_Dialog;
    rs::Current_Message.value1 = rs::Current_Message.value2 = field;
    rs::Handle_Dialog_Field();
  };
  gk::dialog_select(rs::Cells_Settings_Dialog);
  for (int axis = 1; axis <= 3; ++axis) {
    gk::grid_put_int(1046, axis, 1, 0);
    gk::grid_put_int(1046, axis, 2, 1);
  }
  changed(1046);
  EXPECT_EQ(rs::Cell_Ranges[0], (std::array<int, 6>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(lines(), 3 + 3 * 2 * 2);
  gk::dialog_select(rs::Cells_Settings_Dialog);
  gk::grid_put_check(1035, 1, 1, false);
  changed(1035);
  EXPECT_FALSE(rs::View.Cell_Shown[0]);
  EXPECT_EQ(lines(), 3);
}

// The cell's axes carry their names, each past its end in its colour; the
// points are discs at least 2.5 pixels across their radius.
TEST_F(Space_View, TheAxesAreNamedAndThePointsSeen) {
  rs::Draw_Space_View();
  const gk::Display_List list = *gk::display_list(gk::Target_Ref::of_bitmap(rs::Window_State.Plot_Bitmap));
  std::vector<std::string> names;
  double smallest = 1e9;
  for (const auto& it : list) {
    if (it.kind == gk::Item_Kind::Text) names.push_back(it.text);
    if (it.kind == gk::Item_Kind::Ellipse) smallest = std::min(smallest, it.points[1].x);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a*", "b*", "c*"}));
  EXPECT_GE(smallest, 2.5 - 1e-9);
}

}  // namespace
