// The constant-wavelength fitter: every kernel derivative against a central
// difference of the kernel, and a fit of the committed synthetic pattern
// (tests/data/make_patterns.py, numpy, fixed seed) that finds its peaks.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "platform/runtime/thread_team.h"
#include "plotter/peak_fitting/fit_soundness.h"
#include "plotter/peak_fitting/tests/fit_fixture.h"

namespace {

using namespace fit_test;

// The kernel at x with entry j of the vector moved by dv: the peak sum
// alone (away from the background's rounding) unless j is a background height.
// `moved` receives the value the vector holds: a step rounded to single
// precision (24.001f is 24.001 only to 1e-6, 1e-3 of the step) is the step
// the difference must divide by.
float kernel_at(float x, int j, double dv, bool background, float* moved = nullptr) {
  auto v = pf::Fit_Vector;
  v.values[j - 1] = static_cast<float>(v.values[j - 1] + dv);
  if (moved) *moved = v.values[j - 1];
  float peaks = 0;
  const float y = pf::CW_Profile_Kernel(1, x, v, false, &peaks);
  return background ? y : peaks;
}

TEST_F(Fitting, KernelDerivativesMatchCentralDifferences) {
  const struct { const char* name; float l2, ratio, sl, dl, z; } cases[] = {
      {"symmetric, no companion", 1.540599f, 0.0f, 0.0f, 0.0f, 0.02f},
      {"companion 0.5", 1.54439f, 0.5f, 0.0f, 0.0f, 0.02f},
      {"asymmetric with companion", 1.54439f, 0.5f, 0.02f, 0.03f, 0.02f},
  };
  for (const auto& c : cases) {
    set_job({{20, 100, 1}, {26, 110, 1}, {35, 130, 1}}, {{24.0f, 400, 0.01f, 0.02f}, {30.0f, 250, -0.01f, 0.05f}},
            {0.02f, -0.01f, 0.01f, c.z, 0.3f, 0.004f}, 1.540599f, c.l2, c.ratio);
    auto& T = ps::Peak_Mark_Table;
    T.Asym_SL = c.sl;
    T.Asym_DL = c.dl;
    T.Asym_On = c.sl + c.dl >= 1e-5f;
    T.No_DL = false;
    pf::Fill_CW_Fit_Vector();
    const int np = pf::Fit_Vector.np;
    ASSERT_EQ(np, 9 + 3 + 8);
    for (float x : {23.9f, 24.05f, 24.3f, 29.95f, 30.12f, 27.0f}) {
      auto v = pf::Fit_Vector;
      pf::CW_Profile_Kernel(1, x, v, true);
      for (int j = 1; j <= np; ++j) {
        if (!T.Asym_On && (j == 2 || j == 3)) continue;
        if (c.ratio == 0 && j == 1) continue;
        const bool bkg = j >= 10 && j <= 12;
        const bool intensity = j > 12 && (j - 13) % 4 == 1;
        const double h = intensity ? 10.0 : (bkg ? 1.0 : (j >= 4 && j <= 6 ? 1e-4 : 1e-3));
        float peaks = 0;
        auto w = pf::Fit_Vector;
        pf::CW_Profile_Kernel(1, x, w, false, &peaks);
        auto central = [&](double step) {
          float up = 0, down = 0;
          const double f_up = kernel_at(x, j, step, bkg, &up), f_down = kernel_at(x, j, -step, bkg, &down);
          return (f_up - f_down) / (double(up) - double(down));
        };
        // The divergence heights move the shape on the scale of the heights
        // themselves: one plain difference over 1e-3 (5% of S_L) leaves 1e-3
        // of truncation, so those two are extrapolated over h and h/2. The
        // others stay plain: the companion's position, rounded to single
        // precision through asin, jitters by 2e-6 degrees, 0.2% of a step
        // of 1e-3, which a half step would double.
        const bool height = j == 2 || j == 3;
        const double fd = height ? (4 * central(h / 2) - central(h)) / 3 : central(h);
        const double an = v.derivatives[j - 1];
        const double scale = std::max(std::fabs(fd), std::fabs(an));
        // single precision: the rounding of the sum over a step of h
        const double noise = 3e-7 * (std::fabs(peaks) + (bkg ? 130 : 0)) / h;
        EXPECT_NEAR(an, fd, 1e-3 * scale + noise) << c.name << " x=" << x << " " << pf::Fit_Vector.names[j - 1].trimmed();
      }
    }
  }
  // Z = 0 has no derivative, so a refined Z stays 0; a negative radicand of
  // the width law gives a finite value and no width-law derivatives.
  set_job({{20, 100, 1}, {35, 130, 1}}, {{24.0f, 400, 0.2f, 0.0f}}, {0, 0, -1.0f, 0, 0.3f, 0});
  pf::Fill_CW_Fit_Vector();
  auto v = pf::Fit_Vector;
  const float y = pf::CW_Profile_Kernel(1, 24.0f, v, true);
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_EQ(v.derivatives[6], 0.0f);  // Z
  EXPECT_EQ(v.derivatives[5], 0.0f);  // W
}

// A peak whose derivatives a sweep does not ask takes the values an earlier
// sweep worked out for it; every value and every slot asked is, bit for bit,
// that of a full sweep: as the held peak stays, as the free one moves, as
// the held one moves, on another grid of abscissae, with a global asked, and
// in the sweeps of values alone between them.
TEST_F(Fitting, HeldPeaksGiveTheBitsOfAFullSweep) {
  set_job({{20, 100, 1}, {26, 110, 1}, {35, 130, 1}},
          {{24.0f, 400, 0.01f, 0.02f}, {30.0f, 250, -0.01f, 0.05f}, {31.0f, 120, 0.0f, 0.0f}},
          {0.02f, -0.01f, 0.01f, 0.001f, 0.3f, 0.004f}, 1.540599f, 1.544390f, 0.5f);
  pf::Fill_CW_Fit_Vector();
  const int np = pf::Fit_Vector.np;
  ASSERT_EQ(np, 9 + 3 + 12);
  // The background and the first peak free; the other two held.
  std::vector<std::int16_t> wanted(static_cast<std::size_t>(np), 0);
  for (int j = 10; j <= 16; ++j) wanted[static_cast<std::size_t>(j - 1)] = 1;
  struct Point {
    float y;
    std::vector<float> d;
  };
  auto sweep = [&](const std::vector<float>& xs, bool derivs, const std::int16_t* asked) {
    std::vector<Point> out;
    auto v = pf::Fit_Vector;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const float y = pf::CW_Profile_Kernel(static_cast<int>(i) + 1, xs[i], v, derivs, nullptr, asked);
      out.push_back({y, std::vector<float>(v.derivatives.begin(), v.derivatives.begin() + np)});
    }
    return out;
  };
  auto same_as_full = [&](const std::vector<float>& xs, const char* what) {
    const std::vector<Point> values = sweep(xs, false, nullptr), held = sweep(xs, true, wanted.data()),
                             full = sweep(xs, true, nullptr);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i].y), std::bit_cast<std::uint32_t>(full[i].y)) << what << " x " << xs[i];
      EXPECT_EQ(std::bit_cast<std::uint32_t>(held[i].y), std::bit_cast<std::uint32_t>(full[i].y)) << what << " x " << xs[i];
      for (int j = 1; j <= np; ++j)
        if (wanted[static_cast<std::size_t>(j - 1)] != 0) {
          EXPECT_EQ(std::bit_cast<std::uint32_t>(held[i].d[static_cast<std::size_t>(j - 1)]),
                    std::bit_cast<std::uint32_t>(full[i].d[static_cast<std::size_t>(j - 1)]))
              << what << " x " << xs[i] << " slot " << j;
        }
    }
  };
  std::vector<float> xs, shifted;
  for (int i = 0; i <= 300; ++i) {
    xs.push_back(20.0f + 0.05f * static_cast<float>(i));
    shifted.push_back(20.0f + 0.05f * static_cast<float>(i) + 0.013f);
  }
  same_as_full(xs, "as set");
  same_as_full(xs, "again");
  pf::Fit_Vector.values[13] += 7.5f;  // the free peak's intensity
  same_as_full(xs, "the free peak moved");
  pf::Fit_Vector.values[17] += 3.25f;  // the second, held, peak's intensity
  pf::Fit_Vector.values[20] += 0.002f;  // the third one's position
  same_as_full(xs, "the held peaks moved");
  same_as_full(shifted, "on another grid");
  wanted[3] = 1;  // U
  same_as_full(xs, "a global asked");
}

