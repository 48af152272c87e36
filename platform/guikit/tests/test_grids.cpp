/*
 * Checks grids inside a loaded dialog: writing and reading cells, refused calls, row and column
 * changes, cell states, and edits made by a scripted user. Cells are addressed by column and then
 * row, both counted from 1. Direct calls act at once, while scripted steps are played as
 * next_message() runs and can come back as Field_Changed messages. Each test builds its own
 * Harness and loads dialog 940 before touching a grid. The error state is shared between calls, so
 * it is cleared before a call whose error is examined.
 */
#include "platform/guikit/grids.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"

using namespace qv;

const guikit::Resource_Set& control_resources();

using namespace guikit;
using namespace guikit_session;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;

namespace {

// Kept at namespace scope so that the lambdas in the case tables can use it without a capture.
constexpr int atoms = 1353;  // text, option, real "(f10.5)", check, integer 0..12, spinner 0..500

// The text starts as "?", so a read that stores nothing can't be mistaken for an empty cell.
std::string cell(int column, int row, int grid = atoms) {
  std::string t = "?";
  grid_get_text(grid, column, row, t);
  return t;
}

}  // namespace

TEST(Grids, EveryCellKindShowsAndReadsBack) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(940));
  int rows = 0, columns = 0;
  ASSERT_TRUE(grid_rows(atoms, rows));
  ASSERT_TRUE(grid_columns(atoms, columns));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(columns, 6);
  std::string header;
  ASSERT_TRUE(grid_column_header(atoms, 3, header));
  EXPECT_EQ(header, "x");

  ASSERT_TRUE(grid_put_text(atoms, 1, 1, "Oxygen12"));  // cut at the column's six characters
  // Options are chosen by their number in the list, counted from 1, and the cell's text is the
  // option's name.
  ASSERT_TRUE(grid_put_option(atoms, 2, 1, 2));
  ASSERT_TRUE(grid_put_real(atoms, 3, 1, 0.123456));
  // A format given with the value applies to that cell alone: row 2 shows 0.123, while row 1 keeps
  // the column's five decimals and shows 0.12346.
  ASSERT_TRUE(grid_put_real(atoms, 3, 2, 0.123456, "(f12.3)"));
  ASSERT_TRUE(grid_put_check(atoms, 4, 1, true));
  ASSERT_TRUE(grid_put_int(atoms, 5, 1, 20));  // clamped to the column's range 0..12
  ASSERT_TRUE(grid_put_int(atoms, 6, 1, 250));
  // A check cell reads as "1" or "0" and is "0" even before it is written, whereas an option cell
  // with no choice reads as empty text.
  const struct { int column, row; const char* shown; } shown[] = {
      {1, 1, "Oxygen"}, {2, 1, "Anisotropic"}, {3, 1, "0.12346"}, {3, 2, "0.123"},
      {4, 1, "1"},      {4, 2, "0"},           {5, 1, "12"},      {6, 1, "250"}, {2, 2, ""},
  };
  for (const auto& c : shown) EXPECT_EQ(cell(c.column, c.row), c.shown) << c.column << "," << c.row;
  // A real cell gives back what was written, whatever its format shows.
  double r = 0;
  ASSERT_TRUE(grid_get_real(atoms, 3, 2, r));
  EXPECT_EQ(r, 0.123456);
  int i = 0;
  ASSERT_TRUE(grid_get_int(atoms, 5, 1, i));
  EXPECT_EQ(i, 12);
  ASSERT_TRUE(grid_get_option(atoms, 2, 1, i));
  EXPECT_EQ(i, 2);
  bool empty = false;
  ASSERT_TRUE(grid_cell_empty(atoms, 3, 3, empty));
  EXPECT_TRUE(empty);
  ASSERT_TRUE(grid_cell_empty(atoms, 4, 1, empty));
  EXPECT_FALSE(empty);
  // Clears row 1 across all six columns. The text cell becomes empty, but the check cell goes back
  // to "0".
  ASSERT_TRUE(grid_clear_cells(atoms, 1, 1, 6, 1));
  EXPECT_EQ(cell(1, 1), "");
  EXPECT_EQ(cell(4, 1), "0");
  clear_error();
  // An empty real cell is an error to read, not a zero, so callers must be ready for the read to
  // fail.
  EXPECT_FALSE(grid_get_real(atoms, 3, 1, r)) << "a cleared real cell holds no number";
  EXPECT_EQ(error_code(), Error_Bad_Number);

  // A grid laid out from a shared layout, disabled in its resource.
  ASSERT_TRUE(grid_columns(1013, columns));
  EXPECT_EQ(columns, 4);
  ASSERT_TRUE(grid_column_header(1013, 4, header));
  EXPECT_EQ(header, "z/a");
  Field_State st;
  ASSERT_TRUE(grid_cell_state(1013, 2, 5, st));
  EXPECT_EQ(st, Field_State::Disabled);
  // The disabled state does not stop the program's own writes.
  ASSERT_TRUE(grid_put_real(1013, 2, 1, 0.25));
  EXPECT_EQ(cell(2, 1, 1013), "0.25000");
}

