/*
 * Runs the SHELX reader at two levels: whole texts go through Read_SHX_Structure or
 * Read_Structure_File, and single cards go through the Parse_SHX functions, which move a line
 * cursor. Fixture files are compared with reference values kept in a text file, while the other
 * tests build short inputs inline so that one rule shows at a time. Failure is reported through
 * the shared Structure_Files_Error_State and not by a return value, so a test must look at that
 * state before its next read.
 */
#include "library/structure_files/shx_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell_conversions.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"
#include "library/text/text_basics.h"

using namespace qv;
using structure_files::Structure_Files_Error_State;

namespace {

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

struct Shx {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
};

// The error state is left for the caller to check. After a failed read the returned Shx still
// comes back, and its contents should not be relied on.
Shx read(const std::string& text) {
  const std::vector<std::string> lines = sf_test::lines_of(text);
  Shx s;
  structure_files::Read_SHX_Structure(lines, static_cast<int>(lines.size()), s.cell, s.group, s.atoms);
  return s;
}

// A file that cannot be opened gives an empty string and no error here. The failure then shows in
// the caller, as a reader error or a wrong value.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/shx/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Operators as "r11 .. r33 t1 t2 t3", translations in 24ths reduced into 0..23.
std::set<std::string> op_set(const symmetry::SpaceGroup_Type& g) {
  std::set<std::string> s;
  // Bounded by the vector as well as by Multiplicity, so a group that claims more operators than
  // it stores is not read past its end.
  for (int i = 0; i < g.Multiplicity && i < static_cast<int>(g.Ops.size()); ++i) {
    const auto& op = g.Ops[static_cast<std::size_t>(i)];
    std::string row;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) row += std::to_string(op.Rotation(r, c)) + " ";
    for (int k = 0; k < 3; ++k) {
      // Rounding absorbs float error, so a stored 0.3333333 gives exactly 8. Halves, thirds,
      // quarters and sixths are all whole numbers of 24ths.
      const long t = std::lround(24.0 * op.Translation[static_cast<std::size_t>(k)]);
      // The remainder of a negative number is negative in C++, hence the second step: -1/2 gives t
      // = -12, then 12, the same text as +1/2. No blank follows the third translation, because the
      // row must equal the reference line character for character.
      row += std::to_string(((t % 24) + 24) % 24) + (k < 2 ? " " : "");
    }
    // The set makes the order of operators irrelevant and folds equal ones, so a comparison of
    // sets does not notice a repeated operator.
    s.insert(row);
  }
  return s;
}

// The test reads the atom words by position: 0 label, 1 to 3 coordinates, 4 "iso" or another word,
// 5 occupancy, 6 and 7 the multiplicities m and M, from 8 on either one U or six betas, and the
// element last.
struct Ref_File {
  std::set<std::string> ops;
  std::vector<std::vector<std::string>> atoms;  // words after "atom"
};

// A "file" line chooses the entry that the "op" and "atom" lines after it add to, so the order of
// lines matters. Lines with another key are skipped, and a file gets an entry only with its first
// op or atom.
std::map<std::string, Ref_File> shx_reference() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/shx_reference.txt");
  std::map<std::string, Ref_File> ref;
  std::string file;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "file") {
      w >> file;
    } else if (key == "op") {
      std::string rest;
      std::getline(w, rest);
      // getline leaves the blank that separates the key from the operator, and substr(1) drops it.
      // At least that one character has to follow "op".
      ref[file].ops.insert(rest.substr(1));
    } else if (key == "atom") {
      std::vector<std::string> words;
      for (std::string x; w >> x;) words.push_back(x);
      ref[file].atoms.push_back(words);
    }
  }
  return ref;
}

}  // namespace