const std::string data_dir = std::string(QV_SOURCE_DIR) + "/plotter/peak_fitting/tests/data/";

// Profile 1, whose points, values and variances `p` (profile 1's pattern)
// now holds, as the synthetic pattern the fits list and save.
void synthetic_profile(ps::Diffraction_Pattern_Type& p) {
  p.npts = static_cast<int>(p.x.size());
  p.has_x = p.has_y = p.has_sigma = true;
  p.title = "synthetic";
  p.scat_var = "2theta";
  ps::Profile_Info(1).profile_file = "synthetic.dat";
  ps::nperfiles = 1;
}

// The deviations the fit reports are those of the covariance at its
// solution, computed here apart: in double, by central differences of a
// plain pseudo-Voigt on a straight background, the mixing a variable of its
// own. A Gaussian line takes its mixing to the bound 0, where the
// minimiser's variable for it moves fast over steps that hardly move the
// mixing, so that its last Jacobian, which the deviations come from, lies
// behind its last step. Three draws of the noise.
TEST_F(Fitting, DeviationsAreThoseOfTheCovarianceAtTheSolution) {
  struct Line { double pos, area, fwhm, eta; };
  const Line truth[2] = {{25.0, 100, 0.20, 0.0}, {25.45, 60, 0.25, 0.8}};
  auto profile = [](double x, const std::vector<double>& q) {
    double y = q[0] + (q[1] - q[0]) * (x - 20) / 10;
    for (int k = 0; k < 2; ++k) {
      const double P = q[2 + 4 * k], A = q[3 + 4 * k], H = q[4 + 4 * k], e = q[5 + 4 * k], u = (x - P) / H;
      y += A * (e * 2 / (M_PI * H) / (1 + 4 * u * u) +
                (1 - e) * 2 * std::sqrt(std::log(2.0) / M_PI) / H * std::exp(-4 * std::log(2.0) * u * u));
    }
    return y;
  };
  for (unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    std::vector<double> q0 = {50, 50};
    for (const Line& l : truth) q0.insert(q0.end(), {l.pos, l.area, l.fwhm, l.eta});
    auto& p = ps::Profile_Pattern(1);
    p = ps::Diffraction_Pattern_Type{};
    ps::Profile_Info(1) = ps::Profile_Info_Type{};
    std::mt19937 rng(seed);
    std::normal_distribution<double> z;
    for (int i = 0; i <= 500; ++i) {
      const double x = 20 + 0.02 * i, y = profile(x, q0);
      p.x.push_back(static_cast<float>(x));
      p.y.push_back(static_cast<float>(y + std::sqrt(y) * z(rng)));
      p.sigma.push_back(static_cast<float>(y));  // the variances, as the readers keep them
    }
    synthetic_profile(p);
    set_job({{20, 50, 1}, {30, 50, 1}}, {{24.98f, 90, 0.22f, 0.5f}, {25.47f, 70, 0.22f, 0.5f}}, {0, 0, 0, 0, 0, 0});
    for (int k = 0; k < 2; ++k) ps::Peak_Mark_Table.record[k].Flags = {1, 1, 1, 1, 0, 0};
    ASSERT_EQ(fit_cw_job(500), 0) << h.report();
    const auto& V = pf::Fit_Vector;
    // The solution in the plain variables: background heights, then each
    // line's position, area, FWHM and mixing (the laws are 0).
    std::vector<double> q = {V.values[9], V.values[10]}, s = {V.sigmas[9], V.sigmas[10]};
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 4; ++j) q.push_back(V.values[11 + 4 * k + j]), s.push_back(V.sigmas[11 + 4 * k + j]);
    EXPECT_LT(q[5], 0.05) << "the Gaussian line's mixing goes to its bound";
    // The fit's points: those inside the window, with their deviations.
    const auto& FP = pf::Fit_Points;
    const int n = static_cast<int>(q.size()), m = FP.m;
    ASSERT_EQ(m, 499);
    std::vector<std::vector<double>> J(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n)));
    double wssr = 0;
    for (int i = 0; i < m; ++i) {
      const double x = FP.Fit_X[static_cast<std::size_t>(i)], w = 1 / FP.Fit_Sigma[static_cast<std::size_t>(i)];
      wssr += std::pow((FP.Fit_Y[static_cast<std::size_t>(i)] - profile(x, q)) * w, 2);
      for (int j = 0; j < n; ++j) {
        const double hstep = 1e-6 * std::max(1.0, std::fabs(q[static_cast<std::size_t>(j)]));
        std::vector<double> up = q, down = q;
        up[static_cast<std::size_t>(j)] += hstep;
        down[static_cast<std::size_t>(j)] -= hstep;
        J[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = (profile(x, up) - profile(x, down)) / (2 * hstep) * w;
      }
    }
    // (J'J)^-1 by Gauss-Jordan, scaled by chi-square as the fit scales its deviations.
    std::vector<std::vector<double>> A(static_cast<std::size_t>(n), std::vector<double>(2 * static_cast<std::size_t>(n), 0.0));
    for (int a = 0; a < n; ++a) {
      for (int b = 0; b < n; ++b)
        for (int i = 0; i < m; ++i)
          A[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] +=
              J[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)] * J[static_cast<std::size_t>(i)][static_cast<std::size_t>(b)];
      A[static_cast<std::size_t>(a)][static_cast<std::size_t>(n + a)] = 1;
    }
    for (int c = 0; c < n; ++c) {
      const double d = A[static_cast<std::size_t>(c)][static_cast<std::size_t>(c)];
      for (double& e : A[static_cast<std::size_t>(c)]) e /= d;
      for (int r = 0; r < n; ++r) {
        if (r == c) continue;
        const double f = A[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        for (int k = 0; k < 2 * n; ++k)
          A[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] -= f * A[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
      }
    }
    const double chi2 = wssr / (m - n);
    EXPECT_NEAR(pf::Fit_Chi2, chi2, 1e-3 * chi2);
    const char* names[] = {"position", "area", "FWHM", "mixing"};
    for (int j = 0; j < n; ++j) {
      const double expected = std::sqrt(chi2 * A[static_cast<std::size_t>(j)][static_cast<std::size_t>(n + j)]);
      EXPECT_NEAR(s[static_cast<std::size_t>(j)], expected, 0.05 * expected)
          << (j < 2 ? "background " + std::to_string(j + 1) : std::string(names[(j - 2) % 4]) + " of line " + std::to_string((j - 2) / 4 + 1));
    }
  }
}

