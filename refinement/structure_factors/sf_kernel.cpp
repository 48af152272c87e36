#include "refinement/structure_factors/sf_kernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/structure_factors/sf_vector_math.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {
namespace {

using tables::Scattering_Tables;

// Slots of the positions (1..3) and betas (13..18) in the compact derivative
// sums of an atom.
constexpr int N_Beta = 6;
constexpr int N_Object_Slots = 46;  // 19..64

// sin and cos of 2 pi u for |u| <= 1/2 (after the integer part of the phase
// is taken off in double): in single precision the series of
// detail::sincos_of_half on the half angle.
template <class Real>
inline void sincos_turn(double u, Real& s, Real& c) {
  if constexpr (sizeof(Real) == 8) {
    const double x = 6.283185307179586 * u;
    s = std::sin(x);
    c = std::cos(x);
  } else {
    detail::sincos_of_half(static_cast<float>(3.141592653589793 * u), s, c);
  }
}

// A fraction of a turn as a 32-bit fixed-point number (2^32 = one turn):
// with integral h', h'.x + h.t modulo 1 is then exact integer arithmetic
// modulo 2^32, whatever the size of h'.
inline std::uint32_t fixed_turn(double v) {
  double fl;
  if (std::fabs(v) < 1.0e15) {
    // floor without the rounding-mode instructions: the nearest integer,
    // one less where that is above v.
    constexpr double big = 6755399441055744.0;  // 1.5 * 2^52
    const double r = (v + big) - big;
    fl = r > v ? r - 1.0 : r;
  } else {
    fl = std::floor(v);
  }
  const double f = v - fl;  // 0 <= f < 1 (1 only by rounding)
  if (!(f == f)) return 0u; // NaN
  // f 2^32 + 1/2 lies in [0, 2^32 + 1): its integer part fits a signed 64-bit integer.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(f * 4294967296.0 + 0.5)) &
                                    0xffffffffu);
}

// A fractional coordinate as fixed-point turns, x 2^32 modulo 2^32: exact
// for |x| >= 2^-9 (the product is then integral), otherwise cut to the turn
// below (an error under 2^-32 of a turn). Coordinates beyond 2^30 and NaN
// give 0.
inline std::uint32_t position_turns(float x) {
  const double v = double(x) * 4294967296.0;
  if (!(std::fabs(v) < 4.6116860184273879e18)) return 0u;  // 2^62
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
}

// Round to the nearest integer without the rounding-mode instructions the
// base x86-64 set lacks, so the loop vectorises: |u| < 2^51.
inline double frac_turn(double u) {
  constexpr double big = 6755399441055744.0;  // 1.5 * 2^52
  const double r = (u + big) - big;
  return u - r;
}

template <class Real>
struct Atom_Work {
  Real Ac, Aci, Bs, Bsi, f, g, Tiso, Occ, fOT, gOT;
  Real Qp[4][3];       // positions: sums of T fr s h', T fi s h', T fr c h', T fi c h'
  Real Qb[4][N_Beta];  // betas: sums of T fr c p, T fi c p, T fr s p, T fi s p
  int object_at;       // row in the object sums, -1 for an ordinary atom
  bool pos, beta, obj;
};

// The atoms of one phase in one pattern sorted into the ordinary ones (rows
// of the block sums) and the others, as sort_atoms makes them, with what
// they were made for.
struct Atom_Rows {
  std::vector<int> fast_at;                 // per atom: its row, or -1
  std::vector<std::uint32_t> X, Y, Z;       // per row: the position in fixed-point turns
  std::vector<int> row_atom, others;        // per row its atom; the atoms that are no rows
  std::vector<int> row_j;                   // per row its species, 0 when it has none
  std::vector<float> row_occ;               // per row its occupancy
  std::vector<float> biso;                  // per atom its Biso, padded to eight with 0
  int rows = 0, n_others = 0;
  // Made for pattern n, phase ph, atoms off+1..off+nat, count species,
  // derivatives wanted or not, the object hook, in this cycle and
  // generation of the kept rows.
  int n = -1, ph = -1, off = -1, nat = -1, count = -1, cycle = 0;
  bool want = false;
  unsigned generation = 0;
  const void* objects = nullptr;
  void size(int nat) {
    const auto na = static_cast<std::size_t>((std::max(nat, 1) + 7) / 8 * 8);
    if (X.size() >= na) return;
    for (auto* v : {&X, &Y, &Z}) v->assign(na, 0u);
    for (auto* v : {&fast_at, &row_atom, &others, &row_j}) v->resize(na);
    row_occ.resize(na);
    biso.resize(na);
  }
};

