// Sections of the map window by numbers: the normal layers, the oblique
// layer of a hexagonal cell and the plane through three rutile atoms beside
// scipy's periodic interpolation, the layer sums beside numpy, the
// transforms, and the levels.
#include <set>

#include "fourier/tests/map_fixture.h"

using namespace fourier_test;

namespace {

std::vector<float> f32(const std::string& name) {
  std::ifstream in(Data / name, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> v(b.size() / 4);
  std::memcpy(v.data(), b.data(), v.size() * 4);
  return v;
}

}  // namespace

class MapSections : public Map_Fixture {};

TEST_F(MapSections, NormalSectionsAreTheLayersOfTheDisplayedGrid) {
  load_rutile();
  const auto& d = fr::Density;
  const int nx = d.Rho_Dims[0] + 1, ny = d.Rho_Dims[1] + 1, nz = d.Rho_Dims[2] + 1;
  struct Case { int axis, layer; };
  for (const Case c : {Case{1, 1}, Case{1, 11}, Case{2, 5}, Case{3, 17}}) {
    fr::Map_View.View_Axis = c.axis;
    fr::Map_View.Layer_Index = {c.layer, c.layer, c.layer};
    fr::Fill_Section_Frame();
    fr::Fill_Section_Values();
    const auto& s = fr::Section_Values;
    const int nu = c.axis == 1 ? nx : c.axis == 2 ? ny : nz, nv = c.axis == 1 ? ny : c.axis == 2 ? nz : nx;
    ASSERT_EQ(s.nu, nu);
    ASSERT_EQ(s.nv, nv);
    for (int i = 1; i <= nu; ++i)
      for (int j = 1; j <= nv; ++j) {
        const float want = c.axis == 1 ? d.rho_ext(i, j, c.layer) : c.axis == 2 ? d.rho_ext(c.layer, i, j) : d.rho_ext(j, c.layer, i);
        ASSERT_EQ(s(i, j), want) << "view " << c.axis << " node " << i << "," << j;
      }
  }
  // The frame of view 3: z across, x up, the layer along y.
  EXPECT_FLOAT_EQ(fr::Section_Frame.H_Step, 0.1f);
  EXPECT_FLOAT_EQ(fr::Section_Frame.V_Step, 1.0f / 16);
}

TEST_F(MapSections, ObliqueLayerOfAHexagonalCellMatchesScipy) {
  const std::vector<float> map = f32("hex_map.f32");
  set_map({5, 5, 7, 90, 90, 120}, {4, 4, 3}, [&](int i, int j, int k) { return map[static_cast<std::size_t>(i + 4 * (j + 4 * k))]; });
  ASSERT_TRUE(fr::Map_View.Oblique_Axes[0]);
  fr::Map_View.Layer_Index = {1, 1, 2};
  fr::Fill_Section_Frame();
  fr::Compute_Plot_Box(800, 600);
  fr::Fill_Section_Values();
  const auto& s = fr::Section_Values;
  ASSERT_EQ(s.nu, 9);
  ASSERT_EQ(s.nv, 9);
  const std::vector<float> want = f32("hex_oblique.f32");
  const float tol = 1e-5f * range_of(map);
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 9; ++j) EXPECT_NEAR(s(i, j), want[static_cast<std::size_t>(i - 1 + 9 * (j - 1))], tol) << i << "," << j;
  // The sample point (9, 1) is the end of a: it gives the stored node
  // (2, 1) of layer 2.
  const auto& b = fr::Oblique_Box;
  const fr::Point3 a = fr::Frac_To_Cart({1, 0, 1.0f / 3});
  EXPECT_NEAR(b.Box_X_Min + 8 * b.Box_X_Step, a[0], 1e-5);
  EXPECT_NEAR(b.Box_Y_Min, a[1], 1e-5);
  EXPECT_NEAR(s(9, 1), map[static_cast<std::size_t>(0 + 16 * 1)], tol);
  // Corners 1 and 2 share X (b along Y): the slanted edges are 1-4 and 2-3.
  EXPECT_EQ(fr::Corner_Case, 1);
}

