// The symmetry block of a phase in every operator form, against the groups
// that cctbx builds from the same operator texts (committed by
// data/gen_symmetry_cases.py), and the rules of the block: the duplicate
// test, the time-reversal line, the matrices of a dropped duplicate, the
// limits of the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "editor/editor_reader/tests/phase_support.h"
#include "library/spacegroups/rotation_tables.h"

namespace {

namespace em = qv::editor_model;
using editor_reader_test::Phase_Fixture;
using Op = std::array<int, 12>;

Op op_of(const qv::math3d::Matrix3<int>& r, const float* t) {
  Op o{};
  for (int a = 1; a <= 3; ++a)
    for (int c = 1; c <= 3; ++c) o[static_cast<std::size_t>(3 * (a - 1) + c - 1)] = r(a, c);
  for (int a = 0; a < 3; ++a) {
    float v = t[a] - std::floor(t[a]);
    o[static_cast<std::size_t>(9 + a)] = static_cast<int>(std::lround(v * 12.0f)) % 12;
  }
  return o;
}

qv::math3d::Matrix3<int> table_matrix(int idx) {
  auto m = qv::symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(std::abs(idx) - 1)];
  if (idx < 0)
    for (int a = 1; a <= 3; ++a)
      for (int c = 1; c <= 3; ++c) m(a, c) = -m(a, c);
  return m;
}

struct Case {
  std::string name;
  int order = 0;
  std::set<Op> ops;
};

std::vector<Case> cctbx_cases() {
  std::vector<Case> cases;
  std::ifstream in(std::filesystem::path(QV_SOURCE_DIR) / "editor/editor_reader/tests/data/symmetry/cctbx_groups.txt");
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    Case c;
    std::string ops;
    s >> c.name >> c.order;
    std::getline(s, ops);
    std::istringstream each(ops);
    for (std::string one; std::getline(each, one, ';');) {
      std::istringstream v(one);
      Op o{};
      for (int& x : o) v >> x;
      c.ops.insert(o);
    }
    cases.push_back(c);
  }
  return cases;
}

TEST(SymmetryBlock, EveryFormBuildsTheGroupOfCctbx) {
  const auto cases = cctbx_cases();
  ASSERT_EQ(cases.size(), 25u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream in(std::filesystem::path(QV_SOURCE_DIR) / ("editor/editor_reader/tests/data/symmetry/" + c.name + ".phase"));
    std::stringstream body;
    body << in.rdbuf();
    Phase_Fixture f;
    const auto o = f.read_phase(body.str());
    ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
    const auto& g = em::Phase_Space_Group(1);
    std::set<Op> ours;
    for (const auto& op : g.Ops) ours.insert(op_of(op.Rotation, op.Translation.data()));
    EXPECT_EQ(g.Multiplicity, c.order);
    EXPECT_EQ(static_cast<int>(ours.size()), c.order);
    EXPECT_EQ(ours, c.ops);
    // Every stored operator: its signed index gives back its rotation, and
    // with its translation it is an operator of the group.
    const auto& ph = em::Phase_Tables;
    ASSERT_GT(ph.Nsym(1), 0);
    for (int k = 1; k <= ph.Nsym(1); ++k) {
      const float t[3] = {ph.Op_Translation(k, 1, 1), ph.Op_Translation(k, 2, 1), ph.Op_Translation(k, 3, 1)};
      EXPECT_TRUE(c.ops.count(op_of(table_matrix(ph.Op_Rotation_Index(k, 1)), t))) << "operator " << k;
    }
    const bool isy0 = c.name.find("isy0") != std::string::npos;
    if (isy0) {
      // No two stored operators differ by a centring vector; with the
      // inversion at the origin one of each pair is kept.
      const int n_lat = g.Num_Lattice_Points;
      EXPECT_EQ(ph.Nsym(1) * n_lat * ph.Cen(1), c.order);
      for (int a = 1; a <= ph.Nsym(1); ++a)
        for (int b = a + 1; b <= ph.Nsym(1); ++b) {
          if (ph.Op_Rotation_Index(a, 1) != ph.Op_Rotation_Index(b, 1)) continue;
          for (int l = 1; l < n_lat; ++l) {
            float d = 0;
            for (int x = 1; x <= 3; ++x) {
              float v = ph.Op_Translation(a, x, 1) + g.Centring_Vectors[static_cast<std::size_t>(l)][static_cast<std::size_t>(x - 1)] -
                        ph.Op_Translation(b, x, 1);
              v -= std::round(v);
              d += std::fabs(v);
            }
            EXPECT_GT(d, 1e-4f) << a << " and " << b;
          }
        }
    } else {
      EXPECT_EQ(ph.Fixed_Operators(1), c.name.find("_gen") == std::string::npos);
      EXPECT_EQ(ph.Spg_Kind(1), 2);  // operators given, Shubnikov lines too
    }
    if (c.name.find("shubnikov") != std::string::npos) {
      // Time inversion +1: the magnetic matrix is det(R) R.
      for (int k = 1; k <= ph.Nsym(1); ++k) {
        auto r = table_matrix(ph.Op_Rotation_Index(k, 1));
        const int det = qv::math3d::Determinant_3x3_Int(r);
        for (int a = 1; a <= 3; ++a)
          for (int b = 1; b <= 3; ++b) r(a, b) *= det;
        EXPECT_EQ(table_matrix(ph.Mag_Rotation_Index(1, k, 1)), r) << "operator " << k;
      }
      EXPECT_EQ(ph.MagMat(1), 1);
    }
  }
}

