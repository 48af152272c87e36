// The MOLE/MOLEX readers: the file reader on a memory unit and the lines
// reader on the same lines in memory, block by block.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "library/molecules/molecule_readers.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::molecules;

namespace {

// Unit number of the memory files. It is closed after use in by_file and in the successive-blocks
// test, so both can connect it afresh.
constexpr int Unit = 72;

// Cuts text into lines as getline does: a final line end adds no extra element, but an empty line
// in the middle or at the end is kept. The case with a blank atom line relies on this, since there
// the empty line is atom 2.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// What one reader call left behind. first is the line number after the call and has a meaning only
// for the lines reader; by_file leaves it at 0.
struct Outcome {
  Molecule_Record_Type mol;
  bool failed = false;
  std::string message;
  int first = 0;
};

// Copies the global error state, so it must run before the next reader call overwrites it. None of
// the helpers clears that state: a successful case that follows a failing one also depends on the
// reader clearing it.
Outcome take_state(Outcome o) {
  o.failed = Molecules_Error_State.flag;
  o.message = std::string(Molecules_Error_State.message.trimmed());
  return o;
}

// Runs the file reader on text served from a memory unit, as if the text were a file.
Outcome by_file(const std::string& text) {
  runtime::Connect_Unit_To_Memory(Unit, text);
  Outcome o;
  read_molecule(Unit, o.mol);
  runtime::Close_Unit(Unit);
  return take_state(std::move(o));
}

// Line numbers count from 1 and include both ends. A negative last means the last line of the
// vector; an explicit 0 is passed on as given. The reader updates o.first in place.
Outcome by_lines(const std::vector<std::string>& lines, int first = 1, int last = -1) {
  Outcome o;
  o.first = first;
  Load_Molecule_From_Lines(lines, o.first, last < 0 ? static_cast<int>(lines.size()) : last, o.mol);
  return take_state(std::move(o));
}

// Every field of a record, for comparing the two readers.
std::string dump(const Molecule_Record_Type& m) {
  std::ostringstream s;
  // Numbers go through the runtime's own g0 formatting rather than the stream's default, which
  // would round to six significant digits and could hide a small difference between the readers.
  auto f = [&](float v) { s << runtime::Format_Text("(g0)", {v}) << ' '; };
  s << '[' << m.Molecule_Name.view() << "] " << m.N_Atoms << ' ' << m.Placed_In_Crystal << m.Has_Euler_Matrix
    << m.Has_Connectivity << " [" << m.Angles_Type.view() << m.Coordinates_Type.view() << m.TLS_Type.view() << "] ";
  for (const auto* v : {&m.Centre, &m.Centre_Mult, &m.Angles, &m.Angles_Mult})
    for (float x : *v) f(x);
  for (const auto* v : {&m.T_Tensor, &m.T_Tensor_Mult, &m.L_Tensor, &m.L_Tensor_Mult})
    for (float x : *v) f(x);
  for (const auto* v : {&m.S_Tensor, &m.S_Tensor_Mult, &m.Euler_Matrix})
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) f((*v)(i, j));
  // Uses the length of the arrays and not N_Atoms, so records left by a failed read are dumped as
  // they really are. The loop indexes the other arrays by the same length and so needs all of them
  // to be equally long.
  s << m.Atom_Label.size() << " atoms:\n";
  for (std::size_t i = 0; i < m.Atom_Label.size(); ++i) {
    s << '[' << m.Atom_Label[i].view() << "][" << m.Atom_Type[i].view() << "] ";
    for (float x : m.Atom_Coords[i]) f(x);
    for (int c : m.Atom_Connectivity[i]) s << c << ' ';
    f(m.Atom_Biso[i]);
    f(m.Atom_Occ[i]);
    for (float x : m.Atom_Coords_Mult[i]) f(x);
    f(m.Atom_Biso_Mult[i]);
    f(m.Atom_Occ_Mult[i]);
    s << '\n';
  }
  return s.str();
}

