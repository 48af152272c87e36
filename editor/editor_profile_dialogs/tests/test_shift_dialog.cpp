// The coefficient-grid layouts of a Laue class and the HKL Shift
// Parameters dialog by script, checked in the model.
#include <string>

#include "editor/editor_profile_dialogs/tests/dialog_fixture.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"

using namespace dialog_test;
namespace gk = qv::guikit;

namespace {

// The string starts empty, so a column whose header is not filled in compares as "" and not as a
// blank title.
std::string header(int grid, int column) {
  std::string s;
  gk::grid_column_header(grid, column, s);
  return s;
}
// A count that is not filled in stays 0, which none of the layouts expects.
int columns(int grid) {
  int n = 0;
  gk::grid_columns(grid, n);
  return n;
}
// Looks at row 1 only; the tests take it as the state of the whole column.
gk::Field_State cell_state(int grid, int column) {
  gk::Field_State s = gk::Field_State::Enabled;
  gk::grid_cell_state(grid, column, 1, s);
  return s;
}
int option(int field) {
  int i = 0;
  gk::field_get_option(field, i);
  return i;
}

}  // namespace

class Layouts : public Dialogs {};

// Column counts, names and spare pairs of the three layouts; a relabel
// keeps the cells and reopens the columns a cubic class had closed.
TEST_F(Layouts, ShiftStrainAndSizeGrids) {
  // The grid must have columns before a cell can be filled. The 0.25 put in column 1 is the
  // witness read back after the whole series of relabels.
  gk::dialog_load(199);
  gk::dialog_select(261);
  gk::grid_set_columns(1412, 12);
  gk::grid_put_real(1412, 1, 1, 0.25);
  struct Case {
    int code, columns;
    const char* first;
    const char* last;
  };
  // Columns come in pairs with the term's name over the odd one, so the last name stands at
  // columns - 1. For code 101, 42 columns make 21 terms and "D4_031" is expected in column 41.
  for (const Case c : {Case{101, 42, "D2_200", "D4_031"}, {105, 12, "D2_200", "D4_202"}, {104, 12, "D2_200", "D4_202"},
                       {107, 12, "D2_200", "D4_211"}, {110, 10, "D2_200", "D4_112"}, {-102, 26, "D2_200", "D4_130"}}) {
    pd::Label_Shift_Terms(c.code);
    EXPECT_EQ(columns(1412), c.columns) << c.code;
    EXPECT_EQ(header(1412, 1), c.first) << c.code;
    EXPECT_EQ(header(1412, c.columns - 1), c.last) << c.code;
  }
  // Three terms are named here, in columns 1, 3 and 5, but the grid keeps eight columns. The
  // fourth pair must have a blank header and refuse input.
  pd::Label_Shift_Terms(114);
  EXPECT_EQ(columns(1412), 8);
  EXPECT_EQ(header(1412, 5), "D4_220");
  EXPECT_EQ(header(1412, 7), " ");
  EXPECT_EQ(cell_state(1412, 7), gk::Field_State::Read_Only);
  EXPECT_EQ(cell_state(1412, 8), gk::Field_State::Read_Only);
  // Code 103 needs column 7 for a real term, so the closing done for code 114 has to be undone.
  pd::Label_Shift_Terms(103);
  EXPECT_EQ(cell_state(1412, 7), gk::Field_State::Enabled);
  // Codes without a class change nothing.
  pd::Label_Shift_Terms(1);
  // The 18 columns are still those of code 103, nine terms of two columns, and the cell filled at
  // the start still holds 0.25.
  pd::Label_Shift_Terms(115);
  EXPECT_EQ(columns(1412), 18);
  double v = 0;
  EXPECT_TRUE(gk::grid_get_real(1412, 1, 1, v));
  EXPECT_EQ(v, 0.25);
  gk::dialog_unload();

  gk::dialog_load(198);
  gk::dialog_select(269);
  // Each triple is the code, the expected column count and the expected item of option field 1392.
  // The item is not the code itself: 1 gives 1, -2 gives 3, and 3 gives 4.
  for (auto [code, cols, item] : {std::tuple{1, 30, 1}, {-2, 18, 3}, {3, 12, 4}, {7, 8, 8}, {12, 8, 13}}) {
    pd::Label_Strain_Terms(code);
    EXPECT_EQ(columns(1402), cols) << code;
    EXPECT_EQ(option(1392), item) << code;
  }
  // The grid is still labelled for code 12, the last of the loop: three terms in columns 1, 3 and
  // 5, then one spare pair.
  EXPECT_EQ(header(1402, 5), "S_112");
  EXPECT_EQ(header(1402, 7), " ");
  EXPECT_EQ(cell_state(1402, 7), gk::Field_State::Read_Only);
  // Code 14 has two terms in the same eight columns, so two pairs are spare and columns 5 to 8 are
  // closed.
  pd::Label_Strain_Terms(14);
  EXPECT_EQ(header(1402, 3), "S_220");
  EXPECT_EQ(header(1402, 5), " ");
  for (int c = 5; c <= 8; ++c) EXPECT_EQ(cell_state(1402, c), gk::Field_State::Read_Only) << c;
  // None of these three codes may move the option, which stays at item 15 as code 14 left it.
  pd::Label_Strain_Terms(0);
  pd::Label_Strain_Terms(-1);
  pd::Label_Strain_Terms(15);
  EXPECT_EQ(option(1392), 15);
  gk::dialog_select(280);
  // Here n is the number of harmonic terms, so code 21 with 8 terms needs 16 columns. Code 22
  // comes last because the two header checks below look at its layout.
  for (auto [code, item, n] : {std::tuple{17, 4, 5}, {19, 7, 6}, {21, 10, 8}, {15, 2, 9}, {22, 1, 6}}) {
    pd::Label_Size_Harmonics(code);
    EXPECT_EQ(option(1393), item) << code;
    EXPECT_EQ(columns(1391), 2 * n) << code;
  }
  EXPECT_EQ(header(1391, 5), "Y21+");
  EXPECT_EQ(header(1391, 1), "Y00");
  gk::dialog_unload();
}