TEST_F(MapSections, PlaneThroughThreeAtomsMatchesScipy) {
  load_rutile();
  const auto ref = ref_lines("plane");
  ASSERT_EQ(ref.size(), 1u);
  std::istringstream in(ref[0]);
  float phi, theta, w0, w1, w2, w3, off;
  in >> phi >> theta >> w0 >> w1 >> w2 >> w3 >> off;
  ASSERT_FALSE(fr::Accept_Plane({{{0.3048f, 0.3048f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.8048f, 0.1952f, 0.5f}}}, 5.0f));
  const auto& v = fr::Map_View;
  EXPECT_NEAR(v.Plane_Phi, phi, 1e-3);
  EXPECT_NEAR(v.Plane_Theta, theta, 1e-3);
  EXPECT_NEAR(v.Plane_Window[0], w0, 1e-4);
  EXPECT_NEAR(v.Plane_Window[1], w1, 1e-4);
  EXPECT_NEAR(v.Plane_Window[2], w2, 1e-4);
  EXPECT_NEAR(v.Plane_Window[3], w3, 1e-4);
  EXPECT_NEAR(v.Plane_Offset, off, 1e-4);
  EXPECT_EQ(v.Plane_Point_Text[1].trimmed(), "0.5000   0.5000   0.5000");
  fr::Fill_Section_Values();
  const std::vector<float> want = f32("rutile_plane.f32");
  // An offset within 1e-4 of a node is taken as the node itself: beyond the
  // map's single-precision range, a point may differ by 1e-4 of the largest
  // step between neighbouring nodes.
  const auto& d = fr::Density;
  float step = 0;
  for (int k = 1; k <= d.Rho_Dims[2]; ++k)
    for (int j = 1; j <= d.Rho_Dims[1]; ++j)
      for (int i = 1; i <= d.Rho_Dims[0]; ++i) {
        const float r = d.rho(i, j, k);
        step = std::max({step, std::fabs(r - d.rho(i % d.Rho_Dims[0] + 1, j, k)),
                         std::fabs(r - d.rho(i, j % d.Rho_Dims[1] + 1, k)), std::fabs(r - d.rho(i, j, k % d.Rho_Dims[2] + 1))});
      }
  // Within 1e-4 (in fractions) of a node the node's own interval is taken,
  // which moves such a point's value by at most twice that distance in grid
  // steps times the largest step; the other points match to 1e-5 of the range.
  std::set<std::pair<int, int>> near;
  for (const auto& l : ref_lines("plane_near")) {
    std::istringstream p(l);
    int a, b;
    p >> a >> b;
    near.insert({a, b});
  }
  const float tol = 1e-5f * range_of(fr::Density.Rho);
  const float near_tol = tol + 2e-4f * 16 * step;
  for (int i = 1; i <= 50; ++i)
    for (int j = 1; j <= 50; ++j)
      ASSERT_NEAR(fr::Section_Values(i, j), want[static_cast<std::size_t>(i - 1 + 50 * (j - 1))],
                  near.count({i, j}) ? near_tol : tol) << i << "," << j;
  EXPECT_LT(near.size(), 100u);
  // The plane frame and back give each point again.
  for (const fr::Point3 p : {fr::Point3{1.5f, -2.0f, 0.25f}, fr::Point3{-3, 4, 7}, fr::Point3{0, 0, 0}}) {
    const fr::Point3 q = fr::From_Plane_Frame(fr::To_Plane_Frame(p));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(q[k], p[k], 1e-5f);
  }
}

TEST_F(MapSections, LayerSumsMatchNumpy) {
  load_rutile();
  const std::vector<float> want = f32("rutile_sums.f32");
  const float tol = 1e-5f * range_of(fr::Density.Rho);
  struct Pair { float from, to; int ranges; };
  const Pair pairs[] = {{0.8f, 1.3f, 2}, {1.2f, 1.7f, 1}, {-0.4f, -0.1f, 1}, {-0.3f, 0.4f, 2}};
  auto& v = fr::Map_View;
  std::size_t block = 0;
  for (const Pair& p : pairs)
    for (int filter = 0; filter < 3; ++filter, ++block) {
      v.Sum_All = filter == 0;
      v.Sum_Positive = filter == 1;
      v.Sum_Negative = filter == 2;
      ASSERT_FALSE(fr::Set_Layer_Ranges(p.from, p.to));
      EXPECT_EQ(v.Range_Count, p.ranges);
      fr::Fill_Section_Frame();
      fr::Fill_Section_Values();
      for (std::size_t k = 0; k < 289; ++k)
        ASSERT_NEAR(fr::Section_Values.v[k], want[block * 289 + k], tol) << p.from << " " << p.to << " filter " << filter;
    }
  // The ranges of the pairs, and the two refused pairs.
  ASSERT_FALSE(fr::Set_Layer_Ranges(-0.3f, 0.4f));
  EXPECT_FLOAT_EQ(v.Range_From[1], 0.7f);
  EXPECT_FLOAT_EQ(v.Range_To[0], 0.4f);
  ASSERT_FALSE(fr::Set_Layer_Ranges(1.2f, 1.7f));
  EXPECT_NEAR(v.Range_From[0], 0.2f, 1e-6);
  EXPECT_NEAR(v.Range_To[0], 0.7f, 1e-6);
  EXPECT_EQ(fr::Set_Layer_Ranges(-0.9f, 1.5f).value_or(""), "Interval exceedes 2 units");
  EXPECT_EQ(fr::Set_Layer_Ranges(-0.5f, 1.2f).value_or(""), "Upper conditions exceedes the unit");
}

