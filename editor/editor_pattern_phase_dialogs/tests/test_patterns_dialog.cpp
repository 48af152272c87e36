// The Patterns dialog with its background-mode and excluded-regions
// dialogs, played by script on a job in memory.
#include "editor/editor_pattern_phase_dialogs/tests/dialog_fixture.h"

using namespace dialog_test;

using Patterns = Dialogs;

// The fixture leaves NPATT at 0, so the dialog opens on an empty job. Add (1138) makes pattern 1
// with weight 1, and the step buttons 1137 and 1140 stay grey because there is no neighbour to go
// to.
TEST_F(Patterns, NoPatternThenAdd) {
  play(dlg::Edit_Patterns, R"(
expect-text 107 1035 "Pattern: 0/0"
expect-state 107 1136 disabled
expect-state 107 1139 disabled
expect-state 107 1141 disabled
expect-state 107 1022 disabled
expect-state 107 1132 disabled
expect-state 107 1138 enabled
press 107 1138
expect-text 107 1035 "Pattern: 1/1"
expect-text 107 1132 "1.0000"
expect-state 107 1022 enabled
expect-state 107 1129 enabled
expect-state 107 1132 enabled
expect-state 107 1137 disabled
expect-state 107 1140 disabled
press 107 1
)");
  EXPECT_EQ(em::Run_Dimensions.NPATT, 1);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.W_PAT(1), 1.0f);
}

// The fixture helper gives pattern 1 the weight 0.1. With its cell greyed, OK must keep that value
// and not replace it by the default 1.
TEST_F(Patterns, SinglePatternLayoutAndItsWeight) {
  patterns(1);
  em::Job_Controls.Single_Pattern_Layout = true;
  play(dlg::Edit_Patterns, "expect-state 107 1132 disabled\nexpect-state 107 1140 disabled\npress 107 1\n");
  EXPECT_TRUE(em::Job_Controls.Single_Pattern_Layout);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.W_PAT(1), 0.1f);
  // A second pattern: OK leaves the single-pattern layout, and the weight
  // typed for pattern 2 is stored on OK.
  play(dlg::Edit_Patterns, R"(
press 107 1138
expect-text 107 1035 "Pattern: 2/2"
set-real 107 1132 0.25
press 107 1
)");
  EXPECT_FALSE(em::Job_Controls.Single_Pattern_Layout);
  EXPECT_EQ(em::Run_Dimensions.NPATT, 2);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.W_PAT(2), 0.25f);
}

// Button 1140 steps to pattern 2 and 1139 deletes it, so the former pattern 3 moves down and shows
// its weight 0.3. Add and Delete work on the model directly: NPATT goes 3, 2, 3 and stays there
// although the dialog ends with Cancel.
TEST_F(Patterns, DeletingTheMiddlePatternAndAddingAFreshOne) {
  patterns(3);
  play(dlg::Edit_Patterns, R"(
press 107 1140
expect-text 107 1035 "Pattern: 2/3"
press 107 1139
expect-text 107 1035 "Pattern: 2/2"
expect-text 107 1132 "0.3000"
expect-state 107 1140 disabled
expect-state 107 1136 enabled
press 107 1138
expect-text 107 1035 "Pattern: 3/3"
press 107 2
)");
  const auto& pt = em::Pattern_Tables;
  EXPECT_EQ(em::Run_Dimensions.NPATT, 3);
  // Weight 0.3 and Nex 3 are the marks the helper gave to pattern 3, which proves that the whole
  // slot moved and not just the weight.
  EXPECT_FLOAT_EQ(pt.W_PAT(2), 0.3f);
  EXPECT_EQ(pt.Nex(2), 3);
  // Slot 3 kept the data of the pattern that moved down; Add gives it the
  // defaults of a fresh slot instead.
  EXPECT_EQ(pt.Nex(3), 0);
  EXPECT_FLOAT_EQ(pt.Global_Param_Code(1, 3), 0.0f);
  EXPECT_FLOAT_EQ(pt.W_PAT(3), 1.0f);
  EXPECT_EQ(pt.Job(3), 2);
}

// Two limits of the count: deleting the last remaining pattern leaves 0/0 with just Add usable,
// and Add on a job of seven does nothing.
TEST_F(Patterns, DeletingTheOnlyPatternAndAddingAnEighth) {
  patterns(1);
  play(dlg::Edit_Patterns, R"(
press 107 1139
expect-text 107 1035 "Pattern: 0/0"
expect-state 107 1139 disabled
expect-state 107 1022 disabled
expect-state 107 1133 disabled
expect-state 107 1132 disabled
expect-state 107 1138 enabled
press 107 1
)");
  EXPECT_EQ(em::Run_Dimensions.NPATT, 0);
  patterns(7);
  play(dlg::Edit_Patterns, "press 107 1141\npress 107 1138\nexpect-text 107 1035 \"Pattern: 7/7\"\npress 107 1\n");
  EXPECT_EQ(em::Run_Dimensions.NPATT, 7);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.W_PAT(7), 0.7f);
}

