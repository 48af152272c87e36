// The molecule record: allocation, the Z-matrix placement against bond
// lengths, angles and torsions measured independently, the fractional
// conversion and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "library/geometry/rotations.h"
#include "library/structure/cell.h"
#include "refinement/structure_factors/molecules/phase_molecule.h"

using namespace qv;
using namespace qv::molecules;

namespace {

using V = math3d::Vector3<double>;
// The placed atoms are widened to double before measuring, so that the check adds next to no
// rounding of its own.
V d3(const math3d::Vector3<float>& a) { return {a[0], a[1], a[2]}; }
V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(const V& a, const V& b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double len(const V& a) { return std::sqrt(dot(a, a)); }
// The IUPAC dihedral angle a-b-c-d in degrees (positive clockwise seen along b -> c).
double iupac(const V& a, const V& b, const V& c, const V& d) {
  // The middle bond is b2, and the normals n1 and n2 belong to the planes on either side of it.
  const V b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
  const V n1 = cross(b1, b2), n2 = cross(b2, b3);
  // Both arguments carry the same positive factor, so atan2 gives the angle with its sign over the
  // full circle, without the poor accuracy of acos near 0 and 180 degrees.
  return std::atan2(len(b2) * dot(b1, n2), dot(n1, n2)) * 180 / M_PI;
}

// Builds a chain that is always valid: bond angles of 95 to 150 degrees keep three successive
// atoms well away from a straight line.
Phase_Molecule_Type random_zmatrix(std::mt19937& g, int n) {
  std::uniform_real_distribution<double> dist(1.0, 1.6), ang(95, 150), tor(-179, 179);
  Phase_Molecule_Type m;
  Init_Phase_Molecule(m, n);
  for (int i = 1; i <= n; ++i) {
    m.Label[static_cast<std::size_t>(i - 1)] = "C" + std::to_string(i);
    m.Coord[static_cast<std::size_t>(i - 1)] = {float(dist(g)), float(ang(g)), float(tor(g))};
    // Each atom refers to the three before it, nearest first: atom 5 gets {4, 3, 2}.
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
  // A size of zero frees the arrays but leaves the atom count alone; only Init resets it.
  Allocate_Phase_Molecule(m, 0);
  EXPECT_EQ(m.N_Atoms, 4);  // kept
  EXPECT_TRUE(m.Coord.empty());
  Init_Phase_Molecule(m, 0);
  EXPECT_EQ(m.N_Atoms, 0);
  EXPECT_EQ(m.Euler(1, 1), 0.0f);
}

// Atom 2 lies at x = 1. Atom 3, at 1.5 and 90 degrees, lands on (0, 1.5) when bonded to atom 1 and
// on (1, 1.5) when bonded to atom 2.
TEST(PhaseMolecule, ThreeAtomCases) {
  for (int bonded : {1, 2}) {
    Phase_Molecule_Type m;
    Init_Phase_Molecule(m, 3);
    m.Coord[1] = {1.0f, 0, 0};
    m.Coord[2] = {1.5f, 90.0f, 0};
    m.Conn[2] = {bonded, 0, 0};
    // References of the first atom have no meaning; these must be neither refused nor kept, but
    // replaced by zeros.
    m.Conn[0] = {5, 5, 5};
    Mol_Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(Phase_Molecule_Error.flag);
    EXPECT_EQ(m.Coord_Type.str(), "C");
    EXPECT_NEAR(m.Coord[2][0], bonded == 1 ? 0.0f : 1.0f, 1e-6);
    EXPECT_NEAR(m.Coord[2][1], 1.5f, 1e-6);
    EXPECT_EQ(m.Conn[0], (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(m.Conn[1], (std::array<int, 3>{1, 0, 0}));
    // The second reference was given as 0 and is filled in with the other of the first two atoms.
    EXPECT_EQ(m.Conn[2], (bonded == 1 ? std::array<int, 3>{1, 2, 0} : std::array<int, 3>{2, 1, 0}));
  }
}

TEST(PhaseMolecule, RandomZmatricesKeepBondsAnglesAndTorsions) {
  std::mt19937 g(20261219);
  for (int trial = 0; trial < 20; ++trial) {
    auto m = random_zmatrix(g, 10);
    // The conversion overwrites Coord, so the distances, angles and torsions are saved for the
    // comparison.
    const auto z = m.Coord;
    Mol_Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(Phase_Molecule_Error.flag);
    for (int i = 4; i <= 10; ++i) {
      const auto& c = m.Conn[static_cast<std::size_t>(i - 1)];
      const V pi = d3(m.Coord[static_cast<std::size_t>(i - 1)]), pj = d3(m.Coord[static_cast<std::size_t>(c[0] - 1)]);
      const V pk = d3(m.Coord[static_cast<std::size_t>(c[1] - 1)]), pl = d3(m.Coord[static_cast<std::size_t>(c[2] - 1)]);
      const auto& q = z[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(len(sub(pi, pj)), q[0], 1e-5);
      const V a = sub(pi, pj), b = sub(pk, pj);
      // acos is accurate enough here because the angles stay between 95 and 150 degrees.
      EXPECT_NEAR(std::acos(dot(a, b) / (len(a) * len(b))) * 180 / M_PI, q[1], 2e-3);
      // The placed torsion is -t in the IUPAC sense, +t by Calc_Dihedral_Angle.
      const double t = q[2];
      // The remainder folds whole turns away: 179.999 against -179.999 counts as 0.002 degrees,
      // not 359.998.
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
  m.Euler = math3d::Matrix3<float>::identity();
  cell::Cell_Type c;
  cell::Set_Cell_Params({10, 10, 10}, {90, 90, 90}, c);
  Mol_Cartesian_to_Fractional(m, c);
  EXPECT_NEAR(m.Coord[0][0], 0.6f, 1e-6);
  EXPECT_NEAR(m.Coord[0][1], 0.7f, 1e-6);
  EXPECT_NEAR(m.Coord[0][2], 0.8f, 1e-6);
  EXPECT_EQ(m.Coord_Type.str(), "F");
  EXPECT_TRUE(m.In_Xtal);
}

// Atom 5 names itself, atom 6 names atom 7, and atom 7 uses atom 5 twice, which leaves no plane to
// measure the torsion from. The message must name the atom by number and label.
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
    m.Conn[static_cast<std::size_t>(c.atom - 1)] = c.conn;
    const auto before = m.Coord;
    Mol_Zmatrix_to_Cartesian(m);
    EXPECT_TRUE(Phase_Molecule_Error.flag);
    EXPECT_NE(Phase_Molecule_Error.message.str().find(c.text), std::string::npos) << Phase_Molecule_Error.message.str();
    // Atoms before the bad one could already have been placed, so the whole list is compared with
    // its copy.
    EXPECT_EQ(m.Coord, before);
  }
  Phase_Molecule_Type two;
  Init_Phase_Molecule(two, 2);
  // Two atoms are too few, even with no bad reference among them.
  Mol_Zmatrix_to_Cartesian(two);
  EXPECT_TRUE(Phase_Molecule_Error.flag);
  // A later valid call starts clear.
  auto ok = random_zmatrix(g, 5);
  Mol_Zmatrix_to_Cartesian(ok);
  EXPECT_FALSE(Phase_Molecule_Error.flag);
}
