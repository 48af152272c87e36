#include "refinement/structure_factors/sf_kernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/math/lane_math.h"
#include "platform/runtime/cpu_features.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {
namespace {

namespace lanes = math::lanes;
using lanes::fixed_turn;
using lanes::position_turns;
using tables::Scattering_Tables;

// Slots of the positions (1..3) and betas (13..18) in the compact derivative
// sums of an atom.
constexpr int N_Beta = 6;
constexpr int N_Object_Slots = 46;  // 19..64

// sin and cos of 2 pi u for |u| <= 1/2 (after the integer part of the phase
// is taken off in double): in single precision the series of
// lanes::sincos_of_half on the half angle.
template <class Real>
inline void sincos_turn(double u, Real& s, Real& c) {
  if constexpr (sizeof(Real) == 8) {
    const double x = 6.283185307179586 * u;
    s = std::sin(x);
    c = std::cos(x);
  } else {
    lanes::sincos_of_half(static_cast<float>(3.141592653589793 * u), s, c);
  }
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
  unsigned held;       // coordinates the site's symmetry holds (Site_Held_Axes)
};

// The atoms of one phase in one pattern sorted into the ordinary ones (rows
// of the block sums) and the others, as sort_atoms makes them, with what
// they were made for.
constexpr std::size_t Species_Plane = Max_Species + 10;  // room for a last lane of eight

struct Atom_Rows {
  std::vector<int> fast_at;                 // per atom: its row, or -1
  std::vector<std::uint32_t> X, Y, Z;       // per row: the position in fixed-point turns
  std::vector<int> row_atom, others;        // per row its atom; the atoms that are no rows
  std::vector<int> row_j;                   // per row its species, 0 when it has none
  std::vector<float> row_occ;               // per row its occupancy
  // The exponents of the Gaussians of one reflection, over s2: b_k of
  // species j at k count + j - 1 (k = 0..3), then the atoms' Biso, padded
  // to eight with 0.
  std::vector<float> gauss_b;
  std::size_t atom_b = 0;                   // where the atoms' Biso start (4 count)
  int n_gauss = 0;                          // the Gaussians, padded to eight
  // The operators in planes of ops_stride (nsym padded to eight, the
  // padding 0): entry k of column i of the rotations at (3 i + k) ops_stride
  // (h'_i = h . column i), the translations in fixed-point turns at
  // i ops_stride.
  std::vector<std::int32_t> R;
  std::vector<std::uint32_t> T;
  int ops_stride = 8;
  // Planes of Species_Plane values, species j at j - 1 in each: a1 a2 a3
  // a4 c Dfp Z.
  std::vector<float> species;
  bool tabulated = false;                   // some species is read from its table
  bool lean = false;                        // rows only, no derivatives, no table
  bool lean_derivatives = false;            // rows only, with derivatives, no table
  // Room for one reflection of the lean path: the operator images, the
  // Gaussians (as gauss_b), the species' factors (from 1; gs, Dfpp, kept)
  // and the rows' sums.
  std::vector<std::int32_t> ih;             // h'_1, h'_2, h'_3 by operator, ops_stride apart
  std::vector<std::uint32_t> tfix;
  std::vector<float> e, fs, gs, Ac, Bs;
  // With derivatives: the images h' as reals (as ih), the rows' position
  // sums Q1..Q6 (six planes of the padded rows) and per row the refined-
  // parameter numbers and multipliers of slots 1..5 (five apart).
  std::vector<float> hf, Q;
  std::vector<int> row_L;
  std::vector<float> row_m;
  int rows = 0, n_others = 0;
  // Made for pattern n, phase ph, atoms off+1..off+nat, count species, the
  // first nsym operators, derivatives wanted or not, the object hook, in
  // this cycle and generation of the kept rows.
  int n = -1, ph = -1, off = -1, nat = -1, count = -1, nsym = -1, cycle = 0;
  bool want = false;
  unsigned generation = 0;
  const void* objects = nullptr;
  void size(int nat, int nsym, int count) {
    const auto na = static_cast<std::size_t>((std::max(nat, 1) + 7) / 8 * 8);
    const auto no = static_cast<std::size_t>((std::max(nsym, 1) + 7) / 8 * 8);
    if (X.size() < na) {
      for (auto* v : {&X, &Y, &Z}) v->assign(na, 0u);
      for (auto* v : {&fast_at, &row_atom, &others, &row_j}) v->resize(na);
      row_occ.resize(na);
    }
    // Eight more than the Gaussians: the species' lanes past the last read
    // them unused.
    const auto ng = static_cast<std::size_t>((4 * std::max(count, 0) + std::max(nat, 1) + 7) / 8 * 8 + 8);
    if (gauss_b.size() < ng) {
      gauss_b.resize(ng);
      e.resize(ng);
    }
    if (species.size() < 7 * Species_Plane) {
      species.resize(7 * Species_Plane);
      fs.resize(Species_Plane + 1);
      gs.resize(Species_Plane + 1);
    }
    if (Ac.size() < na) {
      Ac.assign(na, 0.0f);
      Bs.assign(na, 0.0f);
      Q.assign(6 * na, 0.0f);
      row_L.assign(5 * na, 0);
      row_m.assign(5 * na, 0.0f);
    }
    if (tfix.size() < no) {
      ih.resize(3 * no);
      hf.resize(3 * no);
      tfix.resize(no);
    }
    if (T.size() < 3 * no) {
      R.resize(9 * no);
      T.resize(3 * no);
    }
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
  std::size_t last_kept = 0;                // the entry found last
  const Atom_Rows* rw = &scratch;           // the rows of this call
  std::vector<std::int32_t> ih1, ih2, ih3;  // per operator: h' as integers
  std::vector<std::uint32_t> tfix;          // per operator: h.t in fixed-point turns
  // The Gaussians in the layout of the rows' gauss_b after exp_neg:
  // e^(-b s2) of the species, then e^(-Biso s2) of the atoms from atom_e8 on.
  std::vector<float> e8;
  std::size_t atom_e8 = 0;
  int sized_nsym = -1, sized_nat = -1;
  void size_fast(int nsym, int nat) {
    const auto na = static_cast<std::size_t>((std::max(nat, 1) + 7) / 8 * 8);
    const auto ns = static_cast<std::size_t>((std::max(nsym, 1) + 7) / 8 * 8);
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
    if (nsym <= sized_nsym && nat <= sized_nat) return;
    sized_nsym = std::max(nsym, sized_nsym);
    sized_nat = std::max(nat, sized_nat);
    nsym = sized_nsym;
    nat = sized_nat;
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

// Site_Held_Axes of the atom k at xyz, kept per atom for as long as its
// position and its group stay the same (the positions change once a cycle).
struct Held_Entry {
  float xyz[3] = {};
  const symmetry::SpaceGroup_Type* group = nullptr;
  int multiplicity = -1;
  unsigned held = 0;
};
thread_local std::vector<Held_Entry> held_cache;

unsigned held_axes(int k, const float xyz[3], const symmetry::SpaceGroup_Type& group) {
  if (k < 1) return Site_Held_Axes(xyz, group);
  if (held_cache.size() <= static_cast<std::size_t>(k)) held_cache.resize(static_cast<std::size_t>(k) + 1);
  Held_Entry& e = held_cache[static_cast<std::size_t>(k)];
  if (e.group != &group || e.multiplicity != group.Multiplicity || std::memcmp(e.xyz, xyz, sizeof e.xyz) != 0) {
    std::memcpy(e.xyz, xyz, sizeof e.xyz);
    e.group = &group;
    e.multiplicity = group.Multiplicity;
    e.held = Site_Held_Axes(xyz, group);
  }
  return e.held;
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
  using lanes::v8f;
  using lanes::v8i;
  using lanes::v8u;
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
      lanes::sincos_of_half(t, s, c);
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

thread_local bool has_avx2 = runtime::Cpu_Has_AVX2();

[[gnu::always_inline]] inline void exp_neg_body(const float* b, float* e, int n, float s2) {
  for (int i = 0; i < n; i += 8) {
    lanes::v8f x;
    std::memcpy(&x, b + i, sizeof x);
    x *= -s2;
    lanes::exp8(x);
    std::memcpy(e + i, &x, sizeof x);
  }
}
[[gnu::target("avx2")]] void exp_neg_avx2(const float* b, float* e, int n, float s2) { exp_neg_body(b, e, n, s2); }
void exp_neg_base(const float* b, float* e, int n, float s2) { exp_neg_body(b, e, n, s2); }
// e = e^(-b s2) over n values, n a multiple of eight.
void exp_neg(const float* b, float* e, int n, float s2) {
  has_avx2 ? exp_neg_avx2(b, e, n, s2) : exp_neg_base(b, e, n, s2);
}

// The sums S1 = sum fOT Ac, S3 = sum gOT Bs, T1 = sum gOT Ac, T3 = sum fOT Bs
// over the rows, with fOT, gOT = f, g times Occ e^(-Biso s2), in eight
// partial sums (lane r modulo 8) added at the end.
struct Row_Args {
  int rows;
  bool in_order;  // row r is atom r
  const int *j, *atom;
  const float *occ, *tiso, *fs, *gs, *Ac, *Bs;
};
[[gnu::always_inline]] inline void combine_body(const Row_Args& a, float out[4]) {
  using lanes::v8f;
  v8f s1{}, s3{}, t1{}, t3{};
  for (int r0 = 0; r0 < a.rows; r0 += 8) {
    // Rows past the last (to the next eight) have species 0 and atom 0.
    // A lane past the rows adds 0.
    float f[8], g[8];
    for (int i = 0; i < 8; ++i) {
      f[i] = a.fs[a.j[r0 + i]];
      g[i] = a.gs[a.j[r0 + i]];
    }
    const v8f F = {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
    const v8f G = {g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]};
    v8f OT;
    if (a.in_order) {
      v8f occ, tiso;
      std::memcpy(&occ, a.occ + r0, sizeof occ);
      std::memcpy(&tiso, a.tiso + r0, sizeof tiso);
      const lanes::v8i lane = {0, 1, 2, 3, 4, 5, 6, 7};
      OT = lane + r0 < a.rows ? occ * tiso : (v8f){};
    } else {
      float ot[8];
      for (int i = 0; i < 8; ++i) {
        const int r = r0 + i;
        ot[i] = r < a.rows ? a.occ[r] * a.tiso[a.atom[r]] : 0.0f;
      }
      OT = (v8f){ot[0], ot[1], ot[2], ot[3], ot[4], ot[5], ot[6], ot[7]};
    }
    v8f Ac, Bs;
    std::memcpy(&Ac, a.Ac + r0, sizeof Ac);
    std::memcpy(&Bs, a.Bs + r0, sizeof Bs);
    const v8f fOT = F * OT, gOT = G * OT;
    s1 += fOT * Ac;
    s3 += gOT * Bs;
    t1 += gOT * Ac;
    t3 += fOT * Bs;
  }
  // Each sum as ((x0 + x1) + (x2 + x3)) + ((x4 + x5) + (x6 + x7)), the four
  // side by side: pairs, then quadruples, then the whole.
  const v8f p13 = __builtin_shufflevector(s1, s3, 0, 2, 4, 6, 8, 10, 12, 14) +
                  __builtin_shufflevector(s1, s3, 1, 3, 5, 7, 9, 11, 13, 15);
  const v8f p24 = __builtin_shufflevector(t1, t3, 0, 2, 4, 6, 8, 10, 12, 14) +
                  __builtin_shufflevector(t1, t3, 1, 3, 5, 7, 9, 11, 13, 15);
  const v8f q = __builtin_shufflevector(p13, p24, 0, 2, 4, 6, 8, 10, 12, 14) +
                __builtin_shufflevector(p13, p24, 1, 3, 5, 7, 9, 11, 13, 15);
  using v4f = float __attribute__((vector_size(16)));
  const v4f w = __builtin_shufflevector(q, q, 0, 2, 4, 6) + __builtin_shufflevector(q, q, 1, 3, 5, 7);
  std::memcpy(out, &w, sizeof w);
}

// Sorts atoms off+1..off+nat into ordinary ones (rows of the block sums)
// and the others into `out`: the rows' fixed-point positions (those of sp
// when given), species and occupancies, every atom's Biso; the exponents of
// the Gaussians and the first nsym operators as integers.
void sort_atoms(Atom_Rows& out, int n, int count, int nat, int off, bool want, const Shifted_Positions* sp,
                const symmetry::SpaceGroup_Type& group, int nsym) {
  const auto& ops = group.Ops;
  out.size(nat, nsym, count);
  out.off = off, out.nat = nat, out.count = count, out.nsym = nsym, out.want = want;
  const auto no = static_cast<std::size_t>((std::max(nsym, 1) + 7) / 8 * 8);
  out.ops_stride = static_cast<int>(no);
  std::fill(out.R.begin(), out.R.end(), 0);
  std::fill(out.T.begin(), out.T.end(), 0u);
  for (int o = 0; o < nsym; ++o) {
    const auto& op = ops[static_cast<std::size_t>(o)];
    const auto oo = static_cast<std::size_t>(o);
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 3; ++k) out.R[static_cast<std::size_t>(3 * (i - 1) + (k - 1)) * no + oo] = op.Rotation(k, i);
    for (int i = 0; i < 3; ++i) out.T[static_cast<std::size_t>(i) * no + oo] = fixed_turn(double(op.Translation[i]));
  }
  const int nsc = tables::Pattern_Tables(n).Nsc;
  const auto nc = static_cast<std::size_t>(std::max(count, 0));
  out.tabulated = false;
  out.gs[0] = 0;
  for (int j = 1; j <= count; ++j) {
    const auto& sj = Scattering_Tables(j, n);
    const auto& q = sj.Coeff;
    const auto jj = static_cast<std::size_t>(j - 1);
    for (std::size_t k = 0; k < 4; ++k) {
      out.gauss_b[k * nc + jj] = q[2 + 2 * k];
      out.species[k * Species_Plane + jj] = q[1 + 2 * k];
    }
    out.species[4 * Species_Plane + jj] = q[9];
    out.species[5 * Species_Plane + jj] = sj.Real1;
    out.species[6 * Species_Plane + jj] = q[11];
    out.gs[jj + 1] = sj.Real2;
    if (nsc < 0 && j <= -nsc && sj.N_Points > 0) out.tabulated = true;
  }
  out.atom_b = 4 * nc;
  out.n_gauss = static_cast<int>((4 * nc + static_cast<std::size_t>(std::max(nat, 0)) + 7) / 8 * 8);
  int rows = 0, others = 0;
  const bool objects = Object_Form_Factor != nullptr;
  float* biso = out.gauss_b.data() + out.atom_b;  // per atom its Biso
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
    // A refined coordinate that the site's symmetry holds gets no derivative.
    const unsigned held = want && any_refined(atom, 1, 3) ? held_axes(off + a + 1, xyz, group) : 0u;
    for (std::size_t slot = 1; slot <= 5; ++slot) {
      const bool zero = slot <= 3 && (held >> (slot - 1) & 1u) != 0;
      out.row_L[5 * r + slot - 1] = zero ? 0 : atom.Number[slot];
      out.row_m[5 * r + slot - 1] = atom.Code[slot];
    }
    X[r] = position_turns(xyz[0]);
    Y[r] = position_turns(xyz[1]);
    Z[r] = position_turns(xyz[2]);
  }
  for (int r = rows; r % 8 != 0; ++r) {
    row_atom[r] = 0;
    row_j[r] = 0;
    row_occ[r] = 0.0f;
  }
  std::fill(biso + nat, out.gauss_b.data() + out.gauss_b.size(), 0.0f);
  out.rows = rows;
  out.lean = others == 0 && rows > 0 && !want && !out.tabulated;
  out.lean_derivatives = others == 0 && rows > 0 && want && !out.tabulated && sp == nullptr;
  out.n_others = others;
}

// While the cycle driver holds the atom values (Keep_Nuclear_Atoms), the
// rows of every phase and pattern are kept between calls and made again in
// a new cycle or generation (Clear_Nuclear_Prepared); otherwise, and for
// positions handed in by the caller, they are made for every call.
std::atomic<bool> keeping_rows{false};
std::atomic<unsigned> rows_generation{1};

// Whether kept rows were made for these arguments in this cycle and
// generation.
inline bool rows_fit(const Atom_Rows& e, int n, int ph, int count, int nat, int off, bool want, int nsym,
                     int cycle, unsigned generation, const void* objects) {
  return e.n == n && e.ph == ph && e.off == off && e.nat == nat && e.count == count && e.nsym == nsym &&
         e.want == want && e.cycle == cycle && e.generation == generation && e.objects == objects;
}

template <class Real>
Atom_Rows& find_atom_rows(Work<Real>& w, int n, int ph, int count, int nat, int off, bool want,
                          const Shifted_Positions* sp, int nsym) {
  const auto& group = tables::Phase_Tables(ph).Space_Group;
  if (sp != nullptr || !keeping_rows.load(std::memory_order_acquire)) {
    sort_atoms(w.scratch, n, count, nat, off, want, sp, group, nsym);
    return w.scratch;
  }
  const int cycle = tables::Job_Controls.Current_Cycle;
  const unsigned generation = rows_generation.load(std::memory_order_acquire);
  const void* objects = reinterpret_cast<const void*>(Object_Form_Factor);
  Atom_Rows* e = nullptr;
  if (w.last_kept < w.kept.size() && w.kept[w.last_kept].n == n && w.kept[w.last_kept].ph == ph) {
    e = &w.kept[w.last_kept];
  } else {
    for (std::size_t i = 0; i < w.kept.size(); ++i)
      if (w.kept[i].n == n && w.kept[i].ph == ph) {
        e = &w.kept[i];
        w.last_kept = i;
        break;
      }
  }
  if (e == nullptr) {
    w.kept.emplace_back();
    w.last_kept = w.kept.size() - 1;
    e = &w.kept.back();
    e->n = n;
    e->ph = ph;
  } else if (rows_fit(*e, n, ph, count, nat, off, want, nsym, cycle, generation, objects)) {
    return *e;
  }
  sort_atoms(*e, n, count, nat, off, want, nullptr, group, nsym);
  e->cycle = cycle, e->generation = generation, e->objects = objects;
  return *e;
}

// The rows of this call: those found last when they fit, else as
// find_atom_rows makes or finds them.
template <class Real>
[[gnu::always_inline]] inline Atom_Rows& atom_rows(Work<Real>& w, int n, int ph, int count, int nat, int off,
                                                   bool want, const Shifted_Positions* sp, int nsym) {
  if (sp == nullptr && w.last_kept < w.kept.size() && keeping_rows.load(std::memory_order_acquire)) {
    Atom_Rows& e = w.kept[w.last_kept];
    if (rows_fit(e, n, ph, count, nat, off, want, nsym, tables::Job_Controls.Current_Cycle,
                 rows_generation.load(std::memory_order_acquire), reinterpret_cast<const void*>(Object_Form_Factor)))
      return e;
  }
  return find_atom_rows(w, n, ph, count, nat, off, want, sp, nsym);
}

// Whether h holds integral indices below 10^6 (NaN does not), then in hi.
inline bool integral_indices(const float h[3], std::int32_t hi[3]) {
  const bool small = (std::fabs(h[0]) < 1.0e6f) & (std::fabs(h[1]) < 1.0e6f) & (std::fabs(h[2]) < 1.0e6f);
  for (int i = 0; i < 3; ++i) hi[i] = small ? static_cast<std::int32_t>(h[i]) : 0;
  return small & (float(hi[0]) == h[0]) & (float(hi[1]) == h[1]) & (float(hi[2]) == h[2]);
}

// The operator images of integral indices h (|h| < 2^20): h' = h R and
// h.t modulo one turn in fixed point, from the rows' integer operators.
[[gnu::always_inline]] inline void integer_images(const Atom_Rows& rw, int nsym, const std::int32_t h[3],
                                                  std::int32_t* ih1, std::int32_t* ih2, std::int32_t* ih3,
                                                  std::uint32_t* tfix) {
  using lanes::v8u;
  // In unsigned lanes: the products wrap instead of overflowing.
  const v8u u0 = (v8u){} + static_cast<std::uint32_t>(h[0]), u1 = (v8u){} + static_cast<std::uint32_t>(h[1]),
            u2 = (v8u){} + static_cast<std::uint32_t>(h[2]);
  const auto no = static_cast<std::size_t>(rw.ops_stride);
  const std::int32_t* R = rw.R.data();
  const std::uint32_t* T = rw.T.data();
  // One image (three planes from p, the given sums) at a time, loaded
  // straight into registers.
  auto image = [&](const void* p0, const void* p1, const void* p2, void* out) __attribute__((always_inline)) {
    v8u a, b, c;
    std::memcpy(&a, p0, sizeof a);
    std::memcpy(&b, p1, sizeof b);
    std::memcpy(&c, p2, sizeof c);
    const v8u v = u0 * a + u1 * b + u2 * c;
    std::memcpy(out, &v, sizeof v);
  };
  for (int o = 0; o < nsym; o += 8) {
    const auto oo = static_cast<std::size_t>(o);
    image(R + oo, R + no + oo, R + 2 * no + oo, ih1 + o);
    image(R + 3 * no + oo, R + 4 * no + oo, R + 5 * no + oo, ih2 + o);
    image(R + 6 * no + oo, R + 7 * no + oo, R + 8 * no + oo, ih3 + o);
    image(T + oo, T + no + oo, T + 2 * no + oo, tfix + o);
  }
}

// The block sums of the rows for the reflection of integral indices h.
template <class Real>
void sum_ordinary_atoms(Work<Real>& w, int nsym, int rows, bool acentric, bool want, const std::int32_t h[3]) {
  w.size_fast(nsym, rows);
  integer_images(*w.rw, nsym, h, w.ih1.data(), w.ih2.data(), w.ih3.data(), w.tfix.data());
  Block_Args a{nsym,         (rows + 7) / 8,  w.ih1.data(),  w.ih2.data(),  w.ih3.data(),
               w.tfix.data(), w.hp1.data(),    w.hp2.data(),  w.hp3.data(),  w.rw->X.data(),
               w.rw->Y.data(),    w.rw->Z.data(),      w.fAc.data(),  w.fBs.data(),  {}};
  for (int i = 0; i < 6; ++i) a.Q[i] = w.fQ[i].data();
  has_avx2 ? block_sums_avx2(a, acentric, want) : block_sums_base(a, acentric, want);
}

// S1, S3, T1, T3 of the rows, in eight partial sums.
[[gnu::always_inline]] inline void combine_rows_body(const Atom_Rows& rw, const float* tiso, const float* fs,
                                                     const float* gs, const float* Ac, const float* Bs,
                                                     float out[4]) {
  const int rows = rw.rows;
  const Row_Args a{rows, rw.n_others == 0, rw.row_j.data(), rw.row_atom.data(), rw.row_occ.data(), tiso, fs, gs, Ac, Bs};
  combine_body(a, out);
}
[[gnu::target("avx2")]] void combine_avx2(const Atom_Rows& rw, const float* tiso, const float* fs, const float* gs,
                                          const float* Ac, const float* Bs, float out[4]) {
  combine_rows_body(rw, tiso, fs, gs, Ac, Bs, out);
}
void combine_base(const Atom_Rows& rw, const float* tiso, const float* fs, const float* gs, const float* Ac,
                  const float* Bs, float out[4]) {
  combine_rows_body(rw, tiso, fs, gs, Ac, Bs, out);
}

void combine_rows(const Work<float>& w, float out[4]) {
  const float* tiso = w.e8.data() + w.atom_e8;
  has_avx2 ? combine_avx2(*w.rw, tiso, w.fs.data(), w.gs.data(), w.fAc.data(), w.fBs.data(), out)
           : combine_base(*w.rw, tiso, w.fs.data(), w.gs.data(), w.fAc.data(), w.fBs.data(), out);
}

// The species' factors f(s) (gs holds f'') of the rows from their
// Gaussians e, eight at a time, lane by lane in the order of the general
// path; fs[0] = 1 for an atom without a species.
[[gnu::always_inline]] inline void species_factors(Atom_Rows& rw, const float* e, float s2, bool electrons) {
  float* fs = rw.fs.data();
  fs[0] = 1;
  const int nc = rw.count;
  const float* q = rw.species.data();
  constexpr std::size_t P = Species_Plane;
  for (int j = 0; j < nc; j += 8, q += 8) {
    using lanes::v8f;
    const float* x = e + j;
    v8f x0, x1, x2, x3, a0, a1, a2, a3, c, d;
    std::memcpy(&x0, x, sizeof x0);
    std::memcpy(&x1, x + nc, sizeof x1);
    std::memcpy(&x2, x + 2 * nc, sizeof x2);
    std::memcpy(&x3, x + 3 * nc, sizeof x3);
    std::memcpy(&a0, q, sizeof a0);
    std::memcpy(&a1, q + P, sizeof a1);
    std::memcpy(&a2, q + 2 * P, sizeof a2);
    std::memcpy(&a3, q + 3 * P, sizeof a3);
    std::memcpy(&c, q + 4 * P, sizeof c);
    std::memcpy(&d, q + 5 * P, sizeof d);
    v8f fx = a0 * x0 + a1 * x1 + a2 * x2 + a3 * x3 + c + d;
    if (electrons) {
      v8f z;
      std::memcpy(&z, q + 6 * P, sizeof z);
      fx = 0.023934f * (z - fx) / s2;
    }
    std::memcpy(fs + 1 + j, &fx, sizeof fx);
  }
}

// What both short paths start a reflection with, from the prepared rows
// into their room: the operator images, the Gaussians and the species'
// factors.
[[gnu::always_inline]] inline void lean_start(Atom_Rows& rw, const std::int32_t h[3], float s2, bool electrons) {
  const int no = rw.ops_stride;
  std::int32_t* ih = rw.ih.data();
  integer_images(rw, rw.nsym, h, ih, ih + no, ih + 2 * no, rw.tfix.data());
  exp_neg_body(rw.gauss_b.data(), rw.e.data(), rw.n_gauss, s2);
  species_factors(rw, rw.e.data(), s2, electrons);
}

// A reflection whose atoms are all rows, without derivatives: the block sums
// and S1, S3, T1, T3, with the same values as the general path.
[[gnu::always_inline]] inline void lean_body(Atom_Rows& rw, const std::int32_t h[3], float s2, bool acentric,
                                             bool electrons, float out[4]) {
  lean_start(rw, h, s2, electrons);
  const int nsym = rw.nsym;
  const int no = rw.ops_stride;
  const std::int32_t* ih = rw.ih.data();
  const float* e = rw.e.data();
  const float* fs = rw.fs.data();
  const float* gs = rw.gs.data();
  const Block_Args b{nsym,        (rw.rows + 7) / 8, ih,          ih + no,     ih + 2 * no,   rw.tfix.data(),
                     nullptr,     nullptr,           nullptr,     rw.X.data(), rw.Y.data(),   rw.Z.data(),
                     rw.Ac.data(), rw.Bs.data(),     {}};
  acentric ? block_sums<true, false>(b) : block_sums<false, false>(b);
  combine_rows_body(rw, e + rw.atom_b, fs, gs, rw.Ac.data(), rw.Bs.data(), out);
}
[[gnu::target("avx2")]] void lean_avx2(Atom_Rows& rw, const std::int32_t h[3], float s2, bool acentric,
                                       bool electrons, float out[4]) {
  lean_body(rw, h, s2, acentric, electrons, out);
}
void lean_base(Atom_Rows& rw, const std::int32_t h[3], float s2, bool acentric, bool electrons, float out[4]) {
  lean_body(rw, h, s2, acentric, electrons, out);
}

// The same with derivatives: the images also as reals and the block sums
// with the position sums Q, left in the rows' room for the kernel's per-row
// sums and derivatives.
[[gnu::always_inline]] inline void lean_derivatives_body(Atom_Rows& rw, const std::int32_t h[3], float s2,
                                                         bool acentric, bool electrons) {
  lean_start(rw, h, s2, electrons);
  const int nsym = rw.nsym;
  const int no = rw.ops_stride;
  const std::int32_t* ih = rw.ih.data();
  float* hf = rw.hf.data();
  for (int k = 0; k < 3 * no; ++k) hf[k] = static_cast<float>(ih[k]);
  const auto na = rw.Ac.size();
  float* Q = rw.Q.data();
  const Block_Args b{nsym,         (rw.rows + 7) / 8, ih,          ih + no,     ih + 2 * no,
                     rw.tfix.data(), hf,              hf + no,     hf + 2 * no, rw.X.data(),
                     rw.Y.data(),  rw.Z.data(),       rw.Ac.data(), rw.Bs.data(),
                     {Q, Q + na, Q + 2 * na, Q + 3 * na, Q + 4 * na, Q + 5 * na}};
  acentric ? block_sums<true, true>(b) : block_sums<false, true>(b);
}
[[gnu::target("avx2")]] void lean_derivatives_avx2(Atom_Rows& rw, const std::int32_t h[3], float s2, bool acentric,
                                                   bool electrons) {
  lean_derivatives_body(rw, h, s2, acentric, electrons);
}
void lean_derivatives_base(Atom_Rows& rw, const std::int32_t h[3], float s2, bool acentric, bool electrons) {
  lean_derivatives_body(rw, h, s2, acentric, electrons);
}

// One reflection as the kernel takes it: pattern n, reflection r, phase ph,
// its first nsym operators, its nat atoms off+1..off+nat, cen the centric
// factor, h the indices, s2 = (sin theta / lambda)^2; `store` writes ASFA,
// BSFA and FHASEN; sp, when not null, gives the positions.
template <class Real>
struct Reflection_Input {
  int n = 0, r = 0, ph = 0, nsym = 0, nat = 0, off = 0, cen = 0;
  const Real* h = nullptr;
  Real s2 = 0;
  bool store = false;
  const Shifted_Positions* sp = nullptr;
};

// The eight partial sums of a reflection (S real parts, T imaginary ones)
// and A + iB of one asymmetric unit.
template <class Real>
struct Reflection_Sums {
  Real S1 = 0, S2 = 0, S3 = 0, S4 = 0, T1 = 0, T2 = 0, T3 = 0, T4 = 0;
  Real A = 0, B = 0;
};

// The sums of one reflection closed: A = S1 - S2 - S3 - S4 and B = T1 - T2 +
// T3 + T4 (for Irf 3 and -4 with the fixed part kept in ASFA, BSFA added,
// to S1 and T1 too; else stored there when `store`), the phase angle, F2
// and the cell's A and B.
template <class Real>
[[gnu::always_inline]] inline void close_reflection(const Reflection_Input<Real>& in, Reflection_Sums<Real>& q,
                                                    Real& F2, Real& A_out, Real& B_out) {
  const int n = in.n, r = in.r, ph = in.ph;
  const bool store = in.store;
  const Real s2 = in.s2;
  Real &S1 = q.S1, &T1 = q.T1, &A = q.A, &B = q.B;
  const Real S2 = q.S2, S3 = q.S3, S4 = q.S4, T2 = q.T2, T3 = q.T3, T4 = q.T4;
  const auto& pp = tables::Phase_Pattern_Tables(ph, n);
  const auto& pat = tables::Pattern_Tables(n);
  const auto& jc = tables::Job_Controls;
  auto& ra = dimensions::Refinement_Arrays;
  const auto& sym = tables::Phase_Symmetry_Tables(ph);
  const Real M = static_cast<Real>(sym.Multiplicity_Real);
  const Real M2 = static_cast<Real>(sym.Multiplicity_Int);
  const bool fixed_part = pp.Irf == 3 || pp.Irf == -4;
  const bool single_crystal = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  constexpr Real two_pi = sizeof(Real) == 8 ? Real(6.283185307179586) : Real(6.2831855f);
  A = S1 - S2 - S3 - S4;
  B = T1 - T2 + T3 + T4;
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
    Real sn = std::fabs(Q) < Real(1e-5) ? Real(0) : B / std::sqrt(Q);
    sn = std::clamp(sn, Real(-1), Real(1));
    Real psi = std::fabs(Q) >= Real(1e-6) ? std::asin(sn) : Real(0);
    if (A < 0) psi = Real(3.14159265358979) - psi;
    if (psi < 0) psi += two_pi;
    ra.FHASEN(r, n) = float(psi);
  }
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
}

// The work tables of this thread.
template <class Real>
Work<Real>& work() {
  static thread_local Work<Real> w;
  return w;
}

// What the kernel reads of one call besides the atoms: the input with nsym
// and nat held to the phase's operators and the atom tables, the phase,
// whether derivatives are wanted, and the species and radiation.
template <class Real>
struct Reflection_Setup {
  Reflection_Input<Real> in;
  const tables::Phase_Entry& phase;
  Real M2;  // Symmetry_Multiplier_Squared of the phase
  bool acentric, want, electrons, single_crystal;
  int count;  // species of the pattern
};

template <class Real>
[[gnu::always_inline]] inline Reflection_Setup<Real> set_up_reflection(const Reflection_Input<Real>& given) {
  const auto& phase = tables::Phase_Tables(given.ph);
  const auto& pp = tables::Phase_Pattern_Tables(given.ph, given.n);
  const auto& jc = tables::Job_Controls;
  Reflection_Input<Real> in = given;
  in.nsym = std::clamp(in.nsym, 0, static_cast<int>(phase.Space_Group.Ops.size()));
  in.nat = std::clamp(in.nat, 0, tables::Max_Atoms - std::max(in.off, 0));
  const bool want = jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) < 2 && !phase.Fixed_Structure &&
                    in.nat > 0 && in.s2 > 0;
  return {in,
          phase,
          static_cast<Real>(tables::Phase_Symmetry_Tables(given.ph).Multiplicity_Int),
          in.cen == 1,
          want,
          std::abs(pp.Jtyp) == 4,
          std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2,
          std::min(Scattering_Tables.Species_Count[static_cast<std::size_t>(in.n)], Max_Species)};
}

// The weights c_P of dF2u = sum over the eight sums P of c_P dP, the cross
// terms included.
template <class Real>
struct Sum_Weights {
  Real cS1, cS2, cS3, cS4, cT1, cT2, cT3, cT4;
};

template <class Real>
[[gnu::always_inline]] inline Sum_Weights<Real> sum_weights(const Reflection_Sums<Real>& q, bool single_crystal) {
  Sum_Weights<Real> c;
  if (single_crystal) {
    c.cS1 = 2 * q.A, c.cS2 = -2 * q.A, c.cS3 = -2 * q.A, c.cS4 = -2 * q.A;
    c.cT1 = 2 * q.B, c.cT2 = -2 * q.B, c.cT3 = 2 * q.B, c.cT4 = 2 * q.B;
  } else {
    c.cS1 = 2 * (q.S1 - q.S4), c.cS2 = 2 * (q.S2 + q.S3), c.cS3 = 2 * (q.S3 + q.S2), c.cS4 = 2 * (q.S4 - q.S1);
    c.cT1 = 2 * (q.T1 + q.T4), c.cT2 = 2 * (q.T2 - q.T3), c.cT3 = 2 * (q.T3 - q.T2), c.cT4 = 2 * (q.T4 + q.T1);
  }
  return c;
}

// The ordinary atoms alone, with derivatives: the sums of every row in atom
// order, then its position, Biso and occupancy derivatives, as the general
// path forms them for an atom of fo = 1 (whose imaginary sums are 0).
template <class Sink>
[[gnu::always_inline]] inline void lean_derivative_reflection(const Reflection_Setup<float>& rs, Atom_Rows& sorted,
                                                              const std::int32_t hi[3], float& F2, float& A_out,
                                                              float& B_out, Sink&& add) {
  const float s2 = rs.in.s2, M2 = rs.M2;
  constexpr float two_pi = 6.2831855f;
  const int rows = sorted.rows;
  has_avx2 ? lean_derivatives_avx2(sorted, hi, s2, rs.acentric, rs.electrons)
           : lean_derivatives_base(sorted, hi, s2, rs.acentric, rs.electrons);
  const float* tiso = sorted.e.data() + sorted.atom_b;
  const float* fs = sorted.fs.data();
  const float* gs = sorted.gs.data();
  const float* Ac = sorted.Ac.data();
  const float* Bs = sorted.Bs.data();
  Reflection_Sums<float> q;
  for (int k = 0; k < rows; ++k) {
    const auto j = static_cast<std::size_t>(sorted.row_j[static_cast<std::size_t>(k)]);
    const float OT = sorted.row_occ[static_cast<std::size_t>(k)] * tiso[k];
    const float fOT = fs[j] * OT, gOT = gs[j] * OT;
    q.S1 += fOT * Ac[k];
    q.S3 += gOT * Bs[k];
    q.T1 += gOT * Ac[k];
    q.T3 += fOT * Bs[k];
  }
  close_reflection(rs.in, q, F2, A_out, B_out);
  const Sum_Weights<float> c = sum_weights(q, rs.single_crystal);
  const auto na = sorted.Ac.size();
  const float* Q = sorted.Q.data();
  for (int k = 0; k < rows; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const int* L = &sorted.row_L[5 * kk];
    const float* m = &sorted.row_m[5 * kk];
    const auto j = static_cast<std::size_t>(sorted.row_j[kk]);
    const float f = fs[j], g = gs[j], Occ = sorted.row_occ[kk], Tiso = tiso[k];
    const float OT = Occ * Tiso;
    const float fOT = f * OT, gOT = g * OT;
    const float wAc = c.cS1 * fOT + c.cT1 * gOT, wBs = c.cS3 * gOT + c.cT3 * fOT;
    for (int i = 0; i < 3; ++i)
      if (L[i] != 0)
        add(L[i], m[i], M2 * (two_pi * (-wAc * Q[static_cast<std::size_t>(i) * na + kk] +
                                        wBs * Q[static_cast<std::size_t>(3 + i) * na + kk])));
    const float E = f * (c.cS1 * Ac[k] + c.cT3 * Bs[k]) + g * (c.cS3 * Bs[k] + c.cT1 * Ac[k]);
    if (L[3] != 0) add(L[3], m[3], M2 * (-s2 * Occ * Tiso * E));
    if (L[4] != 0) add(L[4], m[4], M2 * (Tiso * E));
  }
}

// Per operator: h' = h R, h.t and, when `betas`, the six beta products
// (cross terms doubled).
template <class Real>
[[gnu::always_inline]] inline void operator_images(Work<Real>& w, const tables::Phase_Entry& phase, int nsym,
                                                   const Real h[3], bool betas) {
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
}

// The scattering factors f (X-rays, neutrons or electrons) and g of every
// species of the pattern at s2 in w.fs, w.gs; species 0 (an atom without
// one) gets f = 1, g = 0.
template <class Real>
[[gnu::always_inline]] inline void species_scattering(Work<Real>& w, const Reflection_Setup<Real>& rs) {
  const int n = rs.in.n, count = rs.count;
  const Real s2 = rs.in.s2;
  const auto& pat = tables::Pattern_Tables(n);
  w.fs[0] = 1;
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
        const float* x = &w.e8[static_cast<std::size_t>(j - 1)];
        const auto c = static_cast<std::size_t>(count);
        fx = q[1] * x[0] + q[3] * x[c] + q[5] * x[2 * c] + q[7] * x[3 * c] + q[9] + e.Real1;
      } else {
        fx = Real(q[1]) * std::exp(-Real(q[2]) * s2) + Real(q[3]) * std::exp(-Real(q[4]) * s2) +
             Real(q[5]) * std::exp(-Real(q[6]) * s2) + Real(q[7]) * std::exp(-Real(q[8]) * s2) + Real(q[9]) +
             Real(e.Real1);
      }
      f = rs.electrons ? Real(0.023934) * (Real(q[11]) - fx) / s2 : fx;
    }
    w.fs[static_cast<std::size_t>(j)] = f;
    w.gs[static_cast<std::size_t>(j)] = Real(e.Real2);
  }
}

