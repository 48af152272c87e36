// Hall symbols with a change of basis in operator form, against cctbx's
// groups (data/gen_hall_basis_reference.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "group_checks.h"
#include "library/spacegroups/hall_symbol.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "reference_data.h"

namespace qv {
namespace {

using symmetry::Set_SpaceGroup;
using symmetry::SpaceGroup_Type;
using symmetry::Symmetry_Error_State;

TEST(HallBasisChange, GroupsAsCctbxBuildsThem) {
  int count = 0;
  // The callback runs once for each block of the file. It uses the fields of head by position: 1
  // the Hall symbol, 2 the multiplicity, 3 the inversion flag, 4 the number of lattice points, 5
  // the lattice letter, 6 the space group number.
  sg_test::read_blocks("hall_basis_reference.txt", 'B',
                       [&](const std::vector<std::string>& head, const std::vector<sg_test::Op>& ops) {
                         ++count;
                         const std::string& hall = head.at(1);
                         // Each symbol is read once with the "HAL" hint and once without it. The
                         // second pass shows that a symbol with a parenthesis is also recognised
                         // as a Hall symbol unaided.
                         for (const bool hal : {true, false}) {
                           SpaceGroup_Type g;
                           Set_SpaceGroup(hall, g, std::nullopt, std::nullopt,
                                          hal ? std::optional<std::string_view>("HAL") : std::nullopt);
                           ASSERT_FALSE(Symmetry_Error_State.flag) << hall << ": " << Symmetry_Error_State.message.trimmed();
                           bool exact = true;
                           // The operators are compared as sets, since the two programs need not
                           // list them in the same order. The order the library itself promises is
                           // checked separately by order_rule_fault.
                           EXPECT_EQ(sg_test::op_set(g, exact), sg_test::canonical(ops)) << hall;
                           EXPECT_TRUE(exact) << hall;
                           EXPECT_EQ(g.Multiplicity, std::stoi(head.at(2))) << hall;
                           EXPECT_EQ(g.Centrosymmetry != 1, head.at(3) == "1") << hall;
                           EXPECT_EQ(g.Num_Lattice_Points, std::stoi(head.at(4))) << hall;
                           // A blank field means that the reference names no letter, so there is
                           // nothing to compare.
                           if (head.at(5) != " ") EXPECT_EQ(g.Bravais_Letter.view(), head.at(5)) << hall;
                           // The number is compared just where the library gives one; a group
                           // without a positive Number is passed over here.
                           if (g.Number > 0) EXPECT_EQ(g.Number, std::stoi(head.at(6))) << hall;
                           EXPECT_EQ(sg_test::order_rule_fault(g), "") << hall;
                           EXPECT_EQ(g.Setting_Type.trimmed(), "Generated from Hall symbol") << hall;
                           // The symbol is kept where it fits, and builds the group again.
                           const std::string kept(hall.size() <= 16 ? g.Hall_Symbol.trimmed() : g.Generalized_Hall.trimmed());
                           // Hall_Symbol takes up to 16 characters and longer symbols go to
                           // Generalized_Hall. P 2yb (x,y,-x+z) has exactly 16 and still fits,
                           // while -P 2ybc (x-z,y,z) has 17 and does not.
                           EXPECT_EQ(kept, hall);
                           // Closes the circle: the stored text, not the input, is read again and
                           // must give the same operators. A symbol cut short in storage would
                           // fail here.
                           EXPECT_EQ(sg_test::op_set(sg_test::from_hall(kept), exact), sg_test::canonical(ops)) << hall;
                         }
                       });
  // The checks sit inside the callback, so a file with no blocks would pass unnoticed without this
  // count.
  EXPECT_EQ(count, 16);
}

// What the library calls the groups: the tabulated setting where there is
// one, found by its operators; a lattice no letter names is Z. A symbol
// longer than Hall_Symbol leaves there the tabulated setting's symbol.
TEST(HallBasisChange, TabulatedSettingsAndLatticeLetters) {
  // Two rows show the limit of 16 characters. P 2 (x+1/4,y,z) has 15 and is kept although no
  // tabulated setting matches, while P 2yb (x,y,z+1/4) has 17 and leaves "unknown". In the last
  // row z/2 doubles the cell along z, so the old edge becomes a centring of 0,0,1/2, which no
  // letter names.
  const struct {
    const char* hall;
    const char* hm;          // HM_Symbol
    const char* hall_field;  // Hall_Symbol
    const char* lattice;     // Bravais_Letter
  } cases[] = {
      {"P 2yb (x,y,-x+z)", "P 1 21 1", "P 2yb (x,y,-x+z)", "P"},
      {"-P 2ybc (x-z,y,z)", "P 1 21/n 1", "-P 2yn", "P"},
      {"I 2y (x+z,y,-x)", "A 1 2 1", "I 2y (x+z,y,-x)", "A"},
      {"C 2y (x+y,-x+y,z)", "Unknown", "unknown", "P"},
      {"R 3 (-y+z,x+z,-x+y+z)", "R 3:r", "P 3*", "P"},
      {"-R 3 2\"c (-y+z,x+z,-x+y+z)", "R -3 c:r", "-P 3* 2n", "P"},
      {"P 2yb (x,y,z+1/4)", "Unknown", "unknown", "P"},
      {"P 2 (x+1/4,y,z)", "Unknown", "P 2 (x+1/4,y,z)", "P"},
      {"P 2y (x,y,z/2)", "Unknown", "P 2y (x,y,z/2)", "Z"},
  };
  for (const auto& c : cases) {
    SpaceGroup_Type g;
    Set_SpaceGroup(c.hall, g, std::nullopt, std::nullopt, "HAL");
    // Stops the test here, since the fields compared below have no meaning after an error.
    ASSERT_FALSE(Symmetry_Error_State.flag) << c.hall << ": " << Symmetry_Error_State.message.trimmed();
    EXPECT_EQ(g.HM_Symbol.trimmed(), c.hm) << c.hall;
    EXPECT_EQ(g.Hall_Symbol.trimmed(), c.hall_field) << c.hall;
    EXPECT_EQ(g.Bravais_Letter.view(), c.lattice) << c.hall;
  }
}

TEST(HallBasisChange, ChangesThatGiveNoGroupAreRefused) {
  // Columns count from 1 over the whole symbol, not from the parenthesis: in P 2yb (x,q,z) the q
  // is character 10. An end that comes too early is reported one past the last character, as in
  // column 13 for the 12 characters of P 2yb (x,y,z.
  const struct {
    const char* hall;
    // The last checks concern the group, not the text. With P 4 (x/2,y,z) the new edge 2a is a
    // lattice translation, but -y,x,z then needs the coefficient 1/2. With P 4 (x+1/8,y,z) the
    // rotation stays whole, but the operator gains 1/8 in x, which is 1.5 twelfths.
    const char* message;
  } cases[] = {
      {"P 2yb (x,y)", " Wrong Hall symbol 'P 2yb (x,y)': change of basis, column 11: a comma after the second "
                      "expression is missing"},
      {"P 2yb (x,q,z)", " Wrong Hall symbol 'P 2yb (x,q,z)': change of basis, column 10: 'q' is no number or "
                        "symbol x, y, z"},
      {"P 2yb (x,y,z", " Wrong Hall symbol 'P 2yb (x,y,z': change of basis, column 13: the closing ')' is missing"},
      {"P 2yb (x,y,z) 2", " Wrong Hall symbol 'P 2yb (x,y,z) 2': change of basis, column 15: '2' after the "
                          "closing ')'"},
      {"P 2yb (x,y,z/0)", " Wrong Hall symbol 'P 2yb (x,y,z/0)': change of basis, column 15: a division by zero"},
      {"P 2yb (x,y,z+)", " Wrong Hall symbol 'P 2yb (x,y,z+)': change of basis, column 14: a sign ends the "
                         "expression"},
      {"P 2yb (x,y,x+y)", " Wrong Hall symbol 'P 2yb (x,y,x+y)': change of basis: the matrix is singular"},
      {"P 2yb (x,y,0)", " Wrong Hall symbol 'P 2yb (x,y,0)': change of basis: the matrix is singular"},
      // A cell smaller than the lattice: cctbx gives the group with the
      // translations of the smaller cell added (C 1 2 1 in its primitive
      // cell), another crystal.
      {"P 2y (x+y,-x+y,z)", " Wrong Hall symbol 'P 2y (x+y,-x+y,z)': change of basis: the new cell edge 1 "
                            "(1/2,1/2,0 in the old basis) is not a lattice translation of the group"},
      {"P 2y (x,y,2*z)", " Wrong Hall symbol 'P 2y (x,y,2*z)': change of basis: the new cell edge 3 (0,0,1/2 "
                         "in the old basis) is not a lattice translation of the group"},
      {"P 4 (x/2,y,z)", " Wrong Hall symbol 'P 4 (x/2,y,z)': change of basis: operator -y,x,z has a "
                        "non-integral rotation in the new basis"},
      {"P 4 (x+1/8,y,z)", " Wrong Hall symbol 'P 4 (x+1/8,y,z)': change of basis: operator -y,x,z gets a "
                          "translation that is no multiple of 1/12"},
      {"Q 2y (x,y,z)", " Wrong Hall symbol 'Q 2y (x,y,z)': the symbol 'Q 2y' before the change of basis: IBRAVL is "
                       "Equal Zero"},
  };
  for (const auto& c : cases) {
    // A new group for each case, so nothing from the case before can hide a wrong result.
    SpaceGroup_Type g;
    Set_SpaceGroup(c.hall, g, std::nullopt, std::nullopt, "HAL");
    EXPECT_TRUE(Symmetry_Error_State.flag) << c.hall;
    EXPECT_EQ(Symmetry_Error_State.message.trimmed(), c.message) << c.hall;
    // A refused symbol must leave no operators behind, not even those of the part before the
    // parenthesis, which may have been read without trouble.
    EXPECT_TRUE(g.Ops.empty()) << c.hall;
  }
}

// The reduced-set reader takes no change of basis: read as an origin shift
// it gave the group of the symbol before the parenthesis.
TEST(HallBasisChange, ReducedSetReaderRefusesIt) {
  // These are outputs without starting values, so the zero checked in n at the end must come from
  // the call.
  int family, code, lattice, n, n_gen;
  // The arrays get their size from the caller before the call; n tells how many of the entries are
  // in use.
  std::vector<math3d::Matrix3<int>> rot(24);
  std::vector<math3d::Vector3<float>> tr(24);
  runtime::Fixed_Text<2> lattice_symbol;
  math3d::Vector3<float> centre;
  symmetry::Read_Hall_Symbol(family, code, lattice, n, rot, tr, lattice_symbol, centre, n_gen, "P 2yb (x,y,z+1/4)");
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(),
            " Wrong Hall symbol 'P 2yb (x,y,z+1/4)': a change of basis is read with the whole group (Set_SpaceGroup)");
  // With n at 0 a caller that overlooks the flag still finds no operators to use in rot and tr.
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace qv
