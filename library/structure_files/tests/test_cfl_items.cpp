/*
 * Runs the readers of single .cfl items on short texts and checks both the stored values and the
 * exact message left in the shared error state. Most tests walk a table of input lines with the
 * expected result beside each. The readers of whole texts take a window of first and last line,
 * counted from 1 with both ends included. Several tests read good input straight after a failure
 * and expect a clear flag, so they also rely on those readers clearing the state on entry.
 */
#include "library/structure_files/cfl_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"
#include "library/text/text_basics.h"

using namespace qv;
using structure_files::Structure_Files_Error_State;

namespace {

// Drops the blanks that fill the message to its 150 columns. Leading blanks stay, and several
// expected messages begin with one or two.
std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

// The atoms Read_CFL_Atoms stores from every line of `text` in a list of `room`.
int atoms_stored(const char* text, int room) {
  const std::vector<std::string> lines = sf_test::lines_of(text);
  atoms::Atom_Site_List_Type list;
  // The room is fixed here, before the read; N_Atoms afterwards tells how many of those places
  // were filled.
  atoms::Allocate_Atom_List(room, list);
  structure_files::Read_CFL_Atoms(lines, 1, static_cast<int>(lines.size()), list);
  return list.N_Atoms;
}

// Fills with blanks to n columns, or cuts a longer text to n. Needed where a message is compared
// in full width: padded("O1", 20) is "O1" and 18 blanks.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

}  // namespace

// The numbers after the species are x, y, z, Biso, Occ, Moment and Charge, and the ones left out
// are expected as 0. A charge left out comes from the species instead, so FE3+ gives 3 and C4-
// gives -4. Info is "None" without a comment, and otherwise the text after the mark with its
// leading blank.
TEST(CflAtomLine, ReadsLabelSpeciesNumbersAndComment) {
  const struct {
    const char* line;
    const char* label;
    // Compared in its full two columns, so a one-letter element is written with a blank: "O ".
    const char* chem;
    const char* species;
    float x, biso, occ, moment, charge;
    const char* info;
  } cases[] = {
      {"atom  O1  O  0.25 0.25 0.25", "O1", "O ", "O", 0.25f, 0, 0, 0, 0, "None"},
      {"ATOM Fe1 FE3+ 0 0 0 0.5 1.0", "Fe1", "Fe", "FE3+", 0, 0.5f, 1.0f, 0, 3, "None"},
      {"ATOM Mn1 Mn 0 0 0 0.3 1.0 4.5 2.0 # high spin", "Mn1", "Mn", "Mn", 0, 0.3f, 1.0f, 4.5f, 2.0f,
       " high spin"},
      // Labels keep their 20 characters, so Oxygen12 and Oxygen13 stay two atoms.
      {"ATOM Oxygen12 O 0.1 0.2 0.3", "Oxygen12", "O ", "O", 0.1f, 0, 0, 0, 0, "None"},
      {"ATOM Abcdefghijklmnopqrstuvw O 0.1 0.2 0.3", "Abcdefghijklmnopqrst", "O ", "O", 0.1f, 0, 0, 0, 0, "None"},
      // Deviations in parentheses; a sign or digit second leaves one letter.
      {"Atoms C1 C4- 0.1234(5) 0.2 0.3 1.25(10)", "C1", "C ", "C4-", 0.1234f, 1.25f, 0, 0, -4, "None"},
      {"ATOM H1 h 0.5 0.5 0.5", "H1", "H ", "h", 0.5f, 0, 0, 0, 0, "None"},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    // A new atom for each row, so a value left by the row before cannot make a check pass.
    atoms::Atom_Site_Type atom;
    structure_files::Read_CFL_Atom_Line(line, atom);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << c.line << ": " << message();
    EXPECT_EQ(atom.Label.trimmed(), c.label) << c.line;
    EXPECT_EQ(atom.Chem_Symbol.view(), c.chem) << c.line;
    EXPECT_EQ(atom.Species.trimmed(), c.species) << c.line;
    EXPECT_FLOAT_EQ(atom.X[0], c.x) << c.line;
    EXPECT_FLOAT_EQ(atom.Biso, c.biso) << c.line;
    EXPECT_FLOAT_EQ(atom.Occ, c.occ) << c.line;
    EXPECT_FLOAT_EQ(atom.Moment, c.moment) << c.line;
    EXPECT_FLOAT_EQ(atom.Charge, c.charge) << c.line;
    EXPECT_EQ(atom.Info.trimmed(), c.info) << c.line;
    EXPECT_EQ(atom.U_Type.view(), "none");
    EXPECT_EQ(atom.Thermal_Type.view(), "isotr");
  }
  // The figure in parentheses counts units of the last decimal: 0.1234(5) has the deviation 0.0005
  // and 0.25(12) has 0.12. A plain 0.5 has deviation 0.
  std::string line = "atom C1 C 0.1234(5) 0.5 0.25(12)";
  atoms::Atom_Site_Type atom;
  structure_files::Read_CFL_Atom_Line(line, atom);
  EXPECT_FLOAT_EQ(atom.X_Sigma[0], 0.0005f);
  EXPECT_FLOAT_EQ(atom.X_Sigma[1], 0.0f);
  EXPECT_FLOAT_EQ(atom.X_Sigma[2], 0.12f);
}

