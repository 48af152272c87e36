// Reading a molecule of 10^2, 10^3 and 10^4 atom lines from lines in memory
// (Load_Molecule_From_Lines), the cost per line reported as items. The
// lines are those that bench_molecule_lines.py gives numpy.loadtxt.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/molecules/molecule_readers.h"
#include "platform/runtime/edit_format.h"

using namespace qv;

namespace {

// Atom i: "C<i> C x y z N1 N2 N3 Biso Occ", x = (37 i mod 1000) / 100,
// y = (53 i mod 1000) / 100, z = (71 i mod 1000) / 100, N1..N3 = i-1, i-2,
// i-3 (0 below 1).
std::vector<std::string> block(int n) {
  std::vector<std::string> lines{"MOLE " + std::to_string(n) + " bench C"};
  for (int i = 1; i <= n; ++i) {
    const float x = static_cast<float>((37 * i) % 1000) / 100.0f;
    const float y = static_cast<float>((53 * i) % 1000) / 100.0f;
    const float z = static_cast<float>((71 * i) % 1000) / 100.0f;
    lines.push_back(runtime::Format_Text("(a,i0,a,3f10.5,3i7,2f9.4)",
                                         {"C", i, " C ", x, y, z, i > 1 ? i - 1 : 0, i > 2 ? i - 2 : 0,
                                          i > 3 ? i - 3 : 0, 0.5f, 1.0f}));
  }
  return lines;
}

void BM_Load_Molecule_From_Lines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> lines = block(n);
  molecules::Molecule_Record_Type m;
  for (auto _ : state) {
    int first = 1;
    molecules::Load_Molecule_From_Lines(lines, first, static_cast<int>(lines.size()), m);
    benchmark::DoNotOptimize(m.Atom_Coords.data());
  }
  if (molecules::Molecules_Error_State.flag) state.SkipWithError("the block was refused");
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_Load_Molecule_From_Lines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
