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

// One reflection as the kernel takes it: pattern n, reflection r, phase
// iph, its first ns operators, its nat atoms off+1..off+nat, icent 1 for the
// sine sums, h the indices, s2 = (sin theta / lambda)^2; `store` writes
// ASFA, BSFA, FHASEN and the orientation records; `cost` is the reduced
// kernel of the searches.
template <class Real>
struct Rigid_Input {
  int n = 0, r = 0, iph = 0, ns = 0, nat = 0, off = 0, icent = 0;
  const Real* h = nullptr;
  Real s2 = 0;
  bool store = false, cost = false;
};

// The work tables of this thread: per atom of the phase its sums and
// gradients, per operator h', h.t and their integral forms.
template <class Real>
struct Rigid_Work {
  std::vector<Atom_Sums<Real>> W;
  std::vector<V3<Real>> gx, gX, gXc;  // per atom of the phase
  std::vector<Real> cs, sn, hp;       // per operator
  std::vector<Real> ht;
  std::vector<std::int32_t> hi;
  std::vector<std::uint32_t> tt;
  // The internal-coordinate columns of the last group atom, which an atom
  // of an unknown KIND takes (Group_Position_Jacobian).
  std::array<Vec3f, 3> internal_columns{};
};

template <class Real>
Rigid_Work<Real>& rigid_work() {
  static thread_local Rigid_Work<Real> w;
  return w;
}

// Atoms without thermal exponent and object factor, outside derivative
// runs: their operator sums in blocks of eight. Which atoms and their
// fixed-point positions are kept from one reflection to the next until
// the phase is expanded again (Expansion_Generation).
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

// The blocks of this thread: the kept atoms and the sums of the current
// reflection (PC, PS, PT plain atoms' cosines, sines, e^(-Biso s2); TC, TS
// the TLS atoms', Tq the Cartesian h' per operator).
struct Block_Work {
  Plain_Cache pc;
  std::vector<float> PC, PS, PT;
  std::vector<float> TC, TS, Tq;
};

Block_Work& block_work() {
  static thread_local Block_Work b;
  return b;
}

// What the kernel reads of one call besides the atoms.
template <class Real>
struct Rigid_Setup {
  Rigid_Input<Real> in;  // ns and nat held to the operators and atom tables
  const tables::Phase_Entry& phase;
  Real M, M2;
  Real Mo[3][3];  // Cartesian to fractional
  bool acentric, want, fixed, electrons, records, blocks;
  int count;  // species of the pattern
  std::size_t nsz;
};

// Per operator: h' = h R, h.t and, for integral indices, h' as integers and
// h.t in fixed-point turns.
template <class Real>
[[gnu::always_inline]] inline void rigid_operator_images(Rigid_Work<Real>& w, const Rigid_Setup<Real>& rs) {
  const Real* h = rs.in.h;
  for (int o = 0; o < rs.in.ns; ++o) {
    const auto& op = rs.phase.Space_Group.Ops[static_cast<std::size_t>(o)];
    for (int i = 1; i <= 3; ++i)
      w.hp[3 * static_cast<std::size_t>(o) + static_cast<std::size_t>(i - 1)] =
          h[0] * Real(op.Rotation(1, i)) + h[1] * Real(op.Rotation(2, i)) + h[2] * Real(op.Rotation(3, i));
    w.ht[static_cast<std::size_t>(o)] =
        h[0] * Real(op.Translation[0]) + h[1] * Real(op.Translation[1]) + h[2] * Real(op.Translation[2]);
    if (rs.fixed) {
      for (int i = 0; i < 3; ++i)
        w.hi[3 * static_cast<std::size_t>(o) + static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
            std::lround(w.hp[3 * static_cast<std::size_t>(o) + static_cast<std::size_t>(i)]));
      w.tt[static_cast<std::size_t>(o)] = fixed_turn(double(w.ht[static_cast<std::size_t>(o)]));
    }
  }
}