// The digit may stand before the sign (Fe3+, O2-) or after it (Fe+3, Cl-1). A sign with no digit
// beside it gives 0, not 1, as Na+, O- and +Fe show.
TEST(CflAtomLine, ChargeComesFromThePositionOfTheSign) {
  const struct {
    const char* species;
    float charge;
  } cases[] = {{"Fe3+", 3}, {"FE3+", 3}, {"O2-", -2}, {"Cl-1", -1}, {"O-2", -2}, {"Fe+3", 3},
               {"Na+", 0},  {"H+", 0},   {"Fe", 0},   {"S6+", 6},  {"+Fe", 0}, {"O-", 0}};
  for (const auto& c : cases) {
    // The three zeros are needed because a line without coordinates is refused and would never
    // show a charge.
    std::string line = std::string("ATOM X1 ") + c.species + " 0 0 0";
    atoms::Atom_Site_Type atom;
    structure_files::Read_CFL_Atom_Line(line, atom);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << c.species;
    EXPECT_FLOAT_EQ(atom.Charge, c.charge) << c.species;
  }
  // A charge given as a number wins over the species.
  std::string line = "ATOM Fe1 Fe3+ 0 0 0 0.5 1.0 0 2.5";
  // Fields go by position: 0.5 is Biso, 1.0 Occ, 0 the moment and 2.5 the charge. The moment has
  // to be written, even as 0, to reach the charge.
  atoms::Atom_Site_Type atom;
  structure_files::Read_CFL_Atom_Line(line, atom);
  EXPECT_FLOAT_EQ(atom.Charge, 2.5f);
}

// Three failures are told apart. One or two coordinates give the "Coordinates" message, no number
// at all after the species gives "parameters", and a first word other than the keyword, or an
// empty line, gives the keyword message, which has no label to name.
TEST(CflAtomLine, FailuresNameTheAtom) {
  const struct {
    const char* line;
    std::string message;
  } cases[] = {
      {"ATOM O1 O 0.1 0.2", "Error reading Coordinates of atom:" + padded("O1", 20)},
      {"ATOM O1 O 0.1", "Error reading Coordinates of atom:" + padded("O1", 20)},
      {"ATOM O1 O", "Error reading parameters of atom:" + padded("O1", 20)},
      {"ATOM O1 O x y z", "Error reading parameters of atom:" + padded("O1", 20)},
      {"ATM O1 O 0 0 0", " Error reading the ATOM keyword"},
      {"", " Error reading the ATOM keyword"},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    atoms::Atom_Site_Type atom;
    structure_files::Read_CFL_Atom_Line(line, atom);
    EXPECT_TRUE(Structure_Files_Error_State.flag) << c.line;
    // Uses view() and not message(), so the blanks after the label and up to column 150 are
    // checked too.
    EXPECT_EQ(Structure_Files_Error_State.message.view(), padded(c.message, 150)) << c.line;
  }
}

