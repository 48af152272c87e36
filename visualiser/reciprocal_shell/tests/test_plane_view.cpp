// The plane picture by numbers, on the P 21/c input viewed along c*: the
// dots and absence circles against the plane of numpy and the absences of
// cctbx (tests/data/plane_reference.txt, from gen_plane_reference.py), the
// intensity classes, the pointer read-out and the texts of the plot.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/guikit/statusbar.h"
#include "visualiser/reciprocal_shell/plane_view.h"
#include "visualiser/reciprocal_shell/tests/shell_fixture.h"

namespace {

using namespace kavrel_test;

struct Node {
  int h, k;
  double x, y;
  bool absent[2];  // in layers 0 and 1
};

std::vector<Node> reference() {
  std::vector<Node> out;
  std::ifstream in(Data + "/plane_reference.txt");
  Node n{};
  int a0 = 0, a1 = 0;
  while (in >> n.h >> n.k >> n.x >> n.y >> a0 >> a1) {
    n.absent[0] = a0 != 0;
    n.absent[1] = a1 != 0;
    out.push_back(n);
  }
  return out;
}

class Plane_View : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    nodes = reference();
    ASSERT_FALSE(nodes.empty());
    open("p21c.cfl");
    ASSERT_EQ(ri::Input_Status, 0);
    gk::window_client_size(gk::Main_Window, 0, w, h);
    // The fit of the view by its formula: 90 % of the tighter dimension,
    // centred, one unit a pixel.
    double x_min = 1e9, x_max = -1e9, y_min = 1e9, y_max = -1e9;
    for (const Node& n : nodes) {
      x_min = std::min(x_min, n.x), x_max = std::max(x_max, n.x);
      y_min = std::min(y_min, n.y), y_max = std::max(y_max, n.y);
    }
    s = std::min(0.9 * w / (x_max - x_min), 0.9 * h / (y_max - y_min));
    left = x_min * s - (w - (x_max - x_min) * s) / 2;
    bottom = y_min * s - (h - (y_max - y_min) * s) / 2;
  }
  // The pixel of a plane point.
  std::pair<double, double> pixel(double x, double y) const { return {x * s - left, h - (y * s - bottom)}; }
  // The centres of the circles drawn in a colour, with their radii.
  std::vector<std::array<double, 3>> circles(int colour, gk::Fill_Mode fill) const {
    std::vector<std::array<double, 3>> out;
    for (const auto& it : main_list())
      if (it.kind == gk::Item_Kind::Ellipse && it.colour == static_cast<std::uint32_t>(colour) && it.fill == fill)
        out.push_back({it.points[0].x, it.points[0].y, it.points[1].x});
    return out;
  }
  // Every expected centre is drawn once, within half a pixel, and nothing else.
  void expect_centres(const std::vector<std::array<double, 3>>& drawn, const std::vector<const Node*>& want,
                      const char* what) const {
    EXPECT_EQ(drawn.size(), want.size()) << what;
    for (const Node* n : want) {
      const auto [px, py] = pixel(n->x, n->y);
      int hits = 0;
      for (const auto& c : drawn)
        if (std::fabs(c[0] - px) <= 0.5 && std::fabs(c[1] - py) <= 0.5) ++hits;
      EXPECT_EQ(hits, 1) << what << ": " << n->h << " " << n->k;
    }
  }
  std::vector<Node> nodes;
  int w = 0, h = 0;
  double s = 0, left = 0, bottom = 0;
};

TEST_F(Plane_View, DotsAndAbsencesInLayersZeroAndOne) {
  EXPECT_NEAR(rs::View.Plot_Scale, s, 1e-3 * s);
  send(40106);  // absences on
  for (int layer : {0, 1}) {
    if (layer == 1) send(40104);
    ASSERT_EQ(rs::Layer(3), layer);
    std::vector<const Node*> allowed, absent;
    for (const Node& n : nodes) (n.absent[layer] ? absent : allowed).push_back(&n);
    ASSERT_FALSE(absent.empty());
    const std::string what = "layer " + std::to_string(layer);
    const auto dots = circles(rs::White, gk::Fill_Mode::Solid);
    expect_centres(dots, allowed, (what + " dots").c_str());
    // A node a user sees: 3 pixels across its radius (the view's units are
    // its pixels), where 0.1 drew a dot of a pixel or none.
    for (const auto& d : dots) EXPECT_NEAR(d[2], 3.0, 1e-9);
    expect_centres(circles(rs::Packed(255, 0, 255), gk::Fill_Mode::Outline), absent, (what + " absences").c_str());
  }
}

