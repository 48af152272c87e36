// One FIX or VARY item for one atom: the refusals, the numbering of freed
// quantities through the site constraints, a full vector, and the freeing of
// a parameter number throughout the list.
#include "library/refinement_codes/atom_codes.h"

#include <gtest/gtest.h>

#include "library/refinement_codes/tests/refcodes_checks.h"
#include "library/refinement_codes/tests/refcodes_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

void fill(int directive, const char* key, int atom, int index, atoms::Atom_Site_List_Type& list,
          const symmetry::SpaceGroup_Type& g) {
  Fill_Atom_Codes(directive, key, atom, index, 0, 1, 0.1f, 0, list, g);
}

TEST(AtomCodes, RefusalsChangeNothing) {
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  const struct {
    int directive;
    const char* key;
    int atom, index;
    const char* message;
  } cases[] = {
      {Directive_Xyz, "var", 0, 0, "Number of atom no defined"},
      {Directive_Xyz, "fix", 7, 0, "Number of atom no defined"},
      {Directive_Cent, "fix", 1, 0, "Incompatible information for this type of variable "},
      {Directive_Ther, "fix", 1, 0, "Incompatible information for this type of variable "},
      {Directive_Orie, "var", 1, 0, "Option Not defined by this type of variables"},
      {No_Directive, "var", 1, 0, "Option not defined"},
      {No_Directive, "fix", 1, 0, "Option not defined"},
      {No_Directive, "fix", 1, 13, "Option not defined for this type of variable "},
      {No_Directive, "var", 1, 21, "Option Not defined by this type of variables"},
  };
  for (const auto& c : cases) {
    auto list = monoclinic_atoms();
    fresh_vector(list, 66);
    Read_Atom_Code_Lines(lines_of("VARY all O1"), 1, 1, list, g);
    const std::string before = codes_of(list);
    const int count = Refinable_Vector.Vector_Count;
    fill(c.directive, c.key, c.atom, c.index, list, g);
    EXPECT_TRUE(Refcodes_Error_State.flag) << c.message;
    EXPECT_EQ(Refcodes_Error_State.message, c.message);
    EXPECT_EQ(codes_of(list), before) << c.message;
    EXPECT_EQ(Refinable_Vector.Vector_Count, count) << c.message;
  }
  // Another key does nothing, and reports nothing.
  auto list = monoclinic_atoms();
  fresh_vector(list, 66);
  fill(Directive_All, "fre", 1, 0, list, g);
  EXPECT_FALSE(Refcodes_Error_State.flag);
  EXPECT_EQ(Refinable_Vector.Vector_Count, 0);
}

TEST(AtomCodes, AQuantityWithACodeKeepsItsEntry) {
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  auto list = monoclinic_atoms();
  fresh_vector(list, 66);
  Fill_Atom_Codes(Directive_Occ, "var", 3, 0, 0.5f, 1, 0, 0, list, g);
  Fill_Atom_Codes(Directive_Occ, "var", 3, 0, 0.1f, 2, 0.3f, 1, list, g);
  EXPECT_EQ(entries(), "Occ_O1[0.5,1,0,0]");
  // FIX all on an atom with nothing refined changes nothing.
  Fill_Atom_Codes(Directive_All, "fix", 2, 0, 0, 0, 0, 0, list, g);
  EXPECT_EQ(codes_of(list), "Occ_O1=1");
  // A name longer than 20 characters is cut.
  auto long_label = atom_list({{"Oxygen_of_the_water1", {0.1f, 0.2f, 0.3f}}});
  fresh_vector(long_label, 11);
  Fill_Atom_Codes(No_Directive, "var", 1, 11, 0, 0, 0, 0, long_label, g);
  EXPECT_EQ(entries(), "B23_Oxygen_of_the_wa");
}

// The coefficients of a site whose tensor sum falls in the case abcbff (a
// 2-fold axis along a in hexagonal axes: the Si site x,0,2/3 of
// alpha-quartz): 13 follows the later coefficient 23 and shares its
// parameter.
TEST(AtomCodes, ACoefficientFollowsALaterOne) {
  const symmetry::SpaceGroup_Type g = space_group("P 32 2 1");
  auto list = atom_list({{"Si1", {0.4697f, 0, 2.0f / 3.0f}}, {"O1", {0.4135f, 0.2669f, 0.7857f}}});
  fresh_vector(list, 22);
  Fill_Atom_Codes(Directive_Occ, "var", 2, 0, 0, 0, 0, 0, list, g);
  Fill_Atom_Codes(Directive_Bani, "var", 1, 0, 0, 0, 0, 0, list, g);
  EXPECT_EQ(Last_Atombet_Relations().letters, "abcbff");
  EXPECT_EQ(entries(), "Occ_O1 B11_Si1 B22_Si1 B33_Si1 B23_Si1");
  EXPECT_EQ(codes_of(list), "B11_Si1=2 B22_Si1=3 B33_Si1=4 B12_Si1=3*0.5 B13_Si1=5*0.5 B23_Si1=5 Occ_O1=1");
  const auto& u = list.Atoms[0].U;
  EXPECT_FLOAT_EQ(u[3], 0.5f * u[1]);
  EXPECT_FLOAT_EQ(u[4], 0.5f * u[5]);
  EXPECT_EQ(Refinable_Vector.values()(5), u[5]);
  EXPECT_EQ(checks::vector_faults(list), "");
}

