// The bond analysis of a phase: the .cfl atom lines (read back by the
// structure reader, six-character labels included), the distance file with
// and without the distance listing, the geometry CIF, and the reader's
// failure. The numbers of the rutile job are checked against cctbx and the
// bond-valence table by tests/data/check_bond_analysis.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/atoms/atom_records.h"
#include "library/math/math_core.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "refinement/structure_exports/bond_analysis.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/structure_exports/tests/scene_fixture.h"

using namespace qv;
using test::Scene_Atom;

namespace {

// A file that cannot be opened gives an empty string, so a check that some text is present then
// fails with an empty listing.
std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own directory, named after the test, and makes it the stem of the run's file
// names, so phase 1 writes rut_1.cfl, rut_1.dis and so on there.
class BondAnalysis : public test::Scene_Tables {
 protected:
  void SetUp() override {
    // The base class must go first: it resets the job tables and sets the file code to "scene",
    // which is replaced below.
    Scene_Tables::SetUp();
    dir_ = std::string(QV_TEST_OUTPUT_DIR) + "/scratch_bond_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run would mislead the checks on which files exist.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    tables::Run_File_Names.File_Code() = dir_ + "/rut";
    tables::Job_Controls.Rpa = 0;
  }
  void TearDown() override {
    // The job controls are shared by all tests, and one test sets Rpa to -1.
    tables::Job_Controls.Rpa = 0;
    Scene_Tables::TearDown();
  }
  // Fills phase 1 with a two-atom rutile cell. jdi selects the output asked of the analysis, and
  // ti_label lets a test try a long label.
  tables::Phase_Entry& rutile(int jdi, const char* ti_label = "Ti") {
    auto& ph = phase(1, "Rutile", "P 42/m n m", {4.5937f, 4.5937f, 2.9587f, 90, 90, 90});
    ph.Space_Group.HM_Symbol = "P 42/m n m";
    ph.Jdi = jdi;
    ph.Max_dst_Distance = 2.5f;
    ph.Max_dst_Angles = 0.0f;
    ph.BV_Tolerance = 20.0f;
    atom(1, {ti_label, "TI", 0, 0, 0});
    atom(1, {"O", "O", 0.3048f, 0.3048f, 0});
    // Atoms 1 and 2 are the ones just added, since SetUp restarts the numbering. The last value is
    // the site's share of the 16 general positions: 2/16 = 0.125 for Ti and 4/16 = 0.25 for O.
    for (int i = 1; i <= 2; ++i) {
      tables::Atom_Tables(i).Value[4] = 0.5f;
      tables::Atom_Tables(i).Value[5] = i == 1 ? 0.125f : 0.25f;
    }
    return ph;
  }
  std::string dir_;
};

// The first coordinate normally starts after 16 characters. Label and species of six and four
// characters push it to 17, and the gap behind it shrinks from four blanks to three, so the later
// columns stay aligned.
TEST(CflAtomLine, ColumnsAndLongLabels) {
  const std::string v[5] = {"0.30484(4)", "0.30484(4)", "0.00000", "0.593(4)", "0.25000"};
  const struct {
    const char* label;
    const char* species;
    const char* line;
  } cases[] = {
      {"O", "O-2", "Atom O    O-2   0.30484(4)    0.30484(4)    0.00000       0.593(4)      0.25000"},
      {"Ti12", "TI", "Atom Ti12 TI    0.30484(4)    0.30484(4)    0.00000       0.593(4)      0.25000"},
      // Five and six characters: one blank, the species, then the columns.
      {"Ti123", "TI+4", "Atom Ti123 TI+4 0.30484(4)    0.30484(4)    0.00000       0.593(4)      0.25000"},
      {"Oxy123", "O-2", "Atom Oxy123 O-2 0.30484(4)    0.30484(4)    0.00000       0.593(4)      0.25000"},
      {"Oxy123", "FE+3", "Atom Oxy123 FE+3 0.30484(4)   0.30484(4)    0.00000       0.593(4)      0.25000"},
  };
  for (const auto& c : cases) EXPECT_EQ(structure_exports::Cfl_Atom_Line(c.label, c.species, v), c.line) << c.label;
}

// Round trip: the written .cfl must give the structure reader the same atoms, cell and group, with
// the six-character label uncut.
TEST_F(BondAnalysis, StructureFileReadsBackWithASixCharacterLabel) {
  rutile(3, "Ti1234");
  structure_exports::Write_Phase_Bond_Analysis(1);
  const std::string cfl = text_of(dir_ + "/rut_1.cfl");
  EXPECT_NE(cfl.find("\nSpGR  P 42/m n m\n"), std::string::npos) << cfl;
  EXPECT_NE(cfl.find("\nAtom Ti1234 TI  0.00000"), std::string::npos) << cfl;
  // The three numbers are the distance limit, angle limit and tolerance set in rutile().
  EXPECT_NE(cfl.find("\nDISTANCE \nRESTRAINTS \nDMAX   2.5000  0.0000\nTOL   20.0000\n"), std::string::npos) << cfl;
  cell::Cell_Type c;
  symmetry::SpaceGroup_Type g;
  atoms::Atom_Site_List_Type a;
  structure_files::Read_Structure_File(dir_ + "/rut_1.cfl", c, g, a, "CFL");
  ASSERT_FALSE(structure_files::Structure_Files_Error_State.flag)
      << structure_files::Structure_Files_Error_State.message.trimmed();
  ASSERT_EQ(a.N_Atoms, 2);
  EXPECT_EQ(std::string(a.Atoms[0].Label.trimmed()), "Ti1234");
  EXPECT_EQ(std::string(a.Atoms[0].Species.trimmed()).substr(0, 2), "TI");
  EXPECT_NEAR(a.Atoms[1].X[0], 0.3048f, 1e-5f);
  EXPECT_NEAR(c.Lengths[2], 2.9587f, 1e-5f);
  EXPECT_EQ(g.Multiplicity, 16);
  // The distance file holds the listing; the tolerance is back.
  const std::string dis = text_of(dir_ + "/rut_1.dis");
  EXPECT_NE(dis.find("Distances less than  2.5000  to atom: Ti1234"), std::string::npos) << dis;
  // Ti at the origin and O at (0.3048, 0.3048, 0) are 0.3048 * 4.5937 * sqrt(2) = 1.98012 apart,
  // inside the 2.5 limit.
  EXPECT_NE(dis.find("(Ti1234)-(  O   ): 1.98012"), std::string::npos) << dis;
  // The tolerance is a global, so a changed value left behind would reach later calculations.
  EXPECT_EQ(math::Math_Tolerance, 1.0e-5f);
  // This name has no directory, so it is looked for in the working directory and not in dir_.
  EXPECT_TRUE(std::filesystem::exists("Tlvx_Restraints_1.tpcr"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/rut_1_dis.cif"));
}

// With Jdi 4 the .dis file is still written with its heading but without distances, and the
// geometry CIF is created yet stays empty.
TEST_F(BondAnalysis, JdiFourListsNoDistancesAndRpaMinusOneOpensTheGeometryCif) {
  rutile(4);
  tables::Job_Controls.Rpa = -1;
  structure_exports::Write_Phase_Bond_Analysis(1);
  const std::string cfl = text_of(dir_ + "/rut_1.cfl");
  EXPECT_EQ(cfl.find("DISTANCE"), std::string::npos);
  const std::string dis = text_of(dir_ + "/rut_1.dis");
  EXPECT_NE(dis.find(" => PARVAL (Numfile/Temperature):         1     0.000"), std::string::npos) << dis;
  EXPECT_EQ(dis.find("Distances less than"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/rut_1_dis.cif"));
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/rut_1_dis.cif"), 0u);
}

TEST_F(BondAnalysis, AReaderFailureGivesItsTwoLinesAndNoDistanceFile) {
  auto& ph = rutile(3);
  ph.Jbt = 6;  // the mode writer's file is read: here a damaged one
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the analysis reads it. The word "abc" among the cell lengths is what the reader cannot take.
  std::ofstream(dir_ + "/rut_1.cfl") << "Title damaged\nCell 4.59 abc 2.95 90 90 90\nSpGR P 42/m n m\n";
  test::Listing_Files files;
  structure_exports::Write_Phase_Bond_Analysis(1);
  const auto out = files.lines(7);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1].rfind(" => ", 0), 0u);
  // The message wording is left to the reader; more than the four characters of " => " shows only
  // that there is one.
  EXPECT_GT(out[1].size(), 4u);
  EXPECT_EQ(out[2], " => PROGRAM VARK_NEL finished in error!");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/rut_1.dis"));
  // The failure path must put the global tolerance back too.
  EXPECT_EQ(math::Math_Tolerance, 1.0e-5f);
}

}  // namespace
