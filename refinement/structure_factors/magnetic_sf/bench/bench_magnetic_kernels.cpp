// Calc_SF_Jbt1 and Calc_SF_Jbt1_Isy on the three phases of
// bench_magnetic_phases.txt (10, 50 and 200 magnetic atoms, 48 operators,
// 200 magnetic reflections each), with derivatives off and on (every slot
// the kernel derives refined). Each benchmark first checks the intensities
// against the committed numpy values (1e-4 relative to the largest) and
// fails when they disagree. Counters: reflections per second and
// reflection x atom x operator terms per second.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/rotation_tables.h"
#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// Times the two magnetic kernels on phases read from a text file. Each benchmark copies one phase
// into the global tables, checks the intensities with no parameter refined, then switches the
// derivatives on or off and times passes over all its reflections. The kernels take only indices,
// counts and the scattering vector as arguments and find the rest in those tables, so the phase
// must be installed before any kernel call. Installing also resets the atom entries, so the
// parameter numbers have to be set after it.
struct Bench_Phase {
  int nat = 0;
  float a = 8;
  std::array<float, 3> k{};
  std::array<float, 7> ff{};
  std::vector<int> icomp;
  struct Op {
    std::array<int, 9> R{};
    std::array<float, 3> t{};
    int theta = 1;
    std::array<float, 9> br{}, bi{};  // (function, component)
  };
  std::vector<Op> ops;
  std::vector<std::array<float, 15>> atoms;  // x3 B occ R3 I3 magph C3
  struct Refl {
    std::array<float, 3> h{};
    double moment = 0, basis = 0;
  };
  std::vector<Refl> refl;
};

// A "phase" line opens a new entry and every other line adds to the latest one, so a phase line
// must come first. The ops, atoms and refls headers carry a count, and that many following lines
// are consumed here before the outer loop goes on.
std::vector<Bench_Phase> load() {
  std::ifstream in(QV_BENCH_DATA);
  std::vector<Bench_Phase> out;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    is >> word;
    int n = 0;
    if (word == "phase") {
      out.emplace_back();
      is >> out.back().nat >> out.back().a >> out.back().k[0] >> out.back().k[1] >> out.back().k[2];
      continue;
    }
    auto& p = out.back();
    if (word == "ff") {
      for (auto& v : p.ff) is >> v;
    } else if (word == "icomp") {
      // Reads to the end of the line; the number of basis functions is later taken from the size
      // of this list.
      for (int v; is >> v;) p.icomp.push_back(v);
    } else if (word == "ops" && (is >> n)) {
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream os(line);
        Bench_Phase::Op o;
        for (auto& v : o.R) os >> v;
        for (auto& v : o.t) os >> v;
        os >> o.theta;
        for (auto& v : o.br) os >> v;
        for (auto& v : o.bi) os >> v;
        p.ops.push_back(o);
      }
    } else if (word == "atoms" && (is >> n)) {
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream as(line);
        std::array<float, 15> v{};
        for (auto& x : v) as >> x;
        p.atoms.push_back(v);
      }
    } else if (word == "refls" && (is >> n)) {
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream rs(line);
        Bench_Phase::Refl r;
        rs >> r.h[0] >> r.h[1] >> r.h[2] >> r.moment >> r.basis;
        p.refl.push_back(r);
      }
    }
  }
  return out;
}

// The file is parsed on the first call only, and all benchmarks share the result.
const std::vector<Bench_Phase>& phases() {
  static const auto p = load();
  return p;
}

// The signed entry of the rotation table holding theta times the proper
// part of R (row-major).
int magnetic_code(const std::array<int, 9>& R, int theta) {
  // A moment is an axial vector, so an improper operation acts on it through det times R. For the
  // inversion det is -1 and det times R is the identity, so the code becomes theta times the entry
  // of the identity.
  const int det = R[0] * (R[4] * R[8] - R[5] * R[7]) - R[1] * (R[3] * R[8] - R[5] * R[6]) + R[2] * (R[3] * R[7] - R[4] * R[6]);
  for (int e = 1; e <= symmetry::Num_Rotation_Entries; ++e) {
    const auto& m = symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(e - 1)];
    bool same = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) same = same && m(i + 1, j + 1) == det * R[static_cast<std::size_t>(i * 3 + j)];
    if (same) return theta * e;
  }
  // Entries count from 1, so 0 can only mean that no table matrix matched.
  return 0;
}

