// Times deleting, copying and adding a pattern at 7 patterns and deleting a
// phase of 16 with 830 atoms. Each benchmark reports the bytes the operation
// writes ("bytes"), so that the time per byte can be compared across the
// dimensions and with a plain copy of the same items. Run with --shapes it
// prints instead, one JSON line per item and array, the shapes a copy of the
// same volumes needs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "editor/editor_model/editor_model.h"

namespace em = qv::editor_model;

namespace {

// The model with `npatt` patterns and the arrays of dimensions (points,
// reflections), the standard parameter and overlap extents, every per-pattern
// table as the reset leaves it.
void set_up_patterns(int points, int reflections, int npatt) {
  em::Editor_Free_Refinement_Arrays();
  em::Run_Dimensions = {points, reflections, 500, 2024, npatt};
  if (!em::Editor_Allocate_Refinement_Arrays()) std::abort();
  em::Editor_Reset_Job_Data();
}

// Bytes of one slot of kind k summed over the items that have one.
double slot_bytes(em::Slot_Kind k) {
  double total = 0.0;
  for (const auto& it : em::Model_Items()) {
    const int d = it.dim_of(k);
    if (d < 0 || !it.flat()) continue;
    const em::Item_Layout l = it.layout();
    if (l.count() == 0) continue;
    total += static_cast<double>(l.count() * l.element_bytes) / l.extents[static_cast<std::size_t>(d)];
  }
  return total;
}

// Bytes of one column of the thirty per-pattern arrays and WGHT.
double column_bytes() {
  double total = 0.0;
  auto add = [&](int index) {
    em::With_Model_Array(index, [&](auto& a) {
      using A = std::remove_reference_t<decltype(a)>;
      total += static_cast<double>(a.size() * sizeof(typename A::value_type)) / a.extent(A::rank);
    });
  };
  for (int index : em::Pattern_Array_Indices) add(index);
  add(em::WGHT_Index);
  return total;
}

void BM_DeletePattern(benchmark::State& state) {
  set_up_patterns(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 7);
  const double bytes = 6 * (slot_bytes(em::Slot_Kind::Pattern) + column_bytes());
  for (auto _ : state) {
    if (!em::Editor_Delete_Pattern(1)) state.SkipWithError("delete refused");
    state.PauseTiming();
    em::Run_Dimensions.NPATT = 6;
    em::Editor_Increase_Patterns();
    em::Run_Dimensions.NPATT = 7;
    state.ResumeTiming();
  }
  state.counters["bytes"] = bytes;
}

void BM_CopyPattern(benchmark::State& state) {
  set_up_patterns(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 6);
  const double bytes = slot_bytes(em::Slot_Kind::Pattern) + 7 * column_bytes();
  for (auto _ : state) {
    if (!em::Editor_Copy_Pattern(1)) state.SkipWithError("copy refused");
    state.PauseTiming();
    em::Run_Dimensions.NPATT = 7;
    em::Editor_Decrease_Patterns(7);
    em::Run_Dimensions.NPATT = 6;
    state.ResumeTiming();
  }
  state.counters["bytes"] = bytes;
}

void BM_IncreasePatterns(benchmark::State& state) {
  set_up_patterns(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 6);
  const double bytes = 7 * column_bytes();
  for (auto _ : state) {
    if (!em::Editor_Increase_Patterns()) state.SkipWithError("increase refused");
    state.PauseTiming();
    em::Run_Dimensions.NPATT = 7;
    em::Editor_Decrease_Patterns(7);
    em::Run_Dimensions.NPATT = 6;
    state.ResumeTiming();
  }
  state.counters["bytes"] = bytes;
}

// 16 phases of 52 atoms but the last of 50: 830 atoms; phase 1 deleted, the
// counts untouched, so every iteration moves the same entries.
void BM_DeletePhase(benchmark::State& state) {
  em::Editor_Reset_Job_Data();
  em::Job_Controls.Nph = 16;
  for (int k = 1; k <= 16; ++k) em::Phase_Tables.Nat(k) = k < 16 ? 52 : 50;
  const double bytes = 15 * slot_bytes(em::Slot_Kind::Phase) + (830 - 52) * slot_bytes(em::Slot_Kind::Atom);
  for (auto _ : state) {
    if (!em::Editor_Delete_Phase(1)) state.SkipWithError("delete refused");
    state.PauseTiming();
    em::Phase_Tables.Nat(1) = 52;  // the stale copy of phase 2's count, as it was
    state.ResumeTiming();
  }
  state.counters["bytes"] = bytes;
}

// The machine's own copy of the bytes the deletion writes at the same
// dimensions: one memcpy between two buffers of that size. Its time per byte
// across the dimensions is what the memory system gives any copy of that
// volume, the yardstick for the deletion's own growth.
void BM_PlainCopy(benchmark::State& state) {
  set_up_patterns(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 7);
  const double bytes = 6 * (slot_bytes(em::Slot_Kind::Pattern) + column_bytes());
  em::Editor_Free_Refinement_Arrays();
  const std::size_t n = static_cast<std::size_t>(bytes);
  std::unique_ptr<char[]> from(new char[n]), to(new char[n]);
  std::memset(from.get(), 1, n);
  std::memset(to.get(), 2, n);
  for (auto _ : state) {
    std::memcpy(to.get(), from.get(), n);
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = bytes;
}

void dimensions(benchmark::internal::Benchmark* b) {
  b->Args({700, 200})->Args({7000, 2000})->Args({70000, 20000})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DeletePattern)->Apply(dimensions);
BENCHMARK(BM_CopyPattern)->Apply(dimensions);
BENCHMARK(BM_IncreasePatterns)->Apply(dimensions);
BENCHMARK(BM_DeletePhase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Apply(dimensions);

// One JSON line per flat item with a slot dimension, and per array of the
// pattern set at the given dimensions and 7 patterns.
void print_shapes(int points, int reflections) {
  auto extents = [](const int* e, int rank) {
    std::string s = "[";
    for (int d = 0; d < rank; ++d) s += (d ? "," : "") + std::to_string(e[d]);
    return s + "]";
  };
  for (const auto& it : em::Model_Items()) {
    if (!it.flat() || (it.pattern_dim < 0 && it.phase_dim < 0 && it.atom_dim < 0)) continue;
    const em::Item_Layout l = it.layout();
    if (l.count() == 0) continue;
    std::printf("{\"kind\":\"item\",\"name\":\"%.*s\",\"bytes\":%zu,\"extents\":%s,\"pattern\":%d,\"phase\":%d,\"atom\":%d}\n",
                static_cast<int>(it.name.size()), it.name.data(), l.element_bytes, extents(l.extents.data(), l.rank).c_str(),
                it.pattern_dim, it.phase_dim, it.atom_dim);
  }
  set_up_patterns(points, reflections, 7);
  auto array = [&](int index) {
    em::With_Model_Array(index, [&](auto& a) {
      using A = std::remove_reference_t<decltype(a)>;
      std::printf("{\"kind\":\"array\",\"name\":\"%s\",\"bytes\":%zu,\"extents\":%s}\n",
                  std::string(em::Array_Catalogue[static_cast<std::size_t>(index)].name).c_str(),
                  sizeof(typename A::value_type), extents(a.extents().data(), A::rank).c_str());
    });
  };
  for (int index : em::Pattern_Array_Indices) array(index);
  array(em::WGHT_Index);
  em::Editor_Free_Refinement_Arrays();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--shapes") == 0) {
    print_shapes(std::atoi(argv[2]), std::atoi(argv[3]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
