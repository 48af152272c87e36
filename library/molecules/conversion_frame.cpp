/*
 * Common frame and geometry of the coordinate conversions. A conversion passes Enter, which
 * reports a refusal through the module's error state, then works on a copy that replaces the
 * target only on success. The geometry helpers report degenerate points by returning false and
 * leave the message to their caller. Place_Atom and Atom_Triple are inverse to each other, so
 * their sign and angle conventions must change together.
 */
#include "library/molecules/conversion_frame.h"

#include "library/math/math_core.h"

namespace qv::molecules::frame {

void Fail(std::string_view name, std::string_view text) {
  std::string m = "Error in ";
  m += name;
  m += ": ";
  m += text;
  lib::Set_Error(Molecules_Error_State, m);
}

// Atom numbers count from 1; a number outside the label array is printed as digits instead of
// being looked up.
void Fail_Atom(std::string_view name, std::string_view text, const Molecule_Record_Type& m, int i) {
  std::string t(text);
  if (i >= 1 && static_cast<std::size_t>(i) <= m.Atom_Label.size())
    t += atom(m.Atom_Label, i).view();
  else
    t += std::to_string(i);
  Fail(name, t);
}

bool Enter(const Conversion& c, Molecule_Record_Type& molecule, Molecule_Record_Type* output) {
  // Tested before anything is emptied, because emptying the output would here wipe the input.
  if (output == &molecule) {
    Fail(c.name, "the output molecule is the input molecule");
    return false;
  }
  bool ok = false;
  if (molecule.Coordinates_Type.view()[0] != c.source)
    lib::Set_Error(Molecules_Error_State, c.kind_message);
  else if (molecule.N_Atoms < 1)
    lib::Set_Error(Molecules_Error_State, c.count_message);
  else if (!Arrays_Consistent(molecule) || molecule.Atom_Coords.empty())
    Fail(c.name, "the atom arrays do not hold N_Atoms atoms");
  else
    ok = true;
  if (!ok) Empty(output);
  return ok;
}

void Deliver(Molecule_Record_Type& work, Molecule_Record_Type& molecule, Molecule_Record_Type* output) {
  if (output != nullptr)
    *output = std::move(work);
  else
    molecule = std::move(work);
}

bool Bond_Angle(const Vector3& a, const Vector3& b, float& angle) {
  const float la = Norm(a), lb = Norm(b);
  if (Zero_Length(la) || Zero_Length(lb)) return false;
  angle = math::Acos_Degrees(Dot(a, b) / (la * lb));
  return true;
}

// With p1 = (0,0,0), p2 = (1,0,0), p3 = (1,1,0), u is +x, nh is +z and m is +y. The triple (1, 90,
// 0) gives a = 0, b = 1, c = 0 and the atom (0,1,0), on the side of p3; a torsion of 90 gives
// (0,0,1).
bool Place_Atom(const Vector3& triple, const Vector3& p1, const Vector3& p2, const Vector3& p3, Vector3& x) {
  const Vector3 v21 = Sub(p2, p1), v32 = Sub(p3, p2);
  const float l21 = Norm(v21);
  if (Zero_Length(l21)) return false;
  Vector3 nh = math3d::Cross_Product_Real(v21, v32);
  const float ln = Norm(nh);
  if (Zero_Normal(ln, l21, Norm(v32))) return false;
  const Vector3 u = Scale(v21, 1.0f / l21);
  nh = Scale(nh, 1.0f / ln);
  const Vector3 m = math3d::Cross_Product_Real(nh, u);
  const float d = triple[0];
  const float ct = math::Cos_Degrees(triple[1]);
  // The root is never negative, which fits angles from 0 to 180 degrees; fabs keeps rounding from
  // putting a negative number under it.
  const float st = std::sqrt(std::fabs(1.0f - ct * ct));
  const float cp = math::Cos_Degrees(triple[2]);
  const float a = d * ct;
  const float b = (cp * d) * st;
  // The component along nh is d sin(theta) sin(tau): its sine taken
  // directly rather than as the root of 1 - cos^2, which loses half the
  // digits near 0 and 180 degrees. Its sign is that of sin(tau), so that a
  // torsion and the same torsion plus or minus 360 place the atom alike.
  const float c = (math::Sin_Degrees(triple[2]) * d) * st;
  for (std::size_t e = 0; e < 3; ++e) x[e] = ((a * u[e] + b * m[e]) + c * nh[e]) + p1[e];
  return true;
}

float Torsion(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4) {
  const Vector3 b1 = Sub(p2, p1), b2 = Sub(p3, p2), b3 = Sub(p4, p3);
  const Vector3 p = math3d::Cross_Product_Real(b1, b2), q = math3d::Cross_Product_Real(b2, b3);
  if (Norm(p) < 1.0e-5f || Norm(q) < 1.0e-5f) return 0.0f;
  const float lb2 = Norm(b2);
  // s and Dot(p, q) carry the same factor |p||q|, so the arc tangent needs no unit normals. lb2 is
  // not zero here: a zero b2 makes p zero, which has already returned.
  const float s = Dot(math3d::Cross_Product_Real(p, q), b2) / lb2;
  return -math::Atan2_Degrees(s, Dot(p, q));
}

bool Atom_Triple(const Vector3& x, const Vector3& p1, const Vector3& p2, const Vector3& p3, Vector3& triple) {
  const Vector3 a = Sub(x, p1), b = Sub(p2, p1);
  float theta = 0.0f;
  if (!Bond_Angle(a, b, theta)) return false;
  float tau = Torsion(x, p1, p2, p3);
  // The minus sign in Torsion can turn 180 into -180; folding the neighbourhood, such as
  // -179.9995, gives a flat trans arrangement one value.
  if (std::fabs(tau + 180.0f) <= 0.001f) tau = 180.0f;
  triple = {Norm(a), theta, tau};
  return true;
}

}  // namespace qv::molecules::frame