// An atom's phases over its operators o1..o2, reduced to one turn in
// double, their sines and cosines, and its anisotropic factors (1 without
// betas) in w.u, w.s, w.c, w.t.
template <class Real>
[[gnu::always_inline]] inline void atom_phases(Work<Real>& w, int o1, int o2, const float xyz[3], const Real b[6]) {
  const Real x = Real(xyz[0]), y = Real(xyz[1]), z = Real(xyz[2]);
  const bool aniso = b[0] != 0 || b[1] != 0 || b[2] != 0 || b[3] != 0 || b[4] != 0 || b[5] != 0;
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
}

// The operator sums of an atom of fo = 1 over o1..o2 into aw (Ac, Bs and
// the position and beta sums it wants; the imaginary sums stay 0).
template <class Real>
[[gnu::always_inline]] inline void plain_atom_sums(Work<Real>& w, Atom_Work<Real>& aw, int o1, int o2, bool acentric,
                                                   Real& Ac, Real& Bs) {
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
}

// The operator sums of an object atom (species j, atom k of the tables,
// SASH or another object) over o1..o2, with its form factor fr + i fi per
// operator, into aw and, when its object slots are refined, the object
// sums of w (row aw.object_at, counted in n_objects).
template <class Real>
void object_atom_sums(Work<Real>& w, Atom_Work<Real>& aw, const Reflection_Setup<Real>& rs,
                      const tables::Atom_Entry& atom, int j, int k, int o1, int o2, int& n_objects, Real sums[4]) {
  const bool acentric = rs.acentric;
  Real Ac = 0, Aci = 0, Bs = 0, Bsi = 0;
  if (aw.obj) {
    if (w.object.size() <= static_cast<std::size_t>(n_objects))
      w.object.resize(static_cast<std::size_t>(n_objects) + 1);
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
    Object_Form_Factor(sash, rs.in.n, rs.in.ph, j, k, float(rs.in.s2), hpf, fr, fi, dfr, dfi);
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
  sums[0] = Ac, sums[1] = Aci, sums[2] = Bs, sums[3] = Bsi;
}

// Atom a of the phase (0-based): its factors and what is refined in aw,
// its operator sums (from the rows when `row` is one, else over its
// operators), added into the eight sums q.
template <class Real>
[[gnu::always_inline]] inline void add_atom(Work<Real>& w, const Reflection_Setup<Real>& rs, int a, int row,
                                            int& n_objects, Reflection_Sums<Real>& q) {
  const Reflection_Input<Real>& in = rs.in;
  const int nsym = in.nsym, count = rs.count;
  const bool want = rs.want;
  const Shifted_Positions* sp = in.sp;
  const int k = in.off + a + 1;
  const auto& atom = tables::Atom_Tables(k);
  auto& aw = w.atoms[static_cast<std::size_t>(a)];
  const auto& P = atom.Value;
  const int j = Scattering_Tables.Atom_Species(k, in.n);
  const Real f = j >= 1 && j <= count ? w.fs[static_cast<std::size_t>(j)] : Real(1);
  const Real g = j >= 1 && j <= count ? w.gs[static_cast<std::size_t>(j)] : Real(0);
  Real Tiso;
  if constexpr (sizeof(Real) == 4) {
    Tiso = w.e8[w.atom_e8 + static_cast<std::size_t>(a)];
  } else {
    Tiso = std::exp(-Real(P[4]) * in.s2);
  }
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
  // Over a range of operators the sums are not the group's: nothing held.
  aw.held = aw.pos && any_refined(atom, 1, 3) && (atom.In == 0 || atom.Fin == 0)
                ? held_axes(k, xyz, rs.phase.Space_Group)
                : 0u;
  const Real b[6] = {Real(P[13]), Real(P[14]), Real(P[15]), Real(P[16]), Real(P[17]), Real(P[18])};
  if (row >= 0) o2 = o1 - 1;  // summed already
  atom_phases(w, o1, o2, xyz, b);
  Real Ac = 0, Aci = 0, Bs = 0, Bsi = 0;
  if (aw.pos)
    for (auto& s : aw.Qp) std::fill(std::begin(s), std::end(s), Real(0));
  if (aw.beta)
    for (auto& s : aw.Qb) std::fill(std::begin(s), std::end(s), Real(0));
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
    plain_atom_sums(w, aw, o1, o2, rs.acentric, Ac, Bs);
  } else {
    Real sums[4];
    object_atom_sums(w, aw, rs, atom, j, k, o1, o2, n_objects, sums);
    Ac = sums[0], Aci = sums[1], Bs = sums[2], Bsi = sums[3];
  }
  aw.Ac = Ac;
  aw.Aci = Aci;
  aw.Bs = Bs;
  aw.Bsi = Bsi;
  const Real OT = aw.Occ * aw.Tiso;
  aw.fOT = aw.f * OT;
  aw.gOT = aw.g * OT;
  q.S1 += aw.fOT * Ac;
  q.S2 += aw.fOT * Bsi;
  q.S3 += aw.gOT * Bs;
  q.S4 += aw.gOT * Aci;
  q.T1 += aw.gOT * Ac;
  q.T2 += aw.gOT * Bsi;
  q.T3 += aw.fOT * Bs;
  q.T4 += aw.fOT * Aci;
}

