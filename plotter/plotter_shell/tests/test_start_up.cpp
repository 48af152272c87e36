// Start-up: the configuration, the directories and their files, the
// preferences boxes, the main window and the file of the command line.
#include <sstream>

#include "platform/guikit/statusbar.h"
#include "platform/os/files.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plotter_shell/start_up.h"
#include "plotter/plotter_shell/tests/shell_fixture.h"

using namespace shell_test;
namespace guikit = qv::guikit;

namespace {

struct Window_Seen {
  std::string title;
  int width = 0, height = 0;
  std::vector<int> parts;
  bool box_before = false;
};

}  // namespace

class StartUp : public Shell {};

TEST_F(StartUp, LinuxConfigurationWindowAndTheMissingPreferencesBoxOnce) {
  static Window_Seen* seen = nullptr;
  Window_Seen local;
  seen = &local;
  Log.results["Load_Recent_Files"].effect = [] {
    seen->title = guikit::window_title(guikit::Main_Window);
    guikit::window_client_size(guikit::Main_Window, 0, seen->width, seen->height);
    for (int k = 1; k <= guikit::status_bar_parts(); ++k) {
      int px = 0;
      guikit::status_bar_part_width(k, px);
      seen->parts.push_back(px);
    }
    for (const auto& l : qv::guikit_session::transcript())
      if (l.rfind("box ", 0) == 0) seen->box_before = true;
  };
  run({}, no_prefs());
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
  EXPECT_EQ(local.title, "Serapont-2006 Version: 0.50-2012");
  EXPECT_EQ(local.width, 800);
  EXPECT_EQ(local.height, 500);
  EXPECT_EQ(local.parts, (std::vector<int>{360, 120, 120, 120, 80}));
  EXPECT_FALSE(local.box_before) << "the warning comes after the window opened";
  EXPECT_EQ(transcript_count("box \"Loading preferences file\""), 1);
  EXPECT_EQ(transcript_count("WARNING: No preferences file."), 1);
  EXPECT_TRUE(fs::is_directory(dir / "home" / ".zqs"));
  EXPECT_EQ(Log.count("Read_Preferences_File"), 0);
  EXPECT_TRUE(ps::Mode_Is("none"));
}

TEST_F(StartUp, PreferencesFileNameFromTheVersionText) {
  EXPECT_EQ(sh::Prefs_File_Name_From("Version: 0.50"), "srpnt050.set");
  EXPECT_EQ(sh::Prefs_File_Name_From("1.23"), "srpnt123.set");
  EXPECT_FALSE(sh::Prefs_File_Name_From("Version 2"));
  EXPECT_FALSE(sh::Prefs_File_Name_From(".50"));
}

TEST_F(StartUp, DamagedPreferencesShowTheReadersMessage) {
  write(dir / "home" / ".zqs" / "srpnt050.set", "garbage\n");
  Log.results["Read_Preferences_File"].bools = {true};
  Log.results["Read_Preferences_File"].strings = {"Error reading line 1 of header"};
  run({}, "expect-box \"Loading preferences file\"\nanswer-box ok\n");
  ASSERT_EQ(Log.count("Read_Preferences_File"), 1);
  EXPECT_EQ(Log.calls[0], "Read_Preferences_File(" + (dir / "home" / ".zqs" / "srpnt050.set").string() + ")");
  EXPECT_EQ(transcript_count("ERROR: loading preferences file.\\rError reading line 1 of header\\rDefault preferences"), 1)
      << qv::guikit_session::transcript_text();
}

