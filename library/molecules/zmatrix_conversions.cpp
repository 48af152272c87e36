// Z-matrix to Cartesian coordinates and back, the connectivity of a
// Cartesian molecule, and the Z-matrix geometry of one atom.
#include <algorithm>
#include <vector>

#include "library/geometry/rotations.h"
#include "library/math/math_core.h"
#include "library/molecules/conversion_frame.h"
#include "library/molecules/conversions.h"
#include "library/molecules/orientation.h"

namespace qv::molecules {
namespace {

using frame::Norm;
using frame::Sub;

// Converts a molecule between Cartesian coordinates and a Z-matrix, in which an atom is given by a
// distance, an angle and a torsion against three reference atoms. Connectivity chooses those
// references from a table of bond distances and may renumber the atoms first; Cartesian_to_Zmatrix
// calls it when the molecule has none yet. Both conversions treat atoms 1 to 3 apart, as they
// define the axes, and then handle the others in rising order. Atom numbers count from 1, with 0
// for no reference, and failures are reported through Molecules_Error_State.
bool In_Molecule(int k, int n) { return k >= 1 && k <= n; }

// Moves atom `from` of every per-atom array of `src` to atom `to` of `dst`.
void Copy_Atom(const Molecule_Record_Type& src, int from, Molecule_Record_Type& dst, int to) {
  // Atom numbers count from 1 and the arrays from 0. Every array is indexed without a check, so
  // both records must already be sized for these atoms.
  auto f = static_cast<std::size_t>(from - 1), t = static_cast<std::size_t>(to - 1);
  dst.Atom_Label[t] = src.Atom_Label[f];
  dst.Atom_Type[t] = src.Atom_Type[f];
  dst.Atomic_Number[t] = src.Atomic_Number[f];
  dst.Atom_Aux_Pair[t] = src.Atom_Aux_Pair[f];
  dst.Atom_Coords[t] = src.Atom_Coords[f];
  dst.Atom_Coords_Mult[t] = src.Atom_Coords_Mult[f];
  dst.Atom_Coords_Code[t] = src.Atom_Coords_Code[f];
  dst.Atom_Biso[t] = src.Atom_Biso[f];
  dst.Atom_Biso_Mult[t] = src.Atom_Biso_Mult[f];
  dst.Atom_Biso_Code[t] = src.Atom_Biso_Code[f];
  dst.Atom_Occ[t] = src.Atom_Occ[f];
  dst.Atom_Occ_Mult[t] = src.Atom_Occ_Mult[f];
  dst.Atom_Occ_Code[t] = src.Atom_Occ_Code[f];
  dst.Atom_Aux_Count[t] = src.Atom_Aux_Count[f];
  dst.Atom_Aux_List_1[t] = src.Atom_Aux_List_1[f];
  dst.Atom_Aux_List_2[t] = src.Atom_Aux_List_2[f];
  // The references are copied in the old numbering; Connectivity overwrites them for every atom
  // before it returns.
  dst.Atom_Connectivity[t] = src.Atom_Connectivity[f];
}

// True only for a lone H with blanks around it: " H  " passes, while "He", "H1" and a blank type
// do not.
bool Is_Hydrogen(const runtime::Fixed_Text<4>& type) {
  std::string_view t = type.view();
  const std::size_t first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  t.remove_prefix(first);
  return t[0] == 'H' && t.find_first_not_of(' ', 1) == std::string_view::npos;
}

// The distance and bond tables of the bond rule in one N x N table, row
// by row: D(i, j) is the distance of a bonded pair (0 included, when dmin
// is not positive) and -1 elsewhere, so that B(i, j) > 0 exactly when
// D(i, j) >= 0. Each row is filled whole (the symmetric half computed again:
// the same float, since (a - b)^2 = (b - a)^2), which keeps the writes in
// order for large molecules.
struct Bond_Tables {
  int n = 0;
  std::vector<float> d;
  // Both numbers count from 1: with n = 4, D(2, 3) reads element 1 * 4 + 2 = 6.
  float D(int i, int j) const {
    return d[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j - 1)];
  }
  bool Bonded(int i, int j) const { return D(i, j) >= 0.0f; }
  void Search(const Molecule_Record_Type& m, float dmin, float dmax) {
    n = m.N_Atoms;
    // Refilling with -1 clears the result of an earlier search, which matters because Connectivity
    // searches again after renumbering. The factors are widened before the product, since n * n
    // overflows an int from 46341 atoms on.
    d.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), -1.0f);
    std::vector<char> h(static_cast<std::size_t>(n));
    // The type texts are examined once per atom here instead of once per pair in the loop below.
    for (int i = 1; i <= n; ++i) h[static_cast<std::size_t>(i - 1)] = Is_Hydrogen(atom(m.Atom_Type, i)) ? 1 : 0;
    for (int i = 1; i <= n; ++i) {
      const Vector3& pi = atom(m.Atom_Coords, i);
      const bool hi = h[static_cast<std::size_t>(i - 1)] != 0;
      float* row = d.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n);
      for (int j = 1; j <= n; ++j) {
        // An atom is not bonded to itself, which a dmin of 0 or less would otherwise allow, and
        // two hydrogens are not bonded at whatever distance.
        if (j == i || (hi && h[static_cast<std::size_t>(j - 1)] != 0)) continue;
        const float dist = Norm(Sub(pi, atom(m.Atom_Coords, j)));
        // Both limits are included. A distance that is not a number fails the comparison and
        // leaves the pair unbonded.
        if (dist >= dmin && dist <= dmax) row[j - 1] = dist;
      }
    }
  }
  // The s in 1..k-1 outside {x, y} with the smallest positive D(row, s),
  // the lowest s on a tie; 0 when there is none.
  int Nearest(int row, int k, int x, int y) const {
    int best = 0;
    float bd = 0.0f;
    for (int s = 1; s < k; ++s) {
      if (s == x || s == y) continue;
      const float v = D(row, s);
      // The strict comparison keeps the lower number on a tie. A pair at distance 0 can be bonded
      // but is passed over here, so this search may find nothing where Count finds a bond.
      if (v > 0.0f && (best == 0 || v < bd)) {
        best = s;
        bd = v;
      }
    }
    return best;
  }
  // The number of s in 1..k-1 with B(row, s) > 0 and B(row, s) outside
  // {x, y}; B(row, s), the smaller number of the pair, is min(row, s).
  int Count(int row, int k, int x, int y) const {
    int c = 0;
    for (int s = 1; s < k; ++s) {
      if (!Bonded(row, s)) continue;
      // With row = x = 2 and k = 5, a bond to 1 counts as 1, but bonds to 3 and 4 both give 2 and
      // are left out. For row = k the minimum is s itself, so the bonded atoms outside {x, y} are
      // counted.
      const int v = std::min(row, s);
      if (v != x && v != y) ++c;
    }
    return c;
  }
};