template <class Real>
struct Work {
  std::vector<Real> hp1, hp2, hp3, ht, p6;  // per operator; p6 6 per operator
  std::vector<Real> c, s, t;                // per operator of the current atom
  std::vector<double> u;
  std::vector<Atom_Work<Real>> atoms;
  std::vector<std::array<std::array<Real, N_Object_Slots>, 4>> object;  // O1..O4 by object slot
  std::vector<Real> fs, gs;                 // per species
  // The ordinary atoms (fo = 1, all operators, no betas) summed operator by
  // operator in blocks of eight atoms (rows), padded with atoms at the
  // origin whose sums are not read.
  std::vector<float> fAc, fBs, fQ[6];       // per row: the sums; Q: T s h'_i, T c h'_i
  Atom_Rows scratch;                        // the rows made for this call only
  std::vector<Atom_Rows> kept;              // the rows kept between calls
  const Atom_Rows* rw = &scratch;           // the rows of this call
  std::vector<std::int32_t> ih1, ih2, ih3;  // per operator: h' as integers
  std::vector<std::uint32_t> tfix;          // per operator: h.t in fixed-point turns
  // b1..b4 of the species, then Biso of the atoms from atom_e8 on; after
  // exp_neg e^(-b s2) and e^(-Biso s2).
  std::vector<float> e8;
  std::size_t atom_e8 = 0;
  void size_fast(int nsym, int nat) {
    const auto na = static_cast<std::size_t>((std::max(nat, 1) + 7) / 8 * 8);
    const auto ns = static_cast<std::size_t>(std::max(nsym, 1));
    if (fAc.size() >= na && ih1.size() >= ns) return;
    grow_fast(na, ns);
  }
  void grow_fast(std::size_t na, std::size_t ns) {
    if (fAc.size() < na) {
      for (auto* v : {&fAc, &fBs}) v->assign(na, 0.0f);
      for (auto& q : fQ) q.assign(na, 0.0f);
    }
    if (ih1.size() < ns) {
      for (auto* v : {&ih1, &ih2, &ih3}) v->resize(ns);
      tfix.resize(ns);
    }
  }
  void size(int nsym, int nat) {
    const auto ns = static_cast<std::size_t>(std::max(nsym, 1));
    if (hp1.size() < ns) {
      for (auto* v : {&hp1, &hp2, &hp3, &ht, &c, &s, &t}) v->resize(ns);
      p6.resize(6 * ns);
      u.resize(ns);
    }
    if (atoms.size() < static_cast<std::size_t>(nat)) atoms.resize(static_cast<std::size_t>(nat));
    const auto ne = 4 * Max_Species + 8 + static_cast<std::size_t>((nat + 7) / 8 * 8);
    if (e8.size() < ne) e8.assign(ne, 0.0f);
    if (fs.size() < Max_Species + 1) {
      fs.resize(Max_Species + 1);
      gs.resize(Max_Species + 1);
    }
  }
};

bool any_refined(const tables::Atom_Entry& a, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (a.Number[static_cast<std::size_t>(i)] != 0) return true;
  return false;
}

// The operator sums of the ordinary atoms, eight rows at a time: per row
// Ac = sum of cos, Bs = sum of sin (acentric phases), and with derivatives
// Q1..Q3 = sum of sin h'_i and (acentric) Q4..Q6 = sum of cos h'_i, over the
// operators in their order. h'.x + h.t is exact modulo one turn in 32-bit
// fixed point.
struct Block_Args {
  int nsym, blocks;
  const std::int32_t *h1, *h2, *h3;
  const std::uint32_t* t;
  const float *g1, *g2, *g3;
  const std::uint32_t *X, *Y, *Z;
  float *Ac, *Bs, *Q[6];
};

template <bool Acentric, bool Want>
[[gnu::always_inline]] inline void block_sums(const Block_Args& a) {
  using detail::v8f;
  using detail::v8i;
  using detail::v8u;
  constexpr float half_turn = 3.14159265358979f / 4294967296.0f;  // pi per 2^32
  for (int b = 0; b < a.blocks; ++b) {
    const auto at = static_cast<std::size_t>(8 * b);
    v8u X, Y, Z;
    std::memcpy(&X, a.X + at, sizeof X);
    std::memcpy(&Y, a.Y + at, sizeof Y);
    std::memcpy(&Z, a.Z + at, sizeof Z);
    v8f ac{}, bs{}, q1{}, q2{}, q3{}, q4{}, q5{}, q6{};
    for (int o = 0; o < a.nsym; ++o) {
      const v8u U = X * static_cast<std::uint32_t>(a.h1[o]) + Y * static_cast<std::uint32_t>(a.h2[o]) +
                    Z * static_cast<std::uint32_t>(a.h3[o]) + a.t[o];
      const v8f t = __builtin_convertvector((v8i)U, v8f) * half_turn;
      v8f s, c;
      detail::sincos_of_half(t, s, c);
      ac += c;
      if constexpr (Acentric) bs += s;
      if constexpr (Want) {
        q1 += s * a.g1[o];
        q2 += s * a.g2[o];
        q3 += s * a.g3[o];
        if constexpr (Acentric) {
          q4 += c * a.g1[o];
          q5 += c * a.g2[o];
          q6 += c * a.g3[o];
        }
      }
    }
    std::memcpy(a.Ac + at, &ac, sizeof ac);
    std::memcpy(a.Bs + at, &bs, sizeof bs);
    if constexpr (Want) {
      const v8f* q[6] = {&q1, &q2, &q3, &q4, &q5, &q6};
      for (int i = 0; i < 6; ++i) std::memcpy(a.Q[i] + at, q[i], sizeof(v8f));
    }
  }
}

[[gnu::always_inline]] inline void block_sums_by_flags(const Block_Args& a, bool acentric, bool want) {
  if (acentric && want) {
    block_sums<true, true>(a);
  } else if (acentric) {
    block_sums<true, false>(a);
  } else if (want) {
    block_sums<false, true>(a);
  } else {
    block_sums<false, false>(a);
  }
}

// The same loop built for AVX2 (eight lanes in one register) and for the
// base set; the processor decides once which one runs.
[[gnu::target("avx2")]] void block_sums_avx2(const Block_Args& a, bool acentric, bool want) {
  block_sums_by_flags(a, acentric, want);
}
void block_sums_base(const Block_Args& a, bool acentric, bool want) { block_sums_by_flags(a, acentric, want); }