// The fixtures against cctbx's from_shelx: operators, positions, elements, U_iso,
// beta = 2 pi^2 u_star, and occupancies once ours (site occupancy times m/M)
// are multiplied by M/m.
TEST(ShxReader, FixturesAgreeWithCctbx) {
  const auto ref = shx_reference();
  // Without this count a missing or empty reference file would let the loop run zero times and the
  // test pass.
  ASSERT_EQ(ref.size(), 7u);
  for (const auto& [name, r] : ref) {
    const Shx s = read(fixture(name));
    ASSERT_FALSE(Structure_Files_Error_State.flag) << name << ": " << message();
    EXPECT_EQ(op_set(s.group), r.ops) << name;
    // This has to stop the test, since the loop below indexes the atoms read by the reference's
    // count.
    ASSERT_EQ(s.atoms.N_Atoms, static_cast<int>(r.atoms.size())) << name;
    for (std::size_t k = 0; k < r.atoms.size(); ++k) {
      const auto& w = r.atoms[k];
      const atoms::Atom_Site_Type& a = s.atoms.Atoms[k];
      const std::string where = name + " " + w[0];
      // SHELX labels are of any case; cctbx gives them in upper case.
      EXPECT_EQ(text::Upper_Case(a.Label.trimmed()), w[0]) << where;
      // The element is taken from the end because the words before it differ in number: one U for
      // an isotropic atom, six values otherwise.
      EXPECT_EQ(a.Chem_Symbol.trimmed(), w.back()) << where;
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(a.X[static_cast<std::size_t>(j)], std::stod(w[1 + static_cast<std::size_t>(j)]), 1e-5) << where;
      const double m = std::stod(w[6]), big_m = std::stod(w[7]);
      EXPECT_EQ(a.Mult, static_cast<int>(m)) << where;
      // With m = 2 and M = 4 a fully occupied site is stored as 0.5, and 0.5 x 4 / 2 gives back
      // the 1.0 of the reference.
      EXPECT_NEAR(a.Occ * big_m / m, std::stod(w[5]), 1e-5) << where;
      if (w[4] == "iso") {
        EXPECT_EQ(a.Thermal_Type.trimmed(), "isotr") << where;
        EXPECT_NEAR(a.U_Equiv, std::stod(w[8]), 1e-5) << where;
        // The factor is 8 pi^2, which turns U into B: U = 0.02 gives B = 1.579.
        EXPECT_NEAR(a.Biso, 78.95683 * std::stod(w[8]), 1e-4) << where;
      } else {
        EXPECT_EQ(a.Thermal_Type.trimmed(), "aniso") << where;
        EXPECT_EQ(a.U_Type.trimmed(), "beta") << where;
        for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(a.U[j], std::stod(w[8 + j]), 1e-5) << where;
      }
    }
  }
}

TEST(ShxReader, TitleCellAndCards) {
  const std::vector<std::string> lines = sf_test::lines_of(fixture("p21c.res"));
  // Line numbers count from 1. The cursor goes in as the line to start from and comes out moved,
  // so it is set back to 1 before each further card is looked for.
  int first = 1;
  std::array<float, 6> cell{}, sig{};
  float wave = 0;
  int z = 0;
  structure_files::Parse_SHX_Cell(lines, first, 99, cell, &sig, &wave, &z);
  EXPECT_EQ(first, 3);  // the ZERR line
  EXPECT_FLOAT_EQ(wave, 0.71073f);
  EXPECT_FLOAT_EQ(cell[4], 105.0f);
  EXPECT_FLOAT_EQ(sig[4], 0.01f);
  EXPECT_EQ(z, 4);
  std::string title;
  first = 1;
  structure_files::Parse_SHX_Title(lines, first, 99, title);
  EXPECT_EQ(title, "a test structure whose title holds the word cell");
  int n = 0;
  std::vector<std::string> symbols;
  std::vector<float> unit;
  first = 1;
  structure_files::Parse_SHX_Sfac(lines, first, 99, n, symbols, &unit);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(symbols, (std::vector<std::string>{"FE", "C", "O", "H"}));
  // One count per symbol, in the order of SFAC: FE 2, C 8, O 4, H 8.
  EXPECT_EQ(unit, (std::vector<float>{2, 8, 4, 8}));
  std::vector<float> fv;
  first = 1;
  structure_files::Parse_SHX_Fvar(lines, first, 99, n, fv);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(first, 10);

  // The SHELX long form of SFAC names one symbol per card.
  const std::vector<std::string> longform = {"SFAC C 2.31 20.84 1.02 10.21 1.59 0.57 0.87 51.65 0.22 =",
                                             "   0.00 0.00 0.00 1.00 12.0", "SFAC H O"};
  // The numbers after C, on the card and on its continuation line, must not be taken for symbols.
  // The following SFAC card adds to the list instead of replacing it, and the unit counts are left
  // out because that argument is optional.
  first = 1;
  structure_files::Parse_SHX_Sfac(longform, first, 3, n, symbols);
  EXPECT_EQ(symbols, (std::vector<std::string>{"C", "H", "O"}));
}

