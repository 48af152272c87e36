/*
 * Computes for one reflection of a phase with a magnetic space group the nuclear intensity and the
 * squared magnetic interaction vector, and in the full form also adds the derivatives to the
 * refinement slots. The three calculating entry points end in kernel(), whose stages must keep
 * their order because each reads what earlier ones left. The totals over the atoms come first and
 * the derivatives need a second pass, which reuses the per-atom sums kept in the work area. The
 * moments persist for a cycle in one file-wide state, so a change of atoms or amplitudes within a
 * cycle must be followed by Clear_Mode_Moments_Prepared. A phase whose group has not been stored
 * by Set_Phase_Magnetic_Group gives zero for both results.
 */
#include "refinement/structure_factors/modes/magnetic_mode_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/modes/mode_kernel.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::modes {
namespace {

constexpr double Two_Pi = 6.283185307179586;
// A larger group is refused as a whole, both when it is stored and in kernel(), and not cut down
// to this many operators.
constexpr int Max_Group_Operators = 384;

using M3 = std::array<std::array<double, 3>, 3>;
using V3 = std::array<double, 3>;

// Holds components along the cell axes, whichever way the atom gives its moment. The derivatives
// are in d for an atom given by components and in jac for a spherical one; d stays empty in the
// second case.
struct Moment {
  V3 m{};
  std::vector<std::pair<int, V3>> d;  // (magnetic amplitude slot j, dm/dA_j)
  bool spherical = false;             // item 12 above 1: items 6-8 are Rm, Rphi, Rtheta
  std::array<V3, 3> jac{};            // dm/d(Rm, Rphi, Rtheta)
};
// Atoms are indexed by their number in the whole atom table, counted from 1, hence the extra
// element. A phase's cycle entry means something only while its ready flag is set.
struct Moment_State {
  std::vector<Moment> atoms = std::vector<Moment>(tables::Max_Atoms + 1);
  std::array<bool, tables::Max_Phases + 1> ready{};
  std::array<int, tables::Max_Phases + 1> cycle{};
};
// The moments of the cycle, shared by the full kernel and the cost form;
// the kernels run on the caller's thread and no caller runs them from
// several threads.
Moment_State mode_moments;

// N_t 1 and 3 carry a moment, while the kernel uses betas for N_t of 2 and above, so a 3 has both
// and a 2 only betas.
bool magnetic_atom(const tables::Atom_Entry& a) { return a.N_t == 1 || a.N_t == 3; }

// The moments of the magnetic atoms: their components plus the magnetic
// modes, once per phase and cycle.
void prepare_moments(Moment_State& moments, int ph, int nat, int off, const V3& abc) {
  const auto p = static_cast<std::size_t>(ph);
  // The flag alone is not enough: the amplitudes may differ in the next cycle, so moments of an
  // earlier cycle are built again.
  if (moments.ready[p] && moments.cycle[p] == tables::Job_Controls.Current_Cycle) return;
  const auto& modes = tables::Mode_Tables(ph);
  const int nv = tables::Magnetic_Vector_Count(ph);
  // Magnetic amplitudes are numbered after the structural ones: with a Mode_Count of 100, a vector
  // with Nm = 3 belongs to slot 103.
  const int base = std::max(modes.Mode_Count, 0);
  const int namp = std::max(modes.N_Magnetic_Amplitudes, 0);
  for (int k = off + 1; k <= off + nat; ++k) {
    const auto& atom = tables::Atom_Tables(k);
    Moment& M = moments.atoms[static_cast<std::size_t>(k)];
    // The entries live on from the last cycle, and the additions below would pile up on them
    // without this.
    M.d.clear();
    for (int c = 0; c < 3; ++c) M.m[static_cast<std::size_t>(c)] = atom.Value[static_cast<std::size_t>(6 + c)];
    M.spherical = magnetic_atom(atom) && atom.Value[12] > 1.0f;
    if (M.spherical) {
      // Rm along (Rphi, Rtheta) of the Cartesian frame, to components along
      // the cell axes: the Cartesian-to-crystal matrix, times a, b, c.
      const auto& oc = tables::Phase_Matrix_Tables[p].Orth_Cr_Copy;
      const double deg = 0.017453292, rm = atom.Value[6];
      const double ph_ = atom.Value[7] * deg, th = atom.Value[8] * deg;
      // The unit direction from the two angles: Rtheta = 90 and Rphi = 0 give (1, 0, 0). Its two
      // derivatives carry the factor deg because the refined items are in degrees.
      const V3 u{std::sin(th) * std::cos(ph_), std::sin(th) * std::sin(ph_), std::cos(th)};
      const V3 du_phi{-std::sin(th) * std::sin(ph_) * deg, std::sin(th) * std::cos(ph_) * deg, 0.0};
      const V3 du_th{std::cos(th) * std::cos(ph_) * deg, std::cos(th) * std::sin(ph_) * deg, -std::sin(th) * deg};
      auto axial = [&](const V3& v, double scale) {
        V3 out{};
        for (int c = 0; c < 3; ++c) {
          double x = 0;
          for (int j = 0; j < 3; ++j) x += oc[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)] * v[static_cast<std::size_t>(j)];
          out[static_cast<std::size_t>(c)] = scale * x * abc[static_cast<std::size_t>(c)];
        }
        return out;
      };
      M.m = axial(u, rm);
      // The derivative by Rm is the direction itself, so it is still there when Rm is 0, whereas
      // the two angular ones vanish then.
      M.jac = {axial(u, 1.0), axial(du_phi, rm), axial(du_th, rm)};
      // A spherical moment takes no contribution from the magnetic modes.
      continue;
    }
    if (!magnetic_atom(atom)) continue;
    for (int v = 1; v <= nv; ++v) {
      const auto& vec = tables::Mode_Tables.Magnetic_Polarisation_Vectors(v, ph);
      // A vector counts only if its label matches the atom exactly and its amplitude number lies
      // in 1 to namp; others are passed over without notice.
      if (vec.Atm != atom.Label || vec.Nm < 1 || vec.Nm > namp) continue;
      const int j = base + vec.Nm;
      const double A = tables::Mode_Amplitude(ph, j);
      V3 dm{};
      for (int c = 0; c < 3; ++c) {
        dm[static_cast<std::size_t>(c)] = double(vec.Coeff) * vec.V[static_cast<std::size_t>(c)] * abc[static_cast<std::size_t>(c)];
        M.m[static_cast<std::size_t>(c)] += A * dm[static_cast<std::size_t>(c)];
      }
      // An amplitude that is not refined has already moved the moment above; only its derivative
      // is left out.
      if (tables::Mode_Amplitude_Number(ph, j) == 0) continue;
      // Several vectors may tie the same atom to one amplitude. Their derivatives are added into a
      // single entry, so the amplitude's slot is served once per atom and component.
      auto it = std::find_if(M.d.begin(), M.d.end(), [j](const auto& e) { return e.first == j; });
      if (it == M.d.end()) it = M.d.insert(M.d.end(), {j, V3{}});
      for (int c = 0; c < 3; ++c) it->second[static_cast<std::size_t>(c)] += dm[static_cast<std::size_t>(c)];
    }
  }
  moments.ready[p] = true;
  moments.cycle[p] = tables::Job_Controls.Current_Cycle;
}

