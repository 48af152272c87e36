// gtoluvern played by script on the headless kit: start-up with and without
// a file, the atom grid, the five check messages, Save and Save as, Open
// cancelled, the questions before unsaved work is dropped, Run through the
// kit's runner, the viewer that holds the main window while it is open,
// Help without its file, and the file and directory choosers answered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/guikit_session/harness.h"
#include "platform/images/image.h"
#include "platform/runtime/arguments.h"
#include "representations/irreps_frontend/front_end_commands.h"
#include "representations/irreps_frontend/irreps_gui.h"

namespace qv::irreps_frontend {
namespace {

namespace fs = std::filesystem;
using guikit_session::Script;
using guikit_session::test::transcript_has;
constexpr int D = 101;
constexpr const char* Q = "TolUvern Gui Interface";
constexpr const char* E = "Error Message";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Gui : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    top = fs::current_path();
    dir = top / (std::string("scratch_gui_") + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    ::unsetenv("QUORVANE");
    set_arguments({});
    h = std::make_unique<guikit_session::test::Harness>(Irreps_Resources());
  }
  void TearDown() override {
    h.reset();
    fs::current_path(top);
    set_arguments({});
  }
  static void set_arguments(const std::vector<std::string>& args) {
    static std::vector<std::string> held;
    static std::vector<const char*> ptrs;
    held = {"gtoluvern"};
    held.insert(held.end(), args.begin(), args.end());
    ptrs.clear();
    for (const auto& a : held) ptrs.push_back(a.c_str());
    runtime::Set_Command_Arguments(static_cast<int>(ptrs.size()), ptrs.data());
  }
  Script& script() { return h->script(); }
  int run() {
    try {
      return Irreps_Gui_Main();
    } catch (const guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << "the session aborted:\n" << a.report;
      return -1;
    }
  }
  void passed() {
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
  void put_job() {
    fs::copy_file(std::string(QV_TEST_DATA_DIR) + "/abc_atoms.smb", dir / "abc.smb");
  }
  std::unique_ptr<guikit_session::test::Harness> h;
  fs::path top, dir;
};

TEST_F(Gui, StartUpWithAFileAndTheAtomGrid) {
  put_job();
  set_arguments({"abc.smb"});
  auto& s = script();
  s.expect_text(D, 1002, "abc").expect_text(D, 1006, "P 4/m m m").expect_text(D, 1012, "X");
  s.expect_rows(D, 1013, 4).expect_cell(D, 1013, 1, 3, "O_1").expect_check(D, 1027, true).expect_check(D, 1017, true);
  // Open cancelled: the form keeps what it showed
  s.command(40006).cancel_file().expect_text(D, 1002, "abc").expect_text(D, 1006, "P 4/m m m");
  s.set_int(D, 1020, 0).expect_state(D, 1013, "disabled").expect_rows(D, 1013, 3);
  s.set_int(D, 1020, 4).expect_state(D, 1013, "enabled").expect_rows(D, 1013, 4);
  s.command(40004).expect_box(Q, "The data have changes that are not saved. Save them?").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
}

// The status texts of the command table: a menu item's while it is
// highlighted, and a toolbar button's while the user rests on it, the
// toolbar-only View Calculations among them; Edit input has none.
TEST_F(Gui, StatusTextsOfTheMenuAndTheToolbar) {
  auto& s = script();
  const struct { bool toolbar; int command; const char* text; } cases[] = {
      {false, 40005, "New Data"},        {false, 40011, "Exit of the  program"},
      {false, 40010, "View a ZQ extenxion files"}, {true, 40009, "Save data as..."},
      {true, 40002, "Run Calculations"}, {true, 40012, "View Calculations"},
      {true, 40102, ""},                 {true, 40004, "Quit of the Program"},
  };
  for (const auto& c : cases) {
    if (c.toolbar) s.highlight_toolbar(c.command);
    else s.highlight_menu(c.command);
    s.expect_status(1, c.text);
  }
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
}

// Pixels of two pictures of one size that differ by more than a quarter of
// the range in a channel (-1 for pictures of different sizes).
long differing_pixels(const fs::path& a, const fs::path& b) {
  images::Image x, y;
  std::string why;
  if (!images::read_image_file(a.string(), x, why) || !images::read_image_file(b.string(), y, why)) return -1;
  if (x.width != y.width || x.height != y.height) return -1;
  long n = 0;
  for (std::size_t k = 0; k < x.rgb.size(); k += 3)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>(x.rgb[k + c]) - y.rgb[k + c]) > 64) {
        ++n;
        break;
      }
  return n;
}