void load_two_peaks() {
  std::ifstream in(data_dir + "cw_two_peaks.dat");
  ASSERT_TRUE(in);
  auto& p = ps::Profile_Pattern(1);
  p = ps::Diffraction_Pattern_Type{};
  ps::Profile_Info(1) = ps::Profile_Info_Type{};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    float x, y, var;
    s >> x >> y >> var;
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(var);
  }
  synthetic_profile(p);
  // W = H0^2 with the globals fixed; the widths come from the shifts.
  set_job({{20, 95, 1}, {27, 110, 1}, {35, 135, 1}}, {{23.97f, 350, 0.0f, 0.0f}, {30.04f, 300, 0.0f, 0.0f}},
          {0, 0, 0.04f, 0, 0.4f, 0});
  for (int k = 0; k < 2; ++k) ps::Peak_Mark_Table.record[k].Flags = {1, 1, 1, 1, 0, 0};
}

// fityk 1.3 on the same points, sigmas, fixed background abscissae and
// start values (make_fityk_references.py): one PseudoVoigtA per peak, whose
// hwhm is our FWHM / 2. Both reach the same minimum.
TEST_F(Fitting, SameMinimumAsFityk) {
  load_two_peaks();
  const int status = fit_cw_job(300);
  ASSERT_EQ(status, 0) << h.report();
  std::ifstream ref(data_dir + "fityk_cw_two_peaks.txt");
  std::string comment;
  std::getline(ref, comment);
  double wssr = 0;
  ref >> wssr;
  const auto& V = pf::Fit_Vector;
  const int m = pf::Fit_Points.m, n = pf::Fit_Conditions.free_params;
  ASSERT_EQ(m, 749);
  ASSERT_EQ(n, 11);
  EXPECT_NEAR(pf::Fit_Chi2 * (m - n), wssr, 1e-4 * wssr);
  for (int k = 0; k < 2; ++k) {
    double area, s_area, centre, s_centre, hwhm, s_hwhm, shape, s_shape;
    ref >> area >> s_area >> centre >> s_centre >> hwhm >> s_hwhm >> shape >> s_shape;
    ASSERT_TRUE(ref);
    const int b = 9 + 3 + 4 * k;
    EXPECT_NEAR(V.values[b], centre, 0.05 * V.sigmas[b]) << k;
    EXPECT_NEAR(V.values[b + 1], area, 0.05 * V.sigmas[b + 1]) << k;
    EXPECT_NEAR(0.2 + V.values[b + 2], 2 * hwhm, 0.05 * V.sigmas[b + 2]) << k;
    EXPECT_NEAR(0.4 + V.values[b + 3], shape, 0.05 * V.sigmas[b + 3]) << k;
  }
}

// A pair of lines 0.04 and 0.06 deg apart (a half and three quarters of
// their FWHM; areas 2000 and 1000, as a K-alpha doublet) among thirty
// strong lines, its second peak started off its place, is resolved: the
// minimiser weighs its steps against the size of its variables, and were
// the positions absolute angles, the thirty lines' would make the pair's
// steps read as none (the fit reported convergence with the second line's
// area at a quarter of its own and the first's a third too large).
// Poisson counts (fixed seed) on a flat background, widths and mixings
// refined.
// Thirty lines of FWHM 0.08 over 20 to 110 deg (9,001 points, Poisson
// counts) with a doublet `apart` deg apart at 60 between two of them, as
// profile 1, and its job: every peak free, the pair's first started a third
// of the way to the second, broadened, with nearly all the area, the second
// `off` beyond its place with a tenth of it. The index of the line before
// the pair.
std::size_t doublet_among_lines(double apart, double off) {
  auto& p = ps::Profile_Pattern(1);
  p = ps::Diffraction_Pattern_Type{};
  ps::Profile_Info(1) = ps::Profile_Info_Type{};
  const double fwhm = 0.08, eta = 0.4;
  auto pv = [&](double x, double pos, double area) {
    const double d = (x - pos) / fwhm;
    const double g = 0.9394372786996513 / fwhm * std::exp(-2.772588722239781 * d * d);
    const double l = 0.6366197723675814 / fwhm / (1 + 4 * d * d);
    return area * (eta * l + (1 - eta) * g);
  };
  std::vector<Peak> job;
  for (int k = 0; k < 30; ++k) job.push_back({static_cast<float>(21.3 + 88.0 * k / 30), 3000, 0, 0});
  std::mt19937 rng(7);
  for (int i = 0; i <= 9000; ++i) {
    const double x = 20 + 0.01 * i;
    double y = 150 + pv(x, 60, 2000) + pv(x, 60 + apart, 1000);
    for (int k = 0; k < 30; ++k) y += pv(x, job[static_cast<std::size_t>(k)].pos, 3000);
    y = std::poisson_distribution<int>(y)(rng);
    p.x.push_back(static_cast<float>(x));
    p.y.push_back(static_cast<float>(y));
    p.sigma.push_back(static_cast<float>(std::max(y, 1.0)));  // variances
  }
  synthetic_profile(p);
  const std::size_t first = 13;  // 21.3 + 88 * 13 / 30 = 59.43 is the line before the pair
  job.insert(job.begin() + first + 1, {static_cast<float>(60 + apart / 3), 2700, 0.03f, 0});
  job.insert(job.begin() + first + 2, {static_cast<float>(60 + apart + off), 300, 0, 0});
  set_job({{20, 150, 1}, {50, 150, 1}, {80, 150, 1}, {110, 150, 1}}, job,
          {0, 0, static_cast<float>(fwhm * fwhm), 0, static_cast<float>(eta), 0});
  for (std::size_t k = 0; k < job.size(); ++k) ps::Peak_Mark_Table.record[k].Flags = {1, 1, 1, 1, 0, 0};
  return first;
}

