// The scene files of the 3-D viewer: whole files of fixture phases checked
// line by line against hand-derived texts, the display rules as tables, and
// the moments against numpy (tests/data/gen_scene_moments.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "library/magnetic/magnetic_builders.h"
#include "library/magnetic/magnetic_database.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/units.h"
#include "refinement/structure_exports/scene_file.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/structure_exports/tests/scene_fixture.h"
#include "refinement/tables/phase_line_tables.h"

using namespace qv;
using test::pad;
using test::Scene_Atom;

namespace {

const std::array<float, 6> Rutile{4.5937f, 4.5937f, 2.9587f, 90.0f, 90.0f, 90.0f};
// No angle is 90 degrees and the three edges differ, so a conversion that swaps axes or drops an
// angle changes the numbers. The tests compared with numpy use this cell, and their reference
// values hold for it alone.
const std::array<float, 6> Oblique{5.1f, 6.2f, 7.3f, 80.0f, 103.5f, 95.0f};
const std::string Header = "!   FILE for Quorvane Studio: generated automatically by Quorvane ";
// The blank at the end belongs to the line in modes 0 and -1; mode -10 writes the same box without
// it.
const std::string Default_Box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
// The line ends in two blanks, and the text taken from the phase's information line follows them
// directly.
const std::string Rutile_Cell = "CELL     4.593700    4.593700    2.958700  90.0000  90.0000  90.0000  ";

using Scene = test::Scene_Tables;

// The ASSERT leaves this helper but not the calling test. On a wrong line count the message shows
// the lines in brackets, so that trailing blanks, which are part of the comparison, can be seen.
void expect_lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  ASSERT_EQ(got.size(), want.size()) << [&] {
    std::string s;
    for (const auto& l : got) s += "[" + l + "]\n";
    return s;
  }();
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

// The numbers of a line after its first `skip` blank-separated words.
std::vector<float> numbers(const std::string& line, int skip) {
  // Reading stops at the first word that is not a number. For an SKP line with skip 1 this gives
  // nine values and drops a display text such as COLOR after them; for a MATOM line with skip 3 it
  // gives the position and stops at SCALE.
  std::istringstream in(line);
  std::string w;
  for (int i = 0; i < skip; ++i) in >> w;
  std::vector<float> v;
  for (float x; in >> x;) v.push_back(x);
  return v;
}

// Maps the key that opens a line of the reference file to the numbers after it. The tests look
// keys up with at(), so a missing key or an unreadable file throws instead of comparing with an
// empty list.
std::map<std::string, std::vector<float>> numpy_values() {
  std::map<std::string, std::vector<float>> m;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/scene_moments.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    for (float x; s >> x;) m[key].push_back(x);
  }
  return m;
}

// Every value agrees with numpy at the five printed decimals.
void expect_printed(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  // Five printed decimals are off by at most 5e-6 through rounding; 6e-6 leaves a little room for
  // single precision.
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 6e-6f) << what << " " << i;
}
// The tolerance of expect_printed as a yes or no answer, which lets a test demand that a
// deliberately shifted reference is rejected.
bool agrees(const std::vector<float>& got, const std::vector<float>& want) {
  for (std::size_t i = 0; i < got.size(); ++i)
    if (std::fabs(got[i] - want[i]) > 6e-6f) return false;
  return got.size() == want.size();
}