// Returns f with the real anomalous part added and puts the imaginary part in g. An atom without a
// valid species counts as a unit scatterer, f = 1 and g = 0.
double nuclear_f(int n, int k, double s2, double& g) {
  g = 0;
  const int j = tables::Scattering_Tables.Atom_Species(k, n);
  const int count = std::min(tables::Scattering_Tables.Species_Count[static_cast<std::size_t>(n)],
                             structure_factors::Max_Species);
  if (j < 1 || j > count) return 1;
  const auto& e = tables::Scattering_Tables(j, n);
  const auto& pat = tables::Pattern_Tables(n);
  g = e.Real2;
  // A negative Nsc tells how many of the first species may come from a table: -2 means species 1
  // and 2, provided they have points.
  if (pat.Nsc < 0 && j <= -pat.Nsc && e.N_Points > 0) {
    float fi = 1.0f;
    // The table is entered with 1000 / d, as sqrt(s2) = 1 / (2d): s2 = 0.01 gives 200, or d = 5.
    structure_factors::Interpolate_Scat_Factor(n, static_cast<float>(2000 * std::sqrt(s2)), j, fi);
    return double(fi) + e.Real1;
  }
  const auto& q = e.Coeff;
  return q[1] * std::exp(-double(q[2]) * s2) + q[3] * std::exp(-double(q[4]) * s2) + q[5] * std::exp(-double(q[6]) * s2) +
         q[7] * std::exp(-double(q[8]) * s2) + q[9] + e.Real1;
}

// Here a missing species gives 0, so the atom adds nothing magnetic, in contrast to the 1 of
// nuclear_f. The analytic form has three exponentials with the constant in item 7, and no
// anomalous part.
double magnetic_j0(int n, int k, double s2) {
  const int j = tables::Scattering_Tables.Atom_Mag_Species(k, n);
  if (j < 1 || j > tables::Max_Scattering_Entries) return 0;
  const auto& e = tables::Scattering_Tables(j, n);
  const auto& pat = tables::Pattern_Tables(n);
  if (pat.Nsc < 0 && j <= -pat.Nsc && e.N_Points > 0) {
    float f = 0.0f;
    structure_factors::Interpolate_Scat_Factor(n, static_cast<float>(2000 * std::sqrt(s2)), j, f);
    return f;
  }
  const auto& c = e.Coeff;
  return c[1] * std::exp(-double(c[2]) * s2) + c[3] * std::exp(-double(c[4]) * s2) + c[5] * std::exp(-double(c[6]) * s2) +
         c[7];
}

