// The whole launcher played headless from its main: the command line in the
// status bar, the user tools' items, the settings dialog, the quit question,
// Exit, the window on top, the About box, and the settings written on every
// way out.
#include "launcher/launcher_shell/tests/launcher_fixture.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/arguments.h"

using namespace launcher_test;

// Runs the real main function to its end against a script. The script has to hold the step that
// leaves the launcher, and what happened is checked afterwards from the transcript, the start log,
// the settings file and the global state.
class LauncherMain : public Launcher {
 protected:
  void SetUp() override {
    Launcher::SetUp();
    // The main program opens its own window on a fresh kit.
    h.reset();
    // The fixture's harness is let go before this one is built; a plain assignment would construct
    // the new one while the old one still existed.
    h = std::make_unique<qv::guikit_session::test::Harness>(ls::Launcher_Resources());
    // Programs are really started here, which is what lets a test read back the argument vector
    // and working directory they received.
    h->set_runner(qv::guikit::Runner_Mode::Spawn);
  }
  // Puts "toolbar" in front as argument 0, so callers give just the words after the program name.
  // The script is loaded before main is entered, because main returns only when the launcher has
  // ended; its exit status is the result.
  int main_with(std::vector<std::string> args, const std::string& steps) {
    args.insert(args.begin(), "toolbar");
    // The words are copied into a member, so the character pointers collected from it stay valid
    // after this function returns, until the next call replaces them.
    argv_store = args;
    std::vector<const char*> p;
    for (const auto& s : argv_store) p.push_back(s.c_str());
    qv::runtime::Set_Command_Arguments(static_cast<int>(p.size()), p.data());
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(h->load_script(steps)) << h->report();
    return ls::Suite_Launcher_Main();
  }
  fs::path settings() const { return dir / "home" / ".zqs" / "ziv.set"; }
  std::vector<std::string> argv_store;
};

TEST_F(LauncherMain, CommandLineFileQuitQuestionAndAbout) {
  const fs::path jobs = dir / "u" / "jobs";
  fs::create_directories(jobs);
  write(jobs / "abc.pcr", "COMM\n");
  // The first close is answered with no, so the launcher must still be running for the toolbar
  // button to work; the second close, answered with yes, ends it. Without that last answer main
  // would not be left through this path.
  const std::string steps =
      "expect-status 4 \"abc\"\n"
      "expect-status 6 \"pcr\"\n"
      "expect-menu 40018 enabled\n"
      "expect-menu 40024 greyed\n"
      "expect-menu 40044 greyed\n"
      "expect-menu 40117 greyed \"---- Not Defined ----\"\n"
      "command 40014\n"
      "expect-shown 102\n"
      "expect-text 102 1021 \"Toolbar Quorvane Suite Program (3.00)\"\n"
      "expect-text 102 1023 \"July-2017\"\n"
      "expect-text 102 1013 \"Version\"\n"
      "press 102 1\n"
      "close 0\n"
      "expect-box \"Exit\" \"Do you really want to quit the Quorvane Suite toolbar ?\"\n"
      "answer-box no\n"
      "toolbar 0 40103\n"
      "close 0\n"
      "answer-box yes\n";
  EXPECT_EQ(main_with({(jobs / "abc.pcr").string()}, steps), 0);
  passed();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("icon=question buttons=yes-no"));
  // The toolbar button started the editor on the job, from the job's directory.
  for (int i = 0; i < 100 && starts().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The started program is a separate process, so its entry may come late: the loop above looks up
  // to 100 times, 50 ms apart, about 5 seconds. The ASSERT protects the index 0 used below.
  ASSERT_EQ(starts().size(), 1u);
  // The command line gave the full path, yet the program receives the bare name abc.pcr; that
  // works because its working directory, checked next, is the job's folder.
  EXPECT_EQ(joined(starts()[0].argv), joined({bin("ViGOL"), "abc.pcr"}));  // the file found on PATH
  EXPECT_EQ(starts()[0].cwd, jobs.string());
  EXPECT_NE(read(settings()).find("  LastDirectory = " + jobs.string() + "\n"), std::string::npos);
}

TEST_F(LauncherMain, ExitAsksNothingAndWritesTheSettings) {
  // With three words on the command line no job is taken: status field 4 is empty and Current_Code
  // stays blank.
  EXPECT_EQ(main_with({"a", "b", "c"}, "expect-status 4 \"\"\ncommand 40009\n"), 0);
  passed();
  EXPECT_TRUE(ls::Current_Code.is_blank());
  // The opening quote is part of the search text, so it matches a box title beginning with Exit
  // and not the word elsewhere in the transcript.
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("\"Exit"));
  EXPECT_NE(read(settings()).find("  LastDirectory = " + work().string() + "\n"), std::string::npos);
}