// Entries for the phase, its symmetry, the scatterer and the atoms are reset to defaults before
// filling, so a benchmark does not inherit values from the phase installed before it. The tables
// count from 1 while the parsed vectors count from 0, hence the shifts by one.
void install(const Bench_Phase& b, bool basis) {
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  ph.Jbt = 1;
  ph.Nvk = 1;
  // Set to -2 for the basis-function kernel and 0 for the moment kernel, in step with the choice
  // made in run_kernel.
  ph.Isy = basis ? -2 : 0;
  ph.Nat = b.nat;
  tables::Phase_Line_Tables(1).Vk[1] = b.k;
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym = tables::Phase_Symmetry_Entry{};
  sym.Nsym = static_cast<int>(b.ops.size());
  sym.Cen = 1;
  sym.MagMat = 1;
  sym.N_Bas = static_cast<int>(b.icomp.size());
  for (std::size_t f = 0; f < b.icomp.size(); ++f) sym.Bas_Indicator[f + 1] = b.icomp[f];
  auto& rep = tables::Phase_Symmetry_Tables.Basis[1];
  for (std::size_t j = 0; j < b.ops.size(); ++j) {
    const auto& o = b.ops[j];
    symmetry::Symmetry_Operator_Type op{};
    for (int i = 1; i <= 3; ++i) {
      for (int c = 1; c <= 3; ++c) op.Rotation(i, c) = o.R[static_cast<std::size_t>((i - 1) * 3 + c - 1)];
      op.Translation[static_cast<std::size_t>(i - 1)] = o.t[static_cast<std::size_t>(i - 1)];
    }
    ph.Space_Group.Ops.push_back(op);
    // The sign of the stored index carries theta: entry 5 with theta = -1 is stored as -5.
    sym.Mag_Index[j + 1][1] = magnetic_code(o.R, o.theta);
    for (std::size_t f = 0; f < b.icomp.size(); ++f)
      for (int c = 0; c < 3; ++c) {
        rep.real(int(j) + 1, int(f) + 1)[static_cast<std::size_t>(c)] = o.br[f * 3 + static_cast<std::size_t>(c)];
        rep.imag(int(j) + 1, int(f) + 1)[static_cast<std::size_t>(c)] = o.bi[f * 3 + static_cast<std::size_t>(c)];
      }
  }
  tables::Cycle_Cell_Tables.Stored_Cell(1, 1) = {b.a, b.a, b.a, 90.0f, 90.0f, 90.0f};
  cell::Cell_Type c;
  // The orthogonalisation matrix is derived from the same cubic cell that was stored above; the
  // two must agree.
  cell::Set_Cell_Params({b.a, b.a, b.a}, {90, 90, 90}, c);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tables::Phase_Matrix_Tables[1].Orth_Cr_Copy[i][j] = c.Orth_Cr_cel(i + 1, j + 1);
  tables::Vector_Equivalence[1].fill(0);
  tables::Vector_Equivalence[1][1] = 1;
  tables::Pattern_Tables(1).Nsc = 0;
  auto& e = tables::Scattering_Tables(1, 1);
  e = tables::Scattering_Entry{};
  for (int i = 0; i < 7; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = b.ff[static_cast<std::size_t>(i)];
  for (int k = 1; k <= b.nat; ++k) {
    const auto& v = b.atoms[static_cast<std::size_t>(k - 1)];
    auto& a = tables::Atom_Tables(k);
    a = tables::Atom_Entry{};
    a.N_t = 1;
    a.Mag = 1;
    // Slots 1 to 5 take x, y, z, B and the occupancy in both modes.
    for (int s = 0; s < 5; ++s) a.Value[static_cast<std::size_t>(s + 1)] = v[static_cast<std::size_t>(s)];
    // The meaning of slots 6 and up depends on the mode: three basis coefficients in 6 to 8, from
    // v[12] on, or the real and imaginary moment components in 6 to 11, from v[5] on. Slot 12
    // holds the magnetic phase in both.
    if (basis) {
      for (int s = 0; s < 3; ++s) a.Value[static_cast<std::size_t>(6 + s)] = v[static_cast<std::size_t>(12 + s)];
    } else {
      for (int s = 0; s < 6; ++s) a.Value[static_cast<std::size_t>(6 + s)] = v[static_cast<std::size_t>(5 + s)];
    }
    a.Value[12] = v[11];
    tables::Scattering_Tables.Atom_Mag_Species(k, 1) = 1;
  }
  // Called once the tables hold the new phase, before the first kernel call on it.
  magnetic_sf::Clear_Magnetic_Prepared(1);
  auto& ra = dimensions::Refinement_Arrays;
  ra.IHKL.allocate({1, 1});
  ra.IHKL(1, 1) = 1;
  ra.Mhv.allocate({3, 1});
  // At most 12 parameters per atom are numbered, from 1, so 50 atoms need indices up to 600 and
  // get 601 elements.
  ra.DERIV.allocate({b.nat * 12 + 1});
}

// Numbers the refined parameters consecutively from 1 over all atoms; number 0 marks a slot as
// fixed. With on false, every number and the total are 0.
void set_refined(int nat, bool on, bool basis) {
  int L = 0;
  for (int k = 1; k <= nat; ++k) {
    auto& a = tables::Atom_Tables(k);
    for (int s = 1; s <= 12; ++s) {
      // Basis mode leaves slots 9 to 11 out, which gives 9 parameters per atom against 12 in
      // moment mode; 10 atoms make 90 or 120.
      const bool used = s <= 5 || s == 12 || (basis ? s <= 8 : s <= 11);
      a.Number[static_cast<std::size_t>(s)] = on && used ? ++L : 0;
      a.Code[static_cast<std::size_t>(s)] = 1.0f;
    }
  }
  tables::Job_Controls.Number_Of_Refined_Parameters = L;
  tables::Job_Controls.Cry = 0;
}

void run_kernel(const Bench_Phase& b, bool basis, const float h[3], float s2, float& I) {
  const int nsym = static_cast<int>(b.ops.size());
  if (basis)
    magnetic_sf::Calc_SF_Jbt1_Isy({1, 1, 1, nsym, b.nat, 0, 1, h, s2}, I);
  else
    magnetic_sf::Calc_SF_Jbt1({1, 1, 1, nsym, b.nat, 0, 1, h, s2}, I);
}

std::vector<std::array<float, 4>> scattering_vectors(const Bench_Phase& b) {
  std::vector<std::array<float, 4>> v;
  for (const auto& r : b.refl) {
    std::array<float, 4> q{r.h[0] + b.k[0], r.h[1] + b.k[1], r.h[2] + b.k[2], 0};
    // The fourth element is (sin theta / lambda)², here |h + k|² / (4 a²), which holds because the
    // cell is cubic. With a = 8 and h + k = (1, 0, 0) it is 0.25 / 64 = 0.0039.
    q[3] = 0.25f * (q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) / (b.a * b.a);
    v.push_back(q);
  }
  return v;
}

// Returns an empty string on agreement, otherwise the message for the benchmark to report.
std::string check(const Bench_Phase& b, bool basis) {
  const auto q = scattering_vectors(b);
  double largest = 0, worst = 0;
  for (const auto& r : b.refl) largest = std::max(largest, basis ? r.basis : r.moment);
  for (std::size_t i = 0; i < q.size(); ++i) {
    float I = 0;
    run_kernel(b, basis, q[i].data(), q[i][3], I);
    const double want = basis ? b.refl[i].basis : b.refl[i].moment;
    // Deviations are scaled by the largest intensity, not by the reflection's own, so weak
    // reflections do not fail on rounding: with a largest value of 200, a difference up to 0.02
    // passes.
    worst = std::max(worst, std::fabs(double(I) - want) / largest);
  }
  if (worst > 1e-4) return "intensities disagree with numpy: worst " + std::to_string(worst) + " of the largest";
  return {};
}

void bench(benchmark::State& state, bool basis) {
  const auto& b = phases()[static_cast<std::size_t>(state.range(0))];
  const bool deriv = state.range(1) != 0;
  install(b, basis);
  set_refined(b.nat, false, basis);
  if (const auto e = check(b, basis); !e.empty()) {
    // Returning here keeps the timing loop from running on a kernel whose values are wrong.
    state.SkipWithError(e.c_str());
    return;
  }
  // Comes after the check, which runs without derivatives, and outside the timed loop.
  set_refined(b.nat, deriv, basis);
  const auto q = scattering_vectors(b);
  // One iteration is a pass over all reflections of the phase, so the reported time is per pass,
  // not per reflection.
  for (auto _ : state) {
    for (const auto& v : q) {
      float I = 0;
      run_kernel(b, basis, v.data(), v[3], I);
      // Keeps the compiler from dropping a call whose result is not used.
      benchmark::DoNotOptimize(I);
    }
  }
  const double n = double(q.size());
  // The library multiplies n by the number of iterations and divides by the time: 200 reflections
  // over 1000 iterations in 2 s give 100000 per second.
  state.counters["refl_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
  // For 10 atoms, 48 operators and 200 reflections one pass counts 96000 terms.
  state.counters["terms_per_s"] =
      benchmark::Counter(n * b.nat * double(b.ops.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["atoms"] = b.nat;
  state.counters["operators"] = double(b.ops.size());
  state.counters["reflections"] = n;
}

void BM_Calc_SF_Jbt1(benchmark::State& state) { bench(state, false); }
void BM_Calc_SF_Jbt1_Isy(benchmark::State& state) { bench(state, true); }

// Registers six runs per kernel. The first argument indexes the phases in file order, so the data
// file must hold at least three; the second turns the derivatives on.
void cases(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 3; ++i)
    for (int d = 0; d < 2; ++d) b->Args({i, d});
}

BENCHMARK(BM_Calc_SF_Jbt1)->Apply(cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Calc_SF_Jbt1_Isy)->Apply(cases)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
