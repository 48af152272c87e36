// Restraints: the sizing of the lists from a text, DFIX, AFIX and TFIX
// lines, their sigmas, symmetry codes and refusals.
#include "library/refinement_codes/restraints.h"

#include <gtest/gtest.h>

#include "library/refinement_codes/tests/refcodes_fixtures.h"
#include "library/spacegroups/symop_text.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

// The order fixes the numbers in the expected strings: C1 to C4 are 1 to 4, Fe1 is 5, O2 is 6 and
// O3 is 7.
atoms::Atom_Site_List_Type organic_atoms() {
  return atom_list({{"C1", {0.1f, 0.1f, 0.1f}},
                    {"C2", {0.2f, 0.1f, 0.1f}},
                    {"C3", {0.3f, 0.1f, 0.1f}},
                    {"C4", {0.4f, 0.1f, 0.1f}},
                    {"Fe1", {0, 0, 0}},
                    {"O2", {0.1f, 0.2f, 0}},
                    {"O3", {0.2f, 0.2f, 0}}});
}

// The restraints of all lists, one a word: "d1.54/0.02:1-2" (target, sigma,
// atoms with their codes after "_").
std::string restraints() {
  std::string s;
  // The first atom has no symmetry code, as it must belong to the asymmetric unit. The codes are
  // therefore one fewer than the atoms, and codes[k - 1] belongs to atom k.
  auto atoms_of = [](const auto& a, const auto& codes) {
    std::string t = std::to_string(a[0]);
    for (std::size_t k = 1; k < a.size(); ++k) {
      t += "-" + std::to_string(a[k]);
      if (!codes[k - 1].is_blank()) t += "_" + std::string(codes[k - 1].trimmed());
    }
    return t;
  };
  // The loops run to the counters and not to the list sizes, because a list can have more room
  // than restraints stored.
  for (int k = 1; k <= Num_Dist_Restraints; ++k) {
    const auto& r = Dist_Restraints[static_cast<std::size_t>(k - 1)];
    // A distance has a single code; wrapping it in an array lets the same lambda serve all three
    // kinds.
    s += " d" + number(r.Dobs) + "/" + number(r.Sigma) + ":" +
         atoms_of(r.Atoms, std::array<Symm_Code_Text, 1>{r.Symm_Code});
    // Reading a line sets the target only; the calculated distance is still zero.
    EXPECT_EQ(r.Dcalc, 0.0f);
  }
  for (int k = 1; k <= Num_Angle_Restraints; ++k) {
    const auto& r = Angle_Restraints[static_cast<std::size_t>(k - 1)];
    s += " a" + number(r.Ang_obs) + "/" + number(r.Sigma) + ":" + atoms_of(r.Atoms, r.Symm_Codes);
  }
  for (int k = 1; k <= Num_Torsion_Restraints; ++k) {
    const auto& r = Torsion_Restraints[static_cast<std::size_t>(k - 1)];
    s += " t" + number(r.Ang_obs) + "/" + number(r.Sigma) + ":" + atoms_of(r.Atoms, r.Symm_Codes);
  }
  // Drops the blank that precedes the first word.
  return s.empty() ? s : s.substr(1);
}