// The processor's AVX2 (the probe also checks that the system saves the
// 256-bit registers); __builtin_cpu_init first, in case of a call before
// the run time's own initialisation.
bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
thread_local bool has_avx2 = cpu_has_avx2();

// e^(-v s2) over n values in place, eight at a time (n padded to eight).
// The values were just stored one by one: they are loaded one by one too, so
// that each load takes its value straight from its store.
[[gnu::always_inline]] inline void exp_neg_body(float* v, int n, float s2) {
  for (int i = 0; i < n; i += 8) {
    detail::v8f x = {v[i], v[i + 1], v[i + 2], v[i + 3], v[i + 4], v[i + 5], v[i + 6], v[i + 7]};
    x *= -s2;
    detail::exp8(x);
    std::memcpy(v + i, &x, sizeof x);
  }
}
[[gnu::target("avx2")]] void exp_neg_avx2(float* v, int n, float s2) { exp_neg_body(v, n, s2); }
void exp_neg_base(float* v, int n, float s2) { exp_neg_body(v, n, s2); }
void exp_neg(float* v, int n, float s2) { has_avx2 ? exp_neg_avx2(v, n, s2) : exp_neg_base(v, n, s2); }

// The sums S1 = sum fOT Ac, S3 = sum gOT Bs, T1 = sum gOT Ac, T3 = sum fOT Bs
// over the rows, with fOT, gOT = f, g times Occ e^(-Biso s2), in eight
// partial sums (lane r modulo 8) added at the end.
struct Row_Args {
  int rows;
  const int *j, *atom;
  const float *occ, *tiso, *fs, *gs, *Ac, *Bs;
};
[[gnu::always_inline]] inline void combine_body(const Row_Args& a, float out[4]) {
  using detail::v8f;
  v8f s1{}, s3{}, t1{}, t3{};
  for (int r0 = 0; r0 < a.rows; r0 += 8) {
    float f[8], g[8], ot[8];
    for (int i = 0; i < 8; ++i) {
      const int r = r0 + i < a.rows ? r0 + i : r0;  // a lane past the rows adds 0
      f[i] = a.fs[a.j[r]];
      g[i] = a.gs[a.j[r]];
      ot[i] = r0 + i < a.rows ? a.occ[r] * a.tiso[a.atom[r]] : 0.0f;
    }
    const v8f F = {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
    const v8f G = {g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]};
    const v8f OT = {ot[0], ot[1], ot[2], ot[3], ot[4], ot[5], ot[6], ot[7]};
    v8f Ac, Bs;
    std::memcpy(&Ac, a.Ac + r0, sizeof Ac);
    std::memcpy(&Bs, a.Bs + r0, sizeof Bs);
    const v8f fOT = F * OT, gOT = G * OT;
    s1 += fOT * Ac;
    s3 += gOT * Bs;
    t1 += gOT * Ac;
    t3 += fOT * Bs;
  }
  const v8f* v[4] = {&s1, &s3, &t1, &t3};
  for (int k = 0; k < 4; ++k) {
    const v8f& x = *v[k];
    out[k] = ((x[0] + x[1]) + (x[2] + x[3])) + ((x[4] + x[5]) + (x[6] + x[7]));
  }
}
[[gnu::target("avx2")]] void combine_avx2(const Row_Args& a, float out[4]) { combine_body(a, out); }
void combine_base(const Row_Args& a, float out[4]) { combine_body(a, out); }

// Sorts atoms off+1..off+nat into ordinary ones (rows of the block sums)
// and the others into `out`: the rows' fixed-point positions (those of sp
// when given), species and occupancies, every atom's Biso.
void sort_atoms(Atom_Rows& out, int n, int count, int nat, int off, bool want, const Shifted_Positions* sp) {
  out.size(nat);
  int rows = 0, others = 0;
  const bool objects = Object_Form_Factor != nullptr;
  float* biso = out.biso.data();
  int* fast_at = out.fast_at.data();
  int* other = out.others.data();
  int* row_atom = out.row_atom.data();
  int* row_j = out.row_j.data();
  float* row_occ = out.row_occ.data();
  std::uint32_t *X = out.X.data(), *Y = out.Y.data(), *Z = out.Z.data();
  const int* species = &Scattering_Tables.Atom_Species(off + 1, n);
  for (int a = 0; a < nat; ++a) {
    const auto& atom = tables::Atom_Tables(off + a + 1);
    const auto& P = atom.Value;
    const int j = species[a];
    biso[a] = P[4];
    // Any beta other than +-0 (a NaN counts), from the bits; an object; a
    // range of operators.
    std::uint32_t b[6];
    std::memcpy(b, &P[13], sizeof b);
    const std::uint32_t betas = (b[0] | b[1] | b[2] | b[3] | b[4] | b[5]) << 1;
    const bool special = (betas != 0) | ((j < 0) & objects) | ((atom.In != 0) & (atom.Fin != 0));
    bool ok = !special;
    if (ok && want && atom.N_t >= 2) ok = !any_refined(atom, 13, 18);
    if (!ok) {
      fast_at[a] = -1;
      other[others++] = a;
      continue;
    }
    fast_at[a] = rows;
    const auto r = static_cast<std::size_t>(rows++);
    row_atom[r] = a;
    row_j[r] = (j >= 1) & (j <= count) ? j : 0;
    row_occ[r] = P[5];
    const float* xyz = sp != nullptr ? sp->xyz + 3 * a : &P[1];
    X[r] = position_turns(xyz[0]);
    Y[r] = position_turns(xyz[1]);
    Z[r] = position_turns(xyz[2]);
  }
  for (int a = nat; a % 8 != 0; ++a) biso[a] = 0.0f;
  out.rows = rows;
  out.n_others = others;
}

