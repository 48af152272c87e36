// The peak shapes: the values the formulas promise, the TCH widths and every
// shape against numpy, unit areas, and every derivative against central
// differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/powder_calculator/peak_profiles.h"

namespace pc = qv::powder_calculator;

namespace {

using Value_Fn = float (*)(float, std::span<const float>);
using Deriv_Fn = void (*)(float, std::span<const float>, float&, std::span<float>);

struct Shape {
  Value_Fn value;
  Deriv_Fn deriv;
  std::vector<float> breaks;  // where the shape or its slope jumps
};

const std::map<std::string, Shape>& shapes() {
  static const std::map<std::string, Shape> s = {
      {"gaussian", {pc::Calc_Gaussian_Peak, pc::Calc_Gaussian_Peak_Derivs, {}}},
      {"lorentzian", {pc::Calc_Lorentzian_Peak, pc::Calc_Lorentzian_Peak_Derivs, {}}},
      {"pseudo_voigt", {pc::Calc_Pseudo_Voigt_Peak, pc::Calc_Pseudo_Voigt_Peak_Derivs, {}}},
      {"tch", {pc::Calc_TCH_Peak, pc::Calc_TCH_Peak_Derivs, {}}},
      {"split_pv", {pc::Calc_Split_PV_Peak, pc::Calc_Split_PV_Peak_Derivs, {0.0f}}},
      {"b2b_exp", {pc::Calc_B2B_Exp_Peak, pc::Calc_B2B_Exp_Peak_Derivs, {0.0f}}},
      {"exponential", {pc::Calc_Exponential_Peak, pc::Calc_Exponential_Peak_Derivs, {0.0f}}},
      {"ikeda_carpenter", {pc::Calc_Ikeda_Carpenter_Peak, pc::Calc_Ikeda_Carpenter_Peak_Derivs, {0.0f}}},
      {"hat", {pc::Calc_Hat_Peak, pc::Calc_Hat_Peak_Derivs, {}}},
  };
  return s;
}

struct Reference_Shape {
  std::string name;
  std::vector<float> par;
  double area = 0;
  std::vector<std::pair<double, double>> values;
  std::vector<std::vector<double>> derivs;  // by x, then each parameter
};

struct References {
  std::vector<std::array<double, 4>> tch;  // HG, HL, H, eta
  std::vector<Reference_Shape> shapes;
};

// GRELLAND_PERTURB_REFERENCE = tch, shape, area or deriv perturbs one kind
// of reference, so that a run can show each comparison failing.
bool perturbed(const char* what) {
  const char* v = std::getenv("GRELLAND_PERTURB_REFERENCE");
  return v != nullptr && std::string(v) == what;
}

const References& references() {
  static const References r = [] {
    References out;
    std::ifstream in(std::string(QV_POWDER_DATA) + "/peak_shapes.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string head;
      s >> head;
      if (head == "tch") {
        std::array<double, 4> t{};
        s >> t[0] >> t[1] >> t[2] >> t[3];
        if (perturbed("tch")) t[2] *= 1 + 1e-5;
        out.tch.push_back(t);
      } else if (head == "shape") {
        Reference_Shape sh;
        int n = 0;
        s >> sh.name >> n;
        sh.par.resize(static_cast<std::size_t>(n));
        for (auto& p : sh.par) s >> p;
        out.shapes.push_back(sh);
      } else if (head == "area") {
        s >> out.shapes.back().area;
        if (perturbed("area")) out.shapes.back().area += 1e-5;
      } else {
        double x = std::stod(head), v = 0;
        s >> v;
        if (perturbed("shape")) v *= 1 + 1e-4;
        auto& sh = out.shapes.back();
        sh.values.emplace_back(x, v);
        std::vector<double> d(sh.par.size() + 1);
        for (auto& e : d) s >> e;
        if (perturbed("deriv")) d.back() = d.back() * 1.01 + 1e-3;
        sh.derivs.push_back(d);
      }
    }
    return out;
  }();
  return r;
}

// Integral over the real line through x = t/(1 - t^2) on (-1, 1), by Simpson's
// rule on the pieces between the breaks (in t).
double integrate(Value_Fn f, std::span<const float> par, std::vector<float> breaks) {
  auto t_of = [](double x) { return x == 0 ? 0.0 : (std::sqrt(1 + 4 * x * x) - 1) / (2 * x); };
  std::vector<double> edges{-1.0};
  for (float b : breaks) edges.push_back(t_of(b));
  edges.push_back(1.0);
  double total = 0;
  const int n = 200000;
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const double a = edges[e], b = edges[e + 1];
    const double h = (b - a) / n;
    auto g = [&](double t) {
      if (std::fabs(t) >= 1) return 0.0;
      const double x = t / (1 - t * t);
      const double dx = (1 + t * t) / ((1 - t * t) * (1 - t * t));
      return static_cast<double>(f(static_cast<float>(x), par)) * dx;
    };
    // The end points of a piece are taken just inside it, so that a jump at
    // a break belongs to the side it bounds.
    double s = g(a + 1e-12) + g(b - 1e-12);
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * g(a + i * h);
    total += s * h / 3;
  }
  return total;
}

}  // namespace

