// The Profile Data and Pattern Geometry dialogs played by script on a job
// in memory.
#include "editor/editor_pattern_phase_dialogs/tests/dialog_fixture.h"

using namespace dialog_test;

namespace {

// A constant-wavelength pattern that the tests below vary. It sets just the listed fields, so a
// second call within a test restores these and leaves other changes in place.
void two_theta_pattern() {
  em::Run_Dimensions.NPATT = 1;
  auto& pt = em::Pattern_Tables;
  pt.Job(1) = 0;
  pt.Uni(1) = 0;
  pt.Ins(1) = 10;
  pt.Npr(1) = 7;
  pt.Lambda1(1) = 1.5406f;
  pt.Lambda2(1) = 1.5444f;
  pt.Lambda_Weights(2, 1) = 0.5f;
  pt.Data_File_Code(1) = "data/old";
  pt.Data_File_Ext(1) = ".dat";
}

}  // namespace

using Profile = Dialogs;

// In the single-pattern layout the name cell is built from Job_Path and a data file found beside
// it, not from the stored "data/old.dat". Job_Path points into the scratch folder, so the test
// decides which files exist.
TEST_F(Profile, DataFileNameAndExtension) {
  two_theta_pattern();
  es::Editor_Shell_State.Job_Path = (dir / "job").string();
  em::Job_Controls.Single_Pattern_Layout = true;
  write(dir / "job.csv", "1 2\n");
  play([] { dlg::Edit_Profile_Data(1); },
       "expect-text 304 1099 \"" + (dir / "job.csv").string() + "\"\nexpect-check 304 1152 on\npress 300 2\n");
  fs::remove(dir / "job.csv");
  // Without any of the three files: the job path alone, and Browse adds no
  // extension to a name without one.
  play([] { dlg::Edit_Profile_Data(1); }, "expect-text 304 1099 \"" + (dir / "job").string() +
                                              "\"\npress 304 1105\nanswer-file \"plain\"\n"
                                              "expect-text 304 1099 \"plain\"\npress 300 2\n");
  // From here on the cell shows the stored name and extension joined together.
  em::Job_Controls.Single_Pattern_Layout = false;
  // Each typed text must split into a stored name and extension. The extension is cut to six
  // characters including its dot, so ".verylongext" is stored as ".veryl", while the name still
  // loses all of it.
  const struct {
    const char* typed;
    const char* name;
    const char* ext;
  } cases[] = {
      {"runs/r1.xye", "runs/r1", ".xye"},
      {"noext", "noext", ".dat"},         // the extension stays
      {"", "", ".dat"},                   // a blank name
      {"v1.2/pattern", "v1.2/pattern", ".dat"},  // a dot of a folder is no extension
      {"a.verylongext", "a", ".veryl"},
  };
  for (const auto& c : cases) {
    // OK of the previous row overwrote the name and extension, so they are put back; the script
    // checks that the cell opens with "data/old.dat".
    two_theta_pattern();
    play([] { dlg::Edit_Profile_Data(1); },
         "expect-text 304 1099 \"data/old.dat\"\nset-text 304 1099 \"" + std::string(c.typed) + "\"\npress 300 1\n");
    EXPECT_EQ(em::Pattern_Tables.Data_File_Code(1).trimmed(), c.name) << c.typed;
    EXPECT_EQ(em::Pattern_Tables.Data_File_Ext(1).trimmed(), c.ext) << c.typed;
  }
}

// The menu entry is found from the stored wavelengths: 1.5406 with 1.5444 opens as entry 4.
// Choosing entry 5 fills the cells, but Cancel leaves the model alone.
TEST_F(Profile, WavelengthMenu) {
  two_theta_pattern();
  play([] { dlg::Edit_Profile_Data(1); }, R"(
select-tab 300 1441 303
expect-option 303 1207 4
choose-option 303 1207 5
expect-text 303 1159 "0.709320"
expect-text 303 1160 "0.713600"
expect-text 303 1161 "0.5000"
press 300 2
)");
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda1(1), 1.5406f);
  // 1.5400 no longer fits the pair of entry 4, so the menu falls back to entry 1. The negative
  // weight is shown without its sign, and OK stores it as 0.5.
  em::Pattern_Tables.Lambda1(1) = 1.5400f;
  em::Pattern_Tables.Lambda_Weights(2, 1) = -0.5f;
  play([] { dlg::Edit_Profile_Data(1); }, R"(
select-tab 300 1441 303
expect-option 303 1207 1
expect-text 303 1161 "0.5000"
choose-option 303 1207 2
press 300 1
)");
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda1(1), 2.28988f);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda2(1), 2.29428f);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda_Weights(2, 1), 0.5f);
}

