// Pictures of the map window: the contour lines of a spherical density are
// circles in pixels (a normal section of a cubic cell, the oblique
// z-section of a hexagonal cell), the masked corners of an oblique section
// are background, and the atoms and peaks of the rutile map are drawn where
// the section's rules put them.
#include "fourier/tests/map_fixture.h"
#include <map>
#include <set>
#include <tuple>

#include "platform/guikit/graphics.h"
#include "platform/guikit/windows.h"

using namespace fourier_test;
namespace gk = qv::guikit;

namespace {

// A Gaussian of width s (angstrom) about the fractional centre c, summed
// over the neighbouring cells.
std::function<float(int, int, int)> gaussian(const qv::cell::Cell_Type& cell, std::array<int, 3> n,
                                             std::array<double, 3> c, double s) {
  return [=](int i, int j, int k) {
    double sum = 0;
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b)
        for (int e = -1; e <= 1; ++e) {
          const double f[3] = {double(i) / n[0] - c[0] + a, double(j) / n[1] - c[1] + b, double(k) / n[2] - c[2] + e};
          double r2 = 0;
          for (int r = 1; r <= 3; ++r) {
            double x = 0;
            for (int q = 1; q <= 3; ++q) x += cell.Cr_Orth_cel(r, q) * f[q - 1];
            r2 += x * x;
          }
          sum += std::exp(-r2 / (2 * s * s));
        }
    return static_cast<float>(sum);
  };
}

struct Extent {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  int lines = 0;
};

// The extent in pixels of the lines of each colour in a display list that
// go round the pixel (cx, cy) (the legend's keys and the images of the
// density in the neighbouring cells left out).
std::map<std::uint32_t, Extent> line_extents(const gk::Display_List& list, double cx, double cy) {
  std::map<std::uint32_t, Extent> out;
  for (const auto& it : list) {
    if (it.kind != gk::Item_Kind::Polyline || it.points.size() < 3) continue;
    double a = 1e9, b = -1e9, c = 1e9, d = -1e9;
    for (const auto& p : it.points) a = std::min(a, p.x), b = std::max(b, p.x), c = std::min(c, p.y), d = std::max(d, p.y);
    if (!(a < cx && cx < b && c < cy && cy < d)) continue;
    auto& e = out[it.colour];
    ++e.lines;
    for (const auto& p : it.points) e.x0 = std::min(e.x0, p.x), e.x1 = std::max(e.x1, p.x), e.y0 = std::min(e.y0, p.y), e.y1 = std::max(e.y1, p.y);
  }
  return out;
}

}  // namespace

class MapPictures : public Map_Fixture {
 protected:
  const gk::Display_List& picture() {
    const auto* l = gk::display_list(gk::Target_Ref::of_bitmap(fr::View_Bitmap));
    static const gk::Display_List none;
    return l ? *l : none;
  }
  // Every level's line (the tracer may give it in pieces) is a circle: its
  // diameters across and up agree within 2 pixels (radii within one).
  void expect_circles(int min_levels, float u, float w) {
    double gx, gy, cx, cy;
    ASSERT_TRUE(gk::presentation_to_graphics(u, w, gx, gy));
    gk::select_bitmap(fr::View_Bitmap);
    ASSERT_TRUE(gk::graphics_to_pixels(gx, gy, cx, cy));
    gk::select_window(gk::Main_Window);
    int circles = 0;
    for (int i = 0; i < fr::Map_View.Num_Levels; ++i) {
      const std::uint32_t c = static_cast<std::uint32_t>(fr::Palette[static_cast<std::size_t>(197 + i)]);
      const auto ext = line_extents(picture(), cx, cy);
      const auto it = ext.find(c);
      if (it == ext.end()) continue;
      const Extent& e = it->second;
      EXPECT_EQ(e.lines, 1) << "level " << i + 1;
      EXPECT_NEAR(e.x1 - e.x0, e.y1 - e.y0, 2.0) << "level " << i + 1;
      EXPECT_NEAR(0.5 * (e.x0 + e.x1), cx, 1.0);
      EXPECT_NEAR(0.5 * (e.y0 + e.y1), cy, 1.0);
      EXPECT_GT(e.x1 - e.x0, 20.0);
      ++circles;
    }
    EXPECT_GE(circles, min_levels);
  }
};

