// Time per call of Apply_Vector_To_Atoms in shift and in value mode for 10,
// 100 and 1000 atoms with all eleven fields coded (each its own entry), with
// the heap requests per call counted through a replaced operator new (there
// should be none) and the time per coded field reported beside it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "library/refinement_codes/apply_vector.h"
#include "library/refinement_codes/refinable_vector.h"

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

using namespace qv;
using namespace qv::refinement_codes;

atoms::Atom_Site_List_Type coded_atoms(int n) {
  atoms::Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(n, list);
  Alloc_Refinable_Vector(11 * n);
  Refinable_Vector.Vector_Count = 11 * n;
  int code = 0;
  for (atoms::Atom_Site_Type& a : list.Atoms) {
    for (int j = 0; j < 3; ++j) {
      a.X_Code[j] = ++code;
      a.X_Mult[j] = 1.0f;
    }
    a.Biso_Code = ++code;
    a.Biso_Mult = 1.0f;
    a.Occ_Code = ++code;
    a.Occ_Mult = 0.5f;
    for (int j = 0; j < 6; ++j) {
      a.U_Code[j] = ++code;
      a.U_Mult[j] = 1.0f;
    }
  }
  for (int k = 1; k <= 11 * n; ++k) {
    Refinable_Vector.values()(k) = 0.001f * static_cast<float>(k % 997);
    Refinable_Vector.shifts()(k) = 0.0f;  // shifts of 0 keep the values where they are
    Refinable_Vector.sigmas()(k) = 0.01f;
  }
  return list;
}

void run(benchmark::State& state, const char* mode) {
  const int n = static_cast<int>(state.range(0));
  atoms::Atom_Site_List_Type list = coded_atoms(n);
  const long before = heap_requests.load();
  for (auto _ : state) {
    Apply_Vector_To_Atoms(list, mode);
    benchmark::DoNotOptimize(list.Atoms.data());
    benchmark::ClobberMemory();
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs/call"] = static_cast<double>(heap_requests.load() - before) / calls;
  state.counters["ns/field"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 11.0 * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Shift(benchmark::State& state) { run(state, "s"); }
void BM_Value(benchmark::State& state) { run(state, "v"); }

BENCHMARK(BM_Shift)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Value)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