TEST(Restraints, LinesOfEachKeyword) {
  // A lone number is the target and sigma takes its default: 0.02 for DFIX, 0.2 for AFIX, 0.5 for
  // TFIX. A given sigma is raised to at least 0.0001, 0.001 or 0.02, so 0 becomes 0.0001 in a DFIX
  // line. A refused line stores nothing: Fe1 O2 Fe1 loses its complete first pair too. Symmetry
  // codes are cut at eight characters, 2.45678901 to 2.456789.
  const struct {
    const char* line;
    const char* restraints;
    const char* message;
  } cases[] = {
      {"DFIX 1.54 C1 C2", "d1.54/0.02:1-2", ""},
      {"DFIX 1.54 0 C1 C2", "d1.54/0.0001:1-2", ""},
      {"DFIX 1.54 0.00005 C1 C2", "d1.54/0.0001:1-2", ""},
      {"DFIX 2.10 0.01 Fe1 O2_3.556 Fe1 O3", "d2.1/0.01:5-6_3.556 d2.1/0.01:5-7", ""},
      {"DFIX 0.01 C1 C2", "d0.01/0.02:1-2", ""},
      {"dfix 1.5 c1 o2", "d1.5/0.02:1-6", ""},
      {"DFIX 2 C1 O2_2.45678901", "d2/0.02:1-6_2.456789", ""},
      {"DFIX 2.10 0.01 Fe1_2 O2", "", " The first atom in DFIX command must belong to the asymmetric unit: 2.10 0.01 Fe1_2 O2"},
      {"DFIX 2.10 0.01 Fe1 O2 Fe1", "", "  Some atom names in2.10 0.01 Fe1 O2 Fe1 not found in the asymmetric unit"},
      {"DFIX 2.10 C1 C9", "", "  Some atom names in2.10 C1 C9 not found in the asymmetric unit"},
      {"DFIX C1 C2 1.5", "", "Error in DFIX line: C1 C2 1.5"},
      {"DFIX 1.5 0.02", "", "Illegal DFIX command  1.5 0.02"},
      {"DFIX 1.5 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2", "",
       "Too many words in 1.5 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2 C1 C2"},
      {"DFIX", "", ""},
      {"AFIX 109.5 C1 C2 C3", "a109.5/0.2:1-2-3", ""},
      {"AFIX 109.5 0.0005 C1 C2_2 C3_3.455 C2 C3 C4", "a109.5/0.001:1-2_2-3_3.455 a109.5/0.001:2-3-4", ""},
      {"AFIX 109 C1 C2", "", "  Some atom names in 109 C1 C2 not found in the asymmetric unit"},
      {"AFIX 109 C1_2 C2 C3", "", " The first atom in AFIX command must belong to the asymmetric unit: 109 C1_2 C2 C3"},
      {"AFIX x C1 C2 C3", "", "Error in AFIX line: x C1 C2 C3"},
      {"TFIX 180 C1 C2 C3 C4", "t180/0.5:1-2-3-4", ""},
      {"TFIX -60 0.01 C1 C2 C3 C4_4", "t-60/0.02:1-2-3-4_4", ""},
      {"TFIX 180 2 C1", "", "  Some atom names in180 2 C1 not found in the asymmetric unit"},
      {"TFIX 180 C1_2 C2 C3 C4", "", " The first atom in TFIX must belong to the asymmetric unit: 180 C1_2 C2 C3 C4"},
      {"TFIX 180 1", "", "Illegal TFIX command  180 1"},
  };
  // P 1 has one operator, yet codes such as _3.556 are expected back as written: they are stored
  // as text and not compared with the group.
  const symmetry::SpaceGroup_Type g = space_group("P 1");
  for (const auto& c : cases) {
    auto list = organic_atoms();
    fresh_vector(list, 77);
    // Sizes the lists from the line about to be read and sets the counters to zero, so no
    // restraint of the previous row is left.
    Alloc_Restraint_Lists(lines_of(c.line));
    Read_Atom_Code_Lines(lines_of(c.line), 1, 1, list, g);
    EXPECT_EQ(restraints(), c.restraints) << c.line;
    EXPECT_EQ(Refcodes_Error_State.message, c.message) << c.line;
    // The flag has to be set exactly when a message is expected.
    EXPECT_EQ(Refcodes_Error_State.flag, *c.message != '\0') << c.line;
  }
}

TEST(Restraints, SymmetryCodesReadBack) {
  auto list = organic_atoms();
  Alloc_Restraint_Lists(lines_of(""));
  // The setter takes the line without its keyword.
  Set_Dfix_Restraint("2.10 0.01 Fe1 O2_3.556 Fe1 O3", list);
  ASSERT_EQ(Num_Dist_Restraints, 2);
  int op = 0;
  math3d::Vector3<float> t{};
  symmetry::Parse_Site_Symm_Code(Dist_Restraints[0].Symm_Code.view(), op, t);
  EXPECT_EQ(op, 3);
  // Each digit after the point is a cell translation plus 5, so 556 reads as 0, 0 and 1.
  EXPECT_EQ(t, (math3d::Vector3<float>{0, 0, 1}));
  symmetry::Parse_Site_Symm_Code(Dist_Restraints[1].Symm_Code.view(), op, t);
  // A blank code reads as the identity, operator 1 without translation.
  EXPECT_EQ(op, 1);
  EXPECT_EQ(t, (math3d::Vector3<float>{0, 0, 0}));
}