// Button 1134 is checked as well, so that greying both buttons would fail.
TEST_F(Patterns, CryGreysTheBackgroundButton) {
  patterns(1);
  em::Job_Controls.Cry = 1;
  play(dlg::Edit_Patterns, "expect-state 107 1133 disabled\nexpect-state 107 1134 enabled\npress 107 2\n");
}

// Each row opens the dialog on nba, expects one radio to be on, picks another or the same, and
// presses OK. Keeping the radio keeps the number (7 stays 7, -12 stays -12), while arriving from
// another mode stores a default: 0 to 1173 gives 10, and -3 to 1175 gives -10.
TEST_F(Patterns, BackgroundModes) {
  const struct {
    int nba;
    int shown;  // radio selected on opening
    int chosen;
    int stored;
  } cases[] = {
      {7, 1173, 1173, 7},      {0, 1171, 1173, 10},   {-12, 1175, 1175, -12}, {0, 1171, 1175, -10},
      {-3, 1176, 1175, -10},   {2, 1173, 1177, -1},   {-5, 1175, 1172, 1},    {1, 1172, 1181, -4},
  };
  for (const auto& c : cases) {
    patterns(1);
    em::Pattern_Tables.Nba(1) = c.nba;
    // The sign table has to agree with Nba before the dialog opens, and OK must keep the two in
    // step; 0 counts as positive here.
    em::Pattern_Tables.Nba_Sign(1) = c.nba < 0 ? -1 : 1;
    play([] { dlg::Edit_Background_Mode(1); },
         "expect-check 118 " + std::to_string(c.shown) + " on\nselect-radio 118 " + std::to_string(c.chosen) +
             "\npress 118 1\n");
    EXPECT_EQ(em::Pattern_Tables.Nba(1), c.stored) << c.nba << " -> " << c.chosen;
    EXPECT_EQ(em::Pattern_Tables.Nba_Sign(1), c.stored < 0 ? -1 : 1) << c.nba << " -> " << c.chosen;
  }
}

// Nba -2 opens with the window cell 1112 enabled and the file cell 1178 grey; radio 1172 swaps
// them. Browse completes a name without an extension, so "/data/run7" becomes "/data/run7.bac".
// Going back to radio 1174 before OK stores -2 again, together with the new window and Bkpos.
TEST_F(Patterns, FourierFilterAndBackgroundFile) {
  patterns(1);
  em::Pattern_Tables.Nba(1) = -2;
  em::Pattern_Tables.Fourier_Filtering_Window(1) = 120.5f;
  play([] { dlg::Edit_Background_Mode(1); }, R"(
expect-state 118 1112 enabled
expect-text 118 1112 "120.50"
expect-state 118 1178 disabled
select-radio 118 1172
expect-state 118 1112 disabled
expect-state 118 1178 enabled
press 118 1105
answer-file "/data/run7"
expect-text 118 1178 "/data/run7.bac"
select-radio 118 1174
set-real 118 1112 300.5
set-real 118 1180 35.25
press 118 1
)");
  EXPECT_EQ(em::Pattern_Tables.Nba(1), -2);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Fourier_Filtering_Window(1), 300.5f);
  EXPECT_FLOAT_EQ(em::Pattern_Tables.Bkpos(1), 35.25f);
  // Cancel stores nothing.
  play([] { dlg::Edit_Background_Mode(1); }, "select-radio 118 1171\npress 118 2\n");
  EXPECT_EQ(em::Pattern_Tables.Nba(1), -2);
}

// Raising the count to 3 adds a row with empty cells. OK refuses twice, first for the empty row
// and then for the "x", and the dialog stays open each time. Script cells are given as column,
// then row: cell 1 3 ends up in LowT(3, 1) and cell 2 3 in HighT(3, 1).
TEST_F(Patterns, ExcludedRegions) {
  patterns(1);
  auto& pt = em::Pattern_Tables;
  pt.Nex(1) = 2;
  pt.LowT(1, 1) = 0.0f;
  pt.HighT(1, 1) = 5.0f;
  pt.LowT(2, 1) = 150.0f;
  pt.HighT(2, 1) = 180.0f;
  play([] { dlg::Edit_Excluded_Regions(1); }, R"(
expect-rows 119 1182 2
expect-cell 119 1182 2 2 "180.00"
set-int 119 1181 3
expect-rows 119 1182 3
press 119 1
expect-box "Error Message" "Cells are undefined. Please check it!"
answer-box ok
set-cell 119 1182 1 3 "60"
set-cell 119 1182 2 3 "x"
press 119 1
expect-box "Error Message" "Cells are undefined. Please check it!"
answer-box ok
set-cell 119 1182 2 3 "62.5"
press 119 1
)");
  EXPECT_EQ(pt.Nex(1), 3);
  EXPECT_FLOAT_EQ(pt.LowT(3, 1), 60.0f);
  EXPECT_FLOAT_EQ(pt.HighT(3, 1), 62.5f);
  // A row that was not edited must come through the refused attempts unchanged.
  EXPECT_FLOAT_EQ(pt.HighT(2, 1), 180.0f);
}
