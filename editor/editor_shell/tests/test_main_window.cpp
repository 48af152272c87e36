// The main window by script: the no-job state, the user tools, the
// commands under construction and not built yet, the command-line job, the
// About box and the status line's texts.
#include "editor/editor_shell/tests/shell_fixture.h"

using namespace shell_test;

TEST_F(Shell, StartedWithoutAJob) {
  run({}, R"S(
expect-status 1 " "
expect-status 2 "Profiles:  0"
expect-status 3 "Phases:  0"
expect-menu 40041 greyed
expect-menu 40008 greyed
expect-menu 40009 greyed
expect-menu 40036 greyed
expect-menu 40022 greyed
expect-menu 40002 greyed
expect-menu 40013 greyed
expect-toolbar 40008 greyed
expect-toolbar 40013 greyed
expect-toolbar 40023 greyed
expect-toolbar 40006 enabled
expect-menu 40006 enabled
expect-menu 40007 enabled
expect-menu 40018 enabled
expect-menu 40042 greyed
expect-state 181 1002 disabled
expect-state 181 1004 disabled
expect-state 181 1005 disabled
expect-state 181 1030 disabled
expect-state 181 1457 disabled
expect-state 181 1006 disabled
expect-state 181 1008 disabled
command 40038
expect-box "Information Message" "Sorry! This option is under construction!"
answer-box ok
toolbar 0 40040
expect-box "Information Message" "Sorry! This option is under construction!"
answer-box ok
command 40015
answer-file cancel
expect-shown 213
press 213 2
expect-menu 40008 greyed
command 40021
expect-text 102 1351 "ViGOL (version 2.00)"
expect-text 102 1312 "Apr-2005"
press 102 1
command 40006
expect-state 181 1002 enabled
expect-menu 40008 enabled
expect-toolbar 40008 enabled
press 181 1457
expect-box "Error Message" "Nor refinable parameters were found!"
answer-box ok
command 40005
)S");
  // A new job with nothing entered in it is nothing to lose: Exit asks
  // nothing.
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("buttons=yes-no-cancel"));
  // The settings were written at exit.
  EXPECT_TRUE(fs::exists(dir / "home" / ".zqs" / "vigol.set"));
}

TEST_F(Shell, TenUserTools) {
  std::string tools;
  for (int i = 1; i <= 10; ++i) tools += "  Tools Defined = tool" + std::to_string(i) + " Text= Tool " + std::to_string(i) + "\n";
  write(dir / "home" / ".zqs" / "vigol.set", tools);
  std::string script = "expect-menu 40043 enabled \"Tool 1\"\n";
  for (int i = 2; i <= 10; ++i) script += "expect-menu " + std::to_string(40143 + i) + " enabled \"Tool " + std::to_string(i) + "\"\n";
  script += "command 40153\nexpect-run \"tool10\"\ncommand 40005\n";
  run({}, script);
  EXPECT_EQ(es::Editor_Settings.Tools[9].Command, 40153);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("tool10"));
}

TEST_F(Shell, CommandLineJobKeepsItsDirectory) {
  write_job(dir / "other" / "my.job.pcr", {.title = "COMM Elsewhere"});
  write_job(work / "my.pcr", {.title = "COMM Here"});
  run({"../other/my.job.pcr"}, "expect-status 1 \"../other/my.job\"\ncommand 40005\n");
  EXPECT_EQ(em::Job_Controls.Job_Title.trimmed(), "COMM Elsewhere");
}

TEST_F(Shell, CommandLineNamesThatCannotBeUsed) {
  run({std::string(251, 'a') + ".pcr"}, R"(
expect-box "Error Message"
answer-box ok
expect-status 1 " "
command 40005
)");
  EXPECT_TRUE(es::Editor_Shell_State.Job_Path.empty());
  run({"missing.pcr"}, R"(
expect-box "Error Message" "The required input file wasn't found: missing.pcr"
answer-box ok
expect-state 181 1002 disabled
command 40005
)");
}

// A job that fails to load after a good one leaves no job behind: Save and
// the job's commands greyed, the status line blank.
TEST_F(Shell, AFailedLoadGreysSaveAndNamesNoJob) {
  write_job(work / "good.pcr");
  write(work / "bad.pcr", "COMM broken\nnot a control file\n");
  run({"good.pcr"}, R"(
expect-status 1 "good"
expect-menu 40008 enabled
command 40007
answer-file "bad.pcr"
expect-box "Error Message"
answer-box ok
expect-menu 40008 greyed
expect-toolbar 40008 greyed
expect-state 181 1002 disabled
expect-status 1 " "
command 40005
)");
  EXPECT_TRUE(es::Editor_Shell_State.Job_Path.empty());
}

TEST(StatusLine, DateAndTime) {
  EXPECT_EQ(sh::Status_Date(5, 3, 2024), " 5/ 3/2024");
  EXPECT_EQ(sh::Status_Date(27, 12, 2026), "27/12/2026");
  EXPECT_EQ(sh::Status_Time(14, 5, 9), "14:05:09");
  EXPECT_EQ(sh::Status_Time(9, 0, 0), " 9:00:00");
  EXPECT_EQ(sh::Status_Time(23, 59, 10), "23:59:10");
}