// The operator sums are kept bare, without f, occupancy or isotropic factor, so that
// atom_derivatives can differentiate by any of these without dividing it out. They are built up by
// addition and must start from zero.
struct Atom_Work {
  double Aj = 0, Bj = 0, f = 1, g = 0, dw = 1, occ = 0, p1 = 0;  // p1: magnetic weight at unit occupancy
  std::array<double, 3> dA{}, dB{};                               // by the transformed position
  std::array<double, 6> dAb{}, dBb{};                             // by the betas
  // C and S are the operator matrices summed with cosine and sine weights; applied to the moment
  // they give the atom's share of F_R and F_I. The first index of dC and dS is the coordinate.
  M3 C{}, S{};
  std::array<M3, 3> dC{}, dS{};
  bool mag = false;
};

// What a call fixes before the atom sums: which parts are wanted, the
// operator count, the cell terms of the phase in the pattern, the domain
// matrix P and the scattering vector (moved by P in mode 'T').
struct Reflection_Terms {
  int ihkl = 0;
  bool do_nuclear = false, do_magnetic = false, want = false, acentric = false;
  int nops = 0;
  int nat = 0;  // clamped to the atom table
  double s2 = 0;
  V3 abc{};
  M3 gm{};
  M3 P{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  bool domain = false, t_mode = false, move = false;
  V3 h{};
};

// Per operator: h R, h.t, the beta products and the magnetic matrix.
struct Op {
  V3 hp;
  double ht;
  std::array<double, 6> p6;
  M3 M;
};

// The work area of the kernel: the operator terms and the atoms of a call.
struct Mode_Work {
  std::vector<Op> ops;
  std::vector<Atom_Work> atoms;
};
// Kept between calls so that the vectors reuse their storage; the contents do not carry over.
Mode_Work work;

// The structure-factor sums of the call: nuclear A, B (with the anomalous
// parts A2, B2) and the magnetic F_R, F_I.
struct Sums {
  double A = 0, B = 0, A2 = 0, B2 = 0;
  V3 FR{}, FI{};
};

Reflection_Terms reflection_terms(const Mode_Reflection& x, const magnetic::Magnetic_Space_Group_Type& G,
                                  const Mode_Domain& dom, bool full) {
  const auto& ra = dimensions::Refinement_Arrays;
  const auto& phase = tables::Phase_Tables(x.ph);
  const auto& jc = tables::Job_Controls;
  Reflection_Terms t;
  t.ihkl = ra.IHKL.allocated() ? ra.IHKL(x.r, x.n) : 0;
  // Atoms off + 1 to off + nat must stay inside the table: with room for 10 more after off, a nat
  // of 12 becomes 10.
  t.nat = std::clamp(x.nat, 0, tables::Max_Atoms - std::max(x.off, 0));
  t.s2 = x.s2;
  // A flag of 0, also taken when IHKL is not allocated, asks for the nuclear part only, 2 for both
  // and another value for the magnetic part only. MAG_ONLY removes the nuclear part but does not
  // turn the magnetic one on.
  t.do_nuclear = (t.ihkl == 0 || t.ihkl == 2) && !phase.MAG_ONLY;
  t.do_magnetic = t.ihkl != 0;
  t.want = full && jc.Number_Of_Refined_Parameters != 0 && std::abs(jc.Cry) < 2 && !phase.Fixed_Structure;
  t.acentric = x.cen == 1;
  // The smallest count wins, so neither operator list is read past its end if it is shorter than
  // the stated multiplicity.
  t.nops = std::min({G.Multiplicity, static_cast<int>(G.Operators.size()),
                     static_cast<int>(G.Magnetic_Operators.size()), Max_Group_Operators});
  // The cell of the phase in this pattern as the cycle keeps it (the phase
  // parameters 6 to 11 hold the reciprocal metric, not the cell).
  const auto& cell = tables::Cycle_Cell_Tables.Stored_Cell(x.ph, x.n);
  t.abc = {cell[0], cell[1], cell[2]};
  const double deg = 0.017453292519943295;
  const double ca = std::cos(cell[3] * deg);
  const double cb = std::cos(cell[4] * deg);
  const double cg = std::cos(cell[5] * deg);
  // The metric of unit vectors along the axes, for components along those axes. With gamma = 120
  // the cosine is -0.5, and (1, 1, 0) has the squared length 1 + 1 - 1 = 1.
  t.gm = M3{{{1, cg, cb}, {cg, 1, ca}, {cb, ca, 1}}};

  // The domain: P(i,j), the scattering vector or the magnetic matrices.
  t.domain = dom.P != nullptr;
  // The nine numbers come column by column: P(1,2) is the fourth of them.
  if (t.domain)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) t.P[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = (*dom.P)[static_cast<std::size_t>(3 * j + i)];
  t.t_mode = t.domain && dom.mode == 'T';
  t.h = {x.hkl[0], x.hkl[1], x.hkl[2]};
  if (t.t_mode) {
    // The row vector h times P: a P that swaps the first two axes turns (1, 2, 3) into (2, 1, 3).
    V3 hp{};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) hp[static_cast<std::size_t>(j)] += t.P[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * t.h[static_cast<std::size_t>(i)];
    t.h = hp;
  }
  // Positions are transformed only when a shift is given; a domain with P alone leaves them where
  // they are.
  t.move = t.domain && dom.t != nullptr;
  return t;
}

// The operator terms of the magnetic group for the scattering vector; the
// magnetic matrices times P unless in mode 'T'.
void fill_operators(const magnetic::Magnetic_Space_Group_Type& G, const Reflection_Terms& t, std::vector<Op>& ops) {
  const V3& h = t.h;
  const M3& P = t.P;
  ops.resize(static_cast<std::size_t>(t.nops));
  for (int s = 0; s < t.nops; ++s) {
    const auto& op = G.Operators[static_cast<std::size_t>(s)];
    const auto& mo = G.Magnetic_Operators[static_cast<std::size_t>(s)];
    Op& o = ops[static_cast<std::size_t>(s)];
    // Moving the operator onto h saves transforming each atom, since h.(R x + t) = (h R).x + h.t.
    // For (-x, y + 1/2, -z) and h = (1, 1, 0), hp is (-1, 1, 0) and ht is 0.5.
    for (int c = 1; c <= 3; ++c)
      o.hp[static_cast<std::size_t>(c - 1)] = h[0] * op.Rotation(1, c) + h[1] * op.Rotation(2, c) + h[2] * op.Rotation(3, c);
    o.ht = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
    // The order is 11, 22, 33, 12, 13, 23, as the betas stand in items 13 to 18, with the mixed
    // products doubled: hp = (1, 2, 0) gives (1, 4, 0, 4, 0, 0).
    o.p6 = {o.hp[0] * o.hp[0], o.hp[1] * o.hp[1], o.hp[2] * o.hp[2], 2 * o.hp[0] * o.hp[1], 2 * o.hp[0] * o.hp[2],
            2 * o.hp[1] * o.hp[2]};
    M3 M{};
    // The matrix is taken as stored and no sign for time inversion or for the determinant is
    // applied later, so it must already contain them.
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) M[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = mo.Rotation(i + 1, k + 1);
    // In mode 'T' the scattering vector has already taken up P, and multiplying here too would
    // count the domain twice.
    if (t.domain && !t.t_mode) {
      M3 MP{};
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l)
            MP[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] +=
                M[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)] * P[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)];
      M = MP;
    }
    o.M = M;
  }
}

