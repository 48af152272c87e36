// The model of the pattern grid against numpy's evaluation of its formulas
// (tests/data/make_references.py), its facets and counts, the labels, the
// flat and the non-finite grids, and the smoothing against scipy's
// five-point Savitzky-Golay filter.
#include "plotter/model3d/model_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model_fixture.h"
#include "platform/guikit_gl/model3d.h"
#include "plotter/pattern_operations/smoothing.h"

using namespace model_test;
namespace gl = qv::guikit_gl;

namespace {

// The largest difference of the model's vertices from the reference's.
double vertex_error(const m3::Model_Vertices_Type& m, const std::vector<double>& want) {
  double e = 0;
  for (std::size_t k = 0; k < m.x.size(); ++k)
    e = std::max({e, std::abs(m.x[k] - want[3 * k]), std::abs(m.y[k] - want[3 * k + 1]),
                  std::abs(m.z[k] - want[3 * k + 2])});
  return m.x.size() * 3 == want.size() ? e : std::numeric_limits<double>::infinity();
}

double grid_error(const std::vector<float>& got, const std::vector<double>& want) {
  double e = 0;
  for (std::size_t k = 0; k < got.size(); ++k) e = std::max(e, std::abs(got[k] - want[k]));
  return e;
}

}  // namespace

TEST_F(Model_Test, VerticesEqualNumpysFormulasUnderBothScales) {
  reference_grid();
  const float scales[2][3] = {{1, 1, 1}, {0.5f, 2, 5}};
  for (int c = 0; c < 2; ++c) {
    const auto m = m3::Model_Vertices(ps::Pattern_Grid, scales[c][0], scales[c][1], scales[c][2]);
    EXPECT_LT(vertex_error(m, reference().vertices[c]), 1e-6) << "scales " << c;
    // The comparison sees a fault of 1e-5 in one coordinate.
    std::vector<double> perturbed = reference().vertices[c];
    perturbed[3 * 40 + 1] += 1e-5;
    EXPECT_GT(vertex_error(m, perturbed), 1e-6);
  }
}