// The size comes from the number of labels: two per distance, three per angle and four per
// torsion. Six labels after AFIX give room for 2 angles. Size and counter are separate, so after
// allocation there is room but nothing stored.
TEST(Restraints, TheListsAreSizedFromTheText) {
  const auto text = lines_of(
      "DFIX 1.54 0.01 C1 C2 C3 C4\n"
      "  dfix 1.5 C1 C2 ! C3 C4\n"
      "DFIX\n"
      "AFIX 109.5 C1 C2 C3 C2 C3 C4\n"
      "TFIX 180 C1 C2 C3 C4\n"
      "VARY xyz\n");
  Alloc_Restraint_Lists(text);
  EXPECT_EQ(Dist_Restraints.size(), 4u);  // 2, then 2 with the comment's words, then none
  EXPECT_EQ(Angle_Restraints.size(), 2u);
  EXPECT_EQ(Torsion_Restraints.size(), 1u);
  EXPECT_EQ(Num_Dist_Restraints + Num_Angle_Restraints + Num_Torsion_Restraints, 0);
  // A new allocation discards what was read.
  auto list = organic_atoms();
  Set_Afix_Restraint("109.5 C1 C2 C3", list);
  EXPECT_EQ(Num_Angle_Restraints, 1);
  Alloc_Restraint_Lists(lines_of("VARY xyz"));
  EXPECT_TRUE(Dist_Restraints.empty() && Angle_Restraints.empty() && Torsion_Restraints.empty());
  EXPECT_EQ(Num_Angle_Restraints, 0);
  // A line whose keyword the counting did not see is stored all the same,
  // and a list fills beyond what was counted.
  Set_Dfix_Restraint("1.5 C1 C2", list);
  // Eight labels are taken in separate groups of four, giving two torsions.
  Set_Tfix_Restraint("60 C1 C2 C3 C4 C2 C3 C4 C1", list);
  EXPECT_EQ(restraints(), "d1.5/0.02:1-2 t60/0.5:1-2-3-4 t60/0.5:2-3-4-1");
  Alloc_Restraint_Lists(lines_of("DFIX 1 C1 C2"));
  // Three calls with two pairs each store 6 restraints in a list counted for one.
  for (int k = 0; k < 3; ++k) Set_Dfix_Restraint("1.5 C1 C2 C2 C3", list);
  EXPECT_EQ(Num_Dist_Restraints, 6);
  EXPECT_GE(Dist_Restraints.size(), 6u);
  // The last pair stored, C2 and C3, shows that entries past the counted size are kept intact.
  EXPECT_EQ(Dist_Restraints[5].Atoms, (std::array<int, 2>{2, 3}));
}

// The arrays receive the number of lines per phase, while the lists are sized by restraints over
// all phases. The first text has 2 DFIX lines but 4 pairs; the AFIX lines count 1 and 1, with room
// for 1 + 3 = 4 angles.
TEST(Restraints, ThePhaseVariantCountsLines) {
  const std::vector<structure_files::File_Lines_Type> texts = {
      lines_of("DFIX 1.5 C1 C2 C3 C4\nDFIX 1.6 C1 C3 C2 C4\nAFIX 90 C1 C2 C3"),
      lines_of("TFIX 180 C1 C2 C3 C4 C1 C2 C3 C4\nafix 100 C1 C2 C3 C1 C2 C3 C1 C2 C3")};
  // Filled with 7 so that an element left unwritten would show. There are two texts, and the third
  // element has to become 0.
  std::array<int, 3> dist{7, 7, 7}, angle{7, 7, 7}, torsion{7, 7, 7};
  Alloc_Restraint_Lists_Phases(texts, dist, angle, torsion);
  EXPECT_EQ(dist, (std::array<int, 3>{2, 0, 0}));
  EXPECT_EQ(angle, (std::array<int, 3>{1, 1, 0}));
  EXPECT_EQ(torsion, (std::array<int, 3>{0, 1, 0}));
  EXPECT_EQ(Dist_Restraints.size(), 4u);
  EXPECT_EQ(Angle_Restraints.size(), 4u);
  EXPECT_EQ(Torsion_Restraints.size(), 2u);
  // Shorter angle and torsion arrays are written as far as they go.
  std::array<int, 1> one{7};
  // The angle array takes only the first phase and the empty torsion view takes nothing; neither
  // length is an error.
  Alloc_Restraint_Lists_Phases(texts, dist, one, lib::Vector_View<int>());
  EXPECT_EQ(one[0], 1);
}

}  // namespace