// A number that does not read after the coordinates gave the atom a default
// B or occupancy: each is refused by its field, and what reads as before
// (more than seven numbers, a comment, deviations) still reads.
TEST(CflAtomLine, RefusesAFieldThatIsNoNumber) {
  // The bad rows hold a letter O for a zero, a decimal comma, a parenthesis that is not closed or
  // holds no digits, an exponent without figures, and nan, which common number parsers would
  // accept. The message quotes the field as written. The good rows show that checking stops at a
  // comment mark and after the seventh number.
  const struct {
    const char* line;
    const char* message;  // nullptr: read
  } cases[] = {
      {"Atom O O 0.3048 0.3048 0.0 O.5 0.2", "Error reading atom O: field Biso: 'O.5' is not a number"},
      {"Atom O O 0.3048 0.3048 0.0 0.5 O.2", "Error reading atom O: field Occ: 'O.2' is not a number"},
      {"Atom O1 O 0.1 0.2 0.3 0.5 1,0", "Error reading atom O1: field Occ: '1,0' is not a number"},
      {"Atom O1 O 0.1 0.2 0.3(x) 0.5", "Error reading atom O1: field z: '0.3(x)' is not a number"},
      {"Atom O1 O 0.1 0.2 0.3 0.5(2 1.0", "Error reading atom O1: field Biso: '0.5(2' is not a number"},
      {"Atom Mn1 Mn 0 0 0 0.3 1.0 4,5 2.0", "Error reading atom Mn1: field Moment: '4,5' is not a number"},
      {"Atom Mn1 Mn 0 0 0 0.3 1.0 4.5 +2e", "Error reading atom Mn1: field Charge: '+2e' is not a number"},
      {"Atom O1 O 0.1 0.2 0.3 nan 1.0", "Error reading atom O1: field Biso: 'nan' is not a number"},
      {"Atom O1 O 0.1 0.2 0.3 0.5 1.0 # Occ 1,0 as written", nullptr},
      {"Atom O1 O 0.1 0.2 0.3 0.5 1.0 ! O.5", nullptr},
      {"Atom Fe1 Fe 0 0 0 0.5 1 0 0 1 2 3", nullptr},     // more than seven numbers
      {"Atom Fe1 Fe 0 0 0 0.5 1 0 0 x", nullptr},         // a word after the seventh
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    atoms::Atom_Site_Type atom;
    structure_files::Read_CFL_Atom_Line(line, atom);
    if (c.message == nullptr) {
      EXPECT_FALSE(Structure_Files_Error_State.flag) << c.line << ": " << message();
      // Each row that must read has 0.5 as its fourth number, so one value serves them all.
      EXPECT_FLOAT_EQ(atom.Biso, 0.5f) << c.line;
      continue;
    }
    EXPECT_TRUE(Structure_Files_Error_State.flag) << c.line;
    EXPECT_EQ(message(), c.message) << c.line;
  }

  // In a window the atom is refused with its line, and the structure's
  // readers give the message (the other atoms read).
  EXPECT_EQ(atoms_stored("title TiO2\natom Ti Ti 0 0 0 0.4 1.0\natom O O 0.3048 0.3048 0.0 O.5 0.2\n", 2), 1);
  EXPECT_EQ(message(), "Error reading atom O: field Biso: 'O.5' is not a number at line 3");
}

// Exactly six values are needed: three, seven and none all fail. They are stored without scaling,
// whichever kind of parameter the key names.
TEST(CflAnisoLine, StoresSixValuesUnchangedOrFails) {
  atoms::Atom_Site_Type atom;
  atom.Label = "O1";
  structure_files::Read_CFL_Aniso_Line("u_ij 0.01 0.02(1) 0.03 0 -0.001 0.002", atom, "u_ij");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(atom.U_Type.view(), "u_ij");
  EXPECT_EQ(atom.Thermal_Type.view(), "aniso");
  const float want[6] = {0.01f, 0.02f, 0.03f, 0.0f, -0.001f, 0.002f};
  // U_Sigma[1] below belongs to 0.02(1), again one unit of the last decimal.
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(atom.U[static_cast<std::size_t>(k)], want[k]) << k;
  EXPECT_FLOAT_EQ(atom.U_Sigma[1], 0.01f);

  for (const char* bad : {"B_IJ 1 2 3", "beta 1 2 3 4 5 6 7", "beta"}) {
    atoms::Atom_Site_Type a;
    a.Label = "Fe1";
    // The key passed here is "b_ij" even for the lines that begin with beta, so the U_Type checked
    // below comes from this argument and not from the line.
    structure_files::Read_CFL_Aniso_Line(bad, a, "b_ij");
    EXPECT_TRUE(Structure_Files_Error_State.flag) << bad;
    EXPECT_EQ(message(), "  Error reading the anisotropic thermal parameters of atom:Fe1") << bad;
    EXPECT_EQ(a.U_Type.view(), "b_ij") << bad;  // set whatever the outcome
    EXPECT_EQ(a.Thermal_Type.view(), "isotr") << bad;
  }
}