TEST_F(Model_Test, TheModelHoldsTheSurfaceRodsAndTextsItCounts) {
  reference_grid();
  const int nx = 12, np = 6, n = nx * np;
  m3::Model3D_State.Scale_X = 0.5f;
  m3::Model3D_State.Scale_Y = 2;
  m3::Model3D_State.Scale_Z = 5;
  ASSERT_TRUE(m3::Build_Model3D()) << harness->report();
  const gl::Model3D& md = gl::current_model();
  // The surface first, vertex k at [k - 1], as numpy has it.
  const auto& want = reference().vertices[1];
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(md.x[k], want[3 * k], 1e-6);
    EXPECT_NEAR(md.y[k], want[3 * k + 1], 1e-6);
    EXPECT_NEAR(md.z[k], want[3 * k + 2], 1e-6);
  }
  // The closed outline k, k + 1, k + NX + 1, k + NX, k (the kit drops the
  // closing k), material 1, j outer and i inner.
  ASSERT_GE(md.facet_count(), (nx - 1) * (np - 1));
  for (int j = 1; j < np; ++j)
    for (int i = 1; i < nx; ++i) {
      const int k = (j - 1) * nx + i;
      const auto& f = md.facets[static_cast<std::size_t>((j - 1) * (nx - 1) + i - 1)];
      EXPECT_EQ(f.vertices, (std::vector<int>{k, k + 1, k + nx + 1, k + nx})) << i << "," << j;
      EXPECT_EQ(f.material, 1);
    }
  // Two rods of 20 rings of 8 vertices (19 x 8 facets each), 12 texts.
  EXPECT_EQ(gl::model_info(1), n + 2 * 160);
  EXPECT_EQ(gl::model_info(2), (nx - 1) * (np - 1) + 2 * 152);
  // 3N = 216 would leave no room for the rods: the capacity is N + 320.
  EXPECT_EQ(gl::model_info(3), n + 320);
  EXPECT_EQ(gl::model_info(4), 9 * n);
  EXPECT_EQ(gl::model_info(5), 12);
  const double G = 1.5, H = 10, b = 5.0 / 3;
  for (int k = n; k < n + 160; ++k) {  // the X rod along x at height -b, z = 0.55 H
    EXPECT_NEAR(md.y[k], -b, 0.0251);
    EXPECT_NEAR(md.z[k], 0.55 * H, 0.0251);
    EXPECT_LE(std::abs(md.x[k]), G / 2 + 1e-6);
  }
  for (int k = n + 160; k < n + 320; ++k) {  // the pattern rod along z at x = -0.55 G
    EXPECT_NEAR(md.x[k], -0.55 * G, 0.0251);
    EXPECT_LE(std::abs(md.z[k]), H / 2 + 1e-6);
  }
  const int colours[] = {160 + 256 * 50 + 65536 * 192, 30 + 256 * 212 + 65536 * 192, 192, 256 * 192, 65536 * 192, 0};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(md.materials[k], colours[k - 1]) << "material " << k;
  // The labels: x(1) + t/4 (x(NX) - x(1)) at the ticks -G/2 .. G/2, then
  // the X title; p(NP), p(3 NP/4), p(NP/2), p(NP/4), p(1) from the front.
  const char* texts[] = {"20.0", "26.9", "33.8", "40.6", "47.5", "2Theta", "6.0", "4.0", "3.0", "1.0", "1.0", "Patterns"};
  ASSERT_EQ(md.texts.size(), 12u);
  for (int t = 0; t < 12; ++t) EXPECT_EQ(md.texts[t].text, texts[t]) << t;
  const auto origin = [&](int t, int row) { return md.texts[t].matrix[12 + row]; };
  for (int t = 0; t < 5; ++t) {
    EXPECT_NEAR(origin(t, 0), -G / 2 + t * G / 4, 1e-9);
    EXPECT_NEAR(origin(t, 1), -b, 1e-9);
    EXPECT_NEAR(origin(t, 2), 0.625 * H, 1e-9);
    EXPECT_EQ(md.texts[t].justify, qv::guikit::Justify::Centre);
    EXPECT_NEAR(origin(6 + t, 0), -0.56 * G, 1e-9);
    EXPECT_NEAR(origin(6 + t, 2), H / 2 - t * H / 4, 1e-9);
    EXPECT_EQ(md.texts[6 + t].justify, qv::guikit::Justify::Right);
  }
  EXPECT_NEAR(origin(11, 0), -0.7 * G, 1e-9);
  EXPECT_NEAR(origin(11, 2), 0, 1e-9);
  EXPECT_EQ(md.texts[11].font, 102);
  // From 160 values on, 3N holds the rods as well.
  two_peak_grid(40, 10);
  ASSERT_TRUE(m3::Build_Model3D());
  EXPECT_EQ(gl::model_info(3), 3 * 400);
  EXPECT_EQ(gl::model_info(4), 9 * 400);
}

TEST_F(Model_Test, FewerThanFiveProfilesLabelOnlyTheFirstAndLastPattern) {
  reference_grid();
  ps::nperfiles = 4;
  ASSERT_TRUE(m3::Build_Model3D());
  const auto& t = gl::current_model().texts;
  ASSERT_EQ(t.size(), 12u) << "the middle labels stay, blank";
  EXPECT_EQ(t[6].text, "6.0");
  EXPECT_EQ(t[7].text, "");
  EXPECT_EQ(t[8].text, "");
  EXPECT_EQ(t[9].text, "");
  EXPECT_EQ(t[10].text, "1.0");
}

TEST_F(Model_Test, LabelsAreF201Trimmed) {
  const struct { float v; const char* want; } cases[] = {
      {0.0f, "0.0"}, {-12.25f, "-12.2"}, {123456.78f, "123456.8"}, {1e25f, "********************"}};
  for (const auto& c : cases) EXPECT_EQ(m3::Model_Label(c.v), c.want) << c.v;
}

