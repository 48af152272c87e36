#include "refinement/structure_factors/rigid_body_kernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "library/math/lane_math.h"
#include "platform/runtime/cpu_features.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/cycle_results_tables.h"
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
constexpr double Two_Pi = 6.283185307179586;
constexpr double Two_Pi2 = 19.739208802178716;

template <class Real>
using V3 = std::array<Real, 3>;

// Per atom: the four operator sums and, when derivatives are wanted, their
// derivatives (index 0 C_r, 1 C_i, 2 S_r, 3 S_i).
template <class Real>
struct Atom_Sums {
  Real C[4];
  Real fa, fb, f, fpp, Tiso, occ;
  Real Qx[4][3];     // d sums / d x_k, without the 2 pi
  Real Qb[4][6];     // betas
  Real Qt[4][21];    // TLS values
  Real Qr[4][3];     // TLS: d sums / d r (Cartesian position from the TLS origin)
  Real Qo[4][46];    // object slots 19..64
  bool beta, tls, obj;
};

// The Cartesian TLS tensor of a position r: U = T + A L A^T + A S + S^T A^T.
template <class Real>
void tls_tensor(const Rigid_Body_Group& g, const V3<Real>& r, Real U[3][3]) {
  const Real T[3][3] = {{g.T[0], g.T[3], g.T[4]}, {g.T[3], g.T[1], g.T[5]}, {g.T[4], g.T[5], g.T[2]}};
  const Real L[3][3] = {{g.L[0], g.L[3], g.L[4]}, {g.L[3], g.L[1], g.L[5]}, {g.L[4], g.L[5], g.L[2]}};
  const Real S[3][3] = {{g.S[0], g.S[3], g.S[4]}, {g.S[6], g.S[1], g.S[5]}, {g.S[7], g.S[8], g.S[2]}};
  const Real x = r[0], y = r[1], z = r[2];
  const Real A[3][3] = {{0, z, -y}, {-z, 0, x}, {y, -x, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      Real s = T[i][j];
      for (int k = 0; k < 3; ++k) {
        s += A[i][k] * S[k][j] + S[k][i] * A[j][k];
        for (int l = 0; l < 3; ++l) s += A[i][k] * L[k][l] * A[j][l];
      }
      U[i][j] = s;
    }
}

// qUq = q.T q + a.L a + 2 a.S q with a = r x q; w[t] = -2 pi^2 d(qUq)/dt and
// dr = -2 pi^2 d(qUq)/dr = -2 pi^2 * 2 q x (L a + S q).
template <class Real>
void tls_exponent_derivatives(const Rigid_Body_Group& g, const V3<Real>& q, const V3<Real>& r, Real* w, Real* dr) {
  const V3<Real> a = {r[1] * q[2] - r[2] * q[1], r[2] * q[0] - r[0] * q[2], r[0] * q[1] - r[1] * q[0]};
  const Real c = -Real(Two_Pi2);
  if (w) {
    w[0] = c * q[0] * q[0];
    w[1] = c * q[1] * q[1];
    w[2] = c * q[2] * q[2];
    w[3] = c * 2 * q[0] * q[1];
    w[4] = c * 2 * q[0] * q[2];
    w[5] = c * 2 * q[1] * q[2];
    w[6] = c * a[0] * a[0];
    w[7] = c * a[1] * a[1];
    w[8] = c * a[2] * a[2];
    w[9] = c * 2 * a[0] * a[1];
    w[10] = c * 2 * a[0] * a[2];
    w[11] = c * 2 * a[1] * a[2];
    // S11 S22 S33 S12 S13 S23 S21 S31 S32: S_ij enters as 2 a_i q_j.
    constexpr int si[9] = {0, 1, 2, 0, 0, 1, 1, 2, 2}, sj[9] = {0, 1, 2, 1, 2, 2, 0, 0, 1};
    for (int t = 0; t < 9; ++t) w[12 + t] = c * 2 * a[static_cast<std::size_t>(si[t])] * q[static_cast<std::size_t>(sj[t])];
  }
  if (dr) {
    const Real L[3][3] = {{g.L[0], g.L[3], g.L[4]}, {g.L[3], g.L[1], g.L[5]}, {g.L[4], g.L[5], g.L[2]}};
    const Real S[3][3] = {{g.S[0], g.S[3], g.S[4]}, {g.S[6], g.S[1], g.S[5]}, {g.S[7], g.S[8], g.S[2]}};
    V3<Real> b{};
    for (int i = 0; i < 3; ++i)
      b[static_cast<std::size_t>(i)] = L[i][0] * a[0] + L[i][1] * a[1] + L[i][2] * a[2] + S[i][0] * q[0] +
                                       S[i][1] * q[1] + S[i][2] * q[2];
    dr[0] = c * 2 * (q[1] * b[2] - q[2] * b[1]);
    dr[1] = c * 2 * (q[2] * b[0] - q[0] * b[2]);
    dr[2] = c * 2 * (q[0] * b[1] - q[1] * b[0]);
  }
}

V3<float> mulf(const Mat3f& m, const Vec3f& v) {
  V3<float> r{};
  for (int i = 1; i <= 3; ++i) r[static_cast<std::size_t>(i - 1)] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}
template <class Real>
Real dot(const V3<Real>& a, const Vec3f& b) {
  return a[0] * Real(b[0]) + a[1] * Real(b[1]) + a[2] * Real(b[2]);
}

bool integral(float v) { return std::fabs(v) < 1e6f && v == std::nearbyint(v); }
bool integral(double v) { return std::fabs(v) < 1e6 && v == std::nearbyint(v); }

// Sums of cos and sin of 2 pi (h'.x + h.t) over the operators for blocks of
// eight atoms in fixed-point turns (atoms without a thermal exponent and
// object factor), the atomic kernel's series in eight lanes.
struct Plain_Blocks {
  int nsym, blocks;
  const std::int32_t* h;  // 3 per operator
  const std::uint32_t* t;
  const std::uint32_t *X, *Y, *Z;
  float *C, *S;
};
[[gnu::always_inline]] inline void plain_sums_body(const Plain_Blocks& a) {
  using lanes::v8f;
  using lanes::v8i;
  using lanes::v8u;
  constexpr float half_turn = 3.14159265358979f / 4294967296.0f;
  for (int b = 0; b < a.blocks; ++b) {
    const auto at = static_cast<std::size_t>(8 * b);
    v8u X, Y, Z;
    std::memcpy(&X, a.X + at, sizeof X);
    std::memcpy(&Y, a.Y + at, sizeof Y);
    std::memcpy(&Z, a.Z + at, sizeof Z);
    v8f ac{}, bs{};
    for (int o = 0; o < a.nsym; ++o) {
      const std::int32_t* hq = a.h + 3 * o;
      const v8u U = X * static_cast<std::uint32_t>(hq[0]) + Y * static_cast<std::uint32_t>(hq[1]) +
                    Z * static_cast<std::uint32_t>(hq[2]) + a.t[o];
      const v8f t = __builtin_convertvector((v8i)U, v8f) * half_turn;
      v8f sv, cv;
      lanes::sincos_of_half(t, sv, cv);
      ac += cv;
      bs += sv;
    }
    std::memcpy(a.C + at, &ac, sizeof ac);
    std::memcpy(a.S + at, &bs, sizeof bs);
  }
}
void plain_sums_base(const Plain_Blocks& a) { plain_sums_body(a); }
[[gnu::target("avx2")]] void plain_sums_avx2(const Plain_Blocks& a) { plain_sums_body(a); }
void plain_sums(const Plain_Blocks& a) {
  if (runtime::Cpu_Has_AVX2()) {
    plain_sums_avx2(a);
  } else {
    plain_sums_base(a);
  }
}

// The same sums for blocks of eight TLS atoms: each operator's term takes
// the factor exp(-2 pi^2 q^T U q) of its atom, q = Orth_Cr^T h' (three per
// operator) and U the atom's Cartesian tensor (nine arrays by element).
struct TLS_Blocks {
  int nsym, blocks;
  const std::int32_t* h;
  const std::uint32_t* t;
  const float* q;
  const std::uint32_t *X, *Y, *Z;
  const float* U[9];
  float *C, *S;
};
[[gnu::always_inline]] inline void tls_sums_body(const TLS_Blocks& a) {
  using lanes::v8f;
  using lanes::v8i;
  using lanes::v8u;
  constexpr float half_turn = 3.14159265358979f / 4294967296.0f;
  for (int b = 0; b < a.blocks; ++b) {
    const auto at = static_cast<std::size_t>(8 * b);
    v8u X, Y, Z;
    std::memcpy(&X, a.X + at, sizeof X);
    std::memcpy(&Y, a.Y + at, sizeof Y);
    std::memcpy(&Z, a.Z + at, sizeof Z);
    v8f U[9];
    for (int k = 0; k < 9; ++k) std::memcpy(&U[k], a.U[k] + at, sizeof U[k]);
    v8f ac{}, bs{};
    for (int o = 0; o < a.nsym; ++o) {
      const std::int32_t* hq = a.h + 3 * o;
      const v8u P = X * static_cast<std::uint32_t>(hq[0]) + Y * static_cast<std::uint32_t>(hq[1]) +
                    Z * static_cast<std::uint32_t>(hq[2]) + a.t[o];
      const v8f t = __builtin_convertvector((v8i)P, v8f) * half_turn;
      v8f sv, cv;
      lanes::sincos_of_half(t, sv, cv);
      // e = sum over i, j of q_i U_ij q_j in the order of the atom-by-atom
      // loop, so that each lane has its bits.
      const float* q = a.q + 3 * o;
      v8f e{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e += q[i] * U[3 * i + j] * q[j];
      v8f T = (e * static_cast<float>(Two_Pi2)) * -1.0f;
      lanes::exp8(T);
      ac += T * cv;
      bs += T * sv;
    }
    std::memcpy(a.C + at, &ac, sizeof ac);
    std::memcpy(a.S + at, &bs, sizeof bs);
  }
}
void tls_sums_base(const TLS_Blocks& a) { tls_sums_body(a); }
[[gnu::target("avx2")]] void tls_sums_avx2(const TLS_Blocks& a) { tls_sums_body(a); }
void tls_sums(const TLS_Blocks& a) {
  if (runtime::Cpu_Has_AVX2()) {
    tls_sums_avx2(a);
  } else {
    tls_sums_base(a);
  }
}

bool any_refined(const tables::Atom_Entry& a, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (a.Number[static_cast<std::size_t>(i)] != 0) return true;
  return false;
}

// The group that holds the TLS tensors of group g (itself or the main group
// of a satellite), or 0.
int tls_group(int g) {
  const auto& G = Rigid_Body_Tables.Group[static_cast<std::size_t>(g)];
  if (std::abs(G.Option) == 5 && G.TLS) return g;
  if (std::abs(G.Option) == 2 && G.Main_Group > 0) {
    const auto& M = Rigid_Body_Tables.Group[static_cast<std::size_t>(G.Main_Group)];
    if (std::abs(M.Option) == 5 && M.TLS) return G.Main_Group;
  }
  return 0;
}

// The position of atom J from the TLS origin of its group G (T the group
// that holds the tensors): its Cartesian offset less the centre of mass,
// plus the reference atom's offset for a satellite.
template <class Real>
void tls_position(const Rigid_Body_Group& G, const Rigid_Body_Group& T, int J, V3<Real>& rpos) {
  const auto& RB = Rigid_Body_Tables;
  const auto& v = RB.Rgb_Cart[static_cast<std::size_t>(J)];
  for (int i = 0; i < 3; ++i)
    rpos[static_cast<std::size_t>(i)] =
        Real(v[static_cast<std::size_t>(i)]) - Real(T.Mass_Centre[static_cast<std::size_t>(i)]);
  if (std::abs(G.Option) == 2) {
    const auto& vi = RB.Rgb_Cart[static_cast<std::size_t>(G.Ref_Atom1)];
    for (int i = 0; i < 3; ++i) rpos[static_cast<std::size_t>(i)] += Real(vi[static_cast<std::size_t>(i)]);
  }
}

void expand_once(int n, int iph, int nat, int off, bool reduced) {
  auto& RB = Rigid_Body_Tables;
  const int cycle = tables::Job_Controls.Current_Cycle;
  if (cycle != RB.Expansion_Cycle) {
    RB.Expanded.fill(false);
    RB.Expansion_Cycle = cycle;
  }
  if (RB.Expanded[static_cast<std::size_t>(iph)]) return;
  if (reduced) {
    Expand_Atom_Groups(iph, nat, off);
  } else {
    Expand_Rigid_Body_Groups(n, iph, nat, off);
  }
  if (RB.Phase_N_Molecules[static_cast<std::size_t>(iph)] > 0) Expand_Molecule_Groups(iph);
}

template <class Real, class Sink>
void kernel(int n, int r, int iph, int ns, int nat, int off, int icent, const Real h[3], Real s2, Real& F2,
            Real& A_out, Real& B_out, bool store, bool cost, Sink&& add) {
  static thread_local std::vector<Atom_Sums<Real>> W;
  static thread_local std::vector<V3<Real>> gx, gX, gXc;  // per atom of the phase
  static thread_local std::vector<Real> cs, sn, hp;       // per operator
  auto& RB = Rigid_Body_Tables;
  auto& phase = tables::Phase_Tables(iph);
  const auto& pp = tables::Phase_Pattern_Tables(iph, n);
  const auto& pat = tables::Pattern_Tables(n);
  const auto& jc = tables::Job_Controls;
  auto& ra = dimensions::Refinement_Arrays;
  const auto& sym = tables::Phase_Symmetry_Tables(iph);
  const Real M = static_cast<Real>(sym.Multiplicity_Real);
  const Real M2 = static_cast<Real>(sym.Multiplicity_Int);
  ns = std::clamp(ns, 0, static_cast<int>(phase.Space_Group.Ops.size()));
  nat = std::clamp(nat, 0, std::min(Max_Group_Atoms, tables::Max_Atoms - std::max(off, 0)));
  expand_once(n, iph, nat, off, cost);
  const bool acentric = icent == 1;
  const bool want = !cost && jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) < 2 && !phase.Fixed_Structure;
  const auto& PM = tables::Phase_Matrix_Tables[static_cast<std::size_t>(iph)];
  Real Mo[3][3];  // Cartesian to fractional
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Mo[i][j] = Real(PM.Orth_Cr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
  if (W.size() < static_cast<std::size_t>(nat) + 1) {
    W.resize(static_cast<std::size_t>(nat) + 1);
    gx.resize(static_cast<std::size_t>(nat) + 1);
    gX.resize(static_cast<std::size_t>(nat) + 1);
    gXc.resize(static_cast<std::size_t>(nat) + 1);
  }
  const auto nsz = static_cast<std::size_t>(std::max(ns, 1));
  if (hp.size() < 3 * nsz) {
    hp.resize(3 * nsz);
    cs.resize(nsz);
    sn.resize(nsz);
  }
  static thread_local std::vector<Real> ht;
  static thread_local std::vector<std::int32_t> hi;
  static thread_local std::vector<std::uint32_t> tt;
  if (ht.size() < nsz) {
    ht.resize(nsz);
    hi.resize(3 * nsz);
    tt.resize(nsz);
  }
  // Integral indices: phases as exact fixed-point turns and the series of
  // the atomic kernel (single precision only).
  const bool fixed = std::is_same_v<Real, float> && integral(h[0]) && integral(h[1]) && integral(h[2]);
  for (int o = 0; o < ns; ++o) {
    const auto& op = phase.Space_Group.Ops[static_cast<std::size_t>(o)];
    for (int i = 1; i <= 3; ++i)
      hp[3 * static_cast<std::size_t>(o) + static_cast<std::size_t>(i - 1)] =
          h[0] * Real(op.Rotation(1, i)) + h[1] * Real(op.Rotation(2, i)) + h[2] * Real(op.Rotation(3, i));
    ht[static_cast<std::size_t>(o)] =
        h[0] * Real(op.Translation[0]) + h[1] * Real(op.Translation[1]) + h[2] * Real(op.Translation[2]);
    if (fixed) {
      for (int i = 0; i < 3; ++i)
        hi[3 * static_cast<std::size_t>(o) + static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(std::lround(hp[3 * static_cast<std::size_t>(o) + static_cast<std::size_t>(i)]));
      tt[static_cast<std::size_t>(o)] = fixed_turn(double(ht[static_cast<std::size_t>(o)]));
    }
  }
  const int count = std::min(Scattering_Tables.Species_Count[static_cast<std::size_t>(n)], Max_Species);
  const bool electrons = std::abs(pp.Jtyp) == 4;

  // The orientation records of the first structure factor of the program's
  // life: position and betas (2 pi^2 U* for TLS atoms) of each atom.
  const bool records = store && !cost && std::is_same_v<Real, float> && !RB.Orientation_Written;
  const int ort = Orientation_Unit + iph;
  // Atoms without thermal exponent and object factor, outside derivative
  // runs: their operator sums in blocks of eight. Which atoms and their
  // fixed-point positions are kept from one reflection to the next until
  // the phase is expanded again.
  struct Plain_Cache {
    long generation = -1;
    int iph = 0, n = 0, nat = 0, off = 0, m = 0;
    bool cost = false;
    std::vector<std::uint32_t> X, Y, Z;
    std::vector<float> B;
    std::vector<int> index;  // per atom of the phase, -1 for the others
    // TLS atoms: positions, and the Cartesian tensor U by element.
    int tm = 0;
    std::vector<std::uint32_t> TX, TY, TZ;
    std::array<std::vector<float>, 9> TU;
    std::vector<int> tindex;
  };
  static thread_local Plain_Cache pc;
  static thread_local std::vector<float> PC, PS, PT;
  const bool blocks = fixed && !want && ns > 0;
  if (blocks && (pc.generation != RB.Expansion_Generation || pc.iph != iph || pc.n != n || pc.nat != nat ||
                 pc.off != off || pc.cost != cost)) {
    pc.generation = RB.Expansion_Generation;
    pc.iph = iph;
    pc.n = n;
    pc.nat = nat;
    pc.off = off;
    pc.cost = cost;
    pc.index.assign(static_cast<std::size_t>(nat) + 1, -1);
    pc.X.assign(static_cast<std::size_t>(nat) + 8, 0u);
    pc.Y.assign(pc.X.size(), 0u);
    pc.Z.assign(pc.X.size(), 0u);
    pc.B.assign(pc.X.size(), 0.0f);
    pc.tindex.assign(static_cast<std::size_t>(nat) + 1, -1);
    pc.TX.assign(pc.X.size(), 0u);
    pc.TY.assign(pc.X.size(), 0u);
    pc.TZ.assign(pc.X.size(), 0u);
    for (auto& u : pc.TU) u.assign(pc.X.size(), 0.0f);
    int m = 0, tm = 0;
    for (int a = 1; a <= nat; ++a) {
      const int J = off + a;
      const auto& P = tables::Atom_Tables(J).Value;
      const int grp = RB.Atom_Group[static_cast<std::size_t>(J)];
      const int k = Scattering_Tables.Atom_Species(J, n);
      if (!cost && k < 0 && Object_Form_Factor != nullptr) continue;
      if (grp == 0) {
        bool aniso = false;
        for (int q = 13; q <= 18; ++q) aniso = aniso || P[static_cast<std::size_t>(q)] != 0;
        if (aniso) continue;
      } else if (const int tg = cost ? 0 : tls_group(grp); tg != 0) {
        if constexpr (std::is_same_v<Real, float>) {
          const auto& G = RB.Group[static_cast<std::size_t>(grp)];
          const auto& T = RB.Group[static_cast<std::size_t>(tg)];
          V3<Real> rpos{};
          Real U[3][3];
          tls_position(G, T, J, rpos);
          tls_tensor(T, rpos, U);
          const auto t = static_cast<std::size_t>(tm);
          pc.TX[t] = position_turns(P[1]);
          pc.TY[t] = position_turns(P[2]);
          pc.TZ[t] = position_turns(P[3]);
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) pc.TU[static_cast<std::size_t>(3 * i + j)][t] = U[i][j];
          pc.tindex[static_cast<std::size_t>(a)] = tm++;
        }
        continue;
      }
      pc.X[static_cast<std::size_t>(m)] = position_turns(P[1]);
      pc.Y[static_cast<std::size_t>(m)] = position_turns(P[2]);
      pc.Z[static_cast<std::size_t>(m)] = position_turns(P[3]);
      pc.B[static_cast<std::size_t>(m)] = P[4];
      pc.index[static_cast<std::size_t>(a)] = m++;
    }
    pc.m = m;
    pc.tm = tm;
  }
  const int* plain_index = blocks ? pc.index.data() : nullptr;
  if (blocks && pc.m > 0) {
    PC.resize(pc.X.size());
    PS.resize(pc.X.size());
    PT.resize(pc.X.size());
    const int nb = (pc.m + 7) / 8;
    plain_sums({ns, nb, hi.data(), tt.data(), pc.X.data(), pc.Y.data(), pc.Z.data(), PC.data(), PS.data()});
    for (int b = 0; b < nb; ++b) {
      lanes::v8f y;
      std::memcpy(&y, pc.B.data() + 8 * b, sizeof y);
      y = y * -float(s2);
      lanes::exp8(y);
      std::memcpy(PT.data() + 8 * b, &y, sizeof y);
    }
  }
  const int* tls_index = blocks ? pc.tindex.data() : nullptr;
  static thread_local std::vector<float> TC, TS, Tq;
  if (blocks && pc.tm > 0) {
    TC.resize(pc.X.size());
    TS.resize(pc.X.size());
    Tq.resize(3 * nsz);
    for (int o = 0; o < ns; ++o) {
      const Real* hh = &hp[3 * static_cast<std::size_t>(o)];
      for (int i = 0; i < 3; ++i)
        Tq[3 * static_cast<std::size_t>(o) + static_cast<std::size_t>(i)] =
            float(Mo[0][i] * hh[0] + Mo[1][i] * hh[1] + Mo[2][i] * hh[2]);
    }
    TLS_Blocks tb{ns, (pc.tm + 7) / 8, hi.data(), tt.data(), Tq.data(), pc.TX.data(), pc.TY.data(), pc.TZ.data(), {},
                  TC.data(), TS.data()};
    for (int k = 0; k < 9; ++k) tb.U[k] = pc.TU[static_cast<std::size_t>(k)].data();
    tls_sums(tb);
  }
  bool species_done[Max_Species + 1] = {};
  Real species_f[Max_Species + 1], species_fpp[Max_Species + 1];
  Real Xc = 0, Xs = 0, Yc = 0, Ys = 0;
  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    const auto& atom = tables::Atom_Tables(J);
    const auto& P = atom.Value;
    auto& w = W[static_cast<std::size_t>(a)];
    const int grp = RB.Atom_Group[static_cast<std::size_t>(J)];
    const int k = Scattering_Tables.Atom_Species(J, n);
    // Scattering factor, once per species and call.
    Real f = 1, fpp = 0;
    if (k >= 1 && k <= count && species_done[k]) {
      f = species_f[k];
      fpp = species_fpp[k];
    } else if (k >= 1 && k <= count) {
      const auto& e = Scattering_Tables(k, n);
      if (pat.Nsc < 0 && k <= -pat.Nsc && e.N_Points > 0) {
        float fi = 1.0f;
        Interpolate_Scat_Factor(n, static_cast<float>(2000 * std::sqrt(double(s2))), k, fi);
        f = Real(fi) + Real(e.Real1);
      } else {
        const auto& q = e.Coeff;
        f = Real(q[1]) * std::exp(-Real(q[2]) * s2) + Real(q[3]) * std::exp(-Real(q[4]) * s2) +
            Real(q[5]) * std::exp(-Real(q[6]) * s2) + Real(q[7]) * std::exp(-Real(q[8]) * s2) + Real(q[9]) +
            Real(e.Real1);
        if (electrons) f = (Real(q[11]) - f) * Real(0.023934) / s2;
      }
      fpp = Real(e.Real2);
      species_done[k] = true;
      species_f[k] = f;
      species_fpp[k] = fpp;
    }
    w.f = f;
    w.fpp = fpp;
    if (const int pi = plain_index ? plain_index[a] : -1; pi >= 0 && !records) {
      // An atom of the blocks: its sums are done.
      w.Tiso = Real(PT[static_cast<std::size_t>(pi)]);
      w.occ = Real(P[5]);
      w.C[0] = Real(PC[static_cast<std::size_t>(pi)]);
      w.C[1] = 0;
      w.C[2] = acentric ? Real(PS[static_cast<std::size_t>(pi)]) : Real(0);
      w.C[3] = 0;
      w.fa = f * w.occ * w.Tiso;
      w.fb = fpp * w.occ * w.Tiso;
      Xc += w.fa * w.C[0];
      Xs += w.fb * w.C[2];
      Yc += w.fb * w.C[0];
      Ys += w.fa * w.C[2];
      continue;
    }
    if (const int ti = tls_index ? tls_index[a] : -1; ti >= 0 && !records) {
      // A TLS atom of the blocks.
      w.Tiso = std::exp(-Real(P[4]) * s2);
      w.occ = Real(P[5]);
      w.C[0] = Real(TC[static_cast<std::size_t>(ti)]);
      w.C[1] = 0;
      w.C[2] = acentric ? Real(TS[static_cast<std::size_t>(ti)]) : Real(0);
      w.C[3] = 0;
      w.fa = f * w.occ * w.Tiso;
      w.fb = fpp * w.occ * w.Tiso;
      Xc += w.fa * w.C[0] - w.fb * w.C[1];
      Xs += w.fa * w.C[3] + w.fb * w.C[2];
      Yc += w.fb * w.C[0] + w.fa * w.C[1];
      Ys += w.fa * w.C[2] - w.fb * w.C[3];
      continue;
    }
    w.Tiso = std::exp(-Real(P[4]) * s2);
    w.occ = Real(P[5]);
    const bool object = !cost && k < 0 && Object_Form_Factor != nullptr;
    const bool free_atom = grp == 0;
    Real beta[6] = {};
    bool aniso = false;
    if (free_atom)
      for (int q = 0; q < 6; ++q) {
        beta[q] = Real(P[static_cast<std::size_t>(13 + q)]);
        aniso = aniso || beta[q] != 0;
      }
    // TLS tensor at the atom's position from the TLS origin.
    const int tg = free_atom || cost ? 0 : tls_group(grp);
    V3<Real> rpos{};
    Real U[3][3] = {};
    if (tg) {
      tls_position(RB.Group[static_cast<std::size_t>(grp)], RB.Group[static_cast<std::size_t>(tg)], J, rpos);
      tls_tensor(RB.Group[static_cast<std::size_t>(tg)], rpos, U);
    }
    w.beta = want && free_atom && atom.N_t > 1 && any_refined(atom, 13, 18);
    w.obj = want && free_atom && object && atom.N_t > 1 && any_refined(atom, 19, 64);
    w.tls = want && tg != 0;
    for (auto& c : w.C) c = 0;
    if (want) {
      for (auto& q : w.Qx) std::fill(std::begin(q), std::end(q), Real(0));
      if (w.beta)
        for (auto& q : w.Qb) std::fill(std::begin(q), std::end(q), Real(0));
      if (w.tls) {
        for (auto& q : w.Qt) std::fill(std::begin(q), std::end(q), Real(0));
        for (auto& q : w.Qr) std::fill(std::begin(q), std::end(q), Real(0));
      }
      if (w.obj)
        for (auto& q : w.Qo) std::fill(std::begin(q), std::end(q), Real(0));
    }
    const Real x = Real(P[1]), y = Real(P[2]), z = Real(P[3]);
    if (records && (free_atom || tg) && runtime::Unit_Is_Open(ort)) {
      float b[6];
      if (free_atom) {
        for (int q = 0; q < 6; ++q) b[q] = P[static_cast<std::size_t>(13 + q)];
      } else {
        Real Us[3][3];
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            Real t = 0;
            for (int k2 = 0; k2 < 3; ++k2)
              for (int l = 0; l < 3; ++l) t += Mo[i][k2] * U[k2][l] * Mo[j][l];
            Us[i][j] = Real(Two_Pi2) * t;
          }
        const float v[6] = {float(Us[0][0]), float(Us[1][1]), float(Us[2][2]), float(Us[0][1]), float(Us[0][2]), float(Us[1][2])};
        for (int q = 0; q < 6; ++q) b[q] = v[q];
      }
      const std::string_view typ = atom.Typ.view().substr(0, 2);
      runtime::Write_Formatted(ort, "(A,A2,I2,3F8.5/A,A2,I2,1X,6F8.5)",
                               {"ATOM      ", typ, a, P[1], P[2], P[3], "BETA      ", typ, a, b[0], b[1], b[2], b[3], b[4], b[5]});
    }
    float dfr[65], dfi[65];
    const std::uint32_t X = fixed ? position_turns(P[1]) : 0u, Y = fixed ? position_turns(P[2]) : 0u,
                        Z = fixed ? position_turns(P[3]) : 0u;
    const bool exponent = (free_atom && aniso) || tg != 0;
    for (int o = 0; o < ns; ++o) {
      const Real* hh = &hp[3 * static_cast<std::size_t>(o)];
      Real c, s;
      if (fixed) {
        const std::int32_t* hq = &hi[3 * static_cast<std::size_t>(o)];
        const std::uint32_t U = X * static_cast<std::uint32_t>(hq[0]) + Y * static_cast<std::uint32_t>(hq[1]) +
                                Z * static_cast<std::uint32_t>(hq[2]) + tt[static_cast<std::size_t>(o)];
        float sf, cf;
        lanes::sincos_of_half(static_cast<float>(static_cast<std::int32_t>(U)) * (3.14159265358979f / 4294967296.0f),
                               sf, cf);
        c = Real(cf);
        s = Real(sf);
      } else {
        const double u = double(hh[0]) * double(x) + double(hh[1]) * double(y) + double(hh[2]) * double(z) +
                         double(ht[static_cast<std::size_t>(o)]);
        const double ph = Two_Pi * (u - std::floor(u));
        c = Real(std::cos(ph));
        s = Real(std::sin(ph));
      }
      Real E = 0;
      V3<Real> q{};
      if (free_atom && aniso) {
        E = beta[0] * hh[0] * hh[0] + beta[1] * hh[1] * hh[1] + beta[2] * hh[2] * hh[2] +
            2 * (beta[3] * hh[0] * hh[1] + beta[4] * hh[0] * hh[2] + beta[5] * hh[1] * hh[2]);
      } else if (tg) {
        for (int i = 0; i < 3; ++i)
          q[static_cast<std::size_t>(i)] = Mo[0][i] * hh[0] + Mo[1][i] * hh[1] + Mo[2][i] * hh[2];
        Real e = 0;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) e += q[static_cast<std::size_t>(i)] * U[i][j] * q[static_cast<std::size_t>(j)];
        E = Real(Two_Pi2) * e;
      }
      const Real Ta = exponent ? std::exp(-E) : Real(1);
      Real gr = 1, gi = 0;
      if (object) {
        std::fill(std::begin(dfr), std::end(dfr), 0.0f);
        std::fill(std::begin(dfi), std::end(dfi), 0.0f);
        const float hpf[3] = {float(hh[0]), float(hh[1]), float(hh[2])};
        float fr = 1, fi = 0;
        Object_Form_Factor(atom.Typ.trimmed() == "SASH", n, iph, k, J, float(s2), hpf, fr, fi, dfr, dfi);
        gr = Real(fr);
        gi = Real(fi);
      }
      const Real cp = Ta * c, sp = Ta * s;
      const Real sa = acentric ? sp : Real(0), ca = acentric ? cp : Real(0);
      const Real t4[4] = {gr * cp, gi * cp, gr * sa, gi * sa};
      for (int i = 0; i < 4; ++i) w.C[i] += t4[i];
      if (!want) continue;
      // d/dx: C_r -> -gr s h', C_i -> -gi s h', S_r -> gr c h', S_i -> gi c h'.
      for (int i = 0; i < 3; ++i) {
        w.Qx[0][i] -= gr * sp * hh[i];
        w.Qx[1][i] -= gi * sp * hh[i];
        w.Qx[2][i] += gr * ca * hh[i];
        w.Qx[3][i] += gi * ca * hh[i];
      }
      if (w.beta) {
        const Real p6[6] = {hh[0] * hh[0], hh[1] * hh[1], hh[2] * hh[2], 2 * hh[0] * hh[1], 2 * hh[0] * hh[2],
                            2 * hh[1] * hh[2]};
        for (int qq = 0; qq < 6; ++qq)
          for (int i = 0; i < 4; ++i) w.Qb[i][qq] -= p6[qq] * t4[i];
      }
      if (w.tls) {
        Real wt[21], dr[3];
        tls_exponent_derivatives(RB.Group[static_cast<std::size_t>(tg)], q, rpos, wt, dr);
        for (int t = 0; t < 21; ++t)
          for (int i = 0; i < 4; ++i) w.Qt[i][t] += wt[t] * t4[i];
        for (int d = 0; d < 3; ++d)
          for (int i = 0; i < 4; ++i) w.Qr[i][d] += dr[d] * t4[i];
      }
      if (w.obj)
        for (int qq = 0; qq < 46; ++qq) {
          if (std::fabs(gr) > Real(1e-6)) {
            w.Qo[0][qq] += cp * Real(dfr[19 + qq]);
            w.Qo[2][qq] += sa * Real(dfr[19 + qq]);
          }
          if (std::fabs(gi) > Real(1e-6)) {
            w.Qo[1][qq] += cp * Real(dfi[19 + qq]);
            w.Qo[3][qq] += sa * Real(dfi[19 + qq]);
          }
        }
    }
    w.fa = f * w.occ * w.Tiso;
    w.fb = fpp * w.occ * w.Tiso;
    Xc += w.fa * w.C[0] - w.fb * w.C[1];
    Xs += w.fa * w.C[3] + w.fb * w.C[2];
    Yc += w.fb * w.C[0] + w.fa * w.C[1];
    Ys += w.fa * w.C[2] - w.fb * w.C[3];
  }
  if (records) {
    // Written once: every phase's orientation file is done with.
    for (int q = 1; q <= tables::Max_Phases; ++q)
      if (runtime::Unit_Is_Open(Orientation_Unit + q)) runtime::Close_Unit(Orientation_Unit + q);
    RB.Orientation_Written = true;
  }
  const bool fixed_part = pp.Irf == 3 || pp.Irf == -4;
  if (fixed_part && ra.ASFA.allocated()) {
    Xc += Real(ra.ASFA(r, n)) / M;
    Yc += Real(ra.BSFA(r, n)) / M;
  }
  const Real A = Xc - Xs, B = Yc + Ys;
  if (!fixed_part && store) {
    ra.ASFA(r, n) = float(M * A);
    ra.BSFA(r, n) = float(M * B);
  }
  const bool single = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  const Real G = single ? A * A + B * B : Xc * Xc + Xs * Xs + Yc * Yc + Ys * Ys;
  F2 = M2 * G;
  A_out = M * A;
  B_out = M * B;
  if (store && !cost && (pat.Fou != 0 || jc.Rpa == -1 || jc.Rpa == -4 || jc.Rpa == -5)) {
    const Real Q = A * A + B * B;
    Real sg = Q >= Real(1e-5) ? B / std::sqrt(Q) : Real(0);
    sg = std::clamp(sg, Real(-1), Real(1));
    Real phi = std::asin(sg);
    if (A < 0) phi = Real(3.141592653589793) - phi;
    if (phi < 0) phi += Real(Two_Pi);
    ra.FHASEN(r, n) = float(phi);
  }
  if (!want) return;

  // dG by the four sums of an atom, cross terms included.
  auto weights = [&](const Atom_Sums<Real>& w, Real c[4], Real& dfa, Real& dfb) {
    if (single) {
      c[0] = 2 * (A * w.fa + B * w.fb);
      c[1] = 2 * (-A * w.fb + B * w.fa);
      c[2] = 2 * (-A * w.fb + B * w.fa);
      c[3] = 2 * (-A * w.fa - B * w.fb);
      dfa = 2 * (A * (w.C[0] - w.C[3]) + B * (w.C[1] + w.C[2]));
      dfb = 2 * (A * (-w.C[1] - w.C[2]) + B * (w.C[0] - w.C[3]));
    } else {
      c[0] = 2 * (Xc * w.fa + Yc * w.fb);
      c[1] = 2 * (-Xc * w.fb + Yc * w.fa);
      c[2] = 2 * (Xs * w.fb + Ys * w.fa);
      c[3] = 2 * (Xs * w.fa - Ys * w.fb);
      dfa = 2 * (Xc * w.C[0] + Xs * w.C[3] + Yc * w.C[1] + Ys * w.C[2]);
      dfb = 2 * (-Xc * w.C[1] + Xs * w.C[2] + Yc * w.C[0] - Ys * w.C[3]);
    }
  };
  auto slot = [&](const tables::Atom_Entry& atom, int p, Real d) {
    add(atom.Number[static_cast<std::size_t>(p)], atom.Code[static_cast<std::size_t>(p)], M2 * d);
  };
  // Direct parameters, and the fractional and Cartesian gradients of every
  // atom's position.
  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    const auto& atom = tables::Atom_Tables(J);
    const auto& w = W[static_cast<std::size_t>(a)];
    Real c[4], dfa, dfb;
    weights(w, c, dfa, dfb);
    auto& g = gx[static_cast<std::size_t>(a)];
    for (int i = 0; i < 3; ++i)
      g[static_cast<std::size_t>(i)] =
          Real(Two_Pi) * (c[0] * w.Qx[0][i] + c[1] * w.Qx[1][i] + c[2] * w.Qx[2][i] + c[3] * w.Qx[3][i]);
    for (int i = 0; i < 3; ++i)
      if (atom.Number[static_cast<std::size_t>(i + 1)] != 0) slot(atom, i + 1, g[static_cast<std::size_t>(i)]);
    const Real dOT = (w.f * dfa + w.fpp * dfb);  // dG / d(occ Tiso)
    if (atom.Number[4] != 0) slot(atom, 4, -s2 * w.occ * w.Tiso * dOT);
    if (atom.Number[5] != 0) slot(atom, 5, w.Tiso * dOT);
    if (w.beta)
      for (int q = 0; q < 6; ++q)
        if (atom.Number[static_cast<std::size_t>(13 + q)] != 0)
          slot(atom, 13 + q, c[0] * w.Qb[0][q] + c[1] * w.Qb[1][q] + c[2] * w.Qb[2][q] + c[3] * w.Qb[3][q]);
    if (w.obj)
      for (int q = 0; q < 46; ++q)
        if (atom.Number[static_cast<std::size_t>(19 + q)] != 0)
          slot(atom, 19 + q, c[0] * w.Qo[0][q] + c[1] * w.Qo[1][q] + c[2] * w.Qo[2][q] + c[3] * w.Qo[3][q]);
    // dG/dX = Orth_Cr^T dG/dx.
    auto& G = gX[static_cast<std::size_t>(a)];
    for (int i = 0; i < 3; ++i)
      G[static_cast<std::size_t>(i)] = Mo[0][i] * g[0] + Mo[1][i] * g[1] + Mo[2][i] * g[2];
    gXc[static_cast<std::size_t>(a)] = G;
  }
  const int g0 = RB.Groups_Before[static_cast<std::size_t>(iph)];
  const int g1 = RB.Groups_After[static_cast<std::size_t>(iph)];
  if (g1 <= g0) return;
  auto local = [&](int J) { return J - off; };  // phase index of an absolute atom, or out of range
  auto in_phase = [&](int J) { return J > off && J <= off + nat; };

  // TLS: the 21 values of each TLS block, and the position dependence of U
  // (r = offset - centre of mass, plus the reference atom's offset for a
  // satellite) carried into the Cartesian gradients.
  std::array<V3<Real>, Max_Rigid_Groups + 1> Rsum{};
  std::array<std::array<Real, 21>, Max_Rigid_Groups + 1> dT{};
  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    const auto& w = W[static_cast<std::size_t>(a)];
    if (!w.tls) continue;
    const int grp = RB.Atom_Group[static_cast<std::size_t>(J)];
    const int tg = tls_group(grp);
    Real c[4], dfa, dfb;
    weights(w, c, dfa, dfb);
    for (int t = 0; t < 21; ++t)
      dT[static_cast<std::size_t>(tg)][static_cast<std::size_t>(t)] +=
          c[0] * w.Qt[0][t] + c[1] * w.Qt[1][t] + c[2] * w.Qt[2][t] + c[3] * w.Qt[3][t];
    V3<Real> dr{};
    for (int d = 0; d < 3; ++d)
      dr[static_cast<std::size_t>(d)] = c[0] * w.Qr[0][d] + c[1] * w.Qr[1][d] + c[2] * w.Qr[2][d] + c[3] * w.Qr[3][d];
    for (int d = 0; d < 3; ++d) gXc[static_cast<std::size_t>(a)][static_cast<std::size_t>(d)] += dr[static_cast<std::size_t>(d)];
    const auto& G = RB.Group[static_cast<std::size_t>(grp)];
    if (std::abs(G.Option) == 2 && in_phase(G.Ref_Atom1))
      for (int d = 0; d < 3; ++d)
        gXc[static_cast<std::size_t>(local(G.Ref_Atom1))][static_cast<std::size_t>(d)] += dr[static_cast<std::size_t>(d)];
    for (int d = 0; d < 3; ++d) Rsum[static_cast<std::size_t>(tg)][static_cast<std::size_t>(d)] += dr[static_cast<std::size_t>(d)];
  }
  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    const int grp = RB.Atom_Group[static_cast<std::size_t>(J)];
    const float share = RB.Mass_Share[static_cast<std::size_t>(J)];
    if (grp == 0 || share == 0) continue;
    const auto& G = RB.Group[static_cast<std::size_t>(grp)];
    const int cg = std::abs(G.Option) == 2 ? G.Main_Group : grp;
    for (int d = 0; d < 3; ++d)
      gXc[static_cast<std::size_t>(a)][static_cast<std::size_t>(d)] -= Real(share) * Rsum[static_cast<std::size_t>(cg)][static_cast<std::size_t>(d)];
  }
  for (int g = g0 + 1; g <= g1; ++g) {
    const auto& G = RB.Group[static_cast<std::size_t>(g)];
    if (!(std::abs(G.Option) == 5 && G.TLS) || G.TLS_First_Param == 0) continue;
    auto& d = dT[static_cast<std::size_t>(g)];
    // S22 = -(S11 + S33): S11 and S33 carry its derivative.
    d[12] -= d[13];
    d[14] -= d[13];
    d[13] = 0;
    for (int t = 0; t < 21; ++t) {
      if (t == 13) continue;
      const int par = G.TLS_First_Param + t;
      add(tables::Phase_Parameters.Number(iph, par, n), tables::Phase_Parameters.Code(iph, par, n),
          M2 * d[static_cast<std::size_t>(t)]);
    }
  }

  // Groups, atoms taken from the last: a satellite's atoms hand their
  // gradient to its reference atoms before those are chained.
  std::array<V3<Real>, Max_Rigid_Groups + 1> dOrigin{}, dAngles{};
  std::array<Real, Max_Rigid_Groups + 1> dChi_own{};
  std::array<Vec3f, 6> D{};
  const Mat3f cr_orth = [&] {
    Mat3f m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m(i + 1, j + 1) = PM.Cr_Orth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return m;
  }();
  for (int a = nat; a >= 1; --a) {
    const int J = off + a;
    const int grp = RB.Atom_Group[static_cast<std::size_t>(J)];
    if (grp == 0) continue;
    const auto& G = RB.Group[static_cast<std::size_t>(grp)];
    const int opt = std::abs(G.Option);
    const auto& atom = tables::Atom_Tables(J);
    const auto& gt = gXc[static_cast<std::size_t>(a)];
    if (opt == 4) {
      // A molecule atom: X = E v + Cr_Orth centre, v its molecule-frame
      // position, E the group's rotation.
      const auto& sv = RB.Rgb_Spher[static_cast<std::size_t>(J)];
      Vec3f v{};
      math3d::Cartesian_From_Spherical(sv[0], sv[1], sv[2], v);
      const V3<float> dth = mulf(G.dRot_dTheta, v), dph = mulf(G.dRot_dPhi, v), dch = mulf(G.dRot_dChi, v);
      dAngles[static_cast<std::size_t>(grp)][0] += gt[0] * Real(dth[0]) + gt[1] * Real(dth[1]) + gt[2] * Real(dth[2]);
      dAngles[static_cast<std::size_t>(grp)][1] += gt[0] * Real(dph[0]) + gt[1] * Real(dph[1]) + gt[2] * Real(dph[2]);
      dAngles[static_cast<std::size_t>(grp)][2] += gt[0] * Real(dch[0]) + gt[1] * Real(dch[1]) + gt[2] * Real(dch[2]);
      for (int i = 0; i < 3; ++i)
        dOrigin[static_cast<std::size_t>(grp)][static_cast<std::size_t>(i)] +=
            Real(cr_orth(1, i + 1)) * gt[0] + Real(cr_orth(2, i + 1)) * gt[1] + Real(cr_orth(3, i + 1)) * gt[2];
      // Its internal coordinates move it and the atoms placed after it.
      for (int c = 0; c < 3; ++c) {
        const auto& dv = Molecule_Jacobians.Internal[static_cast<std::size_t>(J)][static_cast<std::size_t>(c)];
        if (dv.empty() || atom.Number[static_cast<std::size_t>(9 + c)] == 0) continue;
        Real sum = 0;
        for (std::size_t b = 0; b < dv.size() && a + static_cast<int>(b) <= nat; ++b) {
          const V3<float> dX = mulf(G.Rot_Full, dv[b]);
          const auto& gb = gXc[static_cast<std::size_t>(a) + b];
          sum += gb[0] * Real(dX[0]) + gb[1] * Real(dX[1]) + gb[2] * Real(dX[2]);
        }
        slot(atom, 9 + c, sum);
      }
      continue;
    }
    Group_Position_Jacobian(grp, J, D);
    for (int k = 0; k < 3; ++k)
      if (atom.Number[static_cast<std::size_t>(9 + k)] != 0) slot(atom, 9 + k, dot(gt, D[static_cast<std::size_t>(3 + k)]));
    if (opt != 2) {
      for (int k = 0; k < 3; ++k) dAngles[static_cast<std::size_t>(grp)][static_cast<std::size_t>(k)] += dot(gt, D[static_cast<std::size_t>(k)]);
      // x = Orth_Cr v + centre: dG/dcentre = Cr_Orth^T dG/dX.
      for (int i = 0; i < 3; ++i)
        dOrigin[static_cast<std::size_t>(grp)][static_cast<std::size_t>(i)] +=
            Real(cr_orth(1, i + 1)) * gt[0] + Real(cr_orth(2, i + 1)) * gt[1] + Real(cr_orth(3, i + 1)) * gt[2];
      continue;
    }
    // Satellite: X = X_i + Rs u, Rs = R(theta_s, phi_s, chi_s).
    dChi_own[static_cast<std::size_t>(grp)] += dot(gt, D[2]);
    const Real gth = dot(gt, D[0]), gph = dot(gt, D[1]);
    if (in_phase(G.Ref_Atom1))
      for (int d = 0; d < 3; ++d) gXc[static_cast<std::size_t>(local(G.Ref_Atom1))][static_cast<std::size_t>(d)] += gt[static_cast<std::size_t>(d)];
    if (G.Ref_Atom2 == 0) {
      // theta_s, phi_s are those of the main group.
      dAngles[static_cast<std::size_t>(G.Main_Group)][0] += gth;
      dAngles[static_cast<std::size_t>(G.Main_Group)][1] += gph;
    } else {
      // theta_s, phi_s of the bond d = X_i - X_j, from the positions the
      // expansion took them from (each atom's group centre included: j may
      // belong to another group than i).
      const int jg = RB.Atom_Group[static_cast<std::size_t>(G.Ref_Atom2)];
      const Vec3f dv =
          mulf(cr_orth, Vec3f{G.Ref_Pos1[0] - G.Ref_Pos2[0], G.Ref_Pos1[1] - G.Ref_Pos2[1], G.Ref_Pos1[2] - G.Ref_Pos2[2]});
      const Real dx = dv[0], dy = dv[1], dz = dv[2];
      const Real sxy2 = dx * dx + dy * dy, rho2 = sxy2 + dz * dz;
      V3<Real> gd{};
      if (sxy2 > Real(1e-12) && rho2 > 0) {
        const Real sxy = std::sqrt(sxy2);
        const V3<Real> dth = {dz * dx / (rho2 * sxy), dz * dy / (rho2 * sxy), -sxy / rho2};
        const V3<Real> dph = {-dy / sxy2, dx / sxy2, 0};
        for (int d = 0; d < 3; ++d)
          gd[static_cast<std::size_t>(d)] = gth * dth[static_cast<std::size_t>(d)] + gph * dph[static_cast<std::size_t>(d)];
      }
      if (in_phase(G.Ref_Atom1))
        for (int d = 0; d < 3; ++d) gXc[static_cast<std::size_t>(local(G.Ref_Atom1))][static_cast<std::size_t>(d)] += gd[static_cast<std::size_t>(d)];
      if (in_phase(G.Ref_Atom2)) {
        if (jg != 0) {
          for (int d = 0; d < 3; ++d) gXc[static_cast<std::size_t>(local(G.Ref_Atom2))][static_cast<std::size_t>(d)] -= gd[static_cast<std::size_t>(d)];
        } else {
          // A free atom j: dG/dx_j = -Cr_Orth^T gd, straight to its slots.
          const auto& aj = tables::Atom_Tables(G.Ref_Atom2);
          for (int i = 0; i < 3; ++i) {
            const Real v = -(Real(cr_orth(1, i + 1)) * gd[0] + Real(cr_orth(2, i + 1)) * gd[1] + Real(cr_orth(3, i + 1)) * gd[2]);
            if (aj.Number[static_cast<std::size_t>(i + 1)] != 0) slot(aj, i + 1, v);
          }
        }
      }
    }
  }
  for (int g = g0 + 1; g <= g1; ++g) {
    const auto& G = RB.Group[static_cast<std::size_t>(g)];
    if (G.First_Atom < 1) continue;
    const auto& first = tables::Atom_Tables(G.First_Atom);
    const int opt = std::abs(G.Option);
    if (opt == 2) {
      if (first.Number[15] != 0) slot(first, 15, dChi_own[static_cast<std::size_t>(g)]);
      continue;
    }
    for (int k = 0; k < 3; ++k)
      if (first.Number[static_cast<std::size_t>(12 + k)] != 0) slot(first, 12 + k, dOrigin[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)]);
    const int ang[3] = {7, 8, 15};
    for (int k = 0; k < 3; ++k)
      if (first.Number[static_cast<std::size_t>(ang[k])] != 0) slot(first, ang[k], dAngles[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)]);
  }
}

}  // namespace