// Five ATOM lines lie in the window and three atoms remain. O2 is refused for its two coordinates,
// and O3 is taken back when the anisotropic line after it fails. O4 therefore moves up to index 2,
// so an atom's index need not match its place in the text.
TEST(CflAtoms, ReadsEveryAtomWithItsAnisotropicLine) {
  const std::vector<std::string> lines = sf_test::lines_of(
      "title atoms\n"
      "atom O1 O 0.1 0.2 0.3\n"
      "u_ij 0.01 0.01 0.01 0 0 0\n"
      "   ATOM Fe1 Fe 0 0 0 0.5\n"   // indented: read as well
      "atom O2 O 0.5 0.5\n"          // two numbers: skipped
      "atom O3 O 0.1 0.1 0.1\n"
      "B_IJ 1 2 3\n"                 // three numbers: drops O3
      "atom O4 O 0.4 0.4 0.4\n"
      "beta 0.001 0.002 0.003 0 0 0\n");  // the last ATOM of the window, not of the array
  atoms::Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(6, list);
  structure_files::Read_CFL_Atoms(lines, 1, 8, list);
  ASSERT_EQ(list.N_Atoms, 3);
  EXPECT_EQ(list.Atoms[0].Label.trimmed(), "O1");
  EXPECT_EQ(list.Atoms[0].U_Type.view(), "u_ij");
  EXPECT_EQ(list.Atoms[0].Thermal_Type.view(), "aniso");
  EXPECT_EQ(list.Atoms[1].Label.trimmed(), "Fe1");
  EXPECT_EQ(list.Atoms[2].Label.trimmed(), "O4");
  EXPECT_EQ(list.Atoms[2].U_Type.view(), "beta");  // line 9 lies outside the window but inside the array
  EXPECT_EQ(list.Atoms.size(), 6u);                // the room stays
  // The first failure, with its line, is what the reader reports.
  ASSERT_TRUE(Structure_Files_Error_State.flag);
  EXPECT_EQ(message(), "Error reading Coordinates of atom:O2 at line 5");

  // An ATOM line on the last line of the array has no line after it.
  const std::vector<std::string> last = sf_test::lines_of("atom O1 O 0.1 0.2 0.3\n");
  // Reads into the list that already holds three atoms. A count of 1 shows that each call starts
  // the list anew, and the clear flag shows that the earlier failure is gone.
  structure_files::Read_CFL_Atoms(last, 1, 1, list);
  EXPECT_EQ(list.N_Atoms, 1);
  EXPECT_FALSE(Structure_Files_Error_State.flag);
}

// A list that is too small is an error and not a reason to grow: the atoms that fit are kept, and
// the message gives the room and the first line that found no place.
TEST(CflAtoms, NeverWritePastTheRoomOfTheList) {
  const char* three = "atom A1 O 0 0 0\natom A2 O 0 0 0\natom A3 O 0 0 0\n";
  const std::vector<std::string> lines = sf_test::lines_of(three);
  EXPECT_EQ(atoms_stored(three, 2), 2);
  EXPECT_EQ(message(), " Too many ATOM lines: the atom list holds 2 at line 3");

  // Never allocated, so the first ATOM line already finds no place; the reader must report that
  // and leave the count at 0.
  atoms::Atom_Site_List_Type none;  // no room at all
  structure_files::Read_CFL_Atoms(lines, 1, 3, none);
  EXPECT_EQ(none.N_Atoms, 0);
  EXPECT_TRUE(Structure_Files_Error_State.flag);

  structure_files::Labelled_Point_List_Type points;
  points.Name.resize(3);
  // Name and Code have three places and X two, so two points are stored and the third atom is
  // refused.
  points.Code.resize(3, 7);
  points.X.resize(2);  // the smallest array sets the room
  structure_files::Read_CFL_Atom_Points(lines, 1, 3, points);
  EXPECT_EQ(points.N_Points, 2);
  EXPECT_EQ(message(), " Too many ATOM lines: the point list holds 2 at line 3");
}