// A full placed block: the instruction, centre and angles with the two words, their six codes,
// then a value line and a code line for each of T, L and S, then the atoms. An atom line holds
// label, type, three coordinates, three references, Biso and occupancy; a line marked vary is
// followed by its codes. The text has 16 lines, a number the successive-blocks test relies on.
const char* const Water =
    "! a comment before the block\n"
    "MOLEX 3 Water Cartesian   ! placed\n"
    " 0.25 0.5 0.125  10 20 30  Euler TLS\n"
    "1 0 0 0 0 1\n"
    "0.01 0.02 0.03 0.04 0.05 0.06\n"
    "1 0 0 0 0 0\n"
    "! the L pair\n"
    "1.5 2.5 3.5 -0.5 0.25 0.125\n"
    "0 1 0 0 0 0\n"
    "1 2 3 4 5 6 7 8 9\n"
    "9 8 7 6 5 4 3 2 1\n"
    "O1 O 0 0 0 0 0 0 1.2 1.0 vary\n"
    "1 1 1\n"
    "H1 H 0.96 0 0 1\n"
    "H2 H -0.24 0.93 0 1 2 0 0.9 0.5 Vary ! five codes\n"
    "1 2 3 4 5\n";

// One text with the result expected from both readers. Leaving lines_message null claims more than
// an equal message: the two records must then have identical dumps. check may be empty and sees
// the record of the file reader.
struct Block_Case {
  const char* name;
  std::string text;
  const char* file_message;   // "" for success
  const char* lines_message;  // nullptr: the same as the file reader's
  std::function<void(const Molecule_Record_Type&)> check;
};