// Expands the phase when needed, holds ns and nat, sizes the work tables
// and fills the operator images.
template <class Real>
[[gnu::always_inline]] inline Rigid_Setup<Real> set_up_rigid(Rigid_Work<Real>& w, const Rigid_Input<Real>& given) {
  const auto& phase = tables::Phase_Tables(given.iph);
  const auto& pp = tables::Phase_Pattern_Tables(given.iph, given.n);
  const auto& jc = tables::Job_Controls;
  const auto& sym = tables::Phase_Symmetry_Tables(given.iph);
  Rigid_Setup<Real> rs{given, phase, static_cast<Real>(sym.Multiplicity_Real), static_cast<Real>(sym.Multiplicity_Int),
                       {}, false, false, false, false, false, false, 0, 0};
  Rigid_Input<Real>& in = rs.in;
  in.ns = std::clamp(in.ns, 0, static_cast<int>(phase.Space_Group.Ops.size()));
  in.nat = std::clamp(in.nat, 0, std::min(Max_Group_Atoms, tables::Max_Atoms - std::max(in.off, 0)));
  expand_once(in.n, in.iph, in.nat, in.off, in.cost);
  rs.acentric = in.icent == 1;
  rs.want = !in.cost && jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) < 2 && !phase.Fixed_Structure;
  const auto& PM = tables::Phase_Matrix_Tables[static_cast<std::size_t>(in.iph)];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      rs.Mo[i][j] = Real(PM.Orth_Cr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
  const auto nat1 = static_cast<std::size_t>(in.nat) + 1;
  if (w.W.size() < nat1) {
    w.W.resize(nat1);
    w.gx.resize(nat1);
    w.gX.resize(nat1);
    w.gXc.resize(nat1);
  }
  rs.nsz = static_cast<std::size_t>(std::max(in.ns, 1));
  if (w.hp.size() < 3 * rs.nsz) {
    w.hp.resize(3 * rs.nsz);
    w.cs.resize(rs.nsz);
    w.sn.resize(rs.nsz);
  }
  if (w.ht.size() < rs.nsz) {
    w.ht.resize(rs.nsz);
    w.hi.resize(3 * rs.nsz);
    w.tt.resize(rs.nsz);
  }
  // Integral indices: phases as exact fixed-point turns and the series of
  // the atomic kernel (single precision only).
  const Real* h = in.h;
  rs.fixed = std::is_same_v<Real, float> && integral(h[0]) && integral(h[1]) && integral(h[2]);
  rigid_operator_images(w, rs);
  rs.count = std::min(Scattering_Tables.Species_Count[static_cast<std::size_t>(in.n)], Max_Species);
  rs.electrons = std::abs(pp.Jtyp) == 4;
  // The orientation records of the first structure factor of the program's
  // life: position and betas (2 pi^2 U* for TLS atoms) of each atom.
  rs.records = in.store && !in.cost && std::is_same_v<Real, float> && !Rigid_Body_Tables.Orientation_Written;
  rs.blocks = rs.fixed && !rs.want && in.ns > 0;
  return rs;
}

// The atoms of the blocks chosen again, with their positions (and the TLS
// atoms' tensors).
template <class Real>
void fill_plain_cache(Plain_Cache& pc, const Rigid_Setup<Real>& rs) {
  const auto& RB = Rigid_Body_Tables;
  const int n = rs.in.n, iph = rs.in.iph, nat = rs.in.nat, off = rs.in.off;
  const bool cost = rs.in.cost;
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

// The atoms of the blocks chosen again when the phase was expanded since or
// the call differs.
template <class Real>
[[gnu::always_inline]] inline void refresh_plain_cache(Plain_Cache& pc, const Rigid_Setup<Real>& rs) {
  const Rigid_Input<Real>& in = rs.in;
  if (pc.generation == Rigid_Body_Tables.Expansion_Generation && pc.iph == in.iph && pc.n == in.n &&
      pc.nat == in.nat && pc.off == in.off && pc.cost == in.cost)
    return;
  fill_plain_cache(pc, rs);
}

// The operator sums of the atoms of the blocks for this reflection.
template <class Real>
[[gnu::always_inline]] inline void block_sums(Block_Work& b, const Rigid_Work<Real>& w, const Rigid_Setup<Real>& rs) {
  const Plain_Cache& pc = b.pc;
  const int ns = rs.in.ns;
  if (pc.m > 0) {
    b.PC.resize(pc.X.size());
    b.PS.resize(pc.X.size());
    b.PT.resize(pc.X.size());
    const int nb = (pc.m + 7) / 8;
    plain_sums({ns, nb, w.hi.data(), w.tt.data(), pc.X.data(), pc.Y.data(), pc.Z.data(), b.PC.data(), b.PS.data()});
    for (int k = 0; k < nb; ++k) {
      lanes::v8f y;
      std::memcpy(&y, pc.B.data() + 8 * k, sizeof y);
      y = y * -float(rs.in.s2);
      lanes::exp8(y);
      std::memcpy(b.PT.data() + 8 * k, &y, sizeof y);
    }
  }
  if (pc.tm > 0) {
    b.TC.resize(pc.X.size());
    b.TS.resize(pc.X.size());
    b.Tq.resize(3 * rs.nsz);
    for (int o = 0; o < ns; ++o) {
      const Real* hh = &w.hp[3 * static_cast<std::size_t>(o)];
      for (int i = 0; i < 3; ++i)
        b.Tq[3 * static_cast<std::size_t>(o) + static_cast<std::size_t>(i)] =
            float(rs.Mo[0][i] * hh[0] + rs.Mo[1][i] * hh[1] + rs.Mo[2][i] * hh[2]);
    }
    TLS_Blocks tb{ns, (pc.tm + 7) / 8, w.hi.data(), w.tt.data(), b.Tq.data(), pc.TX.data(), pc.TY.data(), pc.TZ.data(),
                  {}, b.TC.data(), b.TS.data()};
    for (int k = 0; k < 9; ++k) tb.U[k] = pc.TU[static_cast<std::size_t>(k)].data();
    tls_sums(tb);
  }
}

// The scattering factors f and f'' of the species, each made once per call.
template <class Real>
struct Species_Factors {
  bool done[Max_Species + 1] = {};
  Real f[Max_Species + 1], fpp[Max_Species + 1];
};

template <class Real>
[[gnu::always_inline]] inline void species_factor(Species_Factors<Real>& sf, const Rigid_Setup<Real>& rs, int k,
                                                  Real& f, Real& fpp) {
  const int n = rs.in.n;
  const Real s2 = rs.in.s2;
  if (k >= 1 && k <= rs.count && sf.done[k]) {
    f = sf.f[k];
    fpp = sf.fpp[k];
  } else if (k >= 1 && k <= rs.count) {
    const auto& pat = tables::Pattern_Tables(n);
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
      if (rs.electrons) f = (Real(q[11]) - f) * Real(0.023934) / s2;
    }
    fpp = Real(e.Real2);
    sf.done[k] = true;
    sf.f[k] = f;
    sf.fpp[k] = fpp;
  }
}