// Each test starts with the shift block on, three shifts defined and only the second one refined,
// with code 21. That code shows whether the dialog keeps an existing number or replaces it.
class Shifts : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    auto& ph = em::Phase_Tables;
    ph.Sol(1) = 1;
    V(38) = 0.1f;
    V(39) = -0.2f;
    V(40) = 0.3f;
    C(39) = 21.0f;
  }
  void edit(const std::string& script) {
    play([] { pd::Edit_Hkl_Shifts(1, 1); }, script);
  }
};

// OK is pressed three times: refused while the shift cells are empty, refused again while the axis
// vector is empty, then accepted. The even columns hold the refine boxes. Only column 2 is ticked,
// so the first shift gets code 1 while the second loses the 21 from the fixture.
TEST_F(Shifts, SolOffThenTicked) {
  em::Phase_Tables.Sol(1) = 0;
  edit(R"(
expect-state 199 1259 disabled
expect-state 199 1204 disabled
expect-check 199 1386 off
check 199 1386 on
expect-state 199 1259 enabled
expect-state 199 1204 enabled
press 199 1
expect-box "Error Message" "Some cells are undefined"
answer-box ok
set-cell 199 1259 1 1 "0.5"
set-cell 199 1259 3 1 "0.6"
set-cell 199 1259 5 1 "0.7"
check-cell 199 1259 2 1 on
press 199 1
expect-box "Error Message" "Some cells are undefined in axis vector"
answer-box ok
set-cell 130 1260 1 1 "0"
set-cell 130 1260 2 1 "0"
set-cell 130 1260 3 1 "1"
press 199 1
)");
  const auto& ph = em::Phase_Tables;
  EXPECT_EQ(ph.Sol(1), 1);
  EXPECT_EQ(ph.ModS(1), -1);
  EXPECT_FLOAT_EQ(V(38), 0.5f);
  EXPECT_EQ(C(38), 1.0f);
  EXPECT_EQ(C(39), 0.0f);
  EXPECT_EQ(ph.Shift_Axis(3, 1), 1.0f);
}