TEST_F(Model_Test, FlatAndNonFiniteGridsGiveFiniteHeights) {
  const std::vector<float> x(10, 1.0f), p = {1, 2, 3, 4};
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct { const char* what; std::vector<float> v; bool flat; } cases[] = {
      {"all equal", std::vector<float>(40, 7.5f), true},
      {"all zero", std::vector<float>(40, 0.0f), true},
      {"equal within single precision", [] { std::vector<float> v(40, 1e6f); v[3] = std::nextafter(1e6f, 2e6f); return v; }(), true},
      {"a NaN and an infinity", [&] { std::vector<float> v(40, 1.0f); v[5] = nan; v[9] = inf; v[20] = 3.0f; return v; }(), false},
      {"nothing finite", std::vector<float>(40, nan), true},
  };
  for (const auto& c : cases) {
    set_grid(10, 4, x, p, c.v);
    const auto m = m3::Model_Vertices(ps::Pattern_Grid, 1, 1, 1);
    EXPECT_EQ(m.flat, c.flat) << c.what;
    for (std::size_t k = 0; k < m.y.size(); ++k) {
      ASSERT_TRUE(std::isfinite(m.y[k])) << c.what << " vertex " << k + 1;
      if (c.flat || !std::isfinite(c.v[k])) EXPECT_FLOAT_EQ(m.y[k], -2.5f / 3) << c.what << " vertex " << k + 1;
    }
    ASSERT_TRUE(m3::Build_Model3D()) << c.what << harness->report();
  }
  // Cleaning puts the smallest finite value in place of the others.
  std::vector<float> v(40, 2.0f);
  v[0] = nan;
  v[1] = -inf;
  v[2] = 1.0f;
  set_grid(10, 4, x, p, v);
  EXPECT_EQ(m3::Clean_Model_Grid(ps::Pattern_Grid), 2);
  EXPECT_EQ(ps::Pattern_Grid.grid_z[0], 1.0f);
  EXPECT_EQ(ps::Pattern_Grid.grid_z[1], 1.0f);
}

TEST_F(Model_Test, SmoothingEqualsScipysFilterOnColumnsThenRows) {
  reference_grid();
  const auto& r = reference();
  const double largest = *std::max_element(r.v.begin(), r.v.end());
  m3::Smooth_Model_Grid();
  EXPECT_LT(grid_error(ps::Pattern_Grid.grid_z, r.one_pass), 1e-6 * largest);
  auto& z = ps::Pattern_Grid.grid_z;
  std::vector<double> perturbed = r.one_pass;
  perturbed[30] += 1e-3 * largest;
  EXPECT_GT(grid_error(z, perturbed), 1e-6 * largest);
}

TEST_F(Model_Test, ThreeLowPassCommandsAfterOpeningSmoothFourTimes) {
  reference_grid();
  const auto& r = reference();
  const double largest = *std::max_element(r.v.begin(), r.v.end());
  script().command_in(W(), m3::Cmd_Filter).command_in(W(), m3::Cmd_Filter).command_in(W(), m3::Cmd_Filter).close(W());
  run();
  EXPECT_LT(grid_error(ps::Pattern_Grid.grid_z, r.four_passes), 1e-6 * largest);
  EXPECT_GT(grid_error(ps::Pattern_Grid.grid_z, r.one_pass), 1e-3 * largest);
}

TEST_F(Model_Test, GridsTheModelCannotHoldAreNamed) {
  ps::Pattern_Grid_Type g;
  const struct { int nx, np; std::size_t values; const char* says; } cases[] = {
      {1, 4, 4, "1 x 4 values is too small"},
      {10, 4, 39, "arrays do not match its 10 x 4 values"},
      {1200, 1000, 1'200'000, "1200000 values is too large"},
  };
  for (const auto& c : cases) {
    g.nx = c.nx;
    g.ny = c.np;
    g.grid_x.assign(static_cast<std::size_t>(c.nx), 0.0f);
    g.grid_y.assign(static_cast<std::size_t>(c.np), 0.0f);
    g.grid_z.assign(c.values, 0.0f);
    EXPECT_NE(m3::Model_Grid_Error(g).find(c.says), std::string::npos) << m3::Model_Grid_Error(g);
  }
  reference_grid();
  EXPECT_EQ(m3::Model_Grid_Error(ps::Pattern_Grid), "");
}