// The operator sums of atom k into W (with their derivatives by the moved
// position and the betas when wanted), and its contributions to the sums.
[[gnu::always_inline]] inline void atom_sums(const Mode_Reflection& x, const Reflection_Terms& t, const Mode_Domain& dom, const std::vector<Op>& ops,
               const Moment_State& ms, int k, Atom_Work& W, Sums& S) {
  const double s2 = t.s2;
  const M3& P = t.P;
  const auto& abc = t.abc;
  const bool want = t.want, acentric = t.acentric;
  const auto& atom = tables::Atom_Tables(k);
  // The position already includes the shifts of the structural modes, so Prepare_Mode_Positions
  // must have run for this phase.
  const auto xf = Mode_Position(k);
  V3 xp{xf[0], xf[1], xf[2]};
  if (t.move) {
    V3 y{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) y[static_cast<std::size_t>(i)] += P[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * xp[static_cast<std::size_t>(j)];
      y[static_cast<std::size_t>(i)] += (*dom.t)[static_cast<std::size_t>(i)];
    }
    xp = y;
  }
  // The isotropic factor is the same for all operators and stays outside the sums. The anisotropic
  // T below depends on h R and has to go inside.
  W.dw = std::exp(-double(atom.Value[4]) * s2);
  W.occ = atom.Value[5];
  W.f = nuclear_f(x.n, k, s2, W.g);
  W.mag = t.do_magnetic && magnetic_atom(atom);
  if (W.mag) W.p1 = 0.269542 * W.dw * magnetic_j0(x.n, k, s2);
  const bool aniso = atom.N_t >= 2;
  const double* b = nullptr;
  double bv[6];
  for (int q = 0; q < 6; ++q) bv[q] = atom.Value[static_cast<std::size_t>(13 + q)];
  b = bv;
  for (int s = 0; s < t.nops; ++s) {
    const Op& o = ops[static_cast<std::size_t>(s)];
    const double phi = Two_Pi * (o.hp[0] * xp[0] + o.hp[1] * xp[1] + o.hp[2] * xp[2] + o.ht);
    const double T = aniso ? std::exp(-(b[0] * o.p6[0] + b[1] * o.p6[1] + b[2] * o.p6[2] + b[3] * o.p6[3] +
                                        b[4] * o.p6[4] + b[5] * o.p6[5]))
                           : 1.0;
    // The true sine is kept beside sn because the derivative of the cosine sum needs it even when
    // the sine sum is dropped for a phase that is not acentric.
    const double c = std::cos(phi), sr = std::sin(phi), sn = acentric ? sr : 0.0;
    W.Aj += T * c;
    W.Bj += T * sn;
    if (want) {
      for (int q = 0; q < 3; ++q) {
        W.dA[static_cast<std::size_t>(q)] -= T * sr * Two_Pi * o.hp[static_cast<std::size_t>(q)];
        W.dB[static_cast<std::size_t>(q)] += acentric ? T * c * Two_Pi * o.hp[static_cast<std::size_t>(q)] : 0.0;
      }
      if (aniso)
        for (int q = 0; q < 6; ++q) {
          // A beta stands in the exponent of T, so its derivative is the term itself times minus
          // the matching product of p6.
          W.dAb[static_cast<std::size_t>(q)] -= o.p6[static_cast<std::size_t>(q)] * T * c;
          W.dBb[static_cast<std::size_t>(q)] -= o.p6[static_cast<std::size_t>(q)] * T * sn;
        }
    }
    if (W.mag)
      for (int i = 0; i < 3; ++i)
        for (int kk = 0; kk < 3; ++kk) {
          const double m = o.M[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)];
          W.C[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] += T * c * m;
          W.S[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] += T * sn * m;
          if (want)
            for (int q = 0; q < 3; ++q) {
              const double dphi = Two_Pi * o.hp[static_cast<std::size_t>(q)];
              W.dC[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] -= T * sr * dphi * m;
              if (acentric) W.dS[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] += T * c * dphi * m;
            }
        }
  }
  // The normal part f builds A and B and the imaginary part g builds A2 and B2 from the same
  // operator sums.
  const double w = W.occ * W.dw;
  S.A += W.f * w * W.Aj;
  S.B += W.f * w * W.Bj;
  S.A2 += W.g * w * W.Aj;
  S.B2 += W.g * w * W.Bj;
  if (W.mag) {
    const auto& m = ms.atoms[static_cast<std::size_t>(k)].m;
    for (int i = 0; i < 3; ++i)
      for (int kk = 0; kk < 3; ++kk) {
        // The operator matrix works on components in fractions of the cell edges, so the moment is
        // divided by its own edge on the way in and multiplied by the edge of the result on the
        // way out.
        const double u = W.occ * W.p1 * abc[static_cast<std::size_t>(i)] * m[static_cast<std::size_t>(kk)] / abc[static_cast<std::size_t>(kk)];
        S.FR[static_cast<std::size_t>(i)] += u * W.C[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)];
        S.FI[static_cast<std::size_t>(i)] += u * W.S[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)];
      }
  }
}

