// The outside programs: each command's argument vector as the started
// program receives it (recording stand-ins on PATH and in the installation
// directory), the derived files, the indexing programs after a saved peak
// file, the documents and web pages, a name that holds shell syntax, a
// program that is missing, and the reload after a refinement run.
#include <chrono>
#include <thread>

#include "platform/guikit/session_table.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plotter_shell/tests/shell_fixture.h"
#include "plotter/plotter_shell/win_root.h"

using namespace shell_test;
namespace guikit = qv::guikit;

namespace {

using Argv = std::vector<std::string>;

std::vector<Argv> records(const fs::path& log) {
  std::vector<Argv> out;
  std::ifstream in(log, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    Argv a;
    std::size_t start = 0;
    for (;;) {
      const auto sep = line.find('\x1f', start);
      a.push_back(line.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
      if (sep == std::string::npos) break;
      start = sep + 1;
    }
    out.push_back(a);
  }
  return out;
}

}  // namespace

class OutsidePrograms : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    h->set_runner(guikit::Runner_Mode::Spawn);
    bin = dir / "bin";
    install = dir / "install";
    fs::create_directories(bin);
    for (const char* name : {"xterm", "gnome-open", "gedit", "firefox", "acroread", "dicvol06", "ito15", "treor90"})
      fs::copy_file(QV_FAKE_PROGRAM, bin / name);
    for (const char* name : {"ViGOL", "zq_studio", "gvark_nel", "VLumeria", "dicvol06", "treor90", "ito15", "q_velmor",
                             "Pul_Varo", "wzq2k"})
      fs::copy_file(QV_FAKE_PROGRAM, install / name);
    old_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("FAKE_LOG");
    Shell::TearDown();
  }
  // The command, then the argument vectors of the programs it started
  // (waiting for `expected` of them).
  std::vector<Argv> started(int command, std::size_t expected = 1) {
    const fs::path log = dir / ("log_" + std::to_string(++runs));
    setenv("FAKE_LOG", log.c_str(), 1);
    sh::Run_Command(command);
    for (int i = 0; i < 100 && records(log).size() < expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return records(log);
  }
  std::string in(const char* name) { return (install / name).string(); }
  fs::path bin, install;
  std::string old_path;
  int runs = 0;
};

