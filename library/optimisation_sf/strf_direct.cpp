#include "library/optimisation_sf/strf_direct.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/math/lane_math.h"
#include "library/optimisation_sf/strf_data.h"
#include "library/optimisation_sf/strf_sums.h"

// The eight-lane values are returned only by always_inline helpers, so no
// call passes one in registers whose layout would differ between the builds.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qv::optimisation_sf {
namespace {

namespace lanes = math::lanes;
using lanes::v8f;
using lanes::v8u;
using v4f = float __attribute__((vector_size(16)));

constexpr double Two_Pi = 6.283185307179586;
constexpr std::string_view Misfit = "Structure-factor tables do not match the lists";
constexpr std::string_view Not_Set_Up = "Scattering data not set up for this atom list";

// One operator of the call: the rotated indices q = h R as integers (for the
// exact turns) and as reals, their six products q_n q_l (11 22 33 12 13 23)
// and h . t in fixed-point turns.
struct Op_Term {
  std::uint32_t q[3];
  std::uint32_t ht;
  float qf[3];
  float qq[6];
};

// What the sums read of an atom record (position, occupancy, Biso, thermal
// type, betas), as three 32-byte words of it: from the position, from the
// occupancy (to Biso), and the word that ends with the betas (from the
// thermal type). The last call's copy of them is compared in registers
// (two SSE halves in the base build).
using Key_Word = std::uint64_t __attribute__((vector_size(32)));
using atoms::Atom_Site_Type;
constexpr std::size_t Key_Words[3] = {offsetof(Atom_Site_Type, X), offsetof(Atom_Site_Type, Occ),
                                      offsetof(Atom_Site_Type, U) + sizeof(atoms::Tensor6) - 32};
static_assert(offsetof(Atom_Site_Type, X) + sizeof(atoms::Vector3) <= Key_Words[0] + 32);
static_assert(offsetof(Atom_Site_Type, Biso) + sizeof(float) <= Key_Words[1] + 32);
static_assert(offsetof(Atom_Site_Type, Thermal_Type) >= Key_Words[2]);
constexpr std::size_t Key_Size = 3 * 32;

// The bits in which atom a's words differ from the copy at `cached`, or-ed
// into one word.
[[gnu::always_inline]] inline Key_Word key_difference(const char* cached, const Atom_Site_Type& a) {
  const char* b = reinterpret_cast<const char*>(&a);
  Key_Word diff{};
  for (std::size_t w = 0; w < 3; ++w) {
    Key_Word x, y;
    std::memcpy(&x, cached + 32 * w, 32);
    std::memcpy(&y, b + Key_Words[w], 32);
    diff |= x ^ y;
  }
  return diff;
}
[[gnu::always_inline]] inline void copy_key(char* cached, const Atom_Site_Type& a) {
  const char* b = reinterpret_cast<const char*>(&a);
  for (std::size_t w = 0; w < 3; ++w) std::memcpy(cached + 32 * w, b + Key_Words[w], 32);
}
[[gnu::always_inline]] inline bool no_difference(Key_Word d) { return ((d[0] | d[1]) | (d[2] | d[3])) == 0; }

// The per-call working data, kept per thread so that a call allocates
// nothing once it has grown to the longest atom list and operator set met.
// Atom planes hold `cap8` lanes (the atom count rounded up to eight).
struct Scratch {
  int cap8 = 0;
  std::vector<std::uint32_t> x, y, z;  // positions in fixed-point turns, padding 0
  std::vector<float> betas;            // six planes, 0 unless "aniso"
  std::vector<unsigned char> aniso;    // per eight atoms: some atom is "aniso"
  std::vector<float> c, s;             // operator sums
  std::vector<float> p, q;             // three planes: sum T sin q_n, sum T cos q_n
  std::vector<float> u, v;             // six planes: sum T cos q_n q_l, sum T sin q_n q_l
  std::vector<float> ff, w, e, g;      // per atom: real factor, occ exp(-B s2), exp(-B s2), imaginary factor
  std::vector<float> biso, occ;        // per atom, padding 0
  std::vector<float> f0;               // per species: f0, or the Mott-Bethe factor for electrons
  std::vector<float> ex;               // per species four exponentials, padded to eight
  std::vector<Op_Term> ops;

  // What the last calls converted, to convert only what changed: per atom
  // its raw fields (cached_atoms of them) and whether it is "aniso"; per
  // operator its translation's bits and the turns of it.
  std::vector<char> atom_keys;         // per atom its Key_Size bytes
  std::vector<unsigned char> atom_aniso;
  int cached_atoms = -1;
  // The atom count whose padding lanes of ff and g were last cleared (the
  // stages write those planes for the atoms alone).
  int padded_atoms = -1;
  bool species_outside = false;  // the last direct call met a species index outside 1..n_species
  std::vector<std::array<std::uint32_t, 3>> op_t;
  std::vector<std::array<std::uint32_t, 3>> op_turns;
  int cached_ops = 0;