// Form 101 with a filled job, drawn by the kit, equals the committed
// picture (tests/data/form101_job.png). The form is drawn unhinted from the
// model, so the pictures of two machines differ at most in a few edge
// pixels of letters; a change a person would see (one box ticked) moves
// several times more. With QV_WRITE_FORM_SNAPSHOT=<folder> set the test
// writes the picture there instead (check it by eye, then commit it).
TEST_F(Gui, TheFormWithAFilledJobEqualsItsSnapshot) {
  constexpr long tolerance = 6;
  put_job();
  set_arguments({"abc.smb"});
  const char* write_to = std::getenv("QV_WRITE_FORM_SNAPSHOT");
  const fs::path got = write_to != nullptr ? fs::path(write_to) / "form101_job.png" : dir / "form101_job.png";
  script().set_text(D, 1022, "/data/magnetic/fe_oxides").snapshot_form(D, got.string());
  script().check(D, 1025, true).snapshot_form(D, (dir / "ticked.png").string()).check(D, 1025, false);
  script().command(40004).expect_box(Q, "The data have changes that are not saved. Save them?").answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
  if (write_to != nullptr) GTEST_SKIP() << "written to " << got;
  const fs::path golden = fs::path(QV_TEST_DATA_DIR) / "form101_job.png";
  const long differ = differing_pixels(got, golden);
  ASSERT_GE(differ, 0) << "the pictures are not both readable and of one size";
  EXPECT_LE(differ, tolerance) << "pixels differing from " << golden;
  // The comparison sees the Full box ticked.
  EXPECT_GT(differing_pixels(dir / "ticked.png", golden), 2 * tolerance);
}

TEST_F(Gui, AnArgumentWithoutADotReadsNothing) {
  put_job();
  set_arguments({"abc"});
  script().expect_text(D, 1002, "").expect_text(D, 1006, "").command(40004);
  EXPECT_EQ(run(), 0);
  passed();
}

TEST_F(Gui, SaveWritesTheFormAndTheChecksSpeak) {
  auto& s = script();
  // a blank form: the code message, and that of the k cells that hold nothing
  s.command(40008).expect_box(E, "Codefil isn't defined, please enter a code for files!").answer_box(1);
  s.expect_box(E, "K-Vector isn't defined").answer_box(1);
  // with k given, a blank code gives its message alone
  s.set_cell(D, 1007, 1, 1, "0").set_cell(D, 1007, 2, 1, "0").set_cell(D, 1007, 3, 1, "0");
  s.command(40008).expect_box(E, "Codefil isn't defined, please enter a code for files!").answer_box(1);
  s.set_text(D, 1002, "job").set_text(D, 1004, "A job").set_text(D, 1006, "P -1");
  s.set_cell(D, 1007, 1, 1, "0.5").set_text(D, 1012, "Y").set_int(D, 1020, 1);
  s.set_cell(D, 1013, 1, 1, "Fe").set_cell(D, 1013, 2, 1, "0.1").set_cell(D, 1013, 3, 1, "0.2").set_cell(D, 1013, 4, 1, "0.3");
  s.command(40008);
  // Save as cancelled writes nothing; answered, to another directory
  fs::create_directories(dir / "other");
  s.command(40009).cancel_file();
  s.command(40009).answer_file((dir / "other" / "copy.smb").string());
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  const std::string job = read_file(dir / "job.smb");
  EXPECT_EQ(job, "TITLE A job\nSHORT_OUTPUT\nSPGR  P -1\nKVEC   0.5000  0.0000  0.0000 Y \nBASIR\n"
                 "ATOM Fe   Fe    0.10000  0.20000  0.30000\n");
  EXPECT_EQ(read_file(dir / "other" / "copy.smb"), job);
  EXPECT_FALSE(fs::exists(dir / "copy.smb"));
}