const std::string Head = "Phase\n   0   0   0 0.0 0.0 1.0";

// Jbt, Isy, then the line after the space-group symbol.
std::string phase(int jbt, int isy, const std::string& symbol, const std::string& block) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%4d   0%4d   0   0   0.0   0   0   0\n", jbt, isy);
  return Head + buf + symbol + "\n" + block;
}

TEST(SymmetryBlock, TimeReversalOfACentricGroup) {
  Phase_Fixture f;
  // P 21/c: x,y,z and -x,y+1/2,-z+1/2 kept; the last value -1 fills 3 and 4.
  auto o = f.read_phase(phase(10, 0, "P 1 21/c 1          Magnetic symmetry below", "  1 -1 -1\n"));
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& ph = em::Phase_Tables;
  ASSERT_EQ(ph.Nsym(1), 2);
  EXPECT_EQ(ph.Mag_Symmetry_Below(1), 1);
  EXPECT_EQ(ph.MagMat(1), 1);
  const int two = ph.Op_Rotation_Index(2, 1);
  EXPECT_EQ(ph.Mag_Rotation_Index(1, 1, 1), 1);
  EXPECT_EQ(ph.Mag_Rotation_Index(1, 2, 1), -two);
  EXPECT_EQ(ph.Mag_Rotation_Index(1, 3, 1), -1);
  EXPECT_EQ(ph.Mag_Rotation_Index(1, 4, 1), two);

  o = f.read_phase(phase(10, 0, "P 1 21/c 1          Magnetic symmetry below", "  1  0  1\n"));
  ASSERT_EQ(o.code, 100);
  EXPECT_EQ(o.lines[0], " Error Reading time reversal symbols! ...please provide +1 or -1 for the first  3 symmetry operators");
}

TEST(SymmetryBlock, ADroppedDuplicateTakesItsMatricesWithIt) {
  // A magnetic phase in a centred lattice keeps the lattice count: the
  // second line repeats the first by the centring vector and is dropped,
  // and its magnetic matrix (-u,-v,-w) does not replace the first one's.
  Phase_Fixture f;
  const auto o = f.read_phase(phase(1, -1, "I -1",
                                    "   3   1   1   1\n"
                                    "SYMM x,y,z\nMSYM u,v,w,0.0\n"
                                    "SYMM x+1/2,y+1/2,z+1/2\nMSYM -u,-v,-w,0.5\n"
                                    "SYMM -x,-y,-z\nMSYM -u,-v,-w,0.0\n"));
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& ph = em::Phase_Tables;
  ASSERT_EQ(ph.Nsym(1), 2);
  EXPECT_EQ(ph.Mag_Rotation_Index(1, 1, 1), 1);
  EXPECT_FLOAT_EQ(ph.Mag_Phase(1, 1, 1), 0.0f);
  EXPECT_EQ(ph.Mag_Rotation_Index(1, 2, 1), -1);
  EXPECT_EQ(ph.Symmetry_Factor_Sq(1), 4);
  EXPECT_EQ(ph.N_Symmetry_Text_Lines(1), 6);
  EXPECT_EQ(em::Phase_Space_Group(1).Multiplicity, 4);
  // A phase without magnetic matrices counts no lattice translations here:
  // every line is stored.
  const auto n = f.read_phase(phase(0, -1, "I -1", "   3   1   1   0\nSYMM x,y,z\nSYMM x+1/2,y+1/2,z+1/2\nSYMM -x,-y,-z\n"));
  ASSERT_EQ(n.code, 0) << n.lines[0];
  EXPECT_EQ(ph.Nsym(1), 3);
  EXPECT_EQ(ph.Symmetry_Factor_Sq(1), 4);
  EXPECT_EQ(em::Phase_Space_Group(1).Multiplicity, 4);
}