// Coefficients freed one at a time: the constraints give a number only to
// the one asked for, also after an earlier call has set the multipliers of
// the others.
TEST(AtomCodes, OneCoefficientAtATime) {
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  auto list = monoclinic_atoms();
  fresh_vector(list, 66);
  Read_Atom_Code_Lines(lines_of("VARY B11_O1\nVARY B22_O1\nVARY B23_O1 Y_O1\nVARY Z_O1"), 1, 4, list, g);
  EXPECT_FALSE(Refcodes_Error_State.flag);
  EXPECT_EQ(entries(), "B11_O1 B22_O1 B23_O1 Y_O1 Z_O1");
  EXPECT_EQ(codes_of(list), "Y_O1=4 Z_O1=5 B11_O1=1 B22_O1=2 B23_O1=3");
  EXPECT_EQ(checks::vector_faults(list), "");
  // On a site that ties 22 to 11 (a 4-fold axis), 22 alone gets no parameter.
  const symmetry::SpaceGroup_Type t = space_group("P 4");
  auto axis = atom_list({{"Ti1", {0, 0, 0.3f}}});
  fresh_vector(axis, 11);
  Read_Atom_Code_Lines(lines_of("VARY B22_Ti1\nVARY B11_Ti1\nVARY B12_Ti1 X_Ti1"), 1, 3, axis, t);
  EXPECT_EQ(entries(), "B11_Ti1");
  EXPECT_EQ(codes_of(axis), "B11_Ti1=1 B22_Ti1=1");
  EXPECT_EQ(checks::vector_faults(axis), "");
}

TEST(AtomCodes, AFullVectorStopsTheItem) {
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  const struct {
    const char* line;
    int capacity;
    const char* entries;
    const char* codes;
    const char* message;
  } cases[] = {
      {"VARY xyz O1", 2, "X_O1 Y_O1", "X_O1=1 Y_O1=2", "The refinable vector is full: no room for Z_O1"},
      {"VARY occ O1 O2", 1, "Occ_O1", "Occ_O1=1", "The refinable vector is full: no room for Occ_O2"},
      {"VARY occ O1\nVARY bani O1", 4, "Occ_O1", "Occ_O1=1", "The refinable vector is full: no room for B12_O1"},
      {"VARY all O1", 8, "X_O1 Y_O1 Z_O1 Occ_O1 B_O1", "X_O1=1 Y_O1=2 Z_O1=3 B_O1=5 Occ_O1=4",
       "The refinable vector is full: no room for B12_O1"},
      {"VARY B12_O1", 0, "", "", "The refinable vector is full: no room for B12_O1"},
      {"VARY occ O1\nVARY biso O1", 1, "Occ_O1", "Occ_O1=1", "The refinable vector is full: no room for B_O1"},
  };
  for (const auto& c : cases) {
    auto list = monoclinic_atoms();
    const auto before = list;
    fresh_vector(list, c.capacity);
    Read_Atom_Code_Lines(lines_of(c.line), 1, 2, list, g);
    EXPECT_EQ(entries(), c.entries) << c.line;
    EXPECT_EQ(codes_of(list), c.codes) << c.line;
    EXPECT_EQ(Refcodes_Error_State.message, c.message) << c.line;
    EXPECT_EQ(checks::vector_faults(list), "") << c.line;
    // The coefficients refused keep their values and multipliers.
    EXPECT_EQ(list.Atoms[2].U, before.Atoms[2].U) << c.line;
    EXPECT_EQ(list.Atoms[2].U_Mult, atoms::Tensor6{}) << c.line;
  }
  // So does a coordinate refused.
  auto list = monoclinic_atoms();
  fresh_vector(list, 2);
  Read_Atom_Code_Lines(lines_of("VARY xyz O1"), 1, 1, list, g);
  EXPECT_EQ(list.Atoms[2].X_Mult, (atoms::Vector3{1, 1, 0}));
}

TEST(AtomCodes, RemovalRenumbersTheWholeList) {
  auto list = monoclinic_atoms();
  fresh_vector(list, 66);
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  Read_Atom_Code_Lines(lines_of("VARY occ O1 O2 O10\nEQUAL Occ_O2 Occ_Fe2"), 1, 2, list, g);
  ASSERT_EQ(codes_of(list), "Occ_Fe2=2 Occ_O1=1 Occ_O2=2 Occ_O10=3");
  // n held by two fields: both fixed, the higher codes lowered, the entry gone.
  Remove_Atom_Code(2, list);
  EXPECT_EQ(codes_of(list), "Occ_O1=1 Occ_O10=2");
  EXPECT_EQ(list.Atoms[1].Occ_Mult, 0.0f);
  EXPECT_EQ(entries(), "Occ_O1 Occ_O10");
  // A number nobody holds: the codes above it are lowered all the same, and
  // the vector is left as it was.
  list.Atoms[2].Occ_Code = 0;
  Remove_Atom_Code(1, list);
  EXPECT_EQ(codes_of(list), "Occ_O10=1");
  EXPECT_EQ(entries(), "Occ_O1 Occ_O10");
  Remove_Atom_Code(0, list);
  Remove_Atom_Code(-3, list);
  EXPECT_EQ(codes_of(list), "Occ_O10=1");
}

}  // namespace
