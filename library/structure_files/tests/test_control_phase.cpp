#include "library/structure_files/control_phase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"

using namespace qv;
using namespace qv::structure_files;

namespace {

symmetry::SpaceGroup_Type from_operators(const std::vector<std::string>& ops) {
  std::vector<runtime::Fixed_Text<60>> table(ops.begin(), ops.end());
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup(" ", g, text::Const_Text_Array(table), static_cast<int>(table.size()), "GEN");
  return g;
}

atoms::Atom_Site_List_Type two_atoms() {
  atoms::Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(2, list);
  auto& a = list.Atoms[0];
  a.Label = "Fe11a23b4";
  a.Chem_Symbol = "Fe";
  a.X = {0.1f, 0.2f, 0.3f};
  a.Occ = 0.5f;
  a.Thermal_Type = "aniso";
  a.U = {1e-3f, 2e-3f, 1.5e-4f, 0, -1e-5f, 0};
  auto& b = list.Atoms[1];
  b.Label = "O1";
  b.Chem_Symbol = "O";
  b.Thermal_Type = "isotr";
  b.Biso = 0.0f;
  return list;
}

}  // namespace

TEST(ControlPhase, SymbolRebuildsTheOperatorsAndAtomsKeepTheirValues) {
  const auto g = from_operators({"x,y,z", "-x+1/2,y+1/2,-z+1/2", "-x,-y,-z", "x+1/2,-y+1/2,z+1/2"});
  ASSERT_FALSE(symmetry::Symmetry_Error_State.flag);
  cell::Cell_Type c;
  cell::Set_Cell_Params({5, 6, 41.2f}, {90, 101, 90}, c);
  Control_Phase p;
  std::string why;
  ASSERT_TRUE(Make_Control_Phase(c, g, two_atoms(), "N", p, why)) << why;
  EXPECT_EQ(p.Symbol, "P 1 21/n 1");
  EXPECT_FALSE(p.Hall);
  EXPECT_FLOAT_EQ(p.Cell[2], 41.2f);
  ASSERT_EQ(p.Atoms.size(), 2u);
  EXPECT_EQ(p.Atoms[0].Label, "Fe11a2");
  EXPECT_EQ(p.Atoms[0].Typ, "Fe");
  EXPECT_EQ(p.Atoms[0].N_t, 2);
  EXPECT_EQ(p.Atoms[0].Beta[2], 1.5e-4f);
  EXPECT_EQ(p.Atoms[0].Beta[4], -1e-5f);
  EXPECT_EQ(p.Atoms[1].N_t, 0);
  EXPECT_FLOAT_EQ(p.Atoms[1].Biso, 1.0f);
  EXPECT_TRUE(p.Atoms[1].Biso_Taken);
  EXPECT_EQ(p.N_Anisotropic, 1);
  EXPECT_EQ(p.N_Isotropic, 1);
  ASSERT_TRUE(Make_Control_Phase(c, g, two_atoms(), "f", p, why));
  EXPECT_EQ(p.Atoms[0].Label, "Fe1ab");
}

// Operators that no symbol of the tables names: a Hall symbol given by the
// file with its origin shift, or a refusal; never a symbol of another
// setting, which would move the atoms.
TEST(ControlPhase, ShiftedOriginNeedsItsOwnSymbol) {
  const auto g = from_operators({"x,y,z", "-x+1/2,y+1/2,-z+1/2", "-x+1/2,-y,-z", "x,-y+1/2,z+1/2"});
  ASSERT_FALSE(symmetry::Symmetry_Error_State.flag);
  cell::Cell_Type c;
  cell::Set_Cell_Params({5, 6, 7}, {90, 101, 90}, c);
  Control_Phase p;
  std::string why;
  EXPECT_FALSE(Make_Control_Phase(c, g, two_atoms(), "N", p, why));
  EXPECT_NE(why.find("no space-group symbol names the setting"), std::string::npos) << why;
  ASSERT_TRUE(Make_Control_Phase(c, g, two_atoms(), "N", p, why, {"P 1 21/c 1", "-P 2ybc (3 0 0)"})) << why;
  EXPECT_EQ(p.Symbol, "-P 2ybc (3 0 0)");
  EXPECT_TRUE(p.Hall);
  EXPECT_TRUE(Same_Operators(g, g));
}

// A Hall symbol with a change of basis longer than the 15 columns after
// "HALL " would be read back cut: it is written as a plain symbol in the 20
// columns (read, without a mode, as a Hall symbol); one that fits keeps
// its "HALL ".
TEST(ControlPhase, HallSymbolMustFitTheControlFileLine) {
  const auto g = from_operators({"x,y,z", "-x,y+1/2,-z", "-x,-y,-z+1/2", "x,-y+1/2,z+1/2"});
  ASSERT_FALSE(symmetry::Symmetry_Error_State.flag);
  cell::Cell_Type c;
  cell::Set_Cell_Params({5, 6, 7}, {90, 101, 90}, c);
  Control_Phase p;
  std::string why;
  ASSERT_TRUE(Make_Control_Phase(c, g, two_atoms(), "N", p, why, {"-P 2ybc (x,y,z-1/4)"})) << why;
  EXPECT_EQ(p.Symbol, "-P 2ybc (x,y,z-1/4)");
  EXPECT_FALSE(p.Hall);
  ASSERT_TRUE(Make_Control_Phase(c, g, two_atoms(), "N", p, why, {"-P 2ybc (0 0 3)"})) << why;
  EXPECT_EQ(p.Symbol, "-P 2ybc (0 0 3)");
  EXPECT_TRUE(p.Hall);
}