// The stored axis and the refinement code must come through an OK without edits; only the sign of
// ModS changes.
TEST_F(Shifts, AxisModelOneIsStoredAsMinusOne) {
  auto& ph = em::Phase_Tables;
  ph.ModS(1) = 1;
  ph.Shift_Axis(1, 1) = 0.5f;
  edit("expect-tab 199 1204 130\nexpect-cell 130 1260 1 1 \"0.5000\"\nexpect-cell 199 1259 3 1 \"-0.20000\"\npress 199 1\n");
  EXPECT_EQ(ph.ModS(1), -1);
  EXPECT_EQ(ph.Shift_Axis(1, 1), 0.5f);
  EXPECT_EQ(C(39), 21.0f);
}

// Rows 1, 2 and 4 filled: the empty row 3 ends the rules; one rule alone is
// refused with ModS kept and the row read stored.
TEST_F(Shifts, RulesEndAtTheFirstIncompleteRow) {
  auto& ph = em::Phase_Tables;
  ph.ModS(1) = -2;
  // Fills the five integers of rule 1 with 1 to 5, so the script can expect "3" in column 3 and
  // the model must still hold 4 in the fourth place. Column 6 of the grid is the shift value, kept
  // from V(64) on.
  for (int c = 1; c <= 5; ++c) ph.Shift_Integers(c, 1, 1) = c;
  V(64) = 0.01f;
  V(65) = 0.02f;
  C(65) = 31.0f;
  edit(R"(
expect-tab 199 1204 207
expect-cell 207 1277 3 1 "3"
set-cell 207 1277 1 4 "1"
set-cell 207 1277 2 4 "1"
set-cell 207 1277 3 4 "1"
set-cell 207 1277 4 4 "2"
set-cell 207 1277 5 4 "0"
set-cell 207 1277 6 4 "0.5"
press 199 1
)");
  // V(66) is the slot of a third rule. It stays 0 because neither the empty row 3 nor the 0.5
  // typed in row 4 may reach it, and ModS still stands for two rules.
  EXPECT_EQ(ph.ModS(1), -2);
  EXPECT_EQ(V(66), 0.0f);
  EXPECT_EQ(C(65), 31.0f);
  EXPECT_EQ(ph.Shift_Integers(4, 1, 1), 4);

  // Blanking one integer of row 2 leaves a single complete rule. The 0.75 typed in row 1 is stored
  // before the refusal, so it survives the closing press.
  edit(R"(
set-cell 207 1277 1 2 ""
set-cell 207 1277 6 1 "0.75"
press 199 1
expect-box "Error Message" "Insufficient number of relations"
answer-box ok
press 199 2
)");
  EXPECT_EQ(ph.ModS(1), -2);
  EXPECT_EQ(V(64), 0.75f);
}