// The readers differ by design in when they notice missing lines. The lines reader compares the
// atom count with the lines left in its range: MOLE 5 with two lines after it fails at once on the
// count, while the file reader only finds out when the text ends. A MOLEX block of one atom with
// one line left passes that count check, so both readers give the same message.
std::vector<Block_Case> block_cases() {
  const std::string count_msg = "Error reading the number of atoms in a molecule: ";
  return {
      {"placed block with every tensor", Water, "", nullptr,
       [](const Molecule_Record_Type& m) {
         EXPECT_EQ(m.Molecule_Name, "Water");
         EXPECT_EQ(m.Coordinates_Type, "C");
         EXPECT_EQ(m.Angles_Type, "E");
         EXPECT_EQ(m.TLS_Type, "TLS");
         EXPECT_TRUE(m.Placed_In_Crystal && m.Has_Euler_Matrix && m.Has_Connectivity);
         EXPECT_EQ(m.Centre, (Vector3{0.25f, 0.5f, 0.125f}));
         // The six codes 1 0 0 0 0 1 are split in halves: the first three belong to the centre,
         // the last three to the angles.
         EXPECT_EQ(m.Angles_Mult, (Vector3{0, 0, 1}));
         EXPECT_FLOAT_EQ(m.L_Tensor[3], -0.5f);
         EXPECT_EQ(m.S_Tensor(1, 2), 2.0f);
         EXPECT_EQ(m.S_Tensor(2, 1), 4.0f);
         EXPECT_EQ(m.S_Tensor_Mult(3, 1), 3.0f);
         EXPECT_EQ(atom(m.Atom_Coords_Mult, 1), (Vector3{1, 1, 1}));
         // O1 has three codes, which cover the coordinates only, so its Biso multiplier remains 0.
         // H2 has five, and the last two become its Biso and occupancy multipliers.
         EXPECT_EQ(atom(m.Atom_Biso_Mult, 1), 0.0f);
         // The line of H1 ends after the first reference, so Biso and occupancy keep their
         // defaults of 0.5 and 1.
         EXPECT_EQ(atom(m.Atom_Biso, 2), 0.5f);
         EXPECT_EQ(atom(m.Atom_Occ, 2), 1.0f);
         EXPECT_EQ(atom(m.Atom_Connectivity, 3), (Int3{1, 2, 0}));
         EXPECT_EQ(atom(m.Atom_Biso_Mult, 3), 4.0f);
         EXPECT_EQ(atom(m.Atom_Occ_Mult, 3), 5.0f);
         EXPECT_EQ(m.Centre_Code, (Int3{0, 0, 0}));  // the readers set no code numbers
       }},
      {"lower-case keyword and kind, leading blanks", "   molecule 1 Ne cartesian\nNe1 Ne 1 2 3\n", "", nullptr,
       [](const Molecule_Record_Type& m) {
         // Without the X in the keyword no position line is read: the atom follows the instruction
         // directly and the angle type stays blank.
         EXPECT_FALSE(m.Placed_In_Crystal);
         EXPECT_EQ(m.Coordinates_Type, "C");
         EXPECT_EQ(m.Angles_Type, " ");
         EXPECT_EQ(atom(m.Atom_Coords, 1), (Vector3{1, 2, 3}));
       }},
      {"lower-case molex", "molex 1 A F\n0 0 0 0 0 0 p ---\n0 0 0 0 0 0\nX1 X\n", "", nullptr,
       [](const Molecule_Record_Type& m) {
         EXPECT_TRUE(m.Placed_In_Crystal);
         // The angle word is stored in upper case. The tensor word --- names no tensor, so the
         // atom comes right after the six codes.
         EXPECT_EQ(m.Angles_Type, "P");
         EXPECT_EQ(m.TLS_Type, "---");
       }},
      {"quoted name with a blank", "MOLE 1 \"Water mol\" Z\nO1 O\n", "", nullptr,
       [](const Molecule_Record_Type& m) { EXPECT_EQ(m.Molecule_Name, "Water mol"); }},
      {"25-character name", "MOLE 1 ABCDEFGHIJKLMNOPQRSTUVWXY c\nA1 A\n", "", nullptr,
       [](const Molecule_Record_Type& m) { EXPECT_EQ(m.Molecule_Name, "ABCDEFGHIJKLMNOPQRST"); }},
      {"three words", "MOLE 1 Cartesian\nA1 A\n",
       "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file!",
       "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!", nullptr},
      {"count 0", "MOLE 0 W C ! none\nA1 A\n", "Error reading the number of atoms in a molecule: MOLE 0 W C", nullptr,
       [](const Molecule_Record_Type& m) { EXPECT_TRUE(m.Atom_Label.empty()); }},
      {"count -3", "  MOLE -3 W C\n", "Error reading the number of atoms in a molecule: MOLE -3 W C", nullptr, nullptr},
      {"count in letters", "MOLE two W C\n", "Error reading the number of atoms in a molecule: MOLE two W C", nullptr,
       nullptr},
      {"count beyond the bound", "MOLE 2000000000 X C\nA1 A\n",
       "Error reading the number of atoms in a molecule: MOLE 2000000000 X C", nullptr,
       [](const Molecule_Record_Type& m) { EXPECT_TRUE(m.Atom_Label.empty() && m.N_Atoms == 0); }},
      {"count beyond the lines of the range", "MOLE 5 X C\nA1 A\nA2 A\n", "Error reading Molecule information!",
       "Error reading the number of atoms in a molecule: MOLE 5 X C", nullptr},
      {"unknown kind", "MOLE 2 W Q\nA1 A\nA2 A\n", "Coordinates Type for Molecule Unknown!", nullptr,
       [](const Molecule_Record_Type& m) {
         // The kind is rejected after the count and the name have been stored, so the failed
         // record still has both, together with its arrays for two atoms.
         EXPECT_EQ(m.N_Atoms, 2);
         EXPECT_EQ(m.Atom_Label.size(), 2u);
         EXPECT_EQ(m.Molecule_Name, "W");
       }},
      {"tensor word T", "MOLEX 1 A C\n0 0 0 0 0 0 P T\n0 0 0 0 0 0\n1 2 3 4 5 6\n0 0 0 0 0 0\nX1 X\n", "", nullptr,
       [](const Molecule_Record_Type& m) {
         EXPECT_EQ(m.T_Tensor[5], 6.0f);
         EXPECT_EQ(m.TLS_Type, "T");
       }},
      {"tensor word xLS", "MOLEX 1 A C\n0 0 0 0 0 0 P xLS\n0 0 0 0 0 0\n1 1 1 0 0 0\n0 0 0 0 0 0\n"
                          "1 2 3 4 5 6 7 8 9\n0 0 0 0 0 0 0 0 0\nX1 X\n", "", nullptr,
       [](const Molecule_Record_Type& m) {
         // A tensor is read when its letter stands at its own place in the word: T first, L
         // second, S third. In xLS the first place holds no T, so the first pair of lines goes to
         // L and T stays zero. In the next case LS has both letters one place too early, and no
         // tensor is read.
         EXPECT_EQ(m.T_Tensor[0], 0.0f);
         EXPECT_EQ(m.L_Tensor[0], 1.0f);
         EXPECT_EQ(m.S_Tensor(3, 3), 9.0f);
       }},
      {"tensor word LS reads no tensor", "MOLEX 1 A C\n0 0 0 0 0 0 P LS\n0 0 0 0 0 0\nX1 X 1 2 3\n", "", nullptr,
       [](const Molecule_Record_Type& m) { EXPECT_EQ(atom(m.Atom_Coords, 1), (Vector3{1, 2, 3})); }},
      {"centre line of seven words", "MOLEX 1 A C\n0 0 0 0 0 0 P\n", "Error reading the position and angles of the molecule: A",
       nullptr, nullptr},
      {"code line of five numbers", "MOLEX 1 A C\n0 0 0 0 0 0 P T\n0 0 0 0 0\n",
       "Error reading the position and angles of the molecule: A", nullptr, nullptr},
      {"T line of five numbers", "MOLEX 1 A C\n0 0 0 0 0 0 P T\n0 0 0 0 0 0\n1 2 3 4 5\n",
       "Error reading the tensor T of the molecule: A", nullptr, nullptr},
      {"L codes of seven numbers", "MOLEX 1 A C\n0 0 0 0 0 0 P -L\n0 0 0 0 0 0\n1 2 3 4 5 6\n1 2 3 4 5 6 7\n",
       "Error reading the codes of the tensor L of the molecule: A", nullptr, nullptr},
      {"S line with a word among its numbers", "MOLEX 1 A C\n0 0 0 0 0 0 P --S\n0 0 0 0 0 0\n1 2 3 4 x 6 7 8 9\n",
       "Error reading the tensor S of the molecule: A", nullptr, nullptr},
      {"MOLEX line missing", "MOLEX 1 A C\n", "Error reading Molecule information!",
       "Error reading the number of atoms in a molecule: MOLEX 1 A C", nullptr},
      {"MOLEX code line missing", "MOLEX 1 A C\n0 0 0 0 0 0 P N\n", "Error reading Molecule information!", nullptr,
       nullptr},
      {"vary with four codes", "MOLE 1 A C\nA1 A 0 0 0 VARY\n1 1 1 1\n",
       "Error reading the refinement codes of atoms in the molecule: A", nullptr, nullptr},
      {"vary at the end of the text", "MOLE 1 A C\nA1 A 0 0 0 VARY\n",
       "Error reading the refinement codes of atoms in the molecule: A", nullptr, nullptr},
      {"marker alone after label and type", "MOLE 1 A C\nA1 A varying\n", "Error reading Molecule information (II)!",
       nullptr, nullptr},
      {"marker as the chemical type", "MOLE 1 A C\nA1 VARYING\n", "", nullptr,
       [](const Molecule_Record_Type& m) { EXPECT_EQ(atom(m.Atom_Type, 1), "VARY"); }},
      {"nine numbers", "MOLE 1 A C\nA1 A 1 2 3 0 0 0 1 1 9\n", "Error reading the atoms in the molecule: A", nullptr,
       nullptr},
      {"a word after the numbers and a blank atom line", "MOLE 2 A C\nA1 A 1 2 3 x 7\n\n", "", nullptr,
       [](const Molecule_Record_Type& m) {
         // Reading numbers stops at the first word, so the 7 behind x is ignored and does not
         // become a reference. The empty line after it still counts as an atom, with a blank label
         // and the default Biso.
         EXPECT_EQ(atom(m.Atom_Connectivity, 1), (Int3{0, 0, 0}));
         EXPECT_EQ(atom(m.Atom_Label, 2), "");
         EXPECT_EQ(atom(m.Atom_Biso, 2), 0.5f);
       }},
      {"z-matrix atom 3 without N2", "MOLE 3 Z Z\nA1 A\nA2 A 1.0\nA3 A 1.2 100 0 2 0\n",
       "The Z-matrix connectivity is wrong: 1.2 100 0 2 0", nullptr,
       [](const Molecule_Record_Type& m) { EXPECT_EQ(atom(m.Atom_Connectivity, 2), (Int3{1, 0, 0})); }},
      {"z-matrix negative reference", "MOLE 4 Z Z\nA1 A\nA2 A 1 0 0 1\nA3 A 1 90 0 1 2\nA4 A 1 90 0 -1 2 1\n",
       "The Z-matrix connectivity is wrong: 1 90 0 -1 2 1", nullptr, nullptr},
      {"cartesian with an incomplete connectivity", "MOLE 3 C C\nA1 A\nA2 A 1.0\nA3 A 1.2 100 0 2 0\n", "", nullptr,
       [](const Molecule_Record_Type& m) { EXPECT_FALSE(m.Has_Connectivity); }},
      {"end of file inside the atoms", "MOLEX 3 E C\n0 0 0 0 0 0 P N\n0 0 0 0 0 0\nA1 A 1\nA2 A 2\n",
       "Error reading Molecule information!", nullptr,
       [](const Molecule_Record_Type& m) {
         // Running out of text keeps what was read so far: the count stays 3, atoms 1 and 2 have
         // their data and atom 3 remains blank.
         EXPECT_EQ(m.N_Atoms, 3);
         EXPECT_EQ(atom(m.Atom_Coords, 2)[0], 2.0f);
         EXPECT_EQ(atom(m.Atom_Label, 3), "");
       }},
      {"no block", "title\n! MOLE\n", "Molecule not found in file!", "Not found Molecule", nullptr},
  };
}

}  // namespace

