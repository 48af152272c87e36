// The rows of the File menu that open files, each on a small real file of
// its kind: the pattern files, the calculated-profile file, the buffer
// file, the raw file of the multi-detector instrument, a recent file of
// the last run, the numors of a numor folder (chosen, by range, and the
// header viewer), and the refusal of a recent entry of an unknown kind.
#include "plotter/datafiles/plotter_files.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plotter_shell/tests/shell_fixture.h"
#include "plotter/plotter_shell/win_root.h"

using namespace shell_test;

class FileCommands : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    const fs::path data = fs::path(QV_SOURCE_DIR) / "plotter/datafiles/tests";
    const fs::path work = dir / "work";
    write(work / "scan.xye", "10.0 100 10\n10.5 140 12\n11.0 120 11\n11.5 90 9\n");
    write(work / "set.buf", "! one scan\nscan.xye\n");
    fs::copy_file(data / "prf/fixed_ten.prf", work / "a.prf");
    fs::copy_file(data / "data/raw.8p5", work / "r.8p5");
    // A numor folder: the instrument is the folder after "data".
    fs::create_directories(work / "data" / "Y5R");
    fs::copy_file(data / "numor_store/data/Y5R/000102", work / "data" / "Y5R" / "000102");
  }
  // The recent files of the last run (each run's exit writes them anew):
  // entry 3 a calculated profile, entry 4 a file of no known kind.
  void last_run_recent_files() {
    const fs::path work = dir / "work";
    write(dir / "home" / ".zqs" / "serapont.mlf",
          "-\n-\n" + (work / "a.prf").string() + "\n" + (work / "notes.txt").string() + "\n-\n");
  }
};

TEST_F(FileCommands, OpenRowsLoadTheFilesChosen) {
  const std::string work = (dir / "work").string();
  const std::string y5r = work + "/data/Y5R";
  const struct {
    int command;
    std::string script;  // the answers of the row
    int profiles;        // in the list afterwards
    std::string file;    // of the last profile
    int points;          // of the last profile, 0 not checked
  } rows[] = {
      {40014, "answer-files \"" + work + "\" \"scan.xye\"\n", 3, "scan.xye", 4},
      {40016, "answer-file \"a.prf\"\n", 3, "a.prf", 0},
      {40015, "answer-file \"" + work + "/set.buf\"\nexpect-shown 104\nselect-radio 104 1010\npress 104 1\n", 3,
       "scan.xye", 4},
      {40157, "answer-file \"r.8p5\"\nexpect-shown 158\npress 158 1\n", 52, "", 0},  // a profile a detector
      {40068, "", 3, "a.prf", 0},
      // The numor rows start a new list.
      {40212, "answer-files \"" + y5r + "\" \"000102\"\n", 1, "000102", 12},
      {40211,
       "expect-shown 182\nset-text 182 1659 \"" + y5r + "\"\nset-int 182 1661 102\nset-int 182 1662 102\n"
       "press 182 1\n",
       1, y5r + "/000102", 12},
      {40069, "expect-box \"Error Message\" \"Unknown file extension \"\nanswer-box ok\n", 2, "p2.dat", 201},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    fresh();
    last_run_recent_files();
    start(2, r.script);
    ps::Present_XSpace = "2theta";
    for (int k = 1; k <= 2; ++k) ps::Profile_Pattern(k).wave = {1.5406f, 1.5406f, 0.0f, 0.0f, 0.0f};
    sh::Run_Command(r.command);
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(ps::nperfiles, r.profiles);
    const int n = ps::nperfiles;
    if (!r.file.empty()) {
      EXPECT_EQ(ps::Profile_Info(n).profile_file.trimmed(), r.file);
    }
    if (r.points > 0) {
      EXPECT_EQ(ps::Profile_Pattern(n).npts, r.points);
    }
    loop();
  }
}

TEST_F(FileCommands, TheNumorHeaderViewerShowsTheHeadersAndLeavesTheList) {
  start(2, "answer-files \"" + (dir / "work" / "data" / "Y5R").string() + "\" \"000102\"\nclose 60001\n");
  sh::Run_Command(40210);
  EXPECT_EQ(transcript_count("opened \"Internal Viewer Window\""), 1) << qv::guikit_session::transcript_text();
  EXPECT_EQ(ps::nperfiles, 2);
  EXPECT_FALSE(fs::exists(dir / "work" / "headerinfo.tmp")) << "the header file goes with the viewer";
  loop();
}

TEST_F(FileCommands, ClosingTheProgramWhileTheNumorHeaderViewerIsOpenEndsIt) {
  // The user closes the main window while the viewer is open: the viewer
  // ends and the program closes as it would; the open command the script
  // holds after the close is never played.
  const std::string work = (dir / "work").string();
  start(2, "command 40210\nanswer-files \"" + work + "/data/Y5R\" \"000102\"\nclose 0\n"
           "command 40014\nanswer-files \"" + work + "\" \"scan.xye\"\n");
  loop();
  EXPECT_TRUE(sh::Program_Ending);
  EXPECT_FALSE(qv::guikit::window_exists(qv::guikit::Main_Window));
  EXPECT_EQ(transcript_count("opened \"Internal Viewer Window\""), 1) << qv::guikit_session::transcript_text();
  EXPECT_EQ(h->steps_left(), 2u) << qv::guikit_session::transcript_text();
  EXPECT_EQ(ps::nperfiles, 2);
  EXPECT_FALSE(fs::exists(dir / "work" / "headerinfo.tmp"));
  EXPECT_TRUE(fs::exists(dir / "home" / ".zqs" / "serapont.mlf")) << "the exit keeps the recent files";
}
