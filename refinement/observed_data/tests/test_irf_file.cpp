// The resolution-file reader on small committed files, and its listing.
#include <string>

#include "refinement/observed_data/irf_file.h"
#include "refinement/observed_data/irf_listing.h"
#include "refinement/observed_data/tests/obs_support.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using obs_test::Obs_Fixture;

namespace {

// Fixture shared by the reader tests. Each test sets fields of the global pattern entry, chiefly
// Res, names a file for pattern n, calls Read_IRF_File(n) and then checks the global tables, the
// error state or the stop text. Pattern numbers start at 1, and the accessors default to pattern
// 1.
class IrfFile : public Obs_Fixture {
 protected:
  // Copies the committed file under its bare name into the current directory and registers that
  // same relative name for pattern n. Overwriting lets two patterns register one file, as the
  // shared-file tests do; without it the second copy would throw.
  static void use_irf(int n, const std::string& name) {
    std::filesystem::copy_file(std::string(QV_TEST_DATA_DIR) + "/" + name, name,
                               std::filesystem::copy_options::overwrite_existing);
    tables::Run_File_Names.IRF_File_Name[static_cast<std::size_t>(n)] = name;
  }
  // Both accessors return references into the global tables, so tests use them to seed values
  // before a read as well as to check results after it.
  static tables::IRF_Entry& irf(int n = 1) { return tables::IRF_Tables(n); }
  static tables::Pattern_Entry& pat(int n = 1) { return tables::Pattern_Tables(n); }
};

TEST_F(IrfFile, ConstantWavelengthKeywords) {
  tables::Job_Controls.Nph = 2;
  pat().Job = 3;
  pat().Res = 1;
  // A nonzero start value, so that the zero expected at the end can only come from the read.
  pat().Cthm = 0.8f;
  use_irf(1, "cw_keywords.irf");
  observed_data::Read_IRF_File(1);
  ASSERT_FALSE(tables::Run_Error_State.Run_Error_Flag) << tables::Run_Error_State.Run_Error_Text.trimmed();
  EXPECT_EQ(tables::IRF_Tables.Irf_Title.trimmed(), "Constant wavelength test file");
  EXPECT_EQ(pat().Job, 3);  // NEUTRON keeps 3
  EXPECT_FLOAT_EQ(pat().Lambda1, 1.5406f);
  EXPECT_FLOAT_EQ(pat().Ratio, 0.5f);
  EXPECT_TRUE(irf().Irf_Has_Wave);
  EXPECT_FLOAT_EQ(pat().Thmax, 120.0f);
  EXPECT_TRUE(irf().Irf_Has_Range);
  EXPECT_EQ(pat().Ilo, 3);
  EXPECT_FLOAT_EQ(pat().Rpolarz, 0.91f);
  EXPECT_TRUE(irf().Irf_Has_Rkk);
  EXPECT_EQ(pat().Npr, 7);
  EXPECT_EQ(tables::Phase_Parameters.Value(1, 17, 1), 0.0f);  // PROF 7 leaves the phases alone
  // The Tab_ arrays are checked from index 1, while U_inst counts wavelengths from 0.
  EXPECT_FLOAT_EQ(irf().Tab_SL[1], 0.02f);
  EXPECT_EQ(irf().Irf_Npoints, 1);
  EXPECT_FLOAT_EQ(irf().U_inst[0], 0.01f);
  EXPECT_FLOAT_EQ(irf().U_inst[1], 0.02f);  // the second wavelength row
  EXPECT_FLOAT_EQ(pat().Cthm, 0.0f);        // neutrons
  EXPECT_FALSE(runtime::Unit_Is_Open(observed_data::IRF_Unit));
}

TEST_F(IrfFile, TwoPatternsShareAFileAndAThirdOpensItsOwn) {
  // The second argument matches the number of patterns the test uses, and the call comes before
  // the first pat(n).
  set_dimensions(4000, 3);
  tables::Job_Controls.Nph = 1;
  for (int n = 1; n <= 3; ++n) pat(n).Res = 1;
  pat(1).Job = 0;
  pat(2).Job = 2;
  use_irf(1, "cw_two_sections.irf");
  use_irf(2, "cw_two_sections.irf");
  use_irf(3, "cw_keywords.irf");
  // The three reads depend on their order. Patterns 1 and 2 name the same file, so the first read
  // leaves it open at the start of the next section, the second carries on from there and closes
  // it, and the third opens a different file from its title.
  observed_data::Read_IRF_File(1);
  EXPECT_TRUE(tables::IRF_Tables.Irf_File_Open);
  EXPECT_EQ(pat(1).Job, 0);
  EXPECT_EQ(pat(1).Ilo, 3);  // SYNC alone
  EXPECT_FALSE(irf(1).Irf_Has_Rkk);
  EXPECT_TRUE(irf(1).Irf_Has_Geom);
  EXPECT_FLOAT_EQ(irf(1).U_inst[1], 0.1f);  // one row: row 2 copies row 1
  // The keyword after the single row belongs to the next section.
  tables::IRF_Tables.Irf_Title = "changed";
  observed_data::Read_IRF_File(2);
  EXPECT_EQ(tables::IRF_Tables.Irf_Title.trimmed(), "changed");  // no title read again
  EXPECT_EQ(pat(2).Ilo, 4);
  EXPECT_FLOAT_EQ(pat(2).PSD, 0.2f);
  EXPECT_EQ(pat(2).Job, 2);
  EXPECT_EQ(pat(2).Npr, 5);
  // Profile 5 comes with a value stored in Phase_Parameters under last index 2, whereas profile 7
  // in ConstantWavelengthKeywords leaves its slot at zero.
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 17, 2), 0.3f);
  EXPECT_FLOAT_EQ(irf(2).U_inst[0], 1.1f);
  EXPECT_FALSE(tables::IRF_Tables.Irf_File_Open);
  observed_data::Read_IRF_File(3);
  EXPECT_EQ(tables::IRF_Tables.Irf_Title.trimmed(), "Constant wavelength test file");
  EXPECT_EQ(pat(3).Job, 1);  // NEUTRON on 0 gives 1
}