TEST(Molecule_Readers, both_readers_give_each_block_its_record_or_message) {
  for (const Block_Case& c : block_cases()) {
    SCOPED_TRACE(c.name);
    const Outcome file = by_file(c.text);
    const Outcome lines = by_lines(split(c.text));
    const std::string want_file = c.file_message;
    const std::string want_lines = c.lines_message ? c.lines_message : c.file_message;
    // An empty expected message stands for success, so flag and message are checked against the
    // same string.
    EXPECT_EQ(file.failed, !want_file.empty());
    EXPECT_EQ(file.message, want_file);
    EXPECT_EQ(lines.failed, !want_lines.empty());
    EXPECT_EQ(lines.message, want_lines);
    // Checked for failing blocks too: whatever stopped the reader, the arrays of the record must
    // still fit together.
    EXPECT_TRUE(Arrays_Consistent(file.mol));
    if (c.lines_message == nullptr) {
      // Compared only where both readers should stop for the same reason; with different messages
      // they have read different amounts of the block.
      EXPECT_EQ(dump(file.mol), dump(lines.mol));
    }
    if (c.check) c.check(file.mol);
  }
}

TEST(Molecule_Readers, successive_blocks_then_not_found) {
  const std::string text = std::string(Water) + "some line\nMOLE 1 Second Z\nX1 X\n";
  // One connection serves three calls, because the file reader goes on from the unit's current
  // position. The second call thus passes over "some line" before it reaches the second block.
  runtime::Connect_Unit_To_Memory(Unit, text);
  Molecule_Record_Type m;
  read_molecule(Unit, m);
  EXPECT_FALSE(Molecules_Error_State.flag);
  EXPECT_EQ(m.Molecule_Name, "Water");
  read_molecule(Unit, m);
  EXPECT_FALSE(Molecules_Error_State.flag);
  EXPECT_EQ(m.Molecule_Name, "Second");
  read_molecule(Unit, m);
  EXPECT_TRUE(Molecules_Error_State.flag);
  EXPECT_EQ(Molecules_Error_State.message.trimmed(), "Molecule not found in file!");
  // Nothing remains of the second molecule, although the same record was passed in again.
  EXPECT_EQ(m.N_Atoms, 0);
  runtime::Close_Unit(Unit);

  const std::vector<std::string> lines = split(text);
  const int n = static_cast<int>(lines.size());
  int first = 1;
  Load_Molecule_From_Lines(lines, first, n, m);
  EXPECT_EQ(first, 16);  // the code line of the last atom
  Load_Molecule_From_Lines(lines, first, n, m);
  EXPECT_FALSE(Molecules_Error_State.flag);
  EXPECT_EQ(m.Molecule_Name, "Second");
  EXPECT_EQ(first, n);
  Load_Molecule_From_Lines(lines, first, n, m);
  EXPECT_EQ(Molecules_Error_State.message.trimmed(), "Not found Molecule");
  // A search without a hit leaves the number one past the range, here 20, so a caller looping over
  // blocks does not meet the same lines again.
  EXPECT_EQ(first, n + 1);
}

