// Round trips of the conversions, and their agreement with two outside
// programs (tests/data/peer_cases.txt): openbabel's Z-matrices of molecules
// it built from SMILES strings, and ase's cells and fractional positions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/molecules/conversions.h"

namespace qv::molecules {
namespace {

using P3 = std::array<double, 3>;

// The smallest RMSD of b onto a over proper rotations and translations
// (Horn's quaternion: the largest eigenvector of the 4 x 4 key matrix, by
// Jacobi rotations). A mirror image cannot be reached.
double Kabsch_Rmsd(const std::vector<P3>& a, const std::vector<P3>& b) {
  const std::size_t n = a.size();
  P3 ca{}, cb{};
  for (std::size_t i = 0; i < n; ++i)
    for (int e = 0; e < 3; ++e) ca[e] += a[i][e] / n, cb[e] += b[i][e] / n;
  double s[3][3] = {};
  for (std::size_t i = 0; i < n; ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) s[r][c] += (a[i][r] - ca[r]) * (b[i][c] - cb[c]);
  double k[4][4] = {{s[0][0] + s[1][1] + s[2][2], s[1][2] - s[2][1], s[2][0] - s[0][2], s[0][1] - s[1][0]},
                    {0, s[0][0] - s[1][1] - s[2][2], s[0][1] + s[1][0], s[2][0] + s[0][2]},
                    {0, 0, -s[0][0] + s[1][1] - s[2][2], s[1][2] + s[2][1]},
                    {0, 0, 0, -s[0][0] - s[1][1] + s[2][2]}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < r; ++c) k[r][c] = k[c][r];
  double v[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int sweep = 0; sweep < 50; ++sweep)
    for (int p = 0; p < 4; ++p)
      for (int q = p + 1; q < 4; ++q) {
        if (std::fabs(k[p][q]) < 1e-300) continue;
        const double th = 0.5 * std::atan2(2 * k[p][q], k[q][q] - k[p][p]);
        const double c = std::cos(th), sn = std::sin(th);
        for (int r = 0; r < 4; ++r) {
          const double kp = k[r][p], kq = k[r][q];
          k[r][p] = c * kp - sn * kq;
          k[r][q] = sn * kp + c * kq;
        }
        for (int r = 0; r < 4; ++r) {
          const double kp = k[p][r], kq = k[q][r];
          k[p][r] = c * kp - sn * kq;
          k[q][r] = sn * kp + c * kq;
        }
        for (int r = 0; r < 4; ++r) {
          const double vp = v[r][p], vq = v[r][q];
          v[r][p] = c * vp - sn * vq;
          v[r][q] = sn * vp + c * vq;
        }
      }
  int best = 0;
  for (int i = 1; i < 4; ++i)
    if (k[i][i] > k[best][best]) best = i;
  const double q0 = v[0][best], q1 = v[1][best], q2 = v[2][best], q3 = v[3][best];
  const double r[3][3] = {{q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3, 2 * (q1 * q2 - q0 * q3), 2 * (q1 * q3 + q0 * q2)},
                          {2 * (q1 * q2 + q0 * q3), q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3, 2 * (q2 * q3 - q0 * q1)},
                          {2 * (q1 * q3 - q0 * q2), 2 * (q2 * q3 + q0 * q1), q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3}};
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (int e = 0; e < 3; ++e) {
      double x = cb[e];
      for (int c = 0; c < 3; ++c) x += r[e][c] * (a[i][c] - ca[c]);
      sum += (x - b[i][e]) * (x - b[i][e]);
    }
  return std::sqrt(sum / static_cast<double>(n));
}

std::vector<P3> Points(const Molecule_Record_Type& m) {
  std::vector<P3> p;
  for (const Vector3& x : m.Atom_Coords) p.push_back({x[0], x[1], x[2]});
  return p;
}

// A random Z-matrix molecule: each atom bonded to a random earlier atom,
// its angle and torsion partners chosen among the earlier ones.
Molecule_Record_Type Random_Zmatrix(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> d(1.1f, 1.6f), a(100.0f, 125.0f), t(-180.0f, 180.0f);
  Molecule_Record_Type m;
  Reset_Molecule(m, n);
  m.Coordinates_Type = "Z";
  m.Has_Connectivity = true;
  for (int i = 1; i <= n; ++i) {
    atom(m.Atom_Label, i) = "A" + std::to_string(i);
    atom(m.Atom_Type, i) = "C";
    atom(m.Atom_Coords, i) = {d(rng), a(rng), t(rng)};
    if (i >= 2) atom(m.Atom_Connectivity, i) = {i - 1, 0, 0};
    if (i >= 3) atom(m.Atom_Connectivity, i) = {i - 1, i - 2, 0};
    if (i >= 4) atom(m.Atom_Connectivity, i) = {i - 1, i - 2, i - 3};
  }
  return m;
}

TEST(ConversionRoundTrips, CartesianZmatrixSphericalFractional) {
  std::mt19937 rng(1227);
  cell::Cell_Type cell;
  cell::Set_Cell_Params({7.1f, 8.3f, 9.7f}, {78.0f, 84.0f, 101.0f}, cell, "A");
  for (int n : {3, 5, 20, 80, 200}) {
    SCOPED_TRACE(n);
    Reset_Molecules_Error();
    Molecule_Record_Type z = Random_Zmatrix(rng, n), c, z2, c2, s, f, back;
    Zmatrix_to_Cartesian(z, &c);
    // Move and turn the Cartesian molecule away from the Z-matrix frame.
    for (Vector3& x : c.Atom_Coords) x = {0.6f * x[0] - 0.8f * x[1] + 1.5f, 0.8f * x[0] + 0.6f * x[1] - 0.5f, x[2] + 2.0f};
    // C -> Z -> C: the same molecule up to a proper rigid motion.
    Cartesian_to_Zmatrix(c, &z2);
    Zmatrix_to_Cartesian(z2, &c2);
    ASSERT_FALSE(Molecules_Error_State.flag) << Molecules_Error_State.message.trimmed();
    EXPECT_LT(Kabsch_Rmsd(Points(c), Points(c2)), 1e-4);
    if (n >= 5) {  // a mirror image is no proper motion
      std::vector<P3> mirror = Points(c2);
      for (P3& p : mirror) p[2] = -p[2];
      EXPECT_GT(Kabsch_Rmsd(Points(c), mirror), 0.1);
    }
    // C -> S -> C.
    Cartesian_to_Spherical(c, &s);
    Spherical_to_Cartesian(s, &back);
    for (int i = 1; i <= n; ++i)
      for (std::size_t e = 0; e < 3; ++e) EXPECT_NEAR(atom(back.Atom_Coords, i)[e], atom(c.Atom_Coords, i)[e], 1e-5);
    // F -> C -> F of a placed molecule.
    c.Placed_In_Crystal = true;
    c.Angles_Type = "E";
    c.Angles = {30.0f, 50.0f, -70.0f};
    c.Centre = {0.3f, 0.6f, 0.1f};
    Molecule_Record_Type fc;
    Cartesian_to_Fractional(c, cell, &fc);
    Fractional_to_Cartesian(fc, cell, &c2);
    Cartesian_to_Fractional(c2, cell, &back);
    for (int i = 1; i <= n; ++i)
      for (std::size_t e = 0; e < 3; ++e) EXPECT_NEAR(atom(back.Atom_Coords, i)[e], atom(fc.Atom_Coords, i)[e], 1e-6);
    // Z -> F -> Z: the Z-matrix back, torsions modulo 360; the new centre
    // keeps every atom in place (Cartesian_to_Zmatrix with the cell).
    z.Placed_In_Crystal = true;
    z.Angles = {10.0f, 20.0f, 30.0f};
    z.Centre = {0.5f, 0.25f, 0.75f};
    Zmatrix_to_Fractional(z, cell, &f);
    Fractional_to_Zmatrix(f, cell, &z2);
    ASSERT_FALSE(Molecules_Error_State.flag) << Molecules_Error_State.message.trimmed();
    for (int i = 2; i <= n; ++i) {
      const Vector3 &a = atom(z.Atom_Coords, i), &b = atom(z2.Atom_Coords, i);
      EXPECT_NEAR(a[0], b[0], 1e-5);
      if (i >= 3) {
        EXPECT_NEAR(a[1], b[1], 1e-3);
      }
      if (i >= 4) {
        EXPECT_NEAR(std::remainder(a[2] - b[2], 360.0f), 0.0f, 1e-3);
      }
    }
    Zmatrix_to_Fractional(z2, cell, &back);
    for (int i = 1; i <= n; ++i)
      for (std::size_t e = 0; e < 3; ++e) EXPECT_NEAR(atom(back.Atom_Coords, i)[e], atom(f.Atom_Coords, i)[e], 1e-5) << i;
    // C -> Z -> F of a placed molecule whose atom 1 is off the origin.
    Cartesian_to_Zmatrix(c, &z2, &cell);
    Zmatrix_to_Fractional(z2, cell, &back);
    for (int i = 1; i <= n; ++i)
      for (std::size_t e = 0; e < 3; ++e) EXPECT_NEAR(atom(back.Atom_Coords, i)[e], atom(fc.Atom_Coords, i)[e], 1e-5);
  }
}

struct Ob_Molecule {
  std::string name;
  Molecule_Record_Type m;       // Cartesian, with openbabel's references
  std::vector<Vector3> triples;  // openbabel's distance, angle and torsion
};

struct Peer_Data {
  std::vector<Ob_Molecule> mols;
  struct Ase_Cell {
    float par[6];
    double cell[9];
    struct Placed {
      std::string atype;
      Vector3 angles, centre;
      int mol;
      std::vector<std::array<double, 3>> frac;
    };
    std::vector<Placed> placed;
  };
  std::vector<Ase_Cell> cells;
  float ob_torsion = 0;
};

Peer_Data Load_Peers() {
  Peer_Data d;
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/peer_cases.txt");
  std::string tag;
  while (f >> tag) {
    if (tag == "obmol") {
      Ob_Molecule o;
      int n = 0;
      f >> o.name >> n;
      Reset_Molecule(o.m, n);
      o.m.Coordinates_Type = "C";
      o.m.Has_Connectivity = true;
      for (int i = 1; i <= n; ++i) {
        std::string sym;
        Vector3 t{};
        f >> sym;
        atom(o.m.Atom_Label, i) = sym + std::to_string(i);
        atom(o.m.Atom_Type, i) = sym;
        for (float& x : atom(o.m.Atom_Coords, i)) f >> x;
        for (int& k : atom(o.m.Atom_Connectivity, i)) f >> k;
        f >> t[0] >> t[1] >> t[2];
        o.triples.push_back(t);
      }
      d.mols.push_back(std::move(o));
    } else if (tag == "asecell") {
      Peer_Data::Ase_Cell c;
      for (float& v : c.par) f >> v;
      for (double& v : c.cell) f >> v;
      d.cells.push_back(c);
    } else if (tag == "asemol") {
      Peer_Data::Ase_Cell::Placed p;
      f >> p.atype >> p.angles[0] >> p.angles[1] >> p.angles[2] >> p.centre[0] >> p.centre[1] >> p.centre[2] >> p.mol;
      p.frac.resize(static_cast<std::size_t>(d.mols[static_cast<std::size_t>(p.mol)].m.N_Atoms));
      for (auto& x : p.frac) f >> x[0] >> x[1] >> x[2];
      d.cells.back().placed.push_back(std::move(p));
    } else if (tag == "obtorsion") {
      f >> d.ob_torsion;
    } else {
      std::getline(f, tag);
    }
  }
  return d;
}

TEST(ConversionPeers, OpenbabelZmatrices) {
  const Peer_Data d = Load_Peers();
  ASSERT_GE(d.mols.size(), 10u);
  for (const Ob_Molecule& o : d.mols) {
    SCOPED_TRACE(o.name);
    Reset_Molecules_Error();
    Molecule_Record_Type c = o.m, z, back;
    Cartesian_to_Zmatrix(c, &z);
    ASSERT_FALSE(Molecules_Error_State.flag) << Molecules_Error_State.message.trimmed();
    for (int i = 2; i <= c.N_Atoms; ++i) {
      const Vector3& got = atom(z.Atom_Coords, i);
      const Vector3& ob = o.triples[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(got[0], ob[0], 1e-4) << i;
      if (i >= 3) {
        EXPECT_NEAR(got[1], ob[1], 1e-3) << i;
      }
      if (i >= 4) {  // this library's torsion is minus openbabel's (IUPAC)
        EXPECT_NEAR(std::remainder(got[2] + ob[2], 360.0f), 0.0f, 1e-3) << i;
      }
    }
    // openbabel's Z-matrix, torsions negated, gives its coordinates back.
    Molecule_Record_Type zo = o.m;
    zo.Coordinates_Type = "Z";
    for (int i = 1; i <= zo.N_Atoms; ++i) {
      const Vector3& ob = o.triples[static_cast<std::size_t>(i - 1)];
      atom(zo.Atom_Coords, i) = {ob[0], ob[1], -ob[2]};
    }
    Zmatrix_to_Cartesian(zo, &back);
    ASSERT_FALSE(Molecules_Error_State.flag);
    EXPECT_LT(Kabsch_Rmsd(Points(o.m), Points(back)), 1e-4);
    // Seen once to fail: openbabel's torsions taken with their own sign.
    if (o.name == "alanine") {
      for (int i = 1; i <= zo.N_Atoms; ++i) atom(zo.Atom_Coords, i)[2] = o.triples[static_cast<std::size_t>(i - 1)][2];
      Zmatrix_to_Cartesian(zo, &back);
      EXPECT_GT(Kabsch_Rmsd(Points(o.m), Points(back)), 0.05);
    }
  }
  // The one-atom case: openbabel gives -60 where this library gives +60.
  EXPECT_NEAR(d.ob_torsion, -60.0f, 0.01f);
  Vector3 t{};
  Zmatrix_From_Cartesian(t, {-0.4006f, 0.5656f, 0.9796f}, {0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0});
  EXPECT_NEAR(t[2], 60.0f, 0.01f);
}

TEST(ConversionPeers, AseCellsAndFractionalPositions) {
  const Peer_Data d = Load_Peers();
  ASSERT_EQ(d.cells.size(), 3u);
  for (const auto& ac : d.cells) {
    cell::Cell_Type cell;
    cell::Set_Cell_Params({ac.par[0], ac.par[1], ac.par[2]}, {ac.par[3], ac.par[4], ac.par[5]}, cell, "A");
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c)  // Cr_Orth_cel is the transpose of ase's cell (rows a, b, c)
        EXPECT_NEAR(cell.Cr_Orth_cel(r, c), ac.cell[(c - 1) * 3 + (r - 1)], 2e-5);
    for (const auto& p : ac.placed) {
      Molecule_Record_Type m = d.mols[static_cast<std::size_t>(p.mol)].m, f;
      m.Placed_In_Crystal = true;
      m.Angles_Type = p.atype;
      m.Angles = p.angles;
      m.Centre = p.centre;
      Reset_Molecules_Error();
      Cartesian_to_Fractional(m, cell, &f);
      ASSERT_FALSE(Molecules_Error_State.flag);
      double worst = 0;
      for (int i = 1; i <= m.N_Atoms; ++i)
        for (std::size_t e = 0; e < 3; ++e)
          worst = std::max(worst, std::fabs(atom(f.Atom_Coords, i)[e] - p.frac[static_cast<std::size_t>(i - 1)][e]));
      EXPECT_LT(worst, 1e-6);
      // Seen once to fail: the centre moved by 2e-6.
      EXPECT_GT(std::fabs(atom(f.Atom_Coords, 1)[0] + 2e-6 - p.frac[0][0]), 1e-6);
    }
  }
}

}  // namespace
}  // namespace qv::molecules
