/*
 * Places a molecule from its Z-matrix in its own Cartesian frame and carries such a frame over to
 * fractional coordinates of the crystal. Both conversions overwrite Coord and do not look at
 * Coord_Type, so a Z-matrix has to be placed before it is made fractional, and neither step may be
 * repeated on its own result. The functions return nothing: a caller learns of a refusal from the
 * thread-local Phase_Molecule_Error, which the next conversion clears.
 */
#include "refinement/structure_factors/phase_molecules/phase_molecule.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/math/math_core.h"
#include "library/molecules/conversions.h"

namespace qv::phase_molecules {
namespace {

using V = math3d::Vector3<float>;

// Matrix elements count from 1 and vector elements from 0, hence the i - 1 on the left.
V mul(const math3d::Matrix3<float>& m, const V& v) {
  V r{};
  for (int i = 1; i <= 3; ++i) r[static_cast<std::size_t>(i - 1)] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}

bool refuse(const Phase_Molecule_Type& mol, int i, const std::string& why) {
  lib::Set_Error(Phase_Molecule_Error, " Mol_Zmatrix_to_Cartesian: atom " + std::to_string(i) + " (" +
                                           std::string(mol.Label[static_cast<std::size_t>(i - 1)].trimmed()) + ") " + why);
  return false;
}

// The atom at distance d from j, at the angle a (degrees) i-j-k and with the
// torsion t (degrees) about j-k from l, by the molecule library's one-atom
// placement; false for coincident or collinear references. The library's
// error state is left as it was.
bool place(const V& zm, const V& pj, const V& pk, const V& pl, V& x) {
  const lib::Module_Error_State saved = molecules::Molecules_Error_State;
  // Without this reset an older library error would be taken for a failure of this placement.
  molecules::Reset_Molecules_Error();
  molecules::Cartesian_From_Zmatrix(zm, x, pj, pk, pl);
  const bool ok = !molecules::Molecules_Error_State.flag;
  molecules::Molecules_Error_State = saved;
  return ok;
}

}  // namespace

void Mol_Zmatrix_Atom_Position(const V& zm, V& pos, const V& pj, const V& pk, const V& pl) {
  lib::Clear_Error(Phase_Molecule_Error);
  // The result goes to a local first, so a refusal leaves pos as the caller had it.
  V x{};
  if (!place(zm, pj, pk, pl, x)) {
    lib::Set_Error(Phase_Molecule_Error, " Mol_Zmatrix_Atom_Position: coincident or collinear reference atoms");
    return;
  }
  pos = x;
}

void Allocate_Phase_Molecule(Phase_Molecule_Type& mol, int n) {
  mol.Label.clear();
  mol.Species.clear();
  mol.Coord.clear();
  mol.Biso.clear();
  mol.Occ.clear();
  mol.Conn.clear();
  // N_Atoms keeps its old value here while the arrays are already empty, so a loop over atoms has
  // to respect the array sizes too.
  if (n < 1) return;
  const auto N = static_cast<std::size_t>(n);
  mol.N_Atoms = n;
  mol.Label.assign(N, {});
  mol.Species.assign(N, {});
  mol.Coord.assign(N, V{});
  mol.Biso.assign(N, 0.0f);
  mol.Occ.assign(N, 0.0f);
  mol.Conn.assign(N, {0, 0, 0});
}

void Init_Phase_Molecule(Phase_Molecule_Type& mol, int n) {
  mol = Phase_Molecule_Type{};
  Allocate_Phase_Molecule(mol, n);
}

void Mol_Zmatrix_to_Cartesian(Phase_Molecule_Type& mol) {
  lib::Clear_Error(Phase_Molecule_Error);
  const int n = mol.N_Atoms;
  if (n < 3 || static_cast<int>(mol.Coord.size()) < n || static_cast<int>(mol.Conn.size()) < n) {
    lib::Set_Error(Phase_Molecule_Error, " Mol_Zmatrix_to_Cartesian: a Z-matrix needs at least three atoms");
    return;
  }
  // The check starts at atom 4 because the references of atoms 1 to 3 are rewritten below. A zero
  // passes, since it marks a missing reference.
  for (int i = 4; i <= n; ++i) {
    const auto& c = mol.Conn[static_cast<std::size_t>(i - 1)];
    for (int r : c)
      if (r >= i || r < 0) {
        refuse(mol, i, "refers to itself or to a later atom");
        return;
      }
  }
  // All placing is done in a copy, so a refusal at a late atom leaves the record whole.
  Phase_Molecule_Type w = mol;
  auto& X = w.Coord;
  const V z3 = mol.Coord[2];
  X[0] = {0, 0, 0};
  w.Conn[0] = {0, 0, 0};
  const float d2 = mol.Coord[1][0];
  X[1] = {d2, 0, 0};
  w.Conn[1] = {1, 0, 0};
  {
    const float d = z3[0], a = z3[1];
    const float c = math::Cos_Degrees(a), s = math::Sin_Degrees(a);
    if (mol.Conn[2][0] == 1) {
      X[2] = {d * c, d * s, 0};
      w.Conn[2] = {1, 2, 0};
    } else {
      // The angle at atom 2 opens from the direction back to atom 1, which is -x, hence 180 - a.
      // With d2 = 1, d = 1.5 and a = 120 the atom lands at (1.75, 1.299, 0).
      X[2] = {d2 + d * math::Cos_Degrees(180.0f - a), d * math::Sin_Degrees(180.0f - a), 0};
      w.Conn[2] = {2, 1, 0};
    }
  }
  // Ascending order matters: the references are lower numbers, so X already holds their Cartesian
  // positions.
  for (int i = 4; i <= n; ++i) {
    const auto& cn = mol.Conn[static_cast<std::size_t>(i - 1)];
    const int j = cn[0], k = cn[1], l = cn[2];
    if (j == 0 || k == 0 || l == 0) continue;  // stands as Cartesian
    const V& pj = X[static_cast<std::size_t>(j - 1)];
    const V& pk = X[static_cast<std::size_t>(k - 1)];
    const V& pl = X[static_cast<std::size_t>(l - 1)];
    if (!place(mol.Coord[static_cast<std::size_t>(i - 1)], pj, pk, pl, X[static_cast<std::size_t>(i - 1)])) {
      refuse(mol, i, "has coincident or collinear reference atoms");
      return;
    }
  }
  w.Coord_Type = "C";
  mol = std::move(w);
}

void Mol_Cartesian_to_Fractional(Phase_Molecule_Type& mol, const cell::Cell_Type& cell) {
  lib::Clear_Error(Phase_Molecule_Error);
  for (int i = 0; i < mol.N_Atoms && i < static_cast<int>(mol.Coord.size()); ++i) {
    auto& x = mol.Coord[static_cast<std::size_t>(i)];
    // The rotation comes before the change to cell axes. f is complete before x is overwritten, as
    // each component needs all three old ones.
    const V f = mul(cell.Orth_Cr_cel, mul(mol.Euler, x));
    for (std::size_t e = 0; e < 3; ++e) x[e] = mol.Centre[e] + f[e];
  }
  mol.Coord_Type = "F";
  mol.In_Xtal = true;
}

}  // namespace qv::phase_molecules
