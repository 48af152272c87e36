/*
 * Reads keyword texts with Read_CFL_Structure and checks the cell, space group, atoms and job
 * information that come out. The helper read gathers the four results in one Phase and leaves the
 * outcome in the shared error state, which each test inspects right after the read. Groups are
 * compared as sets of integer keys, so neither the order of the operators nor whole lattice
 * translations matter. Expected values come partly from the reference data of the test support,
 * looked up by key, and partly from relations written out in the tests.
 */
#include "library/structure_files/cfl_structure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"

using namespace qv;
using structure_files::Structure_Files_Error_State;

namespace {

// The text comes from the latest read, so it has to be looked at before the next one.
std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

// Keeps the results of one read together. After a failed read it holds whatever was filled before
// the failure.
struct Phase {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  structure_files::Job_Description_Type job;
};

// Leaving out the phase number reads the text without choosing a phase. Nothing is cleared here:
// the tests rely on the reader dropping an earlier error itself, as when phase 20 is read without
// error right after four refused phase numbers.
Phase read(const std::string& text, std::optional<int> phase = std::nullopt) {
  const std::vector<std::string> lines = sf_test::lines_of(text);
  Phase p;
  structure_files::Read_CFL_Structure(lines, static_cast<int>(lines.size()), p.cell, p.group, p.atoms, std::nullopt,
                                      phase, &p.job);
  return p;
}

// An operator as its rotation row by row and its translation in 24ths, 0..23.
using Op_Key = std::array<int, 12>;
// Two operators that differ by a lattice translation get the same key. The rotation fills entries
// 0 to 8 row by row, the translation entries 9 to 11.
Op_Key key_of(const math3d::Matrix3<int>& r, const math3d::Vector3<float>& t) {
  Op_Key k{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) k[static_cast<std::size_t>(3 * i + j)] = r(i + 1, j + 1);
    // Rounding to whole 24ths takes away the float error: 1/3 held as 0.3333333 becomes 8.
    const int t24 = static_cast<int>(std::lround(24.0 * t[static_cast<std::size_t>(i)]));
    // The remainder keeps the sign in C++, so 24 is added before the second one: -1/2 gives -12,
    // then 12, the same as +1/2, and a full 1 gives 0.
    k[static_cast<std::size_t>(9 + i)] = ((t24 % 24) + 24) % 24;
  }
  return k;
}

// Stops at the shorter of Multiplicity and the operator array. Repeated operators fall together in
// the set, so a group that lists one twice ends up smaller than its multiplicity and fails the
// comparison.
std::set<Op_Key> op_set(const symmetry::SpaceGroup_Type& g) {
  std::set<Op_Key> s;
  for (int i = 0; i < g.Multiplicity && i < static_cast<int>(g.Ops.size()); ++i)
    s.insert(key_of(g.Ops[static_cast<std::size_t>(i)].Rotation, g.Ops[static_cast<std::size_t>(i)].Translation));
  return s;
}

// Ends with a line break, so that further lines can be appended directly.
const std::string fm3m_cell = "cell 5.64 5.64 5.64 90 90 90\n";

}  // namespace

TEST(CflStructure, SpgrPhaseMatchesTheReferenceGroupAndSites) {
  const auto ref = sf_test::reference();
  const std::vector<double> group = sf_test::numbers(ref.find("group")->second);
  // The two numbers are the group number and its multiplicity; both are used as divisor or
  // expected value below.
  ASSERT_EQ(group.size(), 2u);
  const Phase p = read("title rock salt\n" + fm3m_cell +
                       "SPGR F m -3 m\n"
                       "atom Na Na 0 0 0 0.5 0\n"
                       "atom Cl Cl 0.25 0.25 0.25 0.5\n"
                       "atom X1 O 0.5 0.5 0.5 0.5 1.0\n");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(p.group.Number, static_cast<int>(group[0]));
  EXPECT_EQ(p.group.Multiplicity, static_cast<int>(group[1]));
  ASSERT_EQ(p.atoms.N_Atoms, 3);
  // The reference lists sites for Na and Cl only, in the order of the atom lines; column 0 is x
  // and column 3 the multiplicity. X1 is checked separately.
  const auto sites = ref.equal_range("site");
  std::vector<std::vector<double>> rows;
  for (auto it = sites.first; it != sites.second; ++it) rows.push_back(sf_test::numbers(it->second));
  ASSERT_EQ(rows.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const atoms::Atom_Site_Type& a = p.atoms.Atoms[static_cast<std::size_t>(k)];
    const auto& row = rows[static_cast<std::size_t>(k)];
    // The numbers after the coordinates are Biso and occupancy. Na gives its occupancy as 0 and Cl
    // leaves it out, and both get the site multiplicity over the group's instead.
    EXPECT_FLOAT_EQ(a.X[0], static_cast<float>(row[0]));
    EXPECT_EQ(a.Mult, static_cast<int>(row[3])) << a.Label.trimmed();
    EXPECT_NEAR(a.Occ, row[3] / group[1], 1e-7) << a.Label.trimmed();  // 4/192 = 0.0208333, 8/192
  }
  // An occupancy other than zero is kept as given, even on a special position where the
  // multiplicity is 4.
  EXPECT_FLOAT_EQ(p.atoms.Atoms[2].Occ, 1.0f);
  EXPECT_EQ(p.atoms.Atoms[2].Mult, 4);

  // The reference operators, as a set modulo lattice translations.
  std::set<Op_Key> want;
  const auto ops = ref.equal_range("op");
  for (auto it = ops.first; it != ops.second; ++it) {
    math3d::Matrix3<int> r;
    math3d::Vector3<float> t{};
    symmetry::Read_SymOp_String(it->second, 1, r, &t);
    // Operator texts report through the symmetry library's own error state, not the one message()
    // reads.
    ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << it->second;
    want.insert(key_of(r, t));
  }
  // Makes sure no two reference operators share a key; otherwise the set comparison would prove
  // less than it seems to.
  ASSERT_EQ(want.size(), static_cast<std::size_t>(group[1]));
  EXPECT_EQ(op_set(p.group), want);

  // Generators, centring included, build the same set; symm lines beside gen
  // lines are not used (alone these two would make a group of order 2).
  const Phase g = read(fm3m_cell +
                       "gen -x,-y,z\ngen -x,y,-z\ngen z,x,y\ngen y,x,-z\ngen -x,-y,-z\n"
                       "gen x,y+1/2,z+1/2\ngen x+1/2,y,z+1/2\n"
                       "symm x,y,z\nsymm -x,-y,-z\n"
                       "atom Na Na 0 0 0\n");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  // The first five generators give 48 rotations, and the two centring translations combine into
  // four, so the group closes at 48 x 4 = 192 operators.
  EXPECT_EQ(op_set(g.group), want);
  EXPECT_EQ(g.atoms.Atoms[0].Mult, 4);
  EXPECT_NEAR(g.atoms.Atoms[0].Occ, 4.0 / 192.0, 1e-7);
}