// The worked free-variable table with FVAR 0.5 0.3, the mended rows
// included: 20.0 gives 0 (p = 0), and a free variable FVAR does not define
// is an error.
TEST(ShxReader, FreeVariablesAndFixedValues) {
  // A value is read as 10m + p. 11.0 is fixed at 1; 21.0 is 1 x 0.3; -21.0 is 1 x (1 - 0.3) = 0.7;
  // 20.5 is 0.5 x 0.3 = 0.15; 0.5 has m = 0 and stays as it is; 31.0 asks for a third variable.
  const struct {
    const char* occ;
    float want;  // NaN: an error
  } cases[] = {{"11.0", 1.0f},  {"21.0", 0.3f},  {"-21.0", 0.7f}, {"20.5", 0.15f},
               {"20.0", 0.0f},  {"0.5", 0.5f},   {"31.0", NAN},   {"-31.0", NAN}};
  for (const auto& c : cases) {
    const std::string text = std::string("CELL 1 5 5 5 90 90 90\nSFAC C\nFVAR 0.5 0.3\nC1 1 10.25 0.1 -10.25 ") +
                             c.occ + " 0.01\nHKLF 4\n";
    const Shx s = read(text);
    // NaN has to be tested for by isnan, since it compares unequal even to itself.
    if (std::isnan(c.want)) {
      EXPECT_TRUE(Structure_Files_Error_State.flag) << c.occ;
      EXPECT_NE(message().find("line 4: atom C1: occupancy " + std::string(c.occ) + " names free variable 3, FVAR defines 2"),
                std::string::npos)
          << message();
      continue;
    }
    ASSERT_FALSE(Structure_Files_Error_State.flag) << c.occ << ": " << message();
    ASSERT_EQ(s.atoms.N_Atoms, 1);
    EXPECT_NEAR(s.atoms.Atoms[0].Occ, c.want, 1e-6) << c.occ;
    // 10.25 is a fixed coordinate and loses its 10, while -10.25 in the third place is kept as
    // written.
    EXPECT_FLOAT_EQ(s.atoms.Atoms[0].X[0], 0.25f);
    EXPECT_FLOAT_EQ(s.atoms.Atoms[0].X[2], -10.25f);
  }
  // Without FVAR, 21.0 names a free variable that is not there.
  read("CELL 1 5 5 5 90 90 90\nSFAC C\nC1 1 0 0 0 21.0 0.01\n");
  // One variable counts as defined even when the text has no FVAR card, so the first number that
  // fails is 2.
  EXPECT_NE(message().find("free variable 2, FVAR defines 1"), std::string::npos) << message();
}

