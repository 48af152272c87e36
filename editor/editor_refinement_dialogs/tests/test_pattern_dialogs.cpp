// The dialogs of a pattern page by script: micro-absorption, instrumental
// parameters, the background functions and the background points with the
// import of a background file.
#include <cmath>

#include "editor/editor_refinement_dialogs/tests/dialog_fixture.h"

using namespace refinement_test;
namespace fs = std::filesystem;

namespace {
void micro() { rd::Edit_Microabsorption(1); }
void instrument() { rd::Edit_Instrument_Params(1); }
void definition() { rd::Edit_Background_Definition(1); }
void points() { rd::Edit_Background_Points(1); }
// The model keeps the size of Nba and its sign in two tables, so a signed count is split here: -3
// is stored as 3 with sign -1, and 0 gets sign 1. Setting one table alone would leave the sign of
// an earlier case in force.
void set_nba(int nba) {
  em::Pattern_Tables.Nba(1) = std::abs(nba);
  em::Pattern_Tables.Nba_Sign(1) = nba < 0 ? -1 : 1;
}
// Puts size and sign together again for the checks. Any stored sign other than -1 counts as
// positive.
int nba() { return em::Pattern_Tables.Nba(1) * (em::Pattern_Tables.Nba_Sign(1) == -1 ? -1 : 1); }
}  // namespace

// ---- Micro-absorption -------------------------------------------------------

TEST_F(Dialogs, MicroabsorptionOffStaysOffAndKeepsTheValues) {
  // With the flag off the grid opens blank, so ticking the box shows an empty cell and not the
  // stored 0.25. The flag is cleared again before OK, which must then neither complain about the
  // blank cells nor write them over gv(10).
  em::Pattern_Tables.MORE(1) = 0;
  gv(10) = 0.25f;
  play(R"S(
expect-state 132 1103 disabled
check 132 1344 on
expect-state 132 1103 enabled
expect-cell 132 1103 1 1 ""
check 132 1344 off
press 132 1
)S",
       micro);
  EXPECT_EQ(em::Pattern_Tables.MORE(1), 0);
  EXPECT_EQ(gv(10), 0.25f);
  // An ASSERT because the next line dereferences the pointer; an EXPECT would go on and crash when
  // no view was recorded.
  ASSERT_NE(first_view(132), nullptr);
  EXPECT_EQ(first_view(132)->title, "Micro-absorption parameters: Pattern 1");
}

TEST_F(Dialogs, MicroabsorptionFlagBesideTheBackgroundProfiles) {
  // MORE 2 (background profiles): ticked with three values gives 3; MORE 3
  // cleared gives 2; the values and their boxes are stored.
  em::Pattern_Tables.MORE(1) = 2;
  // Odd columns hold values and even columns their refine boxes, from slot 10 on: column 3 is the
  // value of slot 11 and column 4 its box. That is why ticking column 4 sets gc(11) and leaves
  // gc(10) at 0.
  play(R"S(
check 132 1344 on
set-cell 132 1103 1 1 "0.5"
set-cell 132 1103 3 1 "0.25"
set-cell 132 1103 5 1 "1.5"
check-cell 132 1103 4 1 on
press 132 1
)S",
       micro);
  EXPECT_EQ(em::Pattern_Tables.MORE(1), 3);
  EXPECT_FLOAT_EQ(gv(10), 0.5f);
  EXPECT_FLOAT_EQ(gv(11), 0.25f);
  EXPECT_FLOAT_EQ(gv(12), 1.5f);
  EXPECT_EQ(gc(10), 0.0f);
  EXPECT_EQ(gc(11), 1.0f);
  // Resets the model by hand for a second scenario in the same test. The 0.5 stored above is gone
  // after it, which the expected cell text 0.00000 relies on.
  SetUp();
  em::Pattern_Tables.MORE(1) = 3;
  play("expect-check 132 1344 on\nexpect-cell 132 1103 1 1 \"0.00000\"\ncheck 132 1344 off\npress 132 1\n", micro);
  EXPECT_EQ(em::Pattern_Tables.MORE(1), 2);
}

