// The outside Fourier program through a recording stand-in on PATH: the
// argument vector and directory it gets, the map of its run loaded, and the
// runs that fail (not installed, a non-zero status, no new binary file);
// the listing shown; and the naming of the files opened.
#include <stdlib.h>

#include <functional>

#include "fourier/tests/fourier_fixture.h"
#include "platform/guikit/session_table.h"
#include "platform/guikit/windows.h"
#include "platform/guikit/statusbar.h"

using namespace fourier_test;
namespace guikit = qv::guikit;

namespace {

// Each log line is one call and 0x1f splits its fields. The piece after the last separator is
// pushed as well, so n separators give n + 1 fields and an empty line gives one empty field. A log
// that does not exist gives no records, which the tests can count as no run.
std::vector<std::vector<std::string>> records(const fs::path& log) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(log, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> a;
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

class RunFiles : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    h->set_runner(guikit::Runner_Mode::Spawn);
    // The directory stays empty until install_fake, so a test can also run with no program to be
    // found.
    bin = dir / "bin";
    fs::create_directories(bin);
    // Copied into a string before setenv below, since the pointer from getenv may not outlive the
    // change. An unset PATH comes back as an empty one.
    old_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    setenv("FAKE_LOG", (dir / "log").c_str(), 1);
    unsetenv("FAKE_EXIT");
    unsetenv("FAKE_BIN");
    // The blanks in the directory and in the input name show that both reach the program in one
    // piece, not split into words.
    job = work() / "my job";
    fs::create_directories(job);
    write(job / "x y.inp", "titl a run\nend\n");
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("FAKE_LOG");
    unsetenv("FAKE_EXIT");
    unsetenv("FAKE_BIN");
    Fixture::TearDown();
  }
  // copy_file throws when the target exists, so a test may call this once.
  void install_fake() { fs::copy_file(QV_FAKE_FOURIER, bin / "fourier"); }
  // The main window, the input x y.inp of `job` read as after Open.
  void start_on_input() {
    fr::Init_Program_State();
    fr::Init_Map_Window();
    fr::Model.Work_Dir = job.string();
    fr::Model.Input_File = "x y.inp";
    fr::Input_Kind = 0;
    // Set so that a good run can be seen to clear it.
    fr::Input_Modified = true;
  }
  fs::path bin, job;
  std::string old_path;
};

TEST_F(RunFiles, RunLoadsTheMapOfThatRun) {
  install_fake();
  setenv("FAKE_BIN", (Data / "rutile.bin").c_str(), 1);
  start_on_input();
  script("expect-toolbar 40072 checked\ntoolbar 0 40033\n");  // the map window opens on the map, then is left
  EXPECT_TRUE(fr::Run_Main_Command(fr::Menu_Fourier_Program));
  const auto r = records(dir / "log");
  ASSERT_EQ(r.size(), 1u);
  // The first field is the directory the program ran in, then comes its argument vector. The input
  // name is passed without its directory, so the run depends on being started in `job`.
  EXPECT_EQ(r[0], (std::vector<std::string>{job.string(), "fourier", "x y.inp"}));
  EXPECT_TRUE(fr::Run_Succeeded);
  EXPECT_FALSE(fr::Input_Error);
  EXPECT_FALSE(fr::Input_Modified);
  EXPECT_TRUE(guikit::menu_enabled(fr::Menu_Plot));
  EXPECT_EQ(fr::Model.Binary_File.trimmed(), "x y.bin");
  // The same rutile map was named in FAKE_BIN, so equal values show that the density came from the
  // file this run left.
  EXPECT_EQ(fr::Density.Rho, floats(Data / "rutile.f32"));
  EXPECT_EQ(guikit::status_bar_text(2), "File: x y.inp");
  EXPECT_EQ(guikit::window_title(guikit::Main_Window), "VLumeria Program");
  passed();

  // Output Fourier shows x y.fout even when x y.out is there too.
  write(job / "x y.out", "the other listing\n");
  fr::View_Fourier_Output();
  EXPECT_EQ(fr::Output_File.trimmed(), "x y.fout");
  ASSERT_GT(fr::Output_Window, 0);
  std::string shown;
  ASSERT_TRUE(guikit::editor_text(fr::Output_Window, 0, shown));
  // The listing names its input, which tells it from the text "the other listing" written above.
  EXPECT_NE(shown.find("Fourier listing of x y.inp"), std::string::npos);
}

