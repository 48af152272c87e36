// The pair list, the calculated G(r) file and the profile file against
// golden files written column by column (tests/data/*.golden), the ".prf"
// name rule, and the VESTA file with and without viewer commands.
#include "pdf/pdf_program/pdf_vesta.h"
#include "pdf/pdf_program/result_files.h"
#include "pdf/pdf_program/tests/pdf_test_support.h"

namespace qv::pdf_program::testing {
namespace {

namespace prd = pdf_run_data;

// A file that cannot be opened gives an empty string, so a missing golden file shows up as a
// failed comparison and not as an error of its own.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The allocation comes first because it fills all four arrays with zeros; the lists assigned
// afterwards hold three values each, in step with npts. 12345678 lies below 2^24, so a float holds
// it exactly and the expected text does not depend on rounding.
prd::PDF_Pattern_Type three_points() {
  prd::PDF_Pattern_Type p;
  p.title = "Hematite at 300 K";
  p.file_name = "hem.gr";
  prd::Allocate_PDF_Pattern(p, 3);
  p.r = {1.2345f, 1.2445f, 12.345f};
  p.gobs = {0.4f, -0.3f, 12345678.0f};
  p.sigma = {0.01f, 0.02f, 0.03f};
  p.gcalc = {0.5f, -0.25f, 12345678.0f};
  return p;
}

// The phases are filled unevenly: the second has no pairs file and the third no title. The tests
// read back files that belong to phase 1.
class ResultFiles : public Pdf_Test {
 protected:
  void SetUp() override {
    Pdf_Test::SetUp();
    auto& run = prd::Pdf_Run_Data;
    run.nphase = 3;
    run.phases.resize(3);
    run.phases[0].title = "Hematite";
    run.phases[0].pairs_file = "hem_pairs.lst";
    run.phases[0].formula = "Fe2O3";
    run.phases[1].title = "Magnetite";
    run.phases[2].pairs_file = "third.lst";
  }
};

// The first kind holds two distances and the second one, and the labels differ in length (nine and
// five characters), so the golden file covers uneven rows.
TEST_F(ResultFiles, PairListLabelsAreOverwrittenFromColumnEleven) {
  pdf_engine::Pairs_PDF_Type pairs;
  pairs.npk = 2;
  pairs.kinds.resize(2);
  pairs.kinds[0] = {2, 1, {3, 12}, {0, 0}, {1.945f, 2.1123456f}, {0.123f, 0.13f}};
  pairs.kinds[1] = {1, 2, {6}, {0}, {2.7f}, {0.14f}};
  // This is a reference to the table the writer reads, not a copy. It needs a record for each
  // pattern and phase, here 1 x 3.
  auto& table = pdf_engine::Pair_Scattering_Table;
  table.npatt = 1;
  table.nphase = 3;
  table.records.assign(3, {});
  table(1, 1).label = {"Fe1234_O1", "O1_O1"};
  table(1, 1).amp = {0.5f, 0.25f};
  table(1, 1).bij = {{26.0f, 8.0f}, {8.0f, 8.0f}};
  ASSERT_EQ(run([&] { Write_Pairs_List(1, 1, pairs); }), -1);
  EXPECT_EQ(read("hem_pairs.lst"), golden("pairs.golden"));
  // No kinds: the first three lines only.
  ASSERT_EQ(run([&] { Write_Pairs_List(1, 1, {}, "none.lst"); }), -1);
  // The name passed as the last argument takes the place of the phase's own pairs_file.
  EXPECT_EQ(read("none.lst"),
            "# List of generated pairs for given compound of formula: Fe2O3\n"
            "# Number of different kind of pairs:     0\n# Number of distances for each kind: \n");
  // The table is global and outlives the test, so it is emptied for the tests that follow.
  table = {};
}

TEST_F(ResultFiles, CalculatedAndProfileFilesOverlayTheirFields) {
  const prd::PDF_Pattern_Type p = three_points();
  ASSERT_EQ(run([&] { Write_Gcalc_File(p, "hem_cmp_gr.dat"); }), -1);
  EXPECT_EQ(read("hem_cmp_gr.dat"), golden("gcalc.golden"));
  ASSERT_EQ(run([&] { Write_Pdf_Prf(p, "hem"); }), -1);
  EXPECT_EQ(read("hem.prf"), golden("prf.golden"));
  // A name holding ".prf" anywhere is used as it is.
  ASSERT_EQ(run([&] { Write_Pdf_Prf(p, "a.prf.old"); }), -1);
  EXPECT_TRUE(exists("a.prf.old"));
  EXPECT_FALSE(exists("a.prf.old.prf"));
  // An empty pattern: the header lines with NPOINTS 0.
  prd::PDF_Pattern_Type empty;
  ASSERT_EQ(run([&] { Write_Gcalc_File(empty, "e.dat"); }), -1);
  EXPECT_NE(read("e.dat").find("NPOINTS:      0\nLegend_X    Distance\nLegend_Y      G(R)\n"), std::string::npos);
}

TEST_F(ResultFiles, AFileThatCannotBeOpenedStops) {
  const prd::PDF_Pattern_Type p = three_points();
  // The folder no_dir is not there, so the open fails and the run ends with 1. The message already
  // carries the suffix: ".prf" is added before the file is opened.
  EXPECT_EQ(run([&] { Write_Pdf_Prf(p, "no_dir/run"); }), 1);
  EXPECT_TRUE(said(" => Error opening the file: no_dir/run.prf"));
}

TEST_F(ResultFiles, VestaFileWithAndWithoutViewerCommands) {
  auto& run_data = prd::Pdf_Run_Data;
  // Both expected files share this head and tail. Only the bounds, the bond lines and the last
  // digit, 0 without and 1 with a POLY command, differ.
  const std::string head =
      "#VESTA_FORMAT_VERSION 3.1.9\n \n \nCRYSTAL\nTITLE\n  Hematite\n \nIMPORT_STRUCTURE\nhem.cif\n \n \nBOUND\n";
  const std::string tail = "  0 0 0 0\n \nSTYLE\nMODEL   2  1  0\nSURFS   0  1  1\nSECTS  96  0\nPOLYS  ";
  ASSERT_EQ(run([] { Write_Pdf_Vesta("hem"); }), -1);
  EXPECT_EQ(read("hem.vesta"), head + "    -0.1      1.1      -0.1      1.1      -0.1     1.1 \n  0   0   0   0  0\nSBOND\n" +
                                   tail + "0\n");
  // More CONN and POLY lines than phase 1 has atoms: the tables follow the commands.
  run_data.nkvs_cmd = 5;
  run_data.kvs_cmd[0] = "BOX -0.5 1.5 -0.5 1.5 0 1";
  run_data.kvs_cmd[1] = "CONN Si O 0.0 2.0";
  run_data.kvs_cmd[2] = "POLY Si";
  run_data.kvs_cmd[3] = "conn o si 0 2.1";
  run_data.kvs_cmd[4] = "conn ti o 0 2 POLY";
  ASSERT_EQ(run([] { Write_Pdf_Vesta("hem"); }), -1);
  // POLY Si sets the third flag only on the bond that starts at Si. Lower-case conn lines count as
  // well, and the POLY at the end of the last one stays plain text: its flag remains 0.
  EXPECT_EQ(read("hem.vesta"), head + " -0.5 1.5 -0.5 1.5 0 1\n  0   0   0   0  0\nSBOND\n"
                                      "  1  Si  O   0.0 2.0  0  1  1  0  1\n"
                                      "  2  o   si   0 2.1  0  1  0  0  1\n"
                                      "  3  ti  o   0 2 POLY  0  1  0  0  1\n" +
                                   tail + "1\n");
}

}  // namespace
}  // namespace qv::pdf_program::testing