void Calc_SF_Jbt4(int n, int r, int iph, int ns, int nat, int off, int icent, const float h[3], float s2,
                  float& f2) {
  float A = 0, B = 0;
  kernel<float>(n, r, iph, ns, nat, off, icent, h, s2, f2, A, B, true, false,
                [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
}

void Rigid_Body_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic) {
  F2 = 0.0f;
  magnetic = 0.0f;
  if (p < 1 || p > tables::Max_Phases) return;
  int off = 0;
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  Calc_SF_Jbt4(n, i, p, sym.Nsym, tables::Phase_Tables(p).Nat, off, sym.Cen, h, s2, F2);
}

void Calc_SF_Jbt4_Double(int n, int r, int iph, int ns, int nat, int off, int icent, const double h[3],
                         double s2, double& f2, double& A, double& B, std::vector<double>& deriv) {
  kernel<double>(n, r, iph, ns, nat, off, icent, h, s2, f2, A, B, false, false, [&](int L, float m, double d) {
    if (L > 0 && static_cast<std::size_t>(L) < deriv.size()) deriv[static_cast<std::size_t>(L)] += double(m) * d;
  });
}

void Calc_TLS_Exponent_Derivatives(const float hp[3], const Mat3f& M, const Vec3f& r, float w[21]) {
  Rigid_Body_Group g;  // w does not depend on the tensors
  V3<float> q{};
  for (int i = 1; i <= 3; ++i) q[static_cast<std::size_t>(i - 1)] = M(1, i) * hp[0] + M(2, i) * hp[1] + M(3, i) * hp[2];
  tls_exponent_derivatives<float>(g, q, V3<float>{r[0], r[1], r[2]}, w, nullptr);
}

void Calc_Orientation_Derivatives(float theta, float phi, float chi, float rho, float vt, float psi,
                                  std::array<Vec3f, 6>& D) {
  Rigid_Body_Group g;
  g.Theta = theta;
  g.Phi = phi;
  g.Chi = chi;
  Set_Group_Matrices(g);
  Vec3f u{};
  math3d::Cartesian_From_Spherical(rho, vt, psi, u);
  D[0] = mulf(g.dRot_dTheta, u);
  D[1] = mulf(g.dRot_dPhi, u);
  D[2] = mulf(g.dRot_dChi, u);
  const Vec3f G[3] = {{std::sin(vt) * std::cos(psi), std::sin(vt) * std::sin(psi), std::cos(vt)},
                      {rho * std::cos(vt) * std::cos(psi), rho * std::cos(vt) * std::sin(psi), -rho * std::sin(vt)},
                      {-rho * std::sin(vt) * std::sin(psi), rho * std::sin(vt) * std::cos(psi), 0}};
  for (int k = 0; k < 3; ++k) D[static_cast<std::size_t>(3 + k)] = mulf(g.Rot_Full, G[k]);
}

void Calc_SF_Jbt4_Cost(int n, int r, int iph, int ns, int nat, int off, int icent, const float h[3], float s2,
                       float& f2) {
  float A = 0, B = 0;
  kernel<float>(n, r, iph, ns, nat, off, icent, h, s2, f2, A, B, true, true, [](int, float, float) {});
}

}  // namespace qv::structure_factors
