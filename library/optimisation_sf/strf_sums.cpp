/*
 * Fills the occupancy-temperature table and the operator sums, then combines both with the
 * scattering terms into an amplitude and phase per reflection. The tables lie in Strf_Work_Tables,
 * which the routines share, with one column of N_At atoms per reflection. load_s2 and
 * load_atom_lanes must run before the whole-list fills, and the final sums read what the fills
 * left. Each loop body is written once and inlined into a plain and an AVX2 function, between
 * which the entry routines choose by a per-thread switch.
 */
#include "library/optimisation_sf/strf_sums.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "library/math/lane_math.h"
#include "library/optimisation_sf/phase_lanes.h"
#include "platform/runtime/cpu_features.h"

// The eight-lane values are returned only by always_inline helpers, so no
// call passes one in registers whose layout would differ between the builds.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qv::optimisation_sf {
namespace {

namespace lanes = math::lanes;
using lanes::v8f;
using lanes::v8i;
using lanes::v8u;
using Tables = Strf_Work_Tables_Type;

// One switch per thread: turning AVX2 off in one thread leaves the others at their own setting.
thread_local bool use_avx2 = runtime::Cpu_Has_AVX2();

template <class V, class T>
[[gnu::always_inline]] inline V load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The first n (0..8) lanes from p, the others zero.
template <class V, class T>
[[gnu::always_inline]] inline V load_n(const T* p, int n) {
  if (n == 8) return load<V>(p);
  V v{};
  std::memcpy(&v, p, sizeof(T) * static_cast<std::size_t>(n));
  return v;
}
// The first n (0..8) lanes of v to p.
template <class V, class T>
[[gnu::always_inline]] inline void store_n(T* p, const V& v, int n) {
  std::memcpy(p, &v, sizeof(T) * static_cast<std::size_t>(n));
}

// The first n (1..8) lanes of the eight at p, the others zero, where all
// eight lie inside the table (a column's last block reads on into the next
// column): one full load and a mask instead of a copy of n lanes.
[[gnu::always_inline]] inline v8f load_masked(const float* p, int n) {
  const v8f v = load<v8f>(p);
  if (n == 8) return v;
  // The comparison sets all bits of a lane where it holds and none elsewhere: n = 3 keeps lanes 0
  // to 2 and clears 3 to 7, whatever the next column holds there.
  const v8i lane = {0, 1, 2, 3, 4, 5, 6, 7};
  return (v8f)((v8i)v & (lane < n));
}
// The first n lanes of a column block; `inside` when all eight lie in the table.
[[gnu::always_inline]] inline v8f load_block(const float* p, int n, bool inside) {
  return inside ? load_masked(p, n) : load_n<v8f>(p, n);
}
// The first n lanes of v to a column block. Where all eight lie in the
// table the block is stored whole: what spills into the next column is
// overwritten when that column is stored (the columns go in order).
[[gnu::always_inline]] inline void store_block(float* p, const v8f& v, int n, bool inside) {
  if (inside)
    std::memcpy(p, &v, sizeof v);
  else
    store_n(p, v, n);
}

// b11 h^2 + b22 k^2 + b33 l^2 + 2 b12 h k + 2 b13 h l + 2 b23 k l, written
// once for both orientations (betas in lanes and indices shared, or the
// other way round): each lane does the same operations in the same order.
template <class B, class H>
[[gnu::always_inline]] inline v8f aniso_exponent(B b11, B b22, B b33, B b12, B b13, B b23, H h, H k, H l) {
  // The products are formed from left to right. Giving one caller its own regrouped copy would
  // change the rounding and break the equality between a refilled atom and the whole-list fill.
  return b11 * h * h + b22 * k * k + b33 * l * l + 2.0f * b12 * h * k + 2.0f * b13 * h * l + 2.0f * b23 * k * l;
}

// Sum of the eight lanes as ((x0 + x1) + (x2 + x3)) + ((x4 + x5) + (x6 + x7)).
[[gnu::always_inline]] inline float lane_sum(v8f x) {
  return ((x[0] + x[1]) + (x[2] + x[3])) + ((x[4] + x[5]) + (x[6] + x[7]));
}

// ---- Eight atoms side by side ---------------------------------------------------

[[gnu::always_inline]] inline void tocc_all_body(Tables& t) {
  // nb rounds up: 10 atoms make 2 blocks, the second with 2 atoms. Biso and Occ are still read
  // eight at a time, so they have to reach the next multiple of eight.
  const int n_at = t.N_At, nb = (n_at + 7) / 8;
  const std::size_t total = t.TOCC.size();
  for (int r = 0; r < t.N_Ref; ++r) {
    const float s2 = t.S2[static_cast<std::size_t>(r)];
    float* col = t.TOCC.data() + static_cast<std::size_t>(n_at) * static_cast<std::size_t>(r);
    for (int b = 0; b < nb; ++b) {
      const auto at = static_cast<std::size_t>(8 * b);
      v8f x = -(load<v8f>(t.Biso.data() + at) * s2);
      lanes::exp8(x);
      const v8f o = load<v8f>(t.Occ.data() + at) * x;
      // e is the block's first entry in the whole table. With 10 atoms and 2 reflections (20
      // entries), the second block of column 0 starts at 8 and is stored whole, its six spare
      // lanes being rewritten by column 1; that of column 1 starts at 18, where 26 exceeds 20, and
      // stores two lanes.
      const std::size_t e = static_cast<std::size_t>(n_at) * static_cast<std::size_t>(r) + at;
      store_block(col + at, o, std::min(8, n_at - 8 * b), e + 8 <= total);
    }
  }
}

// For each reflection and block of atoms, adds the cosines (and the sines when Acentric) over the
// operators in list order. That order is part of the result, since each float addition rounds.
template <bool Acentric>
[[gnu::always_inline]] inline void sums_all_body(Tables& t, int n_ref) {
  const int n_at = t.N_At, nb = (n_at + 7) / 8, n_op = t.N_Op;
  // Op_Planes holds four planes of N_Ref8 values per operator: the three transformed indices and
  // the translation phase. So pq[n8] is the second index for the same reflection and operator as
  // pq[0].
  const auto n8 = static_cast<std::size_t>(t.N_Ref8), p8 = static_cast<std::size_t>(t.N_At8);
  const std::uint32_t* P = t.Op_Planes.data();
  // A block of the last column filled stays inside it (what lies beyond
  // is not stored over later when n_ref is below the tables' count).
  const std::size_t total =
      std::min(t.Aj_h.size(), static_cast<std::size_t>(n_at) * static_cast<std::size_t>(n_ref));
  for (int r = 0; r < n_ref; ++r) {
    const std::size_t col = static_cast<std::size_t>(n_at) * static_cast<std::size_t>(r);
    for (int b = 0; b < nb; ++b) {
      const auto at = static_cast<std::size_t>(8 * b);
      const v8u X = load<v8u>(t.X_Turns.data() + at), Y = load<v8u>(t.Y_Turns.data() + at),
                Z = load<v8u>(t.Z_Turns.data() + at);
      v8f ac{}, bs{};
      // A block without an anisotropic atom skips the exponential. In a mixed block the other
      // atoms carry zero betas, so their factor is exp8 of zero, which has to be exactly 1 for
      // them to match the single-atom refill.
      if (!t.Aniso_Block[static_cast<std::size_t>(b)]) {
        for (int q = 0; q < n_op; ++q) {
          const std::uint32_t* pq = P + 4 * static_cast<std::size_t>(q) * n8 + static_cast<std::size_t>(r);
          // Unsigned arithmetic wraps modulo 2^32, which drops whole turns and leaves the fraction
          // exact. A quarter turn held as 2^30 times index 5 wraps back to 2^30, again a quarter
          // turn. Negative indices work the same way in two's complement.
          const v8u U = X * pq[0] + Y * pq[n8] + Z * pq[2 * n8] + pq[3 * n8];
          if constexpr (Acentric) {
            v8f s, c;
            lanes::sincos_turns(U, s, c);
            ac += c;
            bs += s;
          } else {
            v8f c;
            lanes::cos_turns(U, c);
            ac += c;
          }
        }
      } else {
        const float* be = t.Betas.data() + at;
        const v8f b11 = load<v8f>(be), b22 = load<v8f>(be + p8), b33 = load<v8f>(be + 2 * p8),
                  b12 = load<v8f>(be + 3 * p8), b13 = load<v8f>(be + 4 * p8), b23 = load<v8f>(be + 5 * p8);
        for (int q = 0; q < n_op; ++q) {
          const std::uint32_t* pq = P + 4 * static_cast<std::size_t>(q) * n8 + static_cast<std::size_t>(r);
          const v8u U = X * pq[0] + Y * pq[n8] + Z * pq[2 * n8] + pq[3 * n8];
          // The planes are unsigned, so the cast to int32 must come first: index -2 is stored as
          // 4294967294 and would otherwise turn into a huge positive float.
          const float h = static_cast<float>(static_cast<std::int32_t>(pq[0])),
                      k = static_cast<float>(static_cast<std::int32_t>(pq[n8])),
                      l = static_cast<float>(static_cast<std::int32_t>(pq[2 * n8]));
          v8f T = -aniso_exponent(b11, b22, b33, b12, b13, b23, h, k, l);
          lanes::exp8(T);
          if constexpr (Acentric) {
            v8f s, c;
            lanes::sincos_turns(U, s, c);
            ac += T * c;
            bs += T * s;
          } else {
            v8f c;
            lanes::cos_turns(U, c);
            ac += T * c;
          }
        }
      }
      const int n = std::min(8, n_at - 8 * b);
      const bool inside = col + at + 8 <= total;
      store_block(t.Aj_h.data() + col + at, ac, n, inside);
      store_block(t.Bj_h.data() + col + at, bs, n, inside);
    }
  }
}

// ---- Eight reflections side by side, one atom ----------------------------------------

[[gnu::always_inline]] inline void tocc_atom_body(Tables& t, float occ, float biso, int j) {
  // An atom's entries lie N_At apart, one per column, so the eight results are stored one by one.
  // S2 is read in whole blocks and has to be padded to a multiple of eight.
  const auto n_at = static_cast<std::size_t>(t.N_At);
  for (int r0 = 0; r0 < t.N_Ref; r0 += 8) {
    v8f x = -(biso * load<v8f>(t.S2.data() + r0));
    lanes::exp8(x);
    const v8f o = occ * x;
    const int n = std::min(8, t.N_Ref - r0);
    for (int i = 0; i < n; ++i) t.TOCC[static_cast<std::size_t>(j - 1) + n_at * static_cast<std::size_t>(r0 + i)] = o[i];
  }
}

// Recomputes one atom's row from the record itself, not from the atom lanes, which keep the old
// position; a later whole-list fill therefore needs load_atom_lanes again. Compared with
// sums_all_body the roles are swapped, with the indices in lanes and the position shared, but the
// order of operations is the same.
template <bool Acentric, bool Aniso>
[[gnu::always_inline]] inline void sums_atom_body(Tables& t, const atoms::Atom_Site_Type& a, int j) {
  const std::uint32_t X = lanes::position_turns(a.X[0]), Y = lanes::position_turns(a.X[1]),
                      Z = lanes::position_turns(a.X[2]);
  const float b11 = a.U[0], b22 = a.U[1], b33 = a.U[2], b12 = a.U[3], b13 = a.U[4], b23 = a.U[5];
  const auto n_at = static_cast<std::size_t>(t.N_At), n8 = static_cast<std::size_t>(t.N_Ref8);
  const std::uint32_t* P = t.Op_Planes.data();
  for (int r0 = 0; r0 < t.N_Ref; r0 += 8) {
    v8f ac{}, bs{};
    for (int q = 0; q < t.N_Op; ++q) {
      const std::uint32_t* pq = P + 4 * static_cast<std::size_t>(q) * n8 + static_cast<std::size_t>(r0);
      const v8u H1 = load<v8u>(pq), H2 = load<v8u>(pq + n8), H3 = load<v8u>(pq + 2 * n8), Tt = load<v8u>(pq + 3 * n8);
      const v8u U = X * H1 + Y * H2 + Z * H3 + Tt;
      v8f T;
      if constexpr (Aniso) {
        const v8f h = __builtin_convertvector((v8i)H1, v8f), k = __builtin_convertvector((v8i)H2, v8f),
                  l = __builtin_convertvector((v8i)H3, v8f);
        T = -aniso_exponent(b11, b22, b33, b12, b13, b23, h, k, l);
        lanes::exp8(T);
      }
      if constexpr (Acentric) {
        v8f s, c;
        lanes::sincos_turns(U, s, c);
        if constexpr (Aniso) {
          ac += T * c;
          bs += T * s;
        } else {
          ac += c;
          bs += s;
        }
      } else {
        v8f c;
        lanes::cos_turns(U, c);
        if constexpr (Aniso)
          ac += T * c;
        else
          ac += c;
      }
    }
    const int n = std::min(8, t.N_Ref - r0);
    for (int i = 0; i < n; ++i) {
      const std::size_t e = static_cast<std::size_t>(j - 1) + n_at * static_cast<std::size_t>(r0 + i);
      t.Aj_h[e] = ac[i];
      // For a centre at the origin Bj_h keeps its old entries, and the final sums for that case do
      // not read it.
      if constexpr (Acentric) t.Bj_h[e] = bs[i];
    }
  }
}

// ---- Final sums --------------------------------------------------------------------

struct Sums {
  float a, b;
};

// Over the atoms of reflection r (0-based), eight at a time.
template <bool Neutrons, bool Acentric>
[[gnu::always_inline]] inline Sums reflection_sums(const Tables& t, std::size_t r) {
  const int n_at = t.N_At;
  const std::size_t col = static_cast<std::size_t>(n_at) * r;
  const float *f = t.AF0.data() + col, *o = t.TOCC.data() + col, *a = t.Aj_h.data() + col, *b = t.Bj_h.data() + col;
  const float* g = t.G_Lanes.data();
  const std::size_t total = t.TOCC.size();
  v8f sa{}, sb{};
  for (int j = 0; j < n_at; j += 8) {
    const int n = std::min(8, n_at - j);
    // The column tables are read on into the next column; G_Lanes is padded.
    const bool inside = col + static_cast<std::size_t>(j) + 8 <= total;
    // Beyond the last atom a block holds entries of the next column, which would enter this
    // reflection's sum if they were not masked. G is loaded unmasked because the zero lanes of O
    // and A cancel it, provided its padding is finite.
    const v8f O = load_block(o + j, n, inside), A = load_block(a + j, n, inside),
              G = load<v8f>(g + j);
    if constexpr (Neutrons) {
      const v8f GO = G * O;
      sa += GO * A;
      if constexpr (Acentric) sb += GO * load_block(b + j, n, inside);
    } else {
      const v8f F = load_block(f + j, n, inside);
      if constexpr (Acentric) {
        const v8f B = load_block(b + j, n, inside);
        // Real and imaginary part of (F + iG)(A + iB), weighted by O: F = 2, G = 1, A = 3, B = 4
        // and O = 0.5 add 1 to sa and 5.5 to sb.
        sa += O * (F * A - G * B);
        sb += O * (F * B + G * A);
      } else {
        sa += (F * O) * A;
        sb += (G * O) * A;
      }
    }
  }
  return {lane_sum(sa), lane_sum(sb)};
}

// Eight reflections from r0 on (n of them, 1..8): the sums over the atoms
// reflection by reflection, then |F| and the phase of all eight at once.
template <bool Neutrons, bool Acentric>
[[gnu::always_inline]] inline void final_block(const Tables& t, reflections::Hkl_Reflection_List_Type& list, int r0,
                                               int n) {
  v8f a{}, b{};
  for (int i = 0; i < n; ++i) {
    const Sums s = reflection_sums<Neutrons, Acentric>(t, static_cast<std::size_t>(r0 + i));
    a[i] = s.a;
    b[i] = s.b;
  }
  // The neutron amplitude is real here, so its sign gives the phase without an arctangent: F = -3
  // becomes Fc 3, Phase 180 and F_Real -3. Negative zero compares equal to zero and gets phase 0.
  if constexpr (Neutrons && !Acentric) {
    for (int i = 0; i < n; ++i) {
      reflections::Hkl_Reflection_Type& ref = list.Ref[static_cast<std::size_t>(r0 + i)];
      const float F = a[i];
      ref.Fc = std::fabs(F);
      ref.Phase = F >= 0.0f ? 0.0f : 180.0f;
      ref.F_Real = F;
      ref.F_Imag = 0.0f;
    }
  } else {
    v8f modulus, phase;
    phase_lanes::sqrt8(a * a + b * b, modulus);
    phase_lanes::phase_degrees8(b, a, phase);
    for (int i = 0; i < n; ++i) {
      reflections::Hkl_Reflection_Type& ref = list.Ref[static_cast<std::size_t>(r0 + i)];
      ref.Fc = modulus[i];
      ref.Phase = phase[i];
      ref.F_Real = a[i];
      ref.F_Imag = b[i];
    }
  }
}

template <bool Neutrons, bool Acentric>
[[gnu::always_inline]] inline void final_body(Tables& t, reflections::Hkl_Reflection_List_Type& list) {
  // G_Lanes serves both kinds of radiation, so the per-atom term is copied in anew on each call,
  // before the sums start. It must be at least as long as the source.
  const std::vector<float>& g = Neutrons ? t.AFP : t.AFPP;
  std::copy(g.begin(), g.end(), t.G_Lanes.begin());
  for (int r0 = 0; r0 < t.N_Ref; r0 += 8) final_block<Neutrons, Acentric>(t, list, r0, std::min(8, t.N_Ref - r0));
}

// ---- Both builds of every loop ----------------------------------------------------

[[gnu::always_inline]] inline void sums_all_by(Tables& t, bool acentric, int n_ref) {
  acentric ? sums_all_body<true>(t, n_ref) : sums_all_body<false>(t, n_ref);
}
[[gnu::always_inline]] inline void sums_atom_by(Tables& t, const atoms::Atom_Site_Type& a, int j, bool acentric,
                                                bool aniso) {
  if (acentric)
    aniso ? sums_atom_body<true, true>(t, a, j) : sums_atom_body<true, false>(t, a, j);
  else
    aniso ? sums_atom_body<false, true>(t, a, j) : sums_atom_body<false, false>(t, a, j);
}
[[gnu::always_inline]] inline void final_by(Tables& t, reflections::Hkl_Reflection_List_Type& list, bool neutrons,
                                            bool acentric) {
  if (neutrons)
    acentric ? final_body<true, true>(t, list) : final_body<true, false>(t, list);
  else
    acentric ? final_body<false, true>(t, list) : final_body<false, false>(t, list);
}

// The target names avx2 without fma: a fused multiply-add rounds once instead of twice and could
// make the two builds differ in the last bits. The bodies are always_inline so that they are
// compiled for the target of the function around them.
[[gnu::target("avx2")]] void tocc_all_avx2(Tables& t) { tocc_all_body(t); }
void tocc_all_base(Tables& t) { tocc_all_body(t); }
[[gnu::target("avx2")]] void sums_all_avx2(Tables& t, bool acentric, int n_ref) { sums_all_by(t, acentric, n_ref); }
void sums_all_base(Tables& t, bool acentric, int n_ref) { sums_all_by(t, acentric, n_ref); }
[[gnu::target("avx2")]] void tocc_atom_avx2(Tables& t, float occ, float biso, int j) { tocc_atom_body(t, occ, biso, j); }
void tocc_atom_base(Tables& t, float occ, float biso, int j) { tocc_atom_body(t, occ, biso, j); }
[[gnu::target("avx2")]] void sums_atom_avx2(Tables& t, const atoms::Atom_Site_Type& a, int j, bool acentric,
                                            bool aniso) {
  sums_atom_by(t, a, j, acentric, aniso);
}
void sums_atom_base(Tables& t, const atoms::Atom_Site_Type& a, int j, bool acentric, bool aniso) {
  sums_atom_by(t, a, j, acentric, aniso);
}
[[gnu::target("avx2")]] void final_avx2(Tables& t, reflections::Hkl_Reflection_List_Type& list, bool neutrons,
                                        bool acentric) {
  final_by(t, list, neutrons, acentric);
}
void final_base(Tables& t, reflections::Hkl_Reflection_List_Type& list, bool neutrons, bool acentric) {
  final_by(t, list, neutrons, acentric);
}

// Both the atom lanes and the single-atom refill use this test, so an atom cannot count as
// anisotropic in one and isotropic in the other.
bool is_aniso(const atoms::Atom_Site_Type& a) { return a.Thermal_Type.view() == "aniso"; }

}  // namespace

