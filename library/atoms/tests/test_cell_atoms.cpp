/*
 * Checks how atoms are spread over the cell by the operators of a space group, as plain lists, as
 * orbits and as cell atom sets of fixed capacity, and how found peaks are merged with known atoms.
 * Groups are built from Hall symbols and applied to small lists; the tests then compare counts,
 * summed occupancies and numbered labels. A cell atom set must be allocated with room for all
 * images before it is built. Refusals are reported through the shared Atoms_Error_State, so it is
 * reset just before each call that should fail.
 */
#include "library/atoms/cell_atoms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using atoms::Atom_Site_List_Type;

namespace {

// Builds the group from its Hall symbol, selected by "HAL". A rejected symbol is reported with its
// text, but the test goes on with whatever group was left.
symmetry::SpaceGroup_Type from_hall(std::string_view hall) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << hall;
  return g;
}

Atom_Site_List_Type one_atom(const atoms::Vector3& x, const char* label = "Fe1", float occ = 1.0f) {
  Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(1, list);
  list.Atoms[0].Label = label;
  list.Atoms[0].Chem_Symbol = "Fe";
  list.Atoms[0].X = x;
  list.Atoms[0].Occ = occ;
  // An arbitrary mark: results that still show 7 kept the source record, and other values were set
  // by the call under test.
  list.Atoms[0].Mult = 7;
  return list;
}

cell::Cell_Type cubic(float a) {
  cell::Cell_Type c;
  cell::Set_Cell_Params({a, a, a}, {90, 90, 90}, c);
  return c;
}

}  // namespace

TEST(CellAtoms, ExpansionGivesTheTabulatedMultiplicities) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/wyckoff_cases.txt");
  ASSERT_TRUE(in);
  std::string line, last_hall;
  symmetry::SpaceGroup_Type sg;
  int n = 0;
  bool saw_code0 = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string hall, bar;
    // The Hall symbol contains blanks, so it is read up to the bar and its trailing padding
    // removed. The position, multiplicity and number of lattice points follow, separated by blanks
    // and bars.
    std::getline(s, hall, '|');
    hall.erase(hall.find_last_not_of(' ') + 1);
    atoms::Vector3 x;
    int mult = 0, n_ltr = 0;
    s >> x[0] >> x[1] >> x[2] >> bar >> mult >> bar >> n_ltr;
    // Building a group is repeated only when the symbol changes from one row to the next.
    if (hall != last_hall) {
      sg = from_hall(hall);
      last_hall = hall;
      if (sg.Centrosymmetry == 0) saw_code0 = true;
    }
    const Atom_Site_List_Type src = one_atom(x);
    Atom_Site_List_Type cellwide, primitive;
    // The last argument chooses the whole cell (true) or one lattice point's share (false), which
    // has n_ltr times fewer positions.
    atoms::Expand_Atoms_To_Cell(sg, src, cellwide, true);
    atoms::Expand_Atoms_To_Cell(sg, src, primitive, false);
    EXPECT_EQ(cellwide.N_Atoms, mult) << line;
    EXPECT_EQ(primitive.N_Atoms, mult / n_ltr) << line;
    // Occupancies add up to the operators used.
    float occ = 0;
    // Images that fall on one position add their occupancies. Starting from 1, the sum over the
    // distinct positions therefore equals the number of operators applied, whatever the site
    // symmetry.
    for (const auto& a : cellwide.Atoms) occ += a.Occ;
    EXPECT_NEAR(occ, static_cast<float>(sg.Multiplicity), 1e-3) << line;
    float occ_p = 0;
    for (const auto& a : primitive.Atoms) occ_p += a.Occ;
    EXPECT_NEAR(occ_p, static_cast<float>(sg.Multiplicity / n_ltr), 1e-3) << line;
    ++n;
  }
  // Guards against a case file that is cut short, which would otherwise pass.
  EXPECT_GT(n, 150);
  EXPECT_TRUE(saw_code0);
}