TEST(Grids, RefusesCellsOutsideTheGridAndWrongKinds) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(940));
  // A marker in the last row: a refused delete or insert that still moved rows would displace it.
  ASSERT_TRUE(grid_put_text(atoms, 1, 3, "keep"));
  // The limits follow from a grid of 3 rows and 6 columns. Inserting at row 4 would append, so 5
  // is the first position refused, and deleting 2 rows from row 3 would run past the end. Unlike a
  // sequence of steps, these rows don't build on each other, because each call is refused and must
  // leave the grid as it was.
  const struct { const char* what; bool (*call)(); int code; } cases[] = {
      {"row 0", [] { return grid_put_text(atoms, 1, 0, "x"); }, Error_Bad_Argument},
      {"row past the end", [] { return grid_put_text(atoms, 1, 4, "x"); }, Error_Bad_Argument},
      {"column past the end", [] { return grid_put_text(atoms, 7, 1, "x"); }, Error_Bad_Argument},
      {"option past the list", [] { return grid_put_option(atoms, 2, 1, 4); }, Error_Bad_Argument},
      {"delete past the end", [] { return grid_delete_rows(atoms, 3, 2); }, Error_Bad_Argument},
      {"insert after the end + 1", [] { return grid_insert_rows(atoms, 5, 1); }, Error_Bad_Argument},
      {"more rows than allowed", [] { return grid_set_rows(atoms, 100001); }, Error_Bad_Argument},
      {"columns beyond the layout", [] { return grid_set_columns(atoms, 7); }, Error_Bad_Argument},
      {"column longer than the data", [] { return grid_put_int_column(atoms, 5, {1, 2, 3, 4}); }, Error_Bad_Argument},
      {"check into a text cell", [] { return grid_put_check(atoms, 1, 1, true); }, Error_Bad_Field},
      {"real into a check cell", [] { return grid_put_real(atoms, 4, 1, 1.0); }, Error_Bad_Field},
      {"not a grid", [] { return grid_set_rows(1356, 4); }, Error_Bad_Field},  // names 1356
      {"no such grid", [] { return grid_set_rows(4242, 4); }, Error_Bad_Field},  // names 4242
      {"a bad format", [] { return grid_put_real(atoms, 3, 1, 1.0, "(f10"); }, Error_Bad_Argument},
      {"a value that is no number",
       [] { return grid_put_real(atoms, 3, 1, std::numeric_limits<double>::infinity()); }, Error_Bad_Number},
  };
  for (const auto& c : cases) {
    clear_error();
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(error_code(), c.code) << c.what << ": " << error_message();
    // The message has to name the field concerned. Any of the three numbers satisfies the check,
    // whichever case is running.
    const bool named = error_message().find("1353") != std::string::npos ||
                       error_message().find("1356") != std::string::npos ||
                       error_message().find("4242") != std::string::npos;
    EXPECT_TRUE(named) << c.what << ": " << error_message();
  }
  int rows = 0;
  ASSERT_TRUE(grid_rows(atoms, rows));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(cell(1, 3), "keep");
  // Still empty, so the refused option 4 stored nothing.
  EXPECT_EQ(cell(2, 1), "");
  // The column count changes within the layout, and the cells beyond it go
  // out of reach until it grows again.
  ASSERT_TRUE(grid_set_columns(atoms, 2));
  // Column 3 exists in the layout but lies beyond the current count of 2, so the write is refused.
  clear_error();
  EXPECT_FALSE(grid_put_real(atoms, 3, 1, 1.0));
  ASSERT_TRUE(grid_set_columns(atoms, 6));
  ASSERT_TRUE(grid_set_column_header(atoms, 3, "B11/F1"));
  std::string header;
  ASSERT_TRUE(grid_column_header(atoms, 3, header));
  EXPECT_EQ(header, "B11/F1");
}