TEST(Molecule_Readers, torsions_fold_in_the_file_reader_only) {
  const std::string text =
      "MOLE 6 T Z\nA1 A\nA2 A 1\nA3 A 1 90 0 1 2\nA4 A 1 90 200 1 2 3\nA5 A 1 90 600 1 2 3\n"
      "A6 A 1 90 -200 1 2 3\n";
  const Outcome file = by_file(text);
  const Outcome lines = by_lines(split(text));
  ASSERT_FALSE(file.failed || lines.failed);
  // The fold takes off or adds a single turn: 200 - 360 = -160, 600 - 360 = 240 and -200 + 360 =
  // 160. The result for 600 shows that it is no full reduction to the range from -180 to 180.
  const float folded[] = {-160.0f, 240.0f, 160.0f}, kept[] = {200.0f, 600.0f, -200.0f};
  for (int i = 4; i <= 6; ++i) {
    EXPECT_EQ(atom(file.mol.Atom_Coords, i)[2], folded[i - 4]);
    EXPECT_EQ(atom(lines.mol.Atom_Coords, i)[2], kept[i - 4]);
  }
  const Outcome file270 = by_file("MOLE 4 T Z\nA1 A\nA2 A 1\nA3 A 1 90 0 1 2\nA4 A 1 90 270 1 2 3\n");
  // 270 lies past 180 as well and becomes 270 - 360 = -90.
  EXPECT_EQ(atom(file270.mol.Atom_Coords, 4)[2], -90.0f);
}