TEST_F(Fitting, ADoubletAmongManyLinesIsResolved) {
  struct Case { double apart, off; };
  for (const Case c : {Case{0.06, 0.02}, Case{0.04, 0.04}}) {
    SCOPED_TRACE(c.apart);
    const std::size_t first = doublet_among_lines(c.apart, c.off);
    ASSERT_EQ(fit_cw_job(300), 0) << h.report();
    const auto& V = pf::Fit_Vector;
    const int b = 9 + 4 + 4 * static_cast<int>(first + 1);  // the pair's first position
    EXPECT_NEAR(V.values[b], 60, 0.004);
    EXPECT_NEAR(V.values[b + 4], 60 + c.apart, 0.004);
    EXPECT_NEAR(V.values[b + 1], 2000, 160);
    EXPECT_NEAR(V.values[b + 5], 1000, 80);
  }
}

// The points of the model and its Jacobian go side by side on the run
// time's threads: each point is worked out as on one thread, so the fit
// ends on the same bits with one thread as with any team.
TEST_F(Fitting, TheTeamsThreadsGiveOneThreadsBits) {
  struct Result {
    std::vector<float> values, sigmas;
    float chi2;
    std::string report;
  };
  auto fit_with = [&](int threads) {
    qv::runtime::Set_Team_Size(threads);
    doublet_among_lines(0.06, 0.02);
    EXPECT_FALSE(ps::Peak_Mark_Table.Asym_On);  // the asymmetric shape stays on one thread
    EXPECT_EQ(fit_cw_job(300), 0) << h.report();
    qv::runtime::Set_Team_Size(0);
    const auto& V = pf::Fit_Vector;
    return Result{{V.values.begin(), V.values.begin() + V.np}, {V.sigmas.begin(), V.sigmas.begin() + V.np},
                  pf::Fit_Chi2, last_final_report()};
  };
  const Result one = fit_with(1);
  for (int threads : {3, 8}) {
    SCOPED_TRACE(threads);
    const Result team = fit_with(threads);
    ASSERT_EQ(team.values.size(), one.values.size());
    for (std::size_t i = 0; i < one.values.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(team.values[i]), std::bit_cast<std::uint32_t>(one.values[i])) << i;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(team.sigmas[i]), std::bit_cast<std::uint32_t>(one.sigmas[i])) << i;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(team.chi2), std::bit_cast<std::uint32_t>(one.chi2));
    EXPECT_EQ(team.report, one.report);
  }
}

// A background point below 0 is no fit of counts; of values about 0 (a
// background taken off), what is left of the background goes below 0 as
// often as above, and the box names no such point.
TEST(Soundness, NegativeBackgroundIsAFaultOfCountsAlone) {
  auto& FP = pf::Fit_Points;
  const pf::Fit_Points_Type kept = FP;
  const std::vector<pf::Fitted_Background> background = {{20.0f, 12.0f, 1.0f}, {30.0f, -0.9f, 1.5f}};
  struct Case {
    const char* what;
    int below;  // values of the 200 at -3
    bool named;
  };
  for (const Case& c : {Case{"counts", 0, true}, Case{"one value in 200 below 0", 1, true},
                        Case{"a background taken off", 20, false}}) {
    SCOPED_TRACE(c.what);
    FP.Fit_Y.assign(200, 50.0f);
    for (int i = 0; i < c.below; ++i) FP.Fit_Y[static_cast<std::size_t>(10 * i)] = -3.0f;
    const std::vector<std::string> lines = pf::Unsound_Values(background, {});
    ASSERT_EQ(lines.size(), c.named ? 1u : 0u);
    if (c.named) {
      EXPECT_EQ(lines[0], " Background point at   30.0000: negative background -0.9(15)");
    }
  }
  FP = kept;
}

// A third peak planted where the pattern has none: the fit ends with its
// area negative or lost in its deviation, and the box and the listing say
// so, naming it, instead of the minimiser's "Convergence reached" alone.
TEST_F(Fitting, BrokenFitIsReportedAsNotSound) {
  load_two_peaks();
  auto& T = ps::Peak_Mark_Table;
  T.count = 3;
  T.record[2] = T.record[1];
  T.record[2].Position = 33.0f;
  T.record[2].Intensity = 40.0f;
  pf::Fit_Conditions.cycles = 300;
  pf::Fill_CW_Fit_Vector();
  h.script().expect_box("Warning Message").answer_box(1);
  int status = 1;
  pf::Fit_CW_Peaks(ps::Profile_Info(1), ps::Profile_Pattern(1), status);
  ASSERT_EQ(status, 0) << h.report();
  EXPECT_TRUE(h.passed()) << h.report();
  namespace gt = qv::guikit_session::test;
  EXPECT_TRUE(gt::transcript_has("The fit ended, but its result is not sound:\\n Peak   3 at")) << h.report();
  EXPECT_FALSE(gt::transcript_has("Peak   1 at")) << h.report();
  EXPECT_FALSE(gt::transcript_has("box \"Information Message\"")) << h.report();
  const std::string listing = read_file("synthetic_pf.out");
  EXPECT_NE(listing.find(" => The fit ended, but its result is not sound:\n => Peak   3 at"), std::string::npos)
      << listing;
}

// The two-peak job with its middle background point at y, the background
// held (flags 0) or refined, fitted with the box of the given title
// answered.
void fit_two_peaks_background(qv::guikit_session::test::Harness& h, float y, bool held, const char* box) {
  load_two_peaks();
  ps::Background_Point_List.point[1].y = y;
  for (int i = 0; i < 3; ++i) ps::Peak_Mark_Table.Background_Flags[i] = held ? 0 : 1;
  pf::Fit_Conditions.cycles = 300;
  pf::Fill_CW_Fit_Vector();
  h.script().expect_box(box).answer_box(1);
  int status = 1;
  pf::Fit_CW_Peaks(ps::Profile_Info(1), ps::Profile_Pattern(1), status);
  ASSERT_EQ(status, 0) << h.report();
  EXPECT_TRUE(h.passed()) << h.report();
}

// A background held where it misses the data (its middle point fixed 40
// counts low, the fit free to move only the peaks) leaves the model under
// the data over the middle of the window: the box says so, with the range,
// though every peak value is sound.
TEST_F(Fitting, AResidualRunningToOneSideIsReportedWithItsRange) {
  namespace gt = qv::guikit_session::test;
  fit_two_peaks_background(h, 70.0f, true, "Warning Message");
  EXPECT_TRUE(gt::transcript_has("The fit ended, but its result is not sound:\\n The model lies under the data from"))
      << h.report();
  EXPECT_FALSE(gt::transcript_has("Peak   1 at")) << h.report();
  EXPECT_FALSE(gt::transcript_has("box \"Information Message\"")) << h.report();
  const std::string listing = read_file("synthetic_pf.out");
  const auto at = listing.find(" => The model lies under the data from");
  ASSERT_NE(at, std::string::npos) << listing;
  // The range lies inside the window and holds the held point at 27.
  float from = 0, to = 0;
  ASSERT_EQ(std::sscanf(listing.c_str() + at, " => The model lies under the data from %f to %f", &from, &to), 2);
  EXPECT_GT(from, 20.0f);
  EXPECT_LT(from, 27.0f);
  EXPECT_GT(to, 27.0f);
  EXPECT_LT(to, 35.0f);
}