  [[gnu::always_inline]] void grow(int n_at, int n_op, int n_species) {
    if (n_at > cap8 || ops.size() < static_cast<std::size_t>(n_op) || f0.size() < static_cast<std::size_t>(n_species))
      grow_to(n_at, n_op, n_species);
  }
  [[gnu::noinline]] void grow_to(int n_at, int n_op, int n_species) {
    const int n8 = (n_at + 7) / 8 * 8;
    if (n8 > cap8) {
      cap8 = n8;
      const auto n = static_cast<std::size_t>(n8);
      for (auto* a : {&x, &y, &z}) a->assign(n, 0u);
      for (auto* a : {&c, &s, &ff, &w, &e, &g, &biso, &occ}) a->assign(n, 0.0f);
      for (auto* a : {&p, &q}) a->assign(3 * n, 0.0f);
      for (auto* a : {&betas, &u, &v}) a->assign(6 * n, 0.0f);
      aniso.assign(n / 8, 0);
      atom_keys.assign(n * Key_Size, 0);
      atom_aniso.assign(n, 0);
      cached_atoms = -1;
      padded_atoms = -1;
    }
    if (ops.size() < static_cast<std::size_t>(n_op)) {
      ops.resize(static_cast<std::size_t>(n_op));
      op_t.resize(static_cast<std::size_t>(n_op));
      op_turns.resize(static_cast<std::size_t>(n_op));
    }
    if (f0.size() < static_cast<std::size_t>(n_species)) {
      f0.resize(static_cast<std::size_t>(n_species));
      ex.resize(static_cast<std::size_t>((n_species + 1) / 2 * 8));
    }
  }
};

thread_local Scratch scratch;

template <class V, class T>
[[gnu::always_inline]] inline V load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T, class V>
[[gnu::always_inline]] inline void store(T* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// The operator sums of the eight atoms of block b over the n_op operators,
// added in operator order; with Deriv also P, Q, U and V. A centre at the
// origin (Acentric false) keeps S, Q and V zero and, without derivatives,
// evaluates the cosine alone.
template <bool Acentric, bool Deriv, bool Aniso>
[[gnu::always_inline]] inline void block_sums(Scratch& t, int b, int n_op) {
  const auto at = static_cast<std::size_t>(8 * b), n8 = static_cast<std::size_t>(t.cap8);
  const v8u X = load<v8u>(t.x.data() + at), Y = load<v8u>(t.y.data() + at), Z = load<v8u>(t.z.data() + at);
  v8f b11{}, b22{}, b33{}, b12{}, b13{}, b23{};
  if constexpr (Aniso) {
    const float* be = t.betas.data() + at;
    b11 = load<v8f>(be);
    b22 = load<v8f>(be + n8);
    b33 = load<v8f>(be + 2 * n8);
    b12 = load<v8f>(be + 3 * n8);
    b13 = load<v8f>(be + 4 * n8);
    b23 = load<v8f>(be + 5 * n8);
  }
  v8f ac{}, bs{};
  v8f P[3] = {}, Q[3] = {}, U[6] = {}, V[6] = {};
  for (int k = 0; k < n_op; ++k) {
    const Op_Term& o = t.ops[static_cast<std::size_t>(k)];
    const v8u arg = X * o.q[0] + Y * o.q[1] + Z * o.q[2] + o.ht;
    v8f sn{}, cs;
    if constexpr (Acentric || Deriv)
      lanes::sincos_turns(arg, sn, cs);
    else
      lanes::cos_turns(arg, cs);
    v8f tc = cs, ts = sn;
    if constexpr (Aniso) {
      const float h = o.qf[0], k2 = o.qf[1], l = o.qf[2];
      v8f T = -(b11 * h * h + b22 * k2 * k2 + b33 * l * l + 2.0f * b12 * h * k2 + 2.0f * b13 * h * l +
                2.0f * b23 * k2 * l);
      lanes::exp8(T);
      tc = T * cs;
      ts = T * sn;
    }
    ac += tc;
    if constexpr (Acentric) bs += ts;
    if constexpr (Deriv) {
      for (int n = 0; n < 3; ++n) {
        P[n] += ts * o.qf[n];
        if constexpr (Acentric) Q[n] += tc * o.qf[n];
      }
      for (int n = 0; n < 6; ++n) {
        U[n] += tc * o.qq[n];
        if constexpr (Acentric) V[n] += ts * o.qq[n];
      }
    }
  }
  store(t.c.data() + at, ac);
  store(t.s.data() + at, bs);
  if constexpr (Deriv) {
    for (std::size_t n = 0; n < 3; ++n) {
      store(t.p.data() + n * n8 + at, P[n]);
      store(t.q.data() + n * n8 + at, Q[n]);
    }
    for (std::size_t n = 0; n < 6; ++n) {
      store(t.u.data() + n * n8 + at, U[n]);
      store(t.v.data() + n * n8 + at, V[n]);
    }
  }
}

template <bool Acentric, bool Deriv>
[[gnu::always_inline]] inline void all_sums(Scratch& t, int n_at, int n_op) {
  const int nb = (n_at + 7) / 8;
  for (int b = 0; b < nb; ++b) {
    if (t.aniso[static_cast<std::size_t>(b)])
      block_sums<Acentric, Deriv, true>(t, b, n_op);
    else
      block_sums<Acentric, Deriv, false>(t, b, n_op);
  }
}

[[gnu::always_inline]] inline void sums_by(Scratch& t, int n_at, int n_op, bool acentric, bool deriv) {
  if (acentric)
    deriv ? all_sums<true, true>(t, n_at, n_op) : all_sums<true, false>(t, n_at, n_op);
  else
    deriv ? all_sums<false, true>(t, n_at, n_op) : all_sums<false, false>(t, n_at, n_op);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The symmetry multiplier m of the reduced operators.
float multiplier(const symmetry::SpaceGroup_Type& g) {
  return (g.Centrosymmetry == 2 ? 2.0f : 1.0f) * (g.Num_Lattice_Points >= 2 ? float(g.Num_Lattice_Points) : 1.0f);
}

// The products q_n q_l feed the derivatives alone (`products`).
template <class Q>
[[gnu::always_inline]] inline void set_products(Op_Term& o, const Q& q, bool products) {
  for (std::size_t n = 0; n < 3; ++n) {
    o.q[n] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(q[n]));
    o.qf[n] = static_cast<float>(q[n]);
  }
  if (!products) return;
  o.qq[0] = o.qf[0] * o.qf[0];
  o.qq[1] = o.qf[1] * o.qf[1];
  o.qq[2] = o.qf[2] * o.qf[2];
  o.qq[3] = o.qf[0] * o.qf[1];
  o.qq[4] = o.qf[0] * o.qf[2];
  o.qq[5] = o.qf[1] * o.qf[2];
}

// Positions, betas, occupancies and Biso of the atoms into the scratch lanes
// (the padding lanes zero), converting only the atoms whose fields differ
// from those of the last call.
[[gnu::always_inline]] inline void load_atoms_body(Scratch& t, const atoms::Atom_Site_List_Type& atoms, int n_at) {
  const auto n8 = static_cast<std::size_t>(t.cap8), n = static_cast<std::size_t>(n_at);
  const auto used8 = (n + 7) / 8 * 8;
  const bool same_count = t.cached_atoms == n_at;
  if (!same_count) {
    for (std::size_t i = n; i < used8; ++i) {
      t.x[i] = t.y[i] = t.z[i] = 0u;
      t.biso[i] = t.occ[i] = 0.0f;
      for (std::size_t p = 0; p < 6; ++p) t.betas[p * n8 + i] = 0.0f;
      t.atom_aniso[i] = 0;
    }
  }
  if (same_count) {
    // The whole list first, in one word: as a rule nothing changed.
    Key_Word diff{};
    for (std::size_t i = 0; i < n; ++i) diff |= key_difference(t.atom_keys.data() + i * Key_Size, atoms.Atoms[i]);
    if (no_difference(diff)) return;
  }
  bool changed = !same_count;
  for (std::size_t i = 0; i < n; ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[i];
    char* cached = t.atom_keys.data() + i * Key_Size;
    if (same_count && no_difference(key_difference(cached, a))) continue;
    changed = true;
    copy_key(cached, a);
    t.biso[i] = a.Biso;
    t.occ[i] = a.Occ;
    t.x[i] = lanes::position_turns(a.X[0]);
    t.y[i] = lanes::position_turns(a.X[1]);
    t.z[i] = lanes::position_turns(a.X[2]);
    const bool aniso = a.Thermal_Type.view() == "aniso";
    for (std::size_t p = 0; p < 6; ++p) t.betas[p * n8 + i] = aniso ? a.U[p] : 0.0f;
    t.atom_aniso[i] = aniso ? 1 : 0;
  }
  if (changed) {
    for (std::size_t b = 0; b < used8 / 8; ++b) {
      unsigned char any = 0;
      for (std::size_t i = 8 * b; i < 8 * b + 8; ++i) any |= t.atom_aniso[i];
      t.aniso[b] = any;
    }
  }
  t.cached_atoms = n_at;
}

[[gnu::target("avx2")]] void load_atoms_avx2(Scratch& t, const atoms::Atom_Site_List_Type& atoms, int n_at) {
  load_atoms_body(t, atoms, n_at);
}
void load_atoms_base(Scratch& t, const atoms::Atom_Site_List_Type& atoms, int n_at) {
  load_atoms_body(t, atoms, n_at);
}
void load_atoms(Scratch& t, const atoms::Atom_Site_List_Type& atoms, int n_at) {
  avx2_sums() ? load_atoms_avx2(t, atoms, n_at) : load_atoms_base(t, atoms, n_at);
}

// The exact turns of the operators' translations, recomputed only for an
// operator whose translation changed.
[[gnu::always_inline]] inline const std::array<std::uint32_t, 3>& translation_turns(
    Scratch& t, int k, const symmetry::Symmetry_Operator_Type& op) {
  const auto sk = static_cast<std::size_t>(k);
  const std::array<std::uint32_t, 3> tr = {std::bit_cast<std::uint32_t>(op.Translation[0]),
                                           std::bit_cast<std::uint32_t>(op.Translation[1]),
                                           std::bit_cast<std::uint32_t>(op.Translation[2])};
  auto& was = t.op_t[sk];
  if (k >= t.cached_ops || ((was[0] ^ tr[0]) | (was[1] ^ tr[1]) | (was[2] ^ tr[2])) != 0) {
    was = tr;
    for (std::size_t n = 0; n < 3; ++n) t.op_turns[sk][n] = lanes::fixed_turn(double(op.Translation[n]));
    if (k >= t.cached_ops) t.cached_ops = k + 1;
  }
  return t.op_turns[sk];
}

// e_j = exp(-B_j s2) and, with `weight`, w_j = occ_j e_j, eight atoms at a
// time by the exponential of the work tables' TOCC, so that both paths give
// the same weights.
[[gnu::always_inline]] inline void weights_body(Scratch& t, int n_at, float s2, bool weight) {
  for (int j0 = 0; j0 < n_at; j0 += 8) {
    const auto i = static_cast<std::size_t>(j0);
    v8f x = -(load<v8f>(t.biso.data() + i) * s2);
    lanes::exp8(x);
    store(t.e.data() + i, x);
    if (weight) store(t.w.data() + i, load<v8f>(t.occ.data() + i) * x);
  }
}
// The species coefficients of the module, read where Set_Scattering_Tables
// left them (per species a1..a4, b1..b4, c and Z).
struct Species_Data {
  const std::array<float, 4>* a = nullptr;
  const std::array<float, 4>* b = nullptr;
  const float* c = nullptr;
  const float* z = nullptr;
};

// f0_k = c + sum a_i exp(-b_i s2) of every species, the exponentials of two
// species in one eight-lane evaluation (the lanes past an odd count take
// exp(0)). Electrons take the Mott-Bethe factor 0.023934 (Z - f0) / s2 in
// its place, from f0 in double: Z - f0 is small at low angles and single
// precision would lose its digits.
[[gnu::always_inline]] inline void form_factor_body(Scratch& t, const Species_Data& sp, int n_species, float s2,
                                                    bool electrons) {
  if (electrons) {
    for (int k = 0; k < n_species; ++k) {
      const auto sk = static_cast<std::size_t>(k);
      double f0 = sp.c[sk];
      for (std::size_t i = 0; i < 4; ++i) f0 += double(sp.a[sk][i]) * std::exp(-double(sp.b[sk][i]) * double(s2));
      t.f0[sk] = static_cast<float>(double(0.023934f) * (double(sp.z[sk]) - f0) / double(s2));
    }
    return;
  }
  for (int k0 = 0; k0 < n_species; k0 += 2) {
    const auto sk = static_cast<std::size_t>(k0);
    const v4f lo = load<v4f>(sp.b[sk].data());
    const v4f hi = k0 + 1 < n_species ? load<v4f>(sp.b[sk + 1].data()) : v4f{};
    v8f x = -__builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7) * s2;
    lanes::exp8(x);
    store(t.ex.data() + 4 * sk, x);
  }
  // Four species at a time: the products a_i e_i by rows, transposed, then
  // ((((c + p1) + p2) + p3) + p4) across the four.
  int k = 0;
  for (; k + 4 <= n_species; k += 4) {
    const auto sk = static_cast<std::size_t>(k);
    const float* e = t.ex.data() + 4 * sk;
    const v4f r0 = load<v4f>(sp.a[sk].data()) * load<v4f>(e), r1 = load<v4f>(sp.a[sk + 1].data()) * load<v4f>(e + 4);
    const v4f r2 = load<v4f>(sp.a[sk + 2].data()) * load<v4f>(e + 8),
              r3 = load<v4f>(sp.a[sk + 3].data()) * load<v4f>(e + 12);
    const v4f t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    const v4f t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5), t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    const v4f p0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5), p1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    const v4f p2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5), p3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
    store(t.f0.data() + sk, (((load<v4f>(sp.c + sk) + p0) + p1) + p2) + p3);
  }
  for (; k < n_species; ++k) {
    const auto sk = static_cast<std::size_t>(k);
    const float* e = t.ex.data() + 4 * sk;
    const auto& a = sp.a[sk];
    t.f0[sk] = sp.c[sk] + a[0] * e[0] + a[1] * e[1] + a[2] * e[2] + a[3] * e[3];
  }
}