// The last resort when no bond helps: k = 4 with 1 and 3 taken gives 2. One exclusion from k = 3
// on, or two from k = 4 on, still leaves a number to return.
int Lowest_Other(int k, int x, int y) {
  for (int s = 1; s < k; ++s)
    if (s != x && s != y) return s;
  return 0;
}

}  // namespace

void Connectivity(Molecule_Record_Type& molecule, float dmin, float dmax) {
  constexpr std::string_view name = "Connectivity";
  if (molecule.Coordinates_Type.view()[0] != 'C') {
    lib::Set_Error(Molecules_Error_State, "Error in Connectivity: the input molecule is not in Cartesian coordinates");
    return;
  }
  const int n = molecule.N_Atoms;
  // An empty molecule is left as it is and is no error.
  if (n <= 0) return;
  if (!Arrays_Consistent(molecule) || molecule.Atom_Coords.empty()) {
    frame::Fail(name, "the atom arrays do not hold N_Atoms atoms");
    return;
  }
  Bond_Tables t;
  t.Search(molecule, dmin, dmax);
  // The references are gathered apart from the molecule, which may be replaced by its reordered
  // copy before they are stored.
  std::vector<Int3> refs(static_cast<std::size_t>(n), Int3{0, 0, 0});
  if (n > 1) {
    // The numbering is kept when each atom from 2 on is bonded to one with a lower number. In a
    // chain bonded 1-3-2, atom 2 has only atom 3, so the atoms are renumbered.
    bool usable = true;
    for (int k = 2; k <= n && usable; ++k) {
      bool bonded = false;
      for (int s = 1; s < k && !bonded; ++s) bonded = t.Bonded(k, s);
      usable = bonded;
    }
    if (!usable) {
      // The new order: atom 1, then for each atom p by number its bonded
      // atoms q not yet listed; atoms never reached follow in their order.
      std::vector<int> order{1};
      std::vector<char> listed(static_cast<std::size_t>(n) + 1, 0);
      listed[1] = 1;
      // For the chain 1-3-2, p = 1 lists 3 and p = 3 lists 2, giving the order 1, 3, 2. The loop
      // goes by atom number and not by position in the list, so an atom that is itself unlisted
      // can still add its neighbours.
      for (int p = 1; p <= n; ++p)
        for (int q = 1; q <= n; ++q)
          if (t.Bonded(p, q) && !listed[static_cast<std::size_t>(q)]) {
            order.push_back(q);
            listed[static_cast<std::size_t>(q)] = 1;
          }
      for (int q = 2; q <= n; ++q)
        if (!listed[static_cast<std::size_t>(q)]) order.push_back(q);
      // The atoms are moved into a full copy while molecule stays unchanged as the source; moving
      // them in place would overwrite atoms still to be read. Atom 1 keeps its place.
      Molecule_Record_Type work = molecule;
      for (int k = 2; k <= n; ++k) Copy_Atom(molecule, order[static_cast<std::size_t>(k - 1)], work, k);
      molecule = std::move(work);
      // The table is indexed by atom number, so it has to be computed again for the new order.
      t.Search(molecule, dmin, dmax);
    }
    for (int k = 2; k <= n; ++k) {
      int n1 = t.Nearest(k, k, 0, 0);
      // Even after renumbering an atom may have no bonded predecessor, for instance the first of a
      // separate fragment, and then hangs on atom 1.
      if (n1 == 0) n1 = 1;
      int n2 = 0, n3 = 0;
      if (k >= 3) {
        // Bonds of n1 are tried first, then those of k. When n1 is 1, Count returns 0, as no
        // number lies below it, and the search moves on to k's own bonds.
        if (t.Count(n1, k, n1, n1) > 0) n2 = t.Nearest(n1, k, n1, n1);
        else if (t.Count(k, k, n1, n1) > 0) n2 = t.Nearest(k, k, n1, n1);
        if (n2 == 0) n2 = Lowest_Other(k, n1, n1);  // also when a search finds none (dmin <= 0)
      }
      if (k >= 4) {
        // The torsion reference is sought from n2, then n1, then k. In a chain 1-2-3-4 with bonds
        // between neighbours only, atom 4 gets n1 = 3, n2 = 2 and n3 = 1.
        if (t.Count(n2, k, n1, n2) > 0) n3 = t.Nearest(n2, k, n1, n2);
        else if (t.Count(n1, k, n1, n2) > 0) n3 = t.Nearest(n1, k, n1, n2);
        else if (t.Count(k, k, n1, n2) > 0) n3 = t.Nearest(k, k, n1, n2);
        if (n3 == 0) n3 = Lowest_Other(k, n1, n2);
      }
      refs[static_cast<std::size_t>(k - 1)] = {n1, n2, n3};
    }
  }
  for (int i = 1; i <= n; ++i) atom(molecule.Atom_Connectivity, i) = refs[static_cast<std::size_t>(i - 1)];
}

