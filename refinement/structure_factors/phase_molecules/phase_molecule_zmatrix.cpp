// From Cartesian coordinates back to a Z-matrix: the connectivity search,
// the internal coordinates of one atom and the conversion of a record.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/geometry/rotations.h"
#include "library/math/math_core.h"
#include "library/molecules/conversions.h"
#include "refinement/structure_factors/phase_molecules/phase_molecule.h"

namespace qv::phase_molecules {
namespace {

using V = math3d::Vector3<float>;
using M3 = math3d::Matrix3<float>;

V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V cross(const V& a, const V& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
float dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float norm(const V& a) { return std::sqrt(dot(a, a)); }
V mul(const M3& m, const V& v) {
  V r{};
  for (int i = 1; i <= 3; ++i) r[static_cast<std::size_t>(i - 1)] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}

// The product a b acts on a column vector with b first and a second, which fixes the order of the
// arguments when rotations are chained.
M3 mat_mul(const M3& a, const M3& b) {
  M3 r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
  return r;
}

// The angle in degrees between a and b; both are not zero.
float angle(const V& a, const V& b) { return math::Acos_Degrees(dot(a, b) / (norm(a) * norm(b))); }

// Internal coordinates of pi from pj, pk, pl by the molecule library's
// one-atom routine; false for a zero bond i-j or j-k. The library's error
// state is left as it was.
bool internal(V& zm, const V& pi, const V& pj, const V& pk, const V& pl) {
  const lib::Module_Error_State saved = molecules::Molecules_Error_State;
  // Clears any older library error, so that the flag read below belongs to this call alone.
  molecules::Reset_Molecules_Error();
  molecules::Zmatrix_From_Cartesian(zm, pi, pj, pk, pl);
  const bool ok = !molecules::Molecules_Error_State.flag;
  molecules::Molecules_Error_State = saved;
  return ok;
}

}  // namespace

void Mol_Atom_Internal_Coords(V& zm, const V& pi, const V& pj, const V& pk, const V& pl) {
  lib::Clear_Error(Phase_Molecule_Error);
  if (!internal(zm, pi, pj, pk, pl))
    lib::Set_Error(Phase_Molecule_Error, " Mol_Atom_Internal_Coords: coincident atoms");
}

// Builds symmetric tables of distances and bonds, then picks for each atom references with lower
// numbers, as the Z-matrix placement needs. It fills Conn but leaves Is_Connected to the caller,
// and takes time and memory that grow with the square of the atom count.
void Connectivity(Phase_Molecule_Type& mol, float dmin, float dmax) {
  lib::Clear_Error(Phase_Molecule_Error);
  const int n = std::min({mol.N_Atoms, static_cast<int>(mol.Coord.size()), static_cast<int>(mol.Conn.size()),
                          static_cast<int>(mol.Label.size())});
  if (n < 1) return;
  const auto N = static_cast<std::size_t>(n);
  // bonded[i][j] for j < i, and the distances.
  std::vector<std::vector<char>> bonded(N + 1, std::vector<char>(N + 1, 0));
  // The tables have one row and column more than there are atoms, so atom numbers from 1 index
  // them directly.
  std::vector<std::vector<float>> dist(N + 1, std::vector<float>(N + 1, 0.0f));
  auto is_h = [&](int i) { return mol.Label[static_cast<std::size_t>(i - 1)].trimmed() == "H"; };
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float d = geometry::Calc_Point_Distance(mol.Coord[static_cast<std::size_t>(i - 1)],
                                                    mol.Coord[static_cast<std::size_t>(j - 1)]);
      dist[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = dist[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = d;
      // Both limits are inclusive. The pair is excluded only when both trimmed labels are exactly
      // "H"; labels such as "H1" do not count.
      const bool b = d >= dmin && d <= dmax && !(is_h(i) && is_h(j));
      bonded[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = bonded[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = b;
    }
  auto B = [&](int a, int b) { return bonded[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] != 0; };
  // The lowest partner c < r of atom r (and c < limit) other than x and y.
  auto lowest_partner = [&](int r, int limit, int x, int y) {
    // Atom 1 has no partner with a lower number, so for r = 1 the result is 0 and the caller moves
    // on to its next choice. Passing 0 for x or y excludes nothing, since atoms count from 1.
    for (int c = 1; c < std::min(r, limit); ++c)
      if (B(r, c) && c != x && c != y) return c;
    return 0;
  };
  std::vector<std::array<int, 3>> conn(N, {0, 0, 0});
  for (int i = 2; i <= n; ++i) {
    int n1 = 0;
    // The strict comparison keeps the lower number when two bonded atoms are equally far away.
    for (int j = 1; j < i; ++j)
      if (B(i, j) && (n1 == 0 || dist[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] <
                                     dist[static_cast<std::size_t>(i)][static_cast<std::size_t>(n1)]))
        n1 = j;
    if (n1 == 0) n1 = 1;
    int n2 = 0, n3 = 0;
    if (i >= 3) {
      // N2 is sought among the partners of N1, then among those of atom i itself; failing both, it
      // is atom 1 or 2, whichever is not N1. In a chain 1-2-3, atom 3 has N1 = 2, whose partner 1
      // gives {2, 1, 0}.
      n2 = lowest_partner(n1, i, 0, 0);
      if (n2 == 0) n2 = lowest_partner(i, i, n1, 0);
      if (n2 == 0) n2 = n1 == 1 ? 2 : 1;
    }
    if (i >= 4) {
      // N3 follows the same idea: partners of N2, of N1, of atom i, then the lowest other number.
      // From atom 4 on at least three atoms come earlier, so one remains besides N1 and N2. In a
      // chain 1-2-3-4, atom 4 gets {3, 2, 1}.
      n3 = lowest_partner(n2, i, n1, 0);
      if (n3 == 0) n3 = lowest_partner(n1, i, n2, 0);
      if (n3 == 0) n3 = lowest_partner(i, i, n1, n2);
      if (n3 == 0)
        for (int c = 1; c < i && n3 == 0; ++c)
          if (c != n1 && c != n2) n3 = c;
    }
    conn[static_cast<std::size_t>(i - 1)] = {n1, i >= 3 ? n2 : 0, i >= 4 ? n3 : 0};
  }
  for (int i = 1; i <= n; ++i) {
    mol.Conn[static_cast<std::size_t>(i - 1)] = conn[static_cast<std::size_t>(i - 1)];
    const auto& c = conn[static_cast<std::size_t>(i - 1)];
    const bool zero = (i == 2 && c[0] == 0) || (i == 3 && (c[0] == 0 || c[1] == 0)) ||
                      (i >= 4 && (c[0] == 0 || c[1] == 0 || c[2] == 0));
    if (zero) lib::Set_Error(Phase_Molecule_Error, "Error in Connectivity: Some Index are zeros");
  }
}

void Cartesian_to_Zmatrix(Phase_Molecule_Type& mol, const cell::Cell_Type& cell, float dmin, float dmax) {
  lib::Clear_Error(Phase_Molecule_Error);
  const int n = mol.N_Atoms;
  if (n < 3 || static_cast<int>(mol.Coord.size()) < n || static_cast<int>(mol.Conn.size()) < n ||
      static_cast<int>(mol.Label.size()) < n) {
    lib::Set_Error(Phase_Molecule_Error, "Error in Cartesian_to_Zmatrix: a Z-matrix needs at least three atoms");
    return;
  }
  auto label = [&](int i) { return std::string(mol.Label[static_cast<std::size_t>(i - 1)].trimmed()); };
  auto refuse = [&](int i, const std::string& why) {
    lib::Set_Error(Phase_Molecule_Error, "Error in Cartesian_to_Zmatrix: " + why + " for atom: " + label(i));
  };
  if (!mol.Is_Connected) {
    // The search writes Conn into the record itself. The new references and Is_Connected stay
    // there even if a later check refuses the molecule; the coordinates do not change.
    Connectivity(mol, dmin, dmax);
    if (Phase_Molecule_Error.flag) {
      lib::Set_Error(Phase_Molecule_Error, "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return;
    }
    mol.Is_Connected = true;
  }
  const auto& p = mol.Coord;
  auto P = [&](int i) -> const V& { return p[static_cast<std::size_t>(i - 1)]; };
  // The checks first, so that a refused record keeps its coordinates.
  for (int i = 4; i <= n; ++i) {
    const auto& c = mol.Conn[static_cast<std::size_t>(i - 1)];
    // A zero is refused here, whereas the opposite conversion lets such an atom stand as
    // Cartesian: each atom from the fourth on needs a full triple to be expressed as distance,
    // angle and torsion.
    if (c[0] == 0 || c[1] == 0 || c[2] == 0) {
      refuse(i, "the connectivity is wrong");
      return;
    }
    for (int r : c)
      if (r < 0 || r >= i) {
        refuse(i, "a reference to itself or to a later atom");
        return;
      }
  }
  const V e1r = sub(P(2), P(1));
  const V e3r = cross(e1r, sub(P(3), P(1)));
  if (norm(e1r) < 1e-6f) {
    refuse(2, "a zero distance");
    return;
  }
  // The cross product has length |1-2| |1-3| sin(angle), so this is a bound on the sine and does
  // not depend on the bond lengths. The inner max keeps the bound above zero when atom 3 sits on
  // atom 1, so that case is refused as well.
  if (norm(e3r) < 1e-6f * norm(e1r) * std::max(norm(sub(P(3), P(1))), 1e-6f)) {
    refuse(3, "atoms 1, 2 and 3 on one line");
    return;
  }
  // Results go into the copy W while P keeps reading the old positions in mol. Writing in place
  // would destroy positions that later atoms still refer to.
  Phase_Molecule_Type W = mol;
  W.Coord[0] = {0, 0, 0};
  W.Conn[0] = {0, 0, 0};
  W.Coord[1] = {norm(e1r), 0, 0};
  W.Conn[1] = {1, 0, 0};
  // A first reference other than 1 is taken as 2, the same choice the placement of atom 3 makes,
  // so the two conversions agree on which angle is stored.
  if (mol.Conn[2][0] == 1) {
    W.Coord[2] = {norm(sub(P(3), P(1))), angle(sub(P(3), P(1)), sub(P(2), P(1))), 0};
    W.Conn[2] = {1, 2, 0};
  } else {
    if (norm(sub(P(3), P(2))) < 1e-6f) {
      refuse(3, "a zero distance");
      return;
    }
    W.Coord[2] = {norm(sub(P(3), P(2))), angle(sub(P(3), P(2)), sub(P(1), P(2))), 0};
    W.Conn[2] = {2, 1, 0};
  }
  for (int i = 4; i <= n; ++i) {
    const auto& c = mol.Conn[static_cast<std::size_t>(i - 1)];
    if (!internal(W.Coord[static_cast<std::size_t>(i - 1)], P(i), P(c[0]), P(c[1]), P(c[2]))) {
      refuse(i, "a zero distance");
      return;
    }
  }
  // The new frame: e1 along 1-2, e3 normal to the plane of 1, 2, 3.
  const float l1 = norm(e1r), l3 = norm(e3r);
  const V e1 = {e1r[0] / l1, e1r[1] / l1, e1r[2] / l1};
  const V e3 = {e3r[0] / l3, e3r[1] / l3, e3r[2] / l3};
  // e3 x e1 gives a right-handed set, and e2 needs no scaling because e3 and e1 are perpendicular
  // unit vectors. Atom 3 gets a positive y in this frame, which matches where the placement puts
  // it for angles between 0 and 180.
  const V e2 = cross(e3, e1);
  M3 R;
  for (int i = 1; i <= 3; ++i) {
    // The new axes are the columns of R, so R takes a vector from the new frame to the old one.
    R(i, 1) = e1[static_cast<std::size_t>(i - 1)];
    R(i, 2) = e2[static_cast<std::size_t>(i - 1)];
    R(i, 3) = e3[static_cast<std::size_t>(i - 1)];
  }
  // R stands on the right because it has to act first: new frame to old frame, then the old Euler
  // matrix to the crystal.
  W.Euler = mat_mul(mol.Euler, R);
  float phi = 0, theta = 0, chi = 0;
  geometry::Get_PhiTheChi(W.Euler, phi, theta, chi, "D");
  W.Orient = {phi, theta, chi};
  // Atom 1 keeps its place in the crystal: the new origin is its position.
  const V c1 = mul(cell.Orth_Cr_cel, mul(mol.Euler, P(1)));
  W.Centre = {mol.Centre[0] + c1[0], mol.Centre[1] + c1[1], mol.Centre[2] + c1[2]};
  W.In_Xtal = true;
  W.Coord_Type = "Z";
  mol = std::move(W);
}

}  // namespace qv::phase_molecules