// The four sums of a reflection over the atoms (X cosine, Y sine parts).
template <class Real>
struct Rigid_Sums {
  Real Xc = 0, Xs = 0, Yc = 0, Ys = 0;
};

// The orientation record of atom a of the phase (J of the tables): its
// position and its betas, 2 pi^2 U* for a TLS atom.
template <class Real>
void write_orientation_record(const Rigid_Setup<Real>& rs, const tables::Atom_Entry& atom, int a, bool free_atom,
                              const Real U[3][3]) {
  const auto& P = atom.Value;
  const int ort = Orientation_Unit + rs.in.iph;
  float b[6];
  if (free_atom) {
    for (int q = 0; q < 6; ++q) b[q] = P[static_cast<std::size_t>(13 + q)];
  } else {
    Real Us[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        Real t = 0;
        for (int k2 = 0; k2 < 3; ++k2)
          for (int l = 0; l < 3; ++l) t += rs.Mo[i][k2] * U[k2][l] * rs.Mo[j][l];
        Us[i][j] = Real(Two_Pi2) * t;
      }
    const float v[6] = {float(Us[0][0]), float(Us[1][1]), float(Us[2][2]),
                        float(Us[0][1]), float(Us[0][2]), float(Us[1][2])};
    for (int q = 0; q < 6; ++q) b[q] = v[q];
  }
  const std::string_view typ = atom.Typ.view().substr(0, 2);
  runtime::Write_Formatted(
      ort, "(A,A2,I2,3F8.5/A,A2,I2,1X,6F8.5)",
      {"ATOM      ", typ, a, P[1], P[2], P[3], "BETA      ", typ, a, b[0], b[1], b[2], b[3], b[4], b[5]});
}

// What the operator loop of one atom reads: its thermal terms, its TLS
// group and tensor, whether it is an object, its species and indices.
template <class Real>
struct Atom_Terms {
  const tables::Atom_Entry& atom;
  int J, k;        // atom of the tables, species
  int tg;          // its TLS group, or 0
  bool object, free_atom, aniso;
  Real beta[6];
  V3<Real> rpos;   // position from the TLS origin
  Real U[3][3];    // TLS tensor
};