struct Totals {
  float s1 = 0, s2 = 0, s3 = 0, s4 = 0;
};

// Sum of the eight lanes as ((x0 + x1) + (x2 + x3)) + ((x4 + x5) + (x6 + x7)).
[[gnu::always_inline]] inline float lane_sum(v8f x) {
  return ((x[0] + x[1]) + (x[2] + x[3])) + ((x[4] + x[5]) + (x[6] + x[7]));
}

// S1 = sum R C, S2 = sum I C, S3 = sum I S, S4 = sum R S over the atoms,
// R = ff w and I = g w, eight atoms at a time (the padding lanes have w = 0
// and ff = g = 0).
// With a centre at the origin the sine sums are +0 in every lane, and so are
// S3 and S4 (+0 plus a product with +0 stays +0): they are not formed.
[[gnu::always_inline]] inline Totals totals_body(const Scratch& t, int n_at, bool acentric) {
  v8f s1{}, s2{}, s3{}, s4{};
  for (int j0 = 0; j0 < n_at; j0 += 8) {
    const auto i = static_cast<std::size_t>(j0);
    const v8f w = load<v8f>(t.w.data() + i), c = load<v8f>(t.c.data() + i);
    const v8f R = load<v8f>(t.ff.data() + i) * w, I = load<v8f>(t.g.data() + i) * w;
    s1 += R * c;
    s2 += I * c;
    if (acentric) {
      const v8f sn = load<v8f>(t.s.data() + i);
      s3 += I * sn;
      s4 += R * sn;
    }
  }
  if (!acentric) return {lane_sum(s1), lane_sum(s2), 0.0f, 0.0f};
  return {lane_sum(s1), lane_sum(s2), lane_sum(s3), lane_sum(s4)};
}
// What one call computes in lanes. The direct path forms the form factors
// of the species and ff and g of the atoms from the module's data (afp,
// afpp, species), and the weights w; the table path has ff, g and w filled
// and takes e alone.
struct Plan {
  int n_at = 0, n_op = 0, n_species = 0;
  float s2 = 0, m = 1;
  bool acentric = true, deriv = false, direct = true;
  char letter = 'X';
  const float* afp = nullptr;
  const float* afpp = nullptr;
  const int* species = nullptr;
  Species_Data sp;
};