TEST(Molecule_Readers, lines_beyond_column_150) {
  // Left adjustment before the cut: the lines reader sees the atom, the file
  // reader a blank line.
  const std::string text = "MOLE 1 A C\n" + std::string(160, ' ') + "A1 A 1 2 3\n";
  const Outcome file = by_file(text);
  const Outcome lines = by_lines(split(text));
  // The blank line is accepted as an atom without a label, just like the empty atom line among the
  // block cases.
  EXPECT_EQ(atom(file.mol.Atom_Label, 1), "");
  EXPECT_EQ(atom(lines.mol.Atom_Label, 1), "A1");
  EXPECT_EQ(atom(lines.mol.Atom_Coords, 1), (Vector3{1, 2, 3}));
}

TEST(Molecule_Readers, first_line_on_return) {
  const std::vector<std::string> lines = split("junk\nMOLE 1 A C\nA1 A\nMOLEX 2 B C\n0 0 0 0 0 0 P N\n0 0 0 0 0 0\n"
                                               "B1 B\nB2 B 0 0 0 VARY\n1 1 1\nMOLE 1 C C\nC1 C Q\n");
  // A range given to the lines reader, with the message and the value of First_Line expected
  // afterwards.
  struct Range_Case {
    int first, last;
    const char* message;
    int first_after;
  };
  const Range_Case cases[] = {
      {2, 3, "", 3},                       // the instruction at the entry line; block ends at Last_Line
      {3, 3, "Not found Molecule", 4},     // a range without MOLE: Last_Line + 1
      {5, 4, "Not found Molecule", 5},     // an empty range: nothing examined, number kept
      {4, 8, "Error reading the refinement codes of atoms in the molecule: B", 9},  // VARY on the last line
      {4, 7, "Error reading Molecule information!", 8},  // one atom line short (MOLEX block)
      {10, 11, "", 11},
      {1, 2, "Error reading the number of atoms in a molecule: MOLE 1 A C", 2},  // no line left for the atom
      {0, 3, "Not found Molecule", 0},     // lines outside the array are missing
  };
  // The table fixes three outcomes. Success leaves the number on the last line of the block;
  // running out of lines leaves it one past the range, as 4 to 7 gives 8; a count too large for
  // the range leaves it on the instruction, as 1 to 2 gives 2.
  for (const Range_Case& c : cases) {
    SCOPED_TRACE(c.first);
    const Outcome o = by_lines(lines, c.first, c.last);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.first, c.first_after);
  }
  // A failure on the contents of a line leaves First_Line there.
  const Outcome bad = by_lines(split("x\nMOLE 2 A C\nA1 A 1 2 3 4 5 6 7 8 9\nA2 A\n"));
  EXPECT_EQ(bad.first, 3);
}