bool avx2_sums() { return use_avx2; }

bool Use_AVX2_Sums(bool on) {
  // A request for AVX2 on a processor without it leaves the plain build in force and returns
  // false.
  use_avx2 = on && runtime::Cpu_Has_AVX2();
  return use_avx2;
}

void load_s2(const reflections::Hkl_Reflection_List_Type& reflections) {
  Tables& t = Strf_Work_Tables;
  for (int r = 0; r < t.N_Ref; ++r) {
    const float s = reflections.Ref[static_cast<std::size_t>(r)].S;
    t.S2[static_cast<std::size_t>(r)] = s * s;
  }
}

void load_atom_lanes(const atoms::Atom_Site_List_Type& atoms) {
  Tables& t = Strf_Work_Tables;
  const auto p8 = static_cast<std::size_t>(t.N_At8);
  std::fill(t.Aniso_Block.begin(), t.Aniso_Block.end(), static_cast<unsigned char>(0));
  for (int j = 0; j < t.N_At; ++j) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(j)];
    const auto i = static_cast<std::size_t>(j);
    t.X_Turns[i] = lanes::position_turns(a.X[0]);
    t.Y_Turns[i] = lanes::position_turns(a.X[1]);
    t.Z_Turns[i] = lanes::position_turns(a.X[2]);
    t.Occ[i] = a.Occ;
    t.Biso[i] = a.Biso;
    const bool aniso = is_aniso(a);
    // Six planes of N_At8 values: with N_At8 = 16 the second beta of atom index 9 goes to 1 * 16 +
    // 9 = 25, and the flag raised is that of block 1. Other thermal types write zeros, since their
    // U must not enter a mixed block.
    for (std::size_t p = 0; p < 6; ++p) t.Betas[p * p8 + i] = aniso ? a.U[p] : 0.0f;
    if (aniso) t.Aniso_Block[i / 8] = 1;
  }
}

