/*
 * Turns restraint targets into weighted residuals, Jacobian rows and a cost. The atoms of a
 * restraint are first placed in the fractions of the cell; distances and angles then come from the
 * cell's metric, torsions from Cartesian points. Distances and angles have two modes: with fvec
 * they write residuals and store the calculated value in the shared restraint list; with fjac
 * alone they read that list and fill derivatives. Restraint r belongs to row + r - first in both
 * modes, also when it cannot be evaluated, so residuals and Jacobian stay aligned.
 */
#include "pdf/pdf_engine/restraint_terms.h"

#include <cmath>

#include "library/geometry/rotations.h"
#include "library/math/math_core.h"
#include "library/refinement_codes/restraints.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"

namespace qv::pdf_engine {
namespace rc = refinement_codes;
namespace {

using V3 = std::array<float, 3>;

// An atom of the restraint: its position in the cell's fractions, the
// rotation of its operator (as reals) and whether it could be placed.
struct Placed {
  V3 x{};
  // The identity stays in place for an atom without a symmetry code, so the derivatives can use
  // rot without asking whether there was one.
  float rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  bool ok = false;
};

Placed place(const atoms::Atom_Site_List_Type& atoms, int n, std::string_view code,
             const symmetry::SpaceGroup_Type& group, const std::array<int, 3>& sc) {
  Placed p;
  if (n < 1 || n > std::min(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()))) return p;
  const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(n - 1)];
  math3d::Vector3<float> x{a.X[0], a.X[1], a.X[2]};
  if (!runtime::Trim_Right(code).empty()) {
    int op = 1;
    math3d::Vector3<float> t{};
    symmetry::Parse_Site_Symm_Code(code, op, t);
    if (op < 1 || op > static_cast<int>(group.Ops.size())) {
      // Operator 1 is out of range here just when the group has no operators; it then counts as
      // the identity and the translation still applies.
      if (op != 1) return p;
    } else {
      const symmetry::Symmetry_Operator_Type& o = group.Ops[static_cast<std::size_t>(op - 1)];
      x = symmetry::Apply_SymOp_To_Point(o, x);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p.rot[i][j] = static_cast<float>(o.Rotation(i + 1, j + 1));
    }
    for (int i = 0; i < 3; ++i) x[i] += t[i];
  }
  for (int i = 0; i < 3; ++i) p.x[static_cast<std::size_t>(i)] = x[i] / static_cast<float>(std::max(sc[static_cast<std::size_t>(i)], 1));
  p.ok = true;
  return p;
}

float dotg(const V3& u, const V3& v, const cell::Cell_Type& cell) {
  float s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += u[static_cast<std::size_t>(i)] * cell.GD(i + 1, j + 1) * v[static_cast<std::size_t>(j)];
  return s;
}

// max keeps a tiny negative square, left by rounding, out of sqrt. An arm shorter than 1e-5 has no
// usable direction, so the angle is set to 0.
float angle_of(const V3& u, const V3& v, const cell::Cell_Type& cell) {
  const float lu = std::sqrt(std::max(dotg(u, u, cell), 0.0f)), lv = std::sqrt(std::max(dotg(v, v, cell), 0.0f));
  if (lu < 1.0e-5f || lv < 1.0e-5f) return 0.0f;
  return math::Acos_Degrees((dotg(u, v, cell) / lu) / lv);
}

V3 diff(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

void clear_rows(lib::Matrix_View<float>& fjac, int row, int count) {
  for (int k = 0; k < count; ++k) {
    if (row + k < 1 || row + k > fjac.rows()) continue;
    for (int c = 1; c <= fjac.cols(); ++c) fjac(row + k, c) = 0.0f;
  }
}

// Adds instead of assigning because several coordinates can share one code, as in a position x, x,
// z, or both atoms can be images of one; their derivatives then sum in one column. This is why
// clear_rows has to run first.
void add_at(lib::Matrix_View<float>& fjac, int r, int c, float v) {
  if (r >= 1 && r <= fjac.rows() && c >= 1 && c <= fjac.cols()) fjac(r, c) += v;
}

}  // namespace