// Also covers a failed OK: emptying column 3, the value of slot 11, brings the message and leaves
// the dialog open, so the script has to end with Cancel.
TEST_F(Dialogs, MicroabsorptionRefineAllOnlyWhileEnabledAndEmptyCells) {
  em::Pattern_Tables.MORE(1) = 1;
  gv(10) = 0.5f;
  // Disabled: Refine All leaves the boxes; enabled: it ticks them.
  play(R"S(
check 132 1344 off
press 132 1342
expect-cell 132 1103 2 1 "0"
check 132 1344 on
press 132 1342
expect-cell 132 1103 2 1 "1"
set-cell 132 1103 3 1 ""
press 132 1
expect-box "Error Message" "Some fields are undefined"
answer-box ok
expect-shown 132
press 132 2
)S",
       micro);
  EXPECT_EQ(em::Pattern_Tables.MORE(1), 1);
}

// ---- Instrumental parameters ------------------------------------------------

TEST_F(Dialogs, InstrumentLayouts) {
  // Uni chooses the layout, and Npr 10 matters just together with Uni 1: that pair shows the
  // second grid 1416 and doubles the expected height from 70 to 140.
  const struct {
    int uni, npr;
    const char* caption;
    const char* head3;
    const char* head7;
    int height;
    const char* help;
  } cases[] = {
      {0, 5, "2_Theta", "Displacement", "Wavelength", 70, "dialog_refpatinstrum.htm"},
      {1, 9, "T.O.F. (TOF vs D_Spacing -> quadratic)", "Dtt1", "2Theta(\xba)", 70, "dialog_refpatinstrum2.htm"},
      {1, 10, "T.O.F. (TOF vs D_Spacing, epithermal formulation)", "Dtt1-epithermal", "2Theta(\xba)", 140,
       "dialog_refpatinstrum2.htm"},
      {2, 5, "Energy", "Energy Pos.1", "2Theta(\xba)", 70, "dialog_refpatinstrum2.htm"},
  };
  for (const auto& k : cases) {
    // Each case needs a fresh model, since the script of the previous one changed values and
    // codewords.
    SetUp();
    em::Pattern_Tables.Uni(1) = k.uni;
    em::Pattern_Tables.Npr(1) = k.npr;
    em::Pattern_Tables.TwoTheta_Bank(1) = 145.0f;
    // Every slot gets a value of its own, so the text of a cell tells which slot it shows:
    // 4.500000 is slot 9 (0.5 * 9) and 4.000000 is slot 8.
    for (int s = 1; s <= 9; ++s) gv(s) = 0.5f * s;
    gc(2) = 21.0f;
    cc::Note_Codewords_Changed();
    watch_texts = {1345};
    // The Help button is tested through its error box: the message contains the name of the page,
    // which shows the topic picked for this Uni.
    std::string script = "press 131 9\nexpect-box \"Help\" \"The help file " + std::string(k.help) + " was not found.\"\nanswer-box ok\n";
    if (k.uni == 0) {
      script += "expect-cell 131 1415 7 1 \"4.500000\"\ncheck-cell 131 1415 8 1 on\n";
    } else {
      // Outside Uni 0, column 7 shows the bank angle in place of slot 9 and its box is read-only.
      // Refine All still makes that box read 1, so the checks below make sure that gc(9) stays 0
      // after OK.
      script += "expect-state 131 1415 8 1 readonly\nexpect-cell 131 1415 7 1 \"145.0000\"\npress 131 1342\n";
      script += "expect-cell 131 1415 8 1 \"1\"\n";
    }
    // Grid 1416 starts at slot 4: column 1 is slot 4 and column 9 is slot 8. The 9.25 typed in
    // column 1 therefore ends in gv(4), while the other layouts leave it at 0.5 * 4 = 2.
    if (k.npr == 10 && k.uni == 1) script += "expect-cell 131 1416 9 1 \"4.000000\"\nset-cell 131 1416 1 1 \"9.25\"\n";
    // The codeword 21 of slot 2 stays while its box stays ticked; slot 3's
    // box is ticked anew (1) unless Refine All did so; slot 1's cleared.
    script += "check-cell 131 1415 2 1 off\npress 131 1\n";
    play(script, instrument);
    const View* v = first_view(131);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->title, "Instrumental Parameters Refinement: Pattern 1");
    EXPECT_EQ(v->texts.at(1345), k.caption) << k.uni << " " << k.npr;
    EXPECT_EQ(v->height, k.height) << k.uni << " " << k.npr;
    EXPECT_EQ(gc(2), 21.0f) << k.uni;
    EXPECT_EQ(gc(1), 0.0f);
    // Refine All is pressed just in the cases with Uni not 0, so slot 3 gains codeword 1 there and
    // stays fixed here. Slot 9 is refined here because its box was ticked singly.
    if (k.uni == 0) {
      EXPECT_EQ(gc(9), 1.0f);
      EXPECT_EQ(gc(3), 0.0f);
    } else {
      EXPECT_EQ(gc(3), 1.0f);
      EXPECT_EQ(gc(9), 0.0f);  // the bank angle is never refined
      EXPECT_FLOAT_EQ(em::Pattern_Tables.TwoTheta_Bank(1), 145.0f);
    }
    if (k.npr == 10 && k.uni == 1) EXPECT_FLOAT_EQ(gv(4), 9.25f);
    else EXPECT_FLOAT_EQ(gv(4), 2.0f);
  }
}

