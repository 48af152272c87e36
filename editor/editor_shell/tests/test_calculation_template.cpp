// The Simple Calculation Template by script: radiation, resolution source,
// imports inside the dialog, and the job it leaves in the model.
#include "editor/editor_shell/tests/shell_fixture.h"

using namespace shell_test;

namespace {
const fs::path Data = fs::path(QV_SOURCE_DIR) / "editor/editor_shell/tests/data";
}

// Calls the template directly on a started editor with no job, so no menu command or main loop
// comes between a script and the model it leaves.
class Template : public Shell {
 protected:
  void SetUp() override {
    // Must come first: it creates the harness used below and makes the scratch work folder the
    // current directory, which lets scripts name files without a path.
    Shell::SetUp();
    qv::runtime::Set_Command_Arguments(1, std::vector<const char*>{"ViGOL"}.data());
    ASSERT_TRUE(h->load_script("")) << h->report();
    sh::Editor_Start_Up();
  }
  // The template of `kind` played by `script`.
  void play(const std::string& kind, const std::string& script) {
    ASSERT_TRUE(h->load_script(script)) << h->report();
    sh::Make_Calculation_Template(kind);
    EXPECT_TRUE(h->passed()) << h->report();
    // A dialog that closes before its script is played out fails here, even if each step played so
    // far passed.
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
  // A time-of-flight resolution file of kind `ireso` (no tag when 0).
  void write_irf(const std::string& stem, int ireso) {
    sh::IRF_Template t;
    t.title = "Bank 1";
    // Kind 0 borrows the body of kind 5, and the tag goes with the first line replaced below; the
    // rest of the text stays that of kind 5.
    t.ireso = ireso == 0 ? 5 : ireso;
    t.twoth_on = t.d2tof_on = t.sigma_on = true;
    t.twoth = 145.0f;
    t.d2tof[0] = 7000.0f;
    t.sigma[2] = 3.0f;
    std::string text, why;
    ASSERT_TRUE(sh::Resolution_Template_Text(t, text, why));
    // The substring starts at the newline itself, so only the title line changes.
    if (ireso == 0) text = "Bank 1 without a kind" + text.substr(text.find('\n'));
    write(work / (stem + ".irf"), text);
  }
  static auto& pt() { return em::Pattern_Tables; }
};

// The three plays share one model with no reset between them, so each starts from what the one
// before left.
TEST_F(Template, EmptyEditorNeutronDefaults) {
  em::Job_Controls.Job_Title = "";
  play("", "select-radio 213 1379\npress 213 1\n");
  EXPECT_EQ(em::Job_Controls.Nph, 1);
  EXPECT_EQ(em::Run_Dimensions.NPATT, 1);
  EXPECT_EQ(em::Phase_Pattern_Tables.Contribution(1, 1), 1);
  EXPECT_EQ(pt().Job(1), 3);
  EXPECT_EQ(pt().Ls2(1), 4);
  EXPECT_EQ(pt().Prf(1), 3);
  EXPECT_EQ(pt().Uni(1), 0);
  EXPECT_EQ(pt().Res(1), 0);
  EXPECT_EQ(em::Job_Controls.Pcr, 1);
  EXPECT_TRUE(em::Job_Controls.Single_Pattern_Layout);
  EXPECT_EQ(em::Job_Controls.Job_Title.view().substr(0, 5), "COMM ");
  EXPECT_TRUE(es::Editor_Shell_State.Is_New_Job);
  // T.O.F. sets Uni as well; Xray leaves the Uni of an imported job.
  play("", "select-radio 213 1384\npress 213 1\n");
  EXPECT_EQ(pt().Job(1), -3);
  EXPECT_EQ(pt().Uni(1), 1);
  // 2 is neither the 0 of the neutron play nor the 1 of T.O.F., so a play that set either would
  // show.
  pt().Uni(1) = 2;
  play("cif", "press 213 1\n");
  EXPECT_EQ(pt().Job(1), 2);
  EXPECT_EQ(pt().Uni(1), 2);
}

TEST_F(Template, ImportInsideTheDialogAndAResolutionFile) {
  fs::copy_file(Data / "rutile.cif", work / "rutile.cif");
  write_irf("bank6", 6);
  play("", R"(
press 213 1452
answer-file "rutile.cif"
expect-cell 252 1372 1 1 "4.593000"
expect-text 252 1373 "P 42/m n m"
expect-rows 259 1374 2
expect-cell 259 1374 1 2 "O1"
expect-state 213 1370 disabled
select-radio 213 1450
expect-state 213 1370 enabled
select-radio 213 1384
set-text 213 1370 "bank6.irf"
press 213 1
)");
  EXPECT_EQ(es::Editor_Shell_State.Job_Path, "rutile");
  EXPECT_EQ(em::Phase_Tables.Nat(1), 2);
  // The script never enters a kind: 6 comes from the ireso written into bank6.irf.
  EXPECT_EQ(pt().Res(1), 6);
  EXPECT_EQ(pt().IRF_File_Name(1).trimmed(), "bank6.irf");
  EXPECT_EQ(em::Phase_Pattern_Tables.Npr(1, 1), 10);
  EXPECT_EQ(pt().Prf(1), 3);
  // The streamed slot number tells which parameter failed, as the loop goes on after a mismatch.
  for (int slot : {3, 5, 14, 16, 33, 37, 43, 49, 60, 63})
    EXPECT_EQ(em::Phase_Pattern_Tables.Phase_Param_Value(1, slot, 1), 0.0f) << slot;
}

TEST_F(Template, ResolutionFileWithoutKindAndBlankName) {
  em::Editor_Reset_Job_Data();
  write_irf("plain", 0);
  // A blank name keeps the dialog open; Browse adds the extension.
  play("", R"(
select-radio 213 1450
press 213 1
expect-box "Error Message" "Instrumental Resolution File is neccesary..."
answer-box ok
press 213 1105
answer-file "plain"
expect-text 213 1370 "plain.irf"
press 213 1
)");
  EXPECT_EQ(pt().Res(1), 0);
  EXPECT_EQ(pt().Prf(1), 3);
  EXPECT_EQ(em::Phase_Pattern_Tables.Npr(1, 1), 0);  // not taken as kind 5
}

TEST_F(Template, MagneticOperatorsSizeTheGridAndCancelKeepsTheModel) {
  // An accepted template leaves NPATT at 1, as the first test checks, so a 2 that survives shows
  // that Cancel wrote nothing there.
  em::Run_Dimensions.NPATT = 2;
  play("", R"(
expect-state 252 1390 disabled
check 252 1375 on
expect-state 252 1390 enabled
set-int 252 1390 4
expect-rows 252 1376 4
expect-state 252 1376 enabled
press 213 2
)");
  EXPECT_EQ(em::Run_Dimensions.NPATT, 2);
}
