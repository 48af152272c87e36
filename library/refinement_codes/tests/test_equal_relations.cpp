// EQUAL lines and the renumbering of FIX, with the vector and the codes
// checked after every line.
#include "library/refinement_codes/equal_relations.h"

#include <gtest/gtest.h>

#include "library/refinement_codes/tests/refcodes_checks.h"
#include "library/refinement_codes/tests/refcodes_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

TEST(EqualRelations, TiesAndRenumbering) {
  const struct {
    const char* text;
    const char* entries;
    const char* codes;
    int relations;  // raised by the text
  } cases[] = {
      // The child's own parameter leaves; every higher code goes down.
      {"VARY xyz Fe2 O1\nEQUAL X_Fe2 X_O1", "X_Fe2 Y_Fe2 Z_Fe2 Y_O1 Z_O1",
       "X_Fe2=1 Y_Fe2=2 Z_Fe2=3 X_O1=1 Y_O1=4 Z_O1=5", 1},
      // A father with the higher number: after the removal the child takes
      // the father's lowered number.
      {"VARY xyz O1\nVARY xyz Fe2\nEQUAL X_Fe2 X_O1", "Y_O1 Z_O1 X_Fe2 Y_Fe2 Z_Fe2",
       "X_Fe2=3 Y_Fe2=4 Z_Fe2=5 X_O1=3 Y_O1=1 Z_O1=2", 1},
      // A factor for one child, the father's multiplier for the next.
      {"VARY biso O1\nEQUAL B_O1 B_O2 0.5 B_O10", "B_O1", "B_O1=1 B_O2=1*0.5 B_O10=1", 2},
      {"VARY biso O1\nEQUAL B_O1 B_O2 -1\nEQUAL B_O2 B_O10", "B_O1", "B_O1=1 B_O2=1*-1 B_O10=1*-1", 2},
      // Bns_: coefficient by coefficient, each with the father's multiplier
      // of 11.
      {"VARY bani Fe2\nVARY B11_O1\nEQUAL B11_Fe2 Bns_O1", "B11_Fe2 B22_Fe2 B33_Fe2 B12_Fe2 B13_Fe2 B23_Fe2",
       "B11_Fe2=1 B22_Fe2=2 B33_Fe2=3 B12_Fe2=4 B13_Fe2=5 B23_Fe2=6 B11_O1=1 B22_O1=2 B33_O1=3 B12_O1=4 "
       "B13_O1=5 B23_O1=6",
       6},
      // Lower-case names.
      {"VARY occ Fe1\nequal occ_fe1 occ_fe2 x_fe2", "Occ_Fe1", "Occ_Fe1=1 X_Fe2=1 Occ_Fe2=1", 2},
      // A child that already shares the father's parameter changes only
      // its multiplier.
      {"VARY occ Fe1 Fe2\nEQUAL Occ_Fe1 Occ_Fe2\nEQUAL Occ_Fe1 Occ_Fe2 0.25", "Occ_Fe1",
       "Occ_Fe1=1 Occ_Fe2=1*0.25", 2},
      // FIX of a shared parameter fixes every field that follows it.
      {"VARY occ Fe1 Fe2 O1\nEQUAL Occ_Fe1 Occ_Fe2\nFIX occ Fe2", "Occ_O1", "Occ_O1=1", 1},
      {"VARY xyz O1\nVARY xyz O2\nEQUAL X_O1 Y_O2\nFIX xyz O2", "Y_O1 Z_O1", "Y_O1=1 Z_O1=2", 1},
      // Labels are matched whole, also beyond six characters.
      {"VARY occ O1\nEQUAL Occ_O1 Occ_O2 Occ_Oxygen12 Occ_O10", "Occ_O1",
       "Occ_O1=1 Occ_O2=1 Occ_O10=1 Occ_Oxygen12=1", 3},
      // An error ends the line; the ties made before it stay.
      {"VARY occ O1\nEQUAL Occ_O1 Occ_O2 Occ_Oxygen1 Occ_O10", "Occ_O1", "Occ_O1=1 Occ_O2=1", 1},
  };
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  for (const auto& c : cases) {
    auto list = monoclinic_atoms();
    fresh_vector(list, 66);
    const int before = Num_Constraint_Relations;
    const auto text = lines_of(c.text);
    for (int i = 1; i <= text.N_Lines; ++i) {
      Read_Atom_Code_Lines(text, i, i, list, g);
      EXPECT_EQ(checks::vector_faults(list), "") << c.text << " after line " << i;
    }
    EXPECT_EQ(entries(), c.entries) << c.text;
    EXPECT_EQ(codes_of(list), c.codes) << c.text;
    EXPECT_EQ(Num_Constraint_Relations - before, c.relations) << c.text;
  }
  // Never reset, not even by a new vector or cleared codes.
  const int now = Num_Constraint_Relations;
  auto list = monoclinic_atoms();
  fresh_vector(list, 66);
  EXPECT_EQ(Num_Constraint_Relations, now);
}

TEST(EqualRelations, Messages) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"X_O1", "EQUAL keyword needs two labels: X_O1"},
      {"", "EQUAL keyword needs two labels: "},
      {"O1 X_O2", "The name O1 does not fit any known code-name of Talvex "},
      {"X_O7 X_O2", " Atom label not found for X_O7 X_O2"},
      {"X_Oxygen1 X_O2", " Atom label not found for X_Oxygen1 X_O2"},
      {"X_O X_O2", " Atom label not found for X_O X_O2"},
      {"Q_O1 X_O2", "Code-name not found for parameter name: Q_O1"},
      {"Xc_O1 X_O2", "Incompatible Code-name for parameter name: Xc_O1"},
      {"Y_O1 X_O2", "No refinable parameter was selected for Y_O1"},
      {"Bns_O1 Bns_O2", "No refinable parameter was selected for Bns_O1"},
      {"X_O1 O2", "No Talvex code-name was found for O2"},
      {"X_O1 X_O7", " Atom label not found for X_O7"},
      {"X_O1 Q_O2", "Code-name not found for Q_O2"},
      {"X_O1 Theta_O2 0.5", "Incompatible Code-name for parameter name: Theta_O2"},
  };
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  for (const auto& c : cases) {
    auto list = monoclinic_atoms();
    fresh_vector(list, 66);
    Read_Atom_Code_Lines(lines_of("VARY X_O1 B11_O1"), 1, 1, list, g);
    Equal_Atom_Codes(c.line, list);
    EXPECT_TRUE(Refcodes_Error_State.flag) << c.line;
    EXPECT_EQ(Refcodes_Error_State.message, c.message) << c.line;
    EXPECT_EQ(codes_of(list), "X_O1=1 B11_O1=2") << c.line;
  }
  // More words than the line holds: refused, nothing tied.
  auto list = monoclinic_atoms();
  fresh_vector(list, 66);
  Read_Atom_Code_Lines(lines_of("VARY occ O1"), 1, 1, list, g);
  std::string line = "Occ_O1";
  for (int k = 0; k < 15; ++k) line += " Occ_O2 0.5";
  Equal_Atom_Codes(line, list);
  EXPECT_EQ(Refcodes_Error_State.message, ("Too many words in " + line).substr(0, 150));
  EXPECT_EQ(codes_of(list), "Occ_O1=1");
  // A message is cut at 150 characters.
  line = "X_O9 " + std::string(20, 'a');
  for (int k = 0; k < 6; ++k) line += " " + std::string(20, 'b');
  Equal_Atom_Codes(line, list);
  EXPECT_EQ(Refcodes_Error_State.message.trimmed().size(), 150u);
}

}  // namespace