TEST_F(Gui, UnsavedWorkIsAskedAbout) {
  auto& s = script();
  s.set_text(D, 1002, "kept").set_text(D, 1006, "P 1");
  // Cancel: nothing changes
  s.command(40005).expect_box(Q, "The data have changes that are not saved. Save them?").answer_box(3);
  s.expect_text(D, 1006, "P 1");
  // No: the form is reset
  s.command(40005).answer_box(2).expect_text(D, 1006, "").expect_text(D, 1002, "");
  // Yes on Exit: saved, then the program ends
  s.set_text(D, 1002, "kept").set_text(D, 1006, "P 2");
  s.command(40004).answer_box(1);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_NE(read_file(dir / "kept.smb").find("SPGR  P 2\n"), std::string::npos);
}

TEST_F(Gui, RunStartsTolUvernAndTheViewerHoldsTheWindow) {
  put_job();
  set_arguments({"abc.smb"});
  // TolUvern is the suite's: a stand-in first on PATH.
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "bin" / "TolUvern") << "#!/bin/sh\n";
  fs::permissions(dir / "bin" / "TolUvern", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
  const std::string program = (dir / "bin" / "TolUvern").string();
  auto& s = script();
  // the recorded run writes no listing: the earlier abc.bsr is not shown as
  // its result, a message says so
  s.command(40002).expect_run({program, "abc"}, 0);
  s.expect_box(E, "No listing abc.bsr was written by this run").answer_box(1);
  // the viewer on an existing listing: New is greyed until it closes
  s.command(40007).expect_menu(40005, {"greyed"}).close(60001).expect_text(D, 1006, "P 4/m m m");
  s.command(40004);
  std::ofstream(dir / "abc.bsr") << "a listing\n";
  EXPECT_EQ(run(), 0);
  ::setenv("PATH", old_path.c_str(), 1);
  passed();
  EXPECT_TRUE(transcript_has("command [\"" + program + "\" \"abc\"]"));
  EXPECT_NE(read_file(dir / "abc.smb").find("SPGR  P 4/m m m\n"), std::string::npos);
}

// Exit (menu or toolbar) and the main window's close work while the viewer is
// open: the viewer closes and the program ends, asking first about unsaved
// work.
TEST_F(Gui, ExitAndCloseEndTheProgramWhileTheViewerIsOpen) {
  for (const int how : {40004, 40011, -1}) {
    SCOPED_TRACE(how);
    put_job();
    std::ofstream(dir / "abc.bsr") << "a listing\n";
    set_arguments({"abc.smb"});
    h.reset();
    h = std::make_unique<guikit_session::test::Harness>(Irreps_Resources());
    auto& s = script();
    s.command(40007);
    if (how < 0) s.close(0);
    else s.command(how);
    EXPECT_EQ(run(), 0);
    passed();
    fs::remove(dir / "abc.smb");
  }
  // Unsaved work: the question comes after the viewer has closed; Cancel keeps
  // the program running.
  put_job();
  set_arguments({"abc.smb"});
  h.reset();
  h = std::make_unique<guikit_session::test::Harness>(Irreps_Resources());
  auto& s = script();
  s.set_text(D, 1004, "changed").command(40007).command(40004);
  s.expect_box(Q, "The data have changes that are not saved. Save them?").answer_box(3);
  s.expect_text(D, 1004, "changed").command(40004).answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
}

