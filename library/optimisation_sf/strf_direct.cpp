#include "library/optimisation_sf/strf_direct.h"

#include <algorithm>
#include <cmath>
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
  std::vector<double> f0d;             // per species: f0
  std::vector<float> f0;               // per species: the Mott-Bethe factor
  std::vector<Op_Term> ops;

  void grow(int n_at, int n_op, int n_species) {
    const int n8 = (n_at + 7) / 8 * 8;
    if (n8 > cap8) {
      cap8 = n8;
      const auto n = static_cast<std::size_t>(n8);
      for (auto* a : {&x, &y, &z}) a->assign(n, 0u);
      for (auto* a : {&c, &s, &ff, &w, &e, &g}) a->assign(n, 0.0f);
      for (auto* a : {&p, &q}) a->assign(3 * n, 0.0f);
      for (auto* a : {&betas, &u, &v}) a->assign(6 * n, 0.0f);
      aniso.assign(n / 8, 0);
    }
    if (ops.size() < static_cast<std::size_t>(n_op)) ops.resize(static_cast<std::size_t>(n_op));
    if (f0.size() < static_cast<std::size_t>(n_species)) {
      f0.resize(static_cast<std::size_t>(n_species));
      f0d.resize(static_cast<std::size_t>(n_species));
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

[[gnu::target("avx2")]] void sums_avx2(Scratch& t, int n_at, int n_op, bool acentric, bool deriv) {
  sums_by(t, n_at, n_op, acentric, deriv);
}
void sums_base(Scratch& t, int n_at, int n_op, bool acentric, bool deriv) { sums_by(t, n_at, n_op, acentric, deriv); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The symmetry multiplier m of the reduced operators.
float multiplier(const symmetry::SpaceGroup_Type& g) {
  return (g.Centrosymmetry == 2 ? 2.0f : 1.0f) * (g.Num_Lattice_Points >= 2 ? float(g.Num_Lattice_Points) : 1.0f);
}

void set_products(Op_Term& o, const reflections::Hkl& q) {
  for (int n = 0; n < 3; ++n) {
    o.q[n] = static_cast<std::uint32_t>(q[static_cast<std::size_t>(n)]);
    o.qf[n] = static_cast<float>(q[static_cast<std::size_t>(n)]);
  }
  o.qq[0] = o.qf[0] * o.qf[0];
  o.qq[1] = o.qf[1] * o.qf[1];
  o.qq[2] = o.qf[2] * o.qf[2];
  o.qq[3] = o.qf[0] * o.qf[1];
  o.qq[4] = o.qf[0] * o.qf[2];
  o.qq[5] = o.qf[1] * o.qf[2];
}

// Positions and betas of the atoms into the scratch lanes.
void load_atoms(Scratch& t, const atoms::Atom_Site_List_Type& atoms, int n_at) {
  const auto n8 = static_cast<std::size_t>(t.cap8);
  const auto used8 = static_cast<std::size_t>((n_at + 7) / 8 * 8);
  std::fill(t.aniso.begin(), t.aniso.begin() + static_cast<std::ptrdiff_t>(used8 / 8), static_cast<unsigned char>(0));
  for (std::size_t i = 0; i < used8; ++i) {
    if (i >= static_cast<std::size_t>(n_at)) {
      t.x[i] = t.y[i] = t.z[i] = 0u;
      for (std::size_t p = 0; p < 6; ++p) t.betas[p * n8 + i] = 0.0f;
      continue;
    }
    const atoms::Atom_Site_Type& a = atoms.Atoms[i];
    t.x[i] = lanes::position_turns(a.X[0]);
    t.y[i] = lanes::position_turns(a.X[1]);
    t.z[i] = lanes::position_turns(a.X[2]);
    const bool aniso = a.Thermal_Type.view() == "aniso";
    for (std::size_t p = 0; p < 6; ++p) t.betas[p * n8 + i] = aniso ? a.U[p] : 0.0f;
    if (aniso) t.aniso[i / 8] = 1;
  }
}

// e_j = exp(-B_j s2) and, with `weight`, w_j = occ_j e_j, eight atoms at a
// time by the exponential of the work tables' TOCC, so that both paths give
// the same weights.
void weights(Scratch& t, const atoms::Atom_Site_List_Type& atoms, int n_at, float s2, bool weight) {
  for (int j0 = 0; j0 < n_at; j0 += 8) {
    const int n = std::min(8, n_at - j0);
    v8f b{}, o{};
    for (int i = 0; i < n; ++i) {
      const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(j0 + i)];
      b[i] = a.Biso;
      o[i] = a.Occ;
    }
    v8f x = -(b * s2);
    lanes::exp8(x);
    const v8f w = o * x;
    for (int i = 0; i < n; ++i) {
      t.e[static_cast<std::size_t>(j0 + i)] = x[i];
      if (weight) t.w[static_cast<std::size_t>(j0 + i)] = w[i];
    }
  }
}

struct Totals {
  float s1 = 0, s2 = 0, s3 = 0, s4 = 0;
};

// The operator sums, the sums over the atoms, sf2, fc and the derivatives,
// from the operators, the atoms' lanes and ff, w, e and g in the scratch.
void finish(Scratch& t, const atoms::Atom_Site_List_Type& atoms, int n_at, int n_op, int centric, bool powder,
            float s2, float& sf2, std::optional<lib::Vector_View<float>>& deriv, std::complex<float>* fc) {
  const bool acentric = centric != 2, with_deriv = deriv.has_value();
  avx2_sums() ? sums_avx2(t, n_at, n_op, acentric, with_deriv) : sums_base(t, n_at, n_op, acentric, with_deriv);
  Totals s;
  for (int j = 0; j < n_at; ++j) {
    const auto i = static_cast<std::size_t>(j);
    const float R = t.ff[i] * t.w[i], I = t.g[i] * t.w[i];
    s.s1 += R * t.c[i];
    s.s2 += I * t.c[i];
    s.s3 += I * t.s[i];
    s.s4 += R * t.s[i];
  }
  const float A = s.s1 - s.s3, B = s.s2 + s.s4;
  sf2 = powder ? s.s1 * s.s1 + s.s2 * s.s2 + s.s3 * s.s3 + s.s4 * s.s4 : A * A + B * B;
  if (fc) *fc = {A, B};
  if (!with_deriv) return;

  // G(c, s): sf2's derivative through the atom's cosine and sine sums, per
  // unit change of C_j (c) and S_j (s), halved.
  const auto G = [&](float R, float I, float c, float sn) {
    return powder ? R * (s.s1 * c + s.s4 * sn) + I * (s.s2 * c + s.s3 * sn) : A * (R * c - I * sn) + B * (R * sn + I * c);
  };
  lib::Vector_View<float> d = *deriv;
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

bool known_letter(std::string_view radiation, char& letter) {
  letter = radiation.empty() ? ' ' : radiation.front();
  if (letter == 'N' || letter == 'X' || letter == 'E') return true;
  lib::Set_Error(Strf_Error_State, "Unknown radiation letter: " + std::string(radiation.substr(0, 1)));
  return false;
}

// The direct path's scattering data cover this atom list: one per-atom term
// per atom and, for X-rays and electrons, a species with coefficients for
// every atom.
bool direct_data_fit(char letter, int n_at) {
  const auto n = static_cast<std::size_t>(n_at);
  if (Atom_AFP.size() != n || Atom_AFPP.size() != n) return false;
  if (letter == 'N') return true;
  const auto ns = static_cast<std::size_t>(std::max(Num_Species, 0));
  if (Atom_Species.size() != n || Num_Species < 1 || Species_A.size() < ns || Species_B.size() < ns ||
      Species_C.size() < ns || Species_Z.size() < ns)
    return false;
  for (int k : Atom_Species)
    if (k < 1 || k > Num_Species) return false;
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
  if (!direct_data_fit(letter, n_at)) {
    lib::Set_Error(Strf_Error_State, Not_Set_Up);
    return;
  }
  if (letter == 'E' && !(s2 > 0.0f)) {
    lib::Set_Error(Strf_Error_State, "Electron scattering factor undefined at s = 0 for reflection " +
                                         std::to_string(h[0]) + " " + std::to_string(h[1]) + " " +
                                         std::to_string(h[2]));
    return;
  }
  const bool powder = !mode.empty() && upper(mode.front()) == 'P';
  const int n_op = sum_op_count(group);
  const int n_species = letter == 'N' ? 0 : Num_Species;
  Scratch& t = scratch;
  t.grow(n_at, n_op, n_species);
  for (int k = 0; k < n_op; ++k) {
    const symmetry::Symmetry_Operator_Type& op = group.Ops[static_cast<std::size_t>(k)];
    Op_Term& o = t.ops[static_cast<std::size_t>(k)];
    set_products(o, reflections::Transform_Hkl(h, op.Rotation));
    // h . t modulo one turn, exact: the translation's turns times the
    // integer indices modulo 2^32 (as the work tables hold it).
    o.ht = static_cast<std::uint32_t>(h[0]) * lanes::fixed_turn(double(op.Translation[0])) +
           static_cast<std::uint32_t>(h[1]) * lanes::fixed_turn(double(op.Translation[1])) +
           static_cast<std::uint32_t>(h[2]) * lanes::fixed_turn(double(op.Translation[2]));
  }
  // The form factors once per species: f0 for X-rays, the Mott-Bethe factor
  // for electrons; each sum in double, rounded once.
  for (int k = 0; k < n_species; ++k) {
    const auto sk = static_cast<std::size_t>(k);
    double f0 = Species_C[sk];
    for (std::size_t i = 0; i < 4; ++i) f0 += double(Species_A[sk][i]) * std::exp(-double(Species_B[sk][i]) * s2);
    t.f0d[sk] = f0;
    t.f0[sk] = static_cast<float>(double(0.023934f) * (double(Species_Z[sk]) - f0) / double(s2));
  }
  const float m = multiplier(group);
  load_atoms(t, atoms, n_at);
  for (int j = 0; j < n_at; ++j) {
    const auto i = static_cast<std::size_t>(j);
    const atoms::Atom_Site_Type& a = atoms.Atoms[i];
    float f;
    if (letter == 'N')
      f = Atom_AFP[i];
    else if (letter == 'X')
      f = static_cast<float>(t.f0d[static_cast<std::size_t>(Atom_Species[i] - 1)] + double(Atom_AFP[i]));
    else
      f = t.f0[static_cast<std::size_t>(Atom_Species[i] - 1)];
    t.ff[i] = m * f;
    t.g[i] = m * Atom_AFPP[i];
  }
  weights(t, atoms, n_at, s2, true);
  finish(t, atoms, n_at, n_op, group.Centrosymmetry, powder, s2, sf2, deriv, fc);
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
  const auto n8 = static_cast<std::size_t>(tab.N_Ref8);
  for (int k = 1; k <= n_op; ++k) {
    Op_Term& o = t.ops[static_cast<std::size_t>(k - 1)];
    set_products(o, tab.HR[tab.op_at(k, r)]);
    o.ht = tab.Op_Planes[(4 * static_cast<std::size_t>(k - 1) + 3) * n8 + static_cast<std::size_t>(r - 1)];
  }
  load_atoms(t, atoms, n_at);
  for (int j = 1; j <= n_at; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    t.ff[i] = letter == 'N' ? tab.AFP[i] : tab.AF0[tab.at(j, r)];
    t.g[i] = tab.AFPP[i];
  }
  weights(t, atoms, n_at, s2, false);
  for (int j = 1; j <= n_at; ++j) t.w[static_cast<std::size_t>(j - 1)] = tab.TOCC[tab.at(j, r)];
  finish(t, atoms, n_at, n_op, group.Centrosymmetry, powder, s2, sf2, deriv, fc);
}

}  // namespace qv::optimisation_sf