void Calc_Distance_Restraint_Terms(int first, int last, int row, const cell::Cell_Type& cell,
                                   const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                                   std::optional<lib::Vector_View<float>> fvec, float* sum,
                                   std::optional<lib::Matrix_View<float>> fjac, const std::array<int, 3>& supcel) {
  const int nlist = std::min(rc::Num_Dist_Restraints, static_cast<int>(rc::Dist_Restraints.size()));
  if (fvec) {
    float s = 0;
    for (int r = first; r <= last; ++r) {
      const int k = r - first;
      float res = 0;
      if (r >= 1 && r <= nlist) {
        rc::Restraint_Dist_Type& dr = rc::Dist_Restraints[static_cast<std::size_t>(r - 1)];
        const Placed p1 = place(atoms, dr.Atoms[0], {}, group, supcel);
        const Placed p2 = place(atoms, dr.Atoms[1], dr.Symm_Code.view(), group, supcel);
        if (p1.ok && p2.ok) {
          const float d = geometry::Calc_Frac_Distance(geometry::Vector3{p1.x[0], p1.x[1], p1.x[2]}, geometry::Vector3{p2.x[0], p2.x[1], p2.x[2]}, cell);
          dr.Dcalc = d;
          res = (dr.Dobs - d) / dr.Sigma;
        }
      }
      if (row + k >= 1 && row + k <= fvec->size()) (*fvec)(row + k) = res;
      s += res * res;
    }
    if (sum) *sum = s;
    return;
  }
  if (!fjac) return;
  lib::Matrix_View<float>& J = *fjac;
  // Cleared before the loop, so a restraint that is skipped below leaves a row of 0 and not the
  // values of an earlier call.
  clear_rows(J, row, last - first + 1);
  for (int r = first; r <= last; ++r) {
    if (r < 1 || r > nlist) continue;
    const int k = r - first;
    const rc::Restraint_Dist_Type& dr = rc::Dist_Restraints[static_cast<std::size_t>(r - 1)];
    const Placed p1 = place(atoms, dr.Atoms[0], {}, group, supcel);
    const Placed p2 = place(atoms, dr.Atoms[1], dr.Symm_Code.view(), group, supcel);
    if (!p1.ok || !p2.ok) continue;
    const V3 delta = diff(p2.x, p1.x);
    const float d = std::sqrt(std::max(dotg(delta, delta, cell), 0.0f));
    if (!(d > 0.0f) || !std::isfinite(d)) continue;  // no direction: the row stays 0
    const atoms::Atom_Site_Type& a1 = atoms.Atoms[static_cast<std::size_t>(dr.Atoms[0] - 1)];
    const atoms::Atom_Site_Type& a2 = atoms.Atoms[static_cast<std::size_t>(dr.Atoms[1] - 1)];
    for (int c = 0; c < 3; ++c) {
      const auto uc = static_cast<std::size_t>(c);
      if (a1.X_Code[uc] != 0) {
        V3 e{};
        // delta is x2 - x1, so a shift of atom 1 enters with a minus sign, and without an operator
        // it moves component c alone. Cubic cell of length 10, delta = (0.2, 0, 0), d = 2, X_Mult
        // = 1, Sigma = 0.02: e = (-1, 0, 0), dotg = -20, entry = 10 / 0.02 = 500.
        e[uc] = -a1.X_Mult[uc] / static_cast<float>(std::max(supcel[uc], 1));
        add_at(J, row + k, a1.X_Code[uc], -(dotg(delta, e, cell) / d) / dr.Sigma);
      }
      if (a2.X_Code[uc] != 0) {
        // Atom 2 moves through column c of its operator's rotation, so one parameter can change
        // all three components, each divided by the multiplier of its own axis.
        V3 e;
        for (int i = 0; i < 3; ++i)
          e[static_cast<std::size_t>(i)] =
              a2.X_Mult[uc] * p2.rot[i][c] / static_cast<float>(std::max(supcel[static_cast<std::size_t>(i)], 1));
        add_at(J, row + k, a2.X_Code[uc], -(dotg(delta, e, cell) / d) / dr.Sigma);
      }
    }
  }
}