TEST_F(MapPictures, ContoursOfASphericalDensityAreCircles) {
  set_map({9, 9, 9, 90, 90, 90}, {24, 24, 24}, [](int, int, int) { return 0.0f; });
  set_map({9, 9, 9, 90, 90, 90}, {24, 24, 24}, gaussian(fr::Model.Cell, {24, 24, 24}, {0.5, 0.5, 0.5}, 1.2));
  auto& v = fr::Map_View;
  v.Layer_Index = {1, 1, 13};
  v.Num_Levels = 6;
  fr::Take_View_Bitmap();
  fr::Draw_Map_Contours();
  expect_circles(5, 0.5f, 0.5f);
  // With the legend the plot is narrower, and the circles stay round.
  v.Legends_On = true;
  fr::Draw_Map_Contours();
  expect_circles(5, 0.5f, 0.5f);
}

TEST_F(MapPictures, ObliqueSectionOfAHexagonalCell) {
  set_map({8, 8, 6, 90, 90, 120}, {36, 36, 4}, [](int, int, int) { return 0.0f; });
  set_map({8, 8, 6, 90, 90, 120}, {36, 36, 4}, gaussian(fr::Model.Cell, {36, 36, 4}, {0.5, 0.5, 0.0}, 1.0));
  auto& v = fr::Map_View;
  ASSERT_TRUE(v.Oblique_Axes[0]);
  v.Num_Levels = 6;
  fr::Take_View_Bitmap();
  fr::Draw_Map_Contours();
  ASSERT_EQ(fr::Section_Values.nu, 73);
  const fr::Point3 centre = fr::Frac_To_Cart({0.5f, 0.5f, 0.0f});
  expect_circles(5, centre[0], centre[1]);
  // Filled, on a map above its top level nearly everywhere: the
  // parallelogram is coloured, the two corners outside it are the background.
  set_map({8, 8, 6, 90, 90, 120}, {36, 36, 4}, [](int i, int j, int) { return i == 0 && j == 0 ? 0.0f : 1.0f; });
  v.Draw_Mode = 2;
  fr::Draw_Map_Contours();
  const auto t = gk::Target_Ref::of_bitmap(fr::View_Bitmap);
  const auto pixel = [&](float X, float Y) {
    double gx, gy, px, py;
    EXPECT_TRUE(gk::presentation_to_graphics(X, Y, gx, gy));
    gk::select_bitmap(fr::View_Bitmap);
    EXPECT_TRUE(gk::graphics_to_pixels(gx, gy, px, py));
    std::uint32_t c = 0;
    EXPECT_TRUE(gk::target_pixel(t, static_cast<int>(px), static_cast<int>(py), c));
    return c;
  };
  const auto& b = fr::Oblique_Box;
  const std::uint32_t bg = static_cast<std::uint32_t>(fr::Palette[0]);
  const float dx = 0.05f * (b.Box_X_Max - b.Box_X_Min), dy = 0.05f * (b.Box_Y_Max - b.Box_Y_Min);
  EXPECT_EQ(pixel(b.Box_X_Min + dx, b.Box_Y_Min + dy), bg);  // below the edge of a
  EXPECT_EQ(pixel(b.Box_X_Max - dx, b.Box_Y_Max - dy), bg);  // above the far edge
  const fr::Point3 mid = fr::Frac_To_Cart({0.5f, 0.5f, 0.0f});
  EXPECT_NE(pixel(mid[0], mid[1]), bg);
  EXPECT_NE(pixel(b.Box_X_Min + dx, b.Box_Y_Max - 0.5f * (b.Box_Y_Max - b.Box_Y_Min)), bg);
}