// The operator sums of one atom over the phase's operators (phase, thermal
// exponent, object form factor) into w and, when derivatives are wanted,
// their derivatives by position, betas, TLS values and object slots.
template <class Real>
[[gnu::always_inline]] inline void atom_operator_sums(Atom_Sums<Real>& w, const Rigid_Work<Real>& rw,
                                                      const Rigid_Setup<Real>& rs, const Atom_Terms<Real>& t) {
  const auto& RB = Rigid_Body_Tables;
  const auto& P = t.atom.Value;
  const int ns = rs.in.ns;
  const bool fixed = rs.fixed, want = rs.want, acentric = rs.acentric;
  const Real x = Real(P[1]), y = Real(P[2]), z = Real(P[3]);
  float dfr[65], dfi[65];
  const std::uint32_t X = fixed ? position_turns(P[1]) : 0u, Y = fixed ? position_turns(P[2]) : 0u,
                      Z = fixed ? position_turns(P[3]) : 0u;
  const bool exponent = (t.free_atom && t.aniso) || t.tg != 0;
  for (int o = 0; o < ns; ++o) {
    const Real* hh = &rw.hp[3 * static_cast<std::size_t>(o)];
    Real c, s;
    if (fixed) {
      const std::int32_t* hq = &rw.hi[3 * static_cast<std::size_t>(o)];
      const std::uint32_t U = X * static_cast<std::uint32_t>(hq[0]) + Y * static_cast<std::uint32_t>(hq[1]) +
                              Z * static_cast<std::uint32_t>(hq[2]) + rw.tt[static_cast<std::size_t>(o)];
      float sf, cf;
      lanes::sincos_of_half(static_cast<float>(static_cast<std::int32_t>(U)) * (3.14159265358979f / 4294967296.0f),
                             sf, cf);
      c = Real(cf);
      s = Real(sf);
    } else {
      const double u = double(hh[0]) * double(x) + double(hh[1]) * double(y) + double(hh[2]) * double(z) +
                       double(rw.ht[static_cast<std::size_t>(o)]);
      const double ph = Two_Pi * (u - std::floor(u));
      c = Real(std::cos(ph));
      s = Real(std::sin(ph));
    }
    Real E = 0;
    V3<Real> q{};
    if (t.free_atom && t.aniso) {
      const Real* beta = t.beta;
      E = beta[0] * hh[0] * hh[0] + beta[1] * hh[1] * hh[1] + beta[2] * hh[2] * hh[2] +
          2 * (beta[3] * hh[0] * hh[1] + beta[4] * hh[0] * hh[2] + beta[5] * hh[1] * hh[2]);
    } else if (t.tg) {
      for (int i = 0; i < 3; ++i)
        q[static_cast<std::size_t>(i)] = rs.Mo[0][i] * hh[0] + rs.Mo[1][i] * hh[1] + rs.Mo[2][i] * hh[2];
      Real e = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e += q[static_cast<std::size_t>(i)] * t.U[i][j] * q[static_cast<std::size_t>(j)];
      E = Real(Two_Pi2) * e;
    }
    const Real Ta = exponent ? std::exp(-E) : Real(1);
    Real gr = 1, gi = 0;
    if (t.object) {
      std::fill(std::begin(dfr), std::end(dfr), 0.0f);
      std::fill(std::begin(dfi), std::end(dfi), 0.0f);
      const float hpf[3] = {float(hh[0]), float(hh[1]), float(hh[2])};
      float fr = 1, fi = 0;
      Object_Form_Factor(t.atom.Typ.trimmed() == "SASH", rs.in.n, rs.in.iph, t.k, t.J, float(rs.in.s2), hpf, fr, fi,
                         dfr, dfi);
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
      tls_exponent_derivatives(RB.Group[static_cast<std::size_t>(t.tg)], q, t.rpos, wt, dr);
      for (int tt = 0; tt < 21; ++tt)
        for (int i = 0; i < 4; ++i) w.Qt[i][tt] += wt[tt] * t4[i];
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
}

// Atom a of the phase outside the blocks: its thermal and TLS terms, its
// orientation record, its sums over the operators added into S (its
// factors f, f'' set already).
template <class Real>
void general_rigid_atom(Rigid_Work<Real>& rw, const Rigid_Setup<Real>& rs, int a, Rigid_Sums<Real>& S) {
  const auto& RB = Rigid_Body_Tables;
  const int n = rs.in.n, J = rs.in.off + a;
  const Real s2 = rs.in.s2;
  const bool want = rs.want, records = rs.records, cost = rs.in.cost;
  const auto& atom = tables::Atom_Tables(J);
  const auto& P = atom.Value;
  auto& w = rw.W[static_cast<std::size_t>(a)];
  const int grp = RB.Atom_Group[static_cast<std::size_t>(J)];
  const int k = Scattering_Tables.Atom_Species(J, n);
  const Real f = w.f, fpp = w.fpp;
  w.Tiso = std::exp(-Real(P[4]) * s2);
  w.occ = Real(P[5]);
  Atom_Terms<Real> t{atom, J, k, 0, !cost && k < 0 && Object_Form_Factor != nullptr, grp == 0, false, {}, {}, {}};
  if (t.free_atom)
    for (int q = 0; q < 6; ++q) {
      t.beta[q] = Real(P[static_cast<std::size_t>(13 + q)]);
      t.aniso = t.aniso || t.beta[q] != 0;
    }
  // TLS tensor at the atom's position from the TLS origin.
  t.tg = t.free_atom || cost ? 0 : tls_group(grp);
  if (t.tg) {
    tls_position(RB.Group[static_cast<std::size_t>(grp)], RB.Group[static_cast<std::size_t>(t.tg)], J, t.rpos);
    tls_tensor(RB.Group[static_cast<std::size_t>(t.tg)], t.rpos, t.U);
  }
  w.beta = want && t.free_atom && atom.N_t > 1 && any_refined(atom, 13, 18);
  w.obj = want && t.free_atom && t.object && atom.N_t > 1 && any_refined(atom, 19, 64);
  w.tls = want && t.tg != 0;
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
  if (records && (t.free_atom || t.tg) && runtime::Unit_Is_Open(Orientation_Unit + rs.in.iph))
    write_orientation_record(rs, atom, a, t.free_atom, t.U);
  atom_operator_sums(w, rw, rs, t);
  w.fa = f * w.occ * w.Tiso;
  w.fb = fpp * w.occ * w.Tiso;
  S.Xc += w.fa * w.C[0] - w.fb * w.C[1];
  S.Xs += w.fa * w.C[3] + w.fb * w.C[2];
  S.Yc += w.fb * w.C[0] + w.fa * w.C[1];
  S.Ys += w.fa * w.C[2] - w.fb * w.C[3];
}

// Atom a of the phase: its factors and sums (from the blocks when it is one
// of their atoms and no record is written, else over its operators), added
// into the four sums S.
template <class Real>
[[gnu::always_inline]] inline void add_rigid_atom(Rigid_Work<Real>& rw, const Block_Work& bw,
                                                  const Rigid_Setup<Real>& rs, Species_Factors<Real>& sf, int a,
                                                  Rigid_Sums<Real>& S) {
  const int n = rs.in.n, J = rs.in.off + a;
  const Real s2 = rs.in.s2;
  const bool acentric = rs.acentric, records = rs.records;
  const int* plain_index = rs.blocks ? bw.pc.index.data() : nullptr;
  const int* tls_index = rs.blocks ? bw.pc.tindex.data() : nullptr;
  const auto& atom = tables::Atom_Tables(J);
  const auto& P = atom.Value;
  auto& w = rw.W[static_cast<std::size_t>(a)];
  const int k = Scattering_Tables.Atom_Species(J, n);
  Real f = 1, fpp = 0;
  species_factor(sf, rs, k, f, fpp);
  w.f = f;
  w.fpp = fpp;
  if (const int pi = plain_index ? plain_index[a] : -1; pi >= 0 && !records) {
    // An atom of the blocks: its sums are done.
    w.Tiso = Real(bw.PT[static_cast<std::size_t>(pi)]);
    w.occ = Real(P[5]);
    w.C[0] = Real(bw.PC[static_cast<std::size_t>(pi)]);
    w.C[1] = 0;
    w.C[2] = acentric ? Real(bw.PS[static_cast<std::size_t>(pi)]) : Real(0);
    w.C[3] = 0;
    w.fa = f * w.occ * w.Tiso;
    w.fb = fpp * w.occ * w.Tiso;
    S.Xc += w.fa * w.C[0];
    S.Xs += w.fb * w.C[2];
    S.Yc += w.fb * w.C[0];
    S.Ys += w.fa * w.C[2];
    return;
  }
  if (const int ti = tls_index ? tls_index[a] : -1; ti >= 0 && !records) {
    // A TLS atom of the blocks.
    w.Tiso = std::exp(-Real(P[4]) * s2);
    w.occ = Real(P[5]);
    w.C[0] = Real(bw.TC[static_cast<std::size_t>(ti)]);
    w.C[1] = 0;
    w.C[2] = acentric ? Real(bw.TS[static_cast<std::size_t>(ti)]) : Real(0);
    w.C[3] = 0;
    w.fa = f * w.occ * w.Tiso;
    w.fb = fpp * w.occ * w.Tiso;
    S.Xc += w.fa * w.C[0] - w.fb * w.C[1];
    S.Xs += w.fa * w.C[3] + w.fb * w.C[2];
    S.Yc += w.fb * w.C[0] + w.fa * w.C[1];
    S.Ys += w.fa * w.C[2] - w.fb * w.C[3];
    return;
  }
  general_rigid_atom(rw, rs, a, S);
}

// The closed reflection: the fixed part added (Irf 3 and -4) or A, B stored,
// F2, the cell's A and B, the phase angle.
template <class Real>
[[gnu::always_inline]] inline void close_rigid_reflection(const Rigid_Setup<Real>& rs, Rigid_Sums<Real>& S, Real& A,
                                                          Real& B, Real& F2, Real& A_out, Real& B_out) {
  const int n = rs.in.n, r = rs.in.r;
  const auto& pp = tables::Phase_Pattern_Tables(rs.in.iph, n);
  const auto& pat = tables::Pattern_Tables(n);
  const auto& jc = tables::Job_Controls;
  auto& ra = dimensions::Refinement_Arrays;
  const Real M = rs.M;
  const bool fixed_part = pp.Irf == 3 || pp.Irf == -4;
  if (fixed_part && ra.ASFA.allocated()) {
    S.Xc += Real(ra.ASFA(r, n)) / M;
    S.Yc += Real(ra.BSFA(r, n)) / M;
  }
  A = S.Xc - S.Xs, B = S.Yc + S.Ys;
  if (!fixed_part && rs.in.store) {
    ra.ASFA(r, n) = float(M * A);
    ra.BSFA(r, n) = float(M * B);
  }
  const bool single = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  const Real G = single ? A * A + B * B : S.Xc * S.Xc + S.Xs * S.Xs + S.Yc * S.Yc + S.Ys * S.Ys;
  F2 = rs.M2 * G;
  A_out = M * A;
  B_out = M * B;
  if (rs.in.store && !rs.in.cost && (pat.Fou != 0 || jc.Rpa == -1 || jc.Rpa == -4 || jc.Rpa == -5)) {
    const Real Q = A * A + B * B;
    Real sg = Q >= Real(1e-5) ? B / std::sqrt(Q) : Real(0);
    sg = std::clamp(sg, Real(-1), Real(1));
    Real phi = std::asin(sg);
    if (A < 0) phi = Real(3.141592653589793) - phi;
    if (phi < 0) phi += Real(Two_Pi);
    ra.FHASEN(r, n) = float(phi);
  }
}

// The closed sums the derivatives read: X and Y sums, A and B, and whether
// F2 is |F(h)|^2 alone.
template <class Real>
struct Rigid_Totals {
  Real Xc, Xs, Yc, Ys, A, B;
  bool single;
};

// dG by the four sums of an atom, cross terms included.
template <class Real>
[[gnu::always_inline]] inline void sum_weights(const Rigid_Totals<Real>& T, const Atom_Sums<Real>& w, Real c[4],
                                               Real& dfa, Real& dfb) {
  const Real Xc = T.Xc, Xs = T.Xs, Yc = T.Yc, Ys = T.Ys, A = T.A, B = T.B;
  if (T.single) {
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
}

// m^2 d through `add` for slot p of an atom.
template <class Real, class Sink>
[[gnu::always_inline]] inline void add_slot(Sink& add, Real M2, const tables::Atom_Entry& atom, int p, Real d) {
  add(atom.Number[static_cast<std::size_t>(p)], atom.Code[static_cast<std::size_t>(p)], M2 * d);
}

// The atoms' own parameters (position, Biso, occupancy, betas, object
// slots), and the fractional and Cartesian gradients of every atom's
// position in gx, gX and gXc.
template <class Real, class Sink>
[[gnu::always_inline]] inline void atom_parameter_derivatives(Rigid_Work<Real>& rw, const Rigid_Setup<Real>& rs,
                                                              const Rigid_Totals<Real>& T, Sink& add) {
  const int nat = rs.in.nat, off = rs.in.off;
  const Real s2 = rs.in.s2, M2 = rs.M2;
  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    const auto& atom = tables::Atom_Tables(J);
    const auto& w = rw.W[static_cast<std::size_t>(a)];
    Real c[4], dfa, dfb;
    sum_weights(T, w, c, dfa, dfb);
    auto& g = rw.gx[static_cast<std::size_t>(a)];
    for (int i = 0; i < 3; ++i)
      g[static_cast<std::size_t>(i)] =
          Real(Two_Pi) * (c[0] * w.Qx[0][i] + c[1] * w.Qx[1][i] + c[2] * w.Qx[2][i] + c[3] * w.Qx[3][i]);
    for (int i = 0; i < 3; ++i)
      if (atom.Number[static_cast<std::size_t>(i + 1)] != 0)
        add_slot(add, M2, atom, i + 1, g[static_cast<std::size_t>(i)]);
    const Real dOT = (w.f * dfa + w.fpp * dfb);  // dG / d(occ Tiso)
    if (atom.Number[4] != 0) add_slot(add, M2, atom, 4, -s2 * w.occ * w.Tiso * dOT);
    if (atom.Number[5] != 0) add_slot(add, M2, atom, 5, w.Tiso * dOT);
    if (w.beta)
      for (int q = 0; q < 6; ++q)
        if (atom.Number[static_cast<std::size_t>(13 + q)] != 0)
          add_slot(add, M2, atom, 13 + q,
                   c[0] * w.Qb[0][q] + c[1] * w.Qb[1][q] + c[2] * w.Qb[2][q] + c[3] * w.Qb[3][q]);
    if (w.obj)
      for (int q = 0; q < 46; ++q)
        if (atom.Number[static_cast<std::size_t>(19 + q)] != 0)
          add_slot(add, M2, atom, 19 + q,
                   c[0] * w.Qo[0][q] + c[1] * w.Qo[1][q] + c[2] * w.Qo[2][q] + c[3] * w.Qo[3][q]);
    // dG/dX = Orth_Cr^T dG/dx.
    auto& G = rw.gX[static_cast<std::size_t>(a)];
    for (int i = 0; i < 3; ++i)
      G[static_cast<std::size_t>(i)] = rs.Mo[0][i] * g[0] + rs.Mo[1][i] * g[1] + rs.Mo[2][i] * g[2];
    rw.gXc[static_cast<std::size_t>(a)] = G;
  }
}

// TLS: the 21 values of each TLS block (groups g0+1..g1), and the position
// dependence of U (r = offset - centre of mass, plus the reference atom's
// offset for a satellite) carried into the Cartesian gradients.
template <class Real, class Sink>
[[gnu::always_inline]] inline void tls_derivatives(Rigid_Work<Real>& rw, const Rigid_Setup<Real>& rs,
                                                   const Rigid_Totals<Real>& T, int g0, int g1, Sink& add) {
  const auto& RB = Rigid_Body_Tables;
  const int n = rs.in.n, iph = rs.in.iph, nat = rs.in.nat, off = rs.in.off;
  const Real M2 = rs.M2;
  auto& gXc = rw.gXc;
  auto local = [&](int J) { return J - off; };  // phase index of an absolute atom, or out of range
  auto in_phase = [&](int J) { return J > off && J <= off + nat; };
  std::array<V3<Real>, Max_Rigid_Groups + 1> Rsum{};
  std::array<std::array<Real, 21>, Max_Rigid_Groups + 1> dT{};
  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    const auto& w = rw.W[static_cast<std::size_t>(a)];
    if (!w.tls) continue;
    const int grp = RB.Atom_Group[static_cast<std::size_t>(J)];
    const int tg = tls_group(grp);
    Real c[4], dfa, dfb;
    sum_weights(T, w, c, dfa, dfb);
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
}

// The gradients of the groups (origin, angles, a satellite's own chi)
// gathered from their atoms, taken from the last: a satellite's atoms hand
// their gradient to its reference atoms before those are chained. Internal
// coordinates and bond parameters go to their slots at once.
template <class Real>
struct Group_Gradients {
  std::array<V3<Real>, Max_Rigid_Groups + 1> dOrigin{}, dAngles{};
  std::array<Real, Max_Rigid_Groups + 1> dChi_own{};
};

template <class Real, class Sink>
[[gnu::always_inline]] inline void chain_group_gradients(Rigid_Work<Real>& rw, const Rigid_Setup<Real>& rs,
                                                         const Mat3f& cr_orth, Group_Gradients<Real>& gg, Sink& add) {
  const auto& RB = Rigid_Body_Tables;
  const int nat = rs.in.nat, off = rs.in.off;
  const Real M2 = rs.M2;
  auto& gXc = rw.gXc;
  auto& dOrigin = gg.dOrigin;
  auto& dAngles = gg.dAngles;
  auto& dChi_own = gg.dChi_own;
  auto slot = [&](const tables::Atom_Entry& atom, int p, Real d) { add_slot(add, M2, atom, p, d); };
  auto local = [&](int J) { return J - off; };  // phase index of an absolute atom, or out of range
  auto in_phase = [&](int J) { return J > off && J <= off + nat; };
  std::array<Vec3f, 6> D{};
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
    Group_Position_Jacobian(grp, J, D, rw.internal_columns);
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
}

// The groups' gradients g0+1..g1 to the slots of their first atoms: origin
// 12..14, angles 7, 8 and 15 (a satellite's own chi in 15).
template <class Real, class Sink>
[[gnu::always_inline]] inline void group_slots(const Group_Gradients<Real>& gg, Real M2, int g0, int g1, Sink& add) {
  const auto& RB = Rigid_Body_Tables;
  for (int g = g0 + 1; g <= g1; ++g) {
    const auto& G = RB.Group[static_cast<std::size_t>(g)];
    if (G.First_Atom < 1) continue;
    const auto& first = tables::Atom_Tables(G.First_Atom);
    const int opt = std::abs(G.Option);
    if (opt == 2) {
      if (first.Number[15] != 0) add_slot(add, M2, first, 15, gg.dChi_own[static_cast<std::size_t>(g)]);
      continue;
    }
    for (int k = 0; k < 3; ++k)
      if (first.Number[static_cast<std::size_t>(12 + k)] != 0)
        add_slot(add, M2, first, 12 + k, gg.dOrigin[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)]);
    const int ang[3] = {7, 8, 15};
    for (int k = 0; k < 3; ++k)
      if (first.Number[static_cast<std::size_t>(ang[k])] != 0)
        add_slot(add, M2, first, ang[k], gg.dAngles[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)]);
  }
}