// Switching the radio on page 109 must also take effect on page 303: the captions change from TOF
// to Theta and the wavelength cell becomes enabled. OK stores the new Uni 0, but not the 1.2 typed
// in the same visit.
TEST_F(Profile, TimeOfFlightThenTwoTheta) {
  two_theta_pattern();
  auto& pt = em::Pattern_Tables;
  pt.Uni(1) = 1;
  pt.Job(1) = -1;
  play([] { dlg::Edit_Profile_Data(1); }, R"(
select-tab 300 1441 303
expect-state 303 1159 disabled
expect-state 303 1207 disabled
expect-check 303 1155 on
select-tab 300 1441 109
expect-text 109 1098 "TOF_min:"
expect-text 109 1130 "TOF_max:"
expect-state 109 1169 disabled
select-radio 109 1162
expect-text 109 1098 "Theta_min:"
expect-state 109 1169 enabled
select-tab 300 1441 303
expect-state 303 1159 enabled
set-real 303 1159 1.2
press 300 1
)");
  EXPECT_EQ(pt.Uni(1), 0);
  EXPECT_FLOAT_EQ(pt.Lambda1(1), 1.5406f);  // taken only for a pattern that was 2-theta
}

// List position and Npr are different numbers: Npr 8 opens as entry 5, and entry 14 stores 13. The
// shape file is written before the dialog opens, since the expected state of box 1286 goes with
// job.shp being there.
TEST_F(Profile, NumericalProfileShowsTheShapeFile) {
  two_theta_pattern();
  es::Editor_Shell_State.Job_Path = (dir / "job").string();
  em::Pattern_Tables.Npr(1) = 8;
  write(dir / "job.shp", "shape\n");
  play([] { dlg::Edit_Profile_Data(1); }, R"(
select-tab 300 1441 109
expect-option 109 1107 5
expect-check 109 1286 on
expect-state 109 1288 enabled
choose-option 109 1107 14
expect-state 109 1286 disabled
press 300 1
)");
  EXPECT_EQ(em::Pattern_Tables.Npr(1), 13);
  // With Cry set, Wdt is greyed and kept.
  em::Job_Controls.Cry = 1;
  em::Pattern_Tables.Wdt(1) = 8.0f;
  play([] { dlg::Edit_Profile_Data(1); },
       "select-tab 300 1441 109\nexpect-state 109 1168 disabled\npress 300 1\n");
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Wdt(1), 8.0f);
}

using Geometry = Dialogs;

// Ilo 0 opens as entry 1, and an OK without changes must store the same 0. The file name cell 1185
// stays grey as long as radio 1108 is on.
TEST_F(Geometry, TwoThetaGreysTheTimeOfFlightChoices) {
  two_theta_pattern();
  em::Pattern_Tables.Ilo(1) = 0;
  play([] { dlg::Edit_Pattern_Geometry(1); }, R"(
expect-option 302 1114 1
expect-state 121 1298 disabled
expect-state 121 1299 disabled
expect-check 121 1108 on
expect-state 121 1185 disabled
select-tab 302 1487 301
expect-state 301 1109 disabled
expect-state 301 1095 disabled
press 302 1
)");
  EXPECT_EQ(em::Pattern_Tables.Ilo(1), 0);
  EXPECT_EQ(em::Pattern_Tables.Res(1), 0);
}

// Radio 1295 asks for a resolution file, so OK with a blank name is refused and the dialog stays
// open.
TEST_F(Geometry, ResolutionWithoutAFileName) {
  two_theta_pattern();
  play([] { dlg::Edit_Pattern_Geometry(1); }, R"(
choose-option 302 1114 4
select-radio 121 1295
expect-state 121 1185 enabled
press 302 1
expect-box "Error Message" "Filename for IRF is neccessary"
answer-box ok
press 302 2
)");
  // Res and Ilo are already in the model when Cancel is pressed, and Cancel does not take them
  // back. Entry 4 stands for Ilo 2.
  EXPECT_EQ(em::Pattern_Tables.Res(1), 1);
  EXPECT_EQ(em::Pattern_Tables.Ilo(1), 2);
}

