// Time per call of the three transforms, with the heap requests per call
// counted through a replaced operator new (only the work storage of the
// transforms should appear: 4 blocks per mixed-radix axis pass, 1 per
// split-radix call, 3 per grid call).
//   mixed/N      Transform_FFT_ND forward, rank 1, in place (unitary, so
//                repeated calls keep the data's size)
//   pow2/N       Transform_FFT_Pow2 forward and then "INV": two calls
//   grid/N1xN2xN3  Transform_FFT_3D sign +1 and then -1: two calls
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "library/fft/fft.h"

namespace {
std::atomic<long> heap_requests{0};
}  // namespace

// g++ sees free() beside operator new and warns; here both sides are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  heap_requests.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  heap_requests.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using qv::fft::Complex;

std::vector<Complex> signal(long n) {
  std::vector<Complex> x(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = {std::sin(0.37f * i) + 0.25f, std::cos(1.3f * i)};
  return x;
}

struct Request_Count {
  benchmark::State& state;
  long start = heap_requests.load();
  ~Request_Count() {
    state.counters["heap_per_iter"] =
        static_cast<double>(heap_requests.load() - start) / static_cast<double>(state.iterations());
  }
};

void mixed(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Complex> x = signal(n);
  const int shape[] = {n};
  Request_Count count{state};
  for (auto _ : state) {
    qv::fft::Transform_FFT_ND(x, shape);
    benchmark::DoNotOptimize(x.data());
  }
}

void pow2(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Complex> x = signal(n);
  Request_Count count{state};
  for (auto _ : state) {
    qv::fft::Transform_FFT_Pow2(x);
    qv::fft::Transform_FFT_Pow2(x, "INV");
    benchmark::DoNotOptimize(x.data());
  }
}

void grid(benchmark::State& state) {
  const std::array<int, 3> shape = {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                    static_cast<int>(state.range(2))};
  std::vector<Complex> x = signal(static_cast<long>(shape[0]) * shape[1] * shape[2]);
  const auto v = qv::fft::Contiguous_View<Complex, 3>(x.data(), shape);
  Request_Count count{state};
  int flag = 0;
  for (auto _ : state) {
    qv::fft::Transform_FFT_3D(v, 1, flag);
    qv::fft::Transform_FFT_3D(v, -1, flag);
    benchmark::DoNotOptimize(x.data());
  }
}

void powers_of_two(benchmark::internal::Benchmark* b) {
  for (int k = 10; k <= 20; ++k) b->Arg(1 << k);
}

void mixed_lengths(benchmark::internal::Benchmark* b) {
  for (int k = 10; k <= 20; ++k) b->Arg(1 << k);
  // 3^10, 2^8 3^5 5, the primes next to 2^12, 2^13, 2^16, and 9999 = 3^2 11 101.
  for (const int n : {59049, 311040, 4093, 8191, 65521, 9999}) b->Arg(n);
}

}  // namespace

BENCHMARK(mixed)->Name("mixed")->Apply(mixed_lengths)->Unit(benchmark::kMicrosecond);
BENCHMARK(pow2)->Name("pow2")->Apply(powers_of_two)->Unit(benchmark::kMicrosecond);
BENCHMARK(grid)->Name("grid")->Args({128, 128, 128})->Args({256, 256, 64})->Unit(benchmark::kMillisecond);
