// The Instrumental Resolution File dialog by script: loading, the enabling
// rules of its pages, and the file its Save writes.
#include "editor/editor_shell/tests/shell_fixture.h"

using namespace shell_test;
using sh::IRF_Template;

// Drives the resolution file dialog by script and checks both its widgets and the .irf files it
// leaves in the work directory. A test calls play, which opens the dialog, runs the steps and
// closes it, and then parses the written file with saved. One test goes the other way, writing
// files first and loading them into the dialog. Files stay between play calls within a test, so a
// later call can meet what an earlier one wrote.
class IrfDialog : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    // Loads an empty script first, so that a test can write its files before play supplies the
    // real steps.
    ASSERT_TRUE(h->load_script("")) << h->report();
  }
  void play(const std::string& script) {
    // The closing press is added here, so a test's script must end with the dialog still open and
    // no message box waiting.
    ASSERT_TRUE(h->load_script(script + "press 305 1486\n")) << h->report();
    sh::Edit_Resolution_File();
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
  // The kind is passed in by the caller, and a file that fails to parse fails the test but still
  // returns the template.
  IRF_Template saved(const std::string& stem, int ireso) {
    IRF_Template t;
    EXPECT_TRUE(sh::Parse_Resolution_Template(read(work / (stem + ".irf")), ireso, t));
    return t;
  }
};

TEST_F(IrfDialog, LoadShowsTheFileOnItsPage) {
  IRF_Template t;
  t.title = "Neutron CW";
  t.ireso = 1;
  t.prof_on = true;
  // Profile 7 is shown as option 10, which takes no shape values, so the shape table 1461 is
  // disabled.
  t.profile = 7;
  t.wave_on = true;
  t.wave[0] = 1.5f;
  t.geom_on = true;
  t.geometry = 2;
  t.uvw_rows = 1;
  t.uvw[0][2] = 0.25f;
  std::string text, why;
  ASSERT_TRUE(sh::Resolution_Template_Text(t, text, why));
  write(work / "cw.irf", text);
  // Has no kind in its title, so loading it after the first file changes the title but leaves the
  // page at 310.
  write(work / "plain.irf", "No kind here\nWAVE 1 2 3\n");
  play(R"(
expect-state 310 1470 disabled
set-text 305 1460 "cw"
press 305 1459
expect-text 305 1463 "Neutron CW ireso    1"
expect-tab 305 1131 310
expect-check 310 1467 on
expect-option 310 1470 10
expect-state 310 1461 disabled
expect-check 310 1466 on
expect-cell 310 1469 1 1 "1.500000"
expect-option 310 1499 2
expect-state 310 1500 disabled
expect-check 310 1484 on
expect-check 310 1494 off
expect-state 310 1497 disabled
set-text 305 1460 "plain"
press 305 1459
expect-text 305 1463 "No kind here"
expect-tab 305 1131 310
)");
}

TEST_F(IrfDialog, EnablingRules) {
  // With 5 points, two to a table row, rows 1 and 2 are full and row 3 holds the fifth in columns
  // 2 to 4. Its right half, from column 5, and the rows below are therefore read-only. Zero is
  // refused as a kind, Save and load both refuse an empty name, and choosing a file drops its .irf
  // ending.
  play(R"(
check 310 1467 on
choose-option 310 1470 10
expect-state 310 1461 disabled
choose-option 310 1470 7
expect-state 310 1461 enabled
check 310 1496 on
choose-option 310 1499 1
expect-state 310 1500 disabled
choose-option 310 1499 4
expect-state 310 1500 enabled
check 310 1496 off
expect-state 310 1499 disabled
expect-state 310 1500 disabled
set-int 305 1488 0
expect-box "Error Message" "Zero value is not permitted"
answer-box ok
set-int 305 1488 4
expect-tab 305 1131 308
set-int 308 1493 5
expect-state 308 1489 8 2 enabled
expect-state 308 1489 4 3 enabled
expect-state 308 1489 5 3 readonly
expect-state 308 1489 1 4 readonly
expect-state 308 1489 1 30 readonly
press 305 1458
expect-box "Error Message" "You need introduce the name of the IRF file"
answer-box ok
press 305 1459
expect-box "Error Message" "You need introduce the name of the IRF file"
answer-box ok
press 305 1105
answer-file "dir/inst.irf"
expect-text 305 1460 "dir/inst"
)");
}

