// Spherical coordinates of a molecule, and the conversions that go through
// Cartesian coordinates in two steps.
#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "library/molecules/conversion_frame.h"
#include "library/molecules/conversions.h"

namespace qv::molecules {
namespace {

// A two-step member: step I and step II on the work record in place; when
// `tested`, a flag set after a step replaces the message and delivers
// nothing.
template <class One, class Two>
void Two_Steps(const frame::Conversion& c, bool tested, Molecule_Record_Type& molecule, Molecule_Record_Type* output,
               One&& step_1, Two&& step_2) {
  // Both steps are called without an output record, so each delivers back into w. The caller's
  // molecule is reached only when the lambda returns true.
  frame::Run(c, molecule, output, [&](Molecule_Record_Type& w) {
    step_1(w);
    // The flag is not cleared before step I, so one left over from an earlier call also ends here
    // as failure (I), unless the step itself clears it. A step that delivers and still sets the
    // flag counts as failed too.
    if (tested && Molecules_Error_State.flag) {
      frame::Fail(c.name, "Intermediate procedure fail (I)!");
      return false;
    }
    step_2(w);
    if (tested && Molecules_Error_State.flag) {
      frame::Fail(c.name, "Intermediate procedure fail (II)!");
      return false;
    }
    return true;
  });
}

}  // namespace

// Turns each position into distance, angle from +z and angle round z from +x, both in degrees. For
// example (1, 2, 2) gives (3, 48.19, 63.43); the origin gives three zeros.
void Cartesian_to_Spherical(Molecule_Record_Type& molecule, Molecule_Record_Type* output) {
  static const frame::Conversion c{"Cartesian_to_Spherical", 'C',
                                   "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
                                   "Error in Cartesian_to_Spherical: No atoms are defined"};
  frame::Run(c, molecule, output, [](Molecule_Record_Type& w) {
    for (Vector3& x : w.Atom_Coords) {
      float r = 0, theta = 0, phi = 0;
      // The results go into locals because x is still the input of this call.
      math3d::Spherical_From_Cartesian(x, r, theta, phi, "D");
      if (phi <= -180.0f) phi = 180.0f;  // y = -0 on the -x side: Phi stays in (-180, 180]
      x = {r, theta, phi};
    }
    // The letter must change together with the numbers: the next conversion accepts the record by
    // this letter alone.
    w.Coordinates_Type = "S";
    return true;
  });
}

// The inverse of Cartesian_to_Spherical. Angles outside the usual ranges are not refused, and a
// negative distance gives the point opposite through the origin.
void Spherical_to_Cartesian(Molecule_Record_Type& molecule, Molecule_Record_Type* output) {
  static const frame::Conversion c{"Spherical_to_Cartesian", 'S',
                                   "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
                                   "Error in Spherical_to_Cartesian: No atoms are defined"};
  frame::Run(c, molecule, output, [](Molecule_Record_Type& w) {
    for (Vector3& x : w.Atom_Coords) {
      const float r = x[0];
      const float st = math::Sin_Degrees(x[1]), ct = math::Cos_Degrees(x[1]);
      const float sp = math::Sin_Degrees(x[2]), cp = math::Cos_Degrees(x[2]);
      // For (3, 48.19, 63.43) the sine and cosine of the first angle are 0.745 and 0.667, those of
      // the second 0.894 and 0.447, which gives back (1, 2, 2).
      x = {(st * cp) * r, (st * sp) * r, ct * r};
    }
    w.Coordinates_Type = "C";
    return true;
  });
}

void Zmatrix_to_Spherical(Molecule_Record_Type& molecule, Molecule_Record_Type* output) {
  static const frame::Conversion c{"Zmatrix_to_Spherical", 'Z',
                                   "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
                                   "Error in Zmatrix_to_Spherical: No atoms found"};
  Two_Steps(c, true, molecule, output, [](Molecule_Record_Type& w) { Zmatrix_to_Cartesian(w); },
            [](Molecule_Record_Type& w) { Cartesian_to_Spherical(w); });
}

void Fractional_to_Spherical(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                             Molecule_Record_Type* output) {
  static const frame::Conversion c{
      "Fractional_to_Spherical", 'F',
      "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Spherical: No atoms are defined"};
  // For an unplaced molecule with its first three atoms on one line, Fractional_to_Cartesian
  // delivers but sets the flag. Here that ends as failure (I) and nothing is delivered.
  Two_Steps(c, true, molecule, output, [&](Molecule_Record_Type& w) { Fractional_to_Cartesian(w, cell); },
            [](Molecule_Record_Type& w) { Cartesian_to_Spherical(w); });
}

void Zmatrix_to_Fractional(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                           Molecule_Record_Type* output) {
  static const frame::Conversion c{"Zmatrix_to_Fractional", 'Z',
                                   "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
                                   "Error in Zmatrix_to_Fractional: No atoms found"};
  // The flag is not tested between or after the steps. For an unplaced molecule step II fails, its
  // own message stays in the state, and the output receives the Cartesian result of step I. A
  // caller must therefore look at the flag and not only at the output.
  Two_Steps(c, false, molecule, output, [](Molecule_Record_Type& w) { Zmatrix_to_Cartesian(w); },
            [&](Molecule_Record_Type& w) { Cartesian_to_Fractional(w, cell); });
}

void Spherical_to_Fractional(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                             Molecule_Record_Type* output) {
  static const frame::Conversion c{
      "Spherical_to_Fractional", 'S',
      "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Fractional: No atoms are defined"};
  // Unlike Zmatrix_to_Fractional, an unplaced molecule ends here with failure (II) and an empty
  // output, since the steps are tested.
  Two_Steps(c, true, molecule, output, [](Molecule_Record_Type& w) { Spherical_to_Cartesian(w); },
            [&](Molecule_Record_Type& w) { Cartesian_to_Fractional(w, cell); });
}

void Fractional_to_Zmatrix(Molecule_Record_Type& molecule, const cell::Cell_Type& cell,
                           Molecule_Record_Type* output) {
  static const frame::Conversion c{
      "Fractional_to_Zmatrix", 'F',
      "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Zmatrix: No atoms are defined"};
  // The cell is handed on to step II because a placed molecule whose first atom is not at the
  // origin cannot be turned into a Z-matrix without one.
  Two_Steps(c, true, molecule, output, [&](Molecule_Record_Type& w) { Fractional_to_Cartesian(w, cell); },
            [&](Molecule_Record_Type& w) { Cartesian_to_Zmatrix(w, nullptr, &cell); });
}

// The cell is optional here and is passed on as it comes; a null one is enough for an unplaced
// molecule or one whose first atom lies at the origin.
void Spherical_to_ZMatrix(Molecule_Record_Type& molecule, Molecule_Record_Type* output, const cell::Cell_Type* cell) {
  // The step messages name the routine as "Spherical_to_Zmatrix".
  static const frame::Conversion c{"Spherical_to_ZMatrix", 'S',
                                   "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
                                   "Error in Spherical_to_ZMatrix: No atoms are defined"};
  // This follows the same course as Two_Steps, written out because the step messages spell the
  // routine's name differently from c.name.
  frame::Run(c, molecule, output, [&](Molecule_Record_Type& w) {
    Spherical_to_Cartesian(w);
    if (Molecules_Error_State.flag) {
      lib::Set_Error(Molecules_Error_State, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
      return false;
    }
    Cartesian_to_Zmatrix(w, nullptr, cell);
    if (Molecules_Error_State.flag) {
      lib::Set_Error(Molecules_Error_State, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
      return false;
    }
    return true;
  });
}

}  // namespace qv::molecules