// Text that is not a number is treated like an empty cell. Column 5 is the value of slot 3, which
// must keep its 0 after the failed OK and the Cancel.
TEST_F(Dialogs, InstrumentCellThatDoesNotRead) {
  em::Pattern_Tables.Uni(1) = 2;
  play(R"S(
set-cell 131 1415 5 1 "x"
press 131 1
expect-box "Error Message" "Some fields are undefined"
answer-box ok
press 131 2
)S",
       instrument);
  EXPECT_EQ(gv(3), 0.0f);
}

// ---- Background functions ---------------------------------------------------

TEST_F(Dialogs, BackgroundDefinitionKinds) {
  // Both the size and the sign of Nba select the kind of background. The flags say which of the
  // two coefficient grids and which control 1197 are enabled for it.
  const struct {
    int nba;
    const char* title;
    bool g1042, g1106, g1197;
    const char* group1203;
    const char* group1202;
    int first_1106;  // coefficient shown first in grid 1106, 0 none
  } cases[] = {
      {0, "6 Coefficients Polynomial Background: Pattern 1", true, false, false, "Background Polynomial", "", 0},
      {1, "Background read from file and transformed by 4 coefficients expression: Pattern 1", true, false, false, "",
       "Debye Polynomial", 0},
      {-1, "Debye-like (12 Coeff.) + Polynomial Function: Pattern 1", true, true, true, "Background Polynomial",
       "Debye Polynomial", 13},
      {-3, "12 Coefficients Polynomial Background: Pattern 1", false, true, true, "", "Background Polynomial", 1},
      {-4, "12 Coefficients Fourier-Cosine series background: Pattern 1", false, true, true, "", "Background Polynomial",
       1},
  };
  for (const auto& k : cases) {
    SetUp();
    set_nba(k.nba);
    // Coefficient c lies in slot 13 + c and holds the value c, so a cell names its own
    // coefficient: 13.000 in the first cell of grid 1106 means that the grid starts at coefficient
    // 13, slot 26.
    for (int c = 1; c <= 24; ++c) gv(13 + c) = static_cast<float>(c);
    watch_texts = {1203, 1202};
    std::string st = [](bool on) { return std::string(on ? "enabled" : "disabled"); }(k.g1042);
    std::string script = "expect-state 128 1042 " + st + "\n";
    script += std::string("expect-state 128 1106 ") + (k.g1106 ? "enabled" : "disabled") + "\n";
    script += std::string("expect-state 128 1197 ") + (k.g1197 ? "enabled" : "disabled") + "\n";
    // Four coefficients are used with Nba 1, so the columns of the fifth and sixth are locked:
    // column 9 is the value of coefficient 5 and column 12 the box of coefficient 6.
    if (k.nba == 1) script += "expect-state 128 1042 9 1 readonly\nexpect-state 128 1042 12 1 readonly\n";
    if (k.first_1106 != 0)
      script += "expect-cell 128 1106 1 1 \"" + std::string(k.first_1106 == 13 ? "13.000" : "1.0000") + "\"\n";
    // Every coefficient shown is written back with the value typed.
    if (k.g1042) script += "set-cell 128 1042 1 1 \"100\"\n";
    else script += "set-cell 128 1106 1 1 \"100\"\n";
    script += "press 128 1\n";
    play(script, definition);
    const View* v = first_view(128);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->title, k.title);
    EXPECT_EQ(v->texts.at(1203), k.group1203) << k.nba;
    EXPECT_EQ(v->texts.at(1202), k.group1202) << k.nba;
    // Whichever grid was typed into, its first cell is coefficient 1, so one check on slot 14
    // serves all the cases.
    EXPECT_FLOAT_EQ(gv(14), 100.0f) << k.nba;
    // Coefficients 7 to 12 are not shown with Nba -1 and keep their values.
    EXPECT_FLOAT_EQ(gv(13 + 7), 7.0f);
    EXPECT_EQ(nba(), k.nba);
  }
}