TEST_F(MapPictures, AtomsAndPeaksOfRutile) {
  load_rutile();
  auto& list = fr::Model.Atom_List;
  const auto peaks = list;
  list = {};
  const auto atom = [&](const std::string& label, float x, float y, float z) {
    qv::atoms::Atom_Site_Type a;
    a.Label = label;
    a.X = {x, y, z};
    a.Active = true;
    a.Occ = 1;
    list.Atoms.push_back(a);
    ++list.N_Atoms;
  };
  atom("Ti", 0, 0, 0);
  atom("O", 0.3048f, 0.3048f, 0);
  for (const auto& p : peaks.Atoms) list.Atoms.push_back(p), ++list.N_Atoms;
  atom("pk12", 0.25f, 0.25f, 0.5f);
  auto& v = fr::Map_View;
  v.Legends_On = false;  // the plot box of the whole width
  fr::Take_View_Bitmap();
  int W = 0, H = 0;
  gk::target_size(gk::Target_Ref::of_bitmap(fr::View_Bitmap), W, H);
  // The equal-scale plot box of the whole cell, as the section takes it.
  const double a = fr::Model.Cell.Lengths[0], b = fr::Model.Cell.Lengths[1];
  const double s = std::min(0.75 * W / a, 0.68 * H / b);
  const double hx = 0.5 * a * s / W, hy = 0.5 * b * s / H;
  for (const int layer : {1, 6})
    for (const int with_peaks : {0, 1}) {
      std::multiset<std::tuple<long, long, int, std::string>> want, got;
      for (const auto& l : ref_lines("mark")) {
        std::istringstream in(l);
        int lay, pk, colour;
        double u, w;
        std::string label;
        in >> lay >> pk >> u >> w >> colour >> label;
        if (lay != layer || pk != with_peaks) continue;
        want.insert({std::lround(u * 1e4), std::lround(w * 1e4), colour, label});
      }
      v.Layer_Index = {1, 1, layer};
      v.Peaks_On = with_peaks == 1;
      v.Atoms_On = true;
      fr::Display_Atoms_Built = false;
      fr::Draw_Map_Contours();
      const auto marks = fr::Map_Atom_Marks();
      for (const auto& m : marks)
        got.insert({std::lround(m.u * 1e4), std::lround(m.v * 1e4), m.colour, m.label.substr(0, m.label.find('_'))});
      EXPECT_EQ(got, want) << "layer " << layer << " peaks " << with_peaks;
      // Each mark is a disc of 15 pixels at its place.
      std::vector<const gk::Draw_Item*> discs;
      for (const auto& it : picture())
        if (it.kind == gk::Item_Kind::Ellipse && it.fill == gk::Fill_Mode::Solid) discs.push_back(&it);
      ASSERT_EQ(discs.size(), marks.size());
      for (std::size_t k = 0; k < marks.size(); ++k) {
        const double px = W * (0.5 - hx + marks[k].u * 2 * hx), py = H * (1 - (0.5 - hy + marks[k].v * 2 * hy));
        EXPECT_NEAR(discs[k]->points[0].x, px, 1.0);
        EXPECT_NEAR(discs[k]->points[0].y, py, 1.0);
        EXPECT_NEAR(discs[k]->points[1].x, 15.0, 0.5);
        EXPECT_EQ(discs[k]->colour, static_cast<std::uint32_t>(fr::Palette[static_cast<std::size_t>(marks[k].colour)]));
      }
    }
  // The question decides the peaks; pk12 is one of them.
  v.Atoms_On = false;
  script("answer-box no\nanswer-box yes\n");
  fr::Toggle_Map_Atoms();
  EXPECT_TRUE(v.Atoms_On);
  EXPECT_FALSE(v.Peaks_On);
  EXPECT_TRUE(box_has("Do you want plot also Peaks?"));
  fr::Toggle_Map_Atoms();
  EXPECT_FALSE(v.Atoms_On);
  fr::Toggle_Map_Atoms();
  EXPECT_TRUE(v.Peaks_On);
  EXPECT_TRUE(fr::Is_Peak_Label("pk12"));
  EXPECT_FALSE(fr::Is_Peak_Label("P1"));
  passed();
}