// The nuclear intensity (the Bijvoet form for anomalous single-crystal
// data), ASFA, BSFA and, for a full call that needs it, FHASEN.
float nuclear_result(const Mode_Reflection& x, const Sums& S, bool bijvoet, bool full) {
  auto& ra = dimensions::Refinement_Arrays;
  const auto& pat = tables::Pattern_Tables(x.n);
  const auto& jc = tables::Job_Controls;
  const double A = S.A, B = S.B, A2 = S.A2, B2 = S.B2;
  // The structure factor is (A - B2) + i (A2 + B), and f2x is its squared modulus. f2 is the mean
  // over a reflection and its Friedel mate: A = 3, B2 = 1 and the rest 0 give 4 and 16, with mean
  // 10 = 9 + 1.
  const double f2 = A * A + B * B + A2 * A2 + B2 * B2;
  const double f2x = (A - B2) * (A - B2) + (A2 + B) * (A2 + B);
  const float nuclear = float(bijvoet ? f2x : f2);
  // This one test stands for both arrays, so ASFA and BSFA have to be allocated together.
  if (ra.ASFA.allocated()) {
    ra.ASFA(x.r, x.n) = float(A - B2);
    ra.BSFA(x.r, x.n) = float(A2 + B);
  }
  if (full && ra.FHASEN.allocated() && (pat.Fou != 0 || jc.Rpa == -5 || jc.Rpa == -4 || jc.Rpa == -1)) {
    // The arcsine covers only half the circle, and the signs below bring the phase into 0 to 2 pi.
    // Real and imaginary parts of -1 and 1 give pi/4, turned into 3 pi/4; 1 and -1 give -pi/4,
    // turned into 7 pi/4. The clamp keeps rounding from pushing the ratio outside the domain of
    // asin.
    double ratio = std::fabs(f2x) < 1e-5 ? 0.0 : (A2 + B) / std::sqrt(f2x);
    ratio = std::clamp(ratio, -1.0, 1.0);
    double psi = std::asin(ratio);
    if (A - B2 < 0) psi = 3.141592653589793 - psi;
    if (psi < 0) psi += Two_Pi;
    ra.FHASEN(x.r, x.n) = float(psi);
  }
  return nuclear;
}

