// The molecule groups of a rigid-body phase placed from their Z-matrices:
// one record per group from the atom parameters, converted to Cartesian and
// fractional coordinates, written back into the atom table and the per-atom
// group tables.
#include <cmath>
#include <string>

#include "library/geometry/rotations.h"
#include "library/math/math3d.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/phase_molecules/phase_molecule.h"
#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {
namespace {

// A value with its derivative along one direction, for the exact derivatives
// of the Z-matrix placement.
struct Dual {
  double v = 0, d = 0;
};
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
Dual operator*(double a, Dual b) { return {a * b.v, a * b.d}; }
Dual operator/(Dual a, Dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
Dual dcos(Dual a) { return {std::cos(a.v), -std::sin(a.v) * a.d}; }
Dual dsin(Dual a) { return {std::sin(a.v), std::cos(a.v) * a.d}; }
Dual dsqrt(Dual a) {
  const double r = std::sqrt(a.v);
  return {r, r > 0 ? a.d / (2 * r) : 0.0};
}
using DV = std::array<Dual, 3>;
DV dsub(const DV& a, const DV& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
DV dcross(const DV& a, const DV& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
DV dunit(const DV& a) {
  const Dual n = dsqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / n, a[1] / n, a[2] / n};
}

constexpr double Deg = 57.29577951308232;

// The placement of the conversion to Cartesian coordinates, along the
// direction of internal coordinate c of atom `dir` (0-based in the record;
// angles in radians). Positions of atoms before `dir` do not move.
void place_along(const phase_molecules::Phase_Molecule_Type& rec, int dir, int c, std::vector<DV>& X) {
  const int n = rec.N_Atoms;
  auto q = [&](int i, int e) {
    const auto& z = rec.Coord[static_cast<std::size_t>(i)];
    Dual r{e == 0 ? double(z[0]) : double(z[static_cast<std::size_t>(e)]) / Deg, 0.0};
    if (i == dir && e == c) r.d = 1;
    return r;
  };
  X.assign(static_cast<std::size_t>(n), DV{});
  const Dual d2 = q(1, 0);
  X[1] = {d2, Dual{}, Dual{}};
  {
    const Dual d = q(2, 0), a = q(2, 1);
    if (rec.Conn[2][0] == 1) {
      X[2] = {d * dcos(a), d * dsin(a), Dual{}};
    } else {
      const Dual pi{3.141592653589793, 0};
      X[2] = {d2 + d * dcos(pi - a), d * dsin(pi - a), Dual{}};
    }
  }
  for (int i = 3; i < n; ++i) {
    const auto& cn = rec.Conn[static_cast<std::size_t>(i)];
    const int j = cn[0], k = cn[1], l = cn[2];
    if (j == 0 || k == 0 || l == 0) {
      // The three values stand as Cartesian coordinates (angles in degrees).
      const Dual a = q(i, 1), t = q(i, 2);
      X[static_cast<std::size_t>(i)] = {q(i, 0), Deg * a, Deg * t};
      continue;
    }
    const Dual d = q(i, 0), a = q(i, 1), t = q(i, 2);
    const DV& pj = X[static_cast<std::size_t>(j - 1)];
    const DV& pk = X[static_cast<std::size_t>(k - 1)];
    const DV& pl = X[static_cast<std::size_t>(l - 1)];
    const DV u = dunit(dsub(pk, pj));
    const DV nv = dunit(dcross(dsub(pk, pj), dsub(pl, pk)));
    const DV m = dcross(nv, u);
    // s = |sin a| and w = sign(t) d s |sin t|, as the conversion forms them
    // through square roots, written so that they stay differentiable.
    const Dual sa = dsin(a), st = dsin(t);
    const Dual s = (sa.v < 0 ? -1.0 : 1.0) * sa;
    const double sg = (t.v >= 0 ? 1.0 : -1.0) * (st.v < 0 ? -1.0 : 1.0);
    const Dual ca = dcos(a), ct = dcos(t);
    for (std::size_t e = 0; e < 3; ++e)
      X[static_cast<std::size_t>(i)][e] = pj[e] + d * ca * u[e] + d * s * ct * m[e] + sg * (d * s * st) * nv[e];
  }
}

// Exact derivatives of the molecule-frame positions for the refined
// internal coordinates of the molecule's atoms L .. L + n - 1.
void molecule_jacobian(const phase_molecules::Phase_Molecule_Type& rec, int L) {
  const int n = rec.N_Atoms;
  std::vector<DV> X;
  for (int i = 0; i < n; ++i) {
    const auto& atom = tables::Atom_Tables(L + i);
    for (int c = 0; c < 3; ++c) {
      auto& out = Molecule_Jacobians.Internal[static_cast<std::size_t>(L + i)][static_cast<std::size_t>(c)];
      out.clear();
      if (atom.Number[static_cast<std::size_t>(9 + c)] == 0 || i == 0) continue;
      place_along(rec, i, c, X);
      out.resize(static_cast<std::size_t>(n - i));
      for (int b = i; b < n; ++b)
        for (std::size_t e = 0; e < 3; ++e)
          out[static_cast<std::size_t>(b - i)][e] = static_cast<float>(X[static_cast<std::size_t>(b)][e].d);
    }
  }
}

}  // namespace

void Expand_Molecule_Groups(int phase) {
  auto& RB = Rigid_Body_Tables;
  int index = 0;
  for (int q = 1; q < phase; ++q) index += RB.Phase_N_Molecules[static_cast<std::size_t>(q)];
  const int count = RB.Phase_N_Molecules[static_cast<std::size_t>(phase)];
  if (count < 1) return;
  for (int g = 0; g < count; ++g) {
    const int m = ++index;
    if (m > Max_Rigid_Groups) return;  // the expansion refuses more groups
    const int L = RB.Mol_First_Atom[static_cast<std::size_t>(m)];
    const int n = RB.Mol_N_Atoms[static_cast<std::size_t>(m)];
    if (L < 1 || n < 1 || L + n - 1 > tables::Max_Atoms) continue;
    auto& rec = Phase_Molecules[static_cast<std::size_t>(m)];
    if (static_cast<int>(rec.Coord.size()) != n) phase_molecules::Allocate_Phase_Molecule(rec, n);
    const auto& first = tables::Atom_Tables(L);
    const auto& F = first.Value;
    rec.Name = "RGB_" + std::string(RB.Label_Element[static_cast<std::size_t>(L)].view());
    rec.In_Xtal = true;
    rec.Is_Connected = true;
    rec.Coord_Type = "Z";
    rec.Therm_Type = "ISO";
    rec.Centre = {F[12], F[13], F[14]};
    rec.Orient = {float(F[8] * Deg), float(F[7] * Deg), float(F[15] * Deg)};
    rec.Euler = geometry::Make_Euler_Matrix(F[8], F[7], F[15]);
    for (int i = 1; i <= n; ++i) {
      const auto& a = tables::Atom_Tables(L + i - 1);
      const auto& P = a.Value;
      const auto k = static_cast<std::size_t>(i - 1);
      rec.Label[k] = a.Label.view();
      rec.Species[k] = a.Typ.view();
      rec.Coord[k] = {P[9], float(P[10] * Deg), float(P[11] * Deg)};
      rec.Biso[k] = P[4];
      rec.Occ[k] = P[5];
      rec.Conn[k] = {static_cast<int>(std::lround(P[6])), static_cast<int>(std::lround(P[7])),
                     static_cast<int>(std::lround(P[8]))};
    }
    rec.Conn[0] = {0, 0, 0};
    phase_molecules::Phase_Molecule_Type W = rec;
    // The first cycle lists each molecule as a Z-matrix, in Cartesian and in
    // fractional coordinates.
    const bool list = tables::Job_Controls.Current_Cycle == 1;
    if (list) phase_molecules::Write_Phase_Molecule(W, Listing_Unit);
    phase_molecules::Mol_Zmatrix_to_Cartesian(W);
    if (phase_molecules::Phase_Molecule_Error.flag) {
      run_services::Write_Message(phase_molecules::Phase_Molecule_Error.message.trimmed());
      run_services::Stop_Warning_Box(" Wrong Z-matrix of molecule group " + std::string(rec.Name.trimmed()), 1);
      return;
    }
    molecule_jacobian(rec, L);
    if (list) phase_molecules::Write_Phase_Molecule(W, Listing_Unit);
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      const auto& v = W.Coord[k];
      auto& c = RB.Rgb_Cart[static_cast<std::size_t>(L + i - 1)];
      for (int e = 1; e <= 3; ++e)
        c[static_cast<std::size_t>(e - 1)] = W.Euler(e, 1) * v[0] + W.Euler(e, 2) * v[1] + W.Euler(e, 3) * v[2];
      auto& s = RB.Rgb_Spher[static_cast<std::size_t>(L + i - 1)];
      math3d::Spherical_From_Cartesian(v, s[0], s[1], s[2]);
    }
    phase_molecules::Mol_Cartesian_to_Fractional(W, tables::Phase_Cell[static_cast<std::size_t>(phase)]);
    for (int i = 1; i <= n; ++i) {
      auto& P = tables::Atom_Tables(L + i - 1).Value;
      const auto& x = W.Coord[static_cast<std::size_t>(i - 1)];
      P[1] = x[0];
      P[2] = x[1];
      P[3] = x[2];
    }
    if (list) phase_molecules::Write_Phase_Molecule(W, Listing_Unit);
  }
}

}  // namespace qv::structure_factors
