// Start-up: the configuration, the directories and their files, the
// preferences boxes, the main window and the file of the command line.
#include <sstream>

#include "platform/guikit/statusbar.h"
#include "platform/os/files.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/datafiles/preferences_file.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plotter_shell/start_up.h"
#include "plotter/plotter_shell/tests/shell_fixture.h"

using namespace shell_test;
namespace guikit = qv::guikit;

namespace {

// The transcript's line that holds `part`, -1 without one.
int transcript_line(const std::string& part) {
  // The first match is returned. Lines stand in the order things happened, so comparing two of
  // these indices tells which event came first.
  const auto& t = qv::guikit_session::transcript();
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Runs the real start-up on a chosen command line and leaves the window open, so that a test can
// look at it before loop() plays the rest and closes it. What the start-up finds on disk (settings
// directory, preferences, recent files) has to be written before start_up() is called.
class StartUp : public Shell {
 protected:
  // The start-up on the command line `args`, its boxes answered by
  // `script`; the window stays open.
  void start_up(const std::vector<std::string>& args, const std::string& script) {
    // Element 0 is the program's name, so an empty `args` still gives a count of 1. The list is
    // built anew for each call, as one test starts up several times.
    argv = {"Serapont-2006"};
    for (const auto& a : args) argv.push_back(a.c_str());
    qv::runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    // Loaded before the start-up runs, because the boxes open inside Plotter_Start_Up and need
    // their answers waiting.
    ASSERT_TRUE(h->load_script(script)) << h->report();
    sh::Plotter_Start_Up();
  }
  // A member, so the pointer array outlives start_up(); the texts it points to belong to the
  // caller's `args` and last only as long as those do.
  std::vector<const char*> argv;
};

TEST_F(StartUp, LinuxConfigurationWindowAndTheMissingPreferencesBoxOnce) {
  start_up({}, no_prefs());
  // The window as the start-up leaves it; the box came after it opened.
  int width = 0, height = 0;
  // Size, title and status bar are read before loop(), while the window is still open.
  guikit::window_client_size(guikit::Main_Window, 0, width, height);
  std::vector<int> parts;
  for (int k = 1; k <= guikit::status_bar_parts(); ++k) {
    int px = 0;
    guikit::status_bar_part_width(k, px);
    parts.push_back(px);
  }
  EXPECT_EQ(guikit::window_title(guikit::Main_Window), "Serapont-2006 Version: 0.50-2012");
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 500);
  // The five parts add up to the window's width: 360 + 3 * 120 + 80 = 800.
  EXPECT_EQ(parts, (std::vector<int>{360, 120, 120, 120, 80}));
  // Checked to be at least 0 before it is compared: with -1 for a missing line, the order test
  // below would pass for a box at any place.
  const int opened = transcript_line("window 0 opened \"Serapont-2006 Version: 0.50-2012\" 800x500");
  EXPECT_GE(opened, 0) << qv::guikit_session::transcript_text();
  EXPECT_GT(transcript_line("box \"Loading preferences file\""), opened) << "the warning comes after the window opened";
  loop();
  const auto& c = ps::Plotter_Configuration;
  const auto& e = ps::Plot_Preferences.environment;
  const struct {
    std::string_view value, want;
  } fields[] = {
      {c.OS_Code.trimmed(), "LINU"}, {c.Prefs_File_Name.trimmed(), "srpnt050.set"},
      {c.Recent_Memory_File.trimmed(), "serapont.mlf"}, {e.editor_program.trimmed(), "gedit"},
      {c.explorer_program.trimmed(), "gnome-open"}, {e.browser_program.trimmed(), "firefox"},
      {e.pdf_reader.trimmed(), "acroread"}, {e.cif_viewer.trimmed(), ""},
      {e.compression_program.trimmed(), "gzip -d"}, {c.terminal_program.trimmed(), "xterm"},
      {e.console_prefix.trimmed(), "xterm -e"}, {e.refinement_program.trimmed(), "wzq2k"},
      {c.pcr_editor_program.trimmed(), "ViGOL"}, {c.fourier_program.trimmed(), "VLumeria"},
      {c.representation_program.trimmed(), "gtoluvern"}, {c.dicvol_program.trimmed(), "dicvol06"},
      {c.ito_program.trimmed(), "ito15"}, {c.numor_program.trimmed(), "Pul_Varo"},
      {c.Recent_Files[4].trimmed(), "-"},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, f.want);
  EXPECT_EQ(c.Dir_Sep, '/');
  EXPECT_EQ(ps::Plot_Preferences.main_window.background, ps::Rgb(130, 200, 130));
  EXPECT_EQ(transcript_count("box \"Loading preferences file\""), 1);
  EXPECT_EQ(transcript_count("WARNING: No preferences file."), 1);
  EXPECT_TRUE(fs::is_directory(dir / "home" / ".zqs"));
  EXPECT_TRUE(ps::Mode_Is("none"));
}

TEST_F(StartUp, PreferencesFileNameFromTheVersionText) {
  // The digits on both sides of the point are joined without it: 0.50 gives 050. Text without a
  // point, or without a digit before it, gives no name.
  EXPECT_EQ(sh::Prefs_File_Name_From("Version: 0.50"), "srpnt050.set");
  EXPECT_EQ(sh::Prefs_File_Name_From("1.23"), "srpnt123.set");
  EXPECT_FALSE(sh::Prefs_File_Name_From("Version 2"));
  EXPECT_FALSE(sh::Prefs_File_Name_From(".50"));
}

TEST_F(StartUp, DamagedPreferencesShowTheReadersMessage) {
  const fs::path prefs = dir / "home" / ".zqs" / "srpnt050.set";
  write(prefs, "garbage\n");
  // What the reader says of that file.
  bool failed = false;
  std::string message;
  // The reader is called directly to learn its message, so the test does not repeat the wording
  // and follows it when it changes.
  qv::datafiles::Read_Preferences_File(prefs.string(), failed, message);
  ASSERT_TRUE(failed);
  ASSERT_FALSE(message.empty());
  // Clears what the direct reading left in the plot state, so the start-up begins from the same
  // state as in the other tests.
  ps::Reset_Plot_State();
  start_up({}, "expect-box \"Loading preferences file\"\nanswer-box ok\n");
  // The transcript shows a carriage return as a backslash and an r, hence the doubled backslashes
  // in the text looked for.
  EXPECT_EQ(transcript_count("ERROR: loading preferences file.\\r" + std::string(qv::runtime::Trim_Right(message)) +
                             "\\rDefault preferences"),
            1)
      << qv::guikit_session::transcript_text();
  // Both searches stop at the same line when the first mention of 800x500 is the line that opens
  // the window.
  EXPECT_EQ(transcript_line("window 0 opened"), transcript_line("800x500")) << "the default size";
  loop();
}

TEST_F(StartUp, APreferencesFileSizesTheWindow) {
  std::string prefs = read(fs::path(QV_SOURCE_DIR) / "plotter/datafiles/tests/data/prefs_golden.set");
  const std::string size = "\n  800  500   8571010";
  ASSERT_NE(prefs.find(size), std::string::npos);
  // The new numbers fill the same widths as the old ones, so the rest of the line stays in its
  // columns.
  prefs.replace(prefs.find(size), size.size(), "\n 1024  640   8571010");
  write(dir / "home" / ".zqs" / "srpnt050.set", prefs);
  start_up({}, "");
  int width = 0, height = 0;
  guikit::window_client_size(guikit::Main_Window, 0, width, height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 640);
  // With a readable file no box at all may appear; the empty script holds no answer for one.
  EXPECT_EQ(transcript_count("box "), 0) << qv::guikit_session::transcript_text();
  loop();
}

TEST_F(StartUp, TheRecentFilesOfTheLastRunInTheFileMenu) {
  // Three cases in one file: a plain name, one with leading blanks that are dropped, and a blank
  // line that becomes an empty slot.
  write(dir / "home" / ".zqs" / "serapont.mlf", "/data/a.prf\n   b.dat\n\n");
  // The answer to the preferences box comes first, as that box opens during the start-up and the
  // script is played in order. The menu shows the stored "-" of an empty slot as a greyed
  // "<Empty>".
  start_up({}, no_prefs() + "expect-menu 40038 enabled \"1. /data/a.prf\"\nexpect-menu 40067 enabled \"2. b.dat\"\n"
                            "expect-menu 40068 greyed \"3. <Empty>\"\n");
  const auto& r = ps::Plotter_Configuration.Recent_Files;
  EXPECT_EQ(r[0].trimmed(), "/data/a.prf");
  EXPECT_EQ(r[1].trimmed(), "b.dat");
  EXPECT_EQ(r[2].trimmed(), "-") << "a blank line";
  loop();
}

TEST_F(StartUp, DirectoryFilesOfTheSettingsDirectory) {
  const fs::path zqs = dir / "home" / ".zqs";
  // ziv.set keeps 132 characters a line: a short directory.
  char short_dir[] = "/tmp/qv_run_XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable array and not a string
  // literal.
  ASSERT_NE(mkdtemp(short_dir), nullptr);
  const fs::path run_dir = short_dir;
  const struct {
    const char* name;
    std::string ziv, memory, refinement;
    bool with_install;
    std::string last_dir, last_pcr;
    fs::path cwd;
  } cases[] = {
      {"comment then plain lower-case key", "! LastDirectory=/nowhere\n  lastdirectory = " + run_dir.string() + "\n",
       "/elsewhere\n", "", true, run_dir.string(), "", run_dir},
      {"a directory that does not exist", "LASTD=/data/run\n", "", "", true, "/data/run", "", dir / "work"},
      {"no LASTD line: serapont.dir not read, quorvane.dir read", "Editor=gedit\n", run_dir.string() + "\n",
       "/jobs/\nabc.pcr\n", true, "", "/jobs/abc.pcr", dir / "work"},
      {"serapont.dir without ziv.set", "", "  " + run_dir.string() + "  \n", "C:\\jobs\\\nabc.pcr\n", true,
       run_dir.string(), "C:\\jobs\\abc.pcr", run_dir},
      {"a full path on line 2", "", "", "/jobs/\n/other/x.pcr\n", true, "", "/other/x.pcr", dir / "work"},
      {"line 2 missing", "", "", "/jobs/\n", true, "", "", dir / "work"},
      {"QUORVANE unset: nothing read", "LASTD=" + run_dir.string() + "\n", "", "/jobs/\nabc.pcr\n", false, "", "",
       dir / "work"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(zqs);
    fs::create_directories(zqs);
    // The case before may have moved into run_dir, and the cases that expect no change compare
    // with the work directory.
    fs::current_path(dir / "work");
    // An empty text means that the file is absent, not that it is empty.
    if (!k.ziv.empty()) write(zqs / "ziv.set", k.ziv);
    if (!k.memory.empty()) write(zqs / "serapont.dir", k.memory);
    if (!k.refinement.empty()) write(zqs / "quorvane.dir", k.refinement);
    // The environment belongs to the whole process, so each case sets or removes the variable
    // itself instead of inheriting it from the case before.
    if (k.with_install) setenv("QUORVANE", (dir / "install").c_str(), 1);
    else unsetenv("QUORVANE");
    // Emptied first, or a case that expects "" could see the directory or file name found by the
    // previous one.
    qv::plot_state::Plotter_Configuration = {};
    sh::init_configure();
    sh::init_directories();
    const auto& c = ps::Plotter_Configuration;
    EXPECT_EQ(c.Last_Dir.trimmed(), k.last_dir);
    EXPECT_EQ(c.Last_PCR_File.trimmed(), k.last_pcr);
    EXPECT_EQ(fs::path(qv::os::current_directory()), k.cwd);
    EXPECT_EQ(c.Install_Dir.trimmed(), k.with_install ? (dir / "install").string() : "");
  }
  // This directory lies outside the fixture's own `dir`, so the test removes it itself.
  fs::remove_all(run_dir);
}

TEST_F(StartUp, InstallDirectoryLosesItsTrailingSeparator) {
  // The settings directory checked below comes from the home directory and does not depend on this
  // variable.
  setenv("QUORVANE", ((dir / "install").string() + "/").c_str(), 1);
  sh::init_configure();
  sh::init_directories();
  EXPECT_EQ(ps::Plotter_Configuration.Install_Dir.trimmed(), (dir / "install").string());
  EXPECT_EQ(ps::Plotter_Configuration.Settings_Dir.trimmed(), (dir / "home" / ".zqs").string());
}

TEST_F(StartUp, UnreadableAndOversizedStartUpFilesAreSilent) {
  const fs::path zqs = dir / "home" / ".zqs";
  fs::create_directories(zqs / "ziv.set");  // a directory where the file should be
  write(zqs / "quorvane.dir", std::string(5000, 'x') + "\n" + std::string(300, 'y') + "\n");
  sh::init_configure();
  sh::init_directories();
  EXPECT_EQ(ps::Plotter_Configuration.Last_Dir.trimmed(), "");
  EXPECT_EQ(ps::Plotter_Configuration.Last_PCR_File.trimmed(), "") << "the unreadable ziv.set ends the reading";
  // With the directory gone ziv.set is simply absent, and the same quorvane.dir that was passed
  // over before is now read.
  fs::remove_all(zqs / "ziv.set");
  sh::init_directories();
  const std::string pcr(ps::Plotter_Configuration.Last_PCR_File.trimmed());
  EXPECT_EQ(pcr, std::string(512, 'x')) << "line 1 cut at 512, line 2 at 132, the join cut at 512";
}

TEST_F(StartUp, CommandLineFiles) {
  const fs::path data = fs::path(QV_SOURCE_DIR) / "plotter/datafiles/tests";
  fs::create_directories(dir / "work" / "my dir");
  fs::copy_file(data / "prf/fixed_ten.prf", dir / "work" / "my dir" / "a b.prf");
  fs::copy_file(data / "prf/peaks.qkx", dir / "work" / "calc.qkx");
  // The same columns go under three names, so the different outcomes below come from the extension
  // alone: .XYE loads directly, .dat asks for its format and .txt is refused.
  const std::string xy = "10.0 100 10\n10.5 140 12\n11.0 120 11\n11.5 90 9\n";
  write(dir / "work" / "scan.XYE", xy);
  write(dir / "work" / "scan.dat", xy);
  write(dir / "work" / "notes.txt", xy);
  const fs::path run_dir = dir / "run";
  fs::create_directories(run_dir);
  // A last directory other than the start directory, to show that a name on the command line is
  // not looked up there.
  write(dir / "home" / ".zqs" / "ziv.set", "LASTD=" + run_dir.string() + "\n");
  // The .dat file's format is asked, the columns' one chosen first.
  const std::string format = "expect-shown 104\nexpect-check 104 1010 on\npress 104 1\n";
  // The size is taken when both numbers are given: "1000" alone leaves 800x500. Each number then
  // falls back by itself, so "wide" with 700 gives 800x700. An over-long number or file name
  // brings an extra box; the number costs just its default, the name leaves nothing loaded.
  const struct {
    std::vector<std::string> args;
    std::string box;     // the box shown before the warning, "" none
    std::string after;   // the script after the warning
    std::string loaded;  // the file of the profile loaded, "" none
    bool prf;            // ... by the calculated-profile opener
    std::string size;
  } cases[] = {
      {{"\"my dir/a b.prf\""}, "", "", "a b.prf", true, "800x500"},
      {{"scan.XYE"}, "", "", "scan.XYE", false, "800x500"},
      {{"calc.qkx"}, "", "", "calc.qkx", true, "800x500"},
      {{"notes.txt"}, "", "expect-box \"Serapont-2006\" \"ERROR: Unkown Data File format\"\nanswer-box ok\n", "", false,
       "800x500"},
      {{"nodot"}, "", "expect-box \"Serapont-2006\" \"ERROR: Unkown Data File format\"\nanswer-box ok\n", "", false,
       "800x500"},
      {{"scan.dat", "1000", "700"}, "", format, "scan.dat", false, "1000x700"},
      {{"scan.dat", "1000"}, "", format, "scan.dat", false, "800x500"},
      {{"scan.dat", "wide", "700"}, "", format, "scan.dat", false, "800x700"},
      {{"scan.dat", std::string(31, '9'), "700"}, "Error Message", format, "scan.dat", false, "800x700"},
      {{std::string(300, 'a') + ".prf"}, "Error Message", "", "", false, "800x500"},
  };
  for (const auto& k : cases) {
    // Cut to 40 characters because one of the names is 304 long.
    SCOPED_TRACE(k.args[0].substr(0, 40));
    fresh();
    std::string script = no_prefs() + k.after;
    // Put in front of the preferences answer: the arguments are read before the preferences, so
    // this box comes up first and the script has to match that order.
    if (k.box == "Error Message") script = "expect-box \"Error Message\"\nanswer-box ok\n" + script;
    start_up(k.args, script);
    EXPECT_EQ(ps::nperfiles, k.loaded.empty() ? 0 : 1);
    if (!k.loaded.empty()) {
      // The stored name is without its directory: "my dir/a b.prf", given in quotes, becomes "a
      // b.prf".
      EXPECT_EQ(ps::Profile_Info(1).profile_file.trimmed(), k.loaded);
      EXPECT_EQ(ps::PRF_Loaded, k.prf);
      // The name is taken from the start directory, which stays current.
      EXPECT_EQ(fs::path(qv::os::current_directory()), dir / "work");
    }
    // The size ends the text looked for, so the title and the size have to stand on the same line
    // of the transcript.
    EXPECT_GE(transcript_line("window 0 opened \"Serapont-2006 Version: 0.50-2012\" " + k.size), 0)
        << qv::guikit_session::transcript_text();
    loop();
  }
}
