// Magnetic CIF files composed by gemmi from spglib's groups (120 groups, the
// three generations of keys, rows in random order, centring loops): the
// reader gives spglib's operators and type, the file's cell, propagation
// vectors, irreps, atoms and moments, and multiplicities equal to an exact
// orbit count. Every fixture then goes through the writer and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/magnetic/tests/spglib_groups.h"
#include "library/magnetic_structures/magnetic_cif.h"
#include "library/magnetic_structures/tests/mcif_support.h"
#include "library/spacegroups/symop_text.h"

using namespace qv;

namespace {

// One "atom" row of expected.txt. A row with "none" in place of the three components leaves moment
// false and m unused, so a written-out 0 0 0 is a different expectation from no moment.
struct Expected_Atom {
  std::string label, species;
  int mult = 0;
  float occ = 0;
  bool moment = false;
  math3d::Vector3<float> m{};
};

// One record of expected.txt. The twelve cell numbers are lengths (0-2), angles (3-5), standard
// deviations of the lengths (6-8) and of the angles (9-11), the layout expect_records indexes by.
struct Fixture {
  std::string file;
  int uni = 0, type = 0, mult = 0, irreps = 0;
  float cell[12] = {};
  std::vector<std::pair<std::string, math3d::Vector3<float>>> kvecs;
  std::vector<Expected_Atom> atoms;
};

// Parses expected.txt by the keyword that opens each line. A "fixture" line starts a record and
// the others fill v.back(), so it has to come before them. A file that cannot be opened is a
// non-fatal failure and yields an empty list.
std::vector<Fixture> fixtures() {
  std::vector<Fixture> v;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/mcif/expected.txt");
  EXPECT_TRUE(in);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string w;
    s >> w;
    if (w == "fixture") {
      v.emplace_back();
      s >> v.back().file >> v.back().uni >> v.back().type >> v.back().mult;
    } else if (w == "cell") {
      for (float& x : v.back().cell) s >> x;
    } else if (w == "irreps") {
      s >> v.back().irreps;
    } else if (w == "kvec") {
      std::pair<std::string, math3d::Vector3<float>> k;
      s >> k.first >> k.second[0] >> k.second[1] >> k.second[2];
      v.back().kvecs.push_back(k);
    } else if (w == "atom") {
      Expected_Atom a;
      std::string m;
      // The fifth item is read as text because it is either "none" or the first moment component;
      // only in the second case do two more numbers follow.
      s >> a.label >> a.mult >> a.occ >> a.species >> m;
      if (m != "none") {
        a.moment = true;
        a.m[0] = std::stof(m);
        s >> a.m[1] >> a.m[2];
      }
      v.back().atoms.push_back(a);
    }
  }
  return v;
}

// uni counts from 1, so uni 1 is entry 0 of the database list.
const spglib_groups::Group& reference(int uni) {
  const auto& all = spglib_groups::all(std::string(QV_SOURCE_DIR) + "/library/magnetic/tests/data/database_reference.txt");
  return all.at(static_cast<std::size_t>(uni - 1));
}

// What the fixture says, against the records; `tol` the precision of the
// values compared (the writer prints the cell and the moments rounded).
void expect_records(const Fixture& f, const cell::Cell_Type& cell, const magnetic::Magnetic_Space_Group_Type& g,
                    const atoms::Magnetic_Atom_List_Type& atoms, float tol, bool with_sigmas, const std::string& where) {
  EXPECT_TRUE(spglib_groups::Same_Operators(g, reference(f.uni))) << where;
  EXPECT_EQ(g.Group_Type, f.type) << where;
  EXPECT_EQ(g.Multiplicity, f.mult) << where;
  EXPECT_TRUE(g.Magnetic_Cell) << where;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(cell.Lengths[static_cast<std::size_t>(k)], f.cell[k], tol) << where;
    EXPECT_NEAR(cell.Angles[static_cast<std::size_t>(k)], f.cell[3 + k], tol) << where;
    // The deviations are checked only against the composed file; the round trip passes false and
    // leaves them out.
    if (with_sigmas) {
      EXPECT_NEAR(cell.Length_Std[static_cast<std::size_t>(k)], f.cell[6 + k], 1e-6f) << where;
      EXPECT_NEAR(cell.Angle_Std[static_cast<std::size_t>(k)], f.cell[9 + k], 1e-6f) << where;
    }
  }
  // The counts are asserted before the loops index by them. A fatal assertion here leaves only
  // this helper, and the calling test goes on.
  ASSERT_EQ(g.Propagation_Vector_Count, static_cast<int>(f.kvecs.size())) << where;
  for (std::size_t k = 0; k < f.kvecs.size(); ++k) {
    EXPECT_EQ(g.Propagation_Vector_Label[k].trimmed(), f.kvecs[k].first) << where;
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(g.Propagation_Vectors[k][c], f.kvecs[k].second[c], 1e-6f) << where;
  }
  ASSERT_EQ(atoms.N_Atoms, static_cast<int>(f.atoms.size())) << where;
  for (std::size_t i = 0; i < f.atoms.size(); ++i) {
    const auto& a = atoms.Atoms[i];
    const auto& e = f.atoms[i];
    EXPECT_EQ(a.Label.trimmed(), e.label) << where;
    EXPECT_EQ(a.Mult, e.mult) << where << " " << e.label;
    EXPECT_NEAR(a.Occ, e.occ, 1e-5f) << where << " " << e.label;
    EXPECT_EQ(a.Species.trimmed(), e.species) << where << " " << e.label;
    // Moment acts as a marker here, not a size: the reader tests expect 99 for an atom with moment
    // 1.5 and 0 for one without a moment row. The components themselves are in Rk[0].
    EXPECT_EQ(a.Moment >= 0.01f, e.moment) << where << " " << e.label;
    if (e.moment) {
      for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(a.Rk[0][c], e.m[c], tol) << where << " " << e.label;
    }
  }
}

}  // namespace

