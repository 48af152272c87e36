// The calculated-profile opener and the recent-file opener, played by the
// headless kit: the overwrite question, the NUL rules, the recent entries,
// a list flagged as holding a calculated profile without one in use, and
// the extension table.
#include "plotter/datafiles/prf_opening.h"

#include "datafiles_fixture.h"
#include "plotter/datafiles/recent_files.h"

namespace {

using namespace files_test;
namespace df = qv::datafiles;

const fs::path Prf_Dir = fs::path(QV_DATA_DIR) / ".." / "prf";

struct Opening : Files_Test {
  void SetUp() override {
    Files_Test::SetUp();
    for (const char* f : {"tab_col8_energy.prf", "tab_col8_tof.prf", "tab_minus3.prf", "igor.prf"})
      fs::copy_file(Prf_Dir / f, dir / f);
  }
  std::string recent(int k) const {
    return std::string(ps::Plotter_Configuration.Recent_Files[std::size_t(k - 1)].trimmed());
  }
};

TEST_F(Opening, SecondFileAnsweredNoAndYes) {
  df::Open_Prf_File(at("tab_col8_energy.prf"));
  ASSERT_EQ(ps::nperfiles, 1);
  EXPECT_TRUE(ps::PRF_Loaded);
  EXPECT_EQ(file(1), "tab_col8_energy.prf");
  const std::string angle_title(ps::X_Axis_Title.trimmed());
  ps::ProfilePRFactive = 1;  // as the plot rebuild leaves it

  const std::string question = "The main window contain a PRF profile:\r\rtab_col8_energy.prf\r\rDo you want "
                               "overwrite this profile?";
  h.script().expect_box("Warning", question).answer_box(2);
  df::Open_Prf_File(at("tab_col8_tof.prf"));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(file(1), "tab_col8_energy.prf");
  EXPECT_EQ(ps::Profile_Pattern(1).scat_var.trimmed(), "2theta");
  // The titles follow the new file although it was dropped.
  EXPECT_NE(ps::X_Axis_Title.trimmed(), angle_title);
  EXPECT_EQ(ps::Present_XSpace.trimmed(), "TOF");
  EXPECT_EQ(recent(1), at("tab_col8_tof.prf"));
  EXPECT_EQ(recent(2), at("tab_col8_energy.prf"));

  h.script().expect_box("Warning").answer_box(1);
  df::Open_Prf_File(at("tab_minus3.prf"));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(ps::ProfilePRFactive, 1);
  EXPECT_EQ(file(1), "tab_minus3.prf");
  EXPECT_EQ(ps::Profile_Info(1).n_phases, 3);
}

TEST_F(Opening, NulsRecentSwapAndFailures) {
  const std::string nul(1, '\0');
  // Two NULs at the end are dropped; one NUL more is a selection of several files.
  df::Open_Prf_File(at("tab_col8_energy.prf") + nul + nul);
  EXPECT_EQ(ps::nperfiles, 1);
  h.script().expect_box("Error Message", "Trying to select more than one file!").answer_box(1);
  df::Open_Prf_File(at("tab_col8_energy.prf") + nul);
  h.script().expect_box("Error Message", "Trying to select more than one file!").answer_box(1);
  df::Open_Prf_File(dir.string() + nul + "a.prf" + nul + "b.prf" + nul + nul);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);

  // A reader failure shows the reader's message; nothing else changes.
  for (const char* n : {"e", "d", "c", "b", "a"}) df::Add_Recent_File(n);
  h.script().expect_box("Error Message", "ERROR: file type IGOR in line 1 of igor.prf").answer_box(1);
  df::Open_Prf_File(at("igor.prf"));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(recent(1), "a");

  // PRF_Loaded without a calculated profile in use: a console line, no
  // question, and the new profile stays appended.
  ps::PRF_Loaded = true;
  ps::ProfilePRFactive = 0;
  df::Add_Recent_File(at("tab_minus3.prf"));
  df::Add_Recent_File("x");
  df::Add_Recent_File("y");
  ASSERT_EQ(recent(3), at("tab_minus3.prf"));
  df::Open_Prf_File(at("tab_minus3.prf"));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 2);
  EXPECT_EQ(file(2), "tab_minus3.prf");
  // Entry 3 opened: entries 1 and 3 change places.
  EXPECT_EQ(recent(1), at("tab_minus3.prf"));
  EXPECT_EQ(recent(3), "y");
  EXPECT_EQ(recent(2), "x");
}

// A file opened by a relative name (the command line) and by its whole
// name (the chooser) is one recent entry, kept by its whole name.
TEST_F(Opening, ARelativeAndAWholeNameAreOneRecentEntry) {
  df::Open_Prf_File(fs::relative(dir / "tab_col8_energy.prf").string());
  ASSERT_EQ(ps::nperfiles, 1) << h.report();
  ps::ProfilePRFactive = 0;
  df::Open_Prf_File(at("tab_col8_energy.prf"));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(recent(1), at("tab_col8_energy.prf"));
  EXPECT_EQ(recent(2), "-");
}

TEST_F(Opening, RecentEntriesByExtension) {
  struct Row {
    std::string entry, box;
  };
  const Row rows[] = {{"   ", "Bad name: len_trim=0"},
                      {"/data/run1", "Bad name: without extension"},
                      {"/data/run1.Dat", "Unknown file extension "},
                      {"/data/run1.Prf", "Unknown file extension "},
                      {"/data/run1.prf.bak", "Unknown file extension "}};
  for (const Row& r : rows) {
    h.script().expect_box("Error Message", r.box).answer_box(1);
    df::Open_Recent_File(r.entry);
  }
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 0);
  // ".PRF" and ".prf" go to the calculated-profile opener.
  fs::copy_file(dir / "tab_minus3.prf", dir / "upper.PRF");
  df::Open_Recent_File(at("upper.PRF"));
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_EQ(file(1), "upper.PRF");
  // A ".BUF" entry is read as a buffer file without the chooser.
  write_file(dir / "set.BUF", at("a.dat") + "\n");
  h.script().expect_shown(104).select_radio(104, 1002).press(104, 1);
  df::Open_Recent_File(at("set.BUF"));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 2);
  EXPECT_EQ(file(2), "a.dat");
}

}  // namespace