// Instruction lines never make atoms, reading stops at HKLF, and the riding
// U of an H after an isotropic parent is the parent's own U.
TEST(ShxReader, InstructionsAreNoAtoms) {
  // UNIT and WGHT carry four numbers each here, enough to look like the start of an atom line, so
  // they must be told apart by name.
  const Shx s = read(
      "TITL cell\nCELL 1 5 6 7 90 90 90\nSFAC C H\nUNIT 4 4 4 4\nWGHT 0.1 0.2 0.3 0.4\n"
      "C1 1 0.1 0.2 0.3 11.0 0.02\nH1 2 0.2 0.2 0.3 11.0 -1.2\nH2 2 0.3 0.2 0.3 11.0 -6.0\n"
      "C2 1 0.5 0.5 0.5 11.0 0.01 0.02 =\n  0.03 0 0 0\nH3 2 0.4 0.4 0.4 11.0 -0.4 peak\nHKLF 4\nQ1 1 0 0 0 11 0.05 1.2\n");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  // C1, H1, H2, C2 and H3. Q1 stands after HKLF and is not counted.
  ASSERT_EQ(s.atoms.N_Atoms, 5);
  EXPECT_NEAR(s.atoms.Atoms[1].U_Equiv, 1.2f * 0.02f, 1e-7);
  EXPECT_FLOAT_EQ(s.atoms.Atoms[2].U_Equiv, -6.0f);  // not a riding value
  EXPECT_EQ(s.atoms.Atoms[3].Thermal_Type.trimmed(), "aniso");
  // SHELXL takes a negative U from -0.5 to -5 as a multiple of the parent's U. -0.4 and -6.0 lie
  // on either side of that band and come through unchanged, and the word "peak" after the number
  // does no harm.
  EXPECT_FLOAT_EQ(s.atoms.Atoms[4].U_Equiv, -0.4f);
  EXPECT_FLOAT_EQ(s.cell.Lengths[0], 5.0f);

  // Q-peaks on request.
  const std::vector<std::string> lines = sf_test::lines_of("C1 1 0 0 0 11 0.02\nHKLF 4\nQ1 1 0.5 0.5 0.5 11 0.05 1.2\nEND\n");
  atoms::Atom_Site_List_Type list;
  // This text has no CELL card, so the cell of the first read is passed in. The lines run from 1
  // to 4, and the last argument asks for the peaks after HKLF.
  structure_files::Read_SHX_Atoms(lines, 1, 4, 1, {1.0f}, {"C"}, s.cell, list, true);
  ASSERT_EQ(list.N_Atoms, 2);
  EXPECT_EQ(list.Atoms[1].Label.trimmed(), "Q1");
  // The same list is used again on purpose: a count of 1 shows that it is filled afresh and not
  // added to.
  structure_files::Read_SHX_Atoms(lines, 1, 4, 1, {1.0f}, {"C"}, s.cell, list);
  EXPECT_EQ(list.N_Atoms, 1);
}

