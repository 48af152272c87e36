// LM_Der fitting a sum of Gaussians (m points, n = 3K parameters) from a
// perturbed start for at most `cycles` model evaluations, and QR_Factorize
// alone on a random matrix of the same shape. Counters: the Jacobians
// (njev) and residual evaluations (nfev) of one fit, for the time per
// iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "library/least_squares/bench/gaussians.h"
#include "library/least_squares/lm_fits.h"
#include "library/least_squares/qr_factor.h"

using namespace qv;
using namespace qv::least_squares;

namespace {

constexpr int cycles = 10;

void BM_LM_Der(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const bench::Gaussians g(m, n / 3);
  const std::vector<float> x(g.x.begin(), g.x.end()), y(g.y.begin(), g.y.end());
  int nfev = 0, njev = 0;
  const LSQ_Model_Function model = [&](int mm, int nn, lib::Vector_View<const float> p, lib::Vector_View<float> f,
                                       lib::Matrix_View<float> jac, int& iflag) {
    if (iflag == 1) {
      ++nfev;
      for (int i = 1; i <= mm; ++i) f(i) = -y[i - 1];
      for (int j = 1; j <= nn; j += 3) {
        const float h = p(j), c = p(j + 1), s = p(j + 2);
        for (int i = 1; i <= mm; ++i) {
          const float u = (x[i - 1] - c) / s;
          f(i) += h * std::exp(-0.5f * u * u);
        }
      }
    } else if (iflag == 2) {
      ++njev;
      for (int j = 1; j <= nn; j += 3) {
        const float h = p(j), c = p(j + 1), s = p(j + 2);
        float* dh = &jac(1, j);
        float* dc = &jac(1, j + 1);
        float* ds = &jac(1, j + 2);
        for (int i = 0; i < mm; ++i) {
          const float u = (x[i] - c) / s, e = std::exp(-0.5f * u * u);
          dh[i] = e;
          dc[i] = h * e * u / s;
          ds[i] = h * e * u * u / s;
        }
      }
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    LSQ_Control_Type control;
    control.free_params = n;
    control.cycles = cycles;
    control.tolerance = 1e-5f;
    LSQ_Parameters_Type params;
    params.np = n;
    for (int j = 0; j < n; ++j) params.values[j] = static_cast<float>(g.start[j]), params.codes[j] = 1;
    nfev = njev = 0;
    float chi2 = 0;
    LSQ_Message message;
    state.ResumeTiming();
    LM_Der(model, m, control, params, chi2, true, message);
    benchmark::DoNotOptimize(chi2);
  }
  state.counters["njev"] = njev;
  state.counters["nfev"] = nfev;
}

void BM_QR_Factorize(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  std::mt19937 rng(5);
  std::normal_distribution<float> normal;
  std::vector<float> a0(static_cast<std::size_t>(m) * n);
  for (float& v : a0) v = normal(rng);
  std::vector<float> a, rdiag(n), acnorm(n);
  std::vector<int> ipvt(n);
  for (auto _ : state) {
    state.PauseTiming();
    a = a0;
    state.ResumeTiming();
    QR_Factorize<float>(m, n, lib::Matrix_View<float>(a, m, n), true, ipvt, rdiag, acnorm);
    benchmark::DoNotOptimize(a.data());
  }
}

}  // namespace

BENCHMARK(BM_LM_Der)->Args({1000, 15})->Args({10000, 45})->Args({100000, 150})->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_QR_Factorize)
    ->Args({1000, 15})
    ->Args({10000, 45})
    ->Args({10001, 254})
    ->Args({25001, 490})
    ->Args({100000, 150})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