// m dF2/dslot of every refined slot of every atom through `add`, from the
// atoms' sums in w and the weights c; a moved position's coordinates
// without a parameter go to the sink of the shifted positions.
template <class Real, class Sink>
[[gnu::always_inline]] inline void atom_derivatives(const Work<Real>& w, const Reflection_Setup<Real>& rs,
                                                    const Sum_Weights<Real>& c, Sink&& add) {
  const Reflection_Input<Real>& in = rs.in;
  const Shifted_Positions* sp = in.sp;
  const Real M2 = rs.M2, s2 = in.s2;
  constexpr Real two_pi = sizeof(Real) == 8 ? Real(6.283185307179586) : Real(6.2831855f);
  for (int a = 0; a < in.nat; ++a) {
    const int k = in.off + a + 1;
    const auto& atom = tables::Atom_Tables(k);
    const auto& aw = w.atoms[static_cast<std::size_t>(a)];
    const Real wAc = c.cS1 * aw.fOT + c.cT1 * aw.gOT;
    const Real wBsi = c.cS2 * aw.fOT + c.cT2 * aw.gOT;
    const Real wBs = c.cS3 * aw.gOT + c.cT3 * aw.fOT;
    const Real wAci = c.cS4 * aw.gOT + c.cT4 * aw.fOT;
    auto slot = [&](int i, Real d) {
      add(atom.Number[static_cast<std::size_t>(i)], atom.Code[static_cast<std::size_t>(i)], M2 * d);
    };
    if (aw.pos)
      for (int i = 0; i < 3; ++i) {
        const Real d = two_pi * (-wAc * aw.Qp[0][i] - wAci * aw.Qp[1][i] + wBs * aw.Qp[2][i] + wBsi * aw.Qp[3][i]);
        if (atom.Number[static_cast<std::size_t>(i + 1)] != 0) {
          if ((aw.held >> i & 1u) == 0) slot(i + 1, d);
        } else if (sp != nullptr && sp->moved[a] != 0)
          sp->sink(sp->context, a, i, double(M2 * d));
      }
    // Through OT = Occ Tiso: dF2u/dOT = f Xf + g Xg.
    const Real E = aw.f * (c.cS1 * aw.Ac + c.cS2 * aw.Bsi + c.cT3 * aw.Bs + c.cT4 * aw.Aci) +
                   aw.g * (c.cS4 * aw.Aci + c.cS3 * aw.Bs + c.cT1 * aw.Ac + c.cT2 * aw.Bsi);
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

// F2, A + iB and (through `add`) the derivatives of one reflection. In
// single precision the atoms are first sorted into the ordinary ones (whose
// operator sums are made in blocks for integral indices) and the others;
// with only ordinary atoms and no derivatives the images h' are wanted only
// as integers: the lean path, which closes the sums at once.
template <class Real, class Sink>
void kernel(const Reflection_Input<Real>& given, Real& F2, Real& A_out, Real& B_out, Sink&& add) {
  Work<Real>& w = work<Real>();
  const Reflection_Setup<Real> rs = set_up_reflection(given);
  const Reflection_Input<Real>& in = rs.in;
  const int nsym = in.nsym, nat = in.nat;
  const Real s2 = in.s2;
  Reflection_Sums<Real> q;
  bool fast = false;
  int rows = 0, n_others = nat;
  std::int32_t hi[3] = {0, 0, 0};
  if constexpr (sizeof(Real) == 4) {
    if (s2 > 0) {
      Atom_Rows& sorted = atom_rows(w, in.n, in.ph, rs.count, nat, in.off, rs.want, in.sp, nsym);
      w.rw = &sorted;
      rows = sorted.rows;
      n_others = sorted.n_others;
      w.atom_e8 = sorted.atom_b;
      fast = integral_indices(in.h, hi) && rows > 0;
      if (fast && sorted.lean) {
        float sums[4];
        has_avx2 ? lean_avx2(sorted, hi, s2, rs.acentric, rs.electrons, sums)
                 : lean_base(sorted, hi, s2, rs.acentric, rs.electrons, sums);
        q.S1 = sums[0], q.S3 = sums[1], q.T1 = sums[2], q.T3 = sums[3];
        close_reflection(in, q, F2, A_out, B_out);
        return;
      }
      if (fast && rs.want && sorted.lean_derivatives) {
        lean_derivative_reflection(rs, sorted, hi, F2, A_out, B_out, add);
        return;
      }
    }
  }
  w.size(nsym, nat);
  if (s2 > 0) {
    if constexpr (sizeof(Real) == 4) exp_neg(w.rw->gauss_b.data(), w.e8.data(), w.rw->n_gauss, s2);
    // The beta products are wanted where an atom other than the rows may
    // read them.
    operator_images(w, rs.phase, nsym, in.h, n_others > 0);
    if constexpr (sizeof(Real) == 4) {
      if (fast) sum_ordinary_atoms(w, nsym, rows, rs.acentric, rs.want, hi);
    }
    species_scattering(w, rs);
    int n_objects = 0;
    const bool others_only = fast && !rs.want;
    if (others_only) {
      // The ordinary atoms without derivatives: only their cosine and sine
      // sums count; then the other atoms.
      if constexpr (sizeof(Real) == 4) {
        float sums[4];
        combine_rows(w, sums);
        q.S1 = sums[0], q.S3 = sums[1], q.T1 = sums[2], q.T3 = sums[3];
      }
    }
    for (int i = 0; i < nat; ++i) {
      const int a = others_only ? (i < n_others ? w.rw->others[static_cast<std::size_t>(i)] : nat) : i;
      if (a == nat) break;
      const int row = fast ? w.rw->fast_at[static_cast<std::size_t>(a)] : -1;
      add_atom(w, rs, a, row, n_objects, q);
    }
  }
  close_reflection(in, q, F2, A_out, B_out);
  if (!rs.want) return;
  atom_derivatives(w, rs, sum_weights(q, rs.single_crystal), add);
}

// Calc_SF_Jbt0 straight from the kept rows found last, when they were made
// for this call without derivatives and it takes the lean path; false
// (nothing done) otherwise. The same values as the kernel.
bool lean_reflection(const Reflection_Input<float>& in, float& F2) {
  Work<float>& w = work<float>();
  const int n = in.n, ph = in.ph;
  const float s2 = in.s2;
  if (!(s2 > 0) || w.last_kept >= w.kept.size() || !keeping_rows.load(std::memory_order_acquire)) return false;
  Atom_Rows& e = w.kept[w.last_kept];
  if (!e.lean) return false;
  const auto& jc = tables::Job_Controls;
  const auto& phase = tables::Phase_Tables(ph);
  // Derivatives wanted: not this path (the rows made without them do not fit).
  if (jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) < 2 && !phase.Fixed_Structure) return false;
  if (!rows_fit(e, n, ph, std::min(Scattering_Tables.Species_Count[static_cast<std::size_t>(n)], Max_Species),
                std::clamp(in.nat, 0, tables::Max_Atoms - std::max(in.off, 0)), in.off, false,
                std::clamp(in.nsym, 0, static_cast<int>(phase.Space_Group.Ops.size())), jc.Current_Cycle,
                rows_generation.load(std::memory_order_acquire), reinterpret_cast<const void*>(Object_Form_Factor)))
    return false;
  std::int32_t hi[3];
  if (!integral_indices(in.h, hi)) return false;
  const bool electrons = std::abs(tables::Phase_Pattern_Tables(ph, n).Jtyp) == 4;
  float sums[4];
  has_avx2 ? lean_avx2(e, hi, s2, in.cen == 1, electrons, sums) : lean_base(e, hi, s2, in.cen == 1, electrons, sums);
  Reflection_Sums<float> q;
  q.S1 = sums[0], q.S3 = sums[1], q.T1 = sums[2], q.T3 = sums[3];
  float A_out, B_out;
  close_reflection(in, q, F2, A_out, B_out);
  return true;
}

}  // namespace