[[gnu::always_inline]] inline Totals stages_body(Scratch& t, const Plan& p) {
  if (p.direct) {
    if (p.n_species > 0) form_factor_body(t, p.sp, p.n_species, p.s2, p.letter == 'E');
    const auto n = static_cast<std::size_t>(p.n_at);
    const float m = p.m;
    float* ff = t.ff.data();
    float* g = t.g.data();
    const float* f0 = t.f0.data();
    // A species index outside 1..n_species reads species 1 and is reported.
    const auto top = static_cast<unsigned>(p.n_species);
    unsigned outside = 0;
    const auto species_of = [&](std::size_t i) {
      const unsigned k = static_cast<unsigned>(p.species[i]) - 1u;
      outside |= static_cast<unsigned>(k >= top);
      return k < top ? k : 0u;
    };
    if (p.letter == 'N') {
      for (std::size_t i = 0; i < n; ++i) {
        ff[i] = m * p.afp[i];
        g[i] = m * p.afpp[i];
      }
    } else if (p.letter == 'X') {
      for (std::size_t i = 0; i < n; ++i) {
        ff[i] = m * (f0[species_of(i)] + p.afp[i]);
        g[i] = m * p.afpp[i];
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        ff[i] = m * f0[species_of(i)];
        g[i] = m * p.afpp[i];
      }
    }
    t.species_outside = outside != 0;
    if (t.species_outside) return {};
  }
  // The padding lanes of the last block: ff and g cleared once for an atom
  // count; w is rewritten there by the direct path's weights (occ 0 in the
  // padding) and cleared for the table path's.
  const int end8 = (p.n_at + 7) / 8 * 8;
  if (t.padded_atoms != p.n_at) {
    for (int i = p.n_at; i < end8; ++i) t.ff[static_cast<std::size_t>(i)] = t.g[static_cast<std::size_t>(i)] = 0.0f;
    t.padded_atoms = p.n_at;
  }
  if (!p.direct)
    for (int i = p.n_at; i < end8; ++i) t.w[static_cast<std::size_t>(i)] = 0.0f;
  weights_body(t, p.n_at, p.s2, p.direct);
  sums_by(t, p.n_at, p.n_op, p.acentric, p.deriv);
  return totals_body(t, p.n_at, p.acentric);
}
[[gnu::target("avx2")]] Totals stages_avx2(Scratch& t, const Plan& p) { return stages_body(t, p); }
Totals stages_base(Scratch& t, const Plan& p) { return stages_body(t, p); }