TEST_F(StartUp, DirectoryFilesOfTheSettingsDirectory) {
  const fs::path zqs = dir / "home" / ".zqs";
  // ziv.set keeps 132 characters a line: a short directory.
  char short_dir[] = "/tmp/qv_run_XXXXXX";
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
    fs::current_path(dir / "work");
    if (!k.ziv.empty()) write(zqs / "ziv.set", k.ziv);
    if (!k.memory.empty()) write(zqs / "serapont.dir", k.memory);
    if (!k.refinement.empty()) write(zqs / "quorvane.dir", k.refinement);
    if (k.with_install) setenv("QUORVANE", (dir / "install").c_str(), 1);
    else unsetenv("QUORVANE");
    qv::plot_state::Plotter_Configuration = {};
    sh::init_configure();
    sh::init_directories();
    const auto& c = ps::Plotter_Configuration;
    EXPECT_EQ(c.Last_Dir.trimmed(), k.last_dir);
    EXPECT_EQ(c.Last_PCR_File.trimmed(), k.last_pcr);
    EXPECT_EQ(fs::path(qv::os::current_directory()), k.cwd);
    EXPECT_EQ(c.Install_Dir.trimmed(), k.with_install ? (dir / "install").string() : "");
  }
  fs::remove_all(run_dir);
}

TEST_F(StartUp, InstallDirectoryLosesItsTrailingSeparator) {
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
  fs::remove_all(zqs / "ziv.set");
  sh::init_directories();
  const std::string pcr(ps::Plotter_Configuration.Last_PCR_File.trimmed());
  EXPECT_EQ(pcr, std::string(512, 'x')) << "line 1 cut at 512, line 2 at 132, the join cut at 512";
}

TEST_F(StartUp, CommandLineFiles) {
  write(dir / "work" / "my dir" / "a b.prf", "x");
  const fs::path run_dir = dir / "run";
  fs::create_directories(run_dir);
  write(dir / "home" / ".zqs" / "ziv.set", "LASTD=" + run_dir.string() + "\n");
  const struct {
    std::vector<std::string> args;
    std::string box;  // the box shown after the warning, "" none
    std::string call;
    int width, height;
  } cases[] = {
      {{"\"my dir/a b.prf\""}, "", "Open_Prf_File(my dir/a b.prf)", 800, 500},
      {{"scan.XYE"}, "", "Open_Pattern_Files(scan.XYE)", 800, 500},
      {{"calc.qkx"}, "", "Open_Prf_File(calc.qkx)", 800, 500},
      {{"notes.txt"}, "", "", 800, 500},
      {{"nodot"}, "Serapont-2006", "", 800, 500},
      {{"scan.dat", "1000", "700"}, "", "Open_Pattern_Files(scan.dat)", 1000, 700},
      {{"scan.dat", "1000"}, "", "Open_Pattern_Files(scan.dat)", 800, 500},
      {{"scan.dat", "wide", "700"}, "", "Open_Pattern_Files(scan.dat)", 800, 700},
      {{"scan.dat", std::string(31, '9'), "700"}, "Error Message", "Open_Pattern_Files(scan.dat)", 800, 700},
      {{std::string(300, 'a') + ".prf"}, "Error Message", "", 800, 500},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.args[0].substr(0, 40));
    ps::Reset_Plot_State();
    sh::Reset_Shell_State();
    Log.calls.clear();
    fs::current_path(dir / "work");
    int width = 0, height = 0;
    Log.results["Load_Recent_Files"].effect = [&] { guikit::window_client_size(guikit::Main_Window, 0, width, height); };
    std::string script = no_prefs();
    if (k.box == "Error Message") script = "expect-box \"Error Message\"\nanswer-box ok\n" + script;
    if (k.box == "Serapont-2006") script += "expect-box \"Serapont-2006\" \"ERROR: Unkown Data File format\"\nanswer-box ok\n";
    run(k.args, script);
    std::vector<std::string> opens;
    for (const auto& c : Log.calls)
      if (c.rfind("Open_", 0) == 0) opens.push_back(c);
    EXPECT_EQ(opens, k.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.call});
    EXPECT_EQ(width, k.width);
    EXPECT_EQ(height, k.height);
    // The name is taken from the start directory, which stays current.
    if (!k.call.empty()) {
      EXPECT_EQ(fs::path(qv::os::current_directory()), dir / "work");
    }
  }
}
