// The cost of the molecule conversions for molecules of 10, 100 and 1000
// atoms: Z-matrix to Cartesian, Cartesian to fractional and to spherical,
// fractional to Z-matrix, and the connectivity (quadratic in the atoms).
// The molecule is the one bench_conversions.py builds for numpy.
#include <benchmark/benchmark.h>

#include <string>

#include "library/molecules/conversions.h"

namespace {

using namespace qv;

// Atom i: bonded to i - 1 at 1.5 A, angle 109.5 + (i mod 7), torsion
// (37 i mod 360) - 180, partners i - 1, i - 2, i - 3.
molecules::Molecule_Record_Type Zmatrix(int n) {
  molecules::Molecule_Record_Type m;
  // Comes first, because it prepares the record for n atoms before single atoms are set.
  molecules::Reset_Molecule(m, n);
  m.Coordinates_Type = "Z";
  m.Has_Connectivity = true;
  m.Placed_In_Crystal = true;
  m.Angles_Type = "E";
  m.Angles = {30.0f, 50.0f, -70.0f};
  m.Centre = {0.3f, 0.6f, 0.1f};
  for (int i = 1; i <= n; ++i) {
    molecules::atom(m.Atom_Label, i) = "C" + std::to_string(i);
    molecules::atom(m.Atom_Type, i) = "C";
    // Atom 10 gets the angle 109.5 + 3 = 112.5 and the torsion 370 mod 360 - 180 = -170.
    molecules::atom(m.Atom_Coords, i) = {1.5f, 109.5f + static_cast<float>(i % 7),
                                         static_cast<float>((37 * i) % 360) - 180.0f};
    // Partner 0 means none, as the first three atoms lack earlier ones: atom 1 has {0, 0, 0} and
    // atom 3 has {2, 1, 0}.
    molecules::atom(m.Atom_Connectivity, i) = {i > 1 ? i - 1 : 0, i > 2 ? i - 2 : 0, i > 3 ? i - 3 : 0};
  }
  return m;
}

// A cell with three different lengths and no right angle, so the conversions cannot profit from a
// simple shape.
cell::Cell_Type Cell() {
  cell::Cell_Type c;
  cell::Set_Cell_Params({7.1f, 8.3f, 9.7f}, {78.0f, 84.0f, 101.0f}, c, "A");
  return c;
}

// The same molecule in three kinds of coordinates. The order matters: the Cartesian form comes
// from the Z-matrix and the fractional form from the Cartesian one.
struct Inputs {
  molecules::Molecule_Record_Type z, c, f;
  explicit Inputs(int n) : z(Zmatrix(n)) {
    molecules::Zmatrix_to_Cartesian(z, &c);
    molecules::Cartesian_to_Fractional(c, Cell(), &f);
  }
};

// Called after the timing loop. If the shared error flag is set, the run is reported as an error
// with its message instead of as a time.
void Check(benchmark::State& state) {
  if (molecules::Molecules_Error_State.flag) state.SkipWithError(molecules::Molecules_Error_State.message.str().c_str());
}

// The inputs are built before the loop and so are not timed. The output record also lives outside
// it, so its storage can be reused from one pass to the next.
void BM_Zmatrix_to_Cartesian(benchmark::State& state) {
  Inputs in(static_cast<int>(state.range(0)));
  molecules::Molecule_Record_Type out;
  for (auto _ : state) molecules::Zmatrix_to_Cartesian(in.z, &out);
  Check(state);
}

void BM_Cartesian_to_Fractional(benchmark::State& state) {
  Inputs in(static_cast<int>(state.range(0)));
  // Built once, which keeps the setup of the cell out of the measured time.
  const cell::Cell_Type cell = Cell();
  molecules::Molecule_Record_Type out;
  for (auto _ : state) molecules::Cartesian_to_Fractional(in.c, cell, &out);
  Check(state);
}

void BM_Cartesian_to_Spherical(benchmark::State& state) {
  Inputs in(static_cast<int>(state.range(0)));
  molecules::Molecule_Record_Type out;
  for (auto _ : state) molecules::Cartesian_to_Spherical(in.c, &out);
  Check(state);
}

void BM_Fractional_to_Zmatrix(benchmark::State& state) {
  Inputs in(static_cast<int>(state.range(0)));
  const cell::Cell_Type cell = Cell();
  molecules::Molecule_Record_Type out;
  for (auto _ : state) molecules::Fractional_to_Zmatrix(in.f, cell, &out);
  Check(state);
}

void BM_Connectivity(benchmark::State& state) {
  Inputs in(static_cast<int>(state.range(0)));
  // There is no separate output here: each pass works on the same molecule, which after the first
  // one has already been through the routine.
  for (auto _ : state) molecules::Connectivity(in.c);
  Check(state);
}

}  // namespace

// Each Arg is a number of atoms and reaches the function as state.range(0).
BENCHMARK(BM_Zmatrix_to_Cartesian)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cartesian_to_Fractional)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cartesian_to_Spherical)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fractional_to_Zmatrix)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
// With quadratic cost the largest size dominates: 10 atoms form 45 pairs and 1000 atoms 499500,
// about 11100 times as many.
BENCHMARK(BM_Connectivity)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
