// The molecule groups of a rigid-body phase placed from their Z-matrices:
// one record per group from the atom parameters, converted to Cartesian and
// fractional coordinates, written back into the atom table and the per-atom
// group tables.
#include <cmath>
#include <string>

#include "library/geometry/rotations.h"
#include "library/math/math3d.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/molecules/phase_molecule.h"
#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {

void Expand_Molecule_Groups(int phase) {
  auto& RB = Rigid_Body_Tables;
  int index = 0;
  for (int q = 1; q < phase; ++q) index += RB.Phase_N_Molecules[static_cast<std::size_t>(q)];
  const int count = RB.Phase_N_Molecules[static_cast<std::size_t>(phase)];
  if (count < 1) return;
  constexpr double Deg = 57.29577951308232;
  for (int g = 0; g < count; ++g) {
    const int m = ++index;
    if (m > Max_Rigid_Groups) return;  // the expansion refuses more groups
    const int L = RB.Mol_First_Atom[static_cast<std::size_t>(m)];
    const int n = RB.Mol_N_Atoms[static_cast<std::size_t>(m)];
    if (L < 1 || n < 1 || L + n - 1 > tables::Max_Atoms) continue;
    auto& rec = Phase_Molecules[static_cast<std::size_t>(m)];
    if (static_cast<int>(rec.Coord.size()) != n) molecules::Allocate_Phase_Molecule(rec, n);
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
    molecules::Phase_Molecule_Type W = rec;
    molecules::Mol_Zmatrix_to_Cartesian(W);
    if (molecules::Phase_Molecule_Error.flag) {
      run_services::Write_Message(molecules::Phase_Molecule_Error.message.trimmed());
      run_services::Stop_Warning_Box(" Wrong Z-matrix of molecule group " + std::string(rec.Name.trimmed()), 1);
      return;
    }
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      const auto& v = W.Coord[k];
      auto& c = RB.Rgb_Cart[static_cast<std::size_t>(L + i - 1)];
      for (int e = 1; e <= 3; ++e)
        c[static_cast<std::size_t>(e - 1)] = W.Euler(e, 1) * v[0] + W.Euler(e, 2) * v[1] + W.Euler(e, 3) * v[2];
      auto& s = RB.Rgb_Spher[static_cast<std::size_t>(L + i - 1)];
      math3d::Spherical_From_Cartesian(v, s[0], s[1], s[2]);
    }
    molecules::Mol_Cartesian_to_Fractional(W, tables::Phase_Cell[static_cast<std::size_t>(phase)]);
    for (int i = 1; i <= n; ++i) {
      auto& P = tables::Atom_Tables(L + i - 1).Value;
      const auto& x = W.Coord[static_cast<std::size_t>(i - 1)];
      P[1] = x[0];
      P[2] = x[1];
      P[3] = x[2];
    }
  }
}

}  // namespace qv::structure_factors
