// The searches of options [11] (planes at an angle within a zone) and [10]
// (the pair table and the quadrilaterals of a trapezoidal face), on the
// inputs compare_numpy.py times with numpy. Counters: the index triples the
// search covers, the pairs of the list.
#include <benchmark/benchmark.h>

#include "calculators/crystal_calculator/plane_lattice.h"
#include "calculators/crystal_calculator/trapezoids.h"
#include "calculators/crystal_calculator/zone_planes.h"
#include "library/structure/cell_settings.h"

namespace {

using namespace qv;
using namespace qv::crystal_calculator;

cell::Cell_Type make_cell(float a, float b, float c, float al, float be, float ga) {
  cell::Cell_Type cl;
  cell::Set_Cell_Params(cell::Vector3{a, b, c}, cell::Vector3{al, be, ga}, cl);
  return cl;
}

// The primitive vectors of the face (001) of a hexagonal cell a = 4 up to
// dmax.
Plane_Vector_List_Type hexagonal_face(float dmax) {
  const cell::Cell_Type cl = make_cell(4, 4, 6, 90, 90, 120);
  cell::Zone_Basis_Type zone;
  bool ok = false;
  cell::Find_Zone_Plane_Basis(dmax, {0, 0, 1}, cl, zone, ok, "R");
  Plane_Vector_List_Type list;
  Get_Plane_Lattice_Vectors(zone.Basis_1, zone.Basis_2, dmax, cl, list, "R");
  return list;
}

// Cubic a = 5, plane (1 -1 0), zone axis [1 1 1], 0 to 180 degrees.
void BM_Zone_Angle_Search(benchmark::State& state) {
  const float dmin = static_cast<float>(state.range(0)) * 1.0e-4f;
  const cell::Cell_Type cl = make_cell(5, 5, 5, 90, 90, 90);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto planes = Search_Planes_At_Zone_Angle(cl, {1, -1, 0}, {1, 1, 1}, 0.0f, 180.0f, dmin);
    found = planes.size();
    benchmark::DoNotOptimize(planes.data());
  }
  const double triples = double(Zone_Angle_Search_Size(cl, dmin));
  state.counters["triples"] = triples;
  state.counters["found"] = double(found);
  state.counters["ns_per_triple"] =
      benchmark::Counter(triples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// dmin 0.4, 0.08, 0.0172: about 1e4, 1e6 and 1e8 triples
BENCHMARK(BM_Zone_Angle_Search)->Arg(4000)->Arg(800)->Arg(172)->Unit(benchmark::kMicrosecond);

// Hexagonal a = 4, the face (001), angles 120, 120, 60; dmax for lists of
// about 50, 200 and 800 vectors.
void BM_Trapezoid_Search(benchmark::State& state) {
  const Plane_Vector_List_Type list = hexagonal_face(static_cast<float>(state.range(0)) * 0.01f);
  const std::array<float, 4> alpha{120, 120, 60, 60};
  int count = 0;
  for (auto _ : state) {
    const auto pairs = Build_Trapezoid_Pairs(list, alpha, 1.0f);
    const auto found = Search_Trapezoids(list, pairs, alpha, 1.0f);
    count = found.count;
    benchmark::DoNotOptimize(found.best);
  }
  const double pairs = double(list.count) * (list.count - 1) / 2;
  state.counters["vectors"] = list.count;
  state.counters["quadrilaterals"] = count;
  state.counters["ns_per_pair"] =
      benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Trapezoid_Search)->Arg(1640)->Arg(3300)->Arg(6600)->Unit(benchmark::kMicrosecond);

// The pair table alone, for the split of the cost.
void BM_Trapezoid_Pairs(benchmark::State& state) {
  const Plane_Vector_List_Type list = hexagonal_face(static_cast<float>(state.range(0)) * 0.01f);
  const std::array<float, 4> alpha{120, 120, 60, 60};
  std::size_t n = 0;
  for (auto _ : state) {
    const auto pairs = Build_Trapezoid_Pairs(list, alpha, 1.0f);
    n = pairs.size();
    benchmark::DoNotOptimize(pairs.data());
  }
  state.counters["entries"] = double(n);
}
BENCHMARK(BM_Trapezoid_Pairs)->Arg(1640)->Arg(3300)->Arg(6600)->Unit(benchmark::kMicrosecond);
}  // namespace