// The derivatives of sf2, added into deriv.
void add_derivatives(const Scratch& t, const Plan& p, const Totals& s, const atoms::Atom_Site_List_Type& atoms,
                     bool powder, lib::Vector_View<float> d);

// sf2, fc and the derivatives from the totals of the stages.
[[gnu::always_inline]] inline void finish_with(Scratch& t, const Plan& p, const Totals& s,
                                               const atoms::Atom_Site_List_Type& atoms, bool powder, float& sf2,
                                               std::optional<lib::Vector_View<float>>& deriv, std::complex<float>* fc) {
  if (p.direct && t.species_outside) {
    lib::Set_Error(Strf_Error_State, Not_Set_Up);
    return;
  }
  const float A = s.s1 - s.s3, B = s.s2 + s.s4;
  sf2 = powder ? s.s1 * s.s1 + s.s2 * s.s2 + s.s3 * s.s3 + s.s4 * s.s4 : A * A + B * B;
  if (fc) *fc = {A, B};
  if (p.deriv) add_derivatives(t, p, s, atoms, powder, *deriv);
}

void add_derivatives(const Scratch& t, const Plan& p, const Totals& s, const atoms::Atom_Site_List_Type& atoms,
                     bool powder, lib::Vector_View<float> d) {
  const int n_at = p.n_at;
  const float s2 = p.s2;
  const float A = s.s1 - s.s3, B = s.s2 + s.s4;

  // G(c, s): sf2's derivative through the atom's cosine and sine sums, per
  // unit change of C_j (c) and S_j (s), halved.
  const auto G = [&](float R, float I, float c, float sn) {
    return powder ? R * (s.s1 * c + s.s4 * sn) + I * (s.s2 * c + s.s3 * sn) : A * (R * c - I * sn) + B * (R * sn + I * c);
  };
  int outside = 0;
  const auto add = [&](int code, float mult, float D) {
    if (code == 0) return;
    if (code < 1 || code > d.size()) {
      if (outside == 0) outside = code;
      return;
    }
    d(code) += mult * D;
  };
  const auto n8 = static_cast<std::size_t>(t.cap8);
  for (int j = 0; j < n_at; ++j) {
    const auto i = static_cast<std::size_t>(j);
    const atoms::Atom_Site_Type& a = atoms.Atoms[i];
    const float R = t.ff[i] * t.w[i], I = t.g[i] * t.w[i];
    const float C = t.c[i], S = t.s[i];
    for (int n = 0; n < 3; ++n) {
      const auto pn = static_cast<std::size_t>(n) * n8 + i;
      const float D = static_cast<float>(double(2.0f * G(R, I, -t.p[pn], t.q[pn])) * Two_Pi);
      add(a.X_Code[static_cast<std::size_t>(n)], a.X_Mult[static_cast<std::size_t>(n)], D);
    }
    add(a.Biso_Code, a.Biso_Mult, -2.0f * s2 * G(R, I, C, S));
    // R_j / occ_j and I_j / occ_j without the division.
    add(a.Occ_Code, a.Occ_Mult, 2.0f * G(t.ff[i] * t.e[i], t.g[i] * t.e[i], C, S));
    for (std::size_t n = 0; n < 6; ++n) {
      const float D = (n < 3 ? -2.0f : -4.0f) * G(R, I, t.u[n * n8 + i], t.v[n * n8 + i]);
      add(a.U_Code[n], a.U_Mult[n], D);
    }
  }
  if (outside != 0)
    lib::Set_Error(Strf_Error_State, "Refinement code outside the derivative array: " + std::to_string(outside));
}

