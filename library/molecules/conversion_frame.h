// The steps every coordinate conversion shares, and the small vector
// algebra and degeneracy tests of the conversions. Internal to the module.
// Uses: the molecule records and the 3-D types.
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "library/molecules/molecule_records.h"

namespace qv::molecules::frame {

// Sets Molecules_Error_State to "Error in <name>: <text>".
void Fail(std::string_view name, std::string_view text);
// The same, followed by the atom's label as stored (20 characters).
void Fail_Atom(std::string_view name, std::string_view text, const Molecule_Record_Type& m, int i);

// The frame's description of one conversion.
struct Conversion {
  std::string_view name;
  char source;                    // the kind letter the molecule must hold
  std::string_view kind_message;  // the full messages of the two tests
  std::string_view count_message;
};

// The checks of kind, count and array sizes: true when the conversion may go
// on. On a refusal the output, when given, is emptied; the molecule given
// as its own output is refused. (The output is emptied here rather than
// first: nothing reads it in between, and a record that the call goes on
// to fill keeps its storage.)
bool Enter(const Conversion& c, Molecule_Record_Type& molecule, Molecule_Record_Type* output);
// The output emptied after a later refusal.
inline void Empty(Molecule_Record_Type* output) {
  if (output != nullptr) Reset_Molecule(*output);
}

// The conversion proper `proper(work)`, returning true to
// deliver, on a full copy of the molecule. With an output the copy is made
// in the output itself (emptied again when the conversion fails); without
// one, in a work record that replaces the molecule on success and is
// released on every path.
template <class Proper>
void Convert(Molecule_Record_Type& molecule, Molecule_Record_Type* output, Proper&& proper) {
  if (output != nullptr) {
    *output = molecule;
    if (!proper(*output)) Reset_Molecule(*output);
    return;
  }
  Molecule_Record_Type work = molecule;
  if (proper(work)) molecule = std::move(work);
}

// A finished work record delivered to the output or in place.
void Deliver(Molecule_Record_Type& work, Molecule_Record_Type& molecule, Molecule_Record_Type* output);

// The whole frame around a conversion proper.
template <class Proper>
void Run(const Conversion& c, Molecule_Record_Type& molecule, Molecule_Record_Type* output, Proper&& proper) {
  if (Enter(c, molecule, output)) Convert(molecule, output, proper);
}

// ---- Vector algebra in single precision ----
inline Vector3 Sub(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline float Dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float Norm(const Vector3& a) { return std::sqrt((a[0] * a[0] + a[1] * a[1]) + a[2] * a[2]); }
inline Vector3 Scale(const Vector3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline Vector3 Mul(const Matrix3& m, const Vector3& v) {
  return {m(1, 1) * v[0] + m(1, 2) * v[1] + m(1, 3) * v[2], m(2, 1) * v[0] + m(2, 2) * v[1] + m(2, 3) * v[2],
          m(3, 1) * v[0] + m(3, 2) * v[1] + m(3, 3) * v[2]};
}
inline Vector3 Mul_Transposed(const Matrix3& m, const Vector3& v) {
  return {m(1, 1) * v[0] + m(2, 1) * v[1] + m(3, 1) * v[2], m(1, 2) * v[0] + m(2, 2) * v[1] + m(3, 2) * v[2],
          m(1, 3) * v[0] + m(2, 3) * v[1] + m(3, 3) * v[2]};
}

// A length that counts as zero (coincident points). NaN is not zero, so that
// non-finite coordinates pass through.
inline bool Zero_Length(float length) { return length < 1.0e-6f; }
// A normal a x b that counts as zero: the sine of the angle between a and b
// below 1e-6 (points on one line).
inline bool Zero_Normal(float normal, float la, float lb) { return normal < 1.0e-6f * la * lb || Zero_Length(normal); }

// The bond angle between a and b in degrees (Acos_Degrees of the cosine);
// false when a or b has no length.
bool Bond_Angle(const Vector3& a, const Vector3& b, float& angle);
// The atom at (d, theta, tau) from p1 (bond), p2 (angle) and p3 (torsion):
// the local frame u along p2 - p1, nh along (p2 - p1) x (p3 - p2), m = nh x u;
// false when p1 and p2 coincide or p1, p2, p3 lie on one line.
bool Place_Atom(const Vector3& triple, const Vector3& p1, const Vector3& p2, const Vector3& p3, Vector3& x);
// The torsion p1-p2-p3-p4 in degrees, with the sign of -b1.(b2 x b3) and 0
// when a plane normal is shorter than 1e-5: the dihedral angle of the
// geometry library, taken as an arc tangent so that it keeps its digits
// near 0 and 180 degrees, where an arc cosine loses half of them.
float Torsion(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4);
// The triple of x against p1, p2, p3; false when x = p1 or p1 = p2.
bool Atom_Triple(const Vector3& x, const Vector3& p1, const Vector3& p2, const Vector3& p3, Vector3& triple);

}  // namespace qv::molecules::frame