TEST(MagneticCifFixtures, ReadAsComposed) {
  const auto all = fixtures();
  ASSERT_EQ(all.size(), 120u);
  std::map<int, int> types;
  for (const Fixture& f : all) {
    cell::Cell_Type cell;
    magnetic::Magnetic_Space_Group_Type g;
    atoms::Magnetic_Atom_List_Type atoms;
    magnetic_structures::Load_Magnetic_CIF(std::string(QV_TEST_DATA_DIR) + "/mcif/" + f.file, cell, g, atoms);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << f.file << magnetic::Magnetic_Error_State.message.trimmed();
    expect_records(f, cell, g, atoms, 1e-5f, true, f.file);
    EXPECT_EQ(g.Irrep_Count, f.irreps) << f.file;
    // The setting, the BNS and OG numbers and the parent are checked only in this test; the round
    // trip does not compare them.
    EXPECT_TRUE(g.Standard_Setting) << f.file;
    EXPECT_EQ(g.BNS_Number.trimmed(), reference(f.uni).bns) << f.file;
    EXPECT_EQ(g.OG_Number.trimmed(), reference(f.uni).og) << f.file;
    EXPECT_EQ(g.Parent_Number, reference(f.uni).parent) << f.file;
    ++types[f.type];
  }
  // Four distinct types must occur, so a fixture set that lost one of them fails even when every
  // file reads well.
  EXPECT_EQ(types.size(), 4u);
}

TEST(MagneticCifFixtures, WrittenAndReadBack) {
  for (const Fixture& f : fixtures()) {
    cell::Cell_Type cell;
    magnetic::Magnetic_Space_Group_Type g;
    atoms::Magnetic_Atom_List_Type atoms;
    magnetic_structures::Load_Magnetic_CIF(std::string(QV_TEST_DATA_DIR) + "/mcif/" + f.file, cell, g, atoms);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << f.file;
    const std::string text =
        mcif_support::unit_text(61, [&] { magnetic_structures::Write_Magnetic_CIF(61, cell, g, atoms); });
    // Fresh records for the second load, so that nothing left from the first can pass for a value
    // read back.
    cell::Cell_Type cell2;
    magnetic::Magnetic_Space_Group_Type g2;
    atoms::Magnetic_Atom_List_Type atoms2;
    magnetic_structures::Load_Magnetic_CIF_Lines(mcif_support::lines_of(text), f.file, cell2, g2, atoms2);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << f.file << magnetic::Magnetic_Error_State.message.trimmed();
    expect_records(f, cell2, g2, atoms2, 1e-4f, false, f.file + " written");
    EXPECT_EQ(g2.Irrep_Count, g.Irrep_Count) << f.file;
    // Positions, displacements and Wyckoff letters are not in expected.txt, so they are held
    // against the first load, within the rounding of the written text.
    for (int i = 0; i < atoms.N_Atoms; ++i) {
      const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
      const auto& b = atoms2.Atoms[static_cast<std::size_t>(i)];
      for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(a.X[c], b.X[c], 1e-4f) << f.file;
      EXPECT_NEAR(a.Biso, b.Biso, 0.01f) << f.file;
      EXPECT_EQ(a.Wyckoff.view(), b.Wyckoff.view()) << f.file;
    }
  }
}