TEST(Grids, RowsInsertedAndDeletedAndWholeColumns) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(940));
  ASSERT_TRUE(grid_put_text_column(atoms, 1, {"A", "B", "C"}));
  for (int r = 1; r <= 3; ++r) ASSERT_TRUE(grid_set_row_label(atoms, r, "Atom #" + std::to_string(r)));
  // A, B, C becomes A, blank, blank, B, C. That makes five rows, so the insert at 6 below is at
  // the end + 1 and appends.
  ASSERT_TRUE(grid_insert_rows(atoms, 2, 2));  // two blank rows before row 2
  ASSERT_TRUE(grid_insert_rows(atoms, 6, 1));  // appended
  std::vector<std::string> texts;
  ASSERT_TRUE(grid_get_text_column(atoms, 1, texts));
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "", "", "B", "C", ""}));
  std::string label;
  // Labels travel with their rows: the one given to row 2 is now on row 4.
  ASSERT_TRUE(grid_row_label(atoms, 4, label));
  EXPECT_EQ(label, "Atom #2");
  // The order matters: removing rows 2 and 3 brings the appended blank row from 6 up to 4, where
  // the next call deletes it.
  ASSERT_TRUE(grid_delete_rows(atoms, 2, 2));
  ASSERT_TRUE(grid_delete_rows(atoms, 4, 1));
  ASSERT_TRUE(grid_get_text_column(atoms, 1, texts));
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C"}));

  ASSERT_TRUE(grid_put_check_column(atoms, 4, {1, 0, 1}));
  std::vector<int> ticks;
  ASSERT_TRUE(grid_get_check_column(atoms, 4, ticks));
  EXPECT_EQ(ticks, (std::vector<int>{1, 0, 1}));
  ASSERT_TRUE(grid_put_real_column(atoms, 3, {0.5, -1.25, 1e-7}));
  std::vector<double> xs;
  ASSERT_TRUE(grid_get_real_column(atoms, 3, xs));
  // Exact comparison works because the cells give back the numbers written, not their text; 1e-7
  // survives although its cell shows 0.00000.
  EXPECT_EQ(xs, (std::vector<double>{0.5, -1.25, 1e-7}));
  EXPECT_EQ(cell(3, 3), "0.00000");
  // One unreadable cell fails the whole read and leaves the vector alone.
  ASSERT_TRUE(grid_put_text(atoms, 3, 2, "n/a"));
  clear_error();
  EXPECT_FALSE(grid_get_real_column(atoms, 3, xs));
  EXPECT_EQ(xs.size(), 3u);
  EXPECT_EQ(xs[1], -1.25);
  // The input error tells which row stopped the column read.
  EXPECT_EQ(input_error().row, 2);
}

TEST(Grids, CellAndColumnStatesTheLastGivenWins) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(940));
  Field_State st;
  // Uses EXPECT_TRUE since a googletest ASSERT can't be used in a function that returns a value.
  auto state = [&](int c, int r) {
    EXPECT_TRUE(grid_cell_state(atoms, c, r, st));
    return st;
  };
  ASSERT_TRUE(grid_set_cell_state(atoms, 3, 2, Field_State::Enabled));
  ASSERT_TRUE(grid_set_column_state(atoms, 3, Field_State::Read_Only));  // after: the whole column
  EXPECT_EQ(state(3, 2), Field_State::Read_Only);
  ASSERT_TRUE(grid_set_cell_state(atoms, 3, 2, Field_State::Enabled));  // after its column's: this cell
  EXPECT_EQ(state(3, 2), Field_State::Enabled);
  EXPECT_EQ(state(3, 1), Field_State::Read_Only);
  // The cell with its own Enabled state is at (3, 3) from here on, and the lines below rely on
  // that position.
  ASSERT_TRUE(grid_insert_rows(atoms, 1, 1));
  EXPECT_EQ(state(3, 1), Field_State::Read_Only) << "a new row takes its column's state";
  EXPECT_EQ(state(3, 3), Field_State::Enabled) << "the cell's own state moves with its row";
  // A grid that is read-only itself makes every enabled cell read-only; a
  // disabled grid disables all.
  ASSERT_TRUE(field_set_state(atoms, Field_State::Read_Only));
  // This cell was never given a state, so what it reports comes from the grid as a whole.
  EXPECT_EQ(state(1, 1), Field_State::Read_Only);
  ASSERT_TRUE(field_set_state(atoms, Field_State::Disabled));
  EXPECT_EQ(state(3, 3), Field_State::Disabled);
  // Enabling the grid again brings back the column and cell states underneath, which the script
  // below depends on.
  ASSERT_TRUE(field_set_state(atoms, Field_State::Enabled));
  // -1 is accepted as a colour here and reads back unchanged, while 1 << 24 is one past the
  // largest 24-bit colour and is refused.
  ASSERT_TRUE(grid_set_cell_colours(atoms, 3, 3, 255, -1));
  int text = 0, back = 0;
  ASSERT_TRUE(grid_get_cell_colours(atoms, 3, 3, text, back));
  EXPECT_EQ(text, 255);
  EXPECT_EQ(back, -1);
  clear_error();
  EXPECT_FALSE(grid_set_cell_colours(atoms, 3, 3, 1 << 24, -1));
  EXPECT_EQ(error_code(), Error_Bad_Argument);

  ASSERT_TRUE(dialog_show(Dialog_Mode::Semi_Modeless));
  // The same edit is tried on two cells of one column. (3, 1) takes the column's read-only state
  // and refuses it, which is the single failure expected; (3, 3) has its own Enabled state.
  h.script()
      .expect_cell_state(940, atoms, 3, 1, "readonly")
      .set_cell(940, atoms, 3, 1, "1.0")  // read-only: refused
      .set_cell(940, atoms, 3, 3, "1.0")
      .press(940, 1);
  next_message();
  ASSERT_EQ(h.failures().size(), 1u) << h.report();
  EXPECT_NE(h.failures()[0].find("cell (3, 1) of grid 1353 is readonly"), std::string::npos) << h.failures()[0];
}