// After one row of numbers the reader must look at the next line to see whether a second
// wavelength row follows. If that line were lost when it proves to be a keyword, the second read
// would miss the wavelength, and both Irf_Has_Wave and the 0.7 would fail.
TEST_F(IrfFile, KeywordAfterASingleRowSurvivesTheLookAhead) {
  set_dimensions(4000, 2);
  pat(1).Res = pat(2).Res = 1;
  use_irf(1, "cw_then_keyword.irf");
  use_irf(2, "cw_then_keyword.irf");
  observed_data::Read_IRF_File(1);
  observed_data::Read_IRF_File(2);
  EXPECT_TRUE(irf(2).Irf_Has_Wave);
  EXPECT_FLOAT_EQ(pat(2).Lambda1, 0.7f);
  EXPECT_FLOAT_EQ(irf(2).Z_inst[0], 1.6f);
}

TEST_F(IrfFile, TimeOfFlightKeywordsAndTables) {
  pat().Uni = 1;
  pat().Res = 5;
  pat().Job = 0;
  use_irf(1, "tof_keywords.irf");
  observed_data::Read_IRF_File(1);
  ASSERT_FALSE(tables::Run_Error_State.Run_Error_Flag) << tables::Run_Error_State.Run_Error_Text.trimmed();
  EXPECT_EQ(pat().Job, -1);
  EXPECT_EQ(pat().Npr, 9);
  EXPECT_FLOAT_EQ(irf().Zero_i, -5.0f);
  EXPECT_FLOAT_EQ(irf().Dtt1_i, 7000.0f);
  EXPECT_FLOAT_EQ(irf().Dtt2_i, -2.5f);
  EXPECT_FLOAT_EQ(irf().Tof_Min_i, 1000.0f);
  EXPECT_FLOAT_EQ(pat().Thmax, 20000.0f);
  EXPECT_FLOAT_EQ(irf().TwoThetaBank, 145.0f);
  EXPECT_FLOAT_EQ(irf().Sig0_i, 3.0f);  // ENDX ended the section before SIGMA 9 9 9
  EXPECT_FLOAT_EQ(irf().Beta1_i, 0.8f);
  EXPECT_EQ(irf().Irf_Npoints, 2);  // LISTSIGGAM came last
  EXPECT_FLOAT_EQ(irf().Tab_Shift[3], 7.0f);
  EXPECT_FLOAT_EQ(irf().Tab_HG[2], 11.0f);
  EXPECT_TRUE(irf().Irf_Has_Shift && irf().Irf_Has_AlfBet && irf().Irf_Has_SigGam);

  // ZD2TOF with Res 6 takes two numbers; with Res 1 it is ignored.
  for (int res : {6, 1}) {
    // A fresh entry is needed on each pass: the earlier read left 7000 in Dtt1_i and -2.5 in
    // Dtt2_i, which would otherwise hide whether this read stored anything.
    irf() = tables::IRF_Entry{};
    pat().Res = res;
    observed_data::Read_IRF_File(1);
    EXPECT_FLOAT_EQ(irf().Dtt1_i, res == 6 ? 7000.0f : 0.0f);
    EXPECT_FLOAT_EQ(irf().Dtt2_i, 0.0f);
  }

  irf() = tables::IRF_Entry{};
  pat().Res = 5;
  use_irf(1, "tof_list_noshift.irf");
  observed_data::Read_IRF_File(1);
  EXPECT_FLOAT_EQ(irf().Dtt1_i, 7000.0f);  // D2TOF with three words
  EXPECT_FLOAT_EQ(irf().Zero_i, -5.0f);
  EXPECT_FLOAT_EQ(irf().Tab_Alpha[2], 0.3f);  // the stream across two lines
  EXPECT_FLOAT_EQ(irf().Tab_Shift[1], 9.0f);
  EXPECT_FLOAT_EQ(irf().Tab_Shift[2], 8.0f);
  EXPECT_TRUE(irf().Irf_Has_Shift);
}