TEST(CflStructure, OperatorLinesAloneGiveAGroupWithoutError) {
  // Without ATOM lines the phase is read with no message left behind.
  const Phase gen = read(fm3m_cell + "gen -x,-y,-z\n");
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  // The inversion applied twice is the identity, so one generator makes a group of two.
  EXPECT_EQ(gen.group.Multiplicity, 2);
  EXPECT_EQ(gen.atoms.N_Atoms, 0);
  const Phase symm = read(fm3m_cell + "symm x,y,z\nsymm -x,-y,-z\natom O1 O 0.1 0.2 0.3\n");
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  // The symm lines list the operators themselves, identity included: two lines, two operators.
  EXPECT_EQ(symm.group.Multiplicity, 2);
  ASSERT_EQ(symm.atoms.N_Atoms, 1);
  EXPECT_EQ(symm.atoms.Atoms[0].Mult, 2);
}

TEST(CflStructure, GroupFailuresStopTheRead) {
  // An empty message stands for a text set elsewhere; then the test asks only that there is one.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {fm3m_cell + "atom O1 O 0 0 0\n", " Problems reading the Space Group symbol/number"},
      {"atom O1 O 0 0 0\nspgr P 1\n", " Bad Cell Parameters..."},
      {fm3m_cell + "gen x,y\natom O1 O 0 0 0\n", ""},  // Set_SpaceGroup's own message
      {fm3m_cell + "spgr P 21/q\natom O1 O 0 0 0\n", ""},
  };
  for (const auto& c : cases) {
    const Phase p = read(c.text);
    ASSERT_TRUE(Structure_Files_Error_State.flag) << c.text;
    if (!c.message.empty()) {
      EXPECT_EQ(message(), c.message) << c.text;
    } else {
      EXPECT_FALSE(message().empty());
    }
    // The atom lines in these texts are valid, so an empty list shows that the read stopped before
    // reaching them.
    EXPECT_EQ(p.atoms.N_Atoms, 0) << c.text;
    EXPECT_TRUE(p.atoms.Atoms.empty()) << c.text;
  }
  std::string many = fm3m_cell;
  // The limit is on lines, not on distinct operators: 193 copies of the inversion would make a
  // group of only two.
  for (int i = 0; i < 193; ++i) many += "gen -x,-y,-z\n";
  read(many);
  EXPECT_EQ(message(), " Too many gen lines: 193, at most 192");
}