// The same job with its background refined fits the data, and its
// residual runs nowhere: the box of a sound fit.
TEST_F(Fitting, AFreeBackgroundLeavesNoResidualRun) {
  namespace gt = qv::guikit_session::test;
  fit_two_peaks_background(h, 70.0f, false, "Information Message");
  EXPECT_FALSE(gt::transcript_has("The model lies")) << h.report();
}

// Axial-divergence asymmetry made by brute force in numpy (make_fcj.py:
// rays of the Debye cone between sample and detector slit, histogrammed and
// convolved), not by the library's quadrature: the fit recovers S_L, D_L,
// W, eta, the positions and the areas.
TEST_F(Fitting, AsymmetryOfABruteForcePatternRecovered) {
  std::ifstream in(data_dir + "cw_fcj.dat");
  ASSERT_TRUE(in);
  auto& p = ps::Profile_Pattern(1);
  p = ps::Diffraction_Pattern_Type{};
  ps::Profile_Info(1) = ps::Profile_Info_Type{};
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    float x, y, var;
    s >> x >> y >> var;
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(var);
  }
  p.npts = static_cast<int>(p.x.size());
  p.has_x = p.has_y = p.has_sigma = true;
  ps::Profile_Info(1).profile_file = "fcj.dat";
  ps::nperfiles = 1;
  set_job({{12, 95, 1}, {25, 105, 1}}, {{15.01f, 4500, 0.0f, 0.0f}, {22.01f, 3600, 0.0f, 0.0f}},
          {0, 0, 0.012f, 0, 0.35f, 0});
  auto& T = ps::Peak_Mark_Table;
  T.Asym_SL = 0.02f;
  T.Asym_DL = 0.04f;
  T.Asym_SL_Flag = T.Asym_DL_Flag = 1;
  T.Profile_Global_Flags = {0, 0, 1, 0, 1, 0};
  for (int k = 0; k < 2; ++k) T.record[k].Flags = {1, 1, 0, 0, 0, 0};
  pf::Fit_Conditions.cycles = 500;
  pf::Fill_CW_Fit_Vector();
  h.script().answer_box(1);
  int status = 1;
  pf::Fit_CW_Peaks(ps::Profile_Info(1), p, status);
  ASSERT_EQ(status, 0) << h.report();
  const auto& V = pf::Fit_Vector;
  const struct { int j; float want, tol; } truth[] = {
      {6, 0.01f, 0}, {8, 0.3f, 0}, {12, 15.0f, 2e-3f}, {13, 5000.0f, 50.0f}, {16, 22.0f, 2e-3f}, {17, 4000.0f, 40.0f}};
  for (const auto& t : truth) {
    EXPECT_NEAR(V.values[t.j - 1], t.want, 3 * V.sigmas[t.j - 1]) << V.names[t.j - 1].trimmed();
    if (t.tol > 0) {
      EXPECT_NEAR(V.values[t.j - 1], t.want, t.tol) << V.names[t.j - 1].trimmed();
    }
  }
  // The divergence weight is symmetric in the two heights: the fit may end
  // on either order, so their sum and difference are the criteria.
  const float sl = V.values[1], dl = V.values[2];
  const float s_sum = std::hypot(V.sigmas[1], V.sigmas[2]);
  EXPECT_NEAR(sl + dl, 0.08f, 3 * s_sum);
  EXPECT_NEAR(std::fabs(dl - sl), 0.02f, 3 * s_sum);
  EXPECT_LT(pf::Fit_Chi2, 1.2f);
}

