// The molecule record: allocation, the Z-matrix placement against bond
// lengths, angles and torsions measured independently, the fractional
// conversion and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/units.h"

#include "library/geometry/rotations.h"
#include "library/structure/cell.h"
#include "refinement/structure_factors/phase_molecules/phase_molecule.h"

using namespace qv;
using namespace qv::phase_molecules;

namespace {

using V = math3d::Vector3<double>;
// Widening to double keeps the rounding of the measurement well below the float error of the
// placement under test.
V d3(const math3d::Vector3<float>& a) { return {a[0], a[1], a[2]}; }
V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(const V& a, const V& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double len(const V& a) { return std::sqrt(dot(a, a)); }
// The IUPAC dihedral angle a-b-c-d in degrees (positive clockwise seen along b -> c).
double iupac(const V& a, const V& b, const V& c, const V& d) {
  const V b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
  const V n1 = cross(b1, b2), n2 = cross(b2, b3);
  // Both arguments carry the same positive factor, so atan2 yields the signed angle over the full
  // circle. An arc cosine would lose the sign and become inaccurate near 0 and 180.
  return std::atan2(len(b2) * dot(b1, n2), dot(n1, n2)) * 180 / M_PI;
}

// Builds a chain in which each atom from the fourth on refers to the three before it. Bond angles
// between 95 and 150 keep neighbouring atoms off one line, so the placement is not refused. The
// labels C1, C2 and so on are what the refusal tests look for in the messages.
Phase_Molecule_Type random_zmatrix(std::mt19937& g, int n) {
  std::uniform_real_distribution<double> dist(1.0, 1.6), ang(95, 150), tor(-179, 179);
  Phase_Molecule_Type m;
  Init_Phase_Molecule(m, n);
  for (int i = 1; i <= n; ++i) {
    m.Label[static_cast<std::size_t>(i - 1)] = "C" + std::to_string(i);
    // All three values are filled for every atom, though the placement ignores those of atom 1,
    // the angle and torsion of atom 2 and the torsion of atom 3. Comparisons have to leave these
    // out. The braces fix the order of the three draws from the generator.
    m.Coord[static_cast<std::size_t>(i - 1)] = {float(dist(g)), float(ang(g)), float(tor(g))};
    if (i >= 4) m.Conn[static_cast<std::size_t>(i - 1)] = {i - 1, i - 2, i - 3};
  }
  m.Conn[2] = {2, 1, 0};
  return m;
}

}  // namespace

TEST(PhaseMolecule, AllocationAndReset) {
  Phase_Molecule_Type m;
  Init_Phase_Molecule(m, 4);
  EXPECT_EQ(m.N_Atoms, 4);
  EXPECT_EQ(m.Coord.size(), 4u);
  Allocate_Phase_Molecule(m, 0);
  EXPECT_EQ(m.N_Atoms, 4);  // kept
  EXPECT_TRUE(m.Coord.empty());
  // Init clears the whole record before allocating, so here the count does fall to 0, unlike in
  // the Allocate call above.
  Init_Phase_Molecule(m, 0);
  EXPECT_EQ(m.N_Atoms, 0);
  // A reset record has a zero Euler matrix and not an identity, so Euler has to be set before a
  // conversion to fractional coordinates means anything.
  EXPECT_EQ(m.Euler(1, 1), 0.0f);
}

// Runs the same distance and angle with atom 3 bonded to atom 1 and then to atom 2, the two
// branches of the placement of atom 3.
TEST(PhaseMolecule, ThreeAtomCases) {
  for (int bonded : {1, 2}) {
    Phase_Molecule_Type m;
    Init_Phase_Molecule(m, 3);
    m.Coord[1] = {1.0f, 0, 0};
    m.Coord[2] = {1.5f, 90.0f, 0};
    m.Conn[2] = {bonded, 0, 0};
    // These references point beyond the three atoms. They must do no harm, because the first
    // atom's references are not checked but replaced by zeros.
    m.Conn[0] = {5, 5, 5};
    Mol_Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(Phase_Molecule_Error.flag);
    EXPECT_EQ(m.Coord_Type.str(), "C");
    // With a right angle the cosine term vanishes, so x is that of the atom bonded to: 0 for atom
    // 1, and 1 for atom 2 at the end of the first bond. In both cases y is the full distance 1.5.
    EXPECT_NEAR(m.Coord[2][0], bonded == 1 ? 0.0f : 1.0f, 1e-6);
    EXPECT_NEAR(m.Coord[2][1], 1.5f, 1e-6);
    EXPECT_EQ(m.Conn[0], (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(m.Conn[1], (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(m.Conn[2], (bonded == 1 ? std::array<int, 3>{1, 2, 0} : std::array<int, 3>{2, 1, 0}));
  }
}

TEST(PhaseMolecule, RandomZmatricesKeepBondsAnglesAndTorsions) {
  std::mt19937 g(20261219);
  for (int trial = 0; trial < 20; ++trial) {
    auto m = random_zmatrix(g, 10);
    // The conversion overwrites Coord, so the Z-matrix is kept here as the reference for the
    // measurements.
    const auto z = m.Coord;
    Mol_Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(Phase_Molecule_Error.flag);
    // Only atoms from the fourth on have three references and therefore a torsion to measure.
    for (int i = 4; i <= 10; ++i) {
      const auto& c = m.Conn[static_cast<std::size_t>(i - 1)];
      const V pi = d3(m.Coord[static_cast<std::size_t>(i - 1)]), pj = d3(m.Coord[static_cast<std::size_t>(c[0] - 1)]);
      const V pk = d3(m.Coord[static_cast<std::size_t>(c[1] - 1)]), pl = d3(m.Coord[static_cast<std::size_t>(c[2] - 1)]);
      const auto& q = z[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(len(sub(pi, pj)), q[0], 1e-5);
      // Both vectors start at the bonded atom j, so the angle between them is the bond angle
      // i-j-k.
      const V a = sub(pi, pj), b = sub(pk, pj);
      EXPECT_NEAR(std::acos(dot(a, b) / (len(a) * len(b))) * 180 / M_PI, q[1], 2e-3);
      // The placed torsion is -t in the IUPAC sense, +t by Calc_Dihedral_Angle.
      const double t = q[2];
      // For t = 60 the measured angle is -60 and the sum is 0. The remainder folds the sum into
      // -180 to 180, so two values on either side of the half turn, such as 179.999 and -179.999,
      // count as close and not as nearly 360 apart.
      EXPECT_NEAR(std::remainder(iupac(pi, pj, pk, pl) + t, 360.0), 0.0, 5e-3) << i;
      const float lib = geometry::Calc_Dihedral_Angle(m.Coord[static_cast<std::size_t>(i - 1)], m.Coord[static_cast<std::size_t>(c[0] - 1)],
                                                     m.Coord[static_cast<std::size_t>(c[1] - 1)], m.Coord[static_cast<std::size_t>(c[2] - 1)]);
      EXPECT_NEAR(std::remainder(double(lib) - t, 360.0), 0.0, 5e-3) << i;
    }
  }
}

TEST(PhaseMolecule, FractionalFromCartesian) {
  Phase_Molecule_Type m;
  Init_Phase_Molecule(m, 1);
  m.Coord[0] = {1, 2, 3};
  m.Centre = {0.5f, 0.5f, 0.5f};
  // Needed because Init leaves the matrix zero, and a zero matrix would put the atom on the centre
  // whatever its coordinates are.
  m.Euler = math3d::Matrix3<float>::identity();
  cell::Cell_Type c;
  cell::Set_Cell_Params({10, 10, 10}, {90, 90, 90}, c);
  Mol_Cartesian_to_Fractional(m, c);
  // In a cubic cell of edge 10 the coordinate 1 becomes 0.1, and the centre adds 0.5; 2 and 3 give
  // 0.7 and 0.8 in the same way.
  EXPECT_NEAR(m.Coord[0][0], 0.6f, 1e-6);
  EXPECT_NEAR(m.Coord[0][1], 0.7f, 1e-6);
  EXPECT_NEAR(m.Coord[0][2], 0.8f, 1e-6);
  EXPECT_EQ(m.Coord_Type.str(), "F");
  EXPECT_TRUE(m.In_Xtal);
}

// The cases cover an atom that refers to itself, one that refers to a later atom, and one whose
// second and third references are the same atom. The third passes the index check and fails only
// in the placement, after atoms 1 to 6 have been placed. Unchanged coordinates there show that the
// work was done on a copy.
TEST(PhaseMolecule, BadZmatricesRefusedRecordKept) {
  std::mt19937 g(7);
  struct Case {
    int atom;
    std::array<int, 3> conn;
    const char* text;
  } cases[] = {{5, {5, 4, 3}, "atom 5 (C5) refers to itself or to a later atom"},
               {6, {7, 5, 4}, "atom 6 (C6) refers to itself or to a later atom"},
               {7, {6, 5, 5}, "atom 7 (C7) has coincident or collinear reference atoms"}};
  for (const auto& c : cases) {
    auto m = random_zmatrix(g, 8);
    // The case gives the atom number from 1, as the message does, while Conn counts from 0.
    m.Conn[static_cast<std::size_t>(c.atom - 1)] = c.conn;
    const auto before = m.Coord;
    Mol_Zmatrix_to_Cartesian(m);
    EXPECT_TRUE(Phase_Molecule_Error.flag);
    EXPECT_NE(Phase_Molecule_Error.message.str().find(c.text), std::string::npos) << Phase_Molecule_Error.message.str();
    EXPECT_EQ(m.Coord, before);
  }
  // Two atoms are below the minimum of three, so the call is refused before any reference is read.
  Phase_Molecule_Type two;
  Init_Phase_Molecule(two, 2);
  Mol_Zmatrix_to_Cartesian(two);
  EXPECT_TRUE(Phase_Molecule_Error.flag);
  // A later valid call starts clear.
  auto ok = random_zmatrix(g, 5);
  Mol_Zmatrix_to_Cartesian(ok);
  EXPECT_FALSE(Phase_Molecule_Error.flag);
}

// Z-matrix -> Cartesian -> Z-matrix: the same distances, bond angles and
// torsions (the geometry library's dihedral angle measures the placement as
// +t), a torsion of 180 stays 180, and every atom keeps its place in the
// crystal through the new centre and orientation.
TEST(PhaseMolecule, ZmatrixRoundTripKeepsInternalCoordinatesAndCrystalPositions) {
  std::mt19937 g(5150);
  cell::Cell_Type cell;
  // The oblique angle makes the matrix to cell axes non-diagonal, so matrices applied in the wrong
  // order would show up in the positions.
  cell::Set_Cell_Params({7.1f, 9.3f, 11.2f}, {90, 104.5f, 90}, cell);
  // Takes the record by value, so the caller's copy stays in its present form. A Z-matrix is
  // placed first; a Cartesian record goes straight to fractional coordinates.
  auto fractional = [&](Phase_Molecule_Type m) {
    if (m.Coord_Type.str() == "Z") Mol_Zmatrix_to_Cartesian(m);
    Mol_Cartesian_to_Fractional(m, cell);
    return m.Coord;
  };
  for (int trial = 0; trial < 20; ++trial) {
    auto m = random_zmatrix(g, 10);
    // This is the torsion of atom 6. The random torsions stay within 179 of zero, so the half
    // turn, where the sign could flip, has to be set by hand.
    if (trial == 0) m.Coord[5][2] = 180.0f;
    m.Coord_Type = "Z";
    m.Centre = {0.3f, -0.2f, 0.6f};
    m.Euler = geometry::Make_Euler_Matrix(0.4f, 1.1f, -0.7f);
    const auto z = m.Coord;
    const auto x0 = fractional(m);
    Mol_Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(Phase_Molecule_Error.flag);
    // The same crystal positions with atom 1 off the frame's origin: every
    // atom moved by o, the centre back by Orth_Cr_cel Euler o.
    const math3d::Vector3<float> o{0.7f, -0.4f, 1.1f};
    // The placement leaves atom 1 at the origin, where its contribution to the new centre would be
    // zero. Moving the whole molecule makes that term count in the test.
    for (auto& x : m.Coord)
      for (int e = 0; e < 3; ++e) x[static_cast<std::size_t>(e)] += o[static_cast<std::size_t>(e)];
    for (int i = 1; i <= 3; ++i) {
      double s = 0;
      // Sums row i of the matrix product with o in double, and the centre is lowered by it to
      // cancel the move of the atoms.
      for (int k = 1; k <= 3; ++k)
        for (int l = 1; l <= 3; ++l) s += double(cell.Orth_Cr_cel(i, k)) * m.Euler(k, l) * o[static_cast<std::size_t>(l - 1)];
      m.Centre[static_cast<std::size_t>(i - 1)] -= float(s);
    }
    for (int i = 0; i < 10; ++i)
      for (int e = 0; e < 3; ++e) {
        // Checks the set-up itself: the move of the atoms and that of the centre must cancel
        // before the conversion back is tried, or a later mismatch could not be laid to the
        // conversion.
        ASSERT_NEAR(fractional(m)[static_cast<std::size_t>(i)][static_cast<std::size_t>(e)], x0[static_cast<std::size_t>(i)][static_cast<std::size_t>(e)], 2e-5);
      }
    // Marks the references as given. A search by distance could choose other ones, and the new
    // Z-matrix could then not be compared value by value with z.
    m.Is_Connected = true;
    Cartesian_to_Zmatrix(m, cell);
    ASSERT_FALSE(Phase_Molecule_Error.flag) << Phase_Molecule_Error.message.str();
    EXPECT_EQ(m.Coord_Type.str(), "Z");
    for (int i = 2; i <= 10; ++i) {
      const auto& q = z[static_cast<std::size_t>(i - 1)];
      const auto& r = m.Coord[static_cast<std::size_t>(i - 1)];
      // The distance has a meaning from atom 2 on, the angle from atom 3 and the torsion from atom
      // 4, and the checks widen in that order.
      EXPECT_NEAR(r[0], q[0], 2e-5) << i;
      if (i >= 3) {
        EXPECT_NEAR(r[1], q[1], 5e-3) << i;
      }
      if (i >= 4) {
        EXPECT_NEAR(std::remainder(double(r[2]) - q[2], 360.0), 0.0, 5e-3) << i;
      }
    }
    if (trial == 0) {  // a torsion of 180 comes back as 180 (within rounding), never as -180
      // Compared directly, because the remainder used above would accept -180 as equal to 180.
      EXPECT_GT(m.Coord[5][2], 179.999f);
      EXPECT_LE(m.Coord[5][2], 180.0f);
    }
    // The record is now a Z-matrix with a new centre and Euler matrix, so this goes through the
    // placement again and tests all three together against the first positions.
    const auto x1 = fractional(m);
    for (int i = 0; i < 10; ++i)
      for (int e = 0; e < 3; ++e) EXPECT_NEAR(x1[static_cast<std::size_t>(i)][static_cast<std::size_t>(e)], x0[static_cast<std::size_t>(i)][static_cast<std::size_t>(e)], 2e-5);
    // Orient holds the angles of the new Euler matrix.
    const auto E = geometry::Make_Euler_Matrix(m.Orient[0], m.Orient[1], m.Orient[2], "D");
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(E(i, j), m.Euler(i, j), 2e-5);
  }
}

// The single-atom routines are inverse to each other.
TEST(PhaseMolecule, SingleAtomPositionAndInternalCoordinates) {
  const math3d::Vector3<float> pj{0.1f, 0.2f, 0.3f}, pk{1.5f, 0.1f, 0.2f}, pl{2.0f, 1.3f, -0.4f};
  // The torsions include both signs, zero and the half turn, so a lost sign or a wrong quadrant
  // shows in at least one of them.
  for (float t : {-170.0f, -60.0f, 0.0f, 45.0f, 180.0f}) {
    math3d::Vector3<float> pos{}, zm{};
    Mol_Zmatrix_Atom_Position({1.3f, 112.0f, t}, pos, pj, pk, pl);
    ASSERT_FALSE(Phase_Molecule_Error.flag);
    Mol_Atom_Internal_Coords(zm, pos, pj, pk, pl);
    EXPECT_NEAR(zm[0], 1.3f, 1e-5);
    EXPECT_NEAR(zm[1], 112.0f, 2e-3);
    // The remainder allows the half turn to come back with either sign here.
    EXPECT_NEAR(std::remainder(zm[2] - t, 360.0f), 0.0f, 2e-3) << t;
  }
  // Values that no computation here would produce, so the comparisons below can tell an untouched
  // output from an overwritten one.
  math3d::Vector3<float> pos{9, 9, 9}, zm{7, 7, 7};
  // Giving pk twice leaves no plane from which a torsion could be measured, so the call must be
  // refused.
  Mol_Zmatrix_Atom_Position({1.3f, 112.0f, 10}, pos, pj, pk, pk);  // l on the j-k line
  EXPECT_TRUE(Phase_Molecule_Error.flag);
  EXPECT_EQ(pos, (math3d::Vector3<float>{9, 9, 9}));
  // The atom and its bonded neighbour are the same point: the bond is zero and the bond angle has
  // no direction to start from.
  Mol_Atom_Internal_Coords(zm, pj, pj, pk, pl);
  EXPECT_TRUE(Phase_Molecule_Error.flag);
  EXPECT_EQ(zm, (math3d::Vector3<float>{7, 7, 7}));
}

TEST(PhaseMolecule, ConnectivityRules) {
  // Makes a Cartesian record with the references still zero, so what the tests read in Conn was
  // put there by the search. Both lists need the same length.
  auto molecule = [](std::vector<const char*> labels, std::vector<math3d::Vector3<float>> x) {
    Phase_Molecule_Type m;
    Init_Phase_Molecule(m, static_cast<int>(labels.size()));
    for (std::size_t i = 0; i < labels.size(); ++i) {
      m.Label[i] = labels[i];
      m.Coord[i] = x[i];
    }
    m.Coord_Type = "C";
    return m;
  };
  // A chain 1-2-3-4 (1.5 A bonds, 1-3 and beyond further than 3 A).
  auto chain = molecule({"C1", "C2", "C3", "C4"}, {{0, 0, 0}, {1.5f, 0, 0}, {3.2f, 1.0f, 0}, {4.5f, 1.0f, 1.0f}});
  // The bonds measure 1.50, 1.97 and 1.64, and the next nearest pairs, 1-3 and 2-4, are more than
  // 3.3 apart. The upper limit 2.0 therefore bonds neighbours only, and each atom refers back
  // along the chain.
  Connectivity(chain, 0.6f, 2.0f);
  EXPECT_FALSE(Phase_Molecule_Error.flag);
  const std::vector<std::array<int, 3>> want = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
  EXPECT_EQ(chain.Conn, want);
  // No bond between two atoms labelled H; labelled H1 and H2 they bond.
  for (bool numbered : {false, true}) {
    auto h = molecule({numbered ? "H1" : "H", numbered ? "H2" : " H", "O"}, {{0, 0, 0}, {1.0f, 0, 0}, {5.0f, 5.0f, 5.0f}});
    Connectivity(h);
    // Atom 2 has N1 = 1 either way (no bonded earlier atom gives 1); atom 3,
    // bonded to none, takes N1 = 1 and N2 = 2.
    EXPECT_EQ(h.Conn[1][0], 1);
    EXPECT_EQ(h.Conn[2], (std::array<int, 3>{1, 2, 0}));
  }
  // Nearest earlier bonded atom wins; equal distances take the lower number.
  auto star = molecule({"C1", "C2", "C3", "C4"}, {{0, 0, 0}, {2.0f, 0, 0}, {1.0f, 1.4f, 0}, {1.0f, -0.2f, 0.3f}});
  // With the default limits atom 4 is also bonded to atom 3, at 1.63. It still takes atom 1 at
  // 1.06, so the distance decides first and the number only settles a tie.
  Connectivity(star);
  EXPECT_EQ(star.Conn[2][0], 1);  // 1.72 to both: the lower number
  EXPECT_EQ(star.Conn[3][0], 1);  // 1.06 to atom 1 and to atom 2: the lower
}

// Each case is stopped by a different check: the atom count, the line through atoms 1, 2 and 3, a
// missing reference, and a reference to a later atom. The expected text includes the atom label
// where the message gives one.
TEST(PhaseMolecule, BadCartesianMoleculesRefusedRecordKept) {
  cell::Cell_Type cell;
  cell::Set_Cell_Params({10, 10, 10}, {90, 90, 90}, cell);
  auto make = [](std::vector<math3d::Vector3<float>> x) {
    Phase_Molecule_Type m;
    Init_Phase_Molecule(m, static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
      m.Label[i] = "C" + std::to_string(i + 1);
      m.Coord[i] = x[i];
    }
    m.Coord_Type = "C";
    return m;
  };
  struct Case {
    std::vector<math3d::Vector3<float>> x;
    std::vector<std::array<int, 3>> conn;  // empty: searched
    const char* text;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}}, {}, "a Z-matrix needs at least three atoms"},
      {{{0, 0, 0}, {1.4f, 0, 0}, {2.8f, 0, 0}, {3, 1, 0}}, {}, "atoms 1, 2 and 3 on one line for atom: C3"},
      {{{0, 0, 0}, {1.4f, 0, 0}, {2, 1.2f, 0}, {3, 1, 1}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 0}},
       "the connectivity is wrong for atom: C4"},
      {{{0, 0, 0}, {1.4f, 0, 0}, {2, 1.2f, 0}, {3, 1, 1}, {4, 1, 2}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {5, 2, 1}, {4, 3, 2}},
       "a reference to itself or to a later atom for atom: C4"},
  };
  for (const auto& c : cases) {
    auto m = make(c.x);
    // With given references the search is skipped by setting Is_Connected; otherwise it would
    // replace the faulty triple that the case is about.
    if (!c.conn.empty()) {
      m.Conn = c.conn;
      m.Is_Connected = true;
    }
    const auto before = m.Coord;
    Cartesian_to_Zmatrix(m, cell);
    EXPECT_TRUE(Phase_Molecule_Error.flag);
    EXPECT_NE(Phase_Molecule_Error.message.str().find(c.text), std::string::npos) << Phase_Molecule_Error.message.str();
    // The coordinates and their kind must both stay, which shows that the result is taken over
    // only after the last check.
    EXPECT_EQ(m.Coord, before);
    EXPECT_EQ(m.Coord_Type.str(), "C");
  }
  // The state is cleared by the next valid call.
  auto ok = make({{0, 0, 0}, {1.4f, 0, 0}, {2, 1.2f, 0}, {3, 1, 1}});
  // Here Is_Connected is false, so this also runs the search with its default limits before the
  // conversion.
  Cartesian_to_Zmatrix(ok, cell);
  EXPECT_FALSE(Phase_Molecule_Error.flag);
}

// The listing of three records, as gfortran writes the same formats
// (tests/data/gen_molecule_listing.f90).
const char* const kExpectedListing[] = {
    "",
    "",
    " =>  MOLECULE of name :  RGB_C",
    "            Type of Molecular description: Z-MATRIX",
    "                          Number of atoms:   3",
    "         Fractional coordinates of centre:     0.10000    0.20000    0.30000",
    "   Orientation POLAR angles (PHI,THE,CHI):    10.00000   20.00000   30.00000 (radians:  0.17453  0.34907  0.52360)",
    "                            Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ",
    "                            C1      C        0.00000     0.00000     0.00000   0   0   0     0.50000     1.00000",
    "                            C2      C        1.50000     0.00000     0.00000   1   0   0     0.50000     1.00000",
    "                            C3      C        1.40000   110.00000     0.00000   2   1   0     0.50000     1.00000",
    "",
    "  => Euler Matrix of molecule ( RGB_C ):",
    "                               1.00000   0.00000   0.00000",
    "                               0.00000   1.00000   0.00000",
    "                               0.00000   0.00000   1.00000",
    "",
    "",
    " =>  MOLECULE of name :  water",
    "            Type of Molecular description: CARTESIAN COORDINATES",
    "                          Number of atoms:   3",
    "         Fractional coordinates of centre:     0.50000    0.25000   -0.12500",
    "   Orientation POLAR angles (PHI,THE,CHI):   -45.00000   90.00000  180.00000 (radians: -0.78540  1.57080  3.14159)",
    "       T-tensor (T11,T22,T33,T12,T13,T23):     0.01000    0.02000    0.03000    0.00100   -0.00200    0.00300",
    "       L-tensor (L11,L22,L33,L12,L13,L23):     1.50000    2.50000    3.50000   -0.50000    0.25000    0.12500",
    "       S-tensor             (S11,S12,S13):     0.10000    0.20000    0.30000",
    "     + Refinement codes     (S21,S22,S23):     0.40000    0.50000    0.60000",
    "                            (S31,S32,S33):     0.70000    0.80000   -0.60000",
    "                            Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ",
    "                            O       O        0.00000     0.00000     0.00000   0   0   0     1.00000     1.00000",
    "                            H1      H        0.95720     0.00000     0.00000   1   0   0     2.00000     1.00000",
    "                            X       ZE      -0.23999     0.92663     0.00000   1   2   0     0.00000     0.50000",
    "",
    "",
    "  => Geometrical centre of molecule ( water ):   0.31907   0.00000   0.00000",
    "",
    "  => Euler Matrix of molecule ( water ):",
    "                               0.00000  -1.00000   0.00000",
    "                               1.00000   0.00000   0.00000",
    "                               0.00000   0.00000   1.00000",
    "",
    "",
    " =>  MOLECULE of name :  ",
    "            Type of Molecular description: FRACTIONAL COORDINATES",
    "                          Number of atoms:   0",
    "         Fractional coordinates of centre:     0.00000    0.00000    0.00000",
    "   Orientation POLAR angles (PHI,THE,CHI):     0.00000    0.00000    0.00000 (radians:  0.00000  0.00000  0.00000)",
    "                            Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ ",
    "",
    "  => Euler Matrix of molecule (  ):",
    "                               0.00000   0.00000   0.00000",
    "                               0.00000   0.00000   0.00000",
    "                               0.00000   0.00000   0.00000",
};

// Writes three records to one memory unit and compares the text line by line. Together they cover
// a Z-matrix without tensors, a Cartesian record with all tensors and a ZE atom, and a fractional
// record without atoms.
TEST(PhaseMolecule, ListingOfThreeRecordsByteForByte) {
  // The unit has to be connected before the first write, so that the listing is collected in
  // memory where the test can read it.
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(61), 0);
  Phase_Molecule_Type z;
  Init_Phase_Molecule(z, 3);
  z.Name = "RGB_C";
  z.Coord_Type = "Z";
  // No tensor lines are expected: none of the letters T, L and S stands in the place where the
  // listing looks for it.
  z.Therm_Type = "ISO";
  z.Centre = {0.1f, 0.2f, 0.3f};
  z.Orient = {10, 20, 30};
  z.Euler = math3d::Matrix3<float>::identity();
  const char* labels[] = {"C1", "C2", "C3"};
  z.Coord = {{0, 0, 0}, {1.5f, 0, 0}, {1.4f, 110, 0}};
  z.Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    z.Label[static_cast<std::size_t>(i)] = labels[i];
    z.Species[static_cast<std::size_t>(i)] = "C";
    z.Biso[static_cast<std::size_t>(i)] = 0.5f;
    z.Occ[static_cast<std::size_t>(i)] = 1;
  }
  Write_Phase_Molecule(z, 61);
  Phase_Molecule_Type w;
  Init_Phase_Molecule(w, 3);
  // The trailing blanks must not appear in the heading or in the brackets of the later lines,
  // which use the trimmed name.
  w.Name = "water   ";
  // The lower-case letter must still select the Cartesian texts and the line with the centre.
  w.Coord_Type = "c";
  w.Therm_Type = "TLS";
  w.Centre = {0.5f, 0.25f, -0.125f};
  w.Orient = {-45, 90, 180};
  w.T = {0.01f, 0.02f, 0.03f, 0.001f, -0.002f, 0.003f};
  w.L = {1.5f, 2.5f, 3.5f, -0.5f, 0.25f, 0.125f};
  const float S[3][3] = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, -0.6f}};
  w.S = math3d::Matrix3<float>::from_rows(S);
  const float E[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  w.Euler = math3d::Matrix3<float>::from_rows(E);
  w.Label = {"O", "H1", "X"};
  // The third atom is of species ZE: it is listed like the others but left out of the coordinate
  // sum. Its y of 0.92663 does not reach the centre, which shows 0 there, while x is 0.9572 / 3 =
  // 0.31907.
  w.Species = {"O", "H", "ZE"};
  w.Coord = {{0, 0, 0}, {0.9572f, 0, 0}, {-0.23999f, 0.92663f, 0}};
  w.Conn = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
  w.Biso = {1, 2, 0};
  w.Occ = {1, 1, 0.5f};
  Write_Phase_Molecule(w, 61);
  Phase_Molecule_Type e;
  // A record without atoms must print its heading, the column titles and a zero Euler matrix, but
  // no atom lines and no centre, whose divisor would be zero.
  Init_Phase_Molecule(e, 0);
  e.Coord_Type = "F";
  Write_Phase_Molecule(e, 61);
  // The text is fetched before the unit is closed and copied into the stream, so closing it
  // afterwards does not affect the comparison.
  std::istringstream out(runtime::Memory_Unit_Output(61));
  runtime::Close_Unit(61);
  std::vector<std::string> got;
  // getline drops the line ends, so a blank line of the listing arrives as an empty string, as it
  // stands in the expected table.
  for (std::string l; std::getline(out, l);) got.push_back(l);
  const std::size_t n = sizeof(kExpectedListing) / sizeof(kExpectedListing[0]);
  // The count has to match before the loop runs, because the loop indexes got by the length of the
  // expected table.
  ASSERT_EQ(got.size(), n);
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(got[i], kExpectedListing[i]) << "line " << i + 1;
}