TEST_F(RunFiles, FailedRunsLoadNoMap) {
  start_on_input();
  // A readable map is there before any run. The third case ends with status 0 and leaves this file
  // as it was, so success must not be judged by the file's presence alone.
  write(job / "x y.bin", read(Data / "triclinic.bin"));
  // One answer for each of the three cases and one for the run without input at the end.
  script("answer-box ok\nanswer-box ok\nanswer-box ok\nanswer-box ok\n");
  struct Case {
    std::function<void()> set;
    std::string message;
  };
  // The cases build on each other and must stay in this order: the first needs the program absent,
  // the second installs it and makes it fail, the third clears the status but keeps it installed.
  const std::vector<Case> cases{
      {[] {}, "Error executing Fourier Calculations: the Fourier-synthesis program fourier is not installed"},
      {[this] { install_fake(); setenv("FAKE_EXIT", "1", 1); }, "fourier ended with exit status 1"},
      {[] { unsetenv("FAKE_EXIT"); }, "fourier left no new binary file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    c.set();
    // Cleared each time, so that a true value afterwards comes from this run and not from the case
    // before.
    fr::Input_Error = false;
    fr::Run_Main_Command(fr::Menu_Fourier_Program);
    EXPECT_TRUE(fr::Input_Error);
    EXPECT_FALSE(fr::Run_Succeeded);
    EXPECT_TRUE(fr::Density.Rho.empty());
    EXPECT_TRUE(box_has(c.message)) << boxes().back();
  }
  // After a density file was opened there is no input to run.
  fr::Input_Error = false;
  fr::Model.Input_File.blank();
  // Earlier cases may have logged calls, so the count is compared with itself and not with zero.
  const auto before = records(dir / "log").size();
  fr::Run_Fourier_Program();
  EXPECT_TRUE(fr::Input_Error);
  EXPECT_EQ(records(dir / "log").size(), before);
  EXPECT_TRUE(box_has("There is no Fourier input file to run"));
  passed();
}

TEST_F(RunFiles, NamingOfOpenedFiles) {
  fr::Init_Program_State();
  write(work() / "other" / "my.data.inp", "end\n");
  write(work() / "other" / "cu.MAP", "x\n");
  write(work() / "a.b.asc", "x\n");
  write(work() / "z.fou", "x\n");
  struct Case {
    std::string code;
    int kind;
    bool error;
    std::string dir, input, file_code;
  };
  const std::string here = work().string(), other = (work() / "other").string();
  // Only the last extension is cut: my.data.inp has the code my.data. The kinds seen are 0 for
  // inp, 2 for asc and 3 for map, in either case of letters. other/my.data was never written, and
  // its directory is not taken; z.fou exists but has no known type, and its code z is kept.
  const std::vector<Case> cases{
      {"other/my.data.inp", 0, false, other, "my.data.inp", "my.data"},
      {other + "/cu.MAP", 3, false, other, "", "cu"},
      {"a.b.asc", 2, false, here, "", "a.b"},
      {"other/my.data", 0, true, here, "", ""},
      {"z.fou", 0, true, here, "", "z"},
  };
  // One answer for each of the two rows that fail.
  script("answer-box ok\nanswer-box ok\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The failing rows expect kind 0, which the 2 left by a.b.asc would spoil.
    fr::Input_Kind = 0;
    fr::Model.File_Code = c.code;
    fr::Open_Command_Line_File();
    EXPECT_EQ(fr::Input_Error, c.error);
    EXPECT_EQ(fr::Input_Kind, c.kind);
    EXPECT_EQ(fr::Model.Work_Dir.trimmed(), c.dir);
    EXPECT_EQ(fr::Model.Input_File.trimmed(), c.input);
    EXPECT_EQ(fr::Model.File_Code.trimmed(), c.file_code);
  }
  EXPECT_TRUE(box_has("Input Control File Not Found"));
  EXPECT_TRUE(box_has("Input file type is unknown"));
  // Set by the third row and still there, so the two failures after it did not blank the name.
  EXPECT_EQ(fr::Ascii_File.trimmed(), "a.b.asc");
  passed();
}

TEST_F(RunFiles, OpenReadsTheBinaryTwinOfAnAsciiFile) {
  fr::Init_Program_State();
  fr::Init_Map_Window();
  // This text is no density map, so the values compared below can only come from the binary file
  // beside it.
  write(job / "a.b.asc", "a section\n");
  fs::copy_file(Data / "triclinic.bin", job / "a.b.bin");
  // The first answer serves the first load, the second the cancelled one further down.
  script("answer-file \"" + (job / "a.b.asc").string() + "\"\nanswer-file cancel\n");
  fr::Load_Map_Input();
  ASSERT_FALSE(fr::Input_Error) << h->report();
  // The kind stays that of the file chosen, 2 for asc, although the binary twin was read.
  EXPECT_EQ(fr::Input_Kind, 2);
  EXPECT_EQ(fr::Model.Binary_File.trimmed(), "a.b.bin");
  EXPECT_EQ(fr::Density.Rho, floats(Data / "triclinic.f32"));
  EXPECT_TRUE(guikit::menu_enabled(fr::Menu_Plot));
  // A map was opened but no input control file, so there is nothing for the program to run on.
  EXPECT_FALSE(guikit::menu_enabled(fr::Menu_Fourier_Program));
  // Cancelling the chooser blanks the working directory; the next Open
  // starts in the directory the program runs in, not at the root.
  fr::Load_Map_Input();
  EXPECT_TRUE(fr::Edit_Cancelled);
  EXPECT_TRUE(fr::Model.Work_Dir.is_blank());
  script("answer-file cancel\n");
  fr::Load_Map_Input();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("\"Load Input File\" filter=\"Fourier Input File|*.inp;*.bin;*.asc;*.map|\" initial=\"" +
                                                       fs::current_path().string() + "/\""))
      << h->report();
  passed();
}

TEST_F(RunFiles, PrintFileAsText) {
  fr::Init_Program_State();
  fr::Init_Map_Window();
  write(job / "x y.fout", "line 1\nline 2\n");
  // The answers are used in turn: the file to print, the file to print to, then the cancel for the
  // second call.
  script("answer-file \"" + (job / "x y.fout").string() + "\"\nanswer-file \"" + (job / "print.pdf").string() +
         "\"\nanswer-file cancel\n");
  fr::Print_Fourier_File();
  EXPECT_TRUE(fs::exists(job / "print.pdf"));
  fr::Print_Fourier_File();  // cancelled: nothing printed
  passed();
}
