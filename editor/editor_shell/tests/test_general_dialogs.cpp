// The General Information and Simulated Annealing Options dialogs by
// script on a job in memory.
#include "editor/editor_shell/tests/shell_fixture.h"

using namespace shell_test;

// Plays scripts against the General dialog and the annealing dialog it opens, then compares the
// global job model with what the widgets should have stored. Each test hands edit a function that
// sets model fields and the script steps for the dialog. The editor's message loop plays those
// steps, and they finish with Exit. Because the model is global, its fields can be read after the
// loop returns. Exit's question, or its absence, shows whether the editor saw a change.
class General : public Shell {
 protected:
  // New, then the model as `fill` leaves it, then `script` on the General
  // dialog (opened by its button), then Exit without saving.
  void edit(const std::function<void()>& fill, const std::string& script, bool changed = true) {
    qv::runtime::Set_Command_Arguments(1, std::vector<const char*>{"ViGOL"}.data());
    ASSERT_TRUE(h->load_script("")) << h->report();
    sh::Editor_Start_Up();
    sh::New_Control_File();
    // Runs after the new job is made, so these values are what the dialog opens on, and before the
    // fingerprint, so they don't count as the user's changes.
    fill();
    // The model as `fill` leaves it is the job as loaded.
    es::Editor_Shell_State.Saved_Model = em::Model_Fingerprint();
    // With changed true, Exit must ask about the unsaved job and gets no. With false the script
    // has no step for a box.
    ASSERT_TRUE(h->load_script("press 181 1002\n" + script + "command 40005\n" +
                               (changed ? "expect-box \"\"\nanswer-box no\n" : "")))
        << h->report();
    EXPECT_EQ(sh::Editor_Message_Loop(), 0);
    EXPECT_TRUE(h->passed()) << h->report();
    // A loop that ended early would leave steps unplayed, so an empty remainder is checked as well
    // as the result.
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
};

TEST_F(General, CryTwoBecomesZero) {
  // Cry 2 raises the message as the dialog opens, falls back to the first radio button, and OK
  // then stores 0.
  edit([] { em::Job_Controls.Cry = 2; }, R"(
expect-box "Information Message" "Option not available in ViGOL"
answer-box ok
expect-check 103 1001 on
expect-state 103 1040 disabled
press 103 1
)");
  EXPECT_EQ(em::Job_Controls.Cry, 0);
}

TEST_F(General, TitleWithAndWithoutTheCommPrefix) {
  // The prefix is hidden in the text field and put back on OK with one blank, so "COMM  Test"
  // shows as "Test" and returns as "COMM Test".
  edit([] { em::Job_Controls.Job_Title = "COMM  Test"; }, "expect-text 103 1023 \"Test\"\npress 103 1\n");
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "COMM Test");
  edit(
      [] {
        em::Job_Controls.Job_Title = "Plain title";
        em::Job_Controls.Single_Pattern_Layout = false;
      },
      "expect-text 103 1023 \"Plain title\"\nset-text 103 1023 \"  Spaced\"\npress 103 1\n");
  // Leading blanks are kept: 8 typed characters plus 72 blanks fill the 80 compared.
  EXPECT_EQ(em::Job_Controls.Job_Title.view().substr(0, 80), "  Spaced" + std::string(72, ' '));
  // Cancel changes nothing.
  edit([] { em::Job_Controls.Job_Title = "COMM Kept"; }, "set-text 103 1023 \"Lost\"\npress 103 2\n", false);
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "COMM Kept");
}

TEST_F(General, RadiosOptAndTheAnnealingButton) {
  // The annealing button follows the radio choice: 1003 enables it, 1002 disables it again and
  // stores Cry 1.
  edit([] { em::Job_Controls.Opt = true; }, R"(
expect-check 103 1038 on
expect-state 103 1040 disabled
select-radio 103 1003
expect-state 103 1040 enabled
select-radio 103 1002
expect-state 103 1040 disabled
check 103 1038 off
press 103 1
)");
  EXPECT_EQ(em::Job_Controls.Cry, 1);
  EXPECT_FALSE(em::Job_Controls.Opt);
}

TEST_F(General, AnnealingOptions) {
  edit(
      [] {
        auto& jc = em::Job_Controls;
        jc.Cry = 3;
        // The option's position is not the stored number: NAlgor 1 shows as option 3, and choosing
        // option 1 stores 2.
        jc.NAlgor = 1;
        jc.InitConf = 0;
        jc.Nsolu = 3;
        jc.Var_Real_Imag = 3;
        em::Job_Tables.Seed_Random(1) = 0;
        // Switches 1, 0, 1 appear in rows 1 to 3; a script cell names its column first, then its
        // row.
        em::Job_Tables.Real_Imag_Switch(1) = 1;
        em::Job_Tables.Real_Imag_Switch(2) = 0;
        em::Job_Tables.Real_Imag_Switch(3) = 1;
      },
      R"(
expect-check 103 1003 on
press 103 1040
expect-option 146 1220 3
expect-text 146 1009 "Lowest admissible average step for convergence:"
expect-option 146 1223 2
expect-text 146 1029 "0"
expect-rows 146 1231 3
expect-cell 146 1231 1 1 "1"
expect-cell 146 1231 1 2 "0"
expect-cell 146 1231 1 3 "1"
expect-state 146 1231 disabled
expect-state 146 1229 disabled
choose-option 146 1220 1
expect-text 146 1009 "Percentage of accepted configurations for convergence:"
check 146 1228 on
expect-state 146 1229 enabled
set-int 146 1229 7
set-int 146 1029 12345
press 146 1
press 103 1
)");
  const auto& jc = em::Job_Controls;
  EXPECT_EQ(jc.NAlgor, 2);
  EXPECT_EQ(jc.ISwap, 7);
  EXPECT_EQ(em::Job_Tables.Seed_Random(1), 12345);
  EXPECT_EQ(jc.Var_Real_Imag, 3);
  EXPECT_EQ(em::Job_Tables.Real_Imag_Switch(3), 1);
  EXPECT_EQ(jc.Cry, 3);
  // Setting the count to 0 stores 0; Cancel keeps what was there, and the
  // job then holds nothing unsaved.
  edit([] { em::Job_Controls.Cry = 3; em::Job_Controls.Var_Real_Imag = 3; },
       "press 103 1040\nset-int 146 1230 0\nexpect-state 146 1231 disabled\npress 146 1\npress 103 1\n");
  EXPECT_EQ(em::Job_Controls.Var_Real_Imag, 0);
  // Option 1 would have stored 2 here, so NAlgor still being 0 shows that Cancel dropped the
  // choice even though the General dialog was then closed with OK.
  edit([] { em::Job_Controls.Cry = 3; em::Job_Controls.NAlgor = 0; },
       "press 103 1040\nchoose-option 146 1220 1\npress 146 2\npress 103 1\n", false);
  EXPECT_EQ(em::Job_Controls.NAlgor, 0);
}
