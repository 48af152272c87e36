// The conversions' own cases: hand-derived values, the frame's tests and
// messages, the refusals of degenerate geometry and of atom numbers outside
// the molecule, and molecules as atom lists.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/molecules/conversions.h"

namespace qv::molecules {
namespace {

// One atom of a test molecule: label, coordinates in whatever kind Make is given, connectivity and
// element. The default element lets cases that do not depend on it leave it out.
struct Atom_In {
  const char* label;
  Vector3 x;
  Int3 k;
  const char* type = "C";
};

// Builds a molecule from a list of atoms. has_conn states whether the connectivity given is to be
// believed; with false the Z-matrix conversions have to find their own.
Molecule_Record_Type Make(char kind, const std::vector<Atom_In>& atoms, bool has_conn = true) {
  Molecule_Record_Type m;
  // Sizing comes first because Reset_Molecule also blanks the name, the kind letter and the flags
  // set below.
  Reset_Molecule(m, static_cast<int>(atoms.size()));
  m.Molecule_Name = "test";
  m.Coordinates_Type = std::string(1, kind);
  m.Has_Connectivity = has_conn;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    m.Atom_Label[i] = atoms[i].label;
    m.Atom_Type[i] = atoms[i].type;
    m.Atom_Coords[i] = atoms[i].x;
    m.Atom_Connectivity[i] = atoms[i].k;
    // Each atom gets a different value (1, 2, 3, ...), so lost or exchanged entries show up when
    // the arrays are compared.
    m.Atom_Biso[i] = 1.0f + static_cast<float>(i);
  }
  return m;
}

// The stored message is padded with blanks to 150 characters; trimming lets the cases compare it
// with plain text.
std::string Message() { return std::string(Molecules_Error_State.message.trimmed()); }

void Expect_Near(const Vector3& got, const Vector3& want, float tol = 2e-5f) {
  for (std::size_t e = 0; e < 3; ++e) EXPECT_NEAR(got[e], want[e], tol) << "component " << e + 1;
}

// Each atom is bonded to the one before it at distance 1 and at a right angle, so the Z-matrix can
// be worked out by hand: distances 1, angles 90 and a torsion of -90 for A4.
Molecule_Record_Type Square() {  // atoms at (0,0,0), (1,0,0), (1,1,0), (1,1,1)
  return Make('C', {{"A1", {0, 0, 0}, {0, 0, 0}},
                    {"A2", {1, 0, 0}, {1, 0, 0}},
                    {"A3", {1, 1, 0}, {2, 1, 0}},
                    {"A4", {1, 1, 1}, {3, 2, 1}}});
}

// Only the two matrices are filled in. Their entries are powers of two and exact reciprocals, so
// scaling adds no rounding: Cartesian (8, 4, 2) is fractional (1, 1, 1).
cell::Cell_Type Diagonal_Cell() {  // Cr_Orth diag(8, 4, 2)
  cell::Cell_Type c;
  c.Cr_Orth_cel(1, 1) = 8;
  c.Cr_Orth_cel(2, 2) = 4;
  c.Cr_Orth_cel(3, 3) = 2;
  c.Orth_Cr_cel(1, 1) = 0.125f;
  c.Orth_Cr_cel(2, 2) = 0.25f;
  c.Orth_Cr_cel(3, 3) = 0.5f;
  return c;
}

// Checks values derived by hand, a change of reference atom, a bad partner, the origin rule for
// placed molecules and the case where no turning is needed.
TEST(Conversions, CartesianToZmatrixHandCases) {
  // The error state is shared by the cases that run on this thread and the conversions do not
  // clear it, so a flag from an earlier case would upset this one.
  Reset_Molecules_Error();
  Molecule_Record_Type m = Square(), z;
  Cartesian_to_Zmatrix(m, &z);
  ASSERT_FALSE(Molecules_Error_State.flag) << Message();
  EXPECT_EQ(z.Coordinates_Type, "Z");
  EXPECT_EQ(m.Coordinates_Type, "C");
  Expect_Near(atom(z.Atom_Coords, 2), {1, 0, 0});
  Expect_Near(atom(z.Atom_Coords, 3), {1, 90, 0});
  // Looking along the bond from A3 to A2, A4 stands a quarter turn from A1. The sign tells the two
  // sides apart, and the wider tolerance allows for the angle being recovered from
  // single-precision products.
  Expect_Near(atom(z.Atom_Coords, 4), {1, 90, -90}, 1e-3f);
  // Mirroring A4 in the plane of the other three keeps its distance and angle and only turns the
  // torsion from -90 to 90.
  atom(m.Atom_Coords, 4) = {1, 1, -1};
  Cartesian_to_Zmatrix(m, &z);
  EXPECT_NEAR(atom(z.Atom_Coords, 4)[2], 90.0f, 1e-3f);
  // Atom 3 referred to atom 1.
  m = Square();
  atom(m.Atom_Connectivity, 3) = {1, 2, 0};
  Cartesian_to_Zmatrix(m, &z);
  // From atom 1 the corner (1, 1, 0) is sqrt(2) away, and its direction makes 45 degrees with that
  // of atom 2 on the x axis.
  Expect_Near(atom(z.Atom_Coords, 3), {std::sqrt(2.0f), 45, 0}, 1e-4f);
  EXPECT_EQ(atom(z.Atom_Connectivity, 3), (Int3{1, 2, 0}));
  EXPECT_EQ(atom(z.Atom_Connectivity, 2), (Int3{1, 0, 0}));
  // A zero partner from the fourth atom on: message 6 naming the label.
  Molecule_Record_Type five = Make('C', {{"A1", {0, 0, 0}, {0, 0, 0}},
                                         {"A2", {1, 0, 0}, {1, 0, 0}},
                                         {"A3", {1, 1, 0}, {2, 1, 0}},
                                         {"A4", {1, 1, 1}, {3, 2, 1}},
                                         {"Q5", {2, 1, 1}, {1, 0, 3}}});
  Cartesian_to_Zmatrix(five, &z);
  // The whole 150-character view is compared here, so the blank padding of the message is checked
  // as well as its words.
  EXPECT_EQ(Molecules_Error_State.message.view(),
            runtime::Fixed_Text<150>("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: Q5").view());
  // z still held the previous result, so a count of 0 shows that the output is emptied on failure
  // and not left with old atoms.
  EXPECT_EQ(z.N_Atoms, 0);
  EXPECT_EQ(five.Coordinates_Type, "C");
  // Placed without a cell: atom 1 at 0.002 passes, at 0.004 fails.
  for (float x1 : {0.002f, 0.004f}) {
    Reset_Molecules_Error();
    m = Square();
    m.Placed_In_Crystal = true;
    atom(m.Atom_Coords, 1) = {x1, 0, 0};
    m.Centre = {0.1f, 0.2f, 0.3f};
    Cartesian_to_Zmatrix(m, &z);
    // The value 0.003 only sorts the two inputs. What the case pins down is that the tolerance for
    // atom 1 being at the origin lies between 0.002 and 0.004.
    if (x1 < 0.003f) {
      EXPECT_FALSE(Molecules_Error_State.flag) << Message();
      EXPECT_EQ(z.Centre, (Vector3{0.1f, 0.2f, 0.3f}));
    } else {
      EXPECT_EQ(Message(), "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided");
    }
  }
  // The identity frame: M and Orient stay the identity and zero.
  Reset_Molecules_Error();
  m = Square();
  m.Placed_In_Crystal = m.Has_Euler_Matrix = true;
  // The square already has atom 1 at the origin, atom 2 on +x and atom 3 in the xy plane, so an
  // identity orientation must come through with zero angles.
  m.Euler_Matrix = Matrix3::identity();
  Cartesian_to_Zmatrix(m, &z);
  EXPECT_EQ(z.Angles, (Vector3{0, 0, 0}));
  EXPECT_TRUE(z.Has_Euler_Matrix);
}

// Checks which refusal is reported for each bad input, and that an output which held a molecule is
// empty afterwards.
TEST(Conversions, CartesianToZmatrixMessagesInOrder) {
  struct Row {
    char kind;
    int n;
    const char* message;
  };
  for (const Row& r : {Row{'c', 4, "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates"},
                       Row{'Z', 4, "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates"},
                       Row{'C', 0, "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
                       Row{'C', 2, "Error in Cartesian_to_Zmatrix: You need at least three atoms"}}) {
    Reset_Molecules_Error();
    Molecule_Record_Type m = Square(), out = Square();
    m.Coordinates_Type = std::string(1, r.kind);
    // Resizing blanks the kind letter, so it is set again; otherwise the rows with 0 and 2 atoms
    // would stop at the kind test. A count of 4 keeps the square.
    if (r.n < 4) Reset_Molecule(m, r.n), m.Coordinates_Type = std::string(1, r.kind);
    Cartesian_to_Zmatrix(m, &out);
    EXPECT_EQ(Message(), r.message);
    EXPECT_EQ(out.N_Atoms, 0);
    EXPECT_TRUE(out.Atom_Coords.empty());
  }
  // A flag already set fails the connectivity step with message 4.
  lib::Set_Error(Molecules_Error_State, "earlier");
  Molecule_Record_Type m = Square();
  // With the flag off, the conversion has to derive the connectivity first. It then sees the error
  // flag set earlier and reports the step as failed, although the geometry is sound.
  m.Has_Connectivity = false;
  Cartesian_to_Zmatrix(m);
  EXPECT_EQ(Message(), "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  // The conversion ran without an output record, so this shows that a failure leaves the molecule
  // itself as it was.
  EXPECT_TRUE(m.Has_Connectivity == false);
}

// Coincident or collinear atoms and partners outside the molecule are
// refused with the routine's name and the atom, nothing delivered.
TEST(Conversions, DegenerateGeometryAndBadPartnersAreRefused) {
  // Each row keeps its own copy of the input, so that the loop can compare the record after the
  // call with what went in.
  struct Row {
    std::function<void(Molecule_Record_Type&, Molecule_Record_Type&)> run;
    Molecule_Record_Type in;
    const char* message;
  };
  Molecule_Record_Type on_line = Square();
  atom(on_line.Atom_Coords, 3) = {2, 0, 0};  // atoms 1, 2, 3 on the x axis
  on_line.Placed_In_Crystal = true;
  Molecule_Record_Type coincident = Square();
  // A4 is at distance 0 from its first partner, which leaves no direction to measure an angle
  // from.
  atom(coincident.Atom_Coords, 4) = {1, 1, 0};  // atom 4 on its N1, atom 3
  // The angle of 180 puts A3 at (2, 0, 0), in line with A1 and A2. A4 refers to all three, and
  // three atoms on a line fix no plane for its torsion.
  Molecule_Record_Type z_line = Make('Z', {{"A1", {0, 0, 0}, {0, 0, 0}},
                                           {"A2", {1, 0, 0}, {1, 0, 0}},
                                           {"A3", {1, 180, 0}, {2, 1, 0}},
                                           {"A4", {1, 90, 30}, {1, 2, 3}}});
  Molecule_Record_Type z_same = z_line;
  atom(z_same.Atom_Coords, 3) = {1, 90, 0};
  // A3 now stands at a right angle, so the references are no longer in line, but N1 and N2 are the
  // same atom and the axis between them has no length.
  atom(z_same.Atom_Connectivity, 4) = {2, 2, 3};
  Molecule_Record_Type z_range = z_same;
  // These variants start from z_same and replace the partners of A4: 9 is beyond the four atoms,
  // and 0 is not allowed for the third partner of a fourth atom. The Cartesian variant further
  // down uses -1.
  atom(z_range.Atom_Connectivity, 4) = {1, 2, 9};
  Molecule_Record_Type z_zero = z_same;
  atom(z_zero.Atom_Connectivity, 4) = {1, 2, 0};
  Molecule_Record_Type c_range = Square();
  atom(c_range.Atom_Connectivity, 4) = {3, -1, 1};
  Molecule_Record_Type two_on_one = Square();
  atom(two_on_one.Atom_Coords, 2) = {0, 0, 0};
  auto c2z = [](Molecule_Record_Type& m, Molecule_Record_Type& o) { Cartesian_to_Zmatrix(m, &o); };
  auto z2c = [](Molecule_Record_Type& m, Molecule_Record_Type& o) { Zmatrix_to_Cartesian(m, &o); };
  auto fix = [](Molecule_Record_Type& m, Molecule_Record_Type& o) { Fix_Orient_Cartesian(m, &o); };
  const std::vector<Row> rows = {
      {c2z, on_line, "Error in Cartesian_to_Zmatrix: atoms 1, 2 and 3 on one line at atom: A3"},
      {c2z, coincident, "Error in Cartesian_to_Zmatrix: coincident atoms for atom: A4"},
      {c2z, c_range, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: A4"},
      {c2z, two_on_one, "Error in Cartesian_to_Zmatrix: coincident atoms for atom: A2"},
      {z2c, z_line, "Error in Zmatrix_to_Cartesian: coincident or collinear reference atoms for atom: A4"},
      {z2c, z_same, "Error in Zmatrix_to_Cartesian: coincident or collinear reference atoms for atom: A4"},
      {z2c, z_range, "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4"},
      {z2c, z_zero, "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4"},
      {fix, two_on_one, "Error in Fix_Orient_Cartesian: the X-axis atom lies on the origin atom: A2"},
      {fix, on_line, "Error in Fix_Orient_Cartesian: the three reference atoms lie on one line at atom: A3"},
  };
  for (const Row& r : rows) {
    Reset_Molecules_Error();
    // The output starts as a full molecule, so that its being emptied can be seen.
    Molecule_Record_Type in = r.in, out = Square();
    r.run(in, out);
    EXPECT_EQ(Message(), r.message);
    EXPECT_EQ(out.N_Atoms, 0) << r.message;
    EXPECT_EQ(in.Atom_Coords, r.in.Atom_Coords);
  }
  // One atom: the same two cases, the output left unchanged.
  Vector3 d{7, 7, 7}, t{7, 7, 7};
  Reset_Molecules_Error();
  // The references (0, 0, 0), (1, 0, 0) and (2, 0, 0) lie on one line. The sevens in d are marks:
  // if they are still there, the routine wrote nothing before it refused.
  Cartesian_From_Zmatrix({1, 90, 10}, d, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  EXPECT_EQ(Message(), "Error in Cartesian_From_Zmatrix: coincident or collinear reference atoms");
  EXPECT_EQ(d, (Vector3{7, 7, 7}));
  Reset_Molecules_Error();
  // The atom to be described sits exactly on its first reference, so its distance would be 0 and
  // its angle undefined.
  Zmatrix_From_Cartesian(t, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0});
  EXPECT_EQ(Message(), "Error in Zmatrix_From_Cartesian: coincident atoms");
  EXPECT_EQ(t, (Vector3{7, 7, 7}));
  // Fractional_to_Cartesian of an unplaced molecule still delivers, the flag set.
  Molecule_Record_Type f = on_line;
  f.Coordinates_Type = "F";
  f.Placed_In_Crystal = false;
  Molecule_Record_Type out;
  Fractional_to_Cartesian(f, Diagonal_Cell(), &out);
  EXPECT_TRUE(Molecules_Error_State.flag);
  EXPECT_EQ(out.Coordinates_Type, "C");
  // The third atom is still scaled by the cell, 2 * 8 = 16, although the flag is set because the
  // three reference atoms are in line.
  Expect_Near(atom(out.Atom_Coords, 3), {16, 0, 0});
}

// Checks where the first three atoms are put, which of their numbers are ignored, and how the
// fourth follows its torsion.
TEST(Conversions, ZmatrixToCartesianPlacements) {
  Reset_Molecules_Error();
  // Many numbers here are there to be ignored: the coordinates and partners of A1, the two angles
  // of A2 and the torsion 77 of A3. The partners left at 0 have to be filled in.
  Molecule_Record_Type z = Make('Z', {{"A1", {5, 5, 5}, {3, 3, 3}}, {"A2", {1.5f, 109, 60}, {0, 0, 0}}, {"A3", {1.0f, 120, 77}, {2, 0, 0}}});
  Molecule_Record_Type c;
  Zmatrix_to_Cartesian(z, &c);
  Expect_Near(atom(c.Atom_Coords, 1), {0, 0, 0});
  Expect_Near(atom(c.Atom_Coords, 2), {1.5f, 0, 0});
  // A3 is 1 away from A2 with 120 degrees at A2, measured from the direction of A1: x = 1.5 + 0.5
  // = 2 and y = sin 120 = 0.866.
  Expect_Near(atom(c.Atom_Coords, 3), {2.0f, 0.8660254f, 0});
  EXPECT_EQ(c.Atom_Connectivity, (std::vector<Int3>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));
  EXPECT_EQ(z.Coordinates_Type, "Z");
  atom(z.Atom_Coords, 3) = {2, 60, 0};
  atom(z.Atom_Connectivity, 3) = {1, 0, 0};
  Zmatrix_to_Cartesian(z, &c);
  // Now measured from A1: distance 2 at 60 degrees to the x axis gives (2 * 0.5, 2 * 0.866). The
  // second partner is completed as atom 2.
  Expect_Near(atom(c.Atom_Coords, 3), {1.0f, 1.7320508f, 0});
  EXPECT_EQ(atom(c.Atom_Connectivity, 3), (Int3{1, 2, 0}));
  // Atom 4 from atoms at (0,0,0), (1,0,0), (1,1,0); 270 and -90 are one
  // torsion and place the atom alike.
  struct Row {
    float tau;
    Vector3 want;
  };
  // With torsion 0 A4 lies on the same side as A3, and a positive torsion turns it towards +z. The
  // values 270, -270 and 450 check that whole turns make no difference.
  for (const Row& r : {Row{0, {0, 1, 0}}, Row{90, {0, 0, 1}}, Row{-90, {0, 0, -1}}, Row{270, {0, 0, -1}},
                       Row{-270, {0, 0, 1}}, Row{450, {0, 0, 1}}}) {
    Molecule_Record_Type q = Make('Z', {{"A1", {0, 0, 0}, {0, 0, 0}},
                                        {"A2", {1, 0, 0}, {1, 0, 0}},
                                        {"A3", {1, 90, 0}, {2, 1, 0}},
                                        {"A4", {1, 90, r.tau}, {1, 2, 3}}});
    Zmatrix_to_Cartesian(q);
    EXPECT_FALSE(Molecules_Error_State.flag);
    Expect_Near(atom(q.Atom_Coords, 4), r.want);
  }
  // One atom goes to the origin, two to the origin and the +x axis.
  Molecule_Record_Type one = Make('Z', {{"A1", {3, 4, 5}, {1, 1, 1}}});
  Zmatrix_to_Cartesian(one);
  EXPECT_EQ(atom(one.Atom_Coords, 1), (Vector3{0, 0, 0}));
  Molecule_Record_Type two = Make('Z', {{"A1", {3, 4, 5}, {0, 0, 0}}, {"A2", {-1.5f, 4, 5}, {0, 0, 0}}});
  Zmatrix_to_Cartesian(two);
  // The distance is used with its sign, so -1.5 puts atom 2 on the negative side of the x axis and
  // is not refused.
  EXPECT_EQ(atom(two.Atom_Coords, 2), (Vector3{-1.5f, 0, 0}));
  EXPECT_EQ(two.Coordinates_Type, "C");
}

// Checks the pair of single-atom routines against each other and against values worked out by
// hand.
TEST(Conversions, OneAtomHandCases) {
  Reset_Molecules_Error();
  const Vector3 a{0, 0, 0}, b{1.5f, 0, 0}, c{2.0f, 1.4f, 0};
  Vector3 d{}, t{};
  Cartesian_From_Zmatrix({1.2f, 109.5f, 60}, d, a, b, c);
  // The bond is 1.2 long. Along x it gives 1.2 * cos 109.5 = -0.4006 and across x 1.1312, which
  // torsion 60 splits into y = 0.5656 and z = 0.9796.
  Expect_Near(d, {-0.4006f, 0.5656f, 0.9796f}, 1e-4f);
  Zmatrix_From_Cartesian(t, d, a, b, c);
  Expect_Near(t, {1.2f, 109.5f, 60}, 1e-3f);
  Vector3 e{};
  Cartesian_From_Zmatrix({1.2f, 109.5f, -60}, e, a, b, c);
  // c lies in the xy plane, so changing the sign of the torsion mirrors the atom in that plane and
  // only z changes sign.
  EXPECT_NEAR(e[2], -d[2], 1e-5);
  Cartesian_From_Zmatrix({1.0f, 90, 180}, d, a, b, c);
  Expect_Near(d, {0, -1, 0});
  Zmatrix_From_Cartesian(t, d, a, b, c);
  // At half a turn the torsion could come back with either sign; the exact comparison demands
  // +180.
  EXPECT_EQ(t[2], 180.0f);
  // 270 places the atom as -90 does (not as 90).
  Cartesian_From_Zmatrix({1.2f, 109.5f, 270}, d, a, b, c);
  Cartesian_From_Zmatrix({1.2f, 109.5f, -90}, e, a, b, c);
  Expect_Near(d, e);
  EXPECT_FALSE(Molecules_Error_State.flag);
}

// Checks moving a molecule so that chosen atoms define the origin, the x axis and the xy plane,
// together with the axes that are returned.
TEST(Conversions, FixOrientCartesianExamples) {
  Reset_Molecules_Error();
  Molecule_Record_Type m = Make('C', {{"A1", {1, 1, 1}, {}}, {"A2", {2, 1, 1}, {}}, {"A3", {1, 2, 1}, {}}}, false);
  Matrix3 axes;
  // The atoms already point along x and y, so only the shift by (-1, -1, -1) remains and the
  // returned axes are the identity.
  Fix_Orient_Cartesian(m, nullptr, 1, 2, 3, &axes);
  Expect_Near(atom(m.Atom_Coords, 1), {0, 0, 0});
  Expect_Near(atom(m.Atom_Coords, 2), {1, 0, 0});
  Expect_Near(atom(m.Atom_Coords, 3), {0, 1, 0});
  EXPECT_EQ(axes, Matrix3::identity());
  // A2 lies on the old y axis and A3 on the old z axis, so these become the new x and y, and the
  // old x becomes the new z. A4 at (1, 2, 3) therefore goes to (2, 3, 1).
  m = Make('F', {{"A1", {0, 0, 0}, {}}, {"A2", {0, 2, 0}, {}}, {"A3", {0, 0, 3}, {}}, {"A4", {1, 2, 3}, {}}}, false);
  m.Placed_In_Crystal = true;
  m.Centre = {0.5f, 0.5f, 0.5f};
  Molecule_Record_Type out;
  Fix_Orient_Cartesian(m, &out, 1, 2, 3, &axes);
  Expect_Near(atom(out.Atom_Coords, 2), {2, 0, 0});
  Expect_Near(atom(out.Atom_Coords, 3), {0, 3, 0});
  Expect_Near(atom(out.Atom_Coords, 4), {2, 3, 1});
  for (int i = 1; i <= 3; ++i) {
    // The columns of axes hold the new x, y and z directions in old coordinates; here they are the
    // old y, z and x.
    EXPECT_EQ(axes(i, 1), (Vector3{0, 1, 0})[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(axes(i, 2), (Vector3{0, 0, 1})[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(axes(i, 3), (Vector3{1, 0, 0})[static_cast<std::size_t>(i - 1)]);
  }
  // A molecule in fractional kind is accepted too. Its numbers are turned as they stand, without a
  // cell, and its kind letter and centre are kept.
  EXPECT_EQ(out.Coordinates_Type, "F");
  EXPECT_EQ(out.Centre, m.Centre);
  EXPECT_EQ(atom(m.Atom_Coords, 4), (Vector3{1, 2, 3}));
  Fix_Orient_Cartesian(m, &out, 2, 2);
  EXPECT_EQ(Message(), "The atom defining origin and X axis is the same");
  EXPECT_EQ(out.N_Atoms, 0);
  // One atom goes to the origin; two to the origin and the +x axis.
  Reset_Molecules_Error();
  Molecule_Record_Type two = Make('C', {{"A1", {1, 1, 1}, {}}, {"A2", {1, 1, 4}, {}}}, false);
  // The plane atom is given as 3 in a molecule of two atoms. That is accepted, and A2 at distance
  // 3 from A1 ends on the x axis.
  Fix_Orient_Cartesian(two, nullptr, 1, 2, 3, &axes);
  EXPECT_FALSE(Molecules_Error_State.flag);
  Expect_Near(atom(two.Atom_Coords, 2), {3, 0, 0});
  Molecule_Record_Type one = Make('C', {{"A1", {1, 1, 1}, {}}}, false);
  Fix_Orient_Cartesian(one);
  EXPECT_EQ(atom(one.Atom_Coords, 1), (Vector3{0, 0, 0}));
}

std::vector<std::string> Labels(const Molecule_Record_Type& m) {
  std::vector<std::string> l;
  for (const auto& t : m.Atom_Label) l.emplace_back(t.trimmed());
  return l;
}

// Checks which atoms are taken as references, how the atoms are reordered for it, and what happens
// when no bond is found.
TEST(Conversions, ConnectivityCases) {
  Reset_Molecules_Error();
  // Water: O-H 0.96, H-H 1.5, in three orders.
  const float h = 0.75f, y = std::sqrt(0.96f * 0.96f - h * h);
  Molecule_Record_Type w = Make('C', {{"O", {0, 0, 0}, {}, "O"}, {"H1", {h, y, 0}, {}, "H"}, {"H2", {-h, y, 0}, {}, "H"}}, false);
  Connectivity(w);
  // H1 and H2 both refer to O first; H2 takes H1 only as its second partner, for the angle.
  EXPECT_EQ(w.Atom_Connectivity, (std::vector<Int3>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
  w = Make('C', {{"H1", {h, y, 0}, {}, "H"}, {"O", {0, 0, 0}, {}, "O"}, {"H2", {-h, y, 0}, {}, "H"}}, false);
  Connectivity(w);
  EXPECT_EQ(w.Atom_Connectivity, (std::vector<Int3>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));
  w = Make('C', {{"H1", {h, y, 0}, {}, "H"}, {"H2", {-h, y, 0}, {}, " H  "}, {"O", {0, 0, 0}, {}, "O"}}, false);
  Connectivity(w);
  // O moves up to second place: it is 0.96 from H1, while H2 is 1.5 away. The order has to hold
  // with blanks round the element symbol of H2.
  EXPECT_EQ(Labels(w), (std::vector<std::string>{"H1", "O", "H2"}));
  EXPECT_EQ(w.Atom_Connectivity, (std::vector<Int3>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));
  // Connectivity fills the partner array but leaves Has_Connectivity alone, so a caller that wants
  // the partners used has to set the flag itself.
  EXPECT_FALSE(w.Has_Connectivity);  // no scalar changes
  // The five-atom chain 1-5-4-3-2 is renumbered by 1, 5, 3, 2, 4.
  Molecule_Record_Type chain = Make('C', {{"C1", {0, 0, 0}, {}},
                                          {"C2", {4.5f, 0.9f, 0}, {}},
                                          {"C3", {3.4f, 0, 0}, {}},
                                          {"C4", {2.3f, 0.9f, 0}, {}},
                                          {"C5", {1.2f, 0, 0}, {}}},
                                    false);
  // Neighbours in the chain are 1.2 or 1.42 apart and the next nearest atoms 2.2 or more, so the
  // upper limit of 1.5 admits the four links only.
  Connectivity(chain, 0.6f, 1.5f);
  EXPECT_EQ(Labels(chain), (std::vector<std::string>{"C1", "C5", "C3", "C2", "C4"}));
  // C3 now stands third, 3.4 from C1 and 2.2 from C5. Neither distance is in the window, so its
  // partners 1 and 2 are references and not bonds.
  EXPECT_EQ(atom(chain.Atom_Connectivity, 3)[0], 1);
  EXPECT_EQ(atom(chain.Atom_Connectivity, 3)[1], 2);
  // Atoms without any bond follow in their old order; the fall-backs keep
  // every reference inside the molecule.
  Molecule_Record_Type apart = Make('C', {{"A", {0, 0, 0}, {}}, {"B", {9, 0, 0}, {}}, {"C", {1.2f, 0, 0}, {}}, {"D", {20, 0, 0}, {}}}, false);
  Connectivity(apart);
  // C is 1.2 from A and moves up to second place. B and D have no neighbour in reach and keep
  // their order behind it.
  EXPECT_EQ(Labels(apart), (std::vector<std::string>{"A", "C", "B", "D"}));
  EXPECT_EQ(apart.Atom_Connectivity, (std::vector<Int3>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}));
  // Coincident atoms with dmin 0: the searches that find none fall back.
  Molecule_Record_Type same = Make('C', {{"A", {0, 0, 0}, {}}, {"B", {0, 0, 0}, {}}, {"C", {0, 0, 0}, {}}, {"D", {0, 0, 0}, {}}}, false);
  Connectivity(same, 0.0f, 3.0f);
  EXPECT_EQ(same.Atom_Connectivity, (std::vector<Int3>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}));
  // Edges of the window are bonds; lower-case and kind errors.
  Molecule_Record_Type edge = Make('C', {{"A", {0, 0, 0}, {}}, {"B", {0.6f, 0, 0}, {}}, {"C", {0.6f, 3.0f, 0}, {}}}, false);
  Connectivity(edge);
  EXPECT_EQ(Labels(edge), (std::vector<std::string>{"A", "B", "C"}));
  // A and B are exactly 0.6 apart, B and C exactly 3.0. C is 3.06 from A and so refers to atom 2.
  EXPECT_EQ(atom(edge.Atom_Connectivity, 3)[0], 2);
  EXPECT_FALSE(Molecules_Error_State.flag);
  for (const char* k : {"c", "F", "S", "Z"}) {
    Reset_Molecules_Error();
    Molecule_Record_Type m = edge;
    m.Coordinates_Type = k;
    Connectivity(m);
    EXPECT_EQ(Message(), "Error in Connectivity: the input molecule is not in Cartesian coordinates");
    // A refusal must leave the partners found by the earlier call untouched.
    EXPECT_EQ(m.Atom_Connectivity, edge.Atom_Connectivity);
  }
}

TEST(Conversions, SphericalToZmatrixFourAtoms) {
  Reset_Molecules_Error();
  // These are the spherical coordinates of the square: for instance distance 1.73205 at 54.7356
  // and 45 degrees is (1, 1, 1). The Z-matrix must therefore agree with the one from Cartesian
  // coordinates.
  Molecule_Record_Type s = Make('S', {{"A1", {0, 0, 0}, {}, " "},
                                      {"A2", {1, 90, 0}, {}, " "},
                                      {"A3", {1.41421f, 90, 45}, {}, " "},
                                      {"A4", {1.73205f, 54.7356f, 45}, {}, " "}},
                                false);
  Molecule_Record_Type z;
  Spherical_to_ZMatrix(s, &z);
  ASSERT_FALSE(Molecules_Error_State.flag) << Message();
  EXPECT_EQ(z.Coordinates_Type, "Z");
  // s came without connectivity, so it had to be derived on the way. It belongs to the result
  // only; the input stays without it.
  EXPECT_TRUE(z.Has_Connectivity);
  EXPECT_FALSE(s.Has_Connectivity);
  EXPECT_EQ(s.Coordinates_Type, "S");
  Expect_Near(atom(z.Atom_Coords, 2), {1, 0, 0}, 1e-4f);
  Expect_Near(atom(z.Atom_Coords, 3), {1, 90, 0}, 1e-3f);
  Expect_Near(atom(z.Atom_Coords, 4), {1, 90, -90}, 2e-3f);
  EXPECT_EQ(z.Atom_Connectivity, (std::vector<Int3>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}));
  Molecule_Record_Type two = Make('S', {{"A1", {0, 0, 0}, {}}, {"A2", {1, 90, 0}, {}}}, false);
  Spherical_to_ZMatrix(two, &z);
  // Two atoms are enough for the step to Cartesian coordinates, but a Z-matrix needs three, so the
  // failure is reported for the second step.
  EXPECT_EQ(Message(), "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
  Reset_Molecules_Error();
  lib::Set_Error(Molecules_Error_State, "earlier");
  // s itself converts without trouble, as shown above. The flag set beforehand is taken for a
  // failure of the first step.
  Spherical_to_ZMatrix(s, &z);
  EXPECT_EQ(Message(), "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
}

// Checks that chosen atoms move to the first three places, that the rest follow in their old
// order, and that partners are renumbered only where they are valid.
TEST(Conversions, FixReferenceMoves) {
  // The x coordinate of each atom equals the number in its label, so coordinates and labels can be
  // checked against each other after the move.
  auto five = [](bool valid) {
    return Make('Z', {{"A1", {1, 0, 0}, {0, 0, 0}},
                      {"A2", {2, 0, 0}, {1, 0, 0}},
                      {"A3", {3, 0, 0}, {2, 1, 0}},
                      {"A4", {4, 0, 0}, {3, 2, 1}},
                      {"A5", {5, 0, 0}, {4, 3, 2}}},
                valid);
  };
  struct Row {
    bool valid;
    int o, x, p;
    std::vector<std::string> order;
    std::vector<Int3> conn;
  };
  // In the first row the old atoms 1 to 5 become 3, 4, 1, 5, 2, so the partners 4, 3, 2 of A5 turn
  // into 5, 1, 4. In the second row the connectivity is not valid: the partners travel with their
  // atoms but keep the old numbers.
  for (const Row& r : {Row{true, 3, 5, 1, {"A3", "A5", "A1", "A2", "A4"}, {{4, 3, 0}, {5, 1, 4}, {0, 0, 0}, {3, 0, 0}, {1, 4, 3}}},
                       Row{false, 3, 5, 1, {"A3", "A5", "A1", "A2", "A4"}, {{2, 1, 0}, {4, 3, 2}, {0, 0, 0}, {1, 0, 0}, {3, 2, 1}}},
                       Row{true, 4, 2, 5, {"A4", "A2", "A5", "A1", "A3"}, {{5, 2, 4}, {4, 0, 0}, {1, 5, 2}, {0, 0, 0}, {2, 4, 0}}},
                       Row{true, 1, 2, 3, {"A1", "A2", "A3", "A4", "A5"}, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}}}}) {
    lib::Set_Error(Molecules_Error_State, "earlier");
    Molecule_Record_Type m = five(r.valid), out;
    Fix_Reference(m, &out, r.o, r.x, r.p);
    // Unlike the coordinate conversions, Fix_Reference clears a flag left over from before, so its
    // result does not depend on earlier calls.
    EXPECT_FALSE(Molecules_Error_State.flag);
    EXPECT_EQ(Labels(out), r.order);
    EXPECT_EQ(out.Atom_Connectivity, r.conn);
    // The digit after the A is the old atom number, and it must match the coordinate that arrived
    // in first place.
    EXPECT_EQ(atom(out.Atom_Coords, 1)[0], std::stof(r.order[0].substr(1)));
    EXPECT_EQ(Labels(m), (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5"}));
  }
  struct Bad {
    int o, x, p;
    const char* message;
  };
  // The rows cover equal origin and x-axis atoms, a plane atom equal to the origin, and the
  // numbers 6 and 0 on either side of the range 1 to 5.
  for (const Bad& b : {Bad{2, 2, 3, "The atom defining origin and X axis is the same"},
                       Bad{3, 2, 3, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
                       Bad{6, 2, 3, "Error in Fix_Reference: the reference atom 6 is not an atom of the molecule"},
                       Bad{1, 0, 3, "Error in Fix_Reference: the reference atom 0 is not an atom of the molecule"}}) {
    Molecule_Record_Type m = five(true), out = five(true);
    Fix_Reference(m, &out, b.o, b.x, b.p);
    EXPECT_EQ(Message(), b.message);
    EXPECT_EQ(out.N_Atoms, 0);
  }
  Molecule_Record_Type empty, out;
  // An empty molecule is an error only when an output is asked for. The call without one returns
  // quietly and also clears the flag this one has set.
  Fix_Reference(empty, &out);
  EXPECT_EQ(Message(), "Error in Fix_Reference: The optional variable was not dimensioned!");
  Fix_Reference(empty);
  EXPECT_FALSE(Molecules_Error_State.flag);
}

// Checks the cell scaling with the shift by the centre, and the spherical angles at the axes and
// poles.
TEST(Conversions, FractionalAndSphericalValues) {
  Reset_Molecules_Error();
  Molecule_Record_Type c = Make('C', {{"A1", {8, 4, 2}, {}}});
  c.Placed_In_Crystal = true;
  c.Angles_Type = "E";
  c.Centre = {0.5f, 0.5f, 0.5f};
  Molecule_Record_Type f;
  Cartesian_to_Fractional(c, Diagonal_Cell(), &f);
  // Cartesian (8, 4, 2) is (1, 1, 1) in this cell, and the centre adds 0.5 to each component.
  Expect_Near(atom(f.Atom_Coords, 1), {1.5f, 1.5f, 1.5f}, 1e-6f);
  // The orientation matrix is worked out from the angles during the conversion and stored in the
  // result only. Euler angles of zero give the identity, up to rounding of the sines and cosines.
  EXPECT_TRUE(f.Has_Euler_Matrix);
  EXPECT_FALSE(c.Has_Euler_Matrix);
  EXPECT_NEAR(f.Euler_Matrix(1, 1), 1.0f, 1e-6);
  c.Placed_In_Crystal = false;
  Cartesian_to_Fractional(c, Diagonal_Cell(), &f);
  EXPECT_EQ(Message(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
  Reset_Molecule(c);
  // The reset blanked the kind, so it is set again to get past the kind test. The record is now
  // empty and also unplaced, and the expected message shows that the atom count is tested before
  // the placing.
  c.Coordinates_Type = "C";
  Cartesian_to_Fractional(c, Diagonal_Cell(), &f);
  EXPECT_EQ(Message(), "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable");
  Reset_Molecules_Error();
  struct Row {
    Vector3 x, s;
  };
  // On the z axis the second angle is undefined and must come out as 0. The row with y = -0 must
  // give 180 like the row with y = 0, not -180.
  const std::vector<Row> rows = {{{0, 0, 0}, {0, 0, 0}},   {{0, 0, 2}, {2, 0, 0}},     {{0, 0, -2}, {2, 180, 0}},
                                 {{1, 0, 0}, {1, 90, 0}},  {{-1, 0, 0}, {1, 90, 180}}, {{-1, -0.0f, 0}, {1, 90, 180}}, {{0, 1, 0}, {1, 90, 90}},
                                 {{0, -1, 0}, {1, 90, -90}}, {{1, 1, 0}, {1.4142135f, 90, 45}}, {{1, 2, 2}, {3, 48.1896851f, 63.4349488f}}};
  std::vector<Atom_In> atoms;
  for (const Row& r : rows) atoms.push_back({"X", r.x, {}});
  Molecule_Record_Type m = Make('C', atoms), s, back;
  Cartesian_to_Spherical(m, &s);
  for (std::size_t i = 0; i < rows.size(); ++i) Expect_Near(s.Atom_Coords[i], rows[i].s, 1e-5f);
  Spherical_to_Cartesian(s, &back);
  for (std::size_t i = 0; i < rows.size(); ++i) Expect_Near(back.Atom_Coords[i], rows[i].x, 1e-5f);
  // The isotropic values differ from atom to atom, so equality shows that the other arrays came
  // through both conversions in order.
  EXPECT_EQ(back.Atom_Biso, m.Atom_Biso);
  // A negative distance goes to the opposite point.
  Molecule_Record_Type neg = Make('S', {{"X", {-2, 90, 0}, {}}});
  Spherical_to_Cartesian(neg);
  // Distance -2 at 90 and 0 degrees is -2 times the +x direction; the sign is carried through and
  // not refused.
  Expect_Near(atom(neg.Atom_Coords, 1), {-2, 0, 0});
  EXPECT_FALSE(Molecules_Error_State.flag);
}

// The frame: kind letters exact, output emptied before any test, the
// step messages of the two-step members, the same record refused.
TEST(Conversions, FrameMessagesAndStates) {
  const cell::Cell_Type cell = Diagonal_Cell();
  using Run = std::function<void(Molecule_Record_Type&, Molecule_Record_Type*)>;
  struct Row {
    const char* name;
    // The conversions take the cell in different places or not at all. Wrapping each one in the
    // same call form lets one loop put them all through the same tests.
    Run run;
    char kind;
    const char* kind_message;
    const char* count_message;
  };
  const std::vector<Row> rows = {
      {"Z2C", [](auto& m, auto* o) { Zmatrix_to_Cartesian(m, o); }, 'Z',
       "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix", "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
      {"C2S", [](auto& m, auto* o) { Cartesian_to_Spherical(m, o); }, 'C',
       "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates", "Error in Cartesian_to_Spherical: No atoms are defined"},
      {"S2C", [](auto& m, auto* o) { Spherical_to_Cartesian(m, o); }, 'S',
       "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates", "Error in Spherical_to_Cartesian: No atoms are defined"},
      {"F2C", [&](auto& m, auto* o) { Fractional_to_Cartesian(m, cell, o); }, 'F',
       "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates", "Error in Fractional_to_Cartesian: No atoms are defined"},
      {"Z2S", [](auto& m, auto* o) { Zmatrix_to_Spherical(m, o); }, 'Z',
       "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates", "Error in Zmatrix_to_Spherical: No atoms found"},
      {"F2S", [&](auto& m, auto* o) { Fractional_to_Spherical(m, cell, o); }, 'F',
       "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates", "Error in Fractional_to_Spherical: No atoms are defined"},
      {"Z2F", [&](auto& m, auto* o) { Zmatrix_to_Fractional(m, cell, o); }, 'Z',
       "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates", "Error in Zmatrix_to_Fractional: No atoms found"},
      {"S2F", [&](auto& m, auto* o) { Spherical_to_Fractional(m, cell, o); }, 'S',
       "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates", "Error in Spherical_to_Fractional: No atoms are defined"},
      {"F2Z", [&](auto& m, auto* o) { Fractional_to_Zmatrix(m, cell, o); }, 'F',
       "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates", "Error in Fractional_to_Zmatrix: No atoms are defined"},
      {"S2Z", [](auto& m, auto* o) { Spherical_to_ZMatrix(m, o); }, 'S',
       "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates", "Error in Spherical_to_ZMatrix: No atoms are defined"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Molecule_Record_Type m = Square(), out = Square();
    // The row's capital is turned into its small letter, for example Z into z. It names the right
    // kind but has to fail, since the letter is compared exactly.
    m.Coordinates_Type = std::string(1, static_cast<char>(r.kind + ('a' - 'A')));
    Reset_Molecules_Error();
    r.run(m, &out);
    EXPECT_EQ(Message(), r.kind_message);
    EXPECT_EQ(out.N_Atoms, 0);
    EXPECT_TRUE(out.Atom_Label.empty());
    EXPECT_EQ(m.Atom_Coords, Square().Atom_Coords);
    Reset_Molecule(m);
    // The reset took the letter away, so it is put back; this way the empty record gets past the
    // kind test and reaches the count test.
    m.Coordinates_Type = std::string(1, r.kind);
    r.run(m, &out);
    EXPECT_EQ(Message(), r.count_message);
    m = Square();
    m.Coordinates_Type = std::string(1, r.kind);
    // The molecule is given as its own output. This must be noticed before the output is emptied,
    // or the atoms would be lost; the next step still takes an entry from m.
    r.run(m, &m);
    EXPECT_EQ(Message().rfind("Error in ", 0), 0u);
    EXPECT_NE(Message().find("the output molecule is the input molecule"), std::string::npos);
    // One array is now an entry shorter than the other sixteen, which the frame has to notice
    // before it copies or indexes anything.
    m.Atom_Biso.pop_back();
    r.run(m, &out);
    EXPECT_NE(Message().find("the atom arrays do not hold N_Atoms atoms"), std::string::npos);
  }
  // Two-step states.
  Molecule_Record_Type z = Make('Z', {{"A1", {0, 0, 0}, {}}, {"A2", {1, 0, 0}, {1, 0, 0}}, {"A3", {1, 90, 0}, {1, 0, 0}}});
  z.Centre = {0.25f, 0.5f, 0.75f};
  Molecule_Record_Type out;
  Reset_Molecules_Error();
  Zmatrix_to_Fractional(z, cell, &out);  // not placed: step II fails, step I delivered
  EXPECT_EQ(Message(), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
  EXPECT_EQ(out.Coordinates_Type, "C");
  EXPECT_EQ(z.Coordinates_Type, "Z");
  Reset_Molecules_Error();
  z.Placed_In_Crystal = true;
  Zmatrix_to_Fractional(z, cell, &out);
  EXPECT_FALSE(Molecules_Error_State.flag);
  // Atom 1 of a Z-matrix goes to the Cartesian origin, so its fractional position is the centre
  // itself, with no rounding.
  EXPECT_EQ(atom(out.Atom_Coords, 1), z.Centre);
  EXPECT_TRUE(out.Has_Euler_Matrix);
  Molecule_Record_Type s = Make('S', {{"A1", {0, 0, 0}, {}}});
  Spherical_to_Fractional(s, cell, &out);
  // The molecule is not placed, as in the Z-matrix case above, but this conversion tests its
  // steps: the message is replaced and the output stays empty.
  EXPECT_EQ(Message(), "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
  EXPECT_EQ(out.N_Atoms, 0);
  EXPECT_EQ(s.Coordinates_Type, "S");
  Reset_Molecules_Error();
  lib::Set_Error(Molecules_Error_State, "earlier");
  Zmatrix_to_Spherical(z, &out);
  EXPECT_EQ(Message(), "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!");
  Zmatrix_to_Cartesian(z, &out);
  // A one-step conversion neither looks at the flag nor clears it. It delivers its result while
  // the message of the previous call still stands, so callers should clear the state before they
  // rely on it.
  EXPECT_EQ(Message(), "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!");
  EXPECT_EQ(out.Coordinates_Type, "C");
  Molecule_Record_Type f = Make('F', {{"A1", {0, 0, 0}, {}}, {"A2", {0.1f, 0, 0}, {}}});
  f.Placed_In_Crystal = true;
  Reset_Molecules_Error();
  Fractional_to_Zmatrix(f, cell, &out);
  // The two atoms pass the first step; the second refuses them because a Z-matrix needs at least
  // three.
  EXPECT_EQ(Message(), "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
  // Unplaced: step I clears an earlier flag through Fix_Reference.
  lib::Set_Error(Molecules_Error_State, "earlier");
  // In this cell the atoms come to (0, 0, 0), (1.2, 0, 0) and (1.2, 1.2, 0), so the neighbours are
  // 1.2 apart and the missing connectivity can be derived.
  Molecule_Record_Type fu = Make('F', {{"A1", {0, 0, 0}, {}}, {"A2", {0.15f, 0, 0}, {}}, {"A3", {0.15f, 0.3f, 0}, {}}}, false);
  Fractional_to_Zmatrix(fu, cell, &out);
  EXPECT_FALSE(Molecules_Error_State.flag) << Message();
  EXPECT_EQ(out.Coordinates_Type, "Z");
}

// Coordinates that are not finite are carried along as data: no routine here may report them as an
// error or as degenerate geometry.
TEST(Conversions, NonFiniteCoordinatesPassThrough) {
  Reset_Molecules_Error();
  Molecule_Record_Type m = Square();
  atom(m.Atom_Coords, 4) = {NAN, 1, INFINITY};
  Molecule_Record_Type z, s;
  Cartesian_to_Zmatrix(m, &z);
  EXPECT_FALSE(Molecules_Error_State.flag);
  EXPECT_TRUE(std::isnan(atom(z.Atom_Coords, 4)[0]));
  Cartesian_to_Spherical(m, &s);
  EXPECT_FALSE(Molecules_Error_State.flag);
  // The Z-matrix with the NaN in its fourth row is fed back in, so the way back is covered as
  // well.
  Zmatrix_to_Cartesian(z, &s);
  EXPECT_FALSE(Molecules_Error_State.flag);
  Connectivity(m);
  EXPECT_FALSE(Molecules_Error_State.flag);
}

// Checks turning one molecule, and then a whole crystal, into a flat list of atoms.
TEST(Conversions, MoleculesAndCrystalsAsAtomLists) {
  Reset_Molecules_Error();
  atoms::Atom_Site_List_Type list;
  Molecule_Record_Type m = Square();
  atom(m.Atom_Type, 1) = "CA2+";
  atom(m.Atom_Coords_Mult, 2) = {1, 2, 3};
  atom(m.Atom_Occ, 3) = 0.5f;
  // Neither a cell nor a coordinate kind is given, and the call fails with an empty list. Naming a
  // kind, as below, makes it work without a cell.
  Convert_Molecule_To_Atoms(m, list);
  EXPECT_EQ(Message(), "You need the Cell_Type on this routine");
  EXPECT_EQ(list.N_Atoms, 0);
  Reset_Molecules_Error();
  // The blanks before the letter must not matter.
  Convert_Molecule_To_Atoms(m, list, "  C");
  ASSERT_EQ(list.N_Atoms, 4);
  // The element symbol is taken from the letters of the type and put into mixed case, while the
  // species keeps the full text with its charge.
  EXPECT_EQ(list.Atoms[0].Chem_Symbol, "Ca");
  EXPECT_EQ(list.Atoms[0].Species, "CA2+");
  EXPECT_EQ(list.Atoms[0].Mult, 1);
  EXPECT_EQ(list.Atoms[1].X_Mult, (Vector3{1, 2, 3}));
  EXPECT_EQ(list.Atoms[2].Occ, 0.5f);
  EXPECT_EQ(list.Atoms[3].X, (Vector3{1, 1, 1}));
  EXPECT_EQ(list.Atoms[3].Thermal_Type, "isotr");
  EXPECT_EQ(list.Atoms[3].U_Type, "none");
  Convert_Molecule_To_Atoms(m, list, "z");  // lower case: no conversion
  EXPECT_EQ(list.Atoms[3].X, (Vector3{1, 1, 1}));
  Convert_Molecule_To_Atoms(m, list, "S");
  // X holds whatever kind was asked for, so after S its first component is a distance: sqrt(3) for
  // the atom at (1, 1, 1). The molecule itself stays Cartesian.
  EXPECT_NEAR(list.Atoms[3].X[0], std::sqrt(3.0f), 1e-6);
  EXPECT_EQ(m.Coordinates_Type, "C");
  Molecule_Record_Type empty;
  Convert_Molecule_To_Atoms(empty, list, "Z");
  // The list held four atoms from the call before; an empty molecule empties it and is not an
  // error.
  EXPECT_EQ(list.N_Atoms, 0);
  EXPECT_FALSE(Molecules_Error_State.flag);
  // A crystal of 3 free atoms, an unplaced molecule of 4 and a placed one of 5.
  Molecular_Crystal_Record_Type x;
  Reset_Molecular_Crystal(x, 3, 2);
  // The cell is set after the reset, which would otherwise have replaced it by a zero cell.
  x.Crystal_Cell = Diagonal_Cell();
  for (int i = 0; i < 3; ++i) x.Free_Atoms[static_cast<std::size_t>(i)].Label = "F" + std::to_string(i + 1);
  x.Molecules[0] = Square();
  x.Molecules[1] = Make('C', {{"M1", {0, 0, 0}, {}}, {"M2", {8, 0, 0}, {}}, {"M3", {0, 4, 0}, {}}, {"M4", {0, 0, 2}, {}}, {"M5", {8, 4, 2}, {}}});
  x.Molecules[1].Placed_In_Crystal = true;
  x.Molecules[1].Centre = {0.5f, 0.5f, 0.5f};
  Convert_Crystal_To_Atoms(x, list);
  // The list has room for all atoms, 3 + 4 + 5, including the four of the unplaced molecule, which
  // has no position in the crystal.
  ASSERT_EQ(list.N_Atoms, 12);
  EXPECT_EQ(list.Atoms[2].Label, "F3");
  // The placed molecule follows the free atoms directly, although it is the second one. The
  // unplaced molecule leaves no gap in front of it.
  EXPECT_EQ(list.Atoms[3].Label, "M1");
  Expect_Near(list.Atoms[3].X, {0.5f, 0.5f, 0.5f}, 1e-6f);
  // M5 at Cartesian (8, 4, 2) is one whole cell edge along each axis, and the centre adds 0.5. The
  // result is not brought back into the range 0 to 1.
  Expect_Near(list.Atoms[7].X, {1.5f, 1.5f, 1.5f}, 1e-6f);
  // The last four entries are left over for the unplaced molecule. They carry blank labels, so a
  // caller walking the list up to N_Atoms must expect such entries.
  EXPECT_TRUE(list.Atoms[8].Label.is_blank());
  EXPECT_EQ(list.Atoms[11].Info, "None");
  EXPECT_FALSE(Molecules_Error_State.flag);
}

}  // namespace
}  // namespace qv::molecules