// The magnetic interaction vector with the cell metric (|h*|^2 = 4 s2):
// its squared modulus, and its gradient by F_R and F_I.
struct Interaction {
  double Q = 0;
  V3 GR{}, GI{};
};

Interaction interaction(const Reflection_Terms& t, const V3& FR, const V3& FI, bool gradient) {
  const V3& h = t.h;
  const auto& abc = t.abc;
  const M3& gm = t.gm;
  // This is 1 / |h*|^2 and needs s2 above zero, which kernel() checks before it gets here.
  const double q4 = 0.25 / t.s2;
  auto dot_h = [&](const V3& v) { return h[0] * v[0] / abc[0] + h[1] * v[1] / abc[1] + h[2] * v[2] / abc[2]; };
  auto metric = [&](const V3& u, const V3& v) {
    double sum = 0;
    for (int i = 0; i < 3; ++i)
      for (int kk = 0; kk < 3; ++kk) sum += gm[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] * u[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(kk)];
    return sum;
  };
  Interaction out;
  const double hr = dot_h(FR), hi = dot_h(FI);
  // Takes from |F|^2 the part along the scattering vector. For a cubic cell of edge 5, h = (1, 0,
  // 0) and F_R = (2, 0, 0): s2 = 0.01, q4 = 25 and hr = 0.4, so Q = 4 - 25 x 0.16 = 0, as it must
  // be for F parallel to h.
  out.Q = metric(FR, FR) + metric(FI, FI) - q4 * (hr * hr + hi * hi);
  if (!gradient) return out;
  for (int i = 0; i < 3; ++i) {
    double sr = 0, si = 0;
    for (int kk = 0; kk < 3; ++kk) {
      sr += gm[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] * FR[static_cast<std::size_t>(kk)];
      si += gm[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] * FI[static_cast<std::size_t>(kk)];
    }
    // The factor 2 covers both places of F in the quadratic form, which relies on the metric being
    // symmetric.
    out.GR[static_cast<std::size_t>(i)] = 2 * (sr - q4 * hr * h[static_cast<std::size_t>(i)] / abc[static_cast<std::size_t>(i)]);
    out.GI[static_cast<std::size_t>(i)] = 2 * (si - q4 * hi * h[static_cast<std::size_t>(i)] / abc[static_cast<std::size_t>(i)]);
  }
  return out;
}