// F2, A + iB and (through `add`) the derivatives of one reflection of a
// rigid-body phase.
template <class Real, class Sink>
void kernel(const Rigid_Input<Real>& given, Real& F2, Real& A_out, Real& B_out, Sink&& add) {
  auto& RB = Rigid_Body_Tables;
  Rigid_Work<Real>& rw = rigid_work<Real>();
  Block_Work& bw = block_work();
  const Rigid_Setup<Real> rs = set_up_rigid(rw, given);
  if (rs.blocks) {
    refresh_plain_cache(bw.pc, rs);
    block_sums(bw, rw, rs);
  }
  Species_Factors<Real> sf;
  Rigid_Sums<Real> S;
  for (int a = 1; a <= rs.in.nat; ++a) add_rigid_atom(rw, bw, rs, sf, a, S);
  if (rs.records) {
    // Written once: every phase's orientation file is done with.
    for (int q = 1; q <= tables::Max_Phases; ++q)
      if (runtime::Unit_Is_Open(Orientation_Unit + q)) runtime::Close_Unit(Orientation_Unit + q);
    RB.Orientation_Written = true;
  }
  Real A, B;
  close_rigid_reflection(rs, S, A, B, F2, A_out, B_out);
  if (!rs.want) return;

  const auto& pp = tables::Phase_Pattern_Tables(rs.in.iph, rs.in.n);
  const Rigid_Totals<Real> T{S.Xc, S.Xs, S.Yc, S.Ys, A, B, std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2};
  atom_parameter_derivatives(rw, rs, T, add);
  const int g0 = RB.Groups_Before[static_cast<std::size_t>(rs.in.iph)];
  const int g1 = RB.Groups_After[static_cast<std::size_t>(rs.in.iph)];
  if (g1 <= g0) return;
  tls_derivatives(rw, rs, T, g0, g1, add);
  const auto& PM = tables::Phase_Matrix_Tables[static_cast<std::size_t>(rs.in.iph)];
  const Mat3f cr_orth = [&] {
    Mat3f m;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        m(i + 1, j + 1) = PM.Cr_Orth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return m;
  }();
  Group_Gradients<Real> gg;
  chain_group_gradients(rw, rs, cr_orth, gg, add);
  group_slots(gg, rs.M2, g0, g1, add);
}

}  // namespace