TEST_F(IrfDialog, SaveCollectsTheTickedBlocks) {
  // Kind 1: UVW with row 2 begun writes two rows, with row 2 empty one.
  play(R"(
set-text 305 1460 "two"
set-text 305 1463 "Two rows"
set-int 305 1488 1
check 310 1484 on
set-cell 310 1485 1 1 "0.1"
set-cell 310 1485 1 2 "0.2"
set-cell 310 1485 6 2 "0.7"
check 310 1467 on
choose-option 310 1470 7
set-cell 310 1461 1 1 "0.5"
press 305 1458
set-text 305 1460 "one"
set-cell 310 1485 1 2 ""
press 305 1458
)");
  // The saved title ends with the kind, which the script did not type.
  IRF_Template two = saved("two", 1);
  EXPECT_EQ(two.title, "Two rows ireso    1");
  EXPECT_EQ(two.uvw_rows, 2);
  // Script cells are column then row, both from 1, while the array is row then column from 0: cell
  // 1 2 is uvw[1][0].
  EXPECT_FLOAT_EQ(two.uvw[1][0], 0.2f);
  EXPECT_FLOAT_EQ(two.uvw[1][5], 0.0f);  // after the first empty cell of the row
  // Option 7 is stored as profile 5, so the list position can't be compared with the file's number
  // directly.
  EXPECT_EQ(two.profile, 5);
  EXPECT_FLOAT_EQ(two.shape[0], 0.5f);
  // Its box was not ticked in the script, so the block is left out.
  EXPECT_FALSE(two.wave_on);
  // Column 6 of row 2 still holds 0.7, but with the first cell cleared the row counts as empty.
  EXPECT_EQ(saved("one", 1).uvw_rows, 1);

  // Kinds 5 and 6: both D2TOF cells, or the first; incompatible kinds refuse.
  play(R"(
set-text 305 1460 "tof"
set-int 305 1488 5
expect-tab 305 1131 309
check 309 1472 on
set-cell 309 1480 1 1 "7000"
set-cell 309 1480 2 1 "-2.5"
press 305 1458
set-text 305 1460 "tof6"
set-int 305 1488 6
press 305 1458
check 309 1501 on
choose-option 309 1465 3
set-text 305 1460 "bad"
press 305 1458
expect-box "Error Message" "JOBT and IRESO are incompatibles!"
answer-box ok
)");
  const IRF_Template t5 = saved("tof", 5);
  EXPECT_FLOAT_EQ(t5.d2tof[0], 7000.0f);
  EXPECT_FLOAT_EQ(t5.d2tof[1], -2.5f);
  // The line break straight after the first value shows that kind 6 left out the -2.5 still
  // standing in the second cell.
  EXPECT_NE(read(work / "tof6.irf").find("D2TOF     7000.00000\n"), std::string::npos);
  // The refusal must come before anything is written, so no file may exist.
  EXPECT_FALSE(fs::exists(work / "bad.irf"));

  // Kind 4: the table's points two a row.
  play(R"(
set-text 305 1460 "table"
set-int 305 1488 4
set-int 308 1493 3
set-cell 308 1489 2 1 "10"
set-cell 308 1489 3 1 "0.1"
set-cell 308 1489 6 1 "20"
set-cell 308 1489 2 2 "30"
set-cell 308 1489 4 2 "0.03"
press 305 1458
set-text 305 1460 "table"
press 305 1459
expect-cell 308 1489 5 1 " 2"
expect-cell 308 1489 2 2 "30.0000"
)");
  const IRF_Template t4 = saved("table", 4);
  EXPECT_EQ(t4.points, 3);
  // Columns 2 to 4 hold a row's first point and 6 to 8 its second. Row 1 column 6 is thus point 2,
  // table[1][0], and row 2 column 4 is the third value of point 3, table[2][2]. Columns 1 and 5
  // carry the point numbers, hence " 2" after loading.
  EXPECT_FLOAT_EQ(t4.table[0][1], 0.1f);
  EXPECT_FLOAT_EQ(t4.table[1][0], 20.0f);
  EXPECT_FLOAT_EQ(t4.table[2][0], 30.0f);
  EXPECT_FLOAT_EQ(t4.table[2][2], 0.03f);
}

// Save over an .irf file the dialog did not load (another instrument's):
// the question names it; No keeps it, Yes replaces it. A file the dialog
// loaded, or has just written, is saved again without a question.
TEST_F(IrfDialog, SaveAsksBeforeItReplacesAnotherFile) {
  const std::string other = "Another instrument\n! its own lines\n";
  write(work / "other.irf", other);
  const std::string question = "expect-box \"Template Files for Quorvane\" \"other.irf already exists. Do you want to "
                               "replace it?\"\n";
  play("set-text 305 1460 \"other\"\nset-text 305 1463 \"Mine\"\nset-int 305 1488 1\npress 305 1458\n" + question +
       "answer-box no\n");
  // Compares the whole text, since a rewrite that kept the title could still lose the file's own
  // lines.
  EXPECT_EQ(read(work / "other.irf"), other);
  // The dialog is opened anew, so the question comes again. After yes, the second Save in the same
  // session has no question step.
  play("set-text 305 1460 \"other\"\nset-text 305 1463 \"Mine\"\nset-int 305 1488 1\npress 305 1458\n" + question +
       "answer-box yes\nset-text 305 1463 \"Mine again\"\npress 305 1458\n");
  EXPECT_EQ(saved("other", 1).title, "Mine again ireso    1");
  fs::copy_file(work / "other.irf", work / "third.irf");
  // The copy was not written by the dialog under this name, so loading it is what lets Save go
  // ahead without asking.
  play("set-text 305 1460 \"third\"\npress 305 1459\nset-text 305 1463 \"Loaded and saved\"\npress 305 1458\n");
  EXPECT_EQ(saved("third", 1).title, "Loaded and saved ireso    1");
}