// m dI/dslot of atom k for every slot it refines: coordinates (or the
// structural amplitudes that move an unrefined one), Biso, Occ, betas and
// moments (or the magnetic amplitudes of unrefined components).
[[gnu::always_inline]] inline void atom_derivatives(const Mode_Reflection& x, const Reflection_Terms& t, const Moment_State& ms, int k,
                      const Atom_Work& W, const Sums& S, bool bijvoet, const Interaction& q4g) {
  const int ph = x.ph;
  const double s2 = t.s2;
  const M3& P = t.P;
  const auto& abc = t.abc;
  const auto& GR = q4g.GR;
  const auto& GI = q4g.GI;
  const double A = S.A, B = S.B, A2 = S.A2, B2 = S.B2;
  const auto& atom = tables::Atom_Tables(k);
  auto slot = [&](int q, double d) {
    dimensions::add_slot_derivative(atom.Number[static_cast<std::size_t>(q)], atom.Code[static_cast<std::size_t>(q)], float(d));
  };
  // The derivatives of the nuclear intensity by this atom's weighted cosine and sine sums. They
  // stay zero when no nuclear part is wanted, and the formulas below then yield the magnetic terms
  // alone.
  double cA = 0, cB = 0;
  if (t.do_nuclear) {
    if (bijvoet) {
      cA = 2 * ((A - B2) * W.f + (A2 + B) * W.g);
      cB = 2 * (-(A - B2) * W.g + (A2 + B) * W.f);
    } else {
      cA = 2 * (A * W.f + A2 * W.g);
      cB = 2 * (B * W.f + B2 * W.g);
    }
  }
  const double w = W.occ * W.dw;
  const auto& mom = ms.atoms[static_cast<std::size_t>(k)];
  // Derivatives by the transformed position, then by the atom's own.
  V3 dx{};
  for (int q = 0; q < 3; ++q) {
    double d = w * (cA * W.dA[static_cast<std::size_t>(q)] + cB * W.dB[static_cast<std::size_t>(q)]);
    if (W.mag)
      for (int i = 0; i < 3; ++i)
        for (int kk = 0; kk < 3; ++kk) {
          const double u = W.occ * W.p1 * abc[static_cast<std::size_t>(i)] * mom.m[static_cast<std::size_t>(kk)] / abc[static_cast<std::size_t>(kk)];
          d += u * (GR[static_cast<std::size_t>(i)] * W.dC[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] +
                    GI[static_cast<std::size_t>(i)] * W.dS[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)]);
        }
    dx[static_cast<std::size_t>(q)] = d;
  }
  // With y = P x + t the chain rule takes the transpose of P, and the shift drops out.
  if (t.move) {
    V3 y{};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) y[static_cast<std::size_t>(j)] += P[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * dx[static_cast<std::size_t>(i)];
    dx = y;
  }
  // The choice is made per component: if x is refined and y and z are not, the amplitudes receive
  // only the y and z parts and the x part goes to the coordinate.
  for (int q = 0; q < 3; ++q) {
    if (atom.Number[static_cast<std::size_t>(q + 1)] != 0) {
      slot(q + 1, dx[static_cast<std::size_t>(q)]);
    } else {
      for (const auto& [j, dp] : Mode_Position_Derivs(k))
        dimensions::add_slot_derivative(tables::Mode_Amplitude_Number(ph, j), tables::Mode_Amplitude_Code(ph, j),
                                        float(dp[static_cast<std::size_t>(q)] * dx[static_cast<std::size_t>(q)]));
    }
  }
  // The atom's own contributions: nuclear and magnetic.
  double en = cA * W.Aj + cB * W.Bj, em = 0;
  if (W.mag)
    for (int i = 0; i < 3; ++i)
      for (int kk = 0; kk < 3; ++kk) {
        const double u = W.p1 * abc[static_cast<std::size_t>(i)] * mom.m[static_cast<std::size_t>(kk)] / abc[static_cast<std::size_t>(kk)];
        em += u * (GR[static_cast<std::size_t>(i)] * W.C[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] +
                   GI[static_cast<std::size_t>(i)] * W.S[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)]);
      }
  // Biso; Occ at unit occupancy (a refined 0 keeps its derivative).
  if (atom.Number[4] != 0) slot(4, -s2 * (w * en + W.occ * em));
  if (atom.Number[5] != 0) slot(5, W.dw * en + em);
  if (atom.N_t >= 2)
    for (int q = 0; q < 6; ++q)
      if (atom.Number[static_cast<std::size_t>(13 + q)] != 0)
        slot(13 + q, w * (cA * W.dAb[static_cast<std::size_t>(q)] + cB * W.dBb[static_cast<std::size_t>(q)]));
  if (!W.mag) return;
  // The gradient by the components is formed without the moment itself, so a refined component
  // that stands at 0 still gets a derivative.
  V3 dm_all{};
  for (int kk = 0; kk < 3; ++kk) {
    double d = 0;
    for (int i = 0; i < 3; ++i)
      d += W.occ * W.p1 * abc[static_cast<std::size_t>(i)] / abc[static_cast<std::size_t>(kk)] *
           (GR[static_cast<std::size_t>(i)] * W.C[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)] +
            GI[static_cast<std::size_t>(i)] * W.S[static_cast<std::size_t>(i)][static_cast<std::size_t>(kk)]);
    dm_all[static_cast<std::size_t>(kk)] = d;
    // For a spherical moment items 6 to 8 are not components, so nothing can be added until all
    // three derivatives are known.
    if (mom.spherical) continue;
    if (atom.Number[static_cast<std::size_t>(6 + kk)] != 0) {
      slot(6 + kk, d);
    } else {
      for (const auto& [j, dm] : mom.d)
        dimensions::add_slot_derivative(tables::Mode_Amplitude_Number(ph, j), tables::Mode_Amplitude_Code(ph, j),
                                        float(dm[static_cast<std::size_t>(kk)] * d));
    }
  }
  // The chain rule from components to Rm, Rphi and Rtheta; the angular derivatives are per degree,
  // as the items are.
  if (mom.spherical)
    for (int q = 0; q < 3; ++q)
      if (atom.Number[static_cast<std::size_t>(6 + q)] != 0)
        slot(6 + q, dm_all[0] * mom.jac[static_cast<std::size_t>(q)][0] + dm_all[1] * mom.jac[static_cast<std::size_t>(q)][1] +
                        dm_all[2] * mom.jac[static_cast<std::size_t>(q)][2]);
}