// The point reader passes over the u_ij line between the atoms, so two points come from three
// lines. Names are cut to 12 columns, which turns Oxygen_number_12 into Oxygen_numbe.
TEST(CflAtomPoints, KeepNamesInTwelveColumnsAndPositions) {
  const std::vector<std::string> lines =
      sf_test::lines_of("atom Oxygen_number_12 O 0.1 0.2 0.3\nu_ij 1 1 1 0 0 0\natom Fe1 Fe 0.5 0 0.25\n");
  structure_files::Labelled_Point_List_Type points;
  points.Name.resize(5);
  // Filled with 9 so that the 0 expected below can only come from the reader.
  points.Code.resize(5, 9);
  points.X.resize(5);
  structure_files::Read_CFL_Atom_Points(lines, 1, 3, points);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(points.N_Points, 2);
  EXPECT_EQ(points.Name[0].view(), "Oxygen_numbe");
  EXPECT_EQ(points.Code[0], 0);
  EXPECT_FLOAT_EQ(points.X[1][0], 0.5f);
  EXPECT_FLOAT_EQ(points.X[1][2], 0.25f);
}

// Covers three readers: one for a single line, one for plain values in a window, and one for a
// full cell with deviations. They share the rule of exactly six numbers and leave the caller's
// values alone on failure.
TEST(CflCell, LineValuesAndCellWithDeviations) {
  structure_files::Cell_Values v{};
  std::string line = "CELLS 5.1 5.2 5.3 90 91 92";
  structure_files::Read_CFL_Cell_Line(line, v);
  EXPECT_FALSE(Structure_Files_Error_State.flag);
  EXPECT_FLOAT_EQ(v[5], 92.0f);
  // Five and seven numbers both fail. The check on w[0] shows that nothing is stored before the
  // count is known to be right.
  for (const char* bad : {"CELL 5 5 5 90 90", "CELL 5 5 5 90 90 90 90"}) {
    std::string l = bad;
    structure_files::Cell_Values w{1, 2, 3, 4, 5, 6};
    structure_files::Read_CFL_Cell_Line(l, w);
    EXPECT_EQ(message(), " Error reading the Cell Parameters") << bad;
    EXPECT_FLOAT_EQ(w[0], 1.0f) << bad;
  }
  std::string bad_key = "CEL 5 5 5 90 90 90";
  // Writes to the same v that holds 5.1 from the first read. That value must survive this failure
  // and the next, since the check after Read_CFL_Cell_Values looks for it.
  structure_files::Read_CFL_Cell_Line(bad_key, v);
  EXPECT_EQ(message(), " Error reading the CELL keyword");

  // A title that holds the word cell is not the cell line.
  const std::vector<std::string> lines = sf_test::lines_of(
      "TITLE unit cell of silicon\n! cell 1 1 1 90 90 90\ncell 5.4307(2) 5.4307(2) 5.4307(2) 90 90 90\n");
  // Plain numbers only: 5.4307(2) is not one, and the values stay.
  structure_files::Read_CFL_Cell_Values(lines, 1, 3, v);
  EXPECT_EQ(message(), " Bad Cell Parameters...");
  EXPECT_FLOAT_EQ(v[0], 5.1f);
  const std::vector<std::string> plain = sf_test::lines_of("TITLE cell 1 1 1 90 90 90\ncell 4.9 4.9 5.4 90 90 120\n");
  // The title holds six good numbers after the word cell, so a search that did not insist on the
  // keyword at the start of the line would return 1 and not 4.9.
  structure_files::Read_CFL_Cell_Values(plain, 1, 2, v);
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(v[0], 4.9f);
  EXPECT_FLOAT_EQ(v[5], 120.0f);
  cell::Cell_Type c;
  // The same three lines that Read_CFL_Cell_Values refused are accepted here, because this reader
  // takes deviations: 5.4307(2) gives the length 5.4307 and the deviation 0.0002.
  structure_files::Read_CFL_Cell(lines, 1, 3, c);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(c.Lengths[0], 5.4307f);
  EXPECT_FLOAT_EQ(c.Length_Std[0], 0.0002f);
  EXPECT_EQ(c.Frame_Code, 'A');
  // The frame code is 'A' when the last argument is left out, as in the call before, and follows
  // the argument when it is given.
  structure_files::Read_CFL_Cell(lines, 1, 3, c, "C");
  EXPECT_EQ(c.Frame_Code, 'C');

  cell::Cell_Type untouched;
  untouched.Lengths = {7, 8, 9};
  const std::vector<std::string> seven = sf_test::lines_of("cell 5 5 5 90 90 90 90\n");
  structure_files::Read_CFL_Cell(seven, 1, 1, untouched);
  EXPECT_EQ(message(), " Bad Cell Parameters...");
  structure_files::Read_CFL_Cell(lines, 1, 1, untouched);  // the title line alone
  EXPECT_EQ(message(), " Bad Cell Parameters...");
  EXPECT_FLOAT_EQ(untouched.Lengths[0], 7.0f);
}