void Calc_SF_Jbt4(const Nuclear_Reflection& x, float& f2) {
  float A = 0, B = 0;
  kernel<float>({x.n, x.r, x.p, x.nsym, x.nat, x.off, x.cen, x.h, x.s2, true, false}, f2, A, B,
                [](int L, float m, float d) { dimensions::add_slot_derivative(L, m, d); });
}

void Rigid_Body_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic) {
  F2 = 0.0f;
  magnetic = 0.0f;
  if (p < 1 || p > tables::Max_Phases) return;
  int off = 0;
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  Calc_SF_Jbt4({n, i, p, sym.Nsym, tables::Phase_Tables(p).Nat, off, sym.Cen, h, s2}, F2);
}

void Calc_SF_Jbt4_Double(const Nuclear_Reflection_Double& x, double& f2, double& A, double& B,
                         std::vector<double>& deriv) {
  const Rigid_Input<double> in{x.n, x.r, x.p, x.nsym, x.nat, x.off, x.cen, x.h, x.s2, false, false};
  kernel<double>(in, f2, A, B, [&](int L, float m, double d) {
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

void Calc_SF_Jbt4_Cost(const Nuclear_Reflection& x, float& f2) {
  float A = 0, B = 0;
  kernel<float>({x.n, x.r, x.p, x.nsym, x.nat, x.off, x.cen, x.h, x.s2, true, true}, f2, A, B,
                [](int, float, float) {});
}

}  // namespace qv::structure_factors
