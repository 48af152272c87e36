// What the 3-D model's tests share: a fresh kit with the model window's
// resources (and the plotter's about box) and a main window, the committed
// 12 x 6 grid with its numpy references, small grids made in place, and the
// model window run on a script.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_session/harness.h"
#include "plotter/model3d/model3d.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/state_reset.h"

namespace model_test {

namespace fs = std::filesystem;
namespace ps = qv::plot_state;
namespace m3 = qv::model3d;
using qv::guikit_session::test::Harness;

// The first child window of a fresh kit.
constexpr int Win = qv::guikit::First_Child_Window;

inline const qv::guikit::Resource_Set& test_resources() {
  static const qv::guikit::Resource_Set set = [] {
    qv::guikit::Resource_Set s = model3d_resources();
    std::ifstream f(fs::path(QV_TEST_DATA_DIR) / "about.kitrc");
    std::stringstream text;
    text << f.rdbuf();
    qv::guikit::Resource_Set about;
    std::string error;
    EXPECT_TRUE(qv::guikit::read_resources(text.str(), "about.kitrc", about, error)) << error;
    s.dialogs.insert(s.dialogs.end(), about.dialogs.begin(), about.dialogs.end());
    return s;
  }();
  return set;
}

struct Reference {
  int nx = 0, np = 0;
  std::vector<float> x, p, v;                 // v[(i - 1) + nx (j - 1)]
  std::vector<double> vertices[2];            // x y z of each vertex, scales (1, 1, 1) and (0.5, 2, 5)
  std::vector<double> one_pass, four_passes;  // as v
  std::vector<double> opened;                 // vertices of the once smoothed grid, scales 1
};

inline const Reference& reference() {
  static const Reference r = [] {
    Reference r;
    std::ifstream f(fs::path(QV_TEST_DATA_DIR) / "grid_12x6.txt");
    f >> r.nx >> r.np;
    const auto n = static_cast<std::size_t>(r.nx * r.np);
    r.x.resize(r.nx);
    r.p.resize(r.np);
    r.v.resize(n);
    for (auto& a : r.x) f >> a;
    for (auto& a : r.p) f >> a;
    for (auto& a : r.v) f >> a;
    std::string word;
    double s1, s2, s3;
    for (auto& vs : r.vertices) {
      f >> word >> s1 >> s2 >> s3;
      vs.resize(3 * n);
      for (auto& a : vs) f >> a;
    }
    int passes = 0;
    f >> word >> passes;
    r.one_pass.resize(n);
    for (auto& a : r.one_pass) f >> a;
    f >> word >> passes;
    r.four_passes.resize(n);
    for (auto& a : r.four_passes) f >> a;
    f >> word >> s1 >> s2 >> s3;
    r.opened.resize(3 * n);
    for (auto& a : r.opened) f >> a;
    EXPECT_TRUE(f) << "grid_12x6.txt";
    return r;
  }();
  return r;
}

inline void set_grid(int nx, int np, const std::vector<float>& x, const std::vector<float>& p,
                     const std::vector<float>& v) {
  auto& g = ps::Pattern_Grid;
  g.nx = nx;
  g.ny = np;
  g.grid_x = x;
  g.grid_y = p;
  g.grid_z = v;
  g.grid_x_legend = "2Theta";
  g.grid_y_legend = "Patterns";
}

inline void reference_grid() {
  const Reference& r = reference();
  set_grid(r.nx, r.np, r.x, r.p, r.v);
}

// A series of two peaks, the first one moving along the patterns.
inline void two_peak_grid(int nx, int np) {
  std::vector<float> x(nx), p(np), v(static_cast<std::size_t>(nx * np));
  for (int i = 0; i < nx; ++i) x[i] = 10.0f + 0.5f * i;
  for (int j = 0; j < np; ++j) p[j] = static_cast<float>(j + 1);
  for (int j = 0; j < np; ++j)
    for (int i = 0; i < nx; ++i) {
      const double t = static_cast<double>(i) / (nx - 1);
      v[static_cast<std::size_t>(i + nx * j)] = static_cast<float>(
          20 + 300 * std::exp(-std::pow((t - 0.25 - 0.02 * j) / 0.06, 2)) + 150 * std::exp(-std::pow((t - 0.7) / 0.08, 2)));
    }
  set_grid(nx, np, x, p, v);
}

// A fresh kit, the plotter's tables at their start, a main window with a
// status bar of five parts, the model window's state at its defaults.
class Model_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    harness = std::make_unique<Harness>(test_resources());
    ps::Reset_Plot_State();
    m3::Model3D_State = m3::Model3D_State_Type{};
    qv::guikit::Main_Window_Options o;
    o.title = "Serapont-2006";
    o.width = 800;
    o.height = 500;
    o.status_bar = true;
    ASSERT_TRUE(qv::guikit::open_main_window(o));
    qv::guikit::status_bar_set_parts({2000, 2000, 2000, 2000, qv::guikit::Status_Rest});
    ps::Plot_Mode = "multi";
    ps::nperfiles = 6;
  }
  void TearDown() override { harness.reset(); }
  qv::guikit_session::Script& script() { return harness->script(); }
  // The handle the next model window will have (the kit never reuses one).
  static int W() { return qv::guikit::detail::kit().next_child; }
  // Runs the model window on the script; the script closes it.
  void run() {
    try {
      m3::Model3D_Main();
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << "the session aborted:\n" << a.report;
    }
    EXPECT_TRUE(harness->passed()) << harness->report();
  }
  std::unique_ptr<Harness> harness;
};

}  // namespace model_test