TEST(CflStructure, AnisotropicValuesBecomeBeta) {
  const auto ref = sf_test::reference();
  const std::vector<double> c = sf_test::numbers(ref.find("cell")->second);
  const std::vector<double> u = sf_test::numbers(ref.find("u_cif")->second);
  const std::vector<double> beta = sf_test::numbers(ref.find("beta")->second);
  ASSERT_EQ(beta.size(), 6u);
  std::string text = "cell";
  // std::to_string prints six decimals, which also fixes the place of the deviation added below:
  // (2) on the last value means 0.000002.
  for (double v : c) text += " " + std::to_string(v);
  text += "\nspgr P 1\natom O1 O 0.1 0.2 0.3 0 1\nU_IJ";
  for (double v : u) text += " " + std::to_string(v);
  text += "(2)\natom O2 O 0.3 0.2 0.1\nb_ij 1.0 2.0 3.0 0.5 0.25 0.125\n";
  const Phase p = read(text);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(p.atoms.N_Atoms, 2);
  const atoms::Atom_Site_Type& a = p.atoms.Atoms[0];
  // Whatever form the line used, U_ij or b_ij, the atom ends up with type beta and converted
  // values.
  EXPECT_EQ(a.U_Type.view(), "beta");
  EXPECT_EQ(a.Thermal_Type.view(), "aniso");
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.U[static_cast<std::size_t>(k)], beta[static_cast<std::size_t>(k)],
                                          1e-6 * std::fabs(beta[static_cast<std::size_t>(k)]))
      << k;
  EXPECT_FLOAT_EQ(a.U_Sigma[5], 0.000002f);  // the deviation of U_23 as read

  const atoms::Atom_Site_Type& b = p.atoms.Atoms[1];
  const auto& r = p.cell.Recip_Lengths;
  const float bij[6] = {1.0f, 2.0f, 3.0f, 0.5f, 0.25f, 0.125f};
  // Index pairs for the storage order 11, 22, 33, 12, 13, 23.
  const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  EXPECT_EQ(b.U_Type.view(), "beta");
  for (int k = 0; k < 6; ++k) {
    // beta_ij = B_ij a*_i a*_j / 4. For k = 3 the pair is (0, 1) and the value 0.5, so 0.125 a* b*
    // is expected. All six values are positive, which keeps the relative tolerance below positive
    // too.
    const double want = 0.25 * bij[k] * r[static_cast<std::size_t>(ij[k][0])] * r[static_cast<std::size_t>(ij[k][1])];
    EXPECT_NEAR(b.U[static_cast<std::size_t>(k)], want, 1e-6 * want) << k;
  }
}

TEST(CflStructure, PhasesRunFromPhaseLineToPhaseLine) {
  const std::string two =
      "title ahead of the phases\n"
      "phase_1 Si\ncell 5.43 5.43 5.43 90 90 90\nspgr F d -3 m\natom Si Si 0.125 0.125 0.125\n"
      "Phase_2 NaCl\n" + fm3m_cell + "spgr F m -3 m\natom Na Na 0 0 0\natom Cl Cl 0.5 0.5 0.5\n";
  const Phase p1 = read(two, 1);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(p1.group.Number, 227);
  EXPECT_EQ(p1.atoms.N_Atoms, 1);
  // Phase 1 ends at phase 2's line, included; the title is in no phase.
  EXPECT_EQ(p1.job.Phase_Count, 2);
  // The closing phase_ line is read for its name, so the job knows both phases although only the
  // first one's structure was read.
  EXPECT_EQ(p1.job.Phase_Name[1].trimmed(), " NaCl");
  EXPECT_EQ(p1.job.Title.trimmed(), " General Job: Talvex");
  const Phase p2 = read(two, 2);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(p2.group.Number, 225);
  EXPECT_EQ(p2.atoms.N_Atoms, 2);

  // Without phase_ lines phase 2 is the last line alone.
  const Phase none = read(fm3m_cell + "spgr F m -3 m\natom Na Na 0 0 0\n", 2);
  // That last line is the atom line, so the range holds no cell and the read fails on the cell
  // first.
  EXPECT_EQ(message(), " Bad Cell Parameters...");

  // Phase numbers the table cannot address.
  for (int bad : {0, -3, 21, 1000}) {
    read(two, bad);
    EXPECT_EQ(message(), " Phase number " + std::to_string(bad) + " is outside 1 to 20") << bad;
  }
  // 25 phases: phase 20 ends at the 21st phase_ line; the later ones cannot be asked for.
  std::string many;
  // The cell length a is 3 + k, so it identifies the phase that was read: 23 for phase 20.
  for (int k = 1; k <= 25; ++k)
    many += "phase_" + std::to_string(k) + "\ncell " + std::to_string(3 + k) + " 4 4 90 90 90\nspgr P 1\n";
  const Phase p20 = read(many, 20);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(p20.cell.Lengths[0], 23.0f);
  // The job sees the phase_ line of phase 20 and the one that closes it, not all 25.
  EXPECT_EQ(p20.job.Phase_Count, 2);
}

TEST(CflStructure, FailingAtomLinesAreReportedWithTheirLine) {
  const Phase p = read(fm3m_cell + "spgr F m -3 m\natom Na Na 0 0 0\n  atom Cl Cl 0.5 0.5\n   atom K1 K 0.25 0.25 0.25\n");
  ASSERT_TRUE(Structure_Files_Error_State.flag);
  EXPECT_EQ(message(), "Error reading Coordinates of atom:Cl at line 4");
  ASSERT_EQ(p.atoms.N_Atoms, 2);  // the indented atoms are read
  // The failing atom leaves no gap: reading goes on and K1 takes the second place, with the flag
  // still raised.
  EXPECT_EQ(p.atoms.Atoms[1].Label.trimmed(), "K1");
}