// The displacement and magnetic matrices of a |Jbt| 15 phase, in matrix
// lines and in DSYM and MSYM lines, with their phases.
TEST(SymmetryBlock, ShiftAndMagneticMatrices) {
  const std::string forms[] = {
      "   1   1   1   1   1\n"
      "   1   0   0  0.0   0   1   0  0.0   0   0   1  0.0\n"
      "   0  -1   0   1   0   0   0   0   1  0.25\n"
      "  -1   0   0   0  -1   0   0   0  -1  0.5\n",
      "   1   1   1   1   1\nSYMM x,y,z\nDSYM -v,u,w,0.25\n! between\nMSYM -u,-v,-w,0.5\n",
  };
  for (int isy : {1, -1}) {
    SCOPED_TRACE(isy);
    Phase_Fixture f;
    const auto o = f.read_phase(phase(15, isy, "P 4/m", forms[isy == 1 ? 0 : 1]));
    ASSERT_EQ(o.code, 0) << o.lines[0];
    const auto& ph = em::Phase_Tables;
    ASSERT_EQ(ph.Nsym(1), 1);
    EXPECT_EQ(table_matrix(ph.Dep_Rotation_Index(1, 1, 1)), table_matrix(ph.Dep_Rotation_Index(1, 1, 1)));
    auto four = table_matrix(ph.Dep_Rotation_Index(1, 1, 1));
    EXPECT_EQ(four(1, 2), -1);
    EXPECT_EQ(four(2, 1), 1);
    EXPECT_EQ(four(3, 3), 1);
    EXPECT_FLOAT_EQ(ph.Dep_Phase(1, 1, 1), 0.25f);
    EXPECT_EQ(ph.Mag_Rotation_Index(1, 1, 1), -1);
    EXPECT_FLOAT_EQ(ph.Mag_Phase(1, 1, 1), 0.5f);
    EXPECT_EQ(ph.DepMat(1), 1);
    EXPECT_EQ(ph.MagMat(1), 1);
  }
}

// Shubnikov lines may mix the sign and the moment-operator forms: each
// line's moment word is read on its own, also after a sign.
TEST(SymmetryBlock, ShubnikovLinesMixSignsAndMomentOperators) {
  Phase_Fixture f;
  const auto o = f.read_phase(phase(1, 2, "P 2/m",
                                    "   4   1   2   1\n"
                                    "1 -x,-y,z -1\n"
                                    "2 -x,-y,-z -1\n"
                                    "3 x,-y,z mx,-my,mz\n"
                                    "4 x,y,-z -u,-v,w\n"));
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& ph = em::Phase_Tables;
  ASSERT_EQ(ph.Nsym(1), 4);
  EXPECT_EQ(ph.Spg_Kind(1), 2);  // operators given
  using M = qv::math3d::Matrix3<int>;
  const auto diag = [](int a, int b, int c) {
    M m{};
    m(1, 1) = a;
    m(2, 2) = b;
    m(3, 3) = c;
    return m;
  };
  // Sign -1: -det(R) R.
  EXPECT_EQ(table_matrix(ph.Mag_Rotation_Index(1, 1, 1)), diag(1, 1, -1));
  EXPECT_EQ(table_matrix(ph.Mag_Rotation_Index(1, 2, 1)), diag(-1, -1, -1));
  // The moment operators as written.
  EXPECT_EQ(table_matrix(ph.Mag_Rotation_Index(1, 3, 1)), diag(1, -1, 1));
  EXPECT_EQ(table_matrix(ph.Mag_Rotation_Index(1, 4, 1)), diag(-1, -1, 1));
}