[[gnu::noinline, gnu::cold]] void unknown_letter(std::string_view radiation) {
  lib::Set_Error(Strf_Error_State, "Unknown radiation letter: " + std::string(radiation.substr(0, 1)));
}
// The table path: the vector stages, then sf2, fc and the derivatives.
void finish(Scratch& t, const Plan& p, const atoms::Atom_Site_List_Type& atoms, bool powder, float& sf2,
            std::optional<lib::Vector_View<float>>& deriv, std::complex<float>* fc) {
  const Totals s = avx2_sums() ? stages_avx2(t, p) : stages_base(t, p);
  finish_with(t, p, s, atoms, powder, sf2, deriv, fc);
}

// The operator terms of reflection h: q = h R and h . t in exact turns.
[[gnu::always_inline]] inline void op_terms_body(Scratch& t, const reflections::Hkl& h,
                                                 const symmetry::SpaceGroup_Type& group, int n_op, bool products) {
  for (int k = 0; k < n_op; ++k) {
    const symmetry::Symmetry_Operator_Type& op = group.Ops[static_cast<std::size_t>(k)];
    Op_Term& o = t.ops[static_cast<std::size_t>(k)];
    // q = h R: q_n = sum over i of h_i R(i, n) (in 64 bits: no overflow
    // for any indices; the turns take it modulo 2^32).
    std::int64_t q[3];
    for (int n = 1; n <= 3; ++n)
      q[n - 1] = std::int64_t(h[0]) * op.Rotation(1, n) + std::int64_t(h[1]) * op.Rotation(2, n) +
                 std::int64_t(h[2]) * op.Rotation(3, n);
    set_products(o, q, products);
    // h . t modulo one turn, exact: the translation's turns times the
    // integer indices modulo 2^32 (as the work tables hold it).
    const auto& tt = translation_turns(t, k, op);
    o.ht = static_cast<std::uint32_t>(h[0]) * tt[0] + static_cast<std::uint32_t>(h[1]) * tt[1] +
           static_cast<std::uint32_t>(h[2]) * tt[2];
  }
}