TEST(PeakShapes, ValuesTheFormulasPromise) {
  const float pv[2] = {1.0f, 0.5f};
  EXPECT_NEAR(pc::Calc_Pseudo_Voigt_Peak(0.0f, pv), 0.78802851f, 2e-7f);
  for (float h : {0.05f, 0.7f, 3.0f}) {
    const float g[1] = {h};
    EXPECT_NEAR(pc::Calc_Gaussian_Peak(0.5f * h, g), 0.5f * pc::Calc_Gaussian_Peak(0.0f, g), 1e-6f / h) << h;
    EXPECT_FLOAT_EQ(pc::Calc_Hat_Peak(0.5f * h, g), 1.0f / h);
    EXPECT_FLOAT_EQ(pc::Calc_Hat_Peak(-0.5f * h, g), 1.0f / h);
    EXPECT_EQ(pc::Calc_Hat_Peak(std::nextafter(0.5f * h, 10.0f), g), 0.0f);
    EXPECT_EQ(pc::Calc_Hat_Peak(std::nextafter(-0.5f * h, -10.0f), g), 0.0f);
  }
  // TCH without a Gaussian part is a pure Lorentzian of width HL; without a
  // Lorentzian part a Gaussian of width HG with eta at its floor.
  float h = 0, eta = 0;
  pc::TCH_Width_And_Mixing(0.0f, 0.3f, h, eta);
  EXPECT_FLOAT_EQ(h, 0.3f);
  EXPECT_NEAR(eta, 1.0f, 1e-6f);
  pc::TCH_Width_And_Mixing(0.3f, 0.0f, h, eta);
  EXPECT_FLOAT_EQ(h, 0.3f);
  EXPECT_EQ(eta, 1.0e-6f);
  const float only_l[2] = {0.0f, 0.3f}, lor[1] = {0.3f};
  const float only_g[2] = {0.3f, 0.0f}, gau[1] = {0.3f};
  for (float x : {0.0f, 0.1f, -0.4f}) {
    EXPECT_NEAR(pc::Calc_TCH_Peak(x, only_l), pc::Calc_Lorentzian_Peak(x, lor), 2e-6f) << x;
    EXPECT_NEAR(pc::Calc_TCH_Peak(x, only_g), pc::Calc_Gaussian_Peak(x, gau), 2e-5f) << x;
  }
  // The split pseudo-Voigt of equal halves: by height, over its own area.
  for (float x : {-0.3f, 0.0f, 0.2f}) {
    const float sg[4] = {0.4f, 0.4f, 0.0f, 0.0f}, sl[4] = {0.4f, 0.4f, 1.0f, 1.0f}, w[1] = {0.4f};
    EXPECT_NEAR(pc::Calc_Split_PV_Peak(x, sg), pc::Calc_Gaussian_Peak(x, w), 1e-6f) << x;
    EXPECT_NEAR(pc::Calc_Split_PV_Peak(x, sl), pc::Calc_Lorentzian_Peak(x, w), 1e-6f) << x;
  }
  const float half[4] = {0.4f, 0.4f, 0.5f, 0.5f}, pv_half[2] = {0.4f, 0.5f};
  EXPECT_GT(std::fabs(pc::Calc_Split_PV_Peak(0.0f, half) - pc::Calc_Pseudo_Voigt_Peak(0.0f, pv_half)), 0.01f);
}