TEST(CellAtoms, ImagesAtTheCellFacesAreOnePosition) {
  const auto p1bar = from_hall("-P 1");
  Atom_Site_List_Type out;
  // The inverse of x = 0.000002 folds to 0.999998, at the opposite face. The two are 0.000004
  // apart across the boundary and must merge, giving 0.5 + 0.5 = 1.
  atoms::Expand_Atoms_To_Cell(p1bar, one_atom({0.000002f, 0, 0}, "Fe1", 0.5f), out, true);
  ASSERT_EQ(out.N_Atoms, 1);
  EXPECT_FLOAT_EQ(out.Atoms[0].Occ, 1.0f);
  EXPECT_EQ(out.Atoms[0].Label, "Fe1");
  EXPECT_EQ(out.Atoms[0].Mult, 7);  // the first image keeps the source record

  atoms::Atom_Orbit_List_Type orbits;
  atoms::Set_Atom_Orbits(p1bar, cubic(5), one_atom({0.000002f, 0, 0}), orbits);
  ASSERT_EQ(orbits.Orbits.size(), 1u);
  EXPECT_EQ(orbits.Orbits[0].N_Images, 1);

  // An origin atom of a group of four operators without centring.
  atoms::Expand_Atoms_To_Cell(from_hall("P 2 2"), one_atom({0, 0, 0}, "Ca1", 0.25f), out, true);
  ASSERT_EQ(out.N_Atoms, 1);
  // Four operators each add 0.25 to the single position.
  EXPECT_FLOAT_EQ(out.Atoms[0].Occ, 1.0f);
  EXPECT_EQ(out.Atoms[0].Label, "Ca1");

  // Images 2 on carry numbered labels and Mult 1.
  atoms::Expand_Atoms_To_Cell(from_hall("-P 2ybc"), one_atom({0.1f, 0.2f, 0.3f}), out, true);
  ASSERT_EQ(out.N_Atoms, 4);
  EXPECT_EQ(out.Atoms[1].Label, "Fe1_2");
  EXPECT_EQ(out.Atoms[3].Label, "Fe1_4");
  EXPECT_EQ(out.Atoms[3].Mult, 1);
  // The inverted images have negative coordinates until they are folded back into the cell.
  EXPECT_GE(out.Atoms[1].X[0], 0.0f);
}

TEST(CellAtoms, OrbitsAndCellAtomSets) {
  const auto fm3m = from_hall("-F 4 2 3");
  atoms::Atom_Orbit_List_Type orbits;
  // The coordinates are unequal and off every symmetry element, so all 48 x 4 = 192 images are
  // distinct.
  atoms::Set_Atom_Orbits(fm3m, cubic(5.64f), one_atom({0.0123f, 0.1234f, 0.2345f}, "Na1"), orbits);
  ASSERT_EQ(orbits.Orbits[0].N_Images, 192);
  EXPECT_EQ(orbits.Orbits[0].Labels[95], "Na1_96");
  EXPECT_EQ(orbits.Orbits[0].Labels[191], "Na1_192");
  EXPECT_EQ(orbits.Orbits[0].Chem_Symbol, "Fe");

  // The cell atom set: a centred group keeps one image per centring class
  // (the lattice letter's translations are the same position).
  Atom_Site_List_Type list = one_atom({0, 0, 0}, "Na1");
  atoms::Cell_Atom_Set_Type set;
  atoms::Allocate_Cell_Atom_Set(1, 192, 3.3f, set);
  // After allocation N_Atoms is the capacity, 1 atom x 192 operators; building replaces it with
  // the number of positions found.
  EXPECT_EQ(set.N_Atoms, 192);
  atoms::Build_Cell_Atom_Set(6, false, true, fm3m, list, set);
  EXPECT_EQ(set.N_Atoms, 1);
  EXPECT_EQ(set.Labels[0], "Na1_1");
  // The multiplicity is written back to the source list, replacing its mark of 7.
  EXPECT_EQ(list.Atoms[0].Mult, 1);

  const auto p21c = from_hall("-P 2ybc");
  list = one_atom({0.1f, 0.2f, 0.3f});
  // The set is built again without a new allocation. N_Atoms was 1 after the last build, so the
  // room available cannot be judged from it.
  atoms::Build_Cell_Atom_Set(6, false, true, p21c, list, set);
  EXPECT_EQ(set.N_Atoms, 4);
  EXPECT_EQ(list.Atoms[0].Mult, 4);
  EXPECT_EQ(set.Labels[3], "Fe1_4");

  // A set too small is refused, not overrun.
  atoms::Allocate_Cell_Atom_Set(1, 2, 1.0f, set);
  atoms::Reset_Atoms_Error();
  atoms::Build_Cell_Atom_Set(6, false, true, p21c, list, set);
  EXPECT_TRUE(atoms::Atoms_Error_State.flag);
  EXPECT_EQ(set.N_Atoms, 2);
}