void Zmatrix_to_Cartesian(Molecule_Record_Type& molecule, Molecule_Record_Type* output) {
  static const frame::Conversion c{"Zmatrix_to_Cartesian", 'Z',
                                   "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
                                   "Error in Zmatrix_to_Cartesian: Not atoms are defined"};
  frame::Run(c, molecule, output, [&](Molecule_Record_Type& w) {
    const int n = w.N_Atoms;
    // On entry C holds distance, angle and torsion for each atom, and the steps below turn it into
    // positions atom by atom. Each triple must be read before its slot is overwritten.
    auto& C = w.Atom_Coords;
    auto& K = w.Atom_Connectivity;
    C[0] = {0.0f, 0.0f, 0.0f};
    K[0] = {0, 0, 0};
    if (n >= 2) {
      // The first component of atom 2 is its distance from atom 1, which is already its x
      // coordinate, so only y and z are cleared.
      C[1][1] = 0.0f;
      C[1][2] = 0.0f;
      K[1] = {1, 0, 0};
    }
    if (n >= 3) {
      // Taken out first because C[2] is both the source and the target of the assignments below.
      const float r2 = C[1][0], r3 = C[2][0], theta3 = C[2][1];
      if (K[2][0] == 1) {
        K[2] = {1, 2, 0};
        C[2] = {r3 * math::Cos_Degrees(theta3), r3 * math::Sin_Degrees(theta3), 0.0f};
      } else {
        K[2] = {2, 1, 0};
        // The angle at atom 2 is measured from the direction back to atom 1, along -x, hence the
        // supplement. With r2 = r3 = 1 and an angle of 120, alpha is 60 and atom 3 lies at (1.5,
        // 0.866, 0).
        const float alpha = 180.0f - theta3;
        C[2] = {r2 + r3 * math::Cos_Degrees(alpha), r3 * math::Sin_Degrees(alpha), 0.0f};
      }
    }
    for (int i = 4; i <= n; ++i) {
      const Int3 k = atom(K, i);
      // The references index the arrays directly, so numbers outside 1 to n, including 0 for none,
      // must be turned away first.
      if (!In_Molecule(k[0], n) || !In_Molecule(k[1], n) || !In_Molecule(k[2], n)) {
        frame::Fail_Atom(c.name, "the connectivity is wrong for atom: ", w, i);
        return false;
      }
      Vector3 x{};
      if (!frame::Place_Atom(atom(C, i), atom(C, k[0]), atom(C, k[1]), atom(C, k[2]), x)) {
        frame::Fail_Atom(c.name, "coincident or collinear reference atoms for atom: ", w, i);
        return false;
      }
      atom(C, i) = x;
    }
    // Set last, so that the record is marked Cartesian only when every atom has been placed.
    w.Coordinates_Type = "C";
    return true;
  });
}