// Neither reader reports an error, even for too many numbers. Without a wave line both wavelengths
// are 1.54056; one number serves for both with ratio 0, and two numbers get the ratio 0.5. For the
// range, a single number is the upper limit with 0 below it, and no line at all gives 0 to 1.
TEST(CflWavelengthAndRange, TablesOfCounts) {
  const struct {
    const char* text;
    float l1, l2, ratio;
  } waves[] = {
      {"", 1.54056f, 1.54056f, 0},
      {"wave 0.7093\n", 0.7093f, 0.7093f, 0},
      {"wave 1.5406 1.5444\n", 1.5406f, 1.5444f, 0.5f},
      {"WAVE 1.5406 1.5444 0.48 ! Cu\n", 1.5406f, 1.5444f, 0.48f},
      {"wave 1 2 3 4\n", 1.54056f, -7.0f, 0},  // more than three: the second stays
      {"TITLE Heat wave 300K\nwave 0.5\n", 0.5f, 0.5f, 0},
  };
  for (const auto& w : waves) {
    const std::vector<std::string> lines = sf_test::lines_of(w.text);
    // Start values that no row would produce by reading. For "wave 1 2 3 4" they show that l1 is
    // set to its default and l2 is never written.
    float l1 = -1, l2 = -7, ratio = -1;
    structure_files::Read_CFL_Wavelength(lines, 1, static_cast<int>(lines.size()), l1, l2, ratio);
    EXPECT_FALSE(Structure_Files_Error_State.flag) << w.text;
    EXPECT_FLOAT_EQ(l1, w.l1) << w.text;
    EXPECT_FLOAT_EQ(l2, w.l2) << w.text;
    EXPECT_FLOAT_EQ(ratio, w.ratio) << w.text;
  }
  const struct {
    const char* text;
    float lo, hi;
  } ranges[] = {{"", 0, 1}, {"rngsl 0.8\n", 0, 0.8f}, {"rngsl 0.1 0.7\n", 0.1f, 0.7f}, {"rngsl 1 2 3\n", -1, -2}};
  for (const auto& r : ranges) {
    const std::vector<std::string> lines = sf_test::lines_of(r.text);
    // Three numbers leave both limits as they were, so that row expects these same -1 and -2.
    float lo = -1, hi = -2;
    structure_files::Read_CFL_Stl_Range(lines, 1, static_cast<int>(lines.size()), lo, hi);
    EXPECT_FALSE(Structure_Files_Error_State.flag) << r.text;
    EXPECT_FLOAT_EQ(lo, r.lo) << r.text;
    EXPECT_FLOAT_EQ(hi, r.hi) << r.text;
  }
}