void fill_tocc_all() { use_avx2 ? tocc_all_avx2(Strf_Work_Tables) : tocc_all_base(Strf_Work_Tables); }

void fill_operator_sums_all(int centric, int n_ref) {
  const bool acentric = centric != 2;
  Tables& t = Strf_Work_Tables;
  // With 50 reflections in the tables, -1 fills all 50, 80 is cut to 50 and 0 fills nothing.
  const int n = n_ref < 0 ? t.N_Ref : std::min(n_ref, t.N_Ref);
  use_avx2 ? sums_all_avx2(t, acentric, n) : sums_all_base(t, acentric, n);
}

void fill_tocc_atom(const atoms::Atom_Site_Type& atom, int j) {
  use_avx2 ? tocc_atom_avx2(Strf_Work_Tables, atom.Occ, atom.Biso, j)
           : tocc_atom_base(Strf_Work_Tables, atom.Occ, atom.Biso, j);
}

void fill_operator_sums_atom(const atoms::Atom_Site_Type& atom, int j, int centric) {
  const bool acentric = centric != 2, aniso = is_aniso(atom);
  use_avx2 ? sums_atom_avx2(Strf_Work_Tables, atom, j, acentric, aniso)
           : sums_atom_base(Strf_Work_Tables, atom, j, acentric, aniso);
}

void final_sums(reflections::Hkl_Reflection_List_Type& reflections, bool neutrons, int centric) {
  const bool acentric = centric != 2;
  use_avx2 ? final_avx2(Strf_Work_Tables, reflections, neutrons, acentric)
           : final_base(Strf_Work_Tables, reflections, neutrons, acentric);
}

}  // namespace qv::optimisation_sf
