// The constant-wavelength fit (LM_Der over Model_CW_Peaks) on synthetic
// patterns: n points (2000, 20000 and 200000) over 10..110 degrees, k pseudo-Voigt peaks evenly
// spaced, FWHM 0.1 and eta 0.5 in truth, a flat background of 100 on two
// points, counts rounded from the model plus a fixed pseudo-random offset.
// The fit starts from positions shifted by 0.01, areas 0.8 of the truth and
// FWHM 0.12; per peak its position, area, width and eta shifts are refined.
// With --write_data=DIR the program writes each case as DIR/case_N_K.dat
// (x y sigma) and DIR/case_N_K.fit (the same start values for cfityk) and
// runs no benchmark.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "library/least_squares/lm_fits.h"
#include "plotter/peak_fitting/cw_fitter.h"
#include "plotter/peak_fitting/fit_dialogs.h"
#include "plotter/peak_fitting/fit_state.h"
#include "plotter/plot_state/point_tables.h"

namespace {

namespace pf = qv::peak_fitting;
namespace ps = qv::plot_state;

struct Case {
  std::vector<float> x, y, s;
  std::vector<float> pos;
};

double pv(double d, double h, double eta) {
  const double g = 0.93943727 / h * std::exp(-std::pow(1.6651093 * d / h, 2));
  const double l = 2.0 / M_PI * h / (h * h + 4 * d * d);
  return eta * l + (1 - eta) * g;
}

Case make_case(int n, int k) {
  Case c;
  for (int j = 0; j < k; ++j) c.pos.push_back(static_cast<float>(10.0 + 100.0 * (j + 0.5) / k));
  unsigned seed = 12345;
  for (int i = 0; i < n; ++i) {
    const double x = 10.0 + 100.0 * i / (n - 1);
    double y = 100;
    for (float p : c.pos) {
      const double d = x - p;
      if (std::fabs(d) < 4) y += 50 * pv(d, 0.1, 0.5);
    }
    seed = seed * 1103515245u + 12345u;
    y += (static_cast<double>((seed >> 8) % 2001) / 1000.0 - 1.0) * std::sqrt(y);
    c.x.push_back(static_cast<float>(x));
    c.y.push_back(static_cast<float>(std::round(y)));
    c.s.push_back(static_cast<float>(std::sqrt(std::max(y, 1.0))));
  }
  return c;
}

// The job of a case in the tables and the fit vector.
void set_job(const Case& c) {
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  T = ps::Peak_Mark_Table_Type{};
  B.count = T.N_Background = 2;
  B.point[0] = {10.0f, 100.0f};
  B.point[1] = {110.0f, 100.0f};
  T.Background_Flags[0] = T.Background_Flags[1] = 1;
  T.Fitting_Range.x_lo = 10.0f;
  T.Fitting_Range.x_hi = 110.0f;
  T.count = static_cast<int>(c.pos.size());
  for (std::size_t j = 0; j < c.pos.size(); ++j) {
    auto& r = T.record[j];
    r = ps::Fit_Peak_Record{};
    r.Position = c.pos[j] + 0.01f;
    r.Intensity = 40;
    r.Flags = {1, 1, 1, 1, 0, 0};
  }
  T.Profile_Globals = {0, 0, 0.0144f, 0, 0.4f, 0};
  T.Lambda1 = T.Lambda2 = 1.540599f;
  T.Pik_Inst = 0;
  pf::Fill_CW_Fit_Vector();
  auto& FP = pf::Fit_Points;
  FP = pf::Fit_Points_Type{};
  for (std::size_t i = 1; i + 1 < c.x.size(); ++i) {  // strictly inside the window
    FP.Fit_X.push_back(c.x[i]);
    FP.Fit_Y.push_back(c.y[i]);
    FP.Fit_Sigma.push_back(c.s[i]);
    FP.w.push_back(1 / (c.s[i] * c.s[i]));
  }
  FP.m = static_cast<int>(FP.Fit_X.size());
  FP.Fit_Ycalc.assign(FP.Fit_X.size(), 0.0f);
  FP.Fit_Background.assign(FP.Fit_X.size(), 0.0f);
}

void BM_CW_Fit(benchmark::State& state) {
  const Case c = make_case(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int n_free = 0;
  for (auto _ : state) {
    state.PauseTiming();
    set_job(c);
    auto& C = pf::Fit_Conditions;
    C = qv::least_squares::LSQ_Control_Type{};
    C.cycles = 1000;
    C.tolerance = 1e-5f;
    n_free = 0;
    for (int i = 0; i < pf::Fit_Vector.np; ++i) n_free += pf::Fit_Vector.codes[static_cast<std::size_t>(i)] != 0;
    C.free_params = n_free;
    pf::Best_Chi2 = -1.0f;  // no iteration lines
    state.ResumeTiming();
    qv::least_squares::LSQ_Message msg;
    qv::least_squares::LM_Der(pf::Model_CW_Peaks, pf::Fit_Points.m, C, pf::Fit_Vector, pf::Fit_Chi2, true, msg);
    benchmark::DoNotOptimize(pf::Fit_Chi2);
  }
  state.counters["chi2"] = pf::Fit_Chi2;
  state.counters["free"] = n_free;
}
BENCHMARK(BM_CW_Fit)
    ->Args({2000, 10})
    ->Args({2000, 50})
    ->Args({20000, 10})
    ->Args({20000, 50})
    ->Args({200000, 10})
    ->Args({200000, 50})
    ->Unit(benchmark::kMillisecond);

void write_data(const std::string& dir) {
  for (auto [n, k] : {std::pair{2000, 10}, {2000, 50}, {20000, 10}, {20000, 50}, {200000, 10}, {200000, 50}}) {
    const Case c = make_case(n, k);
    const std::string stem = dir + "/case_" + std::to_string(n) + "_" + std::to_string(k);
    std::ofstream d(stem + ".dat");
    for (std::size_t i = 0; i < c.x.size(); ++i) d << c.x[i] << ' ' << c.y[i] << ' ' << c.s[i] << '\n';
    std::ofstream f(stem + ".fit");
    f << "@0 < '" << stem << ".dat':1:2:3:\n"
      << "A = (x > 10.00001 and x < 109.99999)\n"
      << "F += Polyline(10, ~100, 110, ~100)\n";
    // Our intensity 40 is the area; FWHM 0.12 is hwhm 0.06; eta 0.4.
    for (float p : c.pos) f << "F += PseudoVoigtA(~40, ~" << p + 0.01f << ", ~0.06, ~0.4)\n";
    f << "set max_wssr_evaluations = 1000\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--write_data=", 13) == 0) {
      write_data(argv[i] + 13);
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