// Jobs that cannot be fitted as they start are refused before the
// minimiser runs: a message, status 1, no question, no listing, the job as
// it was (before, each went to the minimiser and was reported as a fit).
TEST_F(Fitting, JobsThatCannotStartAreRefused) {
  const struct {
    const char* what;
    std::vector<std::array<float, 3>> bkg;
    std::vector<Peak> peaks;
    float w;
    const char* message;
  } cases[] = {
      {"window without points", {{60, 95, 1}, {70, 135, 1}}, {{65.0f, 350, 0.0f, 0.0f}}, 0.04f, "No point of the pattern"},
      {"peak outside the points", {{20, 95, 1}, {35, 135, 1}}, {{40.0f, 350, 0.0f, 0.0f}}, 0.04f, "lies outside the points"},
      {"no width at all", {{20, 95, 1}, {35, 135, 1}}, {{24.0f, 350, 0.0f, 0.0f}}, 0.0f, "starts with a FWHM of"},
      {"no area at all", {{20, 95, 1}, {35, 135, 1}}, {{24.0f, 0, 0.0f, 0.0f}, {30.0f, 0, 0.0f, 0.0f}}, 0.04f,
       "Every peak starts with an intensity of 0"},
      {"no active peak", {{20, 95, 1}, {35, 135, 1}}, {}, 0.04f, "No peak has been selected"},
  };
  for (const auto& c : cases) {
    load_two_peaks();
    set_job(c.bkg, c.peaks, {0, 0, c.w, 0, 0.4f, 0});
    pf::Fill_CW_Fit_Vector();
    const auto before = pf::Fit_Vector.values;
    h.script().expect_box("Error Message").answer_box(1);
    int status = 0;
    pf::Fit_CW_Peaks(ps::Profile_Info(1), ps::Profile_Pattern(1), status);
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_TRUE(qv::guikit_session::test::transcript_has(c.message)) << c.what << "\n" << h.report();
    EXPECT_FALSE(qv::guikit_session::test::transcript_has("Convergence")) << c.what;
    EXPECT_FALSE(std::filesystem::exists("synthetic_pf.out")) << c.what;
    EXPECT_EQ(pf::Fit_Vector.values, before) << c.what;
    EXPECT_FALSE(ps::Peak_Mark_Table.Report_Done) << c.what;
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// The minimiser's own variables for a refined width (ln H) and mixing (u of
// η = (1 + sin u)/2): the kernel's derivatives by them match central
// differences, far beyond the range where η would leave [0, 1]; the mixing
// used stays in [0, 1]; the conversion back gives the shifts of the values
// used. The law's share is taken back from the globals and the position.
TEST_F(Fitting, DirectWidthAndMixingDerivativesMatchCentralDifferences) {
  for (float l2 : {1.540599f, 1.54439f}) {
    set_job({{20, 100, 1}, {35, 130, 1}}, {{24.0f, 400, 0.01f, 0.1f}, {24.3f, 250, 0.02f, 0.1f}},
            {0.02f, -0.01f, 0.01f, 0.02f, 0.3f, 0.004f}, 1.540599f, l2, l2 == 1.540599f ? 0.0f : 0.5f);
    auto& T = ps::Peak_Mark_Table;
    T.Asym_On = false;
    for (int k = 0; k < 2; ++k) T.record[k].Flags = {1, 1, 1, 1, 0, 0};
    pf::Fill_CW_Fit_Vector();
    pf::Fit_Vector.codes[3] = pf::Fit_Vector.codes[8] = 1;  // U and X refined too
    pf::CW_Direct_Start(pf::Fit_Vector);
    for (float u : {-4.0f, -1.5f, 0.2f, 1.2f, 3.0f}) {
      pf::Fit_Vector.values[14] = u;  // peak 1's mixing angle
      for (float x : {23.95f, 24.1f, 24.32f, 26.0f}) {
        auto v = pf::Fit_Vector;
        pf::CW_Profile_Kernel(1, x, v, true);
        EXPECT_GE(pf::CW_Peak(1).eta, 0.0f);
        EXPECT_LE(pf::CW_Peak(1).eta, 1.0f);
        for (int j : {1, 4, 9, 12, 13, 14, 15, 16, 17, 18, 19}) {
          if (j == 1 && l2 == 1.540599f) continue;
          const double h = j == 12 || j == 16 ? 1e-3 : (j == 13 || j == 17 ? 1.0 : (j == 4 ? 1e-4 : (j == 9 ? 1e-5 : 1e-3)));
          float up = 0, down = 0;
          const double f_up = kernel_at(x, j, h, false, &up), f_down = kernel_at(x, j, -h, false, &down);
          const double fd = (f_up - f_down) / (double(up) - double(down));
          const double an = v.derivatives[j - 1];
          float peaks = 0;
          auto w = pf::Fit_Vector;
          pf::CW_Profile_Kernel(1, x, w, false, &peaks);
          const double noise = 3e-7 * std::fabs(peaks) / h;
          EXPECT_NEAR(an, fd, 2e-3 * std::max(std::fabs(fd), std::fabs(an)) + noise)
              << "λ2 " << l2 << " u " << u << " x " << x << " " << pf::Fit_Vector.names[j - 1].trimmed();
        }
      }
    }
    // Back to shifts: the FWHM and mixing the kernel used.
    auto v = pf::Fit_Vector;
    pf::CW_Profile_Kernel(1, 24.0f, v, false);
    const float h1 = pf::CW_Peak(1).H, eta1 = pf::CW_Peak(1).eta;
    pf::CW_Direct_End(pf::Fit_Vector);
    v = pf::Fit_Vector;
    pf::CW_Profile_Kernel(1, 24.0f, v, false);
    EXPECT_NEAR(pf::CW_Peak(1).H, h1, 1e-6f);
    EXPECT_NEAR(pf::CW_Peak(1).eta, eta1, 1e-6f);
    EXPECT_NEAR(pf::Fit_Vector.values[14], eta1 - (0.3f + 0.004f * 24.0f), 1e-6f);
  }
}

// The listing of the job before the fit, line for line as the formats of
// the listing have it (checked by hand against them: (a,1x,f12.6),
// (a,1x,i5), (a,2f14.6), (a,f14.6,i3), (2f18.4,i4), (f14.6,f14.2,2f14.6,5x,4i3)).
TEST_F(Fitting, ListingOfTheJobIsTheGoldenOne) {
  load_two_peaks();
  const int status = fit_cw_job(300);
  ASSERT_EQ(status, 0) << h.report();
  const std::string listing = read_file("synthetic_pf.out");
  const std::string golden = read_file(data_dir + "golden_cw_listing_job.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(listing.substr(0, golden.size()), golden) << listing.substr(0, golden.size() + 200);
  // The rest of the listing (the final chi-square and the least-squares
  // report) and the final report of the info window, byte for byte.
  EXPECT_EQ(listing.substr(std::min(golden.size(), listing.size())), read_file(data_dir + "golden_cw_listing_fit.txt"));
  EXPECT_EQ(last_final_report(), read_file(data_dir + "golden_cw_final_report.txt"));
}

// The same fit on counts a hundred times larger: the report scales the
// intensities so that the largest reads 10000, and says by how much.
TEST_F(Fitting, FinalReportScalesIntensitiesAbove10000) {
  load_two_peaks();
  auto& p = ps::Profile_Pattern(1);
  for (auto& y : p.y) y *= 100;
  for (auto& v : p.sigma) v *= 10000;  // variances
  auto& T = ps::Peak_Mark_Table;
  for (int i = 0; i < ps::Background_Point_List.count; ++i) ps::Background_Point_List.point[i].y *= 100;
  for (int k = 0; k < 2; ++k) T.record[k].Intensity *= 100;
  pf::Fit_Conditions.cycles = 300;
  pf::Fill_CW_Fit_Vector();
  h.script().answer_box(1);
  int status = 1;
  pf::Fit_CW_Peaks(ps::Profile_Info(1), p, status);
  ASSERT_EQ(status, 0) << h.report();
  const float top = pf::Fit_Vector.values[13];  // the first peak's intensity, about 40058
  ASSERT_GT(top, 10000.0f);
  ASSERT_GT(top, pf::Fit_Vector.values[17]);
  const std::string report = last_final_report();
  char scale[96];
  std::snprintf(scale, sizeof scale, "  Scale factor applied to all integrated intensities:%12.7f\r\n", 10000.0f / top);
  EXPECT_NE(report.find(scale), std::string::npos) << report;
  EXPECT_NE(report.find("(8)         10000("), std::string::npos) << report;  // 18 characters, right-adjusted
}

// The same points with the widths from the Caglioti law (U and W refined,
// V fixed: two peaks fix two widths), fityk tying each hwhm to
// 0.5 sqrt(U tan²(pi/360 c) + W).
TEST_F(Fitting, CagliotiWidthsReachFityksMinimum) {
  load_two_peaks();
  auto& T = ps::Peak_Mark_Table;
  T.Profile_Global_Flags = {1, 0, 1, 0, 0, 0};
  for (int k = 0; k < 2; ++k) T.record[k].Flags = {1, 1, 0, 1, 0, 0};
  const int status = fit_cw_job(300);
  ASSERT_EQ(status, 0) << h.report();
  std::ifstream ref(data_dir + "fityk_cw_caglioti.txt");
  std::string comment;
  std::getline(ref, comment);
  double wssr = 0, U, sU, W, sW;
  ref >> wssr >> U >> sU >> W >> sW;
  const auto& V = pf::Fit_Vector;
  const int m = pf::Fit_Points.m, n = pf::Fit_Conditions.free_params;
  ASSERT_EQ(n, 11);
  EXPECT_NEAR(pf::Fit_Chi2 * (m - n), wssr, 1e-4 * wssr);
  EXPECT_NEAR(V.values[3], U, 0.05 * V.sigmas[3]);
  EXPECT_NEAR(V.values[5], W, 0.05 * V.sigmas[5]);
  for (int k = 0; k < 2; ++k) {
    double area, s_area, centre, s_centre, shape, s_shape;
    ref >> area >> s_area >> centre >> s_centre >> shape >> s_shape;
    ASSERT_TRUE(ref);
    const int b = 9 + 3 + 4 * k;
    EXPECT_NEAR(V.values[b], centre, 0.05 * V.sigmas[b]) << k;
    EXPECT_NEAR(V.values[b + 1], area, 0.05 * V.sigmas[b + 1]) << k;
    EXPECT_NEAR(0.4 + V.values[b + 3], shape, 0.05 * V.sigmas[b + 3]) << k;
  }
}

// The Ka1 + Ka2 pattern: fityk ties each companion's centre to
// 2 asin(r sin(pi/360 c)) 180/pi and its area to half the first; ours puts
// the companion there with I2 = I r / (1 + r), r = 0.5 fixed.
TEST_F(Fitting, CompanionFitReachesFityksMinimum) {
  std::ifstream in(data_dir + "cw_ka2.dat");
  ASSERT_TRUE(in);
  auto& p = ps::Profile_Pattern(1);
  p = ps::Diffraction_Pattern_Type{};
  ps::Profile_Info(1) = ps::Profile_Info_Type{};
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    float x, y, var;
    s >> x >> y >> var;
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(var);
  }
  p.npts = static_cast<int>(p.x.size());
  p.has_x = p.has_y = p.has_sigma = true;
  p.title = "ka2";
  ps::Profile_Info(1).profile_file = "ka2.dat";
  ps::nperfiles = 1;
  set_job({{25, 80, 1}, {37, 92, 1}, {50, 105, 1}}, {{27.99f, 270, 0.0f, 0.0f}, {45.02f, 225, 0.0f, 0.0f}},
          {0, 0, 0.0144f, 0, 0.4f, 0}, 1.540599f, 1.54439f, 0.5f);
  for (int k = 0; k < 2; ++k) ps::Peak_Mark_Table.record[k].Flags = {1, 1, 1, 1, 0, 0};
  pf::Fit_Conditions.cycles = 300;
  pf::Fill_CW_Fit_Vector();
  h.script().answer_box(1);
  int status = 1;
  pf::Fit_CW_Peaks(ps::Profile_Info(1), p, status);
  ASSERT_EQ(status, 0) << h.report();
  std::ifstream ref(data_dir + "fityk_cw_ka2.txt");
  std::string comment;
  std::getline(ref, comment);
  double wssr = 0;
  ref >> wssr;
  const auto& V = pf::Fit_Vector;
  const int m = pf::Fit_Points.m, n = pf::Fit_Conditions.free_params;
  ASSERT_EQ(n, 11);
  EXPECT_NEAR(pf::Fit_Chi2 * (m - n), wssr, 1e-4 * wssr);
  for (int k = 0; k < 2; ++k) {
    double area, s_area, centre, s_centre, hwhm, s_hwhm, shape, s_shape;
    ref >> area >> s_area >> centre >> s_centre >> hwhm >> s_hwhm >> shape >> s_shape;
    ASSERT_TRUE(ref);
    const int b = 9 + 3 + 4 * k;
    EXPECT_NEAR(V.values[b], centre, 0.05 * V.sigmas[b]) << k;
    EXPECT_NEAR(V.values[b + 1] / 1.5, area, 0.05 * V.sigmas[b + 1] / 1.5) << k;
    EXPECT_NEAR(0.12 + V.values[b + 2], 2 * hwhm, 0.05 * V.sigmas[b + 2]) << k;
    EXPECT_NEAR(0.4 + V.values[b + 3], shape, 0.05 * V.sigmas[b + 3]) << k;
  }
}

// Rutile with Cu Ka1 and Ka2 (make_rutile.py: cctbx d-spacings and |F|²):
// every Ka1 peak fitted above 20 sigma sits at its cctbx position within
// 2e-3 degrees, from starts 0.02 degrees off.
TEST_F(Fitting, RutilePeaksAtTheirCctbxPositions) {
  std::ifstream in(data_dir + "rutile_cuka.dat");
  ASSERT_TRUE(in);
  auto& p = ps::Profile_Pattern(1);
  p = ps::Diffraction_Pattern_Type{};
  ps::Profile_Info(1) = ps::Profile_Info_Type{};
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream s(line);
    float x, y, var;
    s >> x >> y >> var;
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(var);
  }
  p.npts = static_cast<int>(p.x.size());
  p.has_x = p.has_y = p.has_sigma = true;
  ps::Profile_Info(1).profile_file = "rutile.dat";
  ps::nperfiles = 1;
  std::ifstream pk(data_dir + "rutile_peaks.txt");
  std::string comment;
  std::getline(pk, comment);
  std::vector<Peak> peaks;
  std::vector<float> cctbx;
  int h_, k_, l_;
  float tth, area;
  while (pk >> h_ >> k_ >> l_ >> tth >> area) {
    cctbx.push_back(tth);
    peaks.push_back({tth + 0.02f, 0.8f * area, 0.0f, 0.0f});
  }
  ASSERT_EQ(peaks.size(), 7u);
  set_job({{25, 195, 1}, {42.5f, 185, 1}, {60, 160, 1}}, peaks, {0.01f, -0.005f, 0.005f, 0, 0.5f, 0}, 1.540599f,
          1.54439f, 0.5f);
  for (auto& r : ps::Peak_Mark_Table.record) r.Flags = {1, 1, 0, 0, 0, 0};
  pf::Fit_Conditions.cycles = 500;
  pf::Fill_CW_Fit_Vector();
  h.script().answer_box(1);
  int status = 1;
  pf::Fit_CW_Peaks(ps::Profile_Info(1), p, status);
  ASSERT_EQ(status, 0) << h.report();
  const auto& V = pf::Fit_Vector;
  int strong = 0;
  for (std::size_t k = 0; k < cctbx.size(); ++k) {
    const int b = 9 + 3 + 4 * static_cast<int>(k);
    if (V.values[b + 1] < 20 * V.sigmas[b + 1]) continue;
    ++strong;
    EXPECT_NEAR(V.values[b], cctbx[k], 2e-3) << "peak " << k + 1;
  }
  EXPECT_GE(strong, 6);
  EXPECT_LT(pf::Fit_Chi2, 1.3f);
}

TEST_F(Fitting, FitFindsThePeaksOfTheSyntheticPattern) {
  // Truth (make_patterns.py): positions 24 and 30, areas 400 and 250,
  // FWHM 0.20 and 0.25, eta 0.3 and 0.5 on 100 + 2 (x - 20).
  load_two_peaks();
  auto& p = ps::Profile_Pattern(1);
  auto& info = ps::Profile_Info(1);
  p.sigma[10] = 0.0f;  // left out of the fit, not a division by zero
  ps::Peak_Mark_Table.fit_cycles = 200;
  ps::Peak_Mark_Table.Write_IRF = true;
  ps::Peak_Mark_Table.Show_Peak_Profiles = true;
  pf::Fit_Conditions.cycles = 200;
  pf::Fill_CW_Fit_Vector();
  h.script().answer_box(1);
  int status = 1;
  pf::Fit_CW_Peaks(info, p, status);
  ASSERT_EQ(status, 0) << h.report();
  const auto& V = pf::Fit_Vector;
  const float truth[2][4] = {{24.0f, 400, 0.20f, 0.3f}, {30.0f, 250, 0.25f, 0.5f}};
  for (int k = 0; k < 2; ++k) {
    const int b = 9 + 3 + 4 * k;
    const float fwhm = 0.2f + V.values[b + 2];
    const float eta = 0.4f + V.values[b + 3];
    EXPECT_NEAR(V.values[b], truth[k][0], 4 * V.sigmas[b] + 1e-4) << k;
    EXPECT_NEAR(V.values[b + 1], truth[k][1], 4 * V.sigmas[b + 1]) << k;
    EXPECT_NEAR(fwhm, truth[k][2], 4 * V.sigmas[b + 2] + 1e-4) << k;
    EXPECT_NEAR(eta, truth[k][3], 4 * V.sigmas[b + 3] + 1e-3) << k;
    EXPECT_GT(V.sigmas[b], 0.0f);
  }
  EXPECT_LT(pf::Fit_Chi2, 1.5f);
  EXPECT_EQ(pf::Fit_Points.n_zero_variance, 1);
  // Copied back, listed and saved.
  EXPECT_EQ(ps::Peak_Mark_Table.record[1].Position, V.values[9 + 3 + 4]);
  EXPECT_TRUE(ps::Peak_Mark_Table.Report_Done);
  const std::string listing = read_file("synthetic_pf.out");
  EXPECT_NE(listing.find("     --- PROGRAM: VODOZ (Embedded in Serapont-2006 ---"), std::string::npos);
  EXPECT_NE(listing.find(" => Final   Chi2:"), std::string::npos);
  EXPECT_NE(listing.find("FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS"), std::string::npos);
  bool error = false;
  pf::Read_PIK_File(pf::CW_Pik_File_Name("synthetic.dat"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(ps::Peak_Mark_Table.count, 2);
  EXPECT_NEAR(ps::Peak_Mark_Table.record[0].Position, V.values[12], 1e-6);
  ASSERT_EQ(p.y_calc.size(), p.y.size());
  EXPECT_NE(p.y_calc[200], p.y[200]);
  // The point left out shows the model there, as its neighbours do (on the
  // straight background the mean of theirs), not its observed value.
  EXPECT_NEAR(p.y_calc[10], 0.5f * (p.y_calc[9] + p.y_calc[11]), 0.05f);
  EXPECT_GT(std::fabs(p.y_calc[10] - p.y[10]), 0.5f);

  // One profile per peak, and their columns in vodoz_obscalc.xyy; the sum
  // of the peaks on one background is the calculated profile.
  ASSERT_EQ(ps::nperfiles, 3);
  EXPECT_EQ(ps::Profile_Info(2).profile_file.trimmed(), "Peak_number:  1");
  const std::string xyy = read_file("vodoz_obscalc.xyy");
  std::istringstream rows(xyy);
  int n_rows = 0, checked = 0;
  for (std::string row; std::getline(rows, row); ++n_rows) {
    std::istringstream s(row);
    float x, yo, yc, a, b;
    s >> x >> yo >> yc >> a >> b;
    ASSERT_TRUE(s) << row;
    if (x > 20.0f && x < 35.0f && std::fabs(x - p.x[10]) > 1e-3f) {  // point 11 is not fitted
      const float bk = ps::Background_Line_At(x);
      EXPECT_NEAR(a + b - bk, yc, 0.1f) << row;  // the profiles keep the tails the kernel cuts at 40 FWHM
      ++checked;
    }
  }
  EXPECT_EQ(n_rows, p.npts);
  EXPECT_GT(checked, 700);
  // One resolution line per peak after the header and count.
  const std::string irf = read_file("synthetic_pf.irf");
  EXPECT_EQ(irf.rfind("! Resolution function (IRESO=8)", 0), 0u);
  EXPECT_NE(irf.find("       2    <<<< Include number of points in the following list\n"), std::string::npos) << irf;
  EXPECT_EQ(std::count(irf.begin(), irf.end(), '\n'), 4);
}

}  // namespace

namespace {

// The fit of the synthetic pattern with the peaks' curves shown, whose
// boxes are answered by `boxes` after the result box.
void fit_with_peak_curves(qv::guikit_session::test::Harness& h,
                          const std::function<void(qv::guikit_session::Script&)>& boxes) {
  load_two_peaks();
  ps::Peak_Mark_Table.fit_cycles = 200;
  ps::Peak_Mark_Table.Show_Peak_Profiles = true;
  pf::Fit_Conditions.cycles = 200;
  pf::Fill_CW_Fit_Vector();
  h.script().answer_box(1);
  boxes(h.script());
  int status = 1;
  pf::Fit_CW_Peaks(ps::Profile_Info(1), ps::Profile_Pattern(1), status);
  ASSERT_EQ(status, 0) << h.report();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 3);  // the curves are profiles whatever the file
}

// vodoz_obscalc.xyy of the working directory that the fit did not write (a
// pattern of the user's under that name) is replaced only on Yes to a
// question that names it; No, the default, keeps it byte for byte. The
// fit's own file is replaced unasked.
TEST_F(Fitting, PeakCurvesReplaceAFileOfTheUsersOnlyWhenAsked) {
  const std::string name = "vodoz_obscalc.xyy";
  const std::string question = name + " already exists. Do you want to replace it?";
  const struct {
    const char* what;
    std::string text;
  } foreign[] = {
      {"free-format columns", "  10.00   120.0  11.0\n  10.02   131.0  11.4\n"},
      {"a titled pattern", "My pattern of last week\n     10.0000      120.00      118.00\n"},
      {"twelve-character words", "xxxxxxxxxxxxyyyyyyyyyyyyzzzzzzzzzzzz\n"},
  };
  for (const auto& f : foreign) {
    SCOPED_TRACE(f.what);
    { std::ofstream(name, std::ios::binary) << f.text; }
    fit_with_peak_curves(h, [&](auto& s) { s.expect_box("Profile Fitting", question).answer_box(2); });
    EXPECT_EQ(read_file(name), f.text);
  }
  // Yes replaces it; the fit's file is then replaced without a question.
  fit_with_peak_curves(h, [&](auto& s) { s.expect_box("Profile Fitting", question).answer_box(1); });
  const std::string own = read_file(name);
  EXPECT_NE(own, foreign[2].text);
  EXPECT_EQ(own.substr(0, own.find('\n')).size(), 12u * 5);
  // Its first half (whole lines of five fields): the fit's layout.
  { std::ofstream(name, std::ios::binary) << own.substr(0, own.size() / 2 - own.size() / 2 % 61); }
  fit_with_peak_curves(h, [](auto&) {});
  EXPECT_EQ(read_file(name), own);
}

}  // namespace