TEST_F(LauncherMain, UserToolsAndTheSettingsDialog) {
  // The file must exist before main reads it. Its two lines are seen again in the script, as tool
  // text "Tool A" on 40117 and as check 1028 on with 1030 off.
  write(settings(), "Tools Defined = ../bin/gedit Text= Tool A\nr_srp\n");
  // Button 1033 applies the fields and leaves the dialog open, which the second expect-shown
  // proves. Text set after that is dropped by button 2, while the applied values stay. The menu is
  // then read again to show that the new tool names reached it.
  const std::string steps =
      "expect-menu 40117 enabled \"Tool A\"\n"
      "expect-menu 40112 greyed \"---- Not Defined ----\"\n"
      "expect-menu 40114 greyed \"---- Not Defined ----\"\n"
      "expect-menu 40044 enabled\n"
      "command 40010\n"
      "expect-shown 108\n"
      "expect-text 108 1005 \"../bin/gedit\"\n"
      "expect-text 108 1015 \"firefox\"\n"
      "expect-check 108 1028 on\n"
      "expect-check 108 1030 off\n"
      "set-text 108 1005 \"first tool\"\n"
      "set-text 108 1019 \"One\"\n"
      "set-text 108 1024 \"third tool\"\n"
      "set-text 108 1027 \"Three\"\n"
      "check 108 1030 on\n"
      "check 108 1032 on\n"
      "press 108 1033\n"
      "expect-box \"Information Message\"\n"
      "answer-box ok\n"
      "expect-shown 108\n"
      "set-text 108 1014 \"not applied\"\n"
      "press 108 2\n"
      "expect-menu 40117 enabled \"One\"\n"
      "expect-menu 40112 enabled \"Three\"\n"
      "expect-menu 40114 greyed \"---- Not Defined ----\"\n"
      "command 40009\n";
  EXPECT_EQ(main_with({}, steps), 0);
  passed();
  auto& s = ss::Launcher_Settings;
  EXPECT_EQ(s.Tools_Count, 2);
  // Two tools were entered and they stand next to each other: "third tool" is at index 1, shown on
  // 40112, and 40114 remains undefined.
  EXPECT_EQ(s.User_Tools[1].Command.trimmed(), "third tool");
  EXPECT_EQ(s.Refinement_Program.trimmed(), "zq2k");
  EXPECT_EQ(s.Behaviour.trimmed(), "onTop");
  EXPECT_EQ(s.Editor.trimmed(), "");  // Cancel did not apply the field
  const std::string text = read(settings());
  // Both lines are searched as one text, which also proves their order and that nothing stands
  // between them.
  EXPECT_NE(text.find("  Tools Defined = first tool Text= One\n  Tools Defined = third tool Text= Three\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("r_zq2k"), std::string::npos);
}

TEST_F(LauncherMain, BrowseAppliesAtOnceAndScriptsRunUnderThePrefix) {
  // Two browse buttons are compared. In dialog 108 the chosen VESTA path is kept although the
  // dialog is left with button 2; in dialog 103 the choice is started after button 1.
  const std::string steps =
      "command 40010\n"
      "press 108 1054\n"
      "answer-file \"/opt/VESTA dir/VESTA\"\n"
      "expect-text 108 1053 \"/opt/VESTA dir/VESTA\"\n"
      "press 108 2\n"
      "command 40070\n"
      "expect-shown 103\n"
      "press 103 1047\n"
      "answer-file \"" + (dir / "bin" / "gedit").string() + "\"\n"
      "press 103 1\n"
      "command 40009\n";
  EXPECT_EQ(main_with({}, steps), 0);
  passed();
  EXPECT_EQ(ss::Launcher_Settings.VESTA.trimmed(), "/opt/VESTA dir/VESTA");  // kept after Cancel
  for (int i = 0; i < 100 && starts().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(starts().size(), 1u);
  // The chosen file is expected as one further element after the terminal's own words, with its
  // full path.
  Argv want = xterm();
  want.push_back((dir / "bin" / "gedit").string());
  EXPECT_EQ(joined(starts()[0].argv), joined(want));
}

TEST_F(LauncherMain, OnTopWindowAndTheEditorWindowsClose) {
  write(settings(), "Behaviour = onTop\n");
  write(work() / "abc.pcr", "COMM\n");
  ss::Init_Launcher_Defaults();
  // Window 60001 is the editor window opened by 40003. The launcher must outlive its closing,
  // because the script still needs 40009 to end with status 0.
  EXPECT_EQ(main_with({"abc.pcr"}, "command 40003\nclose 60001\ncommand 40009\n"), 0);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("window 0 always on top"));
  EXPECT_EQ(ls::Editor_Window, -1);  // closed by its close request; the launcher went on
  write(settings(), "Behaviour = Expose\n");
  // The check below expects no "always on top" line, so the second run needs a new harness and not
  // the transcript of the first.
  h.reset();
  h = std::make_unique<qv::guikit_session::test::Harness>(ls::Launcher_Resources());
  EXPECT_EQ(main_with({}, "command 40009\n"), 0);
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("always on top"));
}

// A home folder where the settings cannot be written (for root too: the
// folder .zqs is taken by a file): the box names the file at Exit, and the
// launcher does not end as a success.
TEST_F(LauncherMain, SettingsThatCannotBeWrittenEndWithStatusOne) {
  // The folder has to go first, since a file cannot be written under a name that a folder holds.
  fs::remove_all(dir / "home" / ".zqs");
  write(dir / "home" / ".zqs", "not a folder\n");
  const std::string steps =
      "command 40009\n"
      "expect-box \"Error Message\"\n"
      "answer-box ok\n";
  // The box alone is not enough: a calling script can see the failed write through the status 1.
  EXPECT_EQ(main_with({}, steps), 1);
  passed();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("The settings file " + settings().string() + " cannot be written"));
  // The file that is in the way must be left as it was, not removed or overwritten to make room
  // for the settings.
  EXPECT_EQ(read(dir / "home" / ".zqs"), "not a folder\n");
}