void Cartesian_to_Zmatrix(Molecule_Record_Type& molecule, Molecule_Record_Type* output, const cell::Cell_Type* cell,
                          float dmin, float dmax) {
  constexpr std::string_view name = "Cartesian_to_Zmatrix";
  static const frame::Conversion c{name, 'C',
                                   "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
                                   "Error in Cartesian_to_Zmatrix: Not atoms are defined"};
  if (!frame::Enter(c, molecule, output)) return;
  const int n = molecule.N_Atoms;
  if (n < 3) {
    lib::Set_Error(Molecules_Error_State, "Error in Cartesian_to_Zmatrix: You need at least three atoms");
    frame::Empty(output);
    return;
  }
  if (!molecule.Has_Connectivity) {
    // This writes to the input molecule itself, whose atoms may change order, even when the result
    // goes to output. The distance limits are used only on this path.
    Connectivity(molecule, dmin, dmax);
    if (Molecules_Error_State.flag) {
      lib::Set_Error(Molecules_Error_State, "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      frame::Empty(output);
      return;
    }
    molecule.Has_Connectivity = true;
  }
  frame::Convert(molecule, output, [&](Molecule_Record_Type& w) {
    // Positions are read from molecule while the triples go into w, because later atoms still need
    // the Cartesian positions of their references.
    const auto& r = molecule.Atom_Coords;
    auto R = [&](int i) -> const Vector3& { return atom(r, i); };
    auto& C = w.Atom_Coords;
    auto& K = w.Atom_Connectivity;
    C[0] = {0.0f, 0.0f, 0.0f};
    K[0] = {0, 0, 0};
    C[1] = {Norm(Sub(R(2), R(1))), 0.0f, 0.0f};
    K[1] = {1, 0, 0};
    {
      Vector3 a, b;
      // Atom 3 hangs on atom 1 or on atom 2. The angle is taken at that atom, with a pointing to
      // atom 3 and b to the other of the first two.
      if (atom(molecule.Atom_Connectivity, 3)[0] == 1) {
        K[2] = {1, 2, 0};
        a = Sub(R(3), R(1));
        b = Sub(R(2), R(1));
      } else {
        K[2] = {2, 1, 0};
        a = Sub(R(3), R(2));
        b = Sub(R(1), R(2));
      }
      float theta = 0.0f;
      if (!frame::Bond_Angle(a, b, theta)) {
        // A zero b means that atoms 1 and 2 coincide, so atom 2 is named; otherwise atom 3 is at
        // fault.
        frame::Fail_Atom(name, "coincident atoms for atom: ", molecule, frame::Zero_Length(Norm(b)) ? 2 : 3);
        return false;
      }
      C[2] = {Norm(a), theta, 0.0f};
    }
    if (molecule.Placed_In_Crystal) {
      // The orientation before the conversion: the stored matrix if there is one, else the one
      // rebuilt from the angles.
      Matrix3 e = molecule.Euler_Matrix;
      if (!molecule.Has_Euler_Matrix)
        Get_Orientation_Matrix(molecule.Angles_Type.view(), molecule.Angles[0], molecule.Angles[1], molecule.Angles[2], e);
      const Vector3 v2 = Sub(R(2), R(1)), v3 = Sub(R(3), R(1));
      const float l2 = Norm(v2);
      // Normal of the plane through atoms 1, 2 and 3. The division by l2 relies on the angle step
      // above having rejected coincident atoms 1 and 2.
      Vector3 wv = math3d::Cross_Product_Real(frame::Scale(v2, 1.0f / l2), v3);
      const float lw = Norm(wv);
      // Three atoms on one line define no plane, so the new axes could not be fixed.
      if (frame::Zero_Normal(lw, 1.0f, Norm(v3))) {
        frame::Fail_Atom(name, "atoms 1, 2 and 3 on one line at atom: ", molecule, 3);
        return false;
      }
      const Vector3 u = frame::Scale(v2, 1.0f / l2);
      wv = frame::Scale(wv, 1.0f / lw);
      // Completes a right-handed set of axes in which atom 2 lies on +x and atom 3 in the xy plane
      // with positive y, matching the layout Zmatrix_to_Cartesian builds.
      const Vector3 t = math3d::Cross_Product_Real(wv, u);
      Matrix3 f;
      for (int i = 1; i <= 3; ++i) {
        // The new axes are the columns of f, so f turns coordinates in the new axes into the old
        // ones.
        f(i, 1) = u[static_cast<std::size_t>(i - 1)];
        f(i, 2) = t[static_cast<std::size_t>(i - 1)];
        f(i, 3) = wv[static_cast<std::size_t>(i - 1)];
      }
      Matrix3 m;
      // M = E F: a vector in the new axes is first taken to the old ones and then into the
      // crystal's orientation.
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m(i, j) = (e(i, 1) * f(1, j) + e(i, 2) * f(2, j)) + e(i, 3) * f(3, j);
      w.Euler_Matrix = m;
      // For a type starting with E, polar angles of 102, 34 and -34 are stored below as 12, 34 and
      // 56.
      float phi = w.Angles[0], theta = w.Angles[1], chi = w.Angles[2];
      geometry::Get_PhiTheChi(m, phi, theta, chi, "D");
      // The angles are stored in the kind that Angles_Type names, so that
      // Get_Orientation_Matrix rebuilds M from them: Euler angles are the polar
      // ones with the first less 90 and the third plus 90.
      if (w.Angles_Type.view()[0] == 'E')
        w.Angles = {phi - 90.0f, theta, chi + 90.0f};
      else
        w.Angles = {phi, theta, chi};
      if (cell != nullptr) {
        // The new origin, atom 1, keeps its place in the crystal.
        const Vector3 s = frame::Mul(cell->Orth_Cr_cel, frame::Mul(e, R(1)));
        w.Centre = {molecule.Centre[0] + s[0], molecule.Centre[1] + s[1], molecule.Centre[2] + s[2]};
      } else if (frame::Dot(R(1), R(1)) > 1.0e-5f) {
        // Without a cell the shift of the origin cannot be added to the centre, so atom 1 must
        // already lie within about 0.003 of the origin, the root of the limit 1.0e-5.
        lib::Set_Error(Molecules_Error_State,
                       "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided ");
        return false;
      }
    }
    for (int i = 4; i <= n; ++i) {
      const Int3 k = atom(molecule.Atom_Connectivity, i);
      if (!In_Molecule(k[0], n) || !In_Molecule(k[1], n) || !In_Molecule(k[2], n)) {
        frame::Fail_Atom(name, "the connectivity is wrong for atom: ", molecule, i);
        return false;
      }
      Vector3 triple{};
      if (!frame::Atom_Triple(R(i), R(k[0]), R(k[1]), R(k[2]), triple)) {
        frame::Fail_Atom(name, "coincident atoms for atom: ", molecule, i);
        return false;
      }
      atom(C, i) = triple;
    }
    w.Coordinates_Type = "Z";
    return true;
  });
}

// Here a, b and c take the places of the first, second and third reference of an atom. The result
// goes through a local, so d keeps its value on failure.
void Cartesian_From_Zmatrix(const Vector3& triple, Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c) {
  Vector3 x{};
  if (!frame::Place_Atom(triple, a, b, c, x)) {
    lib::Set_Error(Molecules_Error_State, "Error in Cartesian_From_Zmatrix: coincident or collinear reference atoms");
    return;
  }
  d = x;
}

// The inverse of Cartesian_From_Zmatrix, with the output again on the left: triple is written from
// the position d, and stays unchanged when atoms coincide.
void Zmatrix_From_Cartesian(Vector3& triple, const Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c) {
  Vector3 t{};
  if (!frame::Atom_Triple(d, a, b, c, t)) {
    lib::Set_Error(Molecules_Error_State, "Error in Zmatrix_From_Cartesian: coincident atoms");
    return;
  }
  triple = t;
}

}  // namespace qv::molecules