// A box that stays ticked keeps its codeword: Refine All must not turn 41 into a plain 1. Column 4
// is the box of coefficient 2, slot 15.
TEST_F(Dialogs, BackgroundDefinitionCodewordsAndRefineAll) {
  set_nba(0);
  gv(14) = 260.0f;
  gc(14) = 41.0f;
  gc(15) = 51.0f;
  cc::Note_Codewords_Changed();
  // Typing then Refine All shows the stored value again; 41 stays ticked,
  // 51's box cleared gives 0.
  play(R"S(
set-cell 128 1042 1 1 "999"
press 128 1342
expect-cell 128 1042 1 1 "260.00"
check-cell 128 1042 4 1 off
press 128 1
)S",
       definition);
  EXPECT_EQ(gc(14), 41.0f);
  EXPECT_EQ(gc(15), 0.0f);
  EXPECT_EQ(gv(14), 260.0f);
}

// ---- Background points ------------------------------------------------------

class Points : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    // The directory is named after the running test, so tests do not delete each other's files;
    // removing it first clears what an earlier run left.
    dir = fs::current_path() / ("scratch_points_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Fills positions and heights but not the count, so call set_nba with the same n. Heights share
  // the slots of the background coefficients: point 1 is position 10 with height 101 in slot 14.
  void stored(int n) {
    for (int i = 1; i <= n; ++i) {
      em::Pattern_Tables.Bck_Pos(i, 1) = 10.0f * i;
      gv(13 + i) = 100.0f + i;
    }
  }
  fs::path dir;
};

// A positive Nba opens as linear interpolation. Column 3 is the refine box of a height, and row 3
// belongs to slot 16.
TEST_F(Points, LinearKeepsTheCodewordsOfItsHeights) {
  set_nba(8);
  stored(8);
  gc(14) = 41.0f;  // tied to parameter 4
  gc(15) = 1.0f;
  cc::Note_Codewords_Changed();
  watch_grids = {1201};
  play(R"S(
expect-rows 127 1201 8
expect-check 127 1198 on
expect-cell 127 1201 3 1 "1"
expect-cell 127 1201 3 3 "0"
check-cell 127 1201 3 3 on
press 127 1
)S",
       points);
  const View* v = first_view(127);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->title, "Linear interpolation between a set of Background Points: Pattern 1");
  EXPECT_EQ(v->labels.at(1201)[7], "  8");
  EXPECT_EQ(nba(), 8);
  EXPECT_EQ(gc(14), 41.0f);
  EXPECT_EQ(gc(15), 1.0f);
  EXPECT_EQ(gc(16), 1.0f);  // a new tick
  EXPECT_EQ(gc(17), 0.0f);
}

// A negative Nba means splines through that many points. The boxes are locked here, and OK must
// still leave codeword 31 alone.
TEST_F(Points, CubicSplines) {
  set_nba(-10);
  stored(10);
  gc(14) = 31.0f;
  play(R"S(
expect-check 127 1199 on
expect-state 127 1201 3 1 readonly
expect-state 127 1342 disabled
expect-state 127 1343 disabled
press 127 1
)S",
       points);
  EXPECT_EQ(first_view(127)->title, "Interpolation by Cubic splines between a set of Background Points: Pattern 1");
  EXPECT_EQ(nba(), -10);
  EXPECT_EQ(gc(14), 31.0f);
}