TEST_F(Geometry, ANewJobReadsTheFileAndClearsThePhases) {
  two_theta_pattern();
  em::Job_Controls.Nph = 2;
  auto& v = em::Phase_Pattern_Tables.Phase_Param_Value;
  // All sixteen phase slots are filled with 1, so that a cleared parameter can be told from an
  // untouched one. The last four indices in the list are controls that must keep their 1.
  for (int k = 1; k <= 16; ++k)
    for (int i : {3, 5, 14, 16, 33, 37, 43, 49, 60, 63, 2, 6, 17, 50})
      v(k, i, 1) = 1.0f;
  // The fixture made the scratch folder the working directory, so the bare name "inst.irf" typed
  // below finds this file. After its title line, the first number 0.011 is the one expected in
  // Irf_Inst_Values(1, 1, 1).
  write(dir / "inst.irf", "Test instrument\n 0.011 -0.022 0.033 0.0 0.044 0.0\n 0.011 -0.022 0.033 0.0 0.044 0.0\n");
  es::Editor_Shell_State.Is_New_Job = true;
  play([] { dlg::Edit_Pattern_Geometry(1); },
       "select-radio 121 1295\nset-text 121 1185 \"inst.irf\"\npress 302 1\n");
  EXPECT_EQ(em::Pattern_Tables.IRF_File_Name(1).trimmed(), "inst.irf");
  EXPECT_FLOAT_EQ(em::IRF_Tables.Irf_Inst_Values(1, 1, 1), 0.011f);
  // Slot 16 lies beyond the two phases of the job: clearing covers unused slots too, not just
  // those up to Nph.
  for (int k : {1, 2, 16}) {
    for (int i : {3, 5, 14, 16, 33, 37, 43, 49, 60, 63}) EXPECT_EQ(v(k, i, 1), 0.0f) << k << " " << i;
    for (int i : {2, 6, 17, 50}) EXPECT_EQ(v(k, i, 1), 1.0f) << k << " " << i;
  }
  // A job read from disk reads nothing.
  es::Editor_Shell_State.Is_New_Job = false;
  // 5 and 2 differ from what a read (0.011) and a clearing (0) would leave. The file name is still
  // stored from the first run, so the flag alone makes the difference.
  em::IRF_Tables.Irf_Inst_Values(1, 1, 1) = 5.0f;
  v(1, 3, 1) = 2.0f;
  play([] { dlg::Edit_Pattern_Geometry(1); }, "press 302 1\n");
  EXPECT_FLOAT_EQ(em::IRF_Tables.Irf_Inst_Values(1, 1, 1), 5.0f);
  EXPECT_FLOAT_EQ(v(1, 3, 1), 2.0f);
}

// Choosing entry 5 writes Ilo 3 without waiting for OK, so it outlasts the Cancel that follows.
TEST_F(Geometry, MenuEntryFiveIsStoredAtOnce) {
  two_theta_pattern();
  em::Pattern_Tables.Ilo(1) = 0;
  em::Pattern_Tables.Rpolarz(1) = 0.3f;
  play([] { dlg::Edit_Pattern_Geometry(1); }, R"(
choose-option 302 1114 5
select-tab 302 1487 301
expect-text 301 1184 "Polarisation factor (Synchroton):"
press 302 2
)");
  EXPECT_EQ(em::Pattern_Tables.Ilo(1), 3);
  // Ilo 3 on opening shows Rpolarz; OK stores what is typed.
  play([] { dlg::Edit_Pattern_Geometry(1); }, R"(
select-tab 302 1487 301
expect-state 301 1095 enabled
set-real 301 1095 0.8
press 302 1
)");
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Rpolarz(1), 0.8f);
}

// Iabscor 2 opens as entry 3 of list 1109. Choosing entry 5 and pressing OK must leave the old 2
// in place and not store a number derived from the position.
TEST_F(Geometry, TimeOfFlightAbsorption) {
  two_theta_pattern();
  auto& pt = em::Pattern_Tables;
  pt.Uni(1) = 1;
  pt.Npr(1) = 9;
  pt.Iabscor(1) = 2;
  play([] { dlg::Edit_Pattern_Geometry(1); }, R"(
expect-state 121 1299 disabled
expect-state 121 1298 enabled
select-tab 302 1487 301
expect-option 301 1109 3
expect-state 301 1183 disabled
choose-option 301 1109 5
press 302 1
)");
  EXPECT_EQ(pt.Iabscor(1), 2);  // the fifth entry stands for no stored value
}