// While the cycle driver holds the atom values (Keep_Nuclear_Atoms), the
// rows of every phase and pattern are kept between calls and made again in
// a new cycle or generation (Clear_Nuclear_Prepared); otherwise, and for
// positions handed in by the caller, they are made for every call.
std::atomic<bool> keeping_rows{false};
std::atomic<unsigned> rows_generation{1};

template <class Real>
const Atom_Rows& atom_rows(Work<Real>& w, int n, int ph, int count, int nat, int off, bool want,
                           const Shifted_Positions* sp) {
  if (sp != nullptr || !keeping_rows.load(std::memory_order_acquire)) {
    sort_atoms(w.scratch, n, count, nat, off, want, sp);
    return w.scratch;
  }
  const int cycle = tables::Job_Controls.Current_Cycle;
  const unsigned generation = rows_generation.load(std::memory_order_acquire);
  const void* objects = reinterpret_cast<const void*>(Object_Form_Factor);
  Atom_Rows* e = nullptr;
  for (auto& k : w.kept)
    if (k.n == n && k.ph == ph) {
      e = &k;
      break;
    }
  if (e == nullptr) {
    w.kept.emplace_back();
    e = &w.kept.back();
    e->n = n;
    e->ph = ph;
  } else if (e->off == off && e->nat == nat && e->count == count && e->want == want && e->cycle == cycle &&
             e->generation == generation && e->objects == objects) {
    return *e;
  }
  sort_atoms(*e, n, count, nat, off, want, nullptr);
  e->off = off, e->nat = nat, e->count = count, e->want = want;
  e->cycle = cycle, e->generation = generation, e->objects = objects;
  return *e;
}

// The block sums of the rows for the reflection whose operator images are in
// w (h' integral).
template <class Real>
void sum_ordinary_atoms(Work<Real>& w, int nsym, int rows, bool acentric, bool want) {
  w.size_fast(nsym, rows);
  for (int o = 0; o < nsym; ++o) {
    const auto oo = static_cast<std::size_t>(o);
    w.ih1[oo] = static_cast<std::int32_t>(w.hp1[oo]);
    w.ih2[oo] = static_cast<std::int32_t>(w.hp2[oo]);
    w.ih3[oo] = static_cast<std::int32_t>(w.hp3[oo]);
    w.tfix[oo] = fixed_turn(double(w.ht[oo]));
  }
  Block_Args a{nsym,         (rows + 7) / 8,  w.ih1.data(),  w.ih2.data(),  w.ih3.data(),
               w.tfix.data(), w.hp1.data(),    w.hp2.data(),  w.hp3.data(),  w.rw->X.data(),
               w.rw->Y.data(),    w.rw->Z.data(),      w.fAc.data(),  w.fBs.data(),  {}};
  for (int i = 0; i < 6; ++i) a.Q[i] = w.fQ[i].data();
  has_avx2 ? block_sums_avx2(a, acentric, want) : block_sums_base(a, acentric, want);
}

void combine_rows(const Work<float>& w, int rows, float out[4]) {
  if (rows <= 8) {
    // One block: in order, without the lanes.
    float s1 = 0, s3 = 0, t1 = 0, t3 = 0;
    const float* tiso = w.e8.data() + w.atom_e8;
    for (int r = 0; r < rows; ++r) {
      const auto rr = static_cast<std::size_t>(r);
      const auto j = static_cast<std::size_t>(w.rw->row_j[rr]);
      const float OT = w.rw->row_occ[rr] * tiso[w.rw->row_atom[rr]];
      const float fOT = w.fs[j] * OT, gOT = w.gs[j] * OT;
      s1 += fOT * w.fAc[rr];
      s3 += gOT * w.fBs[rr];
      t1 += gOT * w.fAc[rr];
      t3 += fOT * w.fBs[rr];
    }
    out[0] = s1, out[1] = s3, out[2] = t1, out[3] = t3;
    return;
  }
  const Row_Args a{rows,         w.rw->row_j.data(), w.rw->row_atom.data(), w.rw->row_occ.data(), w.e8.data() + w.atom_e8,
                   w.fs.data(),  w.gs.data(),    w.fAc.data(),      w.fBs.data()};
  has_avx2 ? combine_avx2(a, out) : combine_base(a, out);
}

