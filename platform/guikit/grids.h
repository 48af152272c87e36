// Grids: editable tables of a dialog, addressed by the grid's field number in
// the current dialog, columns and rows counted from 1.
// Uses: kit_types.h, kit_error.h, resources.h.
//
// The columns come from the resource (kind, width, edit format, header, the
// options of option cells, the range of spinner cells, the length of text
// cells); the column count may change at run time within the columns laid
// out. Cells of every kind show a text: typed text, the number as its edit
// format writes it, the chosen option, "1" or "0" for check boxes.
//
// Reads: a real cell gives the value the program wrote last until the user
// edits it (the edit format is display only); a cell that holds no number
// sets Error_Bad_Number and the input-error record (the grid, the cell, the
// text) and leaves the value argument as it was.
//
// States: every column and cell is enabled, disabled, read-only or hidden;
// the state set last wins: a column state given after a cell state holds for
// the whole column, a cell state given after its column's holds for that
// cell. A grid that is itself disabled or read-only makes every cell at
// least that.
//
// A column or row outside the grid, or an option outside a cell's options,
// sets Error_Bad_Argument and changes nothing. When the user changes a cell
// (once field-changed messages are switched on) the message carries the
// grid as both fields and fields {column left, row left, column entered,
// row entered}; moving to another cell first gives one with the two cells.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_types.h"

namespace qv::guikit {

// ---- Shape and labels -------------------------------------------------------
bool grid_set_rows(int grid, int rows);  // new rows are blank; at most 100000
bool grid_rows(int grid, int& rows);
bool grid_set_columns(int grid, int columns);  // at most the columns laid out
bool grid_columns(int grid, int& columns);
// Inserts `count` blank rows before `row` (rows + 1 appends); deletes rows.
bool grid_insert_rows(int grid, int row, int count = 1);
bool grid_delete_rows(int grid, int row, int count = 1);
bool grid_set_row_label(int grid, int row, std::string_view label);
bool grid_row_label(int grid, int row, std::string& label);
bool grid_set_column_header(int grid, int column, std::string_view header);
bool grid_column_header(int grid, int column, std::string& header);

// ---- Cells ------------------------------------------------------------------
// Text of any cell; texts of text cells are cut at the column's maximum length.
bool grid_put_text(int grid, int column, int row, std::string_view text);
bool grid_get_text(int grid, int column, int row, std::string& text);
// Integer and spinner cells (clamped to the column's range).
bool grid_put_int(int grid, int column, int row, int value);
bool grid_get_int(int grid, int column, int row, int& value);
// Real cells, shown with `format` when given, else the column's.
bool grid_put_real(int grid, int column, int row, double value, std::string_view format = {});
bool grid_get_real(int grid, int column, int row, double& value);
bool grid_put_check(int grid, int column, int row, bool checked);
bool grid_get_check(int grid, int column, int row, bool& checked);
// Option cells: the option from 1, 0 for none.
bool grid_put_option(int grid, int column, int row, int option);
bool grid_get_option(int grid, int column, int row, int& option);
// True when the cell is blank (no text, no check, no option).
bool grid_cell_empty(int grid, int column, int row, bool& empty);
// Blanks the cells of the rectangle (states and colours stay).
bool grid_clear_cells(int grid, int first_column, int first_row, int last_column, int last_row);

// ---- Whole columns, rows 1 to the row count -----------------------------------
bool grid_get_check_column(int grid, int column, std::vector<int>& checked);  // 1 ticked, 0 not
bool grid_put_check_column(int grid, int column, const std::vector<int>& checked);
bool grid_get_int_column(int grid, int column, std::vector<int>& values);
bool grid_put_int_column(int grid, int column, const std::vector<int>& values);
bool grid_get_real_column(int grid, int column, std::vector<double>& values);
bool grid_put_real_column(int grid, int column, const std::vector<double>& values);
bool grid_get_text_column(int grid, int column, std::vector<std::string>& texts);
bool grid_put_text_column(int grid, int column, const std::vector<std::string>& texts);

// ---- States and colours -------------------------------------------------------
bool grid_set_cell_state(int grid, int column, int row, Field_State state);
bool grid_set_column_state(int grid, int column, Field_State state);
// The state the user meets in the cell, after the precedence above.
bool grid_cell_state(int grid, int column, int row, Field_State& state);
// Colours packed R + 256 G + 65536 B; -1 the kit's own.
bool grid_set_cell_colours(int grid, int column, int row, int text_colour, int back_colour);
bool grid_get_cell_colours(int grid, int column, int row, int& text_colour, int& back_colour);

}  // namespace guikit