// Joins reference pieces in the order of an SKP line: real part, imaginary part, then the phase
// where it is compared.
std::vector<float> cat(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<float> r = a;
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

// ---- Nuclear phases ---------------------------------------------------------------

TEST_F(Scene, NuclearPhaseWholeFile) {
  // The view and background keywords sit in the phase name itself. They produce their own lines,
  // yet the title line keeps the name whole, padded to 164 characters.
  const std::string name = "Rutile  SVIEW 1 0 0 BKG WHITE";
  phase(1, name, "P 42/m n m", Rutile);
  // The comment is split at BOND: the colour goes on the ATOM line as four numbers and the bond
  // text follows after the last atom. BOND starts in column 13 of an 80-column text, which leaves
  // the 68 characters expected below.
  atom(1, {"Ti", "TI4+", 0.0f, 0.0f, 0.0f, "#COLOR PINK BOND Ti O 0.0 2.2"});
  atom(1, {"O", "O2-", 0.3048f, 0.3048f, 0.0f, "color red"});  // no "#": used from column 1
  expect_lines(scene(1, 0, 0), {
                                   Header,
                                   "!Title: " + pad(name, 164),
                                   "SPACEG P 42/m n m          ",
                                   Rutile_Cell + " DISPLAY MULTIPLE",
                                   Default_Box,
                                   "SVIEW 1 0 0",
                                   "BKG  1.00 1.00 1.00 1.00",
                                   "ATOM Ti      Ti      0.00000  0.00000  0.00000  COLOR  1.00 0.75 0.79 1.00",
                                   "ATOM O       O       0.30480  0.30480  0.00000  color  1.00 0.00 0.00 1.00",
                                   pad("BOND Ti O 0.0 2.2", 68),
                               });
}

TEST_F(Scene, ViewAndBackgroundFromTheNameLine) {
  // A view text runs from its keyword up to an upper-case BKG or to the end of the name, in the
  // case it was typed. That is why ROTXYZ swallows the SVIEW after it, and why "bkg red" stays
  // inside the VIEW line instead of becoming a background.
  const struct {
    const char* name;
    const char* view;  // "" when no line
    const char* bkg;
  } cases[] = {
      {"X SVIEW 1 0 0 BKG WHITE", "SVIEW 1 0 0", "BKG  1.00 1.00 1.00 1.00"},
      {"X bkg red", "", "BKG  1.00 0.00 0.00 1.00"},  // searched in upper case
      {"X VIEW 0 0 1 bkg red", "VIEW 0 0 1 bkg red", ""},  // after a view keyword BKG must be upper case
      {"X BKG 0.2 0.3 0.4 1.0", "", "BKG  0.2 0.3 0.4 1.0"},  // no colour: as typed
      {"X ROTXYZ 10 20 30 SVIEW 1 1 0", "ROTXYZ 10 20 30 SVIEW 1 1 0", ""},
      {"X rotax 1 0 0 BKG DEEPPINK", "rotax 1 0 0", "BKG  1.00 0.08 0.57 1.00"},
      {"X", "", ""},
  };
  for (const auto& c : cases) {
    phase(1, c.name, "P 1", Rutile);
    const auto lines = scene(1, 0, 0);
    // These phases have no atoms, so what follows the five frame lines (header, title, space
    // group, cell, box) is just the view and background lines.
    std::vector<std::string> tail(lines.begin() + 5, lines.end());
    std::vector<std::string> want;
    if (*c.view) want.emplace_back(c.view);
    if (*c.bkg) want.emplace_back(c.bkg);
    EXPECT_EQ(tail, want) << c.name;
  }
}

TEST_F(Scene, DisplayTextsAndSpecies) {
  // The species is the element part of the type in normal case, with the charge dropped: "CL1-"
  // gives Cl and "fe" gives Fe. A colour becomes numbers when a known name is all that follows
  // COLOR; "RED 0.5" and the unlisted CHARTREUSE stay as typed. A CONN standing before BOND stays
  // on the atom line, while the BOND part is cut off.
  const struct {
    const char* typ;
    const char* comment;
    const char* line;
  } cases[] = {
      {"FE3+", "#COLOR RED", "ATOM A1      Fe      0.10000  0.20000  0.30000  COLOR  1.00 0.00 0.00 1.00"},
      {"FE3+", "#COLOR RED 0.5", "ATOM A1      Fe      0.10000  0.20000  0.30000  COLOR RED 0.5"},
      {"fe", "#COLOR DEEPPINK", "ATOM A1      Fe      0.10000  0.20000  0.30000  COLOR  1.00 0.08 0.57 1.00"},
      {"O2-", "#color darkgreen POLY O", "ATOM A1      O       0.10000  0.20000  0.30000  color  0.00 0.39 0.00 1.00"},
      {"CL1-", "#COLOR CHARTREUSE", "ATOM A1      Cl      0.10000  0.20000  0.30000  COLOR CHARTREUSE"},
      {"NA", "#big CONN Na O 0 3 BOND x", "ATOM A1      Na      0.10000  0.20000  0.30000  big CONN Na O 0 3"},
      {"H", "", "ATOM A1      H       0.10000  0.20000  0.30000  "},
  };
  for (const auto& c : cases) {
    // Starting the fixture afresh keeps the atom of an earlier row out of this one, so that the
    // sixth line belongs to the atom under test.
    SetUp();
    phase(1, "X", "P 1", Rutile);
    atom(1, {"A1", c.typ, 0.1f, 0.2f, 0.3f, c.comment});
    EXPECT_EQ(scene(1, 0, 0).at(5), c.line) << c.comment;
  }
  // A comment with BOND before CONN gives a bond line that carries the CONN
  // part, then a CONN line.
  SetUp();
  phase(1, "X", "P 1", Rutile);
  atom(1, {"A1", "FE", 0.1f, 0.2f, 0.3f, "# BOND Fe O 1.8 2.2 CONN Fe Fe 0 3"});
  const auto lines = scene(1, 0, 0);
  // Five frame lines, the atom, the bond line and the CONN line.
  ASSERT_EQ(lines.size(), 8u);
  // The widths are what is left of 80 columns: BOND starts in column 3, leaving 78 characters, and
  // CONN in column 21, leaving 60.
  EXPECT_EQ(lines[6], pad("BOND Fe O 1.8 2.2 CONN Fe Fe 0 3", 78));
  EXPECT_EQ(lines[7], pad("CONN Fe Fe 0 3", 60));
}

TEST_F(Scene, CellAndBoxLines) {
  // The text in front of BOX goes to the end of the cell line, and the text from BOX onward
  // replaces the default box. With no BOX the default stays, and with no text at all the cell line
  // gets DISPLAY MULTIPLE. A leading "#" is skipped. The padded widths again follow from 80
  // columns: "box" in column 7 leaves 74.
  const struct {
    const char* info;
    std::string cell_tail, box;        // modes 0 and -1: texts as cut
    std::string cell_trim, box_trim;   // mode -10: trailing blanks removed
  } cases[] = {
      {"", " DISPLAY MULTIPLE", Default_Box, " DISPLAY MULTIPLE", "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15"},
      {"# my cell", pad(" my cell", 79), Default_Box, " my cell", "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15"},
      {"# BOX -0.5 1.5 -0.5 1.5 0 1", " ", pad("BOX -0.5 1.5 -0.5 1.5 0 1", 78), "", "BOX -0.5 1.5 -0.5 1.5 0 1"},
      {"#text box 0 1 0 1 0 1", "text ", pad("box 0 1 0 1 0 1", 74), "text", "box 0 1 0 1 0 1"},
      {"BOX 0 1 0 1 0 1 # late", " ", pad("BOX 0 1 0 1 0 1 # late", 80), "", "BOX 0 1 0 1 0 1 # late"},
  };
  for (const auto& c : cases) {
    SetUp();
    phase(1, "X", "P 1", Rutile, c.info);
    auto lines = scene(1, 0, 0);
    EXPECT_EQ(lines.at(3), Rutile_Cell + c.cell_tail) << c.info;
    EXPECT_EQ(lines.at(4), c.box) << c.info;
    // The same phase is written a second time in mode -10, where the appended texts lose their
    // trailing blanks. The two blanks that end the cell numbers remain even when nothing follows
    // them.
    tables::Phase_Tables(1).Jbt = 10;
    lines = scene(1, 0, -10);
    EXPECT_EQ(lines.at(3), Rutile_Cell + c.cell_trim) << c.info;
    EXPECT_EQ(lines.at(4), c.box_trim) << c.info;
  }
}

TEST_F(Scene, NamesModesAndAnEmptyPhase) {
  tables::Run_File_Names.File_Code() = "abc";
  // Phase numbers go into the file name without leading zeros or blanks.
  EXPECT_EQ(structure_exports::Phase_Scene_File_Name(12), "abc12.kvs");
  EXPECT_EQ(structure_exports::Phase_Scene_File_Name(3), "abc3.kvs");
  // "magph2" and the blank after it make phase 1 the host of phase 2, so the target of phase 2
  // below is mode 1 with host 1, the host's number in both.
  phase(1, "Fe nuclear magph2 here", "P 1", Rutile);
  phase(2, "Fe magnetic", "P 1", Rutile, "", 1);
  phase(3, "magnetic, no host", "P 1", Rutile, "", -5);
  phase(4, "combined", "P 1", Rutile, "", -10);
  phase(5, "modes", "P 1", Rutile, "", -6);
  phase(6, "profile matching", "P 1", Rutile, "", 2);
  // Phase 3 finds no host and gets its own file in mode -1. Phase 5 depends on the moment of
  // writing: -10 for the final output, 0 before it. Phase 4 is in mode -10 even when the output is
  // not final.
  const struct {
    int n;
    bool final_output;
    int mode, host;
  } cases[] = {{1, true, 0, 0}, {2, true, 1, 1}, {3, true, -1, 0}, {4, false, -10, 0},
               {5, true, -10, 0}, {5, false, 0, 0}, {6, true, 0, 0}};
  for (const auto& c : cases) {
    const auto t = structure_exports::Phase_Scene_Target(c.n, c.final_output);
    EXPECT_EQ(t.mode, c.mode) << c.n;
    EXPECT_EQ(t.host, c.host) << c.n;
  }
  // The marker takes seven characters: "magph2" followed by a digit is
  // another phase's.
  tables::Phase_Tables(1).Name = "magph21";
  EXPECT_EQ(structure_exports::Phase_Scene_Target(2, true).host, 0);
  // Nat 0: the frame only.
  const auto lines = scene(1, 0, 0);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], Default_Box);
}

// ---- Magnetic phases ---------------------------------------------------------------