TEST_F(MapSections, LevelsMatchTheFormula) {
  load_rutile();
  auto& v = fr::Map_View;
  const float sigma = fr::Density.Rho_Sigma;
  for (const std::string& line : ref_lines("levels")) {
    std::istringstream in(line);
    std::string kind;
    int n;
    in >> kind >> n;
    v.Num_Levels = n;
    v.User_Level_Limits = kind != "map";
    v.Levels_In_Sigma = kind == "sigma";
    v.Density_Min = 0.25f;
    v.Density_Max = 1.75f;
    v.Sigma_Min = 1.0f * sigma;
    v.Sigma_Max = 3.0f * sigma;
    fr::Compute_Level_Values();
    for (int i = 0; i < n; ++i) {
      float want;
      in >> want;
      EXPECT_NEAR(fr::Level_Values[static_cast<std::size_t>(i)], want, 1e-5f * std::max(1.0f, std::fabs(want))) << line;
    }
  }
}

TEST_F(MapSections, TransformsAndIntervals) {
  set_map({5, 6, 7, 90, 90, 90}, {4, 4, 4}, [](int i, int j, int k) { return static_cast<float>(i + 10 * j + 100 * k); });
  const fr::Point3 a = fr::Frac_To_Cart({1, 0, 0});
  EXPECT_FLOAT_EQ(std::hypot(a[0], a[1], a[2]), 5.0f);
  // A component within 1e-4 of 0 is made 0.
  const fr::Point3 t = fr::Frac_To_Cart({3e-5f / 5, 0.5f, 0});
  EXPECT_EQ(t[0] == 0.0f || t[1] == 0.0f || t[2] == 0.0f, true);
  EXPECT_FLOAT_EQ(fr::Wrap(-0.25f), 0.75f);
  EXPECT_FLOAT_EQ(fr::Rho_At({-0.25f, 0, 0}), fr::Rho_At({0.75f, 0, 0}));
  int lower;
  float off;
  fr::Cell_Interval(0.5f, 4, lower, off);  // on node 3: the interval starting there
  EXPECT_EQ(lower, 3);
  EXPECT_EQ(off, 0.0f);
  fr::Cell_Interval(0.6f, 4, lower, off);
  EXPECT_EQ(lower, 3);
  EXPECT_NEAR(off, 0.4f, 1e-5);
  // A point outside the section has no value.
  fr::Fill_Section_Frame();
  fr::Fill_Section_Values();
  EXPECT_FALSE(fr::Section_Point_Value(1.5f, 0.5f).has_value());
  EXPECT_FALSE(fr::Section_Point_Value(0.5f, -0.3f).has_value());
  ASSERT_TRUE(fr::Section_Point_Value(0.375f, 0.125f).has_value());
  // Node values 1 + 10 j at (i=1, j=0) and (2, 0): halfway along x.
  EXPECT_NEAR(*fr::Section_Point_Value(0.375f, 0.0f), 1.5f, 1e-5);
  // With Add_Layers, From 0.5 and To 0.5 give 11 planes 0.1 apart.
  fr::Map_View.Add_Layers = true;
  fr::Map_View.Sum_From = fr::Map_View.Sum_To = 0.5f;
  fr::Map_View.Plane_Offset = 2.0f;
  std::array<float, fr::Max_Parallel_Planes> w{};
  ASSERT_EQ(fr::Plane_Offsets(w), 11);
  EXPECT_FLOAT_EQ(w[0], 1.5f);
  EXPECT_NEAR(w[10], 2.5f, 1e-5);
}
