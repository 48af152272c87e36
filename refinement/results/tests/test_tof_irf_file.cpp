// The time-of-flight resolution table: one row per distinct d, NPOINTS equal
// to the rows, one bank per pattern.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "refinement/observed_data/irf_file.h"
#include "refinement/results/tof_irf_file.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

// Reads a text file into lines without their newlines. A file that cannot be opened gives an empty
// list, so the size checks of the callers fail before any line is indexed.
std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The table is written in the working directory: each test works in a
// folder of its own, so that tests running side by side do not share it.
void own_folder() {
  // The folder is named after the running test and may exist already from an earlier run. Changing
  // the current path matters because the table is opened by its bare name.
  const auto dir = std::filesystem::path(QV_TEST_OUTPUT_DIR) /
                   (std::string("tof_irf_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

}  // namespace

// Writes the same pattern twice as two banks and checks the layout of the whole file, with four
// reflections of which two share nearly the same d.
TEST(TofIrfFile, OneRowPerDistinctDAndBankTrailers) {
  own_folder();
  // 200 points from 11900 in steps of 2 end at 11900 + 199 * 2 = 12298, the upper limit expected
  // on the TOFRG line.
  test::Final_Job job(200, {{12000.0f, 8.0f, 100.0f, 1, 0, 0},
                            {12010.0f, 8.0f, 100.0f, 1, 1, 0},
                            {12100.0f, 8.0f, 100.0f, 1, 1, 1},
                            {12200.0f, 8.0f, 100.0f, 2, 0, 0}},
                     11900.0f, 2.0f);
  auto& P = tables::Pattern_Tables(1);
  // Uni = 1 together with Res = 0 is the condition for the writer to put out anything for a
  // pattern.
  P.Uni = 1;
  P.Res = 0;
  // Any profile number other than 10 leaves out the position term of the shift, hence the 0.00000
  // in the last column of the expected row.
  tables::Phase_Pattern_Tables(1, 1).Npr = 9;
  auto& G = tables::Global_Parameters;
  G.Value(1, 1) = -3.5f;
  G.Value(2, 1) = 6000.0f;
  G.Value(3, 1) = -1.25f;
  G.Value(9, 1) = 145.0f;
  auto& R = dimensions::Refinement_Arrays;
  // d ascending; the second is within 0.001 of the first.
  const float d[4] = {2.0f, 2.0005f, 2.0170f, 2.0330f};
  for (int r = 1; r <= 4; ++r) {
    // Columns 4, 5 and 6 of REFS come out as d, alpha and beta, HALFG as the variance and HALFL as
    // gamma. Each depends on r in its own way, so a swapped column or reflection shows up.
    R.REFS(r, 4, 1) = d[r - 1];
    R.REFS(r, 5, 1) = 0.01f * static_cast<float>(r);
    R.REFS(r, 6, 1) = 0.002f * static_cast<float>(r);
    R.HALFG(r, 1) = 25.0f + static_cast<float>(r);
    R.HALFL(r, 1) = 1.5f * static_cast<float>(r);
  }
  // Removes what an earlier run left, so that the lines read back come from this one.
  std::filesystem::remove("TOF_irf_file.irf");
  results::Open_TOF_Irf_File();
  ASSERT_GT(results::TOF_Irf_Unit(), 0);
  // The second bank starts again at d = 2.0, below the 2.033 that ended the first. Its rows appear
  // just because the header resets the last d.
  for (int bank = 1; bank <= 2; ++bank) {
    results::Write_TOF_Irf_Header(1);
    for (int r = 1; r <= 4; ++r) results::Write_TOF_Irf_Row(1, 1, r);
    results::Write_TOF_Irf_Trailer(1);
  }
  results::Close_TOF_Irf_File();
  const auto got = lines_of("TOF_irf_file.irf");
  // Two title lines, then for each bank 11 header lines, 3 rows and 2 trailer lines: 34 in all.
  // Bank 1 has its rows at 13 to 15, and bank 2 begins at 18.
  ASSERT_EQ(got.size(), 2u + 2u * (11u + 3u + 2u));
  EXPECT_EQ(got[0], "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  EXPECT_EQ(got[2], "! ----------------------------------------------------  Bank 1");
  EXPECT_EQ(got[6], "TOFRG   11900.00000       2.00000   12298.00000");
  EXPECT_EQ(got[8], "ZD2TOF      -3.50000    6000.00000      -1.25000");
  EXPECT_EQ(got[10], "TWOTH     145.000");
  EXPECT_EQ(got[13], "     2.00000      26.00000       1.50000       0.01000       0.00200       0.00000");
  // The row after d = 2.0 is the third reflection, which shows that 2.0005 was skipped.
  EXPECT_EQ(got[14].substr(0, 12), "     2.01700");
  EXPECT_EQ(got[15].substr(0, 12), "     2.03300");
  EXPECT_EQ(got[16], "NPOINTS     3   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
  EXPECT_EQ(got[17], "END");
  // The bank number is the pattern number and not a running count, so both banks of pattern 1
  // carry the same line.
  EXPECT_EQ(got[18], got[2]);
  EXPECT_EQ(got[32], got[16]);
}

// A pattern with a resolution file gets no rows; an unopenable table is
// reported and the run goes on.
TEST(TofIrfFile, NotNeededOrNotOpenable) {
  // Covers the two cases in which header, row and trailer write nothing: a pattern with Res = 5,
  // and a table that failed to open.
  own_folder();
  test::Final_Job job(50, {{12000.0f, 8.0f, 100.0f, 1, 0, 0}}, 11900.0f, 2.0f);
  tables::Pattern_Tables(1).Uni = 1;
  tables::Pattern_Tables(1).Res = 5;
  std::filesystem::remove("TOF_irf_file.irf");
  results::Open_TOF_Irf_File();
  results::Write_TOF_Irf_Header(1);
  results::Write_TOF_Irf_Row(1, 1, 1);
  results::Write_TOF_Irf_Trailer(1);
  results::Close_TOF_Irf_File();
  // The two title lines are written on opening, before any pattern is looked at, so they stay even
  // when no bank follows.
  EXPECT_EQ(lines_of("TOF_irf_file.irf").size(), 2u);

  std::filesystem::remove("TOF_irf_file.irf");
  // A directory of the same name makes the open fail. The unit must then be 0, and the header and
  // close calls that follow must do nothing.
  std::filesystem::create_directory("TOF_irf_file.irf");
  results::Open_TOF_Irf_File();
  EXPECT_EQ(results::TOF_Irf_Unit(), 0);
  EXPECT_NE(job.window.find("TOF_irf_file.irf"), std::string::npos) << job.window;
  results::Write_TOF_Irf_Header(1);
  results::Close_TOF_Irf_File();
  std::filesystem::remove("TOF_irf_file.irf");
}

// Once NPOINTS is put on the table line (and its trailer removed) the
// resolution-file reader takes both banks back with the same rows.
TEST(TofIrfFile, ReadBackByTheResolutionFileReader) {
  // Round trip: write two banks, make the edit by program, then read one bank into each of two
  // patterns and compare the tables with the values set here.
  own_folder();
  test::Final_Job job(200, {{12000.0f, 8.0f, 100.0f, 1, 0, 0},
                            {12100.0f, 8.0f, 100.0f, 1, 1, 1},
                            {12200.0f, 8.0f, 100.0f, 2, 0, 0}},
                     11900.0f, 2.0f);
  tables::Run_Dimensions.NPATT = 2;
  for (int n = 1; n <= 2; ++n) {
    tables::Pattern_Tables(n).Uni = 1;
    tables::Pattern_Tables(n).Res = 0;
  }
  tables::Phase_Pattern_Tables(1, 1).Npr = 9;
  auto& R = dimensions::Refinement_Arrays;
  const float d[3] = {2.0f, 2.0170f, 2.0330f};
  for (int r = 1; r <= 3; ++r) {
    R.REFS(r, 4, 1) = d[r - 1];
    R.REFS(r, 5, 1) = 0.01f * static_cast<float>(r);
    R.REFS(r, 6, 1) = 0.002f * static_cast<float>(r);
    R.HALFG(r, 1) = 25.0f + static_cast<float>(r);
    R.HALFL(r, 1) = 1.5f * static_cast<float>(r);
  }
  std::filesystem::remove("TOF_irf_file.irf");
  results::Open_TOF_Irf_File();
  for (int bank = 1; bank <= 2; ++bank) {
    results::Write_TOF_Irf_Header(1);
    for (int r = 1; r <= 3; ++r) results::Write_TOF_Irf_Row(1, 1, r);
    results::Write_TOF_Irf_Trailer(1);
  }
  results::Close_TOF_Irf_File();
  // The edit the trailer asks for.
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/tof_read_back.irf";
  {
    // The enclosing block closes the stream, so the edited copy is complete on disk before the
    // reader opens it.
    std::ofstream out(path);
    for (const auto& l : lines_of("TOF_irf_file.irf")) {
      // A match of rfind at position 0 is a test for the start of the line. The NPOINTS line of
      // each bank is dropped and its count, 3, goes on the table line above the rows.
      if (l.rfind("NPOINTS", 0) == 0) continue;
      if (l.rfind("LIST_SIG_GAM_ALF_BET_SHIFT", 0) == 0) {
        out << "LIST_SIG_GAM_ALF_BET_SHIFT    3\n";
      } else {
        out << l << "\n";
      }
    }
  }
  for (int n = 1; n <= 2; ++n) {
    tables::Run_File_Names.IRF_File_Name[static_cast<std::size_t>(n)] = path.c_str();
    tables::Pattern_Tables(n).Res = 5;
  }
  // Cleared once before the loop and not between the reads, so the second read starts from the
  // state that the first one leaves.
  tables::IRF_Tables.Irf_File_Open = false;
  for (int n = 1; n <= 2; ++n) {
    // Each pattern starts without an error, so a failure reported below belongs to the bank just
    // read.
    tables::Reset_Run_Error();
    observed_data::Read_IRF_File(n);
    ASSERT_FALSE(tables::Run_Error_State.Run_Error_Flag) << tables::Run_Error_State.Run_Error_Text.view();
    const auto& e = tables::IRF_Tables(n);
    ASSERT_EQ(e.Irf_Npoints, 3) << n;
    for (int r = 1; r <= 3; ++r) {
      const auto k = static_cast<std::size_t>(r);
      // The tolerance follows the five decimals with which the table is written.
      EXPECT_NEAR(e.Tab_Pos[k], d[r - 1], 1e-5);
      EXPECT_NEAR(e.Tab_HG[k], 25.0f + static_cast<float>(r), 1e-5);
      EXPECT_NEAR(e.Tab_HL[k], 1.5f * static_cast<float>(r), 1e-5);
      EXPECT_NEAR(e.Tab_Alpha[k], 0.01f * static_cast<float>(r), 1e-5);
      EXPECT_NEAR(e.Tab_Beta[k], 0.002f * static_cast<float>(r), 1e-5);
    }
  }
  std::filesystem::remove("TOF_irf_file.irf");
}