template <class Real, class Sink>
void kernel(int n, int r, int ph, int nsym, int nat, int off, int cen, const Real h[3], Real s2, Real& F2,
            Real& A_out, Real& B_out, bool store, Sink&& add, const Shifted_Positions* sp = nullptr) {
  static thread_local Work<Real> w;
  auto& phase = tables::Phase_Tables(ph);
  const auto& pp = tables::Phase_Pattern_Tables(ph, n);
  const auto& pat = tables::Pattern_Tables(n);
  const auto& jc = tables::Job_Controls;
  auto& ra = dimensions::Refinement_Arrays;
  // Symmetry_Multiplier and Symmetry_Multiplier_Squared of the phase.
  const auto& sym = tables::Phase_Symmetry_Tables(ph);
  const Real M = static_cast<Real>(sym.Multiplicity_Real);
  const Real M2 = static_cast<Real>(sym.Multiplicity_Int);
  const bool fixed_part = pp.Irf == 3 || pp.Irf == -4;
  const bool acentric = cen == 1;
  nsym = std::clamp(nsym, 0, static_cast<int>(phase.Space_Group.Ops.size()));
  nat = std::clamp(nat, 0, tables::Max_Atoms - std::max(off, 0));
  const bool want = jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) < 2 && !phase.Fixed_Structure &&
                    nat > 0 && s2 > 0;
  w.size(nsym, nat);
  constexpr Real two_pi = sizeof(Real) == 8 ? Real(6.283185307179586) : Real(6.2831855f);

  Real S1 = 0, S2 = 0, S3 = 0, S4 = 0, T1 = 0, T2 = 0, T3 = 0, T4 = 0;
  if (s2 > 0) {
    // Scattering factor and anomalous part of every species, once.
    const int count = std::min(Scattering_Tables.Species_Count[static_cast<std::size_t>(n)], Max_Species);
    const bool electrons = std::abs(pp.Jtyp) == 4;
    // In single precision: the atoms sorted into the ordinary ones (whose
    // operator sums are made in blocks for integral indices) and the others,
    // and the four Gaussians of every species and every atom's isotropic
    // factor in one pass of exponentials.
    bool fast = false;
    int rows = 0, n_others = nat;
    if constexpr (sizeof(Real) == 4) {
      w.atom_e8 = static_cast<std::size_t>((4 * count + 7) / 8 * 8);
      const Atom_Rows& sorted = atom_rows(w, n, ph, count, nat, off, want, sp);
      w.rw = &sorted;
      rows = sorted.rows;
      n_others = sorted.n_others;
      std::memcpy(w.e8.data() + w.atom_e8, sorted.biso.data(),
                  sizeof(float) * static_cast<std::size_t>((nat + 7) / 8 * 8));
    }
    // Per operator: h' = h R, h.t and, where an atom other than the rows
    // may read them, the six beta products (cross terms doubled).
    const bool betas = n_others > 0;
    for (int o = 0; o < nsym; ++o) {
      const auto& op = phase.Space_Group.Ops[static_cast<std::size_t>(o)];
      Real hp[3];
      for (int i = 1; i <= 3; ++i)
        hp[i - 1] = h[0] * Real(op.Rotation(1, i)) + h[1] * Real(op.Rotation(2, i)) + h[2] * Real(op.Rotation(3, i));
      const auto oo = static_cast<std::size_t>(o);
      w.hp1[oo] = hp[0];
      w.hp2[oo] = hp[1];
      w.hp3[oo] = hp[2];
      w.ht[oo] = h[0] * Real(op.Translation[0]) + h[1] * Real(op.Translation[1]) + h[2] * Real(op.Translation[2]);
      if (!betas) continue;
      Real* p = &w.p6[6 * oo];
      p[0] = hp[0] * hp[0];
      p[1] = hp[1] * hp[1];
      p[2] = hp[2] * hp[2];
      p[3] = 2 * hp[0] * hp[1];
      p[4] = 2 * hp[0] * hp[2];
      p[5] = 2 * hp[1] * hp[2];
    }
    if constexpr (sizeof(Real) == 4) {
      for (int j = 1; j <= count; ++j) {
        const auto& q = Scattering_Tables(j, n).Coeff;
        float* e = &w.e8[4 * static_cast<std::size_t>(j - 1)];
        e[0] = q[2], e[1] = q[4], e[2] = q[6], e[3] = q[8];
      }
      exp_neg(w.e8.data(), static_cast<int>(w.atom_e8) + (nat + 7) / 8 * 8, s2);
      fast = rows > 0;
      for (int i = 0; i < 3; ++i) fast = fast && h[i] == std::nearbyint(h[i]) && std::fabs(h[i]) < 1.0e6f;
      if (fast) sum_ordinary_atoms(w, nsym, rows, acentric, want);
    }
    w.fs[0] = 1;  // an atom without a species
    w.gs[0] = 0;
    for (int j = 1; j <= count; ++j) {
      const auto& e = Scattering_Tables(j, n);
      Real f;
      if (pat.Nsc < 0 && j <= -pat.Nsc && e.N_Points > 0) {
        float fi = 1.0f;
        Interpolate_Scat_Factor(n, static_cast<float>(2000 * std::sqrt(s2)), j, fi);
        f = Real(fi) + Real(e.Real1);
      } else {
        const auto& q = e.Coeff;
        Real fx;
        if constexpr (sizeof(Real) == 4) {
          const float* x = &w.e8[4 * static_cast<std::size_t>(j - 1)];
          fx = q[1] * x[0] + q[3] * x[1] + q[5] * x[2] + q[7] * x[3] + q[9] + e.Real1;
        } else {
          fx = Real(q[1]) * std::exp(-Real(q[2]) * s2) + Real(q[3]) * std::exp(-Real(q[4]) * s2) +
               Real(q[5]) * std::exp(-Real(q[6]) * s2) + Real(q[7]) * std::exp(-Real(q[8]) * s2) + Real(q[9]) +
               Real(e.Real1);
        }
        f = electrons ? Real(0.023934) * (Real(q[11]) - fx) / s2 : fx;
      }
      w.fs[static_cast<std::size_t>(j)] = f;
      w.gs[static_cast<std::size_t>(j)] = Real(e.Real2);
    }

    int n_objects = 0;
    if (fast && !want) {
      // The ordinary atoms without derivatives: only their cosine and sine
      // sums count; then the other atoms.
      if constexpr (sizeof(Real) == 4) {
        float sums[4];
        combine_rows(w, rows, sums);
        S1 = sums[0], S3 = sums[1], T1 = sums[2], T3 = sums[3];
      }
    }
    for (int i = 0; i < nat; ++i) {
      const int a = fast && !want ? (i < n_others ? w.rw->others[static_cast<std::size_t>(i)] : nat) : i;
      if (a == nat) break;
      const int k = off + a + 1;
      const auto& atom = tables::Atom_Tables(k);
      auto& aw = w.atoms[static_cast<std::size_t>(a)];
      const auto& P = atom.Value;
      const int j = Scattering_Tables.Atom_Species(k, n);
      const Real f = j >= 1 && j <= count ? w.fs[static_cast<std::size_t>(j)] : Real(1);
      const Real g = j >= 1 && j <= count ? w.gs[static_cast<std::size_t>(j)] : Real(0);
      Real Tiso;
      if constexpr (sizeof(Real) == 4) {
        Tiso = w.e8[w.atom_e8 + static_cast<std::size_t>(a)];
      } else {
        Tiso = std::exp(-Real(P[4]) * s2);
      }
      const int row = fast ? w.rw->fast_at[static_cast<std::size_t>(a)] : -1;
      const bool object = j < 0 && Object_Form_Factor != nullptr;
      aw.f = f;
      aw.g = g;
      aw.Occ = Real(P[5]);
      aw.Tiso = Tiso;
      aw.pos = want && (any_refined(atom, 1, 3) || (sp != nullptr && sp->moved[a] != 0));
      aw.beta = want && atom.N_t >= 2 && any_refined(atom, 13, 18);
      aw.obj = want && object && atom.N_t >= 2 && any_refined(atom, 19, 64);
      aw.object_at = -1;
      int o1 = 0, o2 = nsym - 1;
      if (atom.In != 0 && atom.Fin != 0) {
        o1 = std::max(atom.In, 1) - 1;
        o2 = std::min(atom.Fin, nsym) - 1;
      }
      const float* xyz = sp != nullptr ? sp->xyz + 3 * a : &P[1];
      const Real x = Real(xyz[0]), y = Real(xyz[1]), z = Real(xyz[2]);
      const Real b[6] = {Real(P[13]), Real(P[14]), Real(P[15]), Real(P[16]), Real(P[17]), Real(P[18])};
      const bool aniso = b[0] != 0 || b[1] != 0 || b[2] != 0 || b[3] != 0 || b[4] != 0 || b[5] != 0;
      if (row >= 0) o2 = o1 - 1;  // summed already
      // Phases, reduced to one turn in double, and the anisotropic factors.
      for (int o = o1; o <= o2; ++o) {
        const auto oo = static_cast<std::size_t>(o);
        const double v = double(w.hp1[oo]) * double(x) + double(w.hp2[oo]) * double(y) +
                         double(w.hp3[oo]) * double(z) + double(w.ht[oo]);
        w.u[oo] = frac_turn(v);
      }
      for (int o = o1; o <= o2; ++o) {
        const auto oo = static_cast<std::size_t>(o);
        sincos_turn<Real>(w.u[oo], w.s[oo], w.c[oo]);
      }
      if (aniso) {
        for (int o = o1; o <= o2; ++o) {
          const Real* p = &w.p6[6 * static_cast<std::size_t>(o)];
          w.t[static_cast<std::size_t>(o)] =
              std::exp(-(b[0] * p[0] + b[1] * p[1] + b[2] * p[2] + b[3] * p[3] + b[4] * p[4] + b[5] * p[5]));
        }
      } else {
        for (int o = o1; o <= o2; ++o) w.t[static_cast<std::size_t>(o)] = 1;
      }
      Real Ac = 0, Aci = 0, Bs = 0, Bsi = 0;
      if (aw.pos)
        for (auto& q : aw.Qp) std::fill(std::begin(q), std::end(q), Real(0));
      if (aw.beta)
        for (auto& q : aw.Qb) std::fill(std::begin(q), std::end(q), Real(0));
      if (row >= 0) {
        const auto rr = static_cast<std::size_t>(row);
        Ac = w.fAc[rr];
        Bs = w.fBs[rr];
        if (aw.pos)
          for (int i = 0; i < 3; ++i) {
            aw.Qp[0][i] = w.fQ[i][rr];
            aw.Qp[2][i] = w.fQ[3 + i][rr];
          }
      } else if (!object) {
        // fo = 1: the imaginary sums stay 0.
        for (int o = o1; o <= o2; ++o) {
          const auto oo = static_cast<std::size_t>(o);
          // The sine sums are left out of a centric phase's structure factor,
          // not out of the position derivatives of its cosine sums.
          const Real T = w.t[oo], c = w.c[oo], sr = w.s[oo], s = acentric ? sr : Real(0);
          Ac += T * c;
          Bs += T * s;
          if (aw.pos) {
            const Real Ts = T * sr, Tc = acentric ? T * c : Real(0);
            aw.Qp[0][0] += Ts * w.hp1[oo];
            aw.Qp[0][1] += Ts * w.hp2[oo];
            aw.Qp[0][2] += Ts * w.hp3[oo];
            aw.Qp[2][0] += Tc * w.hp1[oo];
            aw.Qp[2][1] += Tc * w.hp2[oo];
            aw.Qp[2][2] += Tc * w.hp3[oo];
          }
          if (aw.beta) {
            const Real* p = &w.p6[6 * oo];
            for (int q = 0; q < N_Beta; ++q) {
              aw.Qb[0][q] += T * c * p[q];
              aw.Qb[2][q] += T * s * p[q];
            }
          }
        }
      } else {
        if (aw.obj) {
          if (w.object.size() <= static_cast<std::size_t>(n_objects)) w.object.resize(static_cast<std::size_t>(n_objects) + 1);
          aw.object_at = n_objects++;
          for (auto& row : w.object[static_cast<std::size_t>(aw.object_at)]) row.fill(Real(0));
        }
        float dfr[65], dfi[65];
        const bool sash = atom.Typ.trimmed() == "SASH";
        for (int o = o1; o <= o2; ++o) {
          const auto oo = static_cast<std::size_t>(o);
          const Real T = w.t[oo], c = w.c[oo], sr = w.s[oo], s = acentric ? sr : Real(0);
          std::fill(std::begin(dfr), std::end(dfr), 0.0f);
          std::fill(std::begin(dfi), std::end(dfi), 0.0f);
          const float hpf[3] = {float(w.hp1[oo]), float(w.hp2[oo]), float(w.hp3[oo])};
          float fr = 1, fi = 0;
          Object_Form_Factor(sash, n, ph, j, k, float(s2), hpf, fr, fi, dfr, dfi);
          Ac += T * Real(fr) * c;
          Aci += T * Real(fi) * c;
          Bs += T * Real(fr) * s;
          Bsi += T * Real(fi) * s;
          const Real hh[3] = {w.hp1[oo], w.hp2[oo], w.hp3[oo]};
          if (aw.pos)
            for (int i = 0; i < 3; ++i) {
              aw.Qp[0][i] += T * Real(fr) * sr * hh[i];
              aw.Qp[1][i] += T * Real(fi) * sr * hh[i];
              if (acentric) {
                aw.Qp[2][i] += T * Real(fr) * c * hh[i];
                aw.Qp[3][i] += T * Real(fi) * c * hh[i];
              }
            }
          if (aw.beta) {
            const Real* p = &w.p6[6 * oo];
            for (int q = 0; q < N_Beta; ++q) {
              aw.Qb[0][q] += T * Real(fr) * c * p[q];
              aw.Qb[1][q] += T * Real(fi) * c * p[q];
              aw.Qb[2][q] += T * Real(fr) * s * p[q];
              aw.Qb[3][q] += T * Real(fi) * s * p[q];
            }
          }
          if (aw.obj) {
            auto& O = w.object[static_cast<std::size_t>(aw.object_at)];
            for (int q = 0; q < N_Object_Slots; ++q) {
              const auto qq = static_cast<std::size_t>(q);
              if (std::fabs(fr) > 1e-6f) {
                O[0][qq] += T * c * Real(dfr[q + 19]);
                O[2][qq] += T * s * Real(dfr[q + 19]);
              }
              if (std::fabs(fi) > 1e-6f) {
                O[1][qq] += T * c * Real(dfi[q + 19]);
                O[3][qq] += T * s * Real(dfi[q + 19]);
              }
            }
          }
        }
      }
      aw.Ac = Ac;
      aw.Aci = Aci;
      aw.Bs = Bs;
      aw.Bsi = Bsi;
      const Real OT = aw.Occ * aw.Tiso;
      aw.fOT = aw.f * OT;
      aw.gOT = aw.g * OT;
      S1 += aw.fOT * Ac;
      S2 += aw.fOT * Bsi;
      S3 += aw.gOT * Bs;
      S4 += aw.gOT * Aci;
      T1 += aw.gOT * Ac;
      T2 += aw.gOT * Bsi;
      T3 += aw.fOT * Bs;
      T4 += aw.fOT * Aci;
    }
  }
  Real A = S1 - S2 - S3 - S4;
  Real B = T1 - T2 + T3 + T4;
  if (fixed_part && ra.ASFA.allocated()) {
    const Real fa = Real(ra.ASFA(r, n)) / M, fb = Real(ra.BSFA(r, n)) / M;
    A += fa;
    S1 += fa;
    B += fb;
    T1 += fb;
  } else if (store) {
    ra.ASFA(r, n) = float(A * M);
    ra.BSFA(r, n) = float(B * M);
  }
  if (store && (pat.Fou != 0 || jc.Rpa == -5 || jc.Rpa == -4 || jc.Rpa == -1)) {
    const Real Q = A * A + B * B;
    Real sp = std::fabs(Q) < Real(1e-5) ? Real(0) : B / std::sqrt(Q);
    sp = std::clamp(sp, Real(-1), Real(1));
    Real psi = std::fabs(Q) >= Real(1e-6) ? std::asin(sp) : Real(0);
    if (A < 0) psi = Real(3.14159265358979) - psi;
    if (psi < 0) psi += two_pi;
    ra.FHASEN(r, n) = float(psi);
  }
  const bool single_crystal = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  Real F2u;
  if (s2 <= 0) {
    F2u = 0;
  } else if (single_crystal) {
    F2u = A * A + B * B;
  } else {
    F2u = S1 * S1 + S2 * S2 + S3 * S3 + S4 * S4 + T1 * T1 + T2 * T2 + T3 * T3 + T4 * T4 +
          2 * (S2 * S3 - T2 * T3 - S1 * S4 + T1 * T4);
  }
  F2 = F2u * M2;
  A_out = A * M;
  B_out = B * M;
  if (!want) return;

  // dF2u = sum over the eight sums P of c_P dP, the cross terms included.
  Real cS1, cS2, cS3, cS4, cT1, cT2, cT3, cT4;
  if (single_crystal) {
    cS1 = 2 * A, cS2 = -2 * A, cS3 = -2 * A, cS4 = -2 * A;
    cT1 = 2 * B, cT2 = -2 * B, cT3 = 2 * B, cT4 = 2 * B;
  } else {
    cS1 = 2 * (S1 - S4), cS2 = 2 * (S2 + S3), cS3 = 2 * (S3 + S2), cS4 = 2 * (S4 - S1);
    cT1 = 2 * (T1 + T4), cT2 = 2 * (T2 - T3), cT3 = 2 * (T3 - T2), cT4 = 2 * (T4 + T1);
  }
  for (int a = 0; a < nat; ++a) {
    const int k = off + a + 1;
    const auto& atom = tables::Atom_Tables(k);
    const auto& aw = w.atoms[static_cast<std::size_t>(a)];
    const Real wAc = cS1 * aw.fOT + cT1 * aw.gOT;
    const Real wBsi = cS2 * aw.fOT + cT2 * aw.gOT;
    const Real wBs = cS3 * aw.gOT + cT3 * aw.fOT;
    const Real wAci = cS4 * aw.gOT + cT4 * aw.fOT;
    auto slot = [&](int i, Real d) {
      add(atom.Number[static_cast<std::size_t>(i)], atom.Code[static_cast<std::size_t>(i)], M2 * d);
    };
    if (aw.pos)
      for (int i = 0; i < 3; ++i) {
        const Real d = two_pi * (-wAc * aw.Qp[0][i] - wAci * aw.Qp[1][i] + wBs * aw.Qp[2][i] + wBsi * aw.Qp[3][i]);
        if (atom.Number[static_cast<std::size_t>(i + 1)] != 0)
          slot(i + 1, d);
        else if (sp != nullptr && sp->moved[a] != 0)
          sp->sink(sp->context, a, i, double(M2 * d));
      }
    // Through OT = Occ Tiso: dF2u/dOT = f Xf + g Xg.
    const Real E = aw.f * (cS1 * aw.Ac + cS2 * aw.Bsi + cT3 * aw.Bs + cT4 * aw.Aci) +
                   aw.g * (cS4 * aw.Aci + cS3 * aw.Bs + cT1 * aw.Ac + cT2 * aw.Bsi);
    if (atom.Number[4] != 0) slot(4, -s2 * aw.Occ * aw.Tiso * E);
    if (atom.Number[5] != 0) slot(5, aw.Tiso * E);
    if (aw.beta)
      for (int q = 0; q < N_Beta; ++q)
        slot(13 + q, -(wAc * aw.Qb[0][q] + wAci * aw.Qb[1][q] + wBs * aw.Qb[2][q] + wBsi * aw.Qb[3][q]));
    if (aw.obj) {
      const auto& O = w.object[static_cast<std::size_t>(aw.object_at)];
      for (int q = 0; q < N_Object_Slots; ++q) {
        const auto qq = static_cast<std::size_t>(q);
        if (atom.Number[static_cast<std::size_t>(19 + q)] != 0)
          slot(19 + q, wAc * O[0][qq] + wAci * O[1][qq] + wBs * O[2][qq] + wBsi * O[3][qq]);
      }
    }
  }
}

}  // namespace

