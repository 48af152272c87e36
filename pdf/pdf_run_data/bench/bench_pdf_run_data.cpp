// Benchmarks: Get_Lattice_Translations of a 4 A cubic cell and of a
// triclinic cell for rmax 10, 20, 50, 100 and 200 A (about 10^3 to 10^6
// translations), and Generate_Supercell_Atoms of 1x1x1 to 10x10x10
// super-cells of a 48-atom cell (one general atom of P m -3 m). Items per
// second count translations and super-cell atoms. Two bounds of the
// super-cell: the orbit of its atom alone (the fixed cost of every call),
// and the plain copy of as many atom records, block by block, into a list
// that keeps its storage, or streamed over it (the memory traffic no build
// of these records can avoid).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "pdf/pdf_run_data/supercell.h"
#include "platform/runtime/streaming_copy.h"
#include "platform/runtime/thread_team.h"

namespace {

using namespace qv;

cell::Cell_Type make_cell(bool triclinic) {
  cell::Cell_Type c;
  if (triclinic) cell::Set_Cell_Params({4.1f, 5.3f, 6.2f}, {82.0f, 97.0f, 104.0f}, c);
  else cell::Set_Cell_Params({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, c);
  return c;
}

void BM_Get_Lattice_Translations(benchmark::State& state) {
  const cell::Cell_Type c = make_cell(state.range(0) == 1);
  const auto rmax = static_cast<float>(state.range(1));
  std::vector<pdf_run_data::Lattice_Translation> t;
  int n = 0;
  for (auto _ : state) {
    pdf_run_data::Get_Lattice_Translations(c, 0.0f, rmax, n, t);
    benchmark::DoNotOptimize(t.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["translations"] = n;
}
BENCHMARK(BM_Get_Lattice_Translations)
    ->ArgsProduct({{0, 1}, {10, 20, 50, 100, 200}})
    ->ArgNames({"triclinic", "rmax"})
    ->Unit(benchmark::kMillisecond);

void BM_Generate_Supercell_Atoms(benchmark::State& state) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P m -3 m", g);
  atoms::Atom_Site_List_Type asym;
  atoms::Atom_Site_Type a;
  a.Label = "Fe1";
  a.Chem_Symbol = "Fe";
  a.X = {0.11f, 0.23f, 0.37f};
  a.Mult = symmetry::Count_Position_Multiplicity(a.X, g);
  a.Occ = 1.0f;
  a.U = {0.010f, 0.012f, 0.014f, 0.001f, 0.002f, 0.003f};
  asym.Atoms.push_back(a);
  asym.N_Atoms = 1;
  pdf_run_data::PDF_Phase_Type ph;
  const int k = static_cast<int>(state.range(0));
  ph.supcel = {k, k, k};
  atoms::Atom_Site_List_Type cell_atoms;
  for (auto _ : state) {
    pdf_run_data::Generate_Supercell_Atoms(1, asym, g, ph, cell_atoms);
    benchmark::DoNotOptimize(cell_atoms.Atoms.data());
  }
  state.SetItemsProcessed(state.iterations() * cell_atoms.N_Atoms);
  state.counters["atoms"] = cell_atoms.N_Atoms;
}
BENCHMARK(BM_Generate_Supercell_Atoms)->DenseRange(1, 10, 1)->ArgName("n")->Unit(benchmark::kMillisecond);

void BM_Supercell_Orbit(benchmark::State& state) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P m -3 m", g);
  symmetry::Orbit_Switches sw;
  sw.no_reduction = true;
  std::vector<symmetry::Point> orbit;
  std::vector<int> ops;
  int mult = 0;
  for (auto _ : state) {
    symmetry::Build_Orbit({0.11f, 0.23f, 0.37f}, g, mult, orbit, &ops, sw);
    benchmark::DoNotOptimize(orbit.data());
  }
  state.SetItemsProcessed(state.iterations() * mult);
  state.counters["atoms"] = mult;
}
BENCHMARK(BM_Supercell_Orbit)->Unit(benchmark::kMillisecond);

void BM_Supercell_Record_Copy(benchmark::State& state) {
  const std::vector<atoms::Atom_Site_Type> block(48);
  const int k = static_cast<int>(state.range(0));
  const int images = k * k * k;
  std::vector<atoms::Atom_Site_Type> list;
  for (auto _ : state) {
    list.clear();
    list.reserve(block.size() * static_cast<std::size_t>(images));
    for (int i = 0; i < images; ++i) list.insert(list.end(), block.begin(), block.end());
    benchmark::DoNotOptimize(list.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(list.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(list.size() * sizeof(atoms::Atom_Site_Type)));
  state.counters["atoms"] = static_cast<double>(list.size());
}
BENCHMARK(BM_Supercell_Record_Copy)->DenseRange(1, 10, 1)->ArgName("n")->Unit(benchmark::kMillisecond);

#if defined(__SSE2__)
// The bytes of `images` blocks of 48 records streamed over a list already
// that long, shared among `team` threads, each with its own copy of the block
// and its own run of images.
void stream_records(benchmark::State& state, int images, int team) {
  const std::vector<atoms::Atom_Site_Type> block(48);
  std::vector<std::vector<atoms::Atom_Site_Type>> blocks(static_cast<std::size_t>(team), block);
  std::vector<atoms::Atom_Site_Type> list(block.size() * static_cast<std::size_t>(images));
  const std::size_t bytes = block.size() * sizeof(atoms::Atom_Site_Type);
  if (bytes % 16 != 0 || reinterpret_cast<std::uintptr_t>(list.data()) % 16 != 0) {
    state.SkipWithError("blocks not on 16-byte boundaries");
    return;
  }
  for (auto _ : state) {
    runtime::Run_On_Threads(team, [&](int t) {
      const int i0 = images * t / team, i1 = images * (t + 1) / team;
      char* d = reinterpret_cast<char*>(list.data()) + static_cast<std::size_t>(i0) * bytes;
      const auto* from = blocks[static_cast<std::size_t>(t)].data();
      for (int i = i0; i < i1; ++i, d += bytes) runtime::Copy_Past_Caches(d, from, bytes);
      runtime::Stream_Fence();
    });
    benchmark::DoNotOptimize(list.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(list.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(list.size() * sizeof(atoms::Atom_Site_Type)));
  state.counters["atoms"] = static_cast<double>(list.size());
}

// The same bytes written over a list already that long with streaming
// stores, as the super-cell does for lists larger than the caches.
void BM_Supercell_Record_Stream(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  stream_records(state, k * k * k, 1);
}
BENCHMARK(BM_Supercell_Record_Stream)->DenseRange(1, 10, 1)->ArgName("n")->Unit(benchmark::kMillisecond);

// The same streamed bytes at 10 x 10 x 10 shared among 2, 4 and 8 threads:
// what the memory takes in writes when one thread is not the limit.
void BM_Supercell_Record_Stream_Team(benchmark::State& state) {
  stream_records(state, 1000, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Supercell_Record_Stream_Team)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