TEST_F(Plane_View, IntensityClassesInTheThreeModes) {
  // The layer-0 reflections of the file and every value of the file.
  std::ifstream in(Data + "/p21c.hkl");
  std::map<std::pair<int, int>, float> layer0;
  std::vector<float> all;
  int hh, kk, ll;
  float fo, sig;
  while (in >> hh >> kk >> ll >> fo >> sig) {
    all.push_back(fo);
    if (ll == 0) layer0[{hh, kk}] = fo;
  }
  const float lo = *std::min_element(all.begin(), all.end()), hi = *std::max_element(all.begin(), all.end());
  const float arrow = ri::Axis_Arrow_Length;  // 0.7 |a*|
  for (int mode : {0, 1, 2}) {
    send(mode == 0 ? 40013 : mode == 1 ? 40014 : 40017);
    int drawn = 0;
    for (const auto& it : main_list()) {
      if (it.kind != gk::Item_Kind::Ellipse || it.fill != gk::Fill_Mode::Solid || it.colour == static_cast<std::uint32_t>(rs::White))
        continue;
      const Node* at = nullptr;
      for (const Node& n : nodes) {
        const auto [px, py] = pixel(n.x, n.y);
        if (std::fabs(it.points[0].x - px) <= 0.5 && std::fabs(it.points[0].y - py) <= 0.5) at = &n;
      }
      ASSERT_NE(at, nullptr);
      ASSERT_TRUE(layer0.count({at->h, at->k})) << at->h << " " << at->k;
      // Mode 1: no atoms, every calculated value 0: all in class 1. Modes 0
      // and 2 (observed minus 0) class by the observed values.
      int c = 1;
      if (mode != 1) c = std::clamp(static_cast<int>(std::lround((layer0[{at->h, at->k}] - lo) / ((hi - lo) / 18))), 1, 18);
      EXPECT_EQ(it.colour, static_cast<std::uint32_t>(rs::Colour_Scale[static_cast<std::size_t>(c - 1)]))
          << "mode " << mode << ": " << at->h << " " << at->k;
      EXPECT_NEAR(it.points[1].x, std::max(c * arrow / 36.0 * s, 2.0), 1e-3);  // 2 pixels at least
      ++drawn;
    }
    // Each layer-0 reflection of the file that lies in the plane once.
    int in_plane = 0;
    for (const auto& [hk, v] : layer0)
      for (const Node& n : nodes) in_plane += (n.h == hk.first && n.k == hk.second);
    EXPECT_EQ(drawn, in_plane) << "mode " << mode;
    EXPECT_GT(drawn, 0);
  }
}

// The circles of the observed reflections, drawn through the index of the
// plane reflections, are those of the plain scan of every observed
// reflection against every plane reflection, in the same order; also with
// repeated observed reflections and in a user plane.
TEST_F(Plane_View, IndexedMatchingDrawsWhatTheScanDraws) {
  auto& list = ri::Reflection_List;
  const int first = list.NRef;
  for (int k = 0; k < 30; ++k) {
    qv::reflections::Hkl_Reflection_Type r;
    r.H = {(k * 7) % 5 - 2, (k * 3) % 4 - 1, k % 2};
    r.Fobs = static_cast<float>((k * 37) % 23);
    list.Ref.push_back(r);
  }
  list.NRef = first + 30;
  for (int axis_case : {3, 4}) {
    if (axis_case == 4) rs::View.View_Axis = 4;
    send(40013);
    std::vector<std::array<double, 4>> want;
    float lo = 1e30f, hi = -1e30f;
    for (int k = 0; k < list.NRef; ++k) lo = std::min(lo, list.Ref[k].Fobs), hi = std::max(hi, list.Ref[k].Fobs);
    const float step = std::fabs(hi - lo) / 18;
    for (int k = 0; k < list.NRef; ++k)
      for (int j = 0; j < ri::Node_List.NRef; ++j) {
        const auto& a = list.Ref[k].H;
        const auto& b = ri::Node_List.Ref[j].H;
        const bool match = axis_case == 4 ? a == b : (a[2] == rs::Layer(3) && a[0] == b[0] && a[1] == b[1]);
        if (!match) continue;
        const int c = rs::Intensity_Class(list.Ref[k].Fobs, lo, step);
        want.push_back({ri::Node_Coordinates[j][0] * rs::View.Plot_Scale, ri::Node_Coordinates[j][1] * rs::View.Plot_Scale,
                        static_cast<double>(rs::Colour_Scale[c - 1]),
                        std::max(c * ri::Axis_Arrow_Length / 36.0 * rs::View.Plot_Scale, 2.0)});
      }
    std::vector<std::array<double, 4>> got;
    double x0 = 0, y0 = 0;
    gk::graphics_to_pixels(0, 0, x0, y0);
    for (const auto& it : main_list())
      if (it.kind == gk::Item_Kind::Ellipse && it.fill == gk::Fill_Mode::Solid && it.colour != static_cast<std::uint32_t>(rs::White))
        got.push_back({it.points[0].x - x0, y0 - it.points[0].y, static_cast<double>(it.colour), it.points[1].x});
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size()) << "axis " << axis_case;
    for (std::size_t i = 0; i < got.size(); ++i)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[i][c], want[i][c], 1e-3) << "axis " << axis_case << " circle " << i;
  }
}