// The direct path in one function of each build: the atoms, the operator
// terms, then the vector stages.
struct Direct_Call {
  const reflections::Hkl& h;
  const symmetry::SpaceGroup_Type& group;
  const atoms::Atom_Site_List_Type& atoms;
  bool products;
};
[[gnu::always_inline]] inline Totals direct_body(Scratch& t, const Plan& p, const Direct_Call& c) {
  load_atoms_body(t, c.atoms, p.n_at);
  op_terms_body(t, c.h, c.group, p.n_op, c.products);
  return stages_body(t, p);
}
[[gnu::target("avx2")]] Totals direct_avx2(Scratch& t, const Plan& p, const Direct_Call& c) {
  return direct_body(t, p, c);
}
Totals direct_base(Scratch& t, const Plan& p, const Direct_Call& c) { return direct_body(t, p, c); }

[[gnu::always_inline]] inline bool known_letter(std::string_view radiation, char& letter) {
  letter = radiation.empty() ? ' ' : radiation.front();
  if (letter == 'N' || letter == 'X' || letter == 'E') return true;
  unknown_letter(radiation);
  return false;
}

// The module's arrays, each thread-local reached once per call.
struct Direct_Data {
  const std::vector<float>& afp = Atom_AFP;
  const std::vector<float>& afpp = Atom_AFPP;
  const std::vector<int>& species = Atom_Species;
  const std::vector<std::array<float, 4>>& a = Species_A;
  const std::vector<std::array<float, 4>>& b = Species_B;
  const std::vector<float>& c = Species_C;
  const std::vector<float>& z = Species_Z;
  int n_species = Num_Species;
};

// The direct path's scattering data cover this atom list: one per-atom term
// per atom and, for X-rays and electrons, species with coefficients (the
// species index of every atom is checked where the form factors are read).
bool direct_data_fit(const Direct_Data& d, char letter, int n_at) {
  const auto n = static_cast<std::size_t>(n_at);
  if (d.afp.size() != n || d.afpp.size() != n) return false;
  if (letter == 'N') return true;
  const auto ns = static_cast<std::size_t>(std::max(d.n_species, 0));
  if (d.species.size() != n || d.n_species < 1 || d.a.size() < ns || d.b.size() < ns || d.c.size() < ns ||
      d.z.size() < ns)
    return false;
  return true;
}

// The same check of the species indices, for the error paths that stop
// before the form factors.
bool species_indices_fit(const Direct_Data& d) {
  for (const int k : d.species)
    if (k < 1 || k > d.n_species) return false;
  return true;
}

}  // namespace

