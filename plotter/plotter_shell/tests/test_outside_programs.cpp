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
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/shared_flags.h"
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

// Two selected peaks of profile 1 (position, intensity, background).
void two_peaks() {
  auto& L = ps::Selected_Peak_List;
  L.count = 2;
  L.peak[0] = {30.0f, 1000.0f, 100.0f};
  L.peak[1] = {41.25f, 250.5f, 102.0f};
}

// What the refinement program leaves: a calculated profile of four points
// from 10.3 by 0.1 degrees (the fixed-column kind).
const char* const Fixed_Prf =
    "abc    CELL:    4.50000   4.50000   3.00000   90.0000   90.0000   90.0000   SPGR: P 1    TEMP:    295.00\n"
    "3111   1.0000   0.0000\n"
    "  10.600  10.300 0.10000       8\n"
    "  1      4   1.54060   1.54440   0.00000   0.00000   0.00000\n"
    "    0    0\n"
    " 40.373  43.887  60.170  94.684\n"
    " 43.093  48.887  62.852  92.583\n"
    "       0\n";

// What the PDF program leaves: G(r) at three distances.
const char* const Pdf_Prf =
    "Title: G(r) of si\n# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)\nNPOINTS:  3\n"
    "Legend_X    Distance(Angstroms)\nLegend_Y      G(R)\n"
    "    0.5000      0.479426      0.010000      0.469837\n"
    "    1.0000      0.841471      0.010000      0.824642\n"
    "    1.5000      0.997495      0.010000      0.977545\n";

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
    unsetenv("FAKE_RESULT");
    unsetenv("FAKE_RESULT_TO");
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

constexpr const char* Ito_Question = "ito_inp.dat already exists. Do you want to replace it?";

// "Run Ito" on an ito_inp.dat of the user's that holds another input: No,
// the default, keeps it byte for byte and starts nothing (the chosen file
// was once copied over it unasked).
TEST_F(OutsidePrograms, RunItoKeepsAnInputOfTheUsersOnNo) {
  start(1, "");
  write(dir / "work" / "my.ito", "ito data\n");
  write(dir / "work" / "ito_inp.dat", "my own ITO input\n");
  h->script().answer_file("my.ito").expect_box("Running ITO15", Ito_Question).answer_box(guikit::Answer_No);
  EXPECT_TRUE(started(40192, 0).empty());
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(read(dir / "work" / "ito_inp.dat"), "my own ITO input\n");
}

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
  two_peaks();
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
      {40192,
       [this] {
         h->script().answer_file("my.ito").expect_box("Running ITO15", Ito_Question).answer_box(guikit::Answer_Yes);
       },
       {{in("ito15"), "ito_inp.dat"}}},
      // The same input again: nothing of the user's to lose, no question.
      {40192, [this] { h->script().answer_file("my.ito"); }, {{in("ito15"), "ito_inp.dat"}}},
      {40178, [this] { h->script().answer_file("s.sat"); }, {{bin / "xterm", "-e", in("q_velmor"), "s.sat"}}},
      {40197, [this] { h->script().answer_file("dir with blank/pv.inp"); },
       {{bin / "xterm", "-e", in("Pul_Varo"), "-fil", "dir with blank/pv.inp"}}},
      {40098,
       [this] {
         h->script().expect_shown(150).press(150, 1).answer_file("peaks.dic").answer_box(guikit::Answer_Yes);
       },
       {{bin / "dicvol06", "peaks.dic"}}},
      {40161,
       [this] {
         h->script().expect_shown(151).set_text(151, 1326, "job").set_text(151, 1407, "job_");
         h->script().set_int(151, 1402, 5).press(151, 1);
       },
       {{in("wzq2k"), "seq", "job", "job_", "     1", "     5", "Y", "N", "N", "N", "N"}}},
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
  EXPECT_EQ(read(dir / "work" / "ito_inp.dat"), "ito data\n") << "the chosen file replaces the old input on Yes";
  // The peak file the indexing program was given: its header, then one
  // line a peak.
  const std::string dic = read(dir / "work" / "peaks.dic");
  EXPECT_EQ(dic.rfind("# Input file for WDICVOL06\n", 0), 0u) << dic;
  const std::string peak_lines =
      "\n      30.00000        1000.000         100.000\n      41.25000         250.500         102.000\n";
  EXPECT_NE(dic.find(peak_lines), std::string::npos) << dic;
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
  EXPECT_TRUE(started(40142, 0).empty());  // gtoluvern is nowhere: named as it is called
  EXPECT_EQ(transcript_count("ERROR: the program gtoluvern could not be started"), 1)
      << qv::guikit_session::transcript_text();
  loop();
}