TEST_F(OutsidePrograms, EachCommandsArgumentVector) {
  start(1, "");
  write(dir / "work" / "my.ito", "ito data\n");
  write(dir / "work" / "ito_inp.dat", "old\n");
  write(dir / "jobs" / "abc1.kvs", "");
  write(dir / "jobs" / "abc.cfl", "");
  auto& c = ps::Plotter_Configuration;
  auto& e = ps::Plot_Preferences.environment;
  e.use_internal_editor = false;
  const std::string pcr = (dir / "jobs" / "abc.pcr").string();
  c.Last_PCR_File = pcr;
  const std::string B = (dir / "jobs" / "abc").string();
  Log.results["Write_Peak_File"].strings = {"", "peaks.dic"};
  Log.results["Make_Sequential_Batch"].strings = {"seq job 1 5"};
  Log.results["Make_Sequential_Batch"].items = {"seq", "job", "1", "5"};
  const std::string docs = in("Docs");
  const struct {
    int command;
    std::function<void()> answers;
    std::vector<Argv> want;
  } rows[] = {
      {40128, nullptr, {{bin / "xterm"}}},
      {40132, nullptr, {{bin / "gnome-open"}}},
      {40107, nullptr, {{bin / "gedit"}}},
      {40104, nullptr, {{bin / "gedit", pcr}}},
      {40117, nullptr, {{in("ViGOL"), pcr}}},
      {40108, nullptr, {{in("zq_studio"), B + "1.kvs"}}},
      {40129, nullptr, {{in("gvark_nel"), B + ".cfl"}}},
      {40134, nullptr, {{in("VLumeria")}}},  // no abc.inp: no argument
      {40188, [this] { h->script().answer_file("x.dic"); }, {{in("dicvol06"), "x.dic"}}},
      {40193, [this] { h->script().answer_file("t.inp"); }, {{in("treor90"), "t.inp"}}},
      {40192, [this] { h->script().answer_file("my.ito"); }, {{in("ito15"), "ito_inp.dat"}}},
      {40178, [this] { h->script().answer_file("s.sat"); }, {{bin / "xterm", "-e", in("q_velmor"), "s.sat"}}},
      {40197, [this] { h->script().answer_file("dir with blank/pv.inp"); },
       {{bin / "xterm", "-e", in("Pul_Varo"), "-fil", "dir with blank/pv.inp"}}},
      {40098, [this] { h->script().answer_box(guikit::Answer_Yes); }, {{bin / "dicvol06", "peaks.dic"}}},
      {40161, nullptr, {{in("wzq2k"), "seq", "job", "1", "5"}}},
      {40085, nullptr, {{bin / "acroread", docs + "/Quorvane_Manual.pdf"}}},
      {40084, nullptr, {{bin / "firefox", docs + "/zq_frame.htm"}}},
      {40076, nullptr, {{bin / "gedit", docs + "/serapont-2006_news.txt"}}},
      {40130, nullptr, {{bin / "firefox", "https://www.quorvane.org/serapont"}}},
      {40080, nullptr, {{bin / "firefox", "https://www.quorvane.org/download"}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    if (r.answers) r.answers();
    auto got = started(r.command, r.want.size());
    // Programs found on PATH arrive by their bare name.
    for (auto& a : got)
      if (!a.empty() && a[0].find('/') == std::string::npos) a[0] = (bin / a[0]).string();
    EXPECT_EQ(got, r.want);
  }
  EXPECT_EQ(read(dir / "work" / "ito_inp.dat"), "ito data\n") << "the chosen file replaces the old input";
  EXPECT_EQ(Log.count("Write_Peak_File(DicvolFormat)"), 1);
  loop();
}

TEST_F(OutsidePrograms, ShellSyntaxInANameStaysPartOfTheName) {
  start(1, "");
  const std::string pcr = (dir / "dir with blank" / "a;b$(touch x).pcr").string();
  ps::Plotter_Configuration.Last_PCR_File = pcr;
  EXPECT_EQ(started(40117), (std::vector<Argv>{{in("ViGOL"), pcr}}));
  EXPECT_FALSE(fs::exists(dir / "work" / "x"));
  EXPECT_FALSE(fs::exists(dir / "dir with blank" / "x"));
  loop();
}

TEST_F(OutsidePrograms, AMissingProgramIsReported) {
  start(1, "");
  h->script().expect_box("Error Message").answer_box(1);
  EXPECT_TRUE(started(40142, 0).empty());  // gtoluvern is not installed
  EXPECT_EQ(transcript_count("ERROR: the program " + in("gtoluvern") + " could not be started"), 1)
      << qv::guikit_session::transcript_text();
  loop();
}

TEST_F(OutsidePrograms, IndexingAnsweredNoRunsNothing) {
  start(1, "");
  Log.results["Write_Peak_File"].strings = {"", "peaks.ito"};
  // The library's question box keeps its title at 80 characters.
  std::string title = "Running ITO15";
  title.resize(80, ' ');
  h->script().expect_box(title, "Do you want to run ITO15?").answer_box(guikit::Answer_No);
  EXPECT_TRUE(started(40160, 0).empty());
  loop();
}

TEST_F(OutsidePrograms, TheBuiltInEditor) {
  start(1, "");
  ps::Plot_Preferences.environment.use_internal_editor = true;
  write(dir / "work" / "job.pcr", "COMM job\n");
  ps::Plotter_Configuration.Last_PCR_File = "job.pcr";
  sh::Run_Command(40104);
  ASSERT_NE(sh::Editor_Handle, 41);
  EXPECT_EQ(guikit::window_title(sh::Editor_Handle), "Serapont text editor");
  std::string text;
  ASSERT_TRUE(guikit::editor_text(sh::Editor_Handle, 0, text));
  EXPECT_NE(text.find("COMM job"), std::string::npos);
  // A close request of the editor window goes to its own handler.
  h->script().close(sh::Editor_Handle);
  loop();
  EXPECT_FALSE(guikit::window_exists(sh::Editor_Handle));
}

TEST_F(OutsidePrograms, RefinementRunReloadsItsProfile) {
  start(2, "");
  Log.results["Run_Refinement_Program"].bools = {false};
  Log.results["Run_Refinement_Program"].effect = [] {
    EXPECT_EQ(ps::nperfiles, 0) << "the run's profile becomes profile 1";
    make_profile(1, 101, 20.0f, 0.2f, [](float x) { return 50.0f + x; }, "job.prf");
    ps::Profile_Info(1).origin = "PRF";
    ps::nperfiles = 1;
  };
  sh::Run_Command(40135);
  EXPECT_TRUE(ps::Mode_Is("single"));
  EXPECT_TRUE(ps::PRF_Loaded);
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(Log.count("Check_New_Profile_XSpace"), 1);
  // A run that fails: the box, and nothing loaded.
  Log.results["Run_Refinement_Program"] = Result{{true}, {}, 0, nullptr};
  h->script().expect_box("Error Message", "Error loading PRF file ...").answer_box(1);
  sh::Run_Command(40135);
  EXPECT_TRUE(ps::Mode_Is("none"));
  EXPECT_EQ(ps::nperfiles, 0);
  loop();
}