void Keep_Nuclear_Atoms(bool on) {
  if (on) rows_generation.fetch_add(1, std::memory_order_acq_rel);
  keeping_rows.store(on, std::memory_order_release);
}

void Clear_Nuclear_Prepared() { rows_generation.fetch_add(1, std::memory_order_acq_rel); }

bool Use_AVX2_Kernel(bool on) {
  has_avx2 = on && runtime::Cpu_Has_AVX2();
  return has_avx2;
}

void Calc_SF_Jbt0(const Nuclear_Reflection& x, float& F2) {
  const Reflection_Input<float> in{x.n, x.r, x.p, x.nsym, x.nat, x.off, x.cen, x.h, x.s2, true, nullptr};
  if (lean_reflection(in, F2)) return;
  float A = 0, B = 0;
  kernel<float>(in, F2, A, B, [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
}

void Calc_SF_Jbt0_Shifted(const Shifted_Positions& positions, const Nuclear_Reflection& x, float& F2) {
  float A = 0, B = 0;
  kernel<float>({x.n, x.r, x.p, x.nsym, x.nat, x.off, x.cen, x.h, x.s2, true, &positions}, F2, A, B,
                [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
}

void Calc_SF_Jbt0_Double_Shifted(const Shifted_Positions& positions, const Nuclear_Reflection_Double& x, double& F2,
                                 std::vector<double>& deriv) {
  double A = 0, B = 0;
  const Reflection_Input<double> in{x.n, x.r, x.p, x.nsym, x.nat, x.off, x.cen, x.h, x.s2, false, &positions};
  kernel<double>(in, F2, A, B, [&](int L, float m, double d) {
    if (L > 0 && static_cast<std::size_t>(L) < deriv.size()) deriv[static_cast<std::size_t>(L)] += double(m) * d;
  });
}

void Calc_SF_Jbt0_Double(const Nuclear_Reflection_Double& x, double& F2, double& A, double& B,
                         std::vector<double>& deriv) {
  const Reflection_Input<double> in{x.n, x.r, x.p, x.nsym, x.nat, x.off, x.cen, x.h, x.s2, false, nullptr};
  kernel<double>(in, F2, A, B, [&](int L, float m, double d) {
    if (L > 0 && static_cast<std::size_t>(L) < deriv.size()) deriv[static_cast<std::size_t>(L)] += double(m) * d;
  });
}

unsigned Site_Held_Axes(const float xyz[3], const symmetry::SpaceGroup_Type& group) {
  if (group.Multiplicity < 1 || static_cast<std::size_t>(group.Multiplicity) != group.Ops.size()) return 0u;
  constexpr double tolerance = 1.0e-5;
  int sum[3][3] = {};  // the rotations of the site's operators, added
  for (const auto& op : group.Ops) {
    bool fixes = true;
    for (int i = 1; i <= 3 && fixes; ++i) {
      double v = double(op.Translation[static_cast<std::size_t>(i - 1)]) - double(xyz[i - 1]);
      for (int j = 1; j <= 3; ++j) v += double(op.Rotation(i, j)) * double(xyz[j - 1]);
      fixes = std::fabs(v - std::nearbyint(v)) <= tolerance;
    }
    if (!fixes) continue;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) sum[i - 1][j - 1] += op.Rotation(i, j);
  }
  unsigned held = 0;
  for (int j = 0; j < 3; ++j)
    if (sum[0][j] == 0 && sum[1][j] == 0 && sum[2][j] == 0) held |= 1u << j;
  return held;
}

}  // namespace qv::structure_factors