// "1 1 2/m": four second-order terms at 64..67 and nine fourth-order ones at
// 70..78; a relabel keeps the values typed.
TEST_F(Shifts, MonoclinicClassAfterARelabel) {
  auto& ph = em::Phase_Tables;
  ph.ModS(1) = 103;
  // Every slot from 64 to 84 starts at -1, so a slot the dialog does not write can be told from
  // one it does. The nine terms of class 103 then go to 64..66 and 70..75: i = 2 lands on 66 and i
  // = 3 on 70.
  for (int k = 64; k <= 84; ++k) V(k) = -1.0f;
  for (int i = 0; i < 9; ++i) V((i < 3 ? 64 : 67) + i) = 0.1f * static_cast<float>(i + 1);
  // Column 17 belongs to the ninth term, 2 * 9 - 1, whose value is 0.9. It must read the same
  // after the class is changed from option 4 to option 3.
  std::string s = "expect-tab 199 1204 261\nexpect-option 261 1284 4\nexpect-cell 261 1412 17 1 \"0.90000\"\n";
  s += "choose-option 261 1284 3\nexpect-cell 261 1412 17 1 \"0.90000\"\n";
  // The new class has 13 terms, so terms 10 to 13 are empty and OK would find undefined cells.
  // Each gets its own column number as value, which is why 25 is expected in the last slot.
  for (int c = 19; c <= 25; c += 2) s += "set-cell 261 1412 " + std::to_string(c) + " 1 \"" + std::to_string(c) + "\"\n";
  s += "check-cell 261 1412 26 1 on\npress 199 1\n";
  edit(s);
  EXPECT_EQ(ph.ModS(1), -102);
  EXPECT_FLOAT_EQ(V(64), 0.1f);
  // The values keep their place in the grid but change slots: the fourth was at 70 under class 103
  // and is now at 67, and the ninth moves from 75 to 74.
  EXPECT_FLOAT_EQ(V(67), 0.4f);  // the fourth term of the grid is D2_110
  EXPECT_FLOAT_EQ(V(70), 0.5f);
  EXPECT_FLOAT_EQ(V(74), 0.9f);
  EXPECT_FLOAT_EQ(V(78), 25.0f);
  EXPECT_EQ(C(78), 1.0f);
  // Slots 68 and 79 lie just behind the two blocks in use, so their -1 shows that neither block
  // was written too far.
  EXPECT_EQ(V(68), -1.0f);
  EXPECT_EQ(V(79), -1.0f);
}

// An undefined term keeps the dialog open with the terms before it stored.
TEST_F(Shifts, UndefinedTermKeepsTheDialogOpen) {
  // Columns 3 and 5 are the second and third terms, held in V(70) and V(71). The 7 is stored
  // before "n/a" stops the reading, so V(71) keeps its 3.
  auto& ph = em::Phase_Tables;
  ph.ModS(1) = 113;
  V(64) = 1.0f;
  V(70) = 2.0f;
  V(71) = 3.0f;
  edit(R"(
set-cell 261 1412 3 1 "7"
set-cell 261 1412 5 1 "n/a"
press 199 1
expect-box "Error Message" "Some Cells are undefined"
answer-box ok
expect-shown 199
press 199 2
)");
  EXPECT_EQ(ph.ModS(1), 113);
  EXPECT_EQ(V(70), 7.0f);
  EXPECT_EQ(V(71), 3.0f);
}

// A code without a class shows no page; Refine All and Fix All restyle the
// shifts only until OK.
TEST_F(Shifts, UnknownModelAndCancelAfterRefineAll) {
  auto& ph = em::Phase_Tables;
  ph.ModS(1) = 117;
  edit("expect-state 199 1204 disabled\nexpect-state 130 1260 disabled\npress 199 1342\npress 199 2\n");
  EXPECT_EQ(C(38), 0.0f);
  EXPECT_EQ(ph.ModS(1), 117);
  // The refused OK has already stored the fixed codes and set ModS to -1 when it finds the axis
  // vector undefined. Both therefore outlast the closing press, unlike the first run, where no OK
  // was given.
  edit("press 199 1343\npress 199 1\nexpect-box \"Error Message\" \"Some cells are undefined in axis vector\"\nanswer-box ok\npress 199 2\n");
  EXPECT_EQ(C(39), 0.0f);
  EXPECT_EQ(ph.ModS(1), -1);
}

// With the shift block on but no model, the pages stay closed until the box
// is cleared and ticked again.
TEST_F(Shifts, NoModelReopensThroughTheBox) {
  // The fixture leaves Sol at 1, so the box starts ticked without a model behind it. Leaving
  // without OK must keep ModS at 0 although a page was opened.
  em::Phase_Tables.ModS(1) = 0;
  edit(R"(
expect-state 199 1204 disabled
expect-state 199 1259 enabled
check 199 1386 off
expect-state 199 1259 disabled
check 199 1386 on
expect-state 199 1204 enabled
expect-state 130 1260 enabled
select-tab 199 1204 207
press 199 2
)");
  EXPECT_EQ(em::Phase_Tables.ModS(1), 0);
}