TEST(CellAtoms, CellAtomSetAllocationAndConversions) {
  atoms::Cell_Atom_Set_Type set;
  atoms::Allocate_Cell_Atom_Set(4, 1, 3.3f, set);
  EXPECT_EQ(set.Neighbours.n1, 20);  // nint(0.74048 x 27)
  EXPECT_EQ(set.Neighbours.n2, 4);
  atoms::Allocate_Cell_Atom_Set(60, 1, 3.3f, set);  // grows: every extent follows
  EXPECT_EQ(set.Neighbours.n1, 60);
  EXPECT_EQ(set.Labels.size(), 60u);
  // The distance list holds a value for each pair of atoms, 60 x 60.
  EXPECT_EQ(set.Dist_List.size(), 3600u);

  Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(2, list);
  list.Atoms[0].Label = "Ca1_3";
  list.Atoms[1].Label = "O1_2";
  list.Atoms[1].Free_Var[9] = 4.5f;
  list.Atoms[1].Free_Var[12] = 8.0f;
  atoms::Atom_List_To_Cell_Atom_Set(list, set);
  EXPECT_EQ(set.N_Atoms, 2);
  Atom_Site_List_Type back;
  atoms::Allocate_Atom_List(2, back);
  // A mark in an entry that the set does not carry: the conversion back must leave it alone and
  // not clear it.
  back.Atoms[1].Free_Var[12] = 3.0f;
  atoms::Cell_Atom_Set_To_List(set, back);
  EXPECT_EQ(back.Atoms[0].Chem_Symbol, "Ca");
  // The symbol is taken from the first two characters of the label, and a digit in second place is
  // kept: "Ca1_3" gives "Ca", "O1_2" gives "O1".
  EXPECT_EQ(back.Atoms[1].Chem_Symbol, "O1");
  EXPECT_EQ(back.Atoms[1].Free_Var[9], 4.5f);
  EXPECT_EQ(back.Atoms[1].Free_Var[12], 3.0f);  // beyond the ten the set carries
  EXPECT_EQ(back.Atoms[1].Occ, 1.0f);

  Atom_Site_List_Type small;
  // One record for a set of two atoms: the call is refused before anything is written, so the
  // label stays blank.
  atoms::Allocate_Atom_List(1, small);
  atoms::Reset_Atoms_Error();
  atoms::Cell_Atom_Set_To_List(set, small);
  EXPECT_TRUE(atoms::Atoms_Error_State.flag);
  EXPECT_TRUE(small.Atoms[0].Label.is_blank());
}

