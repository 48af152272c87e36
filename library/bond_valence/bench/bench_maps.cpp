// Energy-landscape and sum maps of disordered rock-salt LiFeO2 (test ion Li+)
// at 20^3, 40^3 and 40x40x60 points with Dmax 6, 8 and 10 angstrom. The
// counter "ns_per_term" is the time per (grid point x atom image within
// Dmax), the image count taken from the sphere volume (8 atoms per cell).
#include <benchmark/benchmark.h>

#include <cmath>

#include "library/bond_valence/bond_valence.h"
#include "library/spacegroups/set_spacegroup.h"

using namespace qv;
using namespace qv::bond_valence;

namespace {

struct Setup {
  BV_Config_Type c;
  symmetry::SpaceGroup_Type sg;
  cell::Cell_Type cell;
};

// One number serves as x, y and z, which is enough for the two sites used here: 0 is the origin
// and 0.5 the body centre, each with multiplicity 4.
atoms::Atom_Site_Type atom(const char* label, const char* sym, float q, float x, float occ) {
  atoms::Atom_Site_Type a;
  atoms::Init_Atom_Record(a);
  a.Label = label;
  a.Chem_Symbol = sym;
  a.Charge = q;
  a.Mult = 4;
  a.Occ = occ;
  a.X = {x, x, x};
  return a;
}

// Built on the first call and then shared by both benchmarks. Each run sets its own parameters
// again, so their order does not matter.
Setup& lifeo2() {
  static Setup s = [] {
    Setup t;
    Allocate_BV_Config(3, t.c);
    // Li and Fe share one site half and half: 2 + 2 + 4 gives 8 atoms per cell, and the charge 0.5
    // + 1.5 balances the -2 of oxygen.
    t.c.Atoms[0] = atom("Li1", "Li", 1, 0, 0.5f);
    t.c.Atoms[1] = atom("Fe1", "Fe", 3, 0, 0.5f);
    t.c.Atoms[2] = atom("O1", "O", -2, 0.5f, 1.0f);
    symmetry::Set_SpaceGroup("F m -3 m", t.sg);
    cell::Set_Cell_Params({4.158f, 4.158f, 4.158f}, {90, 90, 90}, t.cell);
    Set_Config_Species(t.c);
    return t;
  }();
  return s;
}

void run(benchmark::State& state, bool energy) {
  Setup& s = lifeo2();
  const int n[3][3] = {{20, 20, 20}, {40, 40, 40}, {40, 40, 60}};
  const float dmax[3] = {6, 8, 10};
  const int k = static_cast<int>(state.range(0));
  // The parameters are set before the timed loop, so only the map calculation is measured.
  if (energy) {
    Set_Config_BVEL_Params(s.c, nullptr, true);
  } else {
    Set_Config_BV_Params(s.c);
  }
  for (auto _ : state) {
    if (energy) {
      Compute_BVEL_Map(s.c, s.sg, s.cell, "bench", n[k][0], n[k][1], n[k][2], "LI+1", dmax[k]);
    } else {
      Compute_BVS_Map(s.c, s.sg, s.cell, "bench", n[k][0], n[k][1], n[k][2], "LI+1", dmax[k]);
    }
  }
  const double points = static_cast<double>(n[k][0]) * n[k][1] * n[k][2];
  // For 6 angstrom this gives about 101 images, so the 20^3 grid has some 800 000 terms.
  const double images = 8.0 * (4.0 / 3.0 * M_PI * std::pow(dmax[k], 3)) / std::pow(4.158, 3);
  // The rate is billions of terms per second; inverted, it reads as nanoseconds per term.
  state.counters["ns_per_term"] = benchmark::Counter(points * images * 1e-9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_BVEL_Map(benchmark::State& state) { run(state, true); }
void BM_BVS_Map(benchmark::State& state) { run(state, false); }

}  // namespace

BENCHMARK(BM_BVEL_Map)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BVS_Map)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