TEST_F(Scene, CartesianMagneticPhaseOwnFileWithInvertedOperators) {
  auto& ph = phase(1, "MagCart", "P 4/m", Rutile, "", 1);
  ph.Nvk = 2;
  tables::Phase_Line_Tables(1).Vk[1] = {0.5f, 0.0f, 0.0f};
  tables::Phase_Line_Tables(1).Vk[2] = {0.0f, 0.25f, 0.5f};
  // With Cen 2 a stored operator pair is followed by its inverted pair. The rotation part changes
  // sign and the translation does not, so -y,x,z+1/4 is followed by y,-x,-z+1/4, and the moment
  // line is repeated unchanged in capitals.
  tables::Phase_Symmetry_Tables(1).Cen = 2;
  // The blanks inside the stored texts are removed in the file, but the keyword keeps its case, so
  // "msym" comes out in small letters.
  stored_lines(1, {"  SYMM  -y, x, z+1/4", "  msym  u, v, w, 0.0"});
  atom(1, {"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "#ENVELOP Fe1 Fe2", 1, 1, 1, {1.5f, 0, -0.5f, 0, 0.2f, 0, 0.25f}});
  // Fe2 has the position of Fe1 and therefore gets no MATOM line of its own: its moment is a
  // second SKP line under Fe1, for propagation vector 2. The last integer is the vector number.
  atom(1, {"Fe2", "MFE3", 0.1f, 0.2f, 0.3f, "", 1, 1, 2, {0, 2.0f, 0, 0, 0, 0, 0}});
  // A vector number of 0 is written as 1. This atom's comment holds no ENVELOP, and its MATOM line
  // carries the one given for Fe1; its own colour goes to the end of the SKP line.
  atom(1, {"Mn1", "MMN2", 0.5f, 0.5f, 0.5f, "#COLOR BLUE", 1, 2, 0, {0, 0, 3.0f, 0, 0, 0, 0}});
  expect_lines(scene(1, 0, -1),
               {
                   Header,
                   "!Title: " + pad("MagCart", 164),
                   "SPACEG P 4/m               ",  // Cen 2: the whole symbol
                   Rutile_Cell + " DISPLAY MULTIPLE",
                   Default_Box,
                   " ",
                   "{",
                   "LATTICE P",
                   "K     0.50000   0.00000   0.00000",
                   "K     0.00000   0.25000   0.50000",
                   "SYMM -y,x,z+1/4",
                   "msym u,v,w,0.0",
                   "SYMM y,-x,-z+1/4",
                   "MSYM U,V,W,0.0",
                   "MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ENVELOP Fe1 Fe2",
                   "SKP           1  1  1.50000  0.00000 -0.50000    0.00000  0.20000  0.00000    0.25000  ",
                   "SKP           2  1  0.00000  2.00000  0.00000    0.00000  0.00000  0.00000    0.00000  ",
                   "MATOM Mn1     Mn      0.50000  0.50000  0.50000  SCALE 1.0 GROUP ENVELOP Fe1 Fe2",
                   "SKP           1  2  0.00000  0.00000  3.00000    0.00000  0.00000  0.00000    "
                   "0.00000  COLOR  0.00 0.00 1.00 1.00",
                   "}",
               });
  // Cen not 2: the lattice letter and " 1"; no stored lines: the identity
  // pair; a negative count of four vectors gives two K lines.
  tables::Phase_Symmetry_Tables(1).Cen = 1;
  stored_lines(1, {});
  ph.Spg_Symbol = "C 2/m";
  // Four vectors with the opposites already doubled in the table stand for two independent ones,
  // which is why the SYMM line is found at index 10: five frame lines, the blank, the brace,
  // LATTICE and two K lines come before it.
  ph.Nvk = 4;
  ph.Nvk_Opposites = "Y";
  tables::Phase_Line_Tables(1).Vectors_Doubled = true;
  const auto lines = scene(1, 0, -1);
  EXPECT_EQ(lines[2], "SPACEG C 1");
  EXPECT_EQ(lines[7], "LATTICE C");
  EXPECT_EQ(lines[10], "SYMM  x,y,z");
  EXPECT_EQ(lines[11], "MSYM  u,v,w,0.0");
  // With no propagation vector a single zero vector is written, so that the vector number 1 in the
  // SKP lines still has a K line to refer to.
  ph.Nvk = 0;
  EXPECT_EQ(scene(1, 0, -1)[8], "K     0.00000   0.00000   0.00000");
}

TEST_F(Scene, AppendedBlockFollowsTheHostsBondLines) {
  phase(1, "Fe nuclear magph2 ", "P 1", Rutile);
  atom(1, {"Fe", "FE", 0, 0, 0, "#BOND Fe Fe 0 3"});
  auto& ph2 = phase(2, "Fe magnetic", "P 1", Rutile, "", 1);
  (void)ph2;
  atom(2, {"Fe", "MFE3", 0, 0, 0, "#", 1, 1, 1, {0, 0, 4.0f, 0, 0, 0, 0}});
  runtime::Connect_Unit_To_Memory(131);
  // The host goes first, since its lines have to stand ahead of the block. Both calls write to the
  // same unit, because phase 2 has host 1 and 130 + 1 = 131.
  structure_exports::Write_Phase_Scene_File(1, 0, 131, 0);
  const auto t = structure_exports::Phase_Scene_Target(2, true);
  structure_exports::Write_Phase_Scene_File(2, 1, 130 + t.host, t.mode);
  std::istringstream in(runtime::Memory_Unit_Output(131));
  runtime::Close_Unit(131);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Seven host lines (five of the frame, the atom and the bond) and nine of the block. The
  // appended block starts at its blank line and repeats neither header nor cell.
  ASSERT_EQ(lines.size(), 7u + 9u);
  EXPECT_EQ(lines[6], pad("BOND Fe Fe 0 3", 79));
  const std::vector<std::string> block(lines.begin() + 7, lines.end());
  expect_lines(block, {" ", "{", "LATTICE P", "K     0.00000   0.00000   0.00000", "SYMM  x,y,z", "MSYM  u,v,w,0.0",
                       "MATOM Fe      Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ",
                       "SKP           1  1  0.00000  0.00000  4.00000    0.00000  0.00000  0.00000    0.00000  ",
                       "}"});
}

// The SKP lines of the magnetic block, by their numbers.
std::vector<std::vector<float>> moment_lines(const std::vector<std::string>& lines) {
  // A row holds the vector number at index 0, the matrix number at 1, the real part at 2 to 4, the
  // imaginary part at 5 to 7 and the phase at 8. The iterator ranges in the tests below rely on
  // this order.
  std::vector<std::vector<float>> out;
  for (const auto& l : lines)
    if (l.rfind("SKP", 0) == 0) out.push_back(numbers(l, 1));
  return out;
}

TEST_F(Scene, SphericalAndHelixMomentsAgreeWithNumpy) {
  const auto ref = numpy_values();
  phase(1, "Spherical", "P 1", Oblique, "", -1);
  // The first three numbers describe the real part and the next three the imaginary part in
  // spherical form; the SKP line has to hold them as components in the oblique cell.
  atom(1, {"Co", "MCO2", 0.1f, 0.2f, 0.3f, "", 1, 1, 1, {3.2f, 35.0f, 70.0f, 1.1f, -20.0f, 110.0f, 0.0f}});
  auto m = moment_lines(scene(1, 0, -1));
  ASSERT_EQ(m.size(), 1u);
  const std::vector<float> got(m[0].begin() + 2, m[0].begin() + 8);
  expect_printed(got, cat(ref.at("spherical_R"), ref.at("spherical_I")), "spherical");
  // A perturbed reference fails.
  auto bad = cat(ref.at("spherical_R"), ref.at("spherical_I"));
  // A shift of 2e-5 is more than three times the tolerance, so this shows that the comparison
  // notices an error in the fifth decimal.
  bad[4] += 2e-5f;
  EXPECT_FALSE(agrees(got, bad));

  // The same atom as a helix (Hel 2): Mr Mi Chi Phi Theta.
  SetUp();
  auto& ph = phase(1, "Helix", "P 1", Oblique, "", 1);
  // The input numbers are now read by the helix rule, but the SKP line keeps its layout, so the
  // same slice of the row is compared.
  ph.Hel = 2;
  atom(1, {"Co", "MCO2", 0.1f, 0.2f, 0.3f, "", 1, 1, 1, {2.5f, 1.5f, 30.0f, 40.0f, 65.0f, 0.0f, 0.0f}});
  m = moment_lines(scene(1, 0, -1));
  ASSERT_EQ(m.size(), 1u);
  expect_printed({m[0].begin() + 2, m[0].begin() + 8}, cat(ref.at("helix_R"), ref.at("helix_I")), "helix");
}

TEST_F(Scene, ConeBranchWithAndWithoutTheAxialComponent) {
  const auto ref = numpy_values();
  // Irf decides whether the cone has an axial part. With 0 an atom gets two SKP lines, the axial
  // moment on a zero vector numbered 1 and the rotating one on vector 2. With 2 just the rotating
  // line is left, and its vector moves up to number 1.
  for (int irf : {0, 2}) {
    for (bool appended : {false, true}) {
      SetUp();
      auto& ph = phase(1, "Cone", "I 4/m", Oblique, "", 5);
      ph.Nvk = 1;
      tables::Phase_Line_Tables(1).Vk[1] = {0.1f, 0.0f, 0.25f};
      tables::Phase_Pattern_Tables(1, 1).Irf = irf;
      atom(1, {"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "#red", 0, 1, 1, {3.0f, 25.0f, 0.1f, 50.0f, 35.0f, 0.0f, 0.05f}});
      atom(1, {"Fe2", "MFE3", 0.6f, 0.7f, 0.8f, "", 0, 1, 1, {2.0f, 40.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f}});
      const auto lines = scene(1, 0, appended ? 3 : -1);
      // An appended block has no frame, so its blank line is at index 0 instead of 5; LATTICE and
      // the first K line are then two and three lines further on.
      const std::size_t first = appended ? 0 : 5;
      EXPECT_EQ(lines.at(first + 2), "LATTICE I");
      EXPECT_EQ(lines.at(first + 3), irf == 0 ? "K     0.00000   0.00000   0.00000" : "K     0.10000   0.00000   0.25000");
      const auto m = moment_lines(lines);
      ASSERT_EQ(m.size(), irf == 0 ? 4u : 2u);
      for (int a = 1; a <= 2; ++a) {
        const std::string k = "cone" + std::to_string(a);
        const auto rot = cat(cat(ref.at(k + "_R"), ref.at(k + "_I")), ref.at(k + "_phase"));
        if (irf == 0) {
          // The lines come in pairs per atom: atom 1 has rows 0 and 1, atom 2 has rows 2 and 3,
          // the axial one first.
          const auto& axial = m[static_cast<std::size_t>(2 * (a - 1))];
          EXPECT_EQ(axial[0], 1.0f);
          // The axial moment is real and carries no phase, hence the three zeros for the imaginary
          // part and the one after them. The phase given for the atom belongs to the rotating
          // line.
          expect_printed({axial.begin() + 2, axial.begin() + 9}, cat(cat(ref.at(k + "_C"), {0, 0, 0}), {0}), k);
          const auto& r = m[static_cast<std::size_t>(2 * a - 1)];
          EXPECT_EQ(r[0], 2.0f);
          expect_printed({r.begin() + 2, r.begin() + 9}, rot, k);
        } else {
          const auto& r = m[static_cast<std::size_t>(a - 1)];
          EXPECT_EQ(r[0], 1.0f);
          expect_printed({r.begin() + 2, r.begin() + 9}, rot, k);
        }
      }
      // The display text ends every moment line but the rotating one of
      // the own file when the axial one precedes it.
      std::vector<std::string> skp;
      for (const auto& l : lines)
        if (l.rfind("SKP", 0) == 0) skp.push_back(l);
      // The numbers fill 85 characters; two blanks and the display text follow, giving 90 for
      // "red". A line without display text ends at 85, with no blanks after it.
      auto ends_red = [](const std::string& l) { return l.size() == 85 + 5 && l.substr(85) == "  red"; };
      if (irf == 0) {
        EXPECT_TRUE(ends_red(skp[0])) << skp[0];
        EXPECT_EQ(ends_red(skp[1]), appended) << skp[1];
        if (!appended) {
          EXPECT_EQ(skp[1].size(), 85u);
        }
      } else {
        EXPECT_TRUE(ends_red(skp[0])) << skp[0];
      }
    }
  }
}

TEST_F(Scene, BasisFunctionLoopAgreesWithNumpy) {
  const auto ref = numpy_values();
  // A phase before it with one representation shifts the numbering.
  auto& first = phase(1, "Other", "P 1", Oblique, "", 1);
  first.Isy = -2;
  tables::Phase_Symmetry_Tables(1).MagMat = 1;
  auto& ph = phase(2, "Basis", "P 1 21 1", Oblique, "", 1);
  ph.Isy = -2;
  auto& sym = tables::Phase_Symmetry_Tables(2);
  sym.Nsym = 2;
  // Two basis functions use the first two numbers of an atom as coefficients, 1.5 and 0.7 for Fe1.
  // In the basis tables the first index is the operator and the second the function.
  sym.N_Bas = 2;
  sym.MagMat = 1;
  sym.Bas_Indicator[1] = 0;
  sym.Bas_Indicator[2] = 1;
  ph.Space_Group.Ops.resize(2);
  ph.Space_Group.Ops[0].Rotation = math3d::Matrix3<int>::identity();
  // Operator 2 sends Fe1 from (0.12, 0.34, 0.56) to (-0.12, 0.84, -0.56), and the basis vectors
  // stored for that operator give the moment there.
  symmetry::Read_SymOp_String("-x,y+1/2,-z", 1, ph.Space_Group.Ops[1].Rotation, &ph.Space_Group.Ops[1].Translation);
  auto& basis = tables::Phase_Symmetry_Tables.Basis[2];
  basis.real(1, 1) = {1, 0, 0};
  basis.real(1, 2) = {0, 1, 0};
  basis.imag(1, 2) = {0, 0, 1};
  basis.real(2, 1) = {-1, 0, 0.5f};
  basis.imag(2, 1) = {0, 0.5f, 0};
  basis.real(2, 2) = {0, 1, 0.25f};
  basis.imag(2, 2) = {0.3f, 0, -1};
  atom(2, {"Fe1", "MFE3", 0.12f, 0.34f, 0.56f, "", 1, 1, 2, {1.5f, 0.7f, 0, 0, 0, 0, 0.125f}});
  atom(2, {"O1", "O", 0.0f, 0.0f, 0.0f, "", 0});
  atom(2, {"Fe2", "MFE3", 0.5f, 0.5f, 0.5f, "", 2});  // N_type 2: skipped
  const auto lines = scene(2, 0, -1);
  std::vector<std::string> matom;
  for (const auto& l : lines)
    if (l.rfind("MATOM", 0) == 0) matom.push_back(l);
  // One atom times two operators. In this form the atom is written out at the position of each
  // operator with the operator number added to its label, and neither O1 (N_type 0) nor Fe2
  // (N_type 2) gives a line.
  ASSERT_EQ(matom.size(), 2u);
  EXPECT_EQ(matom[0].substr(0, 24), "MATOM Fe1_1       Fe    ");
  EXPECT_EQ(matom[1].substr(0, 24), "MATOM Fe1_2       Fe    ");
  const auto m = moment_lines(lines);
  ASSERT_EQ(m.size(), 2u);
  for (int s = 1; s <= 2; ++s) {
    const std::string k = "basis" + std::to_string(s);
    expect_printed(numbers(matom[static_cast<std::size_t>(s - 1)], 3), ref.at(k + "_pos"), k);
    const auto& r = m[static_cast<std::size_t>(s - 1)];
    EXPECT_EQ(r[0], 2.0f);
    // The phase of 0.125 is the atom's seventh number and is the same for both operators.
    EXPECT_EQ(r[1], 1.0f);
    expect_printed({r.begin() + 2, r.begin() + 9}, cat(cat(ref.at(k + "_R"), ref.at(k + "_I")), {0.125f}), k);
  }
  // More basis functions than the nine coefficients of an atom: refused.
  EXPECT_EQ(structure_exports::Scene_File_Refusal(2), "");
  sym.N_Bas = 10;
  // The refusal is a message naming the phase; an empty text, as checked just before, means that
  // the phase can be written.
  EXPECT_NE(structure_exports::Scene_File_Refusal(2).find("Phase  2"), std::string::npos);
}

// ---- Combined phases ---------------------------------------------------------------

TEST_F(Scene, CombinedFormWithGeneratorsAndCentring) {
  // The blanks at the end of the name show that this mode trims the title, which the other modes
  // pad.
  auto& ph = phase(1, "FeO combined   ", "I 4/m", Rutile, "# BOX 0 1 0 1 0 1", 10);
  ph.Isy = -1;
  // The combined form has GENR lines in place of SPACEG: the stored operator, then the inversion
  // because of Cen 2, then the centring of the lattice letter I.
  tables::Phase_Symmetry_Tables(1).Cen = 2;
  stored_lines(1, {"SYMM -y, x, z", "MSYM u, v, w, 0.0"});
  // With N_type 0 the oxygen appears among the ATOM lines and not in the magnetic block, while Fe1
  // is written in both places.
  atom(1, {"O1", "O2-", 0.25f, 0.25f, 0.0f, "", 0});
  atom(1, {"Fe1", "MFE3", 0.0f, 0.0f, 0.0f, "", 1, 1, 1, {0, 0, 4.0f, 0, 0, 0, 0}});
  expect_lines(scene(1, 0, -10),
               {
                   Header,
                   "!Title: FeO combined",
                   "GENR -y,x,z",
                   "GENR -x,-y,-z",
                   "GENR x+1/2,y+1/2,z+1/2",
                   Rutile_Cell,
                   "BOX 0 1 0 1 0 1",
                   "ATOM O1      O       0.25000  0.25000  0.00000  ",
                   "ATOM Fe1     Fe      0.00000  0.00000  0.00000  ",
                   " ",
                   "{",
                   "LATTICE I",
                   "K     0.00000   0.00000   0.00000",
                   "SYMM -y,x,z",
                   "MSYM u,v,w,0.0",
                   "SYMM y,-x,-z",
                   "MSYM U,V,W,0.0",
                   "MATOM Fe1     Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ",
                   "SKP           1  1  0.00000  0.00000  4.00000    0.00000  0.00000  0.00000    0.00000  ",
                   "}",
               });
  // R and F centrings.
  ph.Spg_Symbol = "R -3";
  auto lines = scene(1, 0, -10);
  // Index 4 follows the header, the title, the stored generator and the inversion. The second R
  // translation is twice the first, up to a whole cell: 4/3, 2/3, 2/3 is 1/3, 2/3, 2/3.
  EXPECT_EQ(lines[4], "GENR x+2/3,y+1/3,z+1/3");
  EXPECT_EQ(lines[5], "GENR x+1/3 ,y+2/3,z+2/3");
  ph.Spg_Symbol = "F m -3 m";
  lines = scene(1, 0, -10);
  // Two generators are enough for F: their sum, 1, 1/2, 1/2, is the third centring 0, 1/2, 1/2 up
  // to a whole cell.
  EXPECT_EQ(lines[4], "GENR x+1/2,y+1/2,z");
  EXPECT_EQ(lines[5], "GENR x+1/2,y,z+1/2");
}

// A stand-in of the moment-operator text: c R with c the time reversal
// negated for a negative determinant, through the triplet writer.
void moment_text_double(const symmetry::Symmetry_Operator_Type& op, int tr, runtime::Text_Ref text) {
  const auto& R = op.Rotation;
  const int det = R(1, 1) * (R(2, 2) * R(3, 3) - R(2, 3) * R(3, 2)) - R(1, 2) * (R(2, 1) * R(3, 3) - R(2, 3) * R(3, 1)) +
                  R(1, 3) * (R(2, 1) * R(3, 2) - R(2, 2) * R(3, 1));
  math3d::Matrix3<int> m = R;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) *= det < 0 ? -tr : tr;
  std::string s(20, ' ');
  symmetry::Write_SymOp_Triplet(m, {0, 0, 0}, runtime::Text_Ref(s));
  // The triplet writer knows coordinates only, so its letters are exchanged afterwards; signs and
  // commas stay where they are.
  for (char& c : s) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  text.assign(s);
}

TEST_F(Scene, CombinedFormFromTheSpaceGroupWithTimeReversal) {
  auto& ph = phase(1, "Pairs", "P -1", Rutile, "", 10);
  auto& G = ph.Space_Group;
  // Two reduced operators and a centre make the four operators: numbers 3 and 4 are numbers 1 and
  // 2 times the inversion. The reversal of the latter two is therefore built as a product with
  // that of number 3.
  G.Num_Reduced_Ops = 2;
  G.Centrosymmetry = 2;
  G.Multiplicity = 4;
  for (const char* t : {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"}) {
    symmetry::Symmetry_Operator_Type op;
    symmetry::Read_SymOp_String(t, 1, op.Rotation, &op.Translation);
    G.Ops.push_back(op);
    G.Op_Texts.emplace_back(t);
  }
  auto& tr = tables::Phase_Symmetry_Tables(1).Time_Reversal;
  tr[1] = 1, tr[2] = -1, tr[3] = -1, tr[4] = 1;
  atom(1, {"Fe1", "MFE3", 0, 0, 0, "", 1, 1, 1, {1, 0, 0, 0, 0, 0, 0}});
  // The scene writer takes its MSYM texts through this entry, so moment_text_double has to be in
  // place before the scene is written.
  structure_exports::Get_Moment_Op_Text_Entry = moment_text_double;
  const auto lines = scene(1, 0, -10);
  // Ten lines come before the operators, the last of them LATTICE and K; four pairs of SYMM and
  // MSYM make the eight compared here.
  const std::vector<std::string> pairs(lines.begin() + 10, lines.begin() + 18);
  expect_lines(pairs, {
                          "SYMM " + pad("x,y,z", 50), "MSYM u,v,w,0.0",
                          "SYMM " + pad("-x,y,-z", 50), "MSYM u,-v,w,0.0",      // tr -1, det +1
                          "SYMM " + pad("-x,-y,-z", 50), "MSYM -u,-v,-w,0.0",   // tr(3) tr(1) = -1, det -1
                          "SYMM " + pad("x,-y,z", 50), "MSYM -u,v,-w,0.0",      // tr(3) tr(2) = 1, det -1
                      });
  // The first operator reversed: the identity pair.
  tr[1] = -1;
  // The two blanks after SYMM mark the built-in identity pair; operators taken from the group have
  // one blank.
  EXPECT_EQ(scene(1, 0, -10)[10], "SYMM  x,y,z");
}

TEST_F(Scene, ModePhaseDisplacedWithStoredMoments) {
  auto& ph = phase(1, "Modes", "P 1", Rutile, "", -6);
  (void)ph;
  auto& M = tables::Mode_Tables;
  M.Allocate_Vectors(3, 1);
  M(1).N_vector_modes = 3;
  // A record holds the mode number, the atom label, the representation, a factor and a direction.
  // The displacement is the amplitude of the mode times the factor times the direction, summed
  // over the records with the atom's own label.
  M.Polarisation_Vectors(1, 1) = {1, "Fe1", "GM1", 0.5f, {0.1f, 0.0f, 0.0f}};
  M.Polarisation_Vectors(2, 1) = {2, "Fe1", "GM2", 2.0f, {0.0f, 0.0f, 0.05f}};
  M.Polarisation_Vectors(3, 1) = {2, "Fe1b", "GM2", 1.0f, {1.0f, 1.0f, 1.0f}};  // another label
  tables::Phase_Parameters.Value(1, tables::Amplitude_Slot(1), 1) = 0.2f;
  tables::Phase_Parameters.Value(1, tables::Amplitude_Slot(2), 1) = -0.1f;
  tables::Magnetic_Moment_Table(1, 1).Moment = {1.0f, -2.0f, 0.5f};
  // The second index counts the magnetic atoms, not the atoms: Fe1b is the third atom of the phase
  // and takes entry 2, because O1 between them is not magnetic.
  tables::Magnetic_Moment_Table(1, 2).Moment = {0.0f, 0.0f, 3.0f};
  atom(1, {"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "", 1, 1, 1});
  atom(1, {"O1", "O2-", 0.5f, 0.5f, 0.5f, "", 0});
  atom(1, {"Fe1b", "MFE3", 0.7f, 0.2f, 0.3f, "", 1, 1, 1});
  const auto lines = scene(1, 0, -10);
  // 0.1 + 0.2 * 0.5 * 0.1 and 0.3 - 0.1 * 2 * 0.05; Fe1b by its own record.
  EXPECT_EQ(lines.at(5), "ATOM Fe1     Fe      0.11000  0.20000  0.29000  ");
  // Amplitude -0.1 times factor 1 along (1, 1, 1) moves the atom from (0.7, 0.2, 0.3) by -0.1 on
  // each axis. Matching a label by its beginning would have added the Fe1 records as well.
  EXPECT_EQ(lines.at(7), "ATOM Fe1b    Fe      0.60000  0.10000  0.20000  ");
  EXPECT_EQ(lines.at(10), "LATTICE  P");
  const auto m = moment_lines(lines);
  ASSERT_EQ(m.size(), 2u);
  expect_printed({m[0].begin() + 2, m[0].begin() + 8}, {1, -2, 0.5f, 0, 0, 0}, "stored 1");
  expect_printed({m[1].begin() + 2, m[1].begin() + 8}, {0, 0, 3, 0, 0, 0}, "stored 2");
}

// ---- A magnetic space group from the database --------------------------------------

std::string committed_database_install() {
  namespace fs = std::filesystem;
  // Builds a folder laid out as an installation, with the database under Docs as a link to the
  // source tree, and returns its path for the environment variable. An existing link is kept, and
  // the error code stops a failed link from throwing here.
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "scene_install";
  fs::create_directories(dir / "Docs");
  const fs::path link = dir / "Docs" / "magnetic_data.txt";
  std::error_code ec;
  if (!fs::exists(link, ec))
    fs::create_symlink(fs::path(QV_SOURCE_DIR) / "library/magnetic/data/magnetic_data.txt", link, ec);
  return dir.string();
}

// Reads "u,v,w"-form texts as a matrix by the coordinate reader.
math3d::Matrix3<int> moment_matrix(std::string t) {
  for (char& c : t) c = c == 'u' ? 'x' : c == 'v' ? 'y' : c == 'w' ? 'z' : c;
  math3d::Matrix3<int> m;
  // The part after the last comma is the phase, as in "u,v,w,0.0"; it is cut off because the
  // coordinate reader takes three components.
  symmetry::Read_SymOp_String(t.substr(0, t.rfind(',')), 1, m, nullptr, false);
  return m;
}

TEST_F(Scene, ShubnikovGroupOperatorsAgreeWithSpglib) {
  setenv("QUORVANE", committed_database_install().c_str(), 1);
  magnetic::Magnetic_Space_Group_Type g;
  magnetic::Set_Magnetic_Group_From_Database("P4_2'/mnm'", "", g);
  // The variable is removed before the ASSERT, so a failed load does not leave it set for later
  // tests.
  unsetenv("QUORVANE");
  ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << magnetic::Magnetic_Error_State.message.trimmed();
  auto& ph = phase(1, "MnF2", "P 42/m n m", Rutile, "", 10);
  // This value makes the writer take the operators of the magnetic group set below instead of
  // stored lines or those of the space group.
  ph.Isy = 2;
  tables::Phase_Magnetic_Groups[1] = g;
  atom(1, {"Mn", "MMN2", 0, 0, 0, "", 1, 1, 1, {0, 0, 5.0f, 0, 0, 0, 0}});
  const auto lines = scene(1, 0, -10);
  EXPECT_EQ(lines.at(2), "!Symmetry Operators of the Shubnikov Group: " + std::string(g.BNS_Symbol.trimmed()));
  // spglib's operators of 136.499: rotation (9), translation (3), time reversal.
  std::vector<std::vector<float>> ref;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/msg_136_499.txt");
  for (std::string l; std::getline(in, l);) ref.push_back(numbers(l, 0));
  ASSERT_EQ(ref.size(), 16u);
  std::size_t pairs = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    // Two blanks after the keyword select the operator pairs of the group. The loop stops one line
    // early because the moment line is read at i + 1.
    if (lines[i].rfind("SYMM  ", 0) != 0 || lines[i + 1].rfind("MSYM  ", 0) != 0) continue;
    math3d::Matrix3<int> R;
    math3d::Vector3<float> t{};
    // Reading starts at column 5, just behind the keyword.
    symmetry::Read_SymOp_String(lines[i], 5, R, &t);
    const auto m = moment_matrix(lines[i + 1].substr(6));
    bool found = false;
    for (const auto& r : ref) {
      bool same = true;
      for (int a = 0; a < 9; ++a) same = same && R(a / 3 + 1, a % 3 + 1) == static_cast<int>(r[a]);
      for (int a = 0; a < 3; ++a) {
        const float d = t[a] - r[9 + a];
        // Translations may differ by whole cells: 0.5 against -0.5 gives d = 1, which rounds away
        // to 0.
        same = same && std::fabs(d - std::round(d)) < 1e-4f;
      }
      if (!same) continue;
      found = true;
      const int det = R(1, 1) * (R(2, 2) * R(3, 3) - R(2, 3) * R(3, 2)) -
                      R(1, 2) * (R(2, 1) * R(3, 3) - R(2, 3) * R(3, 1)) + R(1, 3) * (R(2, 1) * R(3, 2) - R(2, 2) * R(3, 1));
      for (int a = 0; a < 9; ++a)
        EXPECT_EQ(m(a / 3 + 1, a % 3 + 1), static_cast<int>(r[12]) * det * R(a / 3 + 1, a % 3 + 1)) << lines[i];
    }
    EXPECT_TRUE(found) << lines[i];
    ++pairs;
  }
  // The count guards against a loop that matched nothing and so passed without a comparison.
  EXPECT_EQ(pairs, 16u);
}

// ---- Magnetic domains ----------------------------------------------------------------

std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Adds to the scene fixture a scratch folder named after the running test, because the domain
// writer creates real files. SetUp empties the folder and clears domain set 1, so a test may call
// it again midway to begin a second case.
class Domains : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    dir_ = std::string(QV_TEST_OUTPUT_DIR) + "/scratch_domains_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    tables::Run_File_Names.File_Code() = dir_ + "/abc";
    tables::Magnetic_Domain_Sets[1] = {};
  }
  // Domain d of set 1: the operator text and the translation flag of the set.
  static void domain(int d, const char* op) {
    auto& set = tables::Magnetic_Domain_Sets[1];
    // The count grows to the highest domain number given, so the order of the calls does not
    // matter.
    set.nd = std::max(set.nd, d);
    math3d::Matrix3<int> R;
    math3d::Vector3<float> t{};
    symmetry::Read_SymOp_String(op, 1, R, &t);
    // The matrix counts its rows and columns from 1 and the set's arrays count them from 0; the
    // domain number itself stays counted from 1.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        set.Rotation[static_cast<std::size_t>(d)][static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] =
            R(i, j);
    set.Translation_Vector[static_cast<std::size_t>(d)] = {t[0], t[1], t[2]};
  }
  std::string name(int p, int d) const { return dir_ + "/abc_ph" + std::to_string(p) + "_dom" + std::to_string(d) + ".kvs"; }
  std::string dir_;
};

TEST_F(Domains, MomentsTurnedPositionsKeptWholeFile) {
  auto& ph = phase(1, "Domains", "P 2/m", Rutile, "", 1);
  ph.Domain_Set_Index = 1;
  stored_lines(1, {" SYMM -x, y, -z", " MSYM -u, v, -w, 0.0"});
  tables::Phase_Symmetry_Tables(1).Cen = 2;  // no inverted lines in a domain file
  domain(1, "x,y,z");
  // The set has no Translation flag, so this rotation acts on the moments and leaves positions
  // alone: (1, 2, 3) becomes (-1, 2, -3) and (0.5, 0, 1) becomes (-0.5, 0, -1), while Fe1 stays at
  // (0.1, 0.2, 0.3) with its phase of 0.125.
  domain(2, "-x,y,-z");
  // The vector number -2 is written without its sign, whereas the matrix number -1 keeps it,
  // giving "SKP 2 -1".
  atom(1, {"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "#ENVELOP Fe1", 1, -1, -2, {1, 2, 3, 0.5f, 0, 1, 0.125f}});
  // A domain file also lists an atom that carries no moment: its species is blank and its
  // components are zeros, which print without a minus sign even in the domain that turns them.
  atom(1, {"O1", "O", 0.1f, 0.2f, 0.3f, "#COLOR RED", 0, 1, 0, {0, 0, 0, 0, 0, 0, 0}});
  structure_exports::Write_Domain_Scene_Files(1);
  const std::vector<std::string> common = {
      "!Title: " + pad("Domains", 164),
      "SPACEG P 2/m               ",
      Rutile_Cell + " DISPLAY MULTIPLE",
      Default_Box,
      " ",
      "{",
      "LATTICE P",
      "K     0.00000   0.00000   0.00000",
      "SYMM -x,y,-z",
      "MSYM -u,v,-w,0.0",
  };
  // The files of the two domains differ in the head line and the atom lines; the ten lines between
  // are shared.
  auto with = [&](const char* head, std::vector<std::string> atoms) {
    std::vector<std::string> v{head};
    v.insert(v.end(), common.begin(), common.end());
    v.insert(v.end(), atoms.begin(), atoms.end());
    v.emplace_back("}");
    return v;
  };
  expect_lines(file_lines(name(1, 1)),
               with("!   FILE for Quorvane Studio: Magnetic Domain # 1",
                    {"MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ENVELOP Fe1",
                     "SKP           2 -1  1.00000  2.00000  3.00000    0.50000  0.00000  1.00000    0.12500  ",
                     "MATOM O1              0.10000  0.20000  0.30000  SCALE 1.0 GROUP ENVELOP Fe1",
                     "SKP           1  1  0.00000  0.00000  0.00000    0.00000  0.00000  0.00000    "
                     "0.00000  COLOR  1.00 0.00 0.00 1.00"}));
  expect_lines(file_lines(name(1, 2)),
               with("!   FILE for Quorvane Studio: Magnetic Domain # 2",
                    {"MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ENVELOP Fe1",
                     "SKP           2 -1 -1.00000  2.00000 -3.00000   -0.50000  0.00000 -1.00000    0.12500  ",
                     "MATOM O1              0.10000  0.20000  0.30000  SCALE 1.0 GROUP ENVELOP Fe1",
                     "SKP           1  1  0.00000  0.00000  0.00000    0.00000  0.00000  0.00000    "
                     "0.00000  COLOR  1.00 0.00 0.00 1.00"}));
  // A twin set writes nothing.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  tables::Magnetic_Domain_Sets[1].Twin = true;
  structure_exports::Write_Domain_Scene_Files(1);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_EQ(structure_exports::Domain_Scene_File_Name(12, 10), dir_ + "/abc_ph12_dom10.kvs");
}

TEST_F(Domains, TranslatedDomainsAgreeWithNumpy) {
  const auto ref = numpy_values();
  auto& ph = phase(1, "Spherical domains", "P 1", Oblique, "", -1);
  ph.Domain_Set_Index = 1;
  tables::Magnetic_Domain_Sets[1].Translation = true;
  domain(1, "-y,x+1/2,-z+1/4");  // turned, then (1/2, 0, 1/4) added
  // This has to follow domain(), which has just stored the translation of the operator text, (0,
  // 1/2, 1/4). The atom turns from (0.1, 0.2, 0.3) to (-0.2, 0.1, -0.3), and adding (0.5, 0, 0.25)
  // gives (0.3, 0.1, -0.05).
  tables::Magnetic_Domain_Sets[1].Translation_Vector[1] = {0.5f, 0.0f, 0.25f};
  atom(1, {"Co", "MCO2", 0.1f, 0.2f, 0.3f, "", 1, 1, 1, {3.2f, 35.0f, 70.0f, 1.1f, -20.0f, 110.0f, 0.0f}});
  structure_exports::Write_Domain_Scene_Files(1);
  auto lines = file_lines(name(1, 1));
  // Eleven lines lead up to the atom, so its MATOM line is at index 11, its SKP line at 12 and the
  // closing brace at 13.
  ASSERT_EQ(lines.size(), 14u);
  expect_printed(numbers(lines[11], 3), ref.at("domain_pos"), "position");
  const auto m = numbers(lines[12], 1);
  expect_printed({m.begin() + 2, m.begin() + 8}, cat(ref.at("domain_R"), ref.at("domain_I")), "moment");
  auto bad = ref.at("domain_pos");
  bad[2] += 1e-4f;
  EXPECT_FALSE(agrees(numbers(lines[11], 3), bad));

  // Basis functions: the domain moves the atom before the operators.
  SetUp();
  auto& pb = phase(1, "Basis domains", "P 1 21 1", Oblique, "", 1);
  pb.Domain_Set_Index = 1;
  pb.Isy = -2;
  tables::Magnetic_Domain_Sets[1].Translation = true;
  domain(1, "-y,x,-z");
  // The domain takes (0.12, 0.34, 0.56) to (0.16, 0.12, -0.31), and operator 2 then gives (-0.16,
  // 0.62, 0.31). In the opposite order the result would be (-0.34, -0.12, 0.81), so the position
  // checked below fixes the order.
  tables::Magnetic_Domain_Sets[1].Translation_Vector[1] = {0.5f, 0.0f, 0.25f};
  auto& sym = tables::Phase_Symmetry_Tables(1);
  sym.Nsym = 2;
  sym.N_Bas = 2;
  sym.Bas_Indicator[2] = 1;
  pb.Space_Group.Ops.resize(2);
  pb.Space_Group.Ops[0].Rotation = math3d::Matrix3<int>::identity();
  symmetry::Read_SymOp_String("-x,y+1/2,-z", 1, pb.Space_Group.Ops[1].Rotation, &pb.Space_Group.Ops[1].Translation);
  auto& basis = tables::Phase_Symmetry_Tables.Basis[1];
  basis.real(2, 1) = {-1, 0, 0.5f};
  basis.imag(2, 1) = {0, 0.5f, 0};
  basis.real(2, 2) = {0, 1, 0.25f};
  basis.imag(2, 2) = {0.3f, 0, -1};
  atom(1, {"Fe1", "MFE3", 0.12f, 0.34f, 0.56f, "", 1, 1, 0, {1.5f, 0.7f, 0, 0, 0, 0, 0}});
  structure_exports::Write_Domain_Scene_Files(1);
  lines = file_lines(name(1, 1));
  // The second operator adds one more MATOM and SKP pair to the fourteen lines of the case above;
  // its lines are at indices 13 and 14.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[11].substr(0, 16), "MATOM Fe1_1     ");
  EXPECT_EQ(lines[13].substr(0, 16), "MATOM Fe1_2     ");
  expect_printed(numbers(lines[13], 3), ref.at("domain_basis2_pos"), "basis position");
  const auto mb = numbers(lines[14], 1);
  EXPECT_EQ(mb[1], 1.0f);
  expect_printed({mb.begin() + 2, mb.begin() + 8}, cat(ref.at("domain_basis2_R"), ref.at("domain_basis2_I")),
                 "basis moment");
}

// ---- Failures ---------------------------------------------------------------------

TEST_F(Scene, AFileThatCannotBeOpenedIsSkippedWithItsName) {
  // The folder does not exist, which makes opening the file fail without any need to change
  // permissions.
  tables::Run_File_Names.File_Code() = "no_such_directory/job";
  phase(1, "X", "P 1", Rutile);
  test::Listing_Files files;
  EXPECT_FALSE(structure_exports::Open_Phase_Scene_File(1));
  // The cycles say it once per run.
  structure_exports::Write_Cycle_Scene_Files(1);
  structure_exports::Write_Cycle_Scene_Files(2);
  const auto out = files.lines(7);
  // One line comes from the direct call and one from the two cycles together, so the second cycle
  // adds no message for the same file.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], " => The scene file no_such_directory/job1.kvs could not be opened: it is skipped");
  EXPECT_NE(out[1].find("no_such_directory/job1.kvs"), std::string::npos);
}

TEST_F(Scene, CycleFilesAreWrittenAndClosed) {
  const std::string dir = std::string(QV_TEST_OUTPUT_DIR) + "/scratch_scene_cycle";
  std::filesystem::create_directories(dir);
  tables::Run_File_Names.File_Code() = dir + "/job";
  // The marker makes this phase the host, so phase 2 ends up in job1.kvs and no job2.kvs may
  // appear.
  phase(1, "nuclear magph2 ", "P 1", Rutile);
  atom(1, {"Fe", "FE", 0, 0, 0});
  phase(2, "magnetic", "P 1", Rutile, "", 1);
  atom(2, {"Fe", "MFE3", 0, 0, 0, "", 1, 1, 1, {0, 0, 4.0f, 0, 0, 0, 0}});
  phase(3, "profile matching", "P 1", Rutile, "", 2);
  structure_exports::Write_Cycle_Scene_Files(1);
  // The cycle writer closes the unit itself; the file can then be read back in full below.
  EXPECT_FALSE(runtime::Unit_Is_Open(131));
  EXPECT_FALSE(std::filesystem::exists(dir + "/job2.kvs"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/job3.kvs"));  // the cycles write every phase
  std::ifstream in(dir + "/job1.kvs");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Five frame lines and one atom, then the nine lines of the block appended for phase 2.
  ASSERT_EQ(lines.size(), 6u + 9u);
  EXPECT_EQ(lines.back(), "}");
}

}  // namespace