TEST(CellAtoms, MergeWithPeaks) {
  const cell::Cell_Type c = cubic(10);
  const auto p1 = from_hall("P 1");
  Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(2, list);
  list.Atoms[0].Label = "Fe1";
  list.Atoms[0].X = {0.5f, 0.5f, 0.5f};
  list.Atoms[1].Label = "O1";
  list.Atoms[1].X = {0.001f, 0.3f, 0.3f};
  // Each peak is x, y, z and a height. With a 10 angstrom edge, a difference of 0.025 is 0.25
  // angstrom, so the first two peaks enclose the matching limit.
  const std::vector<std::array<float, 4>> peaks = {
      {0.5f, 0.5f, 0.53f, 10.0f},    // 0.3 angstrom from Fe1: no match
      {0.5f, 0.5f, 0.525f, 20.0f},   // 0.25 angstrom: a match
      {0.985f, 0.3f, 0.3f, 30.0f},   // 0.16 angstrom from O1 across the face
      {0.2f, 0.2f, 0.2f, 40.0f}};
  Atom_Site_List_Type out;
  atoms::Merge_Atoms_And_Peaks(c, list, 4, peaks, p1, out);
  ASSERT_EQ(out.N_Atoms, 4);
  EXPECT_EQ(out.Atoms[0].Label, "Fe1");
  // A matched atom gets the number of its peak, right-aligned in two characters, in place of its
  // chemical symbol.
  EXPECT_EQ(out.Atoms[0].Chem_Symbol, " 2");
  EXPECT_EQ(out.Atoms[1].Chem_Symbol, " 3");
  // Unmatched peaks follow the atoms and are numbered by their place in the merged list: peak 1
  // becomes the third entry, "Pk_3", with its height 10 as occupancy.
  EXPECT_EQ(out.Atoms[2].Label, "Pk_3");
  EXPECT_EQ(out.Atoms[2].Chem_Symbol, "**");
  EXPECT_EQ(out.Atoms[2].Occ, 10.0f);
  EXPECT_EQ(out.Atoms[3].Label, "Pk_4");
  EXPECT_EQ(out.Atoms[3].Mult, 1);

  Atom_Site_List_Type none;
  // The count of 2 limits how many of the four peaks are used.
  atoms::Merge_Atoms_And_Peaks(c, none, 2, peaks, p1, out);
  ASSERT_EQ(out.N_Atoms, 2);
  EXPECT_EQ(out.Atoms[0].Label, "Pk_1");
  EXPECT_EQ(out.Atoms[1].Label, "Pk_2");
}

TEST(CellAtoms, CountsBeyondTheArrayAreNotRead) {
  Atom_Site_List_Type list = one_atom({0.1f, 0.2f, 0.3f});
  list.N_Atoms = 50;
  Atom_Site_List_Type out;
  atoms::Expand_Atoms_To_Cell(from_hall("-P 1"), list, out, true);
  // The one atom held gives two images under inversion; the other 49 claimed do not exist and must
  // not be read.
  EXPECT_EQ(out.N_Atoms, 2);
  list.N_Atoms = -3;
  atoms::Expand_Atoms_To_Cell(from_hall("-P 1"), list, out, true);
  EXPECT_EQ(out.N_Atoms, 0);
  // Restores a valid count, without which the loop over the atoms would do nothing.
  list.N_Atoms = 1;
  list.Atoms[0].U = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  atoms::Calc_Atom_List_Ueq(cubic(4), list);
  EXPECT_NEAR(list.Atoms[0].U_Equiv, 0.01f, 1e-8);
}

TEST(CellAtoms, Listings) {
  Atom_Site_List_Type list = one_atom({0.1f, 0.2f, 0.3f});
  list.Atoms[0].Charge = 2.0f;
  atoms::Cell_Atom_Set_Type set;
  atoms::Atom_Orbit_List_Type orbits;
  const int unit = 81;
  const std::string out = runtime_test::Unit_Output(unit, [&] {
    // Four positions are exactly what this group makes from the general position, so the set is
    // filled to its capacity.
    atoms::Allocate_Cell_Atom_Set(1, 4, 3.0f, set);
    atoms::Build_Cell_Atom_Set(unit, true, false, from_hall("-P 2ybc"), list, set);
    atoms::Set_Atom_Orbits(from_hall("-P 1"), cubic(10), list, orbits, &unit);
  });
  EXPECT_NE(out.find("\n     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL \n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n => Equivalent positions of atom: Fe1  \n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n       Fe1_1     0.10000   0.20000   0.30000   M =  0.000 Q =  2.000\n"), std::string::npos)
      << out;
  // Inversion takes 0.1, 0.2, 0.3 to 0.9, 0.8, 0.7, and the 10 angstrom edge turns these into 9, 8
  // and 7 in the last three columns.
  EXPECT_NE(out.find("\n       Fe1_2                    0.90000   0.80000   0.70000     9.00000   8.00000   7.00000\n"),
            std::string::npos)
      << out;
}