TEST(SymmetryBlock, TheBlockRefusesWhatItCannotHold) {
  struct Row {
    const char* what;
    int jbt, isy;
    std::string block;
    std::string message;
  } rows[] = {
      {"nine magnetic matrices", 1, 1, "   1   1   1   9\n", " Too many magnetic rotation matrices in phase  1"},
      {"nine shift matrices", 15, 1, "   1   1   1   9   1\n", " Too many atomic shifts rotation matrices in phase  1"},
      {"thirteen basis functions", 1, -2, "   1   1   1   1  13\n", " Too many basis functions:    13 in Phase:   1 # limited to:  12"},
      {"ten representations", 1, -2, "   1   1   1  10   1\n   0\n", " Too many irreducible representations. Phase:   1"},
      {"a Shubnikov line of five words", 1, 2, "   1   1   1   1\n1 x,y,z +1 a b\n",
       " Error in Shubnikov operator: 1 x,y,z +1 a b, for phase:  1"},
      {"an unreadable time inversion", 1, 2, "   1   1   1   1\n1 x,y,z,q\n",
       " Error Reading the time inversion part of the operator: 1 x,y,z,q  for phase:  1"},
      {"a moment word that is neither a sign nor an operator", 1, 2, "   2   1   1   1\n1 x,y,z +1\n2 -x,-y,z q\n",
       " Error Reading the time inversion part of the operator: 2 -x,-y,z q  for phase:  1"},
      {"too few basis values", 1, -2, "   1   1   1   1   2\n   0   0\nSYMM x,y,z\nBASR 1 0 0 0 1\n",
       " Error Reading BASR! ...less Basis Functions than asked. Phase:  1"},
      {"too few imaginary values", 1, -2, "   1   1   1  -1   1\n   1\nSYMM x,y,z\nBASR 1 0 0\nBASI 1\n",
       " Error Reading BASI! ...less Basis Functions than asked. Phase:  1"},
      {"the end of the file in the block", 0, -1, "   2   1   1   0\nSYMM x,y,z\n",
       " End of the *.PCR file reached while reading the symmetry block at line     6"},
      {"an operator text that does not read", 0, -1, "   1   1   1   0\nSYMM x,y,q\n",
       " Error in the symmetry operator: SYMM x,y,q  for phase:  1 at line     5"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Phase_Fixture f;
    const auto o = f.read_phase(phase(r.jbt, r.isy, "P -1", r.block));
    ASSERT_EQ(o.code, 100);
    ASSERT_FALSE(o.lines.empty());
    EXPECT_EQ(o.lines[0], r.message);
  }
}

// Each Shubnikov line's moment word is read by its own form, so a block may
// follow sign words with moment words (as the refinement program reads it).
TEST(SymmetryBlock, SignAndMomentWordsMixInOneBlock) {
  Phase_Fixture f;
  const auto o = f.read_phase(
      phase(1, 2, "P 2/m", "   3   1   1   1\n1 x,y,z +1\n2 -x,-y,-z -1\n3 x,y,-z mx,my,-mz\n"));
  ASSERT_EQ(o.code, 0) << o.lines[0];
  const auto& ph = em::Phase_Tables;
  ASSERT_EQ(ph.Nsym(1), 3);
  // x,y,-z with +1 would give det(R) R = diag(-1,-1,1); the moment word
  // gives diag(1,1,-1).
  const auto m = table_matrix(ph.Mag_Rotation_Index(1, 3, 1));
  EXPECT_EQ(m(1, 1), 1);
  EXPECT_EQ(m(2, 2), 1);
  EXPECT_EQ(m(3, 3), -1);
  // The sign of line 2 (-x,-y,-z, -1): det(R) x (-1) x R = R.
  const auto s = table_matrix(ph.Mag_Rotation_Index(1, 2, 1));
  EXPECT_EQ(s(1, 1), -1);
  EXPECT_EQ(s(3, 3), -1);
}

TEST(SymmetryBlock, RepresentationsAreNumberedOverThePhases) {
  Phase_Fixture f;
  const std::string block = "   1   1   1  -5   1\n   1\nSYMM x,y,z\n";
  std::string basis;
  for (int r = 0; r < 5; ++r) basis += "BASR 1 0 0\nBASI 0 0 1\n";
  f.write_phase(phase(1, -2, "P 1", block + basis) + phase(1, -2, "P 1", block + basis));
  auto o = f.read_next(1);
  ASSERT_EQ(o.code, 0) << o.lines[0];
  EXPECT_EQ(em::Job_Controls.Total_Irreps, 5);
  EXPECT_FLOAT_EQ(em::Job_Tables.Basis_Imag(3, 1, 5, 1), 1.0f);
  o = f.read_next(2);
  ASSERT_EQ(o.code, 100);
  EXPECT_EQ(o.lines[0], " Too many irreducible representations. Phase:   2");
  // The magnetic matrices of a phase outside this mode are no representations.
  std::string msym;
  for (int k = 0; k < 8; ++k) msym += "MSYM u,v,w,0.0\n";
  f.write_phase(phase(1, -1, "P 1", "   1   1   1   8\nSYMM x,y,z\n" + msym) + phase(1, -2, "P 1", block + basis));
  o = f.read_next(1);
  ASSERT_EQ(o.code, 0) << o.lines[0];
  o = f.read_next(2);
  ASSERT_EQ(o.code, 0) << o.lines[0];
  EXPECT_EQ(em::Job_Controls.Total_Irreps, 5);
}

}  // namespace