void Calc_Angle_Restraint_Terms(int first, int last, int row, const cell::Cell_Type& cell,
                                const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                                std::optional<lib::Vector_View<float>> fvec, float* sum,
                                std::optional<lib::Matrix_View<float>> fjac, const std::array<int, 3>& supcel) {
  const int nlist = std::min(rc::Num_Angle_Restraints, static_cast<int>(rc::Angle_Restraints.size()));
  // Atom 1 is taken as stored; codes 0 and 1 belong to atoms 2 and 3. One atom that cannot be
  // placed drops the whole restraint.
  auto placed = [&](const rc::Restraint_Angle_Type& ar, Placed& p1, Placed& p2, Placed& p3) {
    p1 = place(atoms, ar.Atoms[0], {}, group, supcel);
    p2 = place(atoms, ar.Atoms[1], ar.Symm_Codes[0].view(), group, supcel);
    p3 = place(atoms, ar.Atoms[2], ar.Symm_Codes[1].view(), group, supcel);
    return p1.ok && p2.ok && p3.ok;
  };
  if (fvec) {
    float s = 0;
    for (int r = first; r <= last; ++r) {
      const int k = r - first;
      float res = 0;
      if (r >= 1 && r <= nlist) {
        rc::Restraint_Angle_Type& ar = rc::Angle_Restraints[static_cast<std::size_t>(r - 1)];
        Placed p1, p2, p3;
        if (placed(ar, p1, p2, p3)) {
          const float a = angle_of(diff(p1.x, p2.x), diff(p3.x, p2.x), cell);
          ar.Ang_calc = a;
          res = (ar.Ang_obs - a) / ar.Sigma;
        }
      }
      if (row + k >= 1 && row + k <= fvec->size()) (*fvec)(row + k) = res;
      s += res * res;
    }
    if (sum) *sum = s;
    return;
  }
  if (!fjac) return;
  lib::Matrix_View<float>& J = *fjac;
  clear_rows(J, row, last - first + 1);
  for (int r = first; r <= last; ++r) {
    if (r < 1 || r > nlist) continue;
    const int k = r - first;
    const rc::Restraint_Angle_Type& ar = rc::Angle_Restraints[static_cast<std::size_t>(r - 1)];
    Placed p1, p2, p3;
    if (!placed(ar, p1, p2, p3)) continue;
    const V3 u = diff(p1.x, p2.x), v = diff(p3.x, p2.x);
    // Computed anew and not read from Ang_calc, so the Jacobian does not depend on an earlier
    // residual call.
    const float a0 = angle_of(u, v, cell);  // the model as it stands
    const Placed* pl[3] = {&p1, &p2, &p3};
    for (int c = 0; c < 3; ++c) {
      const auto uc = static_cast<std::size_t>(c);
      const float lc = cell.Lengths[uc] / static_cast<float>(std::max(supcel[uc], 1));
      if (!(lc > 0.0f)) continue;
      // A super-cell length of 20 with a multiplier of 2 gives lc = 10 and h = 0.001, a shift of
      // 0.01 along the axis in the units of the cell lengths.
      const float h = 0.01f / lc;
      for (int at = 0; at < 3; ++at) {
        const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(ar.Atoms[static_cast<std::size_t>(at)] - 1)];
        const int code = a.X_Code[uc];
        if (code == 0) continue;
        // The shift contains X_Mult but the difference is later divided by h alone, so the
        // multiplier stays in the derivative with respect to the refined parameter.
        V3 dl;
        for (int i = 0; i < 3; ++i)
          dl[static_cast<std::size_t>(i)] = a.X_Mult[uc] * h * pl[at]->rot[i][c] /
                                            static_cast<float>(std::max(supcel[static_cast<std::size_t>(i)], 1));
        float a1;
        // Moving an end atom changes its own arm by dl; moving the vertex changes both arms by
        // -dl.
        if (at == 0) a1 = angle_of({u[0] + dl[0], u[1] + dl[1], u[2] + dl[2]}, v, cell);
        else if (at == 1) a1 = angle_of(diff(u, dl), diff(v, dl), cell);
        else a1 = angle_of(u, {v[0] + dl[0], v[1] + dl[1], v[2] + dl[2]}, cell);
        add_at(J, row + k, code, -((a1 - a0) / h) / ar.Sigma);
      }
    }
  }
}