TEST_F(IrfFile, ShiftlessRowTableZeroesTheShifts) {
  pat().Uni = 1;
  pat().Res = 5;
  // Seeded so that the zero checked below proves the reader cleared the shift instead of merely
  // leaving it alone.
  irf().Tab_Shift[1] = 4.0f;
  tables::Run_File_Names.IRF_File_Name[1] = "t.irf";
  // A title line, the keyword with its row count, then two rows of five numbers with no sixth
  // column for the shift.
  write_file("t.irf", "t\nLIST_SIG_GAM_ALF_BET 2\n0.5 1 2 3 4\n1.0 1 2 3 4\n");
  observed_data::Read_IRF_File(1);
  EXPECT_EQ(irf().Irf_Npoints, 2);
  EXPECT_EQ(irf().Tab_Shift[1], 0.0f);
  EXPECT_FALSE(irf().Irf_Has_Shift);
  EXPECT_TRUE(irf().Irf_Has_AlfBet);
}

TEST_F(IrfFile, TableSections) {
  pat().Res = 4;
  use_irf(1, "table4.irf");
  observed_data::Read_IRF_File(1);
  EXPECT_EQ(irf().Irf_Npoints, 3);
  EXPECT_FLOAT_EQ(irf().Tab_Pos[3], 30.0f);
  EXPECT_FLOAT_EQ(irf().Tab_HL[2], 0.02f);
  EXPECT_TRUE(irf().Irf_Has_Wave);
  // The entry is not reset here, so it still holds three rows from table4.irf, with 30 in
  // Tab_Pos[3]. The new table has two rows, so the third must be zeroed by the second read itself.
  pat().Res = 8;
  use_irf(1, "table8.irf");
  observed_data::Read_IRF_File(1);
  EXPECT_EQ(irf().Irf_Npoints, 2);
  EXPECT_FLOAT_EQ(irf().Tab_DL[2], 0.05f);
  EXPECT_EQ(irf().Tab_Pos[3], 0.0f);  // nothing stale survives
}

TEST_F(IrfFile, MalformedFilesSetTheRunError) {
  struct Case {
    int res, uni;
    std::string text;
    // A fragment to be found anywhere in the error text, not the whole message.
    std::string in_message;
  };
  const Case cases[] = {
      {4, 0, "", "ends before the row count"},
      {4, 0, "t\n3 x\n", ""},  // 3 then rows that do not read
      {4, 0, "t\nthree\n", "row count"},
      {1, 0, "t\n 0.1 0.2 x\n", "resolution numbers"},
      {5, 1, "t\nLIST_SIG_GAM_ALF_BET 401\n", "401 rows"},
      {5, 1, "t\nLIST_SIG_GAM_ALF_BET 1\n0.5 a 2 3 4\n", "row 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The error state is global, so a flag left by the previous case would let this one pass
    // without any new error.
    tables::Reset_Run_Error();
    pat().Res = c.res;
    pat().Uni = c.uni;
    write_file("m.irf", c.text);
    tables::Run_File_Names.IRF_File_Name[1] = "m.irf";
    observed_data::Read_IRF_File(1);
    ASSERT_TRUE(tables::Run_Error_State.Run_Error_Flag);
    const std::string msg(tables::Run_Error_State.Run_Error_Text.trimmed());
    EXPECT_NE(msg.find("m.irf"), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.in_message), std::string::npos) << msg;
    // The error path must also close the unit, since every case reads through the same one.
    EXPECT_FALSE(runtime::Unit_Is_Open(observed_data::IRF_Unit));
  }
  tables::Reset_Run_Error();
  pat().Res = 4;
  use_irf(1, "table_401.irf");
  observed_data::Read_IRF_File(1);
  EXPECT_TRUE(tables::Run_Error_State.Run_Error_Flag);
  tables::Reset_Run_Error();
  tables::Run_File_Names.IRF_File_Name[1] = "absent.irf";
  observed_data::Read_IRF_File(1);
  EXPECT_EQ(tables::Run_Error_State.Run_Error_Text.trimmed(), "Error opening Instrumental Resolution File: absent.irf");
  tables::Reset_Run_Error();
  // The pattern number itself is out of range here, one past the limit of 80, and the message
  // reports that limit instead of a file name.
  observed_data::Read_IRF_File(81);
  EXPECT_EQ(tables::Run_Error_State.Run_Error_Text.trimmed(),
            "The external instrumental function can be given only for  80 patterns!");
}

// Three rows are announced and one is given. This failure is checked through the text captured by
// stop_text, not through the run error flag used for the malformed files above.
TEST_F(IrfFile, RowTableCutShortStops) {
  pat().Res = 5;
  pat().Uni = 1;
  write_file("c.irf", "t\nLIST_SIG_GAM_ALF_BET_SHIFT 3\n0.5 1 2 3 4 5\n");
  tables::Run_File_Names.IRF_File_Name[1] = "c.irf";
  EXPECT_EQ(stop_text([] { observed_data::Read_IRF_File(1); }),
            " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift");
  // Closed by the test itself, so that the unit is not left open for whatever runs next in the
  // same process.
  runtime::Close_Unit(observed_data::IRF_Unit);
}

}  // namespace
