/*
 * For one reflection, sums the atoms of a magnetic phase over the operators of its magnetic group
 * and forms a nuclear and a magnetic intensity, with their derivatives by the atom parameters. The
 * entry points at the end wrap one templated kernel, which fixes the reflection's terms, prepares
 * the moments if stale, fills the operator terms and runs the atom sums. Derivatives need a second
 * pass over the atoms, because they use the totals of the first. They leave through a callable, so
 * the same code serves the run arrays and plain vectors. Static work areas carry the prepared
 * moments from call to call.
 */
#include "refinement/structure_factors/magnetic_sf/jbt10_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/magnetic_sf/prepared_state.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::magnetic_sf {

namespace {

constexpr int Max_Ops = tables::Max_Phase_Operators;
// Degrees to radians; cell angles and spherical moment angles are both held in degrees.
constexpr double Deg = 0.017453292519943295;
constexpr double Bohr_Length = 0.26954200863838196;  // 10^-12 cm per Bohr magneton

template <class Real>
using V3 = std::array<Real, 3>;
template <class Real>
using M3 = std::array<std::array<Real, 3>, 3>;  // m[i][j], row i, column j

// The moments of one phase as coefficients along the lattice vectors
// (w_i = m_i / |a_i|) and their derivatives by slots 6 to 8.
template <class Real>
struct Phase_Moments {
  // The moments are reused while this flag is set and the generation, the cycle and the atom count
  // still match those of the call; otherwise kernel prepares them again.
  bool prepared = false;
  unsigned generation = 0;
  int cycle = 0;
  V3<Real> abc{};
  Real ca = 0, cb = 0, cg = 0;
  // Indexed by the atom's place in the phase, k - 1, not by its global number. Atoms without a
  // moment keep a zero entry, so the indices stay aligned.
  std::vector<V3<Real>> w;
  // dw[k - 1][s][i] is the change of w_i by slot 6 + s. For spherical moments the two angle rows
  // are per degree.
  std::vector<std::array<V3<Real>, 3>> dw;
};

// Per atom, what the derivatives need.
template <class Real>
struct Atom_Terms {
  // Global atom number, off + k; the index into the moment vectors is recovered from it as k - off
  // - 1.
  int k = 0;
  bool mag = false;
  Real fr1 = 0, fi1 = 0, occ = 0, pm1 = 0;  // factors at unit occupancy
  Real C = 0, S = 0;
  // Sums over the operators of T sin(phi) h' and T cos(phi) h'. Since phi contains 2 pi h'.x, the
  // change of C by x is -2 pi Xs and that of S is 2 pi Xc.
  V3<Real> Xs{}, Xc{};
  // Sums of T cos(phi) and T sin(phi) times the index products, in the order 11, 22, 33, 12, 13,
  // 23 that the beta slots 13 to 18 also follow.
  std::array<Real, 6> Bc{}, Bs{};
  M3<Real> Sc{}, Ss{};          // sum T cos M', sum T sin M'
  M3<Real> PXs{}, PXc{};         // [k][j]: sum h'_k T sin (M'w)_j, sum h'_k T cos (M'w)_j
  std::array<V3<Real>, 6> PBc{}, PBs{};  // [pair][j]: sum h'h' T cos (M'w)_j, ... sin
  V3<Real> Fc{}, Fs{};           // sum T cos M'w, sum T sin M'w
};

template <class Real>
struct Work10 {
  // Phases are numbered from 1, hence the extra element.
  std::array<Phase_Moments<Real>, tables::Max_Phases + 1> phase;
  // Per operator: h R_g, h.t_g, M'_g.
  std::vector<V3<Real>> hr;
  std::vector<Real> ht;
  std::vector<M3<Real>> mag;
  // Per atom of the call, what the derivatives need.
  std::vector<Atom_Terms<Real>> terms;
};

template <class Real>
Real mag_form_factor(int n, int atom, Real s2, int nsc) {
  // Magnetic and nuclear species have separate indices into the same scattering tables. An atom
  // whose magnetic index is out of range gets a factor of 0 and so adds nothing to the magnetic
  // sums.
  const int j = tables::Scattering_Tables.Atom_Mag_Species(atom, n);
  if (j < 1 || j > tables::Max_Scattering_Entries) return 0;
  const auto& e = tables::Scattering_Tables(j, n);
  // A negative nsc makes the first -nsc entries tabulated: with nsc = -2, entries 1 and 2 are
  // interpolated and entry 3 uses its coefficients. A tabulated entry without points gives 0 and
  // does not fall back to the coefficients. The table abscissa is 2000 sin(theta)/lambda, which is
  // 1000/d: s2 = 0.25 is looked up at 1000.
  if (nsc < 0 && j <= -nsc) {
    float f = 0.0f;
    if (e.N_Points > 0)
      structure_factors::Interpolate_Scat_Factor(n, static_cast<float>(2000.0 * std::sqrt(double(s2))), j, f);
    return Real(f);
  }
  const auto& c = e.Coeff;
  return Real(c[1]) * std::exp(-Real(c[2]) * s2) + Real(c[3]) * std::exp(-Real(c[4]) * s2) +
         Real(c[5]) * std::exp(-Real(c[6]) * s2) + Real(c[7]);
}

// f0 + f' and f'' of the atom's nuclear species; an atom without one
// scatters as 1, as in the nuclear kernel.
template <class Real>
void nuclear_form_factor(int n, int atom, Real s2, int nsc, Real& fr, Real& fi) {
  const int j = tables::Scattering_Tables.Atom_Species(atom, n);
  fr = 1;
  fi = 0;
  if (j < 1 || j > tables::Max_Scattering_Entries) return;
  const auto& e = tables::Scattering_Tables(j, n);
  Real f0;
  // Same choice as for the magnetic factor, but with nine coefficients in the analytic form. A
  // tabulated entry without points leaves f0 at 0, and the dispersion terms below are still added.
  if (nsc < 0 && j <= -nsc) {
    float f = 0.0f;
    if (e.N_Points > 0)
      structure_factors::Interpolate_Scat_Factor(n, static_cast<float>(2000.0 * std::sqrt(double(s2))), j, f);
    f0 = Real(f);
  } else {
    const auto& q = e.Coeff;
    f0 = Real(q[1]) * std::exp(-Real(q[2]) * s2) + Real(q[3]) * std::exp(-Real(q[4]) * s2) +
         Real(q[5]) * std::exp(-Real(q[6]) * s2) + Real(q[7]) * std::exp(-Real(q[8]) * s2) + Real(q[9]);
  }
  fr = f0 + Real(e.Real1);
  fi = Real(e.Real2);
}

// Turns slots 6 to 8 of each atom into coefficients along the lattice vectors. The operator
// matrices act on these; atom_sums multiplies the result by the cell lengths again. A component of
// 2 along an axis of length 4 is kept as 0.5, and an identity operator gives back 0.5 * 4 = 2.
template <class Real>
void prepare(int n, int p, int nat, int off, Phase_Moments<Real>& pm) {
  const auto& cell = tables::Cycle_Cell_Tables.Stored_Cell(p, n);
  pm.abc = {Real(cell[0]), Real(cell[1]), Real(cell[2])};
  pm.ca = Real(std::cos(double(cell[3]) * Deg));
  pm.cb = Real(std::cos(double(cell[4]) * Deg));
  pm.cg = Real(std::cos(double(cell[5]) * Deg));
  M3<Real> C{};
  const auto& src = tables::Phase_Matrix_Tables[static_cast<std::size_t>(p)].Orth_Cr_Copy;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) C[i][j] = Real(src[i][j]);
  // Takes a Cartesian vector to coefficients along the lattice vectors, so the spherical branch
  // needs no division by the cell lengths.
  auto lattice = [&](const V3<Real>& v) {
    return V3<Real>{C[0][0] * v[0] + C[0][1] * v[1] + C[0][2] * v[2], C[1][0] * v[0] + C[1][1] * v[1] + C[1][2] * v[2],
                    C[2][0] * v[0] + C[2][1] * v[1] + C[2][2] * v[2]};
  };
  // The sign of Jbt selects the meaning of slots 6 to 8: negative for modulus, phi and theta,
  // otherwise components along the cell axes.
  const bool spherical = tables::Phase_Tables(p).Jbt < 0;
  pm.w.assign(static_cast<std::size_t>(nat), V3<Real>{});
  pm.dw.assign(static_cast<std::size_t>(nat), {});
  for (int k = 1; k <= nat; ++k) {
    const auto& a = tables::Atom_Tables(off + k);
    // Must agree with the test for t.mag in atom_sums: an atom accepted there but skipped here
    // would enter with a zero moment.
    if (a.N_t != 1 && a.N_t != 3) continue;
    auto& w = pm.w[static_cast<std::size_t>(k - 1)];
    auto& dw = pm.dw[static_cast<std::size_t>(k - 1)];
    if (!spherical) {
      for (int i = 0; i < 3; ++i) {
        const Real len = pm.abc[static_cast<std::size_t>(i)];
        // A zero cell length gives a zero coefficient and derivative instead of a division by
        // zero.
        const Real inv = len != 0 ? Real(1) / len : Real(0);
        w[static_cast<std::size_t>(i)] = Real(a.Value[static_cast<std::size_t>(6 + i)]) * inv;
        dw[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = inv;
      }
    } else {
      const Real m = Real(a.Value[6]);
      const Real ph = Real(a.Value[7]) * Real(Deg), th = Real(a.Value[8]) * Real(Deg);
      const V3<Real> unit{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
      // The extra factor Deg makes the derivative per degree, the unit in which the angle is
      // stored.
      const V3<Real> dphi{-m * std::sin(th) * std::sin(ph) * Real(Deg), m * std::sin(th) * std::cos(ph) * Real(Deg), 0};
      const V3<Real> dth{m * std::cos(th) * std::cos(ph) * Real(Deg), m * std::cos(th) * std::sin(ph) * Real(Deg),
                         -m * std::sin(th) * Real(Deg)};
      const V3<Real> u = lattice(unit);
      for (int i = 0; i < 3; ++i) w[static_cast<std::size_t>(i)] = m * u[static_cast<std::size_t>(i)];
      dw[0] = u;  // by the modulus: a modulus of 0 keeps its derivative
      dw[1] = lattice(dphi);
      dw[2] = lattice(dth);
    }
  }
  pm.prepared = true;
}

// One call of the kernel: the reflection, the generation of the phase's
// prepared flag for this work area, the caller's options.
template <class Real>
struct Jbt10_Call {
  Jbt10_Inputs<Real> in;
  unsigned generation = 0;
  Call_Options opt;
};

// What the kernel gives back: the two intensities, the nuclear structure
// factor A + iB, the magnetic vector and which of them are to be stored.
template <class Real>
struct Jbt10_Out {
  Real In = 0, Im = 0, A = 0, B = 0;
  std::array<std::complex<Real>, 3> mhv{};
  bool nuclear_stored = false, magnetic_stored = false;
};

// What a call fixes before the atom sums: the operator count, which parts
// are wanted, the reflection used (h T in mode 'T') and the cell metric.
template <class Real>
struct Reflection_Terms10 {
  int nat = 0, mult = 0;
  bool want = false, nuclear = false, magnetic = false, acentric = false;
  bool has_T = false, t_mode = false;
  Real h[3] = {0, 0, 0};
  M3<Real> G{};
};


// The nuclear sums a = sum fr C, b = sum fi S, c = sum fi C, d = sum fr S,
// A = a - b, B = d + c, and the magnetic F_R, F_I.
template <class Real>
struct Sums10 {
  Real a_sum = 0, b_sum = 0, c_sum = 0, d_sum = 0, A = 0, B = 0;
  V3<Real> FR{}, FI{};
};

// The gradient of the magnetic intensity by F_R (P) and F_I (Q).
template <class Real>
struct Gradient10 {
  V3<Real> P{}, Q{};
};

template <class Real>
[[gnu::always_inline]] inline Real domain_entry10(const Call_Options& opt, int i, int j) {
  // The matrix is stored column by column, with i and j from 1: entry (2, 3) is element 7. The
  // pointer is not tested here, so callers must have checked has_T.
  return Real((*opt.domain)[static_cast<std::size_t>((j - 1) * 3 + i - 1)]);
}

template <class Real>
Reflection_Terms10<Real> reflection_terms(const Jbt10_Call<Real>& call, const magnetic::Magnetic_Space_Group_Type& grp) {
  const auto& in = call.in;
  const auto& opt = call.opt;
  const auto& ph = tables::Phase_Tables(in.ph);
  const auto& jc = tables::Job_Controls;
  const auto& ra = dimensions::Refinement_Arrays;
  Reflection_Terms10<Real> t;
  // Keeps off + k, with k up to nat, inside the atom table for an offset that is not negative.
  t.nat = std::clamp(in.nat, 0, tables::Max_Atoms - std::max(in.off, 0));
  // The smallest of the declared multiplicity and the two list lengths, capped at Max_Ops, so one
  // index g is valid in both operator lists.
  t.mult = std::clamp(std::min({grp.Multiplicity, static_cast<int>(grp.Operators.size()),
                                static_cast<int>(grp.Magnetic_Operators.size())}),
                      0, Max_Ops);
  t.want = jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) <= 1 && !ph.Fixed_Structure;
  // Without an allocated IHKL the reflection counts as 0, that is, nuclear only.
  const int ihkl = ra.IHKL.allocated() ? ra.IHKL(in.r, in.n) : 0;
  t.nuclear = (ihkl == 0 || ihkl == 2) && !ph.MAG_ONLY;
  t.magnetic = ihkl != 0;
  t.acentric = in.cen == 1;

  // The reflection used, and T.
  t.has_T = opt.domain != nullptr;
  t.t_mode = t.has_T && opt.mode == 'T';
  const Real* hkl = in.hkl;
  for (int i = 0; i < 3; ++i) t.h[i] = hkl[i];
  if (t.t_mode)
    for (int j = 1; j <= 3; ++j)
      t.h[j - 1] = hkl[0] * domain_entry10<Real>(opt, 1, j) + hkl[1] * domain_entry10<Real>(opt, 2, j) +
                   hkl[2] * domain_entry10<Real>(opt, 3, j);
  return t;
}

// Per operator g of the group: h R_g, h.t_g and M'_g (M_g T unless in mode
// 'T').
template <class Real>
void fill_operators(const magnetic::Magnetic_Space_Group_Type& grp, const Reflection_Terms10<Real>& t,
                    const Call_Options& opt, Work10<Real>& work) {
  const Real* h = t.h;
  work.hr.resize(static_cast<std::size_t>(t.mult));
  work.ht.resize(static_cast<std::size_t>(t.mult));
  work.mag.resize(static_cast<std::size_t>(t.mult));
  for (int g = 0; g < t.mult; ++g) {
    const auto gg = static_cast<std::size_t>(g);
    const auto& op = grp.Operators[gg];
    // The operator is moved from the atom to the indices: h.(R x + t) = (h R).x + h.t. The rotated
    // indices then serve all atoms, and they are also what the betas and the position derivatives
    // need.
    for (int j = 1; j <= 3; ++j)
      work.hr[gg][static_cast<std::size_t>(j - 1)] =
          h[0] * Real(op.Rotation(1, j)) + h[1] * Real(op.Rotation(2, j)) + h[2] * Real(op.Rotation(3, j));
    work.ht[gg] = h[0] * Real(op.Translation[0]) + h[1] * Real(op.Translation[1]) + h[2] * Real(op.Translation[2]);
    const auto& mr = grp.Magnetic_Operators[gg].Rotation;
    M3<Real> M{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) M[a][b] = Real(mr(a + 1, b + 1));
    // M T applied to a moment means that T acts first and the operator second. In mode 'T' the
    // indices already carry the domain, so the matrices stay as they are.
    if (t.has_T && !t.t_mode) {
      M3<Real> MT{};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
          MT[a][b] = M[a][0] * domain_entry10<Real>(opt, 1, b + 1) + M[a][1] * domain_entry10<Real>(opt, 2, b + 1) +
                     M[a][2] * domain_entry10<Real>(opt, 3, b + 1);
      M = MT;
    }
    work.mag[gg] = M;
  }
}

// The operator sums of atom k (1..nat) into t, and its contributions to the
// nuclear and magnetic sums.
template <class Real>
[[gnu::always_inline]] inline void atom_sums(const Jbt10_Call<Real>& call, const Reflection_Terms10<Real>& rt, const Work10<Real>& work, int k,
               Atom_Terms<Real>& t, Sums10<Real>& S) {
  constexpr Real two_pi = sizeof(Real) == 8 ? Real(6.283185307179586) : Real(6.28318548f);
  const int n = call.in.n, off = call.in.off;
  const Real s2 = call.in.s2;
  const auto& opt = call.opt;
  const bool want = rt.want, nuclear = rt.nuclear, acentric = rt.acentric;
  const auto& pm = work.phase[static_cast<std::size_t>(call.in.ph)];
  const V3<Real>& abc = pm.abc;
  const int nsc = tables::Pattern_Tables(n).Nsc;
  const auto& at = tables::Atom_Tables(off + k);
  t.k = off + k;
  t.mag = rt.magnetic && (at.N_t == 1 || at.N_t == 3);
  // The atom number is already set at this point, so the derivative pass still visits this atom
  // and delivers zeros for it.
  if (!nuclear && !t.mag) return;
  V3<Real> x{Real(at.Value[1]), Real(at.Value[2]), Real(at.Value[3])};
  // Moving the positions takes both a matrix and a translation; a matrix alone leaves them
  // unchanged.
  if (rt.has_T && opt.translation != nullptr) {
    const auto& sh = *opt.translation;
    V3<Real> y{};
    for (int i = 1; i <= 3; ++i)
      y[i - 1] = domain_entry10<Real>(opt, i, 1) * x[0] + domain_entry10<Real>(opt, i, 2) * x[1] +
                 domain_entry10<Real>(opt, i, 3) * x[2] + Real(sh[i - 1]);
    x = y;
  }
  const Real tiso = std::exp(-Real(at.Value[4]) * s2);
  t.occ = Real(at.Value[5]);
  if (nuclear) {
    Real f0r, f0i;
    nuclear_form_factor<Real>(n, off + k, s2, nsc, f0r, f0i);
    t.fr1 = f0r * tiso;
    t.fi1 = f0i * tiso;
  }
  V3<Real> w{};
  if (t.mag) {
    // The product in double, kept in the kernel's precision.
    t.pm1 = Real(Bohr_Length * double(tiso) * double(mag_form_factor<Real>(n, off + k, s2, nsc)));
    w = pm.w[static_cast<std::size_t>(k - 1)];
  }
  const Real b[6] = {Real(at.Value[13]), Real(at.Value[14]), Real(at.Value[15]),
                     Real(at.Value[16]), Real(at.Value[17]), Real(at.Value[18])};
  for (int g = 0; g < rt.mult; ++g) {
    const auto gg = static_cast<std::size_t>(g);
    const V3<Real>& u = work.hr[gg];
    const Real phi = two_pi * (u[0] * x[0] + u[1] * x[1] + u[2] * x[2] + work.ht[gg]);
    // For u = (1, 2, 3) this gives 1, 4, 9, 2, 3, 6. The cross products enter the exponent below
    // twice, once for each order of the pair.
    const Real hh[6] = {u[0] * u[0], u[1] * u[1], u[2] * u[2], u[0] * u[1], u[0] * u[2], u[1] * u[2]};
    const Real Tg = std::exp(-(b[0] * hh[0] + b[1] * hh[1] + b[2] * hh[2] + 2 * (b[3] * hh[3] + b[4] * hh[4] + b[5] * hh[5])));
    const Real tc = Tg * std::cos(phi), ts = Tg * std::sin(phi);
    t.C += tc;
    // For a centric phase S and the other sine sums of the nuclear part stay 0, which removes
    // their terms from the intensity and the derivatives.
    if (acentric) t.S += ts;
    if (want && nuclear) {
      for (int q = 0; q < 3; ++q) {
        t.Xs[static_cast<std::size_t>(q)] += ts * u[static_cast<std::size_t>(q)];
        if (acentric) t.Xc[static_cast<std::size_t>(q)] += tc * u[static_cast<std::size_t>(q)];
      }
      for (int q = 0; q < 6; ++q) {
        t.Bc[static_cast<std::size_t>(q)] += tc * hh[q];
        if (acentric) t.Bs[static_cast<std::size_t>(q)] += ts * hh[q];
      }
    }
    if (t.mag) {
      const M3<Real>& M = work.mag[gg];
      V3<Real> mw{};
      for (int j = 0; j < 3; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        mw[jj] = M[jj][0] * w[0] + M[jj][1] * w[1] + M[jj][2] * w[2];
        t.Fc[jj] += tc * mw[jj];
        // Accumulated for centric phases too: the imaginary part goes into the stored magnetic
        // vector, although the intensity leaves it out.
        t.Fs[jj] += ts * mw[jj];
      }
      if (want) {
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i) {
            // The structure factor is linear in w, so these matrix sums applied to a row of dw
            // give the change by a moment parameter without another loop over the operators.
            t.Sc[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] += tc * M[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
            t.Ss[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] += ts * M[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
          }
        for (int q = 0; q < 3; ++q)
          for (int j = 0; j < 3; ++j) {
            t.PXs[static_cast<std::size_t>(q)][static_cast<std::size_t>(j)] += u[static_cast<std::size_t>(q)] * ts * mw[static_cast<std::size_t>(j)];
            t.PXc[static_cast<std::size_t>(q)][static_cast<std::size_t>(j)] += u[static_cast<std::size_t>(q)] * tc * mw[static_cast<std::size_t>(j)];
          }
        for (int q = 0; q < 6; ++q)
          for (int j = 0; j < 3; ++j) {
            t.PBc[static_cast<std::size_t>(q)][static_cast<std::size_t>(j)] += hh[q] * tc * mw[static_cast<std::size_t>(j)];
            t.PBs[static_cast<std::size_t>(q)][static_cast<std::size_t>(j)] += hh[q] * ts * mw[static_cast<std::size_t>(j)];
          }
      }
    }
  }
  if (nuclear) {
    const Real fr = t.fr1 * t.occ, fi = t.fi1 * t.occ;
    S.a_sum += fr * t.C;
    S.c_sum += fi * t.C;
    if (acentric) {
      S.b_sum += fi * t.S;
      S.d_sum += fr * t.S;
    }
  }
  if (t.mag) {
    const Real pmo = t.pm1 * t.occ;
    for (int j = 0; j < 3; ++j) {
      const auto jj = static_cast<std::size_t>(j);
      // The cell length turns a lattice coefficient back into a component along the unit vector of
      // that axis, the form the cosine metric in kernel expects.
      S.FR[jj] += pmo * abc[jj] * t.Fc[jj];
      S.FI[jj] += pmo * abc[jj] * t.Fs[jj];
    }
  }
}

// The derivatives of In and Im by every slot of one atom, through add.
template <class Real, class Sink>
[[gnu::always_inline]] inline void atom_derivatives(const Jbt10_Call<Real>& call, const Reflection_Terms10<Real>& rt, const Work10<Real>& work,
                      const Atom_Terms<Real>& t, const Sums10<Real>& S, bool bijvoet, const Gradient10<Real>& gr,
                      Sink& add) {
  constexpr Real two_pi = sizeof(Real) == 8 ? Real(6.283185307179586) : Real(6.28318548f);
  const auto& opt = call.opt;
  const int off = call.in.off;
  const Real s2 = call.in.s2;
  const bool nuclear = rt.nuclear, acentric = rt.acentric, has_T = rt.has_T;
  const auto& pm = work.phase[static_cast<std::size_t>(call.in.ph)];
  const V3<Real>& abc = pm.abc;
  const Real A = S.A, B = S.B, a_sum = S.a_sum, b_sum = S.b_sum, c_sum = S.c_sum, d_sum = S.d_sum;
  const V3<Real>& P = gr.P;
  const V3<Real>& Q = gr.Q;
  auto dot = [](const V3<Real>& u, const V3<Real>& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  // Positions in the call's frame x' = T x + t: back to x through T^T.
  auto chain = [&](V3<Real> v) {
    // The transpose is the chain rule for x' = T x + t: dI/dx_k = sum_i T(i, k) dI/dx'_i. The
    // condition must match the one that moved the positions in atom_sums.
    if (!(has_T && opt.translation != nullptr)) return v;
    V3<Real> o{};
    for (int k = 1; k <= 3; ++k)
      o[k - 1] = domain_entry10<Real>(opt, 1, k) * v[0] + domain_entry10<Real>(opt, 2, k) * v[1] +
                 domain_entry10<Real>(opt, 3, k) * v[2];
    return o;
  };
  const auto& at = tables::Atom_Tables(t.k);
  // Passes on the number and code of a slot even when the number is 0, so add has to cope with
  // slots that are not refined.
  auto put = [&](int slot, Real dn, Real dm) {
    add(at.Number[static_cast<std::size_t>(slot)], at.Code[static_cast<std::size_t>(slot)], dn, dm);
  };
  // d In from the changes of the atom's four sums.
  auto nuclear_change = [&](Real dC, Real dS, Real occ_factor) {
    if (!nuclear) return Real(0);
    const Real fr = t.fr1 * occ_factor, fi = t.fi1 * occ_factor;
    const Real da = fr * dC, dc = fi * dC, db = acentric ? fi * dS : Real(0), dd = acentric ? fr * dS : Real(0);
    // Must differentiate the same form of In that kernel evaluates: A^2 + B^2, or the sum of the
    // four squares.
    return bijvoet ? 2 * (A * (da - db) + B * (dd + dc)) : 2 * (a_sum * da + b_sum * db + c_sum * dc + d_sum * dd);
  };
  // d Im from the changes of the atom's unit-vector components dFR, dFI.
  auto magnetic_change = [&](const V3<Real>& dR, const V3<Real>& dI) {
    return dot(P, dR) + (acentric ? dot(Q, dI) : Real(0));
  };
  const Real pmo = t.pm1 * t.occ;
  auto scaled = [&](const V3<Real>& v, Real f) {
    return V3<Real>{f * abc[0] * v[0], f * abc[1] * v[1], f * abc[2] * v[2]};
  };
  // Positions.
  V3<Real> dn_x{}, dm_x{};
  for (int k = 0; k < 3; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    dn_x[kk] = nuclear_change(-two_pi * t.Xs[kk], two_pi * t.Xc[kk], t.occ);
    if (t.mag) {
      V3<Real> dR{}, dI{};
      for (int j = 0; j < 3; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        dR[jj] = -two_pi * pmo * abc[jj] * t.PXs[kk][jj];
        dI[jj] = two_pi * pmo * abc[jj] * t.PXc[kk][jj];
      }
      dm_x[kk] = magnetic_change(dR, dI);
    }
  }
  // The chain mixes the three coordinates, so all of them must be formed before any is delivered.
  dn_x = chain(dn_x);
  dm_x = chain(dm_x);
  for (int k = 0; k < 3; ++k) put(k + 1, dn_x[static_cast<std::size_t>(k)], dm_x[static_cast<std::size_t>(k)]);
  // Biso and Occ.
  const Real m_atom = t.mag ? magnetic_change(scaled(t.Fc, pmo), scaled(t.Fs, pmo)) : Real(0);
  const Real m_unit = t.mag ? magnetic_change(scaled(t.Fc, t.pm1), scaled(t.Fs, t.pm1)) : Real(0);
  // Biso enters as exp(-B s2), so its derivative is -s2 times the change produced by the atom's
  // own contribution.
  put(4, -s2 * nuclear_change(t.C, t.S, t.occ), -s2 * m_atom);
  // The contribution is linear in Occ, so its value at unit occupancy is the derivative. Nothing
  // is divided by Occ, and an atom at occupancy 0 keeps its derivative.
  put(5, nuclear_change(t.C, t.S, 1), m_unit);
  // Betas.
  for (int q6 = 0; q6 < 6; ++q6) {
    const auto qq = static_cast<std::size_t>(q6);
    // A cross beta stands twice in the exponent, hence the factor 2 for the last three.
    const Real f = q6 < 3 ? Real(1) : Real(2);
    const Real dn = nuclear_change(-f * t.Bc[qq], -f * t.Bs[qq], t.occ);
    const Real dm = t.mag ? magnetic_change(scaled(t.PBc[qq], -f * pmo), scaled(t.PBs[qq], -f * pmo)) : Real(0);
    put(13 + q6, dn, dm);
  }
  // The moment.
  if (t.mag) {
    const auto& dw = pm.dw[static_cast<std::size_t>(t.k - off - 1)];
    for (int s = 0; s < 3; ++s) {
      const auto& v = dw[static_cast<std::size_t>(s)];
      V3<Real> dR{}, dI{};
      for (int j = 0; j < 3; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        // Same product as in atom_sums with a row of dw in place of w; the nuclear part does not
        // depend on the moment, so its derivative is passed as 0.
        dR[jj] = pmo * abc[jj] * (t.Sc[jj][0] * v[0] + t.Sc[jj][1] * v[1] + t.Sc[jj][2] * v[2]);
        dI[jj] = pmo * abc[jj] * (t.Ss[jj][0] * v[0] + t.Ss[jj][1] * v[1] + t.Ss[jj][2] * v[2]);
      }
      put(6 + s, 0, magnetic_change(dR, dI));
    }
  }
}

// The kernel: the reflection's terms, the moments of the cycle, the
// operators, the atom sums, the nuclear and magnetic intensities and, when
// wanted, the derivatives of every atom.
template <class Real, class Sink>
void kernel(const Jbt10_Call<Real>& call, Work10<Real>& work, Jbt10_Out<Real>& out, Sink&& add) {
  const auto& in = call.in;
  const int n = in.n, p = in.ph, off = in.off;
  const Real s2 = in.s2;
  out = {};
  // Written as a negation so that a NaN is turned away as well as zero and negative values. The
  // output was cleared just before, so these returns give zero intensities and no store flags.
  if (!(s2 > 0) || p < 1 || p > tables::Max_Phases) return;
  const auto& group_slot = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(p)];
  if (!group_slot.has_value()) return;
  const auto& grp = *group_slot;
  out.magnetic_stored = true;  // Mhv: the vector, or 0 for a reflection without a magnetic part
  const auto& jc = tables::Job_Controls;
  const Reflection_Terms10<Real> rt = reflection_terms(call, grp);
  const int nat = rt.nat;

  // Moments once per phase and cycle.
  auto& pm = work.phase[static_cast<std::size_t>(p)];
  // The atom count is compared too, because atom_sums indexes the prepared moments by k - 1 up to
  // nat.
  if (!pm.prepared || pm.generation != call.generation || pm.cycle != jc.Current_Cycle ||
      static_cast<int>(pm.w.size()) != nat) {
    prepare<Real>(n, p, nat, off, pm);
    pm.generation = call.generation;
    pm.cycle = jc.Current_Cycle;
  }
  const V3<Real>& abc = pm.abc;
  // Cosines of the cell angles with a unit diagonal: the metric for components along unit vectors,
  // as F_R and F_I are, so the lengths do not appear in it.
  const M3<Real> G{{{1, pm.cg, pm.cb}, {pm.cg, 1, pm.ca}, {pm.cb, pm.ca, 1}}};
  fill_operators(grp, rt, call.opt, work);

  auto& terms = work.terms;
  // Resets each term before the sums; the storage is shared by successive calls, and old values
  // would otherwise be added to.
  terms.assign(static_cast<std::size_t>(nat), {});
  Sums10<Real> S;
  for (int k = 1; k <= nat; ++k) atom_sums(call, rt, work, k, terms[static_cast<std::size_t>(k - 1)], S);

  // Nuclear results.
  const auto& ppt = tables::Phase_Pattern_Tables(p, n);
  const bool bijvoet = std::abs(ppt.Irf) == 4 && std::abs(ppt.iPow) < 2;
  // Set even without a nuclear part, since the derivative pass reads both.
  S.A = S.a_sum - S.b_sum;
  S.B = S.d_sum + S.c_sum;
  if (rt.nuclear) {
    // The four squares are the mean of |F(h)|^2 and |F(-h)|^2, because b and d change sign with h.
    // With a = 3, b = 1 and c = d = 0 the pair gives 4 and 16, mean 10 = 9 + 1, while the single
    // reflection gives 4.
    out.In = bijvoet ? S.A * S.A + S.B * S.B
                     : S.a_sum * S.a_sum + S.b_sum * S.b_sum + S.c_sum * S.c_sum + S.d_sum * S.d_sum;
    out.A = S.A;
    out.B = S.B;
    out.nuclear_stored = true;
  }

  // Magnetic intensity.
  const Real* h = rt.h;
  const V3<Real>& FR = S.FR;
  const V3<Real>& FI = S.FI;
  // With s2 = (sin(theta)/lambda)^2 this is d^2, or 1/|h|^2, and normalises the projection of F on
  // the scattering vector.
  const Real d2 = Real(0.25) / s2;
  const V3<Real> q{abc[0] != 0 ? h[0] / abc[0] : Real(0), abc[1] != 0 ? h[1] / abc[1] : Real(0),
                   abc[2] != 0 ? h[2] / abc[2] : Real(0)};
  auto Gv = [&](const V3<Real>& v) {
    return V3<Real>{G[0][0] * v[0] + G[0][1] * v[1] + G[0][2] * v[2], G[1][0] * v[0] + G[1][1] * v[1] + G[1][2] * v[2],
                    G[2][0] * v[0] + G[2][1] * v[1] + G[2][2] * v[2]};
  };
  auto dot = [](const V3<Real>& u, const V3<Real>& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  const V3<Real> GFR = Gv(FR), GFI = Gv(FI);
  const Real fq_r = dot(FR, q), fq_i = dot(FI, q);
  if (rt.magnetic) {
    // Length squared minus the part along h. For a cubic cell of 2, h = (1, 0, 0) and s2 = 1/16,
    // d2 is 4 and q is (0.5, 0, 0). F = (3, 0, 0) gives 9 - 4 * 1.5^2 = 0, and F = (0, 3, 0) gives
    // 9.
    out.Im = dot(FR, GFR) - d2 * fq_r * fq_r;
    if (rt.acentric) out.Im += dot(FI, GFI) - d2 * fq_i * fq_i;
    const Real sm = Real(tables::Phase_Symmetry_Tables(p).Multiplicity_Real);
    // Only the vector carries the multiplicity factor; Im is returned without it.
    for (int j = 0; j < 3; ++j)
      out.mhv[static_cast<std::size_t>(j)] = {sm * FR[static_cast<std::size_t>(j)], sm * FI[static_cast<std::size_t>(j)]};
  }
  if (!rt.want) return;

  Gradient10<Real> gr;
  for (int j = 0; j < 3; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    // Gradient of the quadratic form above; the factor 2 holds because G is symmetric.
    gr.P[jj] = 2 * (GFR[jj] - d2 * fq_r * q[jj]);
    gr.Q[jj] = rt.acentric ? 2 * (GFI[jj] - d2 * fq_i * q[jj]) : Real(0);
  }
  for (const auto& t : terms) {
    if (t.k == 0) continue;
    atom_derivatives(call, rt, work, t, S, bijvoet, gr, add);
  }
}

// The phase of the nuclear structure factor in [0, 2 pi).
float phase_of(float A, float B) {
  const float f2 = A * A + B * B;
  // Below the threshold the sine is taken as 0, so the phase becomes 0, or pi when A is negative.
  float x = f2 >= 1.0e-5f ? B / std::sqrt(f2) : 0.0f;
  // Rounding can push the ratio slightly past 1 in size, where asin would return NaN.
  x = std::clamp(x, -1.0f, 1.0f);
  float phi = f2 >= 1.0e-6f ? std::asin(x) : 0.0f;
  // asin covers only the half circle with A >= 0. A = -1, B = 1 gives 0.785 and then pi - 0.785 =
  // 2.356; A = 1, B = -1 gives -0.785, wrapped to 5.498.
  if (A < 0) phi = 3.14159265f - phi;
  if (phi < 0) phi += 6.28318548f;
  return phi;
}

// The work areas of the entry points: the full kernel's, the search
// cost's and the double-precision form's. The kernels run on the caller's
// thread; no caller runs them from several threads.
Work10<float> full_work, cost_work;
// Keeps its own prepared moments but follows the full generation counter, so
// Clear_Magnetic_Prepared makes it stale together with full_work.
Work10<double> double_work;

template <bool cost>
void single(const Jbt10_Reflection& x, float& In, float& Im, const Call_Options& o) {
  const int n = x.n, r = x.r, ph = x.ph;
  Jbt10_Out<float> out;
  // The counter has to match the work area chosen below; otherwise clearing one set of prepared
  // moments would not refresh it.
  const unsigned gen = cost ? detail::Cost_Generation(ph) : detail::Full_Generation(ph);
  kernel<float>({x, gen, o}, cost ? cost_work : full_work, out,
                [](int L, float m, float dn, float dm) { dimensions::add_slot_derivative(L, m, dn + dm); });
  In = out.In;
  Im = out.Im;
  const float A = out.A, B = out.B;
  auto& ra = dimensions::Refinement_Arrays;
  // A purely magnetic reflection leaves the stored nuclear values as they were.
  if (out.nuclear_stored) {
    if (ra.ASFA.allocated()) ra.ASFA(r, n) = A;
    if (ra.BSFA.allocated()) ra.BSFA(r, n) = B;
    const int rpa = tables::Job_Controls.Rpa;
    if (ra.FHASEN.allocated() && (tables::Pattern_Tables(n).Fou != 0 || rpa == -5 || rpa == -4 || rpa == -1))
      ra.FHASEN(r, n) = phase_of(A, B);
  }
  if (ra.Mhv.allocated() && out.magnetic_stored)
    for (int j = 1; j <= 3; ++j) ra.Mhv(j, r) = out.mhv[static_cast<std::size_t>(j - 1)];
}

}  // namespace

void Calc_SF_Jbt10(const Jbt10_Reflection& x, float& In, float& Im, const Call_Options& options) {
  single<false>(x, In, Im, options);
}

void Calc_SF_Jbt10_Cost(const Jbt10_Reflection& x, float& In, float& Im, const Call_Options& options) {
  single<true>(x, In, Im, options);
}

void Calc_SF_Jbt10_Double(const Jbt10_Reflection_Double& x, double& In, double& Im, Jbt10_Double_Result& out,
                          std::vector<double>& deriv, const Call_Options& options, std::vector<double>* dIn,
                          std::vector<double>* dIm) {
  Jbt10_Out<double> o;
  kernel<double>({x, detail::Full_Generation(x.ph), options}, double_work, o, [&](int L, float m, double dn, double dm) {
    // Number 0 marks a slot that is not refined.
    if (L <= 0) return;
    const auto l = static_cast<std::size_t>(L);
    // Adds to what the vector holds, so the caller clears it before the first reflection. Numbers
    // beyond its size are dropped without notice, and dIn and dIm are treated the same way.
    if (l < deriv.size()) deriv[l] += double(m) * (dn + dm);
    if (dIn != nullptr && l < dIn->size()) (*dIn)[l] += double(m) * dn;
    if (dIm != nullptr && l < dIm->size()) (*dIm)[l] += double(m) * dm;
  });
  In = o.In;
  Im = o.Im;
  out.A = o.A;
  out.B = o.B;
  out.mhv = o.mhv;
}

}  // namespace qv::magnetic_sf