// sum is reset here and not added to. A torsion with an atom that cannot be placed adds nothing
// and keeps its earlier Ang_calc. Ang_obs = 60, tau = 57 and Sigma = 1.5 add 9 / 2.25 = 4.
void Calc_Torsion_Restraint_Cost(const cell::Cell_Type& cell, const atoms::Atom_Site_List_Type& atoms,
                                 const symmetry::SpaceGroup_Type& group, float& sum, const std::array<int, 3>& supcel) {
  sum = 0;
  const int n = std::min(rc::Num_Torsion_Restraints, static_cast<int>(rc::Torsion_Restraints.size()));
  for (int r = 1; r <= n; ++r) {
    rc::Restraint_Torsion_Type& tr = rc::Torsion_Restraints[static_cast<std::size_t>(r - 1)];
    Placed p[4];
    p[0] = place(atoms, tr.Atoms[0], {}, group, supcel);
    bool ok = p[0].ok;
    for (int i = 1; i < 4; ++i) {
      p[i] = place(atoms, tr.Atoms[static_cast<std::size_t>(i)], tr.Symm_Codes[static_cast<std::size_t>(i - 1)].view(),
                   group, supcel);
      ok = ok && p[i].ok;
    }
    if (!ok) continue;
    geometry::Vector3 c[4];
    for (int i = 0; i < 4; ++i)
      for (int a = 0; a < 3; ++a) {
        float s = 0;
        for (int b = 0; b < 3; ++b) s += cell.Cr_Orth_cel(a + 1, b + 1) * p[i].x[static_cast<std::size_t>(b)];
        c[i][a] = s;
      }
    const float tau = geometry::Calc_Dihedral_Angle(c[0], c[1], c[2], c[3]);
    tr.Ang_calc = tau;
    const float e = tr.Ang_obs - tau;
    sum += e * e / (tr.Sigma * tr.Sigma);
  }
}

// Follows the rule of angle_of with the metric passed directly: with g the identity, p2 at the
// origin, p1 = (1, 0, 0) and p3 = (0, 1, 0), the dot product is 0 and the angle 90.
void Calc_Angle_Of_Three_Points(const std::array<float, 3>& p1, const std::array<float, 3>& p2,
                                const std::array<float, 3>& p3, const cell::Matrix3& g, float& angle) {
  const V3 u = diff(p1, p2), v = diff(p3, p2);
  auto dot = [&](const V3& a, const V3& b) {
    float s = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += a[static_cast<std::size_t>(i)] * g(i + 1, j + 1) * b[static_cast<std::size_t>(j)];
    return s;
  };
  const float lu = std::sqrt(std::max(dot(u, u), 0.0f)), lv = std::sqrt(std::max(dot(v, v), 0.0f));
  angle = (lu < 1.0e-5f || lv < 1.0e-5f) ? 0.0f : math::Acos_Degrees((dot(u, v) / lu) / lv);
}

}  // namespace qv::pdf_engine