// Without QUORVANE: Help does nothing, and Save with the Full box on writes
// the warning line in place of the block, says why, and the program goes on.
// A working directory that cannot be entered is refused with its name.
TEST_F(Gui, NoSuiteDirectoryAndABadWorkingDirectory) {
  put_job();
  set_arguments({"abc.smb"});
  auto& s = script();
  s.command(40003);
  s.check(D, 1025, true).command(40008);
  s.expect_box(E, "The environment variable QUORVANE (the directory of the suite) is not set; the irreps database "
                  "cannot be found").answer_box(1);
  s.set_text(D, 1022, (dir / "no_such_dir").string()).set_text(D, 1004, "never written");
  s.command(40008).expect_box(E, "The working directory " + (dir / "no_such_dir").string() +
                                     " cannot be entered").answer_box(1);
  s.command(40004).answer_box(2);
  EXPECT_EQ(run(), 0);
  passed();
  const std::string text = read_file(dir / "abc.smb");
  EXPECT_NE(text.find("SPGR  P 4/m m m\n! Warning! The writing of the Irreps from the database PIR_data failed! \nKVEC"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("never written"), std::string::npos);
}

// With QUORVANE set, Help opens Html/toluvern.html under the suite
// directory; a suite without that file gets the kit's message, and the
// program goes on.
TEST_F(Gui, HelpWithTheHelpFileMissing) {
  ::setenv("QUORVANE", dir.c_str(), 1);
  auto& s = script();
  s.command(40003).expect_box("Help", "The help file " + (dir / "Html" / "toluvern.html").string() + " was not found.");
  s.answer_box(1);
  s.set_text(D, 1002, "still").expect_text(D, 1002, "still");
  s.command(40004).answer_box(2);
  const int status = run();
  ::unsetenv("QUORVANE");
  EXPECT_EQ(status, 0);
  passed();
}

// Open takes a job from another directory through the file chooser, and
// Browse's answered directory chooser puts the chosen directory into the
// form: the next Save goes there, and the saved file reads back as the
// opened one.
TEST_F(Gui, SelectAFileAndBrowseForTheWorkingDirectory) {
  fs::create_directories(dir / "jobs");
  fs::create_directories(dir / "work");
  fs::copy_file(std::string(QV_TEST_DATA_DIR) + "/abc_atoms.smb", dir / "jobs" / "abc.smb");
  auto& s = script();
  s.command(40006).answer_file((dir / "jobs" / "abc.smb").string());
  s.expect_text(D, 1002, "abc").expect_text(D, 1004, "Fe in P 4/m m m").expect_text(D, 1006, "P 4/m m m");
  s.expect_text(D, 1012, "X").expect_rows(D, 1013, 4).expect_cell(D, 1013, 1, 4, "Fe_3");
  s.press(D, 1023).answer_dir((dir / "work").string()).expect_text(D, 1022, (dir / "work").string());
  s.command(40008);
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file(dir / "work" / "abc.smb"), read_file(dir / "jobs" / "abc.smb"));
  EXPECT_FALSE(fs::exists(dir / "abc.smb"));
  // The chooser is titled as the window is.
  EXPECT_TRUE(transcript_has(std::string("chooser open \"") + Q + "\""));
}

// A file of another kind, chosen or named on the command line, is reported
// as such, naming it; the form stays empty.
TEST_F(Gui, AFileThatIsNotSmbIsNamedAsSuch) {
  fs::create_directories(dir / "jobs");
  const std::string cfl = (dir / "jobs" / "abc.cfl").string();
  { std::ofstream(cfl) << "Title abc\nSpgr P 4/m m m\n"; }
  fs::copy_file(std::string(QV_TEST_DATA_DIR) + "/abc_atoms.smb", dir / "jobs" / "abc.smb");
  const std::string why = cfl + ": this program reads .smb files (symmetry and k-vector input), not .cfl files";
  set_arguments({cfl});
  auto& s = script();
  s.expect_box("Error Message", why).answer_box(1);
  s.expect_text(D, 1002, "").expect_text(D, 1006, "");
  s.command(40006).answer_file(cfl).expect_box("Error Message", why).answer_box(1);
  s.expect_text(D, 1002, "").expect_text(D, 1006, "");
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(Not_Smb_File_Message("x/abc.SMB"), "");
  EXPECT_EQ(Not_Smb_File_Message("x.y/abc"), "");
}

// Save as onto another job's .smb by a name the chooser did not see as it
// (a bare name, another extension): the question names the file written;
// No keeps it byte for byte and gives the chooser back, Yes replaces it.
// The form then names the file written, so that Save writes it again.
TEST_F(Gui, SaveAsAsksBeforeItReplacesAnotherJobsFile) {
  const std::string other = "TITLE another job\nSPGR  P 1\n";
  const std::string question = (dir / "other.smb").string() + " already exists. Do you want to replace it?";
  for (const char* typed : {"other", "other.dat"}) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(typed) + (yes ? ", Yes" : ", No"));
      fs::remove(dir / "abc.smb");
      put_job();
      { std::ofstream(dir / "other.smb") << other; }
      { std::ofstream(dir / "other.dat") << "data\n"; }
      set_arguments({"abc.smb"});
      h.reset();
      h = std::make_unique<guikit_session::test::Harness>(Irreps_Resources());
      auto& s = script();
      s.command(40009).answer_file((dir / typed).string()).expect_box(Q, question);
      if (yes) {
        s.answer_box(1).expect_text(D, 1002, "other").expect_text(D, 1022, dir.string());
        s.set_text(D, 1004, "saved again").command(40008);
      } else {
        s.answer_box(2).cancel_file();
      }
      s.command(40004);
      EXPECT_EQ(run(), 0);
      passed();
      EXPECT_EQ(read_file(dir / "other.dat"), "data\n");
      const std::string now = read_file(dir / "other.smb");
      if (yes) EXPECT_EQ(now.rfind("TITLE saved again\n", 0), 0u) << now;
      else EXPECT_EQ(now, other);
      EXPECT_EQ(read_file(dir / "abc.smb"), read_file(std::string(QV_TEST_DATA_DIR) + "/abc_atoms.smb"));
    }
  }
}

