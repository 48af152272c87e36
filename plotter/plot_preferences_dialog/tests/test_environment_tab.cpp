// The "Environment" tab and the preferences-file buttons: the check boxes
// and choosers that act at once, the limits of the chosen names, saving
// what was applied, loading the local file and its failures, and a round
// trip of every field through the dialog and the file.
#include "platform/os/files.h"
#include "plotter/datafiles/preferences_file.h"
#include "plotter/plot_preferences_dialog/tests/prefs_fixture.h"

using namespace prefs_test;

namespace {

std::string env() { return "select-tab 115 1075 118\n"; }
const auto& E() { return ps::Plot_Preferences.environment; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

fs::path local_file() { return fs::path(qv::os::current_directory()) / "srpnt050.set"; }

// The file the writer writes for the scope, read back into a fresh record.
ps::Plot_Preferences_Type read_back(const std::string& path) {
  const auto keep = ps::Plot_Preferences;
  ps::Plot_Preferences = ps::Default_Plot_Preferences();
  bool failed = true;
  std::string message;
  qv::datafiles::Read_Preferences_File(path, failed, message);
  EXPECT_FALSE(failed) << message;
  const auto got = ps::Plot_Preferences;
  ps::Plot_Preferences = keep;
  return got;
}

}  // namespace

TEST_F(Prefs, CheckBoxesActAtOnceAndOutliveExit) {
  ASSERT_TRUE(E().use_internal_editor);
  run(env() + "expect-state 118 1233 disabled\nexpect-state 118 1238 disabled\ncheck 118 1236 off\n"
              "expect-state 118 1233 enabled\nexpect-state 118 1238 enabled\ncheck 118 1235 on\npress 115 2\n");
  EXPECT_FALSE(E().use_internal_editor);
  EXPECT_TRUE(E().always_save_context);
  fresh();
  run(env() + "check 118 1236 on\nexpect-state 118 1233 disabled\nexpect-state 118 1238 disabled\npress 115 2\n");
  EXPECT_TRUE(E().use_internal_editor);
}

TEST_F(Prefs, ChosenNamesAreStoredAtOnceUnlessLongerThanTheirField) {
  ps::Plot_Preferences.environment.use_internal_editor = false;
  ps::Plot_Preferences.environment.browser_program = "browser-default";
  const std::string fits = "/opt/zq/bin/zq2k-2026-release1";  // 30 characters
  const std::string too_long = fits + "x";
  ASSERT_EQ(fits.size(), 30u);
  run(env() + "press 118 1564\nanswer-file " + quoted(fits) + "\nexpect-text 118 1563 " + quoted(fits) +
      "\npress 118 1238\nanswer-file \"/usr/bin/vi\"\npress 118 1237\nanswer-dir \"/opt/quorvane\"\npress 115 2\n");
  EXPECT_EQ(E().refinement_program.trimmed(), fits);
  EXPECT_EQ(E().editor_program.trimmed(), "/usr/bin/vi");
  EXPECT_EQ(E().Install_Dir.trimmed(), "/opt/quorvane");
  // 31 characters: refused with the limit named, the field as it was.
  fresh();
  h->load_script(env() + "press 118 1564\nanswer-file " + quoted(too_long));
  h->script()
      .expect_box("Error Message",
                  "The name chosen is longer than the 30 characters that the preferences keep: " + too_long)
      .answer_box(gk::Answer_Ok)
      .expect_text(118, 1563, fits)
      .press(118, 1239)
      .answer_file("/" + std::string(200, 'b'))
      .expect_box("Error Message")
      .answer_box(gk::Answer_Ok)
      .press(118, 1388)
      .cancel_file()
      .press(115, 2);
  pd::Edit_Preferences();
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(E().refinement_program.trimmed(), fits);
  EXPECT_EQ(E().browser_program.trimmed(), "browser-default") << "untouched by the refused name";
}

TEST_F(Prefs, ChoosersCarryTheirTitlesAndFilters) {
  ps::Plot_Preferences.environment.use_internal_editor = false;
  run(env() + "press 118 1564\nanswer-file cancel\npress 118 1238\nanswer-file cancel\npress 118 1392\n"
              "answer-file cancel\npress 118 1646\nanswer-file cancel\npress 118 1237\nanswer-dir cancel\npress 115 2\n");
  for (const char* line :
       {"\"Select Quorvane Executable file\"", "\"Input executable Quorvane File |*.exe|\"", "\"Select text editor program\"",
        "\"Programs files|*.exe;*|\"", "\"Select web navigator program\"", "\"Select Compression program\"",
        "\"Select Quorvane Directory\""})
    EXPECT_TRUE(qv::guikit_session::test::transcript_has(line)) << line << "\n" << h->report();
}

TEST_F(Prefs, SavingWritesWhatWasAppliedOnly) {
  // As the start-up sets them: the reader takes blank lines here for the
  // lines that older files lack.
  ps::Plot_Preferences.environment.refinement_program = "zq2k";
  ps::Plot_Preferences.environment.console_prefix = "xterm -e";
  const int old_colour = ps::Plot_Preferences.graph2d.frame_background;
  run("select-tab 115 1075 111\npress 111 1059\nanswer-colour 9 9 9\npress 115 1321\npress 115 2\n");
  const std::string path = qv::datafiles::Preferences_File_Path("local");
  ASSERT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(read_back(path).graph2d.frame_background, old_colour);
  // After Apply the new colour is saved.
  fresh();
  run("select-tab 115 1075 111\npress 111 1059\nanswer-colour 9 9 9\npress 115 1\npress 115 1076\npress 115 2\n");
  EXPECT_EQ(read_back(qv::datafiles::Preferences_File_Path("global")).graph2d.frame_background, ps::Rgb(9, 9, 9));
}

TEST_F(Prefs, SavingIntoAPlaceThatCannotBeWrittenSaysSo) {
  // HOME/.zqs is a file: no settings directory can be made there.
  std::ofstream(dir / "home" / ".zqs") << "in the way\n";
  const auto before = ps::Plot_Preferences.graph2d.frame_background;
  h->load_script("");
  h->script().press(115, 1321).expect_box("Error Message", "Trouble saving preferences! Check file!").answer_box(1).press(115, 2);
  pd::Edit_Preferences();
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(ps::Plot_Preferences.graph2d.frame_background, before);
}

TEST_F(Prefs, LoadingWithoutALocalFileChangesNothing) {
  scramble(ps::Plot_Preferences, 3);
  const std::string before = [] {
    bool failed = true;
    std::string m;
    qv::datafiles::Write_Preferences_File(failed, m, "global");
    return std::string(std::istreambuf_iterator<char>(std::ifstream(qv::datafiles::Preferences_File_Path("global")).rdbuf()), {});
  }();
  h->load_script("");
  h->script()
      .press(115, 1393)
      .expect_box("Loading preferences file", "ERROR: Local preferences file not found")
      .answer_box(1)
      .press(115, 1)
      .press(115, 2);
  pd::Edit_Preferences();
  EXPECT_TRUE(h->passed()) << h->report();
  bool failed = true;
  std::string m;
  qv::datafiles::Write_Preferences_File(failed, m, "global");
  const std::string after(std::istreambuf_iterator<char>(std::ifstream(qv::datafiles::Preferences_File_Path("global")).rdbuf()), {});
  EXPECT_EQ(after, before);
}

TEST_F(Prefs, ADamagedLocalFileKeepsWhatItHeldBeforeTheDamageAndDefaultsTheRest) {
  // A file with a window of 640, its own editor and both flags off the
  // defaults, damaged just after its environment section.
  scramble(ps::Plot_Preferences, 4);
  ps::Plot_Preferences.main_window.Window_Width = 640;
  ps::Plot_Preferences.environment.always_save_context = true;
  ps::Plot_Preferences.environment.use_internal_editor = false;
  bool failed = true;
  std::string m;
  qv::datafiles::Write_Preferences_File(failed, m, "local");
  ASSERT_FALSE(failed) << m;
  std::string text = std::string(std::istreambuf_iterator<char>(std::ifstream(qv::datafiles::Preferences_File_Path("local")).rdbuf()), {});
  const std::size_t cut = text.find("<-- Profile Data Preferences -->");
  ASSERT_NE(cut, std::string::npos);
  text = text.substr(0, cut) + "<-- Profile Data Preferences -->\nnot a number at all\n";
  std::ofstream(local_file(), std::ios::binary) << text;
  // What the program had before the load.
  ps::Plot_Preferences = ps::Default_Plot_Preferences();
  scramble(ps::Plot_Preferences, 5);
  h->load_script("");
  h->script()
      .press(115, 1393)
      .expect_box("Loading preferences file",
                  "ERROR: Reading local preferences file.\rError reading setting of profiles dataThe preferences default "
                  "will be restore")
      .answer_box(1)
      // The dialog was refilled: the file's editor, the default flags.
      .select_tab(115, 1075, 118)
      .expect_text(118, 1233, "editor4")
      .expect_check(118, 1236, true)
      .press(115, 2);
  pd::Edit_Preferences();
  EXPECT_TRUE(h->passed()) << h->report();
  const auto& p = ps::Plot_Preferences;
  const auto d = ps::Default_Plot_Preferences();
  EXPECT_EQ(p.main_window.Window_Width, 640);
  EXPECT_EQ(p.environment.editor_program.trimmed(), "editor4");
  EXPECT_EQ(p.environment.Install_Dir.trimmed(), "/opt/quorvane4");
  EXPECT_FALSE(p.environment.always_save_context);
  EXPECT_TRUE(p.environment.use_internal_editor);
  EXPECT_EQ(p.profile_styles[0].line_colour, d.profile_styles[0].line_colour);
  EXPECT_EQ(p.graph2d.frame_background, d.graph2d.frame_background);
  EXPECT_EQ(p.contour2d.n_levels, d.contour2d.n_levels);
}

// Every field changed through the dialog, applied and saved as the global
// file; a new start reads back the same record (the writer's bytes of the
// two records compared).
TEST_F(Prefs, EveryFieldSurvivesApplySaveAndANewStart) {
  ps::Plot_Preferences_Type target = ps::Plot_Preferences;
  scramble(target, 1);
  // The controls are filled from the target, the working copy from the
  // target too; then Apply on the defaults in Plot_Preferences.
  ps::Plot_Preferences = target;
  load();
  ps::Plot_Preferences = ps::Default_Plot_Preferences();
  ps::Plot_Preferences.main_window = target.main_window;
  pd::Apply_Preferences();
  pd::Pref_Button_Pressed(pressed(pd::Dialog_Preferences, 1076));
  gk::dialog_unload();
  EXPECT_TRUE(h->passed()) << h->report();
  const std::string path = qv::datafiles::Preferences_File_Path("global");
  const std::string first(std::istreambuf_iterator<char>(std::ifstream(path).rdbuf()), {});
  // A new start.
  ps::Reset_Plot_State();
  bool failed = true;
  std::string m;
  qv::datafiles::Read_Preferences_File(path, failed, m);
  ASSERT_FALSE(failed) << m;
  qv::datafiles::Write_Preferences_File(failed, m, "global");
  const std::string second(std::istreambuf_iterator<char>(std::ifstream(path).rdbuf()), {});
  EXPECT_EQ(second, first);
  // And the record is the target's, field by field where it matters most.
  const auto& p = ps::Plot_Preferences;
  EXPECT_EQ(p.profile_styles[6].marker_type, target.profile_styles[6].marker_type);
  EXPECT_EQ(p.graph2d.legend.size, target.graph2d.legend.size);
  EXPECT_EQ(p.contour2d.custom_colours[13], target.contour2d.custom_colours[13]);
  EXPECT_EQ(p.environment.console_prefix.trimmed(), target.environment.console_prefix.trimmed());
  EXPECT_EQ(p.prf.hide_negative, target.prf.hide_negative);
}
