// Dialog 184 and the CFL file of the pair-distribution-function program:
// the file from the panels with all defaults against a golden file and read
// back by the library's keyword reader, the imports of files that cctbx
// wrote (tools/make_pdf_structures.py) and of a keyword file, X-rays, a
// lower-case "atom" line, the values kept for the next opening, and the
// panels that are refused with nothing written.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "plotter/pattern_operations/pdf_input.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"

namespace {

namespace po = qv::pattern_operations;
namespace fs = std::filesystem;
namespace sf = qv::structure_files;

const std::string Data = QV_PDF_DATA;
const std::string Cell = "4.5937 4.5937 2.9587 90 90 90";
const std::string Atoms = "Atom Ti1 Ti 0 0 0 0.42 1\r\n\r\n  atom O1 O 0.3048 0.3048 0 0.61 1\r\n";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PDF_Dialog : pattern_test::Commands {
  std::string name;
  bool run = true;
  void SetUp() override {
    Commands::SetUp();
    po::PDF_Input = {};
  }
  void open() {
    try {
      po::Write_PDF_CFL_File(name, run);
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << a.report;
    }
  }
  qv::guikit_session::Script& typed(const std::string& cell, const std::string& spg, const std::string& atoms) {
    return h.script()
        .expect_shown(184)
        .set_text(184, 1709, cell)
        .set_text(184, 1373, spg)
        .set_text(184, 1687, atoms);
  }
};

TEST_F(PDF_Dialog, DefaultsWriteTheGoldenFileThatTheKeywordReaderReadsBack) {
  typed(Cell, "P 42/m n m", Atoms).press(184, 1706);
  open();
  ASSERT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(name, "PDF_CFL_File.cfl");
  EXPECT_FALSE(run);
  EXPECT_EQ(read_file("PDF_CFL_File.cfl"), read_file(Data + "/pdf_defaults.cfl"));

  qv::cell::Cell_Type cell;
  qv::symmetry::SpaceGroup_Type g;
  qv::atoms::Atom_Site_List_Type atoms;
  sf::Read_Structure_File("PDF_CFL_File.cfl", cell, g, atoms, "CFL");
  ASSERT_FALSE(sf::Structure_Files_Error_State.flag) << sf::Structure_Files_Error_State.message.view();
  EXPECT_NEAR(cell.Lengths[0], 4.5937f, 1e-4);
  EXPECT_NEAR(cell.Lengths[2], 2.9587f, 1e-4);
  EXPECT_EQ(std::string(g.HM_Symbol.trimmed()), "P 42/m n m");
  ASSERT_EQ(atoms.N_Atoms, 2);
  EXPECT_EQ(std::string(atoms.Atoms[1].Label.trimmed()), "O1");
  EXPECT_NEAR(atoms.Atoms[1].X[0], 0.3048f, 1e-5);
  EXPECT_NEAR(atoms.Atoms[1].Biso, 0.61f, 1e-5);

  // The next opening shows what was saved; X-rays and Run this time.
  h.script()
      .expect_shown(184)
      .expect_text(184, 1707, "PDF_CFL_File.cfl")
      .expect_text(184, 1709, "4.59370     4.59370     2.95870   90.0000   90.0000   90.0000")
      .expect_text(184, 1373, "P 42/m n m")
      .set_text(184, 1707, "xrays.cfl")
      .select_radio(184, 1701)
      .press(184, 1708);
  open();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(run);
  EXPECT_NE(read_file("xrays.cfl").find("\nJOBTYPE X-rays\n"), std::string::npos);
}

// A file under the typed name that the dialog did not write (here the
// structure the job was made from) is replaced only on Yes to a question
// that names it; No, the default, keeps it byte for byte and the dialog
// open. The dialog's own file is written again without a question.
TEST_F(PDF_Dialog, AFileOfTheUsersIsReplacedOnlyWhenAsked) {
  const std::string users = "Title my rutile\nCell 4.59 4.59 2.96 90 90 90\nSpgr P 42/m n m\n";
  { std::ofstream("rutile.cfl", std::ios::binary) << users; }
  const std::string question = "rutile.cfl already exists. Do you want to replace it?";
  const char* const caption = "Prepare a CFL file for Serlona";
  typed(Cell, "P 42/m n m", Atoms)
      .set_text(184, 1707, "rutile.cfl")
      .press(184, 1706)
      .expect_box(caption, question)
      .answer_box(2)
      .press(184, 2);
  open();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(name, "");
  EXPECT_EQ(read_file("rutile.cfl"), users);
  typed(Cell, "P 42/m n m", Atoms)
      .set_text(184, 1707, "rutile.cfl")
      .press(184, 1706)
      .expect_box(caption, question)
      .answer_box(1);
  open();
  EXPECT_EQ(name, "rutile.cfl");
  const std::string written = read_file("rutile.cfl");
  EXPECT_NE(written, users);
  typed(Cell, "P 42/m n m", Atoms).set_text(184, 1707, "rutile.cfl").press(184, 1706);
  open();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(read_file("rutile.cfl"), written);
}

TEST_F(PDF_Dialog, ImportsFillThePanelsAndNameTheFileInTheTitle) {
  const struct {
    int button;
    std::string file;
    std::string cell, symbol;
  } cases[] = {
      // cctbx writes the cell with three decimals.
      {1452, Data + "/rutile_cctbx.cif", "4.59400     4.59400     2.95900   90.0000   90.0000   90.0000",
       "P 42/m n m"},
      // The SHELX reader finds the group from the SYMM lines.
      {1686, Data + "/rutile_cctbx.res", "4.59370     4.59370     2.95870   90.0000   90.0000   90.0000",
       "P 42/m n m"},
      {1681, Data + "/pdf_defaults.cfl", "4.59370     4.59370     2.95870   90.0000   90.0000   90.0000",
       "P 42/m n m"},
  };
  for (const auto& c : cases) {
    po::PDF_Input = {};
    h.script()
        .expect_shown(184)
        .press(184, c.button)
        .answer_file(c.file)
        .expect_text(184, 1709, c.cell)
        .expect_text(184, 1373, c.symbol)
        .press(184, 1706);
    open();
    EXPECT_TRUE(h.passed()) << c.file << h.report();
    const std::string cfl = read_file("PDF_CFL_File.cfl");
    EXPECT_NE(cfl.find("Title   CFL-file imported from file:" + c.file + "\n"), std::string::npos) << cfl;
    EXPECT_NE(cfl.find("O1 "), std::string::npos) << cfl;
    EXPECT_NE(po::PDF_Input.atoms_text.find("Atom Ti1  Ti    0.00000  0.00000  0.00000"), std::string::npos)
        << po::PDF_Input.atoms_text;
    EXPECT_NE(po::PDF_Input.atoms_text.find("\r\nAtom O1  O     0.30480  0.30480  0.00000"), std::string::npos);
  }
  // A file without atoms: the table's message, the panels as they were.
  std::ofstream("empty.cfl") << "TITLE nothing\nCell 5 5 5 90 90 90\nSpgr P 1\n";
  h.script()
      .expect_shown(184)
      .press(184, 1681)
      .answer_file("empty.cfl")
      .expect_box("Error Message", "The number of atoms is zero!, Check the CFL file ")
      .answer_box(1)
      .expect_text(184, 1373, "P 42/m n m")
      .press(184, 2);
  open();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(name, "");
}

TEST_F(PDF_Dialog, PanelsThatDoNotReadAreRefusedAndNothingIsWritten) {
  const std::string long_line(100000, 'x');
  std::string many;
  for (int i = 0; i < 401; ++i) many += "Atom O" + std::to_string(i) + " O 0 0 0 0.5 1\r\n";
  const struct {
    std::string cell, spg, atoms, output, message;
  } cases[] = {
      {"4.59 4.59 2.96 90 90", "P 42/m n m", Atoms, "",
       "Cell parameters: six numbers are needed, not '4.59 4.59 2.96 90 90'"},
      {"4.59 4.59 2.96 90 90 90", "P 42/q n m", Atoms, "", ""},
      {"4.59 4.59 2.96 90 90 90", "   ", Atoms, "", "Space Group: the panel is blank"},
      {Cell, "P 42/m n m", "Atom O1 O 0.3 zz 0 0.5 1\r\n", "", ""},
      {Cell, "P 42/m n m", long_line, "",
       "Error reading the atoms panel!\rline 1 holds 100000 characters; at most 132 are read"},
      {Cell, "P 42/m n m", many, "",
       "Error reading the atoms panel!\rthe panel holds 401 lines; at most 400 are read"},
      {Cell, "P 42/m n m", Atoms, "no/such/dir/x.cfl", "The CFL file no/such/dir/x.cfl could not be created"},
  };
  for (const auto& c : cases) {
    auto& s = typed(c.cell, c.spg, c.atoms);
    if (!c.output.empty()) s.set_text(184, 1707, c.output);
    s.press(184, 1706);
    if (c.message.empty()) s.expect_box("Error Message");
    else s.expect_box("Error Message", c.message);
    s.answer_box(1).press(184, 2);
    open();
    EXPECT_TRUE(h.passed()) << c.spg << " " << c.cell << h.report();
    EXPECT_EQ(name, "");
    EXPECT_FALSE(fs::exists("PDF_CFL_File.cfl"));
    EXPECT_EQ(po::PDF_Input.radiation, 0);  // nothing kept
  }
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("Space Group: ")) << h.report();
}

TEST(PDFPanels, SplitLinesKeepsEveryLineButTheBlankOnes) {
  std::vector<std::string> lines;
  int n = -1;
  po::Split_Text_Lines("Atom a\r\n\r\n  \nAtom b\nAtom c", lines, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"Atom a", "Atom b", "Atom c"}));
  po::Split_Text_Lines("", lines, n);
  EXPECT_EQ(n, 0);
}

}  // namespace