void Keep_Nuclear_Atoms(bool on) {
  if (on) rows_generation.fetch_add(1, std::memory_order_acq_rel);
  keeping_rows.store(on, std::memory_order_release);
}

void Clear_Nuclear_Prepared() { rows_generation.fetch_add(1, std::memory_order_acq_rel); }

bool Use_AVX2_Kernel(bool on) {
  has_avx2 = on && cpu_has_avx2();
  return has_avx2;
}

void Calc_SF_Jbt0(int n, int r, int ph, int nsym, int nat, int off, int cen, const float h[3], float s2,
                  float& F2) {
  float A = 0, B = 0;
  kernel<float>(n, r, ph, nsym, nat, off, cen, h, s2, F2, A, B, true,
                [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
}

void Calc_SF_Jbt0_Shifted(const Shifted_Positions& positions, int n, int r, int ph, int nsym, int nat, int off,
                          int cen, const float h[3], float s2, float& F2) {
  float A = 0, B = 0;
  kernel<float>(
      n, r, ph, nsym, nat, off, cen, h, s2, F2, A, B, true,
      [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); }, &positions);
}

void Calc_SF_Jbt0_Double_Shifted(const Shifted_Positions& positions, int n, int r, int ph, int nsym, int nat, int off,
                                 int cen, const double h[3], double s2, double& F2, std::vector<double>& deriv) {
  double A = 0, B = 0;
  kernel<double>(
      n, r, ph, nsym, nat, off, cen, h, s2, F2, A, B, false,
      [&](int L, float m, double d) {
        if (L > 0 && static_cast<std::size_t>(L) < deriv.size()) deriv[static_cast<std::size_t>(L)] += double(m) * d;
      },
      &positions);
}

void Calc_SF_Jbt0_Double(int n, int r, int ph, int nsym, int nat, int off, int cen, const double h[3],
                         double s2, double& F2, double& A, double& B, std::vector<double>& deriv) {
  kernel<double>(n, r, ph, nsym, nat, off, cen, h, s2, F2, A, B, false, [&](int L, float m, double d) {
    if (L > 0 && static_cast<std::size_t>(L) < deriv.size()) deriv[static_cast<std::size_t>(L)] += double(m) * d;
  });
}

}  // namespace qv::structure_factors