// What SHELXL and Olex2 files hold around the atoms: a FRAG .. FEND block
// (fragment coordinates, no atoms), RESI and BEDE/LONE lines, a REM or TITL
// line ending in "=" (which continues nothing), continued cards and
// comments read by the card readers.
TEST(ShxReader, BlocksContinuationsAndCommentsOfRealFiles) {
  const Shx s = read(
      "TITL a=\nCELL 0.71073 5 6 7 90 100 90\nLATT -1\nSFAC C H\nUNIT 1 1\nFVAR 1.0\n"
      "FRAG 17 1.0 1.0 1.0 90 90 90\nC1 1 1.2 0.0 0.0\nC2 1 0.6 1.04 0.0\nFEND\n"
      "RESI TOL 1\nBEDE 1 2 3 4\nLONE 1 2 3 4\nC1 1 0.1 0.2 0.3 11.0 0.02\nREM H4sIAAAAAAAAA8==\n"
      "C2 1 0.3 0.2 0.3 11.0 0.03\nC3 1 10.4 0.2 0.3 10.75 10.018\nRESI 0\nHKLF 4\nEND\n");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  // The two atoms inside FRAG would make this 5. A REM line that continued would swallow C2 and
  // make it 2.
  ASSERT_EQ(s.atoms.N_Atoms, 3);
  // The fragment also has a C1, with x = 1.2, so 0.1 shows that the atom after FEND was the one
  // taken.
  EXPECT_FLOAT_EQ(s.atoms.Atoms[0].X[0], 0.1f);
  EXPECT_EQ(s.atoms.Atoms[1].Label.trimmed(), "C2");
  EXPECT_FLOAT_EQ(s.atoms.Atoms[1].U_Equiv, 0.03f);
  // Fixed values are taken apart as written: 0.018, not 10.018f - 10.
  EXPECT_FLOAT_EQ(s.atoms.Atoms[2].U_Equiv, 0.018f);
  // Near 10 a float moves in steps of about 9.5e-7, so 10.4f - 10 misses 0.4 by about 4e-7.
  // EXPECT_FLOAT_EQ allows some 1.2e-7 here and would reject it.
  EXPECT_FLOAT_EQ(s.atoms.Atoms[2].X[0], 0.4f);
  EXPECT_FLOAT_EQ(s.atoms.Atoms[2].Occ, 0.75f);

  // In "0.6 = ! scale" the continuation mark is followed by a comment, so the comment has to be
  // cut off before the line's end is examined for "=".
  const std::vector<std::string> lines = sf_test::lines_of(
      "SFAC C H N O =\n   FE CL ! the metal\nUNIT 32 40 =\n  4 8 2 4\nFVAR 0.5 0.6 = ! scale\n  0.3\n"
      "FVAR 0.2\nCELL 0.71073 5 6 7 90 100 90 ! from the diffractometer\nLATT 1 ! centric\n");
  int first = 1, n = 0;
  std::vector<std::string> symbols;
  std::vector<float> unit, fv;
  // The last line is given as 99 although the text has nine, so the card readers must also stop at
  // the end of the vector.
  structure_files::Parse_SHX_Sfac(lines, first, 99, n, symbols, &unit);
  EXPECT_EQ(symbols, (std::vector<std::string>{"C", "H", "N", "O", "FE", "CL"}));
  EXPECT_EQ(unit, (std::vector<float>{32, 40, 4, 8, 2, 4}));
  first = 1;
  structure_files::Parse_SHX_Fvar(lines, first, 99, n, fv);
  // The continuation line and the second FVAR card both extend one list, which makes 0.2 free
  // variable number 4.
  EXPECT_EQ(fv, (std::vector<float>{0.5f, 0.6f, 0.3f, 0.2f}));
  std::array<float, 6> par{};
  first = 1;
  structure_files::Parse_SHX_Cell(lines, first, 99, par);
  EXPECT_FLOAT_EQ(par[3], 90.0f);
  int latt = 0;
  first = 1;
  structure_files::Parse_SHX_Latt(lines, first, 99, latt);
  EXPECT_EQ(latt, 1);
}