// The minimum of 5 binds splines only. After the switch back to lines, the three points fail just
// because of the emptied cell; row 1 was read before it, and Cancel does not take its 77 back.
TEST_F(Points, TooFewPointsForSplinesOrLines) {
  set_nba(3);
  stored(3);
  gv(14) = 5.0f;
  play(R"S(
select-radio 127 1199
expect-box "Error Message" "You need 5 points as minimum"
answer-box ok
set-cell 127 1201 2 1 "77"
press 127 1
expect-box "Error Message" "You need 5 points as minimum"
answer-box ok
select-radio 127 1198
set-cell 127 1201 2 2 ""
press 127 1
expect-box "Error Message" "Some fields are undefined"
answer-box ok
press 127 2
)S",
       points);
  EXPECT_EQ(nba(), 3);
  // The refused OK wrote nothing; the failed one stored what it read.
  EXPECT_FLOAT_EQ(gv(14), 77.0f);
}

TEST_F(Points, ImportFillsTheGridAndTheModelChangesAtOk) {
  set_nba(3);
  stored(3);
  // Lines with two or three numbers count as points, the third number being the codeword.
  // Comments, blank lines and lines with one or four numbers are skipped, which leaves 4 points.
  write_file(dir / "plot.bgr",
             "! Position      Background_value\n"
             "     12.0000      210.5000\n"
             "\n"
             "        14.5     220.25\n"
             "  1 2 3 4\n"
             "! 17.0 1.0\n"
             "  16.0  230.0  21.0\n"
             "  18.0  240.0\n"
             "  19\n");
  const std::string file = (dir / "plot.bgr").string();
  // Cancel after the import: nothing changed.
  play("press 127 1506\nanswer-file \"" + file + "\"\nexpect-rows 127 1201 4\nexpect-text 127 1200 \"4\"\npress 127 2\n",
       points);
  EXPECT_EQ(nba(), 3);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Bck_Pos(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(gv(14), 101.0f);
  // OK after the import.
  play("press 127 1506\nanswer-file \"" + file + "\"\nexpect-cell 127 1201 1 2 \"14.500\"\npress 127 1\n", points);
  EXPECT_EQ(nba(), 4);
  const float pos[] = {12.0f, 14.5f, 16.0f, 18.0f}, hgt[] = {210.5f, 220.25f, 230.0f, 240.0f},
              cod[] = {0, 0, 21.0f, 0};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FLOAT_EQ(em::Pattern_Tables.Bck_Pos(i, 1), pos[i - 1]) << i;
    EXPECT_FLOAT_EQ(gv(13 + i), hgt[i - 1]) << i;
    EXPECT_EQ(gc(13 + i), cod[i - 1]) << i;
  }
}

// A refused file leaves the grid with its 3 rows, so the final OK stores the old points again.
TEST_F(Points, FilesThatGiveNoUsablePointsAreRefused) {
  set_nba(3);
  stored(3);
  std::string text = "! Position      Background_value\n";
  for (int i = 1; i <= 278; ++i) text += std::to_string(10 + i) + ".0 " + std::to_string(100 + i) + ".0\n";
  write_file(dir / "big.bgr", text);
  const std::string file = (dir / "big.bgr").string();
  write_file(dir / "empty.bgr", "! Position      Background_value\n\n");
  const std::string empty = (dir / "empty.bgr").string();
  play("press 127 1506\nanswer-file \"" + file + "\"\nexpect-box \"Error Message\" \"The background file " + file +
           " holds more than 277 points (the 278th is on line 279): nothing is imported\"\nanswer-box ok\n"
           "expect-rows 127 1201 3\n"
           "press 127 1506\nanswer-file \"" + empty + "\"\nexpect-box \"Error Message\" \"The background file " + empty +
           " holds no background points: nothing is imported\"\nanswer-box ok\n"
           "press 127 1506\nanswer-file \"" + (dir / "none.bgr").string() + "\"\nexpect-box \"Error Message\"\nanswer-box ok\n"
           "expect-rows 127 1201 3\npress 127 1\n",
       points);
  EXPECT_EQ(nba(), 3);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Bck_Pos(1, 1), 10.0f);
}