TEST_F(Plane_View, ClassesOfValues) {
  struct Case {
    float v, v_min, step;
    int want;
  } cases[] = {{0, 0, 1, 1}, {18, 0, 1, 18}, {40, 0, 1, 18}, {2.5f, 0, 1, 3}, {2.49f, 0, 1, 2}, {5, 5, 0, 1}, {-3, 0, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(rs::Intensity_Class(c.v, c.v_min, c.step), c.want) << c.v;
}

TEST_F(Plane_View, PointerReadOutWithinFivePixels) {
  // The plotted place of (1 1 0): exactly 5 units off in x and y is found.
  int j = 0;
  while (j < ri::Node_List.NRef && ri::Node_List.Ref[static_cast<std::size_t>(j)].H != std::array<int, 3>{1, 1, 0}) ++j;
  ASSERT_LT(j, ri::Node_List.NRef);
  const double sc = rs::View.Plot_Scale;
  const double x = ri::Node_Coordinates[static_cast<std::size_t>(j)][0] * sc;
  const double y = ri::Node_Coordinates[static_cast<std::size_t>(j)][1] * sc;
  send(40104);  // layer 1: the read-out names it
  rs::Current_Message = {};
  rs::Current_Message.gx = x + 5;
  rs::Current_Message.gy = y - 5;
  rs::Track_Mouse_Move();
  EXPECT_EQ(gk::status_bar_text(6), "1  1  1");
  gk::status_bar_put_text(6, "kept");
  rs::Current_Message.gx = x + 5.01;
  rs::Track_Mouse_Move();
  EXPECT_EQ(gk::status_bar_text(6), "kept");
  // A click picks the same reflection; a click far away picks none.
  rs::Current_Message.kind = gk::Message_Kind::Mouse_Down;
  rs::Current_Message.value1 = 1;
  rs::Current_Message.gx = x;
  rs::On_Mouse_Down();
  EXPECT_EQ(rs::View.Picked_Hkl, (std::array<int, 3>{1, 1, 1}));
  rs::Current_Message.gx = 1e6;
  rs::On_Mouse_Down();
  EXPECT_EQ(rs::View.Picked_Hkl, (std::array<int, 3>{0, 0, 0}));
}

TEST_F(Plane_View, FirstReflectionInListOrderWins) {
  ri::Node_List.NRef = 2;
  ri::Node_List.Ref.assign(2, {});
  ri::Node_List.Ref[0].H = {2, 0, 0};
  ri::Node_List.Ref[1].H = {1, 0, 0};
  ri::Node_Coordinates = {{0.2f, 0, 0}, {0.2001f, 0, 0}};
  rs::View.Plot_Scale = 100;
  rs::View.View_Axis = 4;
  EXPECT_EQ(rs::Find_Plane_Reflection(22, 3), 0);
  EXPECT_EQ(rs::Find_Plane_Reflection(25.005, 0), 1);
  EXPECT_EQ(rs::Find_Plane_Reflection(30, 0), -1);
}

TEST_F(Plane_View, TitlesAndStatusTexts) {
  EXPECT_EQ(rs::Hkl_Status_Text({1, -2, 0}), "1  -2  0");
  EXPECT_EQ(rs::Plane_Title(), "L= 0");
  send(40104);
  EXPECT_EQ(rs::Plane_Title(), "L= 1");
  bool shown = false;
  for (const auto& it : main_list())
    if (it.kind == gk::Item_Kind::Text && it.text == "L= 1") shown = it.justify == gk::Justify::Right;
  EXPECT_TRUE(shown);
  rs::View.View_Axis = 4;
  rs::View.Zone_Axis = {1, 1, 0};
  EXPECT_EQ(rs::Plane_Title(), "View [uvw]= 1   1   0");
}

TEST_F(Plane_View, HardCopyHoldsTheWindowsPicture) {
  send(40106);
  const gk::Display_List window = main_list();
  script().answer_file((dir / "print.pdf").string());
  send(40107);
  std::ifstream pdf(dir / "print.pdf", std::ios::binary);
  std::string head(5, ' ');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  // Drawing again gives the same list: the print drew the same calls.
  send(40106);
  send(40106);
  ASSERT_EQ(main_list().size(), window.size());
  for (std::size_t i = 0; i < window.size(); ++i) {
    EXPECT_EQ(main_list()[i].kind, window[i].kind) << i;
    EXPECT_EQ(main_list()[i].colour, window[i].colour) << i;
  }
}

}  // namespace