TEST(ShxReader, FailuresNameTheCardAndLine) {
  // Each want is a piece of the message, long enough to fix the card, the line and the offending
  // value. 31 is taken apart and reported as variable 3, but 1e30 is too large to become a
  // variable number and gets a message that quotes the field instead.
  const struct {
    std::string text, want;
  } cases[] = {
      {"TITL x\nSFAC C\nC1 1 0 0 0 11 0.01\n", "Read_SHX_Structure: no CELL card"},
      {"CELL 5 5 5 90 90 90\n", "no CELL card with a wavelength and six cell parameters (line 1: '5 5 5 90 90 90')"},
      {"CELL 1 5 5 -5 90 90 90\n", "Read_SHX_Structure: line 1: CELL: Bad cell parameters"},
      {"CELL 1 5 5 5 90 90 90\nSYMM Q,Y,Z\n", "Read_SHX_Structure: space group:"},
      {"CELL 1 5 5 5 90 90 90\nSFAC C\nC1 0 0 0 0 11 0.01\n", "line 3: atom C1: SFAC number 0 outside 1..1"},
      {"CELL 1 5 5 5 90 90 90\nSFAC C\nC1 99 0 0 0 11 0.01\n", "line 3: atom C1: SFAC number 99 outside 1..1"},
      // Mended faults: numbers of the file became ints unchecked, an
      // overflow beyond an int's range (found by fuzzing).
      {"CELL 1 5 5 5 90 90 90\nLATT 1e35\n",
       "Parse_SHX_Latt: line 2: LATT field 1: '1e35' is no lattice type (1 to 7, negative without a centre of symmetry)"},
      {"CELL 1 5 5 5 90 90 90\nLATT 0\n", "Parse_SHX_Latt: line 2: LATT field 1: '0' is no lattice type"},
      {"CELL 1 5 5 5 90 90 90\nLATT -8\n", "Parse_SHX_Latt: line 2: LATT field 1: '-8' is no lattice type"},
      {"CELL 1 5 5 5 90 90 90\nFVAR 1.0 0.5\nSFAC C\nC1 1 0 0 0 1e30 0.01\n",
       "line 4: atom C1: field 6 (occupancy) '1e30' names a free variable beyond the 2 FVAR defines"},
      {"CELL 1 5 5 5 90 90 90\nFVAR 1.0 0.5\nSFAC C\nC1 1 0 0 0 31 0.01\n",
       "line 4: atom C1: occupancy 31 names free variable 3, FVAR defines 2"},
      {"CELL 1 5 5 5 90 90 90\nFVAR 1.0 0.5\nSFAC C\nC1 1 0 0 0 11 41.0\n",
       "line 4: atom C1: U 41.0 names free variable 4, FVAR defines 2"},
      {"CELL 1 5 5 5 90 90 90\nFVAR 1.0 0.5\nSFAC C\nC1 1 0 0 0 11 0.01 0.01 =\n 0.01 0 0 -31.0\n",
       "line 4: atom C1: U12 -31.0 names free variable 3, FVAR defines 2"},
      {"CELL 1 5 5 5 90 90 90\nFVAR 1.0 0.5\nSFAC C\nC1 1 30.5 0 0 11 0.01\n",
       "line 4: atom C1: coordinate 30.5 names free variable 3, FVAR defines 2"},
  };
  for (const auto& c : cases) {
    read(c.text);
    EXPECT_TRUE(Structure_Files_Error_State.flag) << c.text;
    // The text, and not the flag alone, ties the failure to this input.
    EXPECT_NE(message().find(c.want), std::string::npos) << message();
  }
  // Z of a ZERR card the same way.
  const std::vector<std::string> zerr = sf_test::lines_of("CELL 1 5 5 5 90 90 90\nZERR 1e35 0 0 0 0 0 0\n");
  std::array<float, 6> par{};
  // z starts at -1 so that the 0 expected below can only come from the parser.
  int first = 1, z = -1;
  structure_files::Parse_SHX_Cell(zerr, first, 2, par, nullptr, nullptr, &z);
  EXPECT_NE(message().find("Parse_SHX_Cell: line 2: ZERR field 1 (Z): '1e35' is not a whole number of formula units"),
            std::string::npos)
      << message();
  EXPECT_EQ(z, 0);
  std::string many = "CELL 1 5 5 5 90 90 90\n";
  for (int i = 0; i < 200; ++i) many += "SYMM X,Y,Z\n";
  read(many);
  // The 200 SYMM cards and one further text counted with them make 201. Equal cards are counted
  // one by one, not folded first.
  EXPECT_NE(message().find("201 SYMM cards and centring texts, at most 192"), std::string::npos) << message();
}

TEST(ShxReader, ReachedThroughReadStructureFile) {
  const std::string path = sf_test::write_file("p21c.res", fixture("p21c.res"));
  // One Shx serves both reads, so the second count of 12 also shows that the first file's 8 atoms
  // are gone.
  Shx s;
  structure_files::Read_Structure_File(path, s.cell, s.group, s.atoms, "shx");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(s.atoms.N_Atoms, 8);
  EXPECT_EQ(s.group.Multiplicity, 4);
  // CR LF line ends as Windows programs leave them.
  const std::string crlf = sf_test::write_file("shelxl_2018.res", fixture("shelxl_2018.res"));
  structure_files::Read_Structure_File(crlf, s.cell, s.group, s.atoms, "shx");
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(s.atoms.N_Atoms, 12);
  EXPECT_NEAR(s.atoms.Atoms[11].U_Equiv, 0.3f, 1e-6);  // 31.0: U = free variable 3
}
