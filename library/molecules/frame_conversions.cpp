// Cartesian and fractional coordinates of a molecule, its reference atoms
// and the frame that they fix.
#include <algorithm>
#include <string>

#include "library/molecules/conversion_frame.h"
#include "library/molecules/conversions.h"
#include "library/molecules/orientation.h"

namespace qv::molecules {
namespace {

using frame::Norm;
using frame::Scale;

// The orientation matrix of a placed molecule: the stored one, or built from
// the angles and then stored.
Matrix3 Orientation_Of(Molecule_Record_Type& w) {
  // Callers pass the work copy, so a matrix built here reaches the molecule or the output only
  // when the conversion is delivered.
  if (!w.Has_Euler_Matrix) {
    Get_Orientation_Matrix(w.Angles_Type.view(), w.Angles[0], w.Angles[1], w.Angles[2], w.Euler_Matrix);
    w.Has_Euler_Matrix = true;
  }
  return w.Euler_Matrix;
}

// Atom k moved to position p (k > p) in every per-atom array; the atoms p to
// k - 1 move one place up.
void Move_Atom(Molecule_Record_Type& w, int k, int p) {
  // With k = 4 and p = 2, the entries a b c d become a d b c; entries outside p to k stay where
  // they are. Every per-atom array has to go through this, or the data of different atoms would be
  // mixed.
  auto rot = [&](auto& v) {
    std::rotate(v.begin() + (p - 1), v.begin() + (k - 1), v.begin() + k);
  };
  rot(w.Atom_Label);
  rot(w.Atom_Type);
  rot(w.Atomic_Number);
  rot(w.Atom_Aux_Pair);
  rot(w.Atom_Coords);
  rot(w.Atom_Coords_Mult);
  rot(w.Atom_Coords_Code);
  rot(w.Atom_Biso);
  rot(w.Atom_Biso_Mult);
  rot(w.Atom_Biso_Code);
  rot(w.Atom_Occ);
  rot(w.Atom_Occ_Mult);
  rot(w.Atom_Occ_Code);
  rot(w.Atom_Aux_Count);
  rot(w.Atom_Aux_List_1);
  rot(w.Atom_Aux_List_2);
  rot(w.Atom_Connectivity);
  // The rows have moved with their atoms by now; the atom numbers inside them are adjusted only
  // when they are declared meaningful.
  if (!w.Has_Connectivity) return;
  for (Int3& c : w.Atom_Connectivity)
    for (int& e : c) {
      // For k = 4 and p = 2, entry 4 becomes 2, 2 becomes 3 and 3 becomes 4, while 0, 1 and 5
      // stay. The else matters: an entry just set to p must not be raised again by the second
      // test.
      if (e == k)
        e = p;
      else if (e >= p && e < k)
        e = e + 1;
    }
}

}  // namespace

void Cartesian_to_Fractional(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                             Molecule_Record_Type* output) {
  static const frame::Conversion c{
      "Cartesian_to_Fractional", 'C',
      "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
      "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"};
  // Enter and Convert are called separately, instead of through Run, because the placement test
  // has to come between them.
  if (!frame::Enter(c, molecule, output)) return;
  if (!molecule.Placed_In_Crystal) {
    lib::Set_Error(Molecules_Error_State, "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    // Enter leaves the output alone when it accepts, so this later refusal must empty it itself.
    frame::Empty(output);
    return;
  }
  frame::Convert(molecule, output, [&](Molecule_Record_Type& w) {
    const Matrix3 r = Orientation_Of(w);
    const Vector3 t = w.Centre;
    for (Vector3& x : w.Atom_Coords) {
      // First the turn from the molecule's own axes into the Cartesian axes of the cell, then the
      // change to fractional units; the centre is already fractional and is added last.
      const Vector3 f = frame::Mul(cell.Orth_Cr_cel, frame::Mul(r, x));
      x = {f[0] + t[0], f[1] + t[1], f[2] + t[2]};
    }
    w.Coordinates_Type = "F";
    return true;
  });
}

void Fractional_to_Cartesian(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                             Molecule_Record_Type* output) {
  static const frame::Conversion c{
      "Fractional_to_Cartesian", 'F',
      "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
      "Error in Fractional_to_Cartesian: No atoms are defined"};
  frame::Run(c, molecule, output, [&](Molecule_Record_Type& w) {
    if (w.Placed_In_Crystal) {
      const Matrix3 e = Orientation_Of(w);
      const Vector3 t = w.Centre;
      // Undoes Cartesian_to_Fractional in reverse order: centre off, fractional to Cartesian, then
      // the transposed matrix, which is the inverse of a rotation.
      for (Vector3& x : w.Atom_Coords)
        x = frame::Mul_Transposed(e, frame::Mul(cell.Cr_Orth_cel, Vector3{x[0] - t[0], x[1] - t[1], x[2] - t[2]}));
    } else {
      for (Vector3& x : w.Atom_Coords) x = frame::Mul(cell.Cr_Orth_cel, x);
      // Works in place on the work copy while its kind letter is still "F", which is possible
      // because that routine doesn't test the kind. When it fails it leaves the coordinates as
      // they were.
      Fix_Orient_Cartesian(w);  // its outcome is left in the error state
    }
    w.Coordinates_Type = "C";
    return true;
  });
}

void Fix_Reference(Molecule_Record_Type& molecule, Molecule_Record_Type* output, int origin_atom, int xaxis_atom,
                   int planexy_atom) {
  constexpr std::string_view name = "Fix_Reference";
  if (output == &molecule) {
    frame::Fail(name, "the output molecule is the input molecule");
    return;
  }
  if (output != nullptr) Reset_Molecule(*output);
  int o = origin_atom, x = xaxis_atom, p = planexy_atom;
  // Cleared here because Fix_Orient_Cartesian reads the flag right after its call and would
  // otherwise take an older error for a failure of this one.
  Reset_Molecules_Error();
  if (o == x) {
    lib::Set_Error(Molecules_Error_State, "The atom defining origin and X axis is the same");
    return;
  }
  if (o == p || x == p) {
    lib::Set_Error(Molecules_Error_State,
                   "The atom defining the Plane XY is equal to the origin or that define the X axis");
    return;
  }
  const int n = molecule.N_Atoms;
  const int atoms[3] = {o, x, p};
  // A number equal to its target needs no move and is exempt from the range test, so the defaults
  // 1, 2, 3 also work for a molecule of one or two atoms.
  for (int j = 0; j < 3; ++j)
    if (atoms[j] != j + 1 && (atoms[j] < 1 || atoms[j] > n)) {
      frame::Fail(name, "the reference atom " + std::to_string(atoms[j]) + " is not an atom of the molecule");
      return;
    }
  if (n > 0 && (!Arrays_Consistent(molecule) || molecule.Atom_Coords.empty())) {
    frame::Fail(name, "the atom arrays do not hold N_Atoms atoms");
    return;
  }
  Molecule_Record_Type w = molecule;
  // Each move shifts the atoms in front of the moved one up by one, so the numbers still waiting
  // must follow. For origin 2, x axis 4 and plane 1, the first move gives the order 2 1 3 4 and p
  // = 2; the second gives 2 4 1 3 and p = 3, so no third move is needed. As the three numbers
  // differ, each move runs towards the front, as Move_Atom requires.
  if (o != 1) {
    Move_Atom(w, o, 1);
    if (x < o) x = x + 1;
    if (p < o) p = p + 1;
  }
  if (x != 2) {
    Move_Atom(w, x, 2);
    if (p < x) p = p + 1;
  }
  if (p != 3) Move_Atom(w, p, 3);
  if (output != nullptr && w.N_Atoms < 1) {
    lib::Set_Error(Molecules_Error_State, "Error in Fix_Reference: The optional variable was not dimensioned!");
    return;
  }
  frame::Deliver(w, molecule, output);
}

void Fix_Orient_Cartesian(Molecule_Record_Type& molecule, Molecule_Record_Type* output, int origin_atom,
                          int xaxis_atom, int planexy_atom, Matrix3* axes) {
  constexpr std::string_view name = "Fix_Orient_Cartesian";
  if (output == &molecule) {
    frame::Fail(name, "the output molecule is the input molecule");
    return;
  }
  if (output != nullptr) Reset_Molecule(*output);
  // All the work is done in this record, so a refusal further down leaves the molecule unchanged
  // and the output empty.
  Molecule_Record_Type w;
  Fix_Reference(molecule, &w, origin_atom, xaxis_atom, planexy_atom);
  if (Molecules_Error_State.flag) return;
  const int n = w.N_Atoms;
  if (n < 1) {
    frame::Deliver(w, molecule, output);
    return;
  }
  auto& X = w.Atom_Coords;
  // A copy, not a reference: the loop turns X[0] into zero first, and the other atoms would then
  // be shifted by nothing.
  const Vector3 o = X[0];
  for (Vector3& r : X) r = frame::Sub(r, o);
  // These axes stay in force for a single atom, which is only shifted to the origin.
  Vector3 u{1, 0, 0}, t{0, 1, 0}, wv{0, 0, 1};
  if (n >= 2) {
    const float l2 = Norm(X[1]);
    if (frame::Zero_Length(l2)) {
      frame::Fail_Atom(name, "the X-axis atom lies on the origin atom: ", w, 2);
      return;
    }
    u = Scale(X[1], 1.0f / l2);
    if (n >= 3) {
      const Vector3 c = math3d::Cross_Product_Real(u, X[2]);
      const float lc = Norm(c);
      // u has unit length, hence the 1.0f. A third atom lying on the origin atom is refused here
      // too, since its cross product is zero.
      if (frame::Zero_Normal(lc, 1.0f, Norm(X[2]))) {
        frame::Fail_Atom(name, "the three reference atoms lie on one line at atom: ", w, 3);
        return;
      }
      wv = Scale(c, 1.0f / lc);
    } else {
      // Two atoms: any right-handed frame with u as its x axis.
      const Vector3 helper = std::fabs(u[0]) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
      const Vector3 c = math3d::Cross_Product_Real(u, helper);
      wv = Scale(c, 1.0f / Norm(c));
    }
    // This order makes the axes right-handed and gives atom 3 a y of lc, which is positive. With
    // atom 2 at (0,2,0) and atom 3 at (1,1,0), u is +y, wv is -z and t is +x; the atoms end at
    // (2,0,0) and (1,1,0).
    t = math3d::Cross_Product_Real(wv, u);
  }
  // Filled only after the degenerate cases have returned, so a refusal leaves the caller's matrix
  // untouched.
  if (axes != nullptr)
    for (int i = 1; i <= 3; ++i) {
      (*axes)(i, 1) = u[static_cast<std::size_t>(i - 1)];
      (*axes)(i, 2) = t[static_cast<std::size_t>(i - 1)];
      (*axes)(i, 3) = wv[static_cast<std::size_t>(i - 1)];
    }
  X[0] = {0.0f, 0.0f, 0.0f};
  // The dot products apply the transpose of the matrix given in axes, which takes old-frame
  // vectors into the new frame.
  for (int j = 2; j <= n; ++j) {
    const Vector3 r = atom(X, j);
    atom(X, j) = {frame::Dot(u, r), frame::Dot(t, r), frame::Dot(wv, r)};
  }
  frame::Deliver(w, molecule, output);
}

}  // namespace qv::molecules