TEST(PeakShapes, TchWidthsAgreeWithNumpy) {
  ASSERT_FALSE(references().tch.empty());
  for (const auto& t : references().tch) {
    float h = 0, eta = 0;
    pc::TCH_Width_And_Mixing(static_cast<float>(t[0]), static_cast<float>(t[1]), h, eta);
    EXPECT_NEAR(h, t[2], 1e-6 * t[2]) << t[0] << " " << t[1];
    EXPECT_NEAR(eta, t[3], 1e-6) << t[0] << " " << t[1];
  }
}

TEST(PeakShapes, ValuesAndAreasAgreeWithNumpyAndScipy) {
  ASSERT_EQ(references().shapes.size(), shapes().size());
  for (const auto& ref : references().shapes) {
    const Shape& s = shapes().at(ref.name);
    EXPECT_NEAR(ref.area, 1.0, 1e-6) << ref.name;  // scipy's quad of the formula
    EXPECT_NEAR(integrate(s.value, ref.par, s.breaks), 1.0, 1e-4) << ref.name;
    for (const auto& [x, v] : ref.values) {
      const float got = s.value(static_cast<float>(x), ref.par);
      EXPECT_NEAR(got, v, 2e-6 * std::max(1.0, std::fabs(v))) << ref.name << " at " << x;
      float twin = 0;
      s.deriv(static_cast<float>(x), ref.par, twin, {});
      EXPECT_FLOAT_EQ(twin, got) << ref.name << " at " << x;
    }
  }
}

// The differences are numpy's, in double precision (single-precision ones
// would be no test at the 1e-3 level).
TEST(PeakShapes, DerivativesAgreeWithCentralDifferences) {
  for (const auto& ref : references().shapes) {
    const Shape& s = shapes().at(ref.name);
    const std::size_t np = ref.par.size() + 1;
    for (std::size_t i = 0; i < ref.values.size(); ++i) {
      const double x = ref.values[i].first;
      float v = 0;
      std::vector<float> d(np, -999.0f);
      s.deriv(static_cast<float>(x), ref.par, v, d);
      for (std::size_t k = 0; k < np; ++k) {
        const double fd = ref.derivs[i][k];
        EXPECT_NEAR(d[k], fd, 1e-3 * std::max(std::fabs(fd), 1e-3)) << ref.name << " x=" << x << " derivative " << k;
      }
    }
  }
}

TEST(PeakShapes, TwinsLeaveTheirRightSideAndFloorAlone) {
  // Outside its support the exponential and Ikeda-Carpenter shapes have no
  // slope at all; the floor of eta gives no derivative of its own.
  const float e[1] = {2.0f}, ic[3] = {2.0f, 0.7f, 0.4f};
  float v = 1, d2[2] = {1, 1}, d4[4] = {1, 1, 1, 1};
  pc::Calc_Exponential_Peak_Derivs(-0.1f, e, v, d2);
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(d2[0], 0.0f);
  EXPECT_EQ(d2[1], 0.0f);
  pc::Calc_Ikeda_Carpenter_Peak_Derivs(-0.1f, ic, v, d4);
  for (float d : d4) EXPECT_EQ(d, 0.0f);
  const float tch[2] = {0.3f, 1e-5f};
  float d3[3] = {};
  pc::Calc_TCH_Peak_Derivs(0.05f, tch, v, d3);
  float h = 0, eta = 0;
  pc::TCH_Width_And_Mixing(0.3f, 1e-5f, h, eta);
  EXPECT_GT(eta, 1e-6f);
}