// Every group of spglib's database as a magnetic CIF text, its rows in
// random order, centred groups through a centring loop (one operator row
// per coset of the pure translations, the translations with their time
// reversal in the centring loop): the reader gives spglib's set and type.
TEST(MagneticCifFixtures, EveryDatabaseGroupThroughTheReader) {
  const auto& all = spglib_groups::all(std::string(QV_SOURCE_DIR) + "/library/magnetic/tests/data/database_reference.txt");
  ASSERT_EQ(all.size(), 1651u);
  int centred = 0;
  for (const auto& ref : all) {
    const std::array<int, 9> e{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<spglib_groups::Op> pure, reps;
    // Only the rotation is tested, so pure holds the identity, the lattice translations and those
    // combined with time reversal. A group containing time reversal on its own therefore has two
    // entries with zero translation.
    for (const auto& o : ref.ops)
      if (o.r == e) pure.push_back(o);
    std::set<spglib_groups::Op> seen;
    for (const auto& o : ref.ops) {
      // canon is the smallest member of the coset of o under the pure translations, so two
      // operators that differ by one of them get the same key.
      spglib_groups::Op canon = o;
      bool first = true;
      for (const auto& p : pure) {
        spglib_groups::Op c = o;
        // Translations are in twenty-fourths and wrap at a full cell: 18 + 12 = 30 becomes 6, that
        // is 3/4 + 1/2 = 1/4.
        for (std::size_t k = 0; k < 3; ++k) c.t[k] = (o.t[k] + p.t[k]) % 24;
        c.theta = o.theta * p.theta;
        if (first || c < canon) canon = c;
        first = false;
      }
      // The first operator met in each coset represents it, as it stands and not as canon. With 16
      // operators and 2 pure ones, 8 rows remain.
      if (seen.insert(canon).second) reps.push_back(o);
    }
    // pure holds at least the identity, so a size of 1 means no centring and the full operator
    // list is written.
    const bool with_centring = pure.size() > 1;
    std::vector<spglib_groups::Op> rows = with_centring ? reps : ref.ops;
    // Seeded by the group number: the row order differs between groups but repeats from run to
    // run, so a failure can be reproduced.
    std::mt19937 rnd(static_cast<unsigned>(ref.uni) * 7u);
    std::shuffle(rows.begin(), rows.end(), rnd);
    auto token = [](const spglib_groups::Op& o) {
      math3d::Matrix3<int> r;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) r(a + 1, b + 1) = o.r[static_cast<std::size_t>(3 * a + b)];
      runtime::Fixed_Text<80> t;
      symmetry::Write_SymOp_Triplet(r, {o.t[0] / 24.0f, o.t[1] / 24.0f, o.t[2] / 24.0f}, t);
      return std::string(t.trimmed()) + (o.theta < 0 ? ",-1" : ",+1");
    };
    std::string text = "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n";
    for (std::size_t i = 0; i < rows.size(); ++i) text += std::to_string(i + 1) + " " + token(rows[i]) + "\n";
    if (with_centring) {
      ++centred;
      // Brings the identity to the first row and leaves the order of the rest open. Theta is
      // tested too, because time reversal alone also has a zero translation.
      std::sort(pure.begin(), pure.end(), [](const auto& a, const auto& b) {
        return (a.t == std::array<int, 3>{} && a.theta == 1) > (b.t == std::array<int, 3>{} && b.theta == 1);
      });
      text += "\nloop_\n_space_group_symop_magn_centering.id\n_space_group_symop_magn_centering.xyz\n";
      for (std::size_t i = 0; i < pure.size(); ++i) text += std::to_string(i + 1) + " " + token(pure[i]) + "\n";
    }
    cell::Cell_Type cell;
    magnetic::Magnetic_Space_Group_Type g;
    atoms::Magnetic_Atom_List_Type atoms;
    // The BNS label stands in for the file name. The text carries no cell and no atoms, so only
    // the symmetry is under test.
    magnetic_structures::Load_Magnetic_CIF_Lines(mcif_support::lines_of(text), ref.bns, cell, g, atoms);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << ref.bns << magnetic::Magnetic_Error_State.message.trimmed();
    EXPECT_TRUE(spglib_groups::Same_Operators(g, ref));
    EXPECT_EQ(g.Group_Type, ref.type) << ref.bns;
  }
  // Makes sure the centring branch was really taken for a large share of the groups, and not
  // skipped by a wrong test on pure.
  EXPECT_GT(centred, 500);
}
