// Load_Magnetic_CIF on files of 100, 1 000 and 10 000 atoms in a group of
// 48 operators (the files atoms_<n>.mcif of the directory given as the
// first argument, written by compare_gemmi.py): the whole reader, the group
// completed and the orbit of every atom counted.
#include <benchmark/benchmark.h>

#include <string>

#include "library/magnetic/magnetic.h"
#include "library/magnetic_structures/magnetic_cif.h"

namespace {

std::string directory = ".";

void BM_Load_Magnetic_CIF(benchmark::State& state) {
  const std::string file = directory + "/atoms_" + std::to_string(state.range(0)) + ".mcif";
  for (auto _ : state) {
    qv::cell::Cell_Type cell;
    qv::magnetic::Magnetic_Space_Group_Type g;
    qv::atoms::Magnetic_Atom_List_Type atoms;
    qv::magnetic_structures::Load_Magnetic_CIF(file, cell, g, atoms);
    if (qv::magnetic::Magnetic_Error_State.flag) {
      state.SkipWithError(std::string(qv::magnetic::Magnetic_Error_State.message.trimmed()).c_str());
      return;
    }
    benchmark::DoNotOptimize(atoms.Atoms.data());
  }
  state.counters["atoms"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_Load_Magnetic_CIF)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the reader cannot go below: the file read into lines by the
// structure-file module, and the n default atom records made and freed.
void BM_Load_File_Lines(benchmark::State& state) {
  const std::string file = directory + "/atoms_" + std::to_string(state.range(0)) + ".mcif";
  for (auto _ : state) {
    qv::structure_files::File_Lines_Type lines;
    qv::structure_files::Load_File_Lines(file, lines);
    benchmark::DoNotOptimize(lines.Lines.data());
  }
}
BENCHMARK(BM_Load_File_Lines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Allocate_MagAtom_List(benchmark::State& state) {
  for (auto _ : state) {
    qv::atoms::Magnetic_Atom_List_Type atoms;
    qv::atoms::Allocate_MagAtom_List(static_cast<int>(state.range(0)), atoms);
    benchmark::DoNotOptimize(atoms.Atoms.data());
  }
  state.counters["record_bytes"] = static_cast<double>(sizeof(qv::atoms::Magnetic_Atom_Type));
}
BENCHMARK(BM_Allocate_MagAtom_List)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) directory = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
