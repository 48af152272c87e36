// The instruction lines of an atom list: keys, comments and the 132-column
// limit, directive pieces, items, the stop at the first failing FIX or VARY
// item and the line that failed, with the vector and the codes checked
// after every line.
#include "library/refinement_codes/atom_code_lines.h"

#include <string>

#include <gtest/gtest.h>

#include "library/refinement_codes/tests/refcodes_checks.h"
#include "library/refinement_codes/tests/refcodes_fixtures.h"

using namespace qv;
using namespace qv::refinement_codes;
using namespace qv::refinement_codes::fixtures;

namespace {

std::string repeated(std::string_view word, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += std::string(k ? " " : "") + std::string(word);
  return s;
}

struct Line_Case {
  std::string text;     // lines separated by '\n'
  const char* entries;  // the vector afterwards (fixtures::entries)
  const char* codes;    // the codes afterwards (fixtures::codes_of)
  std::string error;    // "" when the state ends clear
  int line;             // Refcodes_Error_Line
};

TEST(AtomCodeLines, TheLinesOfTheTable) {
  const std::string long_line = "VARY occ O1" + std::string(127, ' ') + "O2";
  ASSERT_EQ(long_line.size(), 140u);
  const Line_Case cases[] = {
      // The examples of the grammar.
      {"VARY xyz O1 0.1 0.3 0.05 1 occ Fe2 0.5 1.0",
       "X_O1[0.1,0.3,0.05,1] Y_O1[0.1,0.3,0.05,1] Z_O1[0.1,0.3,0.05,1] Occ_Fe2[0.5,1,0,0]",
       "Occ_Fe2=4 X_O1=1 Y_O1=2 Z_O1=3", "", 0},
      {"VARY Y_O1 0 1", "Y_O1[0,1,0,0]", "Y_O1=1", "", 0},
      {"VARY xyz\nFIX all", "", "", "", 0},
      {"VARY biso 0 5 0.1",
       "B_Fe1[0,5,0.1,0] B_Fe2[0,5,0.1,0] B_O1[0,5,0.1,0] B_O2[0,5,0.1,0] B_O10[0,5,0.1,0] "
       "B_Oxygen12[0,5,0.1,0]",
       "B_Fe1=1 B_Fe2=2 B_O1=3 B_O2=4 B_O10=5 B_Oxygen12=6", "", 0},
      // The keys: FIX and Fixed, EQUAL and EQUATE; DEQU is read and ignored.
      {"VARY xyz O1 O2\nFIX xyz O1", "X_O2 Y_O2 Z_O2", "X_O2=1 Y_O2=2 Z_O2=3", "", 0},
      {"VARY xyz O1 O2\nFixed xyz O2", "X_O1 Y_O1 Z_O1", "X_O1=1 Y_O1=2 Z_O1=3", "", 0},
      {"VARY occ O1 O2\nEqual Occ_O1 Occ_O2", "Occ_O1", "Occ_O1=1 Occ_O2=1", "", 0},
      {"VARY occ O1 O2\nEQUATE Occ_O2 Occ_O1 -1", "Occ_O2", "Occ_O1=1*-1 Occ_O2=1", "", 0},
      {"DEQU 1.5 O1 O2\nFLAT O1 O2 O10\nVARI occ O1", "", "", "", 0},
      // Comments, leading blanks, blank lines; nothing after column 132.
      {"   VARY occ O1 ! VARY biso O1\n! VARY occ O2\n\n      \n  !VARY occ O10", "Occ_O1", "Occ_O1=1", "", 0},
      {long_line, "Occ_O1", "Occ_O1=1", "", 0},
      // Items.
      {"VARY x_o1 occ fe2", "X_O1 Occ_Fe2", "Occ_Fe2=2 X_O1=1", "", 0},
      {"VARY xyz O1 1 2 3 4 5", "X_O1[1,2,3,4] Y_O1[1,2,3,4] Z_O1[1,2,3,4]", "X_O1=1 Y_O1=2 Z_O1=3", "", 0},
      {"VARY occ 0.5 O1 0.2 0.9", "Occ_O1[0.2,0.9,0,0]", "Occ_O1=1", "", 0},
      {"VARY occ 0.9", "Occ_Fe1[0.9,0.9,0,0] Occ_Fe2[0.9,0.9,0,0] Occ_O1[0.9,0.9,0,0] Occ_O2[0.9,0.9,0,0] "
                       "Occ_O10[0.9,0.9,0,0] Occ_Oxygen12[0.9,0.9,0,0]",
       "Occ_Fe1=1 Occ_Fe2=2 Occ_O1=3 Occ_O2=4 Occ_O10=5 Occ_Oxygen12=6", "", 0},
      // Fe1 sits at an inversion centre: no coordinate is free, all six
      // coefficients are.
      {"VARY all Fe1", "Occ_Fe1 B_Fe1 B11_Fe1 B22_Fe1 B33_Fe1 B12_Fe1 B13_Fe1 B23_Fe1",
       "B_Fe1=2 Occ_Fe1=1 B11_Fe1=3 B22_Fe1=4 B33_Fe1=5 B12_Fe1=6 B13_Fe1=7 B23_Fe1=8", "", 0},
      // Six pieces in one line, all read.
      {"VARY Y_O2 xyz O1 occ O1 biso O1 bani O1 all O10",
       "Y_O2 X_O1 Y_O1 Z_O1 Occ_O1 B_O1 B11_O1 B22_O1 B33_O1 B12_O1 B13_O1 B23_O1 X_O10 Y_O10 Z_O10 Occ_O10 "
       "B_O10 B11_O10 B22_O10 B33_O10 B12_O10 B13_O10 B23_O10",
       "X_O1=2 Y_O1=3 Z_O1=4 B_O1=6 Occ_O1=5 B11_O1=7 B22_O1=8 B33_O1=9 B12_O1=10 B13_O1=11 B23_O1=12 Y_O2=1 "
       "X_O10=13 Y_O10=14 Z_O10=15 B_O10=17 Occ_O10=16 B11_O10=18 B22_O10=19 B33_O10=20 B12_O10=21 B13_O10=22 "
       "B23_O10=23",
       "", 0},
      // A directive word repeated cuts the line again.
      {"VARY xyz O1 xyz O2", "X_O1 Y_O1 Z_O1 X_O2 Y_O2 Z_O2", "X_O1=1 Y_O1=2 Z_O1=3 X_O2=4 Y_O2=5 Z_O2=6", "", 0},
      // Errors of items stop the reading; what came before stays.
      {"FIX xyz 1 2 3 4 5", "", "", "Only numbers in 1 2 3 4 5", 1},
      {"VARY O1 xyz O2", "", "", "Option not defined", 1},
      {"VARY occ O1\nFIX\nVARY occ O2", "Occ_O1", "Occ_O1=1", "Option not defined", 2},
      // Labels are matched whole: Oxygen12 is named, Oxygen1 and O are no atoms.
      {"VARY occ Oxygen12", "Occ_Oxygen12", "Occ_Oxygen12=1", "", 0},
      {"VARY occ Oxygen1", "", "", " Atom label not found for Oxygen1", 1},
      {"VARY occ O", "", "", " Atom label not found for O", 1},
      {"VARY Q_O1", "", "", "Code-name not found for Q_O1", 1},
      {"VARY Xc_O1", "", "", "Option Not defined by this type of variables", 1},
      {"VARY occ O1\nVARY cent O1\nVARY biso O1", "Occ_O1", "Occ_O1=1", "Option Not defined by this type of variables", 2},
      {"FIX ther O1", "", "", "Incompatible information for this type of variable", 1},
      {"VARY occ " + repeated("O1", 31), "", "", "Too many words in " + repeated("O1", 31), 1},
      // EQUAL and restraint errors do not stop it; a later FIX or VARY
      // piece clears them.
      {"VARY occ O1\nEQUAL Occ_O1 Occ_Fe9\nVARY occ O2", "Occ_O1 Occ_O2", "Occ_O1=1 Occ_O2=2", "", 0},
      {"VARY occ O1\nEQUAL Occ_O1 Occ_Fe9", "Occ_O1", "Occ_O1=1", " Atom label not found for Occ_Fe9", 2},
      {"VARY occ O1\nDFIX 1.5 0.02\nDFIX 1.5 O1 O2", "Occ_O1", "Occ_O1=1", "Illegal DFIX command  1.5 0.02", 2},
  };
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  for (const auto& c : cases) {
    const auto text = lines_of(c.text);
    // Line by line, the vector and the codes agree after each.
    auto list = monoclinic_atoms();
    fresh_vector(list, 66);
    for (int i = 1; i <= text.N_Lines; ++i) {
      Read_Atom_Code_Lines(text, i, i, list, g);
      EXPECT_EQ(checks::vector_faults(list), "") << c.text << " after line " << i;
    }
    // The whole text at once.
    list = monoclinic_atoms();
    fresh_vector(list, 66);
    Read_Atom_Code_Lines(text, 1, text.N_Lines, list, g);
    EXPECT_EQ(checks::vector_faults(list), "") << c.text;
    EXPECT_EQ(entries(), c.entries) << c.text;
    EXPECT_EQ(codes_of(list), c.codes) << c.text;
    EXPECT_EQ(Refcodes_Error_State.flag, !c.error.empty()) << c.text;
    EXPECT_EQ(Refcodes_Error_State.message, c.error) << c.text;
    EXPECT_EQ(Refcodes_Error_Line, c.line) << c.text;
    // A new entry holds the value of its field and belongs to its atom.
    for (int k = 1; k <= Refinable_Vector.Vector_Count; ++k) {
      atoms::Atom_Site_Type& a = list.Atoms[static_cast<std::size_t>(Refinable_Vector.owners()(k) - 1)];
      bool found = false;
      for (int f = 1; f <= 11; ++f)
        if (atom_field(a, f).code == k) found = found || atom_field(a, f).value == Refinable_Vector.values()(k);
      EXPECT_TRUE(found) << c.text << " entry " << k;
    }
  }
}

// Labels that hold or begin with a directive word are labels, whatever the
// line around them.
TEST(AtomCodeLines, LabelsThatHoldDirectiveWords) {
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  const struct {
    const char* text;
    const char* entries;
    const char* error;
  } cases[] = {
      {"VARY occ Ball", "Occ_Ball", ""},
      {"VARY occ Cent1", "Occ_Cent1", ""},
      {"VARY occ Other", "Occ_Other", ""},
      {"VARY occ B Ball biso Other", "Occ_B Occ_Ball B_Other", ""},
      {"VARY Occ_Ball X_Cent1", "Occ_Ball X_Cent1", ""},
      {"VARY xyz Ball\nEQUAL X_Ball X_B", "X_Ball Y_Ball Z_Ball", ""},
      // A label before the first directive, without a code-name.
      {"VARY Ball xyz B", "", "Option not defined"},
  };
  for (const auto& c : cases) {
    auto list = atom_list({{"B", {0.1f, 0.2f, 0.3f}},
                           {"Ball", {0.2f, 0.3f, 0.4f}},
                           {"Cent1", {0.3f, 0.4f, 0.1f}},
                           {"Other", {0.4f, 0.1f, 0.2f}},
                           {"O", {0.15f, 0.25f, 0.35f}}});
    fresh_vector(list, 66);
    const auto text = lines_of(c.text);
    Read_Atom_Code_Lines(text, 1, text.N_Lines, list, g);
    EXPECT_EQ(Refcodes_Error_State.message.trimmed(), c.error) << c.text;
    EXPECT_EQ(entries(), c.entries) << c.text;
  }
}

TEST(AtomCodeLines, TheLineRangeIsRead) {
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  const auto text = lines_of("VARY occ O1\nVARY occ O2\nVARY occ O10\nVARY occ Fe1");
  auto list = monoclinic_atoms();
  const struct {
    int first, last;
    const char* entries;
  } cases[] = {{2, 3, "Occ_O2 Occ_O10"}, {3, 2, ""}, {-5, 1, "Occ_O1"}, {4, 99, "Occ_Fe1"}, {5, 9, ""}};
  for (const auto& c : cases) {
    fresh_vector(list, 66);
    Read_Atom_Code_Lines(text, c.first, c.last, list, g);
    EXPECT_EQ(entries(), c.entries) << c.first << ".." << c.last;
    EXPECT_FALSE(Refcodes_Error_State.flag);
  }
  // An error names the line as the text numbers it.
  fresh_vector(list, 66);
  Read_Atom_Code_Lines(lines_of("VARY occ O1\n\nVARY occ Xx9"), 2, 3, list, g);
  EXPECT_EQ(Refcodes_Error_Line, 3);
  Reset_Refcodes_Error();
  EXPECT_EQ(Refcodes_Error_Line, 0);
}

TEST(AtomCodeLines, SplittingIntoDirectivePieces) {
  const struct {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"xyz occ", {"xyz ", "occ"}},
      {"O1 xyz O2", {"O1 ", "xyz O2"}},
      {"Y_O1 0 1", {"Y_O1 0 1"}},
      {"", {""}},
      {"xyz O1 xyz O2", {"xyz O1 ", "xyz O2"}},
      // Directives are whole words: none inside a label.
      {"occ Ball Cent1 Other Bisox", {"occ Ball Cent1 Other Bisox"}},
      {"Ball occ B", {"Ball ", "occ B"}},
      {"  xyz O1", {"xyz O1"}},
      {"ALL Fe1 BIso O1", {"ALL Fe1 ", "BIso O1"}},
      // An occurrence joined by "_" belongs to a label: biso_1 does not cut.
      {"occ biso_1 O2", {"occ biso_1 O2"}},
      {"bani O1 occ O2 xyz O10", {"bani O1 ", "occ O2 ", "xyz O10"}},
      {"cent O1 orie O2 ther O3 xyz O4", {"cent O1 ", "orie O2 ", "ther O3 ", "xyz O4"}},
  };
  std::vector<Instruction_Text> pieces;
  for (const auto& c : cases) {
    int count = -1;
    Split_Directives(c.text, count, pieces);
    ASSERT_EQ(count, static_cast<int>(c.pieces.size())) << c.text;
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.text;
    for (std::size_t k = 0; k < pieces.size(); ++k) EXPECT_EQ(pieces[k], c.pieces[k]) << c.text << " " << k;
  }
  const struct {
    const char* piece;
    int directive;
  } directives[] = {{"xyz O1", 1}, {"OCC", 2}, {"Biso 0 1", 3}, {"bani", 4}, {"all", 5}, {"cent", 6},
                    {"orie", 7}, {"ther", 8}, {"xyzO1", 0}, {"O1", 0}, {"", 0}, {"alls", 0},
                    {"Ball", 0},   {"Cent1", 0}, {"centre", 0},   {"  occ O1", 2}};
  for (const auto& d : directives) EXPECT_EQ(directive_of(d.piece), d.directive) << d.piece;
}