TEST_F(OutsidePrograms, IndexingAnsweredNoRunsNothing) {
  start(1, "");
  // No peak: the writer's refusal, and no question.
  h->script().expect_box("Error Message", "No peaks has been selected").answer_box(1);
  EXPECT_TRUE(started(40160, 0).empty());
  two_peaks();
  // The library's question box keeps its title at 80 characters.
  std::string title = "Running ITO15";
  title.resize(80, ' ');
  h->script().expect_shown(167).press(167, 1).answer_file("peaks.ito");
  h->script().expect_box(title, "Do you want to run ITO15?").answer_box(guikit::Answer_No);
  EXPECT_TRUE(started(40160, 0).empty());
  EXPECT_TRUE(fs::exists(dir / "work" / "peaks.ito")) << "written before the question";
  // The sequential batch cancelled starts nothing and says nothing.
  h->script().expect_shown(151).press(151, 2);
  EXPECT_TRUE(started(40161, 0).empty());
  EXPECT_EQ(transcript_count("box \"Error Message\""), 1);
  loop();
}

TEST_F(OutsidePrograms, FreeFormatPeaksGoToTheFileChosen) {
  start(1, "");
  ps::Profile_Info(1).profile_dir = "/data";
  two_peaks();
  h->script().answer_file("peaks.aps");
  sh::Run_Command(40010);
  EXPECT_EQ(read(dir / "work" / "peaks.aps"),
            "! Data file : /data/p1.dat\n! Format    : \n! peak_position   peak_intensity    peak_background\n"
            "       30.00000     1000.00000      100.00000\n       41.25000      250.50000      102.00000\n");
  // A cancelled chooser writes nothing and reports nothing.
  h->script().cancel_file();
  sh::Run_Command(40010);
  EXPECT_EQ(transcript_count("box \"Error Message\""), 0);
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
  ps::Plot_Preferences.environment.refinement_program = "wzq2k";
  fs::copy_file(QV_FAKE_PROGRAM, bin / "wzq2k");
  write(dir / "jobs" / "abc.pcr", "COMM abc\n!Job Npr\n   1   5\n");
  write(dir / "jobs" / "abc.dat", "data\n");
  write(dir / "result.prf", Fixed_Prf);
  setenv("FAKE_RESULT", (dir / "result.prf").c_str(), 1);
  setenv("FAKE_RESULT_TO", "abc.prf", 1);
  h->script().answer_file((dir / "jobs" / "abc.pcr").string());
  // The windowed build, the file found in the installation before the one
  // on PATH: the code and the data code, in the job's folder.
  EXPECT_EQ(started(40135), (std::vector<Argv>{{in("wzq2k"), "abc", "abc"}}));
  EXPECT_TRUE(fs::exists(dir / "jobs" / "abc.prf"));
  EXPECT_TRUE(ps::Mode_Is("single"));
  EXPECT_TRUE(ps::PRF_Loaded);
  ASSERT_EQ(ps::nperfiles, 1) << "the run's profile becomes profile 1";
  EXPECT_EQ(ps::Profile_Pattern(1).npts, 4);
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).x[3], 10.6f);
  EXPECT_EQ(ps::Present_XSpace.trimmed(), "2theta") << "the check set the x-space of the reloaded profile";
  // A result in an x-space the plotter does not know: refused by the check.
  fs::remove(dir / "jobs" / "abc.prf");
  write(dir / "result.prf", "Fit of one peak\nqkxt file\nScattering Variable:  Velocity\nNumber of points : 2\n"
                            "Number of peaks: 0\n  X Yobs Ycalc Diff Back\n1 10 10 0 1\n2 11 11 0 1\n");
  h->script().answer_file((dir / "jobs" / "abc.pcr").string());
  h->script().expect_box("Error Message", "Unknown scattering variable: Velocity").answer_box(1);
  started(40135);
  EXPECT_TRUE(ps::Mode_Is("none"));
  EXPECT_FALSE(ps::PRF_Loaded);
  EXPECT_EQ(ps::nperfiles, 0);
  // A run that leaves no result: the runner's box, the shell's box, and
  // nothing loaded.
  unsetenv("FAKE_RESULT");
  fs::remove(dir / "jobs" / "abc.prf");
  h->script().answer_file((dir / "jobs" / "abc.pcr").string());
  h->script().expect_box("Error Message", "PRF File not found").answer_box(1);
  h->script().expect_box("Error Message", "Error loading PRF file ...").answer_box(1);
  started(40135);
  EXPECT_TRUE(ps::Mode_Is("none"));
  EXPECT_EQ(ps::nperfiles, 0);
  loop();
}

TEST_F(OutsidePrograms, PdfRunLoadsTheProfileOfTheChosenFile) {
  start(1, "");
  ps::Plotter_Configuration.pdf_calc_program = "Kelmora";
  ps::Plot_Preferences.environment.console_prefix = "";
  fs::copy_file(QV_FAKE_PROGRAM, install / "Kelmora");
  write(dir / "jobs" / "si.cfl", "TITLE si\n");
  write(dir / "result.prf", Pdf_Prf);
  setenv("FAKE_RESULT", (dir / "result.prf").c_str(), 1);
  setenv("FAKE_RESULT_TO", "si.prf", 1);
  h->script().answer_file((dir / "jobs" / "si.cfl").string());
  EXPECT_EQ(started(40207), (std::vector<Argv>{{in("Kelmora"), "si.cfl", "calcp"}}));
  EXPECT_TRUE(ps::PRF_Loaded);
  ASSERT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(ps::Profile_Pattern(1).npts, 3);
  EXPECT_EQ(ps::Present_XSpace.trimmed(), "Distance");
  loop();
}