TEST(Grids, ScriptedCellsWithTheirMessagesAndConversionErrors) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(940));
  ASSERT_TRUE(grid_put_real(atoms, 3, 2, 0.7));
  ASSERT_TRUE(dialog_show(Dialog_Mode::Semi_Modeless));
  enable_messages(Message_Kind::Field_Changed, true);
  // "abc" goes into an integer cell without a failed step; the read at the end of the test is what
  // rejects it. The last edit, to field 1356, takes the focus out of the grid.
  ASSERT_TRUE(h.load_script("focus-cell 940 1353 3 1\n"
                            "check-cell 940 1353 4 1 on\n"  // the click moves from (3, 1) to (4, 1), then ticks
                            "set-cell 940 1353 3 2 \"1.25\"\n"
                            "choose-cell 940 1353 2 2 3\n"
                            "expect-cell 940 1353 2 2 \"SpecFormFactor\"\n"
                            "expect-cell 940 1353 4 1 \"1\"\n"
                            "set-cell 940 1353 5 3 \"abc\"\n"
                            "set-int 940 1356 4\n"
                            "expect-rows 940 1353 3\n",
                            "grid.script"));
  // The four cells are the column and row left, then the column and row entered. A field that is
  // not a grid has 0, 0.
  struct Want {
    int left, entered;
    std::array<int, 4> cells;
  };
  // The messages come in pairs: the focus moves to a cell, then the edit is reported with the same
  // cell on both sides. The set-cell on (3, 2) gives 4, 1, 3, 2 and then 3, 2, 3, 2. The opening
  // focus-cell and the expect steps add no entries, so five edits make ten messages.
  const Want want[] = {
      {atoms, atoms, {3, 1, 4, 1}}, {atoms, atoms, {4, 1, 4, 1}}, {atoms, atoms, {4, 1, 3, 2}},
      {atoms, atoms, {3, 2, 3, 2}}, {atoms, atoms, {3, 2, 2, 2}}, {atoms, atoms, {2, 2, 2, 2}},
      {atoms, atoms, {2, 2, 5, 3}}, {atoms, atoms, {5, 3, 5, 3}}, {atoms, 1356, {5, 3, 0, 0}},
      {1356, 1356, {0, 0, 0, 0}},
  };
  for (const Want& w : want) {
    const Message m = next_message();
    ASSERT_EQ(m.kind, Message_Kind::Field_Changed) << h.report();
    EXPECT_EQ(m.window, 940);
    EXPECT_EQ(m.value1, w.left);
    EXPECT_EQ(m.value2, w.entered);
    EXPECT_EQ(m.fields, w.cells) << w.cells[0] << "," << w.cells[1] << " -> " << w.cells[2] << "," << w.cells[3];
  }
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("cell (3, 2) of grid 1353 of dialog 940 := \"1.25\""));
  double r = 0;
  ASSERT_TRUE(grid_get_real(atoms, 3, 2, r));
  EXPECT_EQ(r, 1.25) << "the user's edit replaces the written 0.7";
  clear_error();
  int n = 77;
  EXPECT_FALSE(grid_get_int(atoms, 5, 3, n));
  EXPECT_EQ(n, 77);
  EXPECT_EQ(error_code(), Error_Bad_Number);
  // Filled in by the failed read above, which keeps the text as typed along with the dialog, field
  // and cell it came from.
  const Input_Error& e = input_error();
  EXPECT_EQ(e.dialog, 940);
  EXPECT_EQ(e.field, atoms);
  EXPECT_EQ(e.column, 5);
  EXPECT_EQ(e.row, 3);
  EXPECT_EQ(e.text, "abc");
  EXPECT_NE(error_message().find("cell (5, 3)"), std::string::npos) << error_message();
}
