// Time per call of Apply_Vector_To_Atoms in shift and in value mode for 10,
// 100 and 1000 atoms with all eleven fields coded (each its own entry), with
// the heap requests per call counted through a replaced operator new (there
// should be none) and the time per coded field reported beside it; the same
// for the transfers into magnetic atoms with domains, molecular crystals
// and molecules.
#include <benchmark/benchmark.h>

#include "cmake/heap_request_counter.h"
#include "library/molecules/molecule_records.h"
#include "library/refinement_codes/apply_vector.h"
#include "library/refinement_codes/refinable_vector.h"

using qv_test::Heap_Requests;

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
  const long before = Heap_Requests.load();
  for (auto _ : state) {
    Apply_Vector_To_Atoms(list, mode);
    benchmark::DoNotOptimize(list.Atoms.data());
    benchmark::ClobberMemory();
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs/call"] = static_cast<double>(Heap_Requests.load() - before) / calls;
  state.counters["ns/field"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 11.0 * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every code of a record numbered in turn; the vector sized for them.
struct Numbering {
  int code = 0;
  void operator()(int& c, float& m) {
    c = ++code;
    m = 1.0f;
  }
};

void fill_vector(int n) {
  Alloc_Refinable_Vector(n);
  Refinable_Vector.Vector_Count = n;
  for (int k = 1; k <= n; ++k) {
    Refinable_Vector.values()(k) = 0.001f * static_cast<float>(k % 997);
    Refinable_Vector.sigmas()(k) = 0.01f;
  }
}

void code_molecule(molecules::Molecule_Record_Type& m, Numbering& number) {
  for (int j = 0; j < m.N_Atoms; ++j) {
    const auto i = static_cast<std::size_t>(j);
    for (std::size_t k = 0; k < 3; ++k) number(m.Atom_Coords_Code[i][k], m.Atom_Coords_Mult[i][k]);
    number(m.Atom_Biso_Code[i], m.Atom_Biso_Mult[i]);
    number(m.Atom_Occ_Code[i], m.Atom_Occ_Mult[i]);
  }
  for (std::size_t k = 0; k < 3; ++k) number(m.Centre_Code[k], m.Centre_Mult[k]);
  for (std::size_t k = 0; k < 3; ++k) number(m.Angles_Code[k], m.Angles_Mult[k]);
}

template <class Call>
void timed(benchmark::State& state, int fields, Call call) {
  const long before = Heap_Requests.load();
  for (auto _ : state) {
    call();
    benchmark::ClobberMemory();
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs/call"] = static_cast<double>(Heap_Requests.load() - before) / calls;
  state.counters["ns/field"] = benchmark::Counter(calls * fields, benchmark::Counter::kIsRate |
                                                                      benchmark::Counter::kInvert);
}

// n magnetic atoms of one set, every slot coded, and 24 chiral domains.
void BM_Magnetic(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  atoms::Magnetic_Atom_List_Type list;
  atoms::Allocate_MagAtom_List(n, list);
  magnetic::Magnetic_Domain_Set_Type domains;
  domains.Domain_Count = 24;
  domains.Chirality = true;
  Numbering number;
  for (atoms::Magnetic_Atom_Type& a : list.Atoms) {
    a.N_Coef_Sets = 1;
    for (std::size_t c = 0; c < 3; ++c) number(a.Rk_Code[0][c], a.Rk_Mult[0][c]);
    for (std::size_t c = 0; c < 3; ++c) number(a.Ik_Code[0][c], a.Ik_Mult[0][c]);
    number(a.Mphask_Code[0], a.Mphask_Mult[0]);
    for (std::size_t c = 0; c < 12; ++c) number(a.Coef_BasF_Code[0][c], a.Coef_BasF_Mult[0][c]);
  }
  for (std::size_t d = 0; d < 24; ++d)
    for (std::size_t r = 0; r < 2; ++r) number(domains.Population_Codes[d][r], domains.Population_Multipliers[d][r]);
  fill_vector(number.code);
  magnetic::Magnetic_Model_Type model;
  timed(state, number.code, [&] { Apply_Vector_To_Magnetic_Atoms(list, "v", model, domains); });
}

// n free atoms and n molecules of ten atoms.
void BM_Molecular_Crystal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  molecules::Molecular_Crystal_Record_Type x;
  atoms::Atom_Site_List_Type free = coded_atoms(n);
  x.Free_Atoms = free.Atoms;
  x.N_Free_Atoms = n;
  Numbering number{11 * n};
  x.Molecules.resize(static_cast<std::size_t>(n));
  for (molecules::Molecule_Record_Type& m : x.Molecules) {
    molecules::Reset_Molecule(m, 10);
    code_molecule(m, number);
  }
  x.N_Molecules = n;
  fill_vector(number.code);
  timed(state, number.code, [&] { Apply_Vector_To_Molecular_Crystal(x, "v"); });
}

// One molecule of n atoms.
void BM_Molecule(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  molecules::Molecule_Record_Type m;
  molecules::Reset_Molecule(m, n);
  Numbering number;
  code_molecule(m, number);
  fill_vector(number.code);
  timed(state, number.code, [&] { Apply_Vector_To_Molecule(m, "v"); });
}

void BM_Shift(benchmark::State& state) { run(state, "s"); }
void BM_Value(benchmark::State& state) { run(state, "v"); }

BENCHMARK(BM_Shift)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Value)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Magnetic)->Arg(10)->Arg(100);
BENCHMARK(BM_Molecular_Crystal)->Arg(10)->Arg(100);
BENCHMARK(BM_Molecule)->Arg(10)->Arg(1000);

}  // namespace