void Calc_Strf_Hkl(std::string_view mode, std::string_view radiation, const reflections::Hkl& h, float s2,
                   const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group, float& sf2,
                   std::optional<lib::Vector_View<float>> deriv, std::complex<float>* fc) {
  Strf_Error_State.flag = false;
  sf2 = 0.0f;
  if (fc) *fc = {};
  char letter;
  if (!known_letter(radiation, letter)) return;
  const int n_at = atoms::atom_count(atoms);
  if (n_at == 0) return;
  const Direct_Data data;
  if (!direct_data_fit(data, letter, n_at)) {
    lib::Set_Error(Strf_Error_State, Not_Set_Up);
    return;
  }
  // The per-atom terms mean what the set-up's radiation made them (Fermi
  // lengths or f' and f''): a call for another radiation is refused.
  const Radiation wanted = letter == 'N' ? Radiation::Neutrons : letter == 'X' ? Radiation::Xrays : Radiation::Electrons;
  if (Atom_Scattering_For != wanted) {
    lib::Set_Error(Strf_Error_State, "Scattering data set up for " + std::string(radiation_name(Atom_Scattering_For)) +
                                         ", not for " + std::string(radiation_name(wanted)));
    return;
  }
  if (letter == 'E' && !(s2 > 0.0f)) {
    if (!species_indices_fit(data)) {
      lib::Set_Error(Strf_Error_State, Not_Set_Up);
      return;
    }
    lib::Set_Error(Strf_Error_State, "Electron scattering factor undefined at s = 0 for reflection " +
                                         std::to_string(h[0]) + " " + std::to_string(h[1]) + " " +
                                         std::to_string(h[2]));
    return;
  }
  const bool powder = !mode.empty() && upper(mode.front()) == 'P';
  const int n_op = sum_op_count(group);
  const int n_species = letter == 'N' ? 0 : data.n_species;
  Scratch& t = scratch;
  t.grow(n_at, n_op, n_species);
  Plan p;
  p.n_at = n_at;
  p.n_op = n_op;
  p.n_species = n_species;
  p.s2 = s2;
  p.m = multiplier(group);
  p.acentric = group.Centrosymmetry != 2;
  p.deriv = deriv.has_value();
  p.letter = letter;
  p.afp = data.afp.data();
  p.afpp = data.afpp.data();
  p.species = letter == 'N' ? nullptr : data.species.data();
  if (n_species > 0) p.sp = {data.a.data(), data.b.data(), data.c.data(), data.z.data()};
  const Direct_Call call{h, group, atoms, deriv.has_value()};
  const Totals s = avx2_sums() ? direct_avx2(t, p, call) : direct_base(t, p, call);
  finish_with(t, p, s, atoms, powder, sf2, deriv, fc);
}

void Calc_Strf_Reflection(std::string_view mode, std::string_view radiation, int r, float s2,
                          const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group, float& sf2,
                          std::optional<lib::Vector_View<float>> deriv, std::complex<float>* fc) {
  Strf_Error_State.flag = false;
  sf2 = 0.0f;
  if (fc) *fc = {};
  char letter;
  if (!known_letter(radiation, letter)) return;
  const int n_at = atoms::atom_count(atoms);
  if (n_at == 0) return;
  const Strf_Work_Tables_Type& tab = Strf_Work_Tables;
  const Radiation wanted = letter == 'N' ? Radiation::Neutrons : letter == 'X' ? Radiation::Xrays : Radiation::Electrons;
  if (!tab.Allocated || !tab.Built || tab.Built_For != wanted || tab.N_At != n_at || tab.N_Op != sum_op_count(group) ||
      r < 1 || r > tab.N_Ref) {
    lib::Set_Error(Strf_Error_State, Misfit);
    return;
  }
  const bool powder = !mode.empty() && upper(mode.front()) == 'P';
  const int n_op = tab.N_Op;
  Scratch& t = scratch;
  t.grow(n_at, n_op, 0);
  load_atoms(t, atoms, n_at);
  const bool products = deriv.has_value();
  const auto n8 = static_cast<std::size_t>(tab.N_Ref8);
  for (int k = 1; k <= n_op; ++k) {
    Op_Term& o = t.ops[static_cast<std::size_t>(k - 1)];
    set_products(o, tab.HR[tab.op_at(k, r)], products);
    o.ht = tab.Op_Planes[(4 * static_cast<std::size_t>(k - 1) + 3) * n8 + static_cast<std::size_t>(r - 1)];
  }
  for (int j = 1; j <= n_at; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    t.ff[i] = letter == 'N' ? tab.AFP[i] : tab.AF0[tab.at(j, r)];
    t.g[i] = tab.AFPP[i];
    t.w[i] = tab.TOCC[tab.at(j, r)];
  }
  Plan p;
  p.n_at = n_at;
  p.n_op = n_op;
  p.s2 = s2;
  p.acentric = group.Centrosymmetry != 2;
  p.deriv = deriv.has_value();
  p.direct = false;
  finish(t, p, atoms, powder, sf2, deriv, fc);
}

}  // namespace qv::optimisation_sf