// Save and Run with a code whose .smb is another job's (the code typed
// over a new job's): the chooser offers that file, and a cancel writes and
// runs nothing. A file this run wrote is saved in place.
TEST_F(Gui, SaveReplacesNoFileOfAnotherJobUnasked) {
  const std::string other = "TITLE another job\nSPGR  P 1\n";
  { std::ofstream(dir / "other.smb") << other; }
  auto& s = script();
  s.set_text(D, 1002, "other").set_text(D, 1006, "P -1");
  s.set_cell(D, 1007, 1, 1, "0").set_cell(D, 1007, 2, 1, "0").set_cell(D, 1007, 3, 1, "0").set_text(D, 1012, "G");
  s.command(40008).cancel_file();
  s.command(40002).cancel_file();
  s.set_text(D, 1002, "mine").command(40008);
  s.set_text(D, 1006, "P 2").command(40008);
  s.command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file(dir / "other.smb"), other);
  EXPECT_TRUE(transcript_has("initial=\"" + (dir / "other.smb").string() + "\" -> cancel"));
  EXPECT_NE(read_file(dir / "mine.smb").find("SPGR  P 2\n"), std::string::npos);
  EXPECT_FALSE(transcript_has("command ["));
}

// While the results window is open, Save and Save as work and the commands
// that would start another job, run or window are greyed; while it shows
// the job's own input file, Save and Save as are greyed too.
TEST_F(Gui, TheResultsWindowLeavesSaveWorking) {
  put_job();
  { std::ofstream(dir / "abc.bsr") << "a listing\n"; }
  set_arguments({"abc.smb"});
  auto& s = script();
  s.command(40007);
  for (const int c : {40005, 40006, 40002, 40007, 40010}) s.expect_menu(c, {"greyed"});
  for (const int c : {40012, 40102}) s.expect_toolbar(c, {"greyed"});
  s.expect_toolbar(40008, {"enabled"});
  s.set_text(D, 1004, "saved while the results are shown").command(40008);
  s.command(40009).answer_file((dir / "copy.smb").string());
  s.close(60001);
  s.expect_menu(40005, {"enabled"}).expect_toolbar(40012, {"enabled"});
  s.toolbar(0, 40102).expect_menu(40008, {"greyed"}).expect_menu(40009, {"greyed"}).close(60002);
  s.expect_menu(40008, {"enabled"}).command(40004);
  EXPECT_EQ(run(), 0);
  passed();
  EXPECT_EQ(read_file(dir / "abc.smb").rfind("TITLE saved while the results are shown\n", 0), 0u);
  EXPECT_EQ(read_file(dir / "copy.smb"), read_file(dir / "abc.smb"));
}

}  // namespace
}  // namespace qv::irreps_frontend

namespace qv::irreps_frontend {
namespace {

// The atom grid heads each coordinate by its own axis.
TEST(Gui_Resources, TheAtomGridHeadsTheCoordinatesByTheirAxes) {
  const guikit::Dialog_Resource* d = Irreps_Resources().find_dialog(D);
  ASSERT_NE(d, nullptr);
  std::vector<std::string> headers;
  for (const auto& f : d->fields)
    if (f.id == 1013)
      for (const auto& c : f.columns) headers.push_back(c.header);
  EXPECT_EQ(headers, (std::vector<std::string>{"Symbol", "x/a", "y/b", "z/c"}));
}

}  // namespace
}  // namespace qv::irreps_frontend