// The keyword may be spgr or a longer form of spaceg in either case, but must begin the line:
// "title spgr of quartz" is passed over.
TEST(CflSpaceGroupSymbol, SpgrThenSpacegOrSubgroup) {
  const struct {
    const char* text;
    bool subgroup;
    const char* symbol;
  } cases[] = {
      {"spgr F m -3 m\n", false, "F m -3 m"},
      {"SPACEGROUP P 21/c\n", false, "P 21/c"},
      {"spgr I 41/a m d:2\nsubg I -4 m 2\n", true, "I -4 m 2"},
      {"title spgr of quartz\nspgr P 32 2 1\n", false, "P 32 2 1"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = sf_test::lines_of(c.text);
    runtime::Fixed_Text<20> symbol;
    // An optional that holds false is not the same as an empty one. The first makes the reader
    // take the subg line, though a spgr line comes before it; the second takes the space group.
    structure_files::Read_CFL_SpaceGroup_Symbol(lines, 1, static_cast<int>(lines.size()), symbol.ref(),
                                                c.subgroup ? std::optional<bool>(false) : std::nullopt);
    EXPECT_FALSE(Structure_Files_Error_State.flag) << c.text;
    EXPECT_EQ(symbol.trimmed(), c.symbol) << c.text;
  }
  const std::vector<std::string> none = sf_test::lines_of("cell 1 1 1 90 90 90\nspgr\n");
  runtime::Fixed_Text<20> symbol;
  // The keyword is there but no symbol follows it, which is a failure and not an empty symbol.
  structure_files::Read_CFL_SpaceGroup_Symbol(none, 1, 2, symbol.ref());
  EXPECT_EQ(message(), " Problems reading the Space Group symbol/number");
}

// Twelve numbers are the matrix row by row and then the origin. The row 1 to 9 would expose a
// transposed matrix, since m(1, 2) must be 2 and not 4. In the setting text each part between
// commas is one row, so a-b gives 1 -1 0, and the part after the semicolon is the origin, with 1/2
// read as 0.5.
TEST(CflTransformation, TwelveNumbersOrSettingText) {
  const struct {
    const char* text;
    float rows[3][3];
    float origin[3];
  } cases[] = {
      {"trans a-b,a+b,c;0,0,1/2\n", {{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}, {0, 0, 0.5f}},
      {"trans 1 2 3 4 5 6 7 8 9 0.1 0.2 0.3\n", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0.1f, 0.2f, 0.3f}},
      {"# trans 9 9 9 9 9 9 9 9 9 9 9 9\ntrans 1 0 0 0 1 0 0 0 1 0.5 0 0 ! comment\n",
       {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
       {0.5f, 0, 0}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = sf_test::lines_of(c.text);
    math3d::Matrix3<float> m;
    math3d::Vector3<float> o{};
    structure_files::Read_CFL_Transformation(lines, 1, static_cast<int>(lines.size()), m, o);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << c.text << message();
    // The matrix is indexed from 1, the expected rows and the origin from 0.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(m(i, j), c.rows[i - 1][j - 1]) << c.text << i << j;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(o[static_cast<std::size_t>(k)], c.origin[k]) << c.text;
  }
  const std::vector<std::string> empty = sf_test::lines_of("trans\n");
  math3d::Matrix3<float> m;
  math3d::Vector3<float> o{};
  // A keyword with nothing after it has its own short message, without the quoted string that the
  // next case expects.
  structure_files::Read_CFL_Transformation(empty, 1, 1, m, o);
  EXPECT_EQ(message(), " Bad matrix/origin setting...");
  // The twelve numbers are good by themselves. A "!" after them ends the line, as in the table
  // above, but a "#" there does not and spoils the read.
  const std::vector<std::string> bad = sf_test::lines_of("trans 1 0 0 0 1 0 0 0 1 0 0 0 # not a comment here\n");
  structure_files::Read_CFL_Transformation(bad, 1, 1, m, o);
  // rfind with position 0 tests the start of the message only, so the cause given after the arrow
  // is left open.
  EXPECT_EQ(message().rfind(" Bad matrix/origin setting in string: 1 0 0 0 1 0 0 0 1 0 0 0 # not a comment here -> ", 0),
            0u)
      << message();
}