TEST(AtomCodeLines, ItemsOfOnePiece) {
  const symmetry::SpaceGroup_Type g = space_group("P 1 21/c 1");
  auto list = monoclinic_atoms();
  // Numbers only: one to four give the bounds of every atom's quantity.
  const struct {
    const char* piece;
    const char* first_entry;
  } numbers[] = {{"0.5", "Occ_Fe1[0.5,0.5,0,0]"}, {"0.5 1", "Occ_Fe1[0.5,1,0,0]"},
                 {"0.5 1 0.1", "Occ_Fe1[0.5,1,0.1,0]"}, {"0.5 1 0.1 2.7", "Occ_Fe1[0.5,1,0.1,2]"}};
  for (const auto& c : numbers) {
    fresh_vector(list, 66);
    Read_Atom_Code_Items(Directive_Occ, "var", c.piece, list, g);
    EXPECT_FALSE(Refcodes_Error_State.flag) << c.piece;
    EXPECT_EQ(Refinable_Vector.Vector_Count, 6) << c.piece;
    EXPECT_EQ(entries().substr(0, entries().find(' ')), c.first_entry) << c.piece;
  }
  // A label is matched whole, also beyond six characters.
  auto long_labels = atom_list({{"Oxygen", {0.1f, 0.2f, 0.3f}}, {"Oxygen12", {0.2f, 0.3f, 0.4f}}});
  fresh_vector(long_labels, 22);
  Read_Atom_Code_Items(Directive_Biso, "var", "Oxygen12 Oxygen", long_labels, g);
  EXPECT_EQ(entries(), "B_Oxygen12 B_Oxygen");
}

}  // namespace