// The kernel: the reflection's terms, the shifted positions and the moments
// of the cycle, the operator terms, the atom sums, the nuclear and magnetic
// results and, when wanted, the derivatives of every atom.
void kernel(const Mode_Reflection& x, const Mode_Domain& dom, bool full, Moment_State& ms, Mode_Work& wk,
            float& nuclear, float& magnetic_out) {
  // Set before the first test, so that an early return leaves zeros and not the caller's old
  // values.
  nuclear = 0.0f;
  magnetic_out = 0.0f;
  const int ph = x.ph, off = x.off;
  if (ph < 1 || ph > tables::Max_Phases) return;
  auto& ra = dimensions::Refinement_Arrays;
  // Cleared before the group is looked up, so a phase without a group does not keep the vector of
  // an earlier calculation at this reflection.
  if (ra.Mhv.allocated())
    for (int i = 1; i <= 3; ++i) ra.Mhv(i, x.r) = {0.0f, 0.0f};
  const auto& group_slot = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(ph)];
  if (!group_slot || group_slot->Multiplicity > Max_Group_Operators) return;
  const magnetic::Magnetic_Space_Group_Type& G = *group_slot;
  const Reflection_Terms t = reflection_terms(x, G, dom, full);
  // Written as a negation so that a NaN is turned away together with zero and negative values.
  if (!(t.s2 > 0)) return;
  const int nat = t.nat;

  // Both must come before the atom sums, which read the shifted positions and the moments; the
  // derivatives use the same prepared data.
  Prepare_Mode_Positions(ph, nat, off);
  prepare_moments(ms, ph, nat, off, t.abc);
  fill_operators(G, t, wk.ops);

  // Resets the accumulators to zero, as atom_sums only adds to them.
  wk.atoms.assign(static_cast<std::size_t>(nat), {});
  Sums S;
  for (int a = 0; a < nat; ++a) atom_sums(x, t, dom, wk.ops, ms, off + a + 1, wk.atoms[static_cast<std::size_t>(a)], S);

  const auto& pp = tables::Phase_Pattern_Tables(ph, x.n);
  const bool bijvoet = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  if (t.do_nuclear) nuclear = nuclear_result(x, S, bijvoet, full);
  // Without a magnetic part F_R and F_I are zero, so Q and its gradient are zero too and the
  // derivative pass needs no separate nuclear branch.
  const Interaction q = interaction(t, S.FR, S.FI, t.want);
  if (t.do_magnetic) {
    magnetic_out = float(q.Q);
    if (ra.Mhv.allocated()) {
      // The factor goes into the stored vector only; magnetic_out is returned without it.
      const double M1 = tables::Phase_Symmetry_Tables(ph).Multiplicity_Real;
      for (int i = 1; i <= 3; ++i)
        ra.Mhv(i, x.r) = {float(M1 * S.FR[static_cast<std::size_t>(i - 1)]), float(M1 * S.FI[static_cast<std::size_t>(i - 1)])};
    }
  }
  if (!t.want) return;
  // A second pass is needed because the gradients depend on the totals over all atoms, known only
  // now.
  for (int a = 0; a < nat; ++a)
    atom_derivatives(x, t, ms, off + a + 1, wk.atoms[static_cast<std::size_t>(a)], S, bijvoet, q);
}

}  // namespace

// A null group clears the phase's slot and counts as success. A group that is too large also
// clears it, so the former group does not stay in force, but returns false. A phase number out of
// range changes nothing.
bool Set_Phase_Magnetic_Group(int p, const magnetic::Magnetic_Space_Group_Type* group) {
  if (p < 1 || p > tables::Max_Phases) return false;
  auto& slot = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(p)];
  if (group == nullptr || group->Multiplicity > Max_Group_Operators) {
    slot.reset();
    return group == nullptr;
  }
  slot = *group;
  return true;
}

void Calc_SF_Jbt6_Magnetic(const Mode_Reflection& x, float& nuclear, float& magnetic, const Mode_Domain& domain) {
  kernel(x, domain, true, mode_moments, work, nuclear, magnetic);
}

// Leaves out the derivatives and FHASEN; ASFA, BSFA and Mhv are still written where allocated. It
// shares the prepared moments with the full form, so whichever runs first in a cycle prepares them
// for both.
void Calc_SF_Jbt6_Magnetic_Cost(const Mode_Reflection& x, float& nuclear, float& magnetic, const Mode_Domain& domain) {
  kernel(x, domain, false, mode_moments, work, nuclear, magnetic);
}

void Magnetic_Mode_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic) {
  F2 = 0.0f;
  magnetic = 0.0f;
  if (p < 1 || p > tables::Max_Phases) return;
  int off = 0;
  // The atoms of all phases lie one after another: with 4 and 6 atoms in phases 1 and 2, phase 3
  // starts after atom 10.
  for (int q = 1; q < p; ++q) off += tables::Phase_Tables(q).Nat;
  float nuclear = 0.0f;
  Calc_SF_Jbt6_Magnetic({n, i, p, tables::Phase_Tables(p).Nat, off, tables::Phase_Symmetry_Tables(p).Cen, h, s2},
                        nuclear, magnetic);
  F2 = nuclear + magnetic;
}

// Call this when atoms, amplitudes or the cell change within a cycle, as the cycle number alone
// would keep the old moments. It affects the moments only, not the positions prepared by
// Prepare_Mode_Positions. A phase out of range is ignored.
void Clear_Mode_Moments_Prepared(int p) {
  if (p >= 1 && p <= tables::Max_Phases) mode_moments.ready[static_cast<std::size_t>(p)] = false;
}

}  // namespace qv::modes
