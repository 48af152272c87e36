// Grids: the program's calls and the user's actions on cells.
#include "platform/guikit/grids.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/guikit/controls_internal.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit {

using namespace detail;

namespace {

// The ceiling for both grid_set_rows and grid_insert_rows. It also bounds the memory, since each
// row holds a cell for every column laid out.
constexpr int max_rows = 100000;

// Borrowed pointers into the grid model, filled in by cell_of either all together or not at all,
// which is why testing the cell alone is enough. Don't keep one across a change in the number of
// rows, as the cells may move or go away.
struct Cell_Ref {
  Field* field = nullptr;
  Grid_Cell* cell = nullptr;
  Grid_Column* column = nullptr;
  explicit operator bool() const { return cell != nullptr; }
};

std::string grid_name(const Field& f) {
  return "grid " + std::to_string(f.res.id) + " of dialog " + std::to_string(kit().current_dialog);
}

std::string cell_name(const Field& f, int column, int row) {
  return grid_name(f) + ": cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// Gives null when the current dialog has no such grid. Callers then return false and add no
// message of their own.
Field* grid_of(int grid) { return current_field(grid, {Field_Kind::Grid}); }

bool column_ok(const Field& f, int column) {
  // The limit is the number of columns shown, not laid out. With five laid out and three shown,
  // column 4 is refused although its cells exist.
  const int n = f.ctl.grid.shown_columns;
  if (column < 1 || column > n) {
    set_error(Error_Bad_Argument, grid_name(f) + ": column " + std::to_string(column) + " outside 1.." +
                                      std::to_string(n));
    return false;
  }
  return true;
}

bool row_ok(const Field& f, int row) {
  // Rows count from 1, so in a grid without rows every row number is refused.
  const int n = f.ctl.grid.rows();
  if (row < 1 || row > n) {
    set_error(Error_Bad_Argument, grid_name(f) + ": row " + std::to_string(row) + " outside 1.." + std::to_string(n));
    return false;
  }
  return true;
}

bool kind_ok(const Field& f, int column, std::initializer_list<Cell_Kind> kinds) {
  // Indexes without a check of its own, so column_ok must have accepted the column first.
  const Cell_Kind k = f.ctl.grid.columns[column - 1].res.kind;
  if (std::find(kinds.begin(), kinds.end(), k) != kinds.end()) return true;
  set_error(Error_Bad_Field, grid_name(f) + ": column " + std::to_string(column) + " holds " + cell_kind_name(k) +
                                 " cells");
  return false;
}

Cell_Ref cell_of(int grid, int column, int row, std::initializer_list<Cell_Kind> kinds = {}) {
  Field* f = grid_of(grid);
  // The bounds come before the kind test because kind_ok indexes the column. An empty list of
  // kinds accepts any cell.
  if (f == nullptr || !column_ok(*f, column) || !row_ok(*f, row)) return {};
  if (kinds.size() > 0 && !kind_ok(*f, column, kinds)) return {};
  Grid_Model& g = f->ctl.grid;
  // Callers count from 1 and the vectors from 0: column 2, row 3 is cells[2][1].
  return {f, &g.cells[row - 1][column - 1], &g.columns[column - 1]};
}

std::string shown(const Grid_Cell& c, const Grid_Column& col) {
  switch (col.res.kind) {
    case Cell_Kind::Check: return c.checked ? "1" : "0";
    case Cell_Kind::Option:
      // Option numbers count from 1. With 0, or a number beyond the list, the cell shows an empty
      // text.
      return c.option >= 1 && c.option <= static_cast<int>(col.res.options.size()) ? col.res.options[c.option - 1]
                                                                                     : std::string();
    default: return c.text;
  }
}

// Clears the content only; the cell's state and colours remain. has_exact must go as well, or
// read_real_cell would still return the old number for a cell that looks empty.
void blank(Grid_Cell& c) {
  c.text.clear();
  c.checked = false;
  c.option = 0;
  c.has_exact = false;
}

void put_int_cell(Grid_Cell& c, const Grid_Column& col, double v) {
  // The column's range is applied first and the limits of int second, because the range is given
  // in doubles and may be wider than an int. With a range of 1 to 10, the value 12 is stored as
  // the text of 10.
  if (col.res.has_range) v = std::clamp(v, col.res.lo, col.res.hi);
  v = std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                 static_cast<double>(std::numeric_limits<int>::max()));
  c.text = number_text(col.res.format, v, true);
  c.has_exact = false;
}

// The text of a text cell, cut at its column's length.
std::string cut(const Grid_Column& col, std::string_view text) {
  // The length counts bytes. Only text cells are cut: what is put in a number cell is kept whole,
  // and a maximum length of 0 or less means no limit.
  if (col.res.kind == Cell_Kind::Text && col.res.max_length > 0 &&
      text.size() > static_cast<std::size_t>(col.res.max_length))
    text = text.substr(0, col.res.max_length);
  return std::string(text);
}

bool read_int_cell(const Field& f, int column, int row, const Grid_Cell& c, const Grid_Column& col, int& value) {
  long long v = 0;
  // Integer cells hold text and are parsed only when read, so a wrong entry is reported here, with
  // its position and the text as it stands, and value is left alone.
  if (!read_int_text(c.text, v)) {
    set_input_error(kit().current_dialog, f.res.id, column, row, c.text,
                    cell_name(f, column, row) + " holds no integer: '" + c.text + "'");
    return false;
  }
  double d = static_cast<double>(v);
  // Only the returned value is limited; the cell's text is not rewritten. With a range of 1 to 10,
  // a cell holding "50" reads as 10 and still shows "50".
  if (col.res.has_range) d = std::clamp(d, col.res.lo, col.res.hi);
  // The clamp must come before the cast, since converting a double that does not fit in an int is
  // undefined. Without a column range, "5000000000" reads as 2147483647.
  value = static_cast<int>(std::clamp(d, static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max())));
  return true;
}

bool read_real_cell(const Field& f, int column, int row, const Grid_Cell& c, double& value) {
  // The text may show fewer digits than were put in. If 3.14159 was written with two decimals, the
  // cell shows 3.14 but gives back 3.14159, as long as nothing has replaced its text since.
  if (c.has_exact) {
    value = c.exact;
    return true;
  }
  double v = 0;
  if (!read_real_text(c.text, v)) {
    set_input_error(kit().current_dialog, f.res.id, column, row, c.text,
                    cell_name(f, column, row) + " holds no number: '" + c.text + "'");
    return false;
  }
  value = v;
  return true;
}

Field_State effective_state(const Field& f, const Grid_Cell& c, const Grid_Column& col) {
  // The cell's own state goes before the column's, but a hidden column hides its cells regardless.
  Field_State s = c.has_state ? c.state : col.state;
  if (col.state == Field_State::Hidden) s = Field_State::Hidden;
  const Field_State g = f.state;
  // The grid's state is applied last. Disabled and hidden override everything below them, while
  // read-only only lowers enabled cells: in a read-only grid a disabled cell stays disabled.
  if (g == Field_State::Disabled || g == Field_State::Hidden) return g;
  if (g == Field_State::Read_Only && s == Field_State::Enabled) return Field_State::Read_Only;
  return s;
}

// An enum can carry a number that names no member, for instance after a cast from an int, so the
// value is compared with the known states before it is stored.
bool state_ok(Field_State s) {
  return s == Field_State::Enabled || s == Field_State::Disabled || s == Field_State::Read_Only ||
         s == Field_State::Hidden;
}

bool colour_ok(int c) { return c >= -1 && c <= 0xFFFFFF; }

// Rows 1..n of a column, read or written through one cell routine.
template <class T, class Get>
bool get_column(int grid, int column, std::vector<T>& out, Get get) {
  Field* f = grid_of(grid);
  if (f == nullptr || !column_ok(*f, column)) return false;
  // Values are gathered in a local vector and moved out at the end, so a cell that cannot be read
  // leaves the caller's vector as it was. A grid without rows gives an empty vector and succeeds.
  std::vector<T> v(f->ctl.grid.rows());
  for (int r = 1; r <= f->ctl.grid.rows(); ++r)
    if (!get(grid, column, r, v[r - 1])) return false;
  out = std::move(v);
  return true;
}

template <class T, class Put>
bool put_column(int grid, int column, const std::vector<T>& in, Put put) {
  Field* f = grid_of(grid);
  if (f == nullptr || !column_ok(*f, column)) return false;
  // Too many values are refused before the first is written. Too few are accepted, and the rows
  // beyond them keep their content.
  if (in.size() > static_cast<std::size_t>(f->ctl.grid.rows())) {
    set_error(Error_Bad_Argument, grid_name(*f) + ": " + std::to_string(in.size()) + " values for " +
                                      std::to_string(f->ctl.grid.rows()) + " rows");
    return false;
  }
  // Stops at the first value that is refused, without undoing the earlier ones: if the third of
  // five fails, rows 1 and 2 hold their new values and the rest their old ones.
  for (std::size_t r = 0; r < in.size(); ++r)
    if (!put(grid, column, static_cast<int>(r) + 1, in[r])) return false;
  return true;
}

}  // namespace

// ---- Shape and labels -------------------------------------------------------

bool grid_set_rows(int grid, int rows) {
  Field* f = grid_of(grid);
  if (f == nullptr) return false;
  if (rows < 0 || rows > max_rows) {
    set_error(Error_Bad_Argument, grid_name(*f) + ": row count " + std::to_string(rows) + " outside 0.." +
                                      std::to_string(max_rows));
    return false;
  }
  Grid_Model& g = f->ctl.grid;
  // Each new row gets a cell for every column laid out, shown or not, so grid_set_columns can
  // reveal more columns without touching the rows. Shrinking drops rows from the end. The row
  // labels must always be resized with the cells.
  g.cells.resize(rows, std::vector<Grid_Cell>(g.columns.size()));
  g.row_labels.resize(rows);
  return true;
}

bool grid_rows(int grid, int& rows) {
  Field* f = grid_of(grid);
  if (f == nullptr) return false;
  rows = f->ctl.grid.rows();
  return true;
}

bool grid_set_columns(int grid, int columns) {
  Field* f = grid_of(grid);
  if (f == nullptr) return false;
  const int n = static_cast<int>(f->ctl.grid.columns.size());
  if (columns < 0 || columns > n) {
    set_error(Error_Bad_Argument, grid_name(*f) + ": column count " + std::to_string(columns) + " outside 0.." +
                                      std::to_string(n) + " (the columns laid out)");
    return false;
  }
  // Only the number shown changes. Going from five columns to three and back to five brings the
  // last two back with their contents.
  f->ctl.grid.shown_columns = columns;
  return true;
}

bool grid_columns(int grid, int& columns) {
  Field* f = grid_of(grid);
  if (f == nullptr) return false;
  columns = f->ctl.grid.shown_columns;
  return true;
}

bool grid_insert_rows(int grid, int row, int count) {
  Field* f = grid_of(grid);
  if (f == nullptr) return false;
  Grid_Model& g = f->ctl.grid;
  // Row rows() + 1 is allowed and appends at the end. The count is compared with the room left, so
  // no sum can overflow: with 99990 rows, at most 10 can be inserted.
  if (row < 1 || row > g.rows() + 1 || count < 1 || count > max_rows - g.rows()) {
    set_error(Error_Bad_Argument, grid_name(*f) + ": cannot insert " + std::to_string(count) + " rows before row " +
                                      std::to_string(row) + " of " + std::to_string(g.rows()));
    return false;
  }
  // Cells and labels are inserted at the same offset, so each label stays with its row.
  g.cells.insert(g.cells.begin() + (row - 1), count, std::vector<Grid_Cell>(g.columns.size()));
  g.row_labels.insert(g.row_labels.begin() + (row - 1), count, std::string());
  return true;
}

bool grid_delete_rows(int grid, int row, int count) {
  Field* f = grid_of(grid);
  if (f == nullptr) return false;
  Grid_Model& g = f->ctl.grid;
  // The row is checked before the count, so the number of rows left is at least 1 when it is
  // compared. With 10 rows, at most 3 can be deleted from row 8 on.
  if (row < 1 || count < 1 || row > g.rows() || count > g.rows() - row + 1) {
    set_error(Error_Bad_Argument, grid_name(*f) + ": cannot delete " + std::to_string(count) + " rows from row " +
                                      std::to_string(row) + " of " + std::to_string(g.rows()));
    return false;
  }
  g.cells.erase(g.cells.begin() + (row - 1), g.cells.begin() + (row - 1 + count));
  g.row_labels.erase(g.row_labels.begin() + (row - 1), g.row_labels.begin() + (row - 1 + count));
  return true;
}

bool grid_set_row_label(int grid, int row, std::string_view label) {
  Field* f = grid_of(grid);
  if (f == nullptr || !row_ok(*f, row)) return false;
  f->ctl.grid.row_labels[row - 1] = std::string(label);
  return true;
}

bool grid_row_label(int grid, int row, std::string& label) {
  Field* f = grid_of(grid);
  if (f == nullptr || !row_ok(*f, row)) return false;
  label = f->ctl.grid.row_labels[row - 1];
  return true;
}

bool grid_set_column_header(int grid, int column, std::string_view header) {
  Field* f = grid_of(grid);
  if (f == nullptr || !column_ok(*f, column)) return false;
  f->ctl.grid.columns[column - 1].header = std::string(header);
  return true;
}

bool grid_column_header(int grid, int column, std::string& header) {
  Field* f = grid_of(grid);
  if (f == nullptr || !column_ok(*f, column)) return false;
  header = f->ctl.grid.columns[column - 1].header;
  return true;
}

// ---- Cells ------------------------------------------------------------------

bool grid_put_text(int grid, int column, int row, std::string_view text) {
  // Check cells are not in the list, so putting text into one fails; grid_put_check sets them.
  Cell_Ref c = cell_of(grid, column, row,
                       {Cell_Kind::Text, Cell_Kind::Integer, Cell_Kind::Real, Cell_Kind::Spinner, Cell_Kind::Option});
  if (!c) return false;
  if (c.column->res.kind == Cell_Kind::Option) {
    // The choice is reset first, so a text that matches no option leaves the cell with none and
    // still returns true. The loop runs to the end, so among equal options the last one is chosen.
    c.cell->option = 0;
    const auto& o = c.column->res.options;
    for (std::size_t i = 0; i < o.size(); ++i)
      if (o[i] == text) c.cell->option = static_cast<int>(i) + 1;
    return true;
  }
  // Text for a number cell is stored without being parsed; read_int_cell or read_real_cell reports
  // it if it turns out not to be a number. The exact value is dropped with the old text, or it
  // would hide the new one.
  c.cell->text = cut(*c.column, text);
  c.cell->has_exact = false;
  return true;
}

bool grid_get_text(int grid, int column, int row, std::string& text) {
  Cell_Ref c = cell_of(grid, column, row);
  if (!c) return false;
  // Works for every kind of cell: a check cell gives "1" or "0" and an option cell the text of its
  // choice.
  text = shown(*c.cell, *c.column);
  return true;
}

bool grid_put_int(int grid, int column, int row, int value) {
  Cell_Ref c = cell_of(grid, column, row, {Cell_Kind::Integer, Cell_Kind::Spinner});
  if (!c) return false;
  put_int_cell(*c.cell, *c.column, value);
  return true;
}

bool grid_get_int(int grid, int column, int row, int& value) {
  Cell_Ref c = cell_of(grid, column, row, {Cell_Kind::Integer, Cell_Kind::Spinner});
  return c && read_int_cell(*c.field, column, row, *c.cell, *c.column, value);
}

bool grid_put_real(int grid, int column, int row, double value, std::string_view format) {
  Cell_Ref c = cell_of(grid, column, row, {Cell_Kind::Real});
  if (!c) return false;
  // Tested before the clamp, which would turn an infinity into an edge of the range and let NaN
  // through.
  if (!std::isfinite(value)) {
    set_error(Error_Bad_Number, cell_name(*c.field, column, row) + ": value is not finite");
    return false;
  }
  const std::string fmt = format.empty() ? c.column->res.format : std::string(format);
  runtime::Edit_Format parsed;
  // Only a format given by the caller is parsed and checked; an empty one means the column's own.
  // A bad format is refused before the cell is touched.
  if (!format.empty() && runtime::Parse_Edit_Format(fmt, parsed) != runtime::Io_Ok) {
    set_error(Error_Bad_Argument, cell_name(*c.field, column, row) + ": bad edit format '" + fmt + "'");
    return false;
  }
  // The range is applied before both the text and the exact value are made, so the number shown
  // and the number read back come from the same value.
  if (c.column->res.has_range) value = std::clamp(value, c.column->res.lo, c.column->res.hi);
  c.cell->text = number_text(fmt, value, false);
  c.cell->has_exact = true;
  c.cell->exact = value;
  return true;
}

bool grid_get_real(int grid, int column, int row, double& value) {
  // Integer and spinner cells can be read as real numbers too. They keep no exact value, so their
  // text is parsed, and the column's range is not applied on this path.
  Cell_Ref c = cell_of(grid, column, row, {Cell_Kind::Real, Cell_Kind::Integer, Cell_Kind::Spinner});
  return c && read_real_cell(*c.field, column, row, *c.cell, value);
}

bool grid_put_check(int grid, int column, int row, bool checked) {
  Cell_Ref c = cell_of(grid, column, row, {Cell_Kind::Check});
  if (!c) return false;
  c.cell->checked = checked;
  return true;
}

bool grid_get_check(int grid, int column, int row, bool& checked) {
  Cell_Ref c = cell_of(grid, column, row, {Cell_Kind::Check});
  if (!c) return false;
  checked = c.cell->checked;
  return true;
}

bool grid_put_option(int grid, int column, int row, int option) {
  Cell_Ref c = cell_of(grid, column, row, {Cell_Kind::Option});
  if (!c) return false;
  const int n = static_cast<int>(c.column->res.options.size());
  // Here 0 is valid and takes the choice away. The user's side, user_choose_cell, accepts only 1
  // and up.
  if (option < 0 || option > n) {
    set_error(Error_Bad_Argument, cell_name(*c.field, column, row) + ": option " + std::to_string(option) +
                                      " outside 0.." + std::to_string(n));
    return false;
  }
  c.cell->option = option;
  return true;
}

bool grid_get_option(int grid, int column, int row, int& option) {
  Cell_Ref c = cell_of(grid, column, row, {Cell_Kind::Option});
  if (!c) return false;
  option = c.cell->option;
  return true;
}

bool grid_cell_empty(int grid, int column, int row, bool& empty) {
  Cell_Ref c = cell_of(grid, column, row);
  if (!c) return false;
  // All three kinds of content are tested whatever the column holds, so an unchecked check cell
  // and an option cell without a choice count as empty. State and colours play no part.
  empty = c.cell->text.empty() && !c.cell->checked && c.cell->option == 0;
  return true;
}

bool grid_clear_cells(int grid, int first_column, int first_row, int last_column, int last_row) {
  Field* f = grid_of(grid);
  // Both corners are checked before any cell is cleared, so a bad one changes nothing.
  if (f == nullptr || !column_ok(*f, first_column) || !column_ok(*f, last_column) || !row_ok(*f, first_row) ||
      !row_ok(*f, last_row))
    return false;
  // The corners may come in any order: columns 3 to 1 clear columns 1, 2 and 3. States are not
  // consulted, so read-only and disabled cells are cleared as well.
  for (int r = std::min(first_row, last_row); r <= std::max(first_row, last_row); ++r)
    for (int c = std::min(first_column, last_column); c <= std::max(first_column, last_column); ++c)
      blank(f->ctl.grid.cells[r - 1][c - 1]);
  return true;
}

// ---- Whole columns ------------------------------------------------------------

bool grid_get_check_column(int grid, int column, std::vector<int>& checked) {
  // The column is kept as int because get_column hands each row a reference to its element, which
  // a vector of bool cannot give as a plain bool&.
  return get_column<int>(grid, column, checked, [](int g, int c, int r, int& v) {
    bool b = false;
    if (!grid_get_check(g, c, r, b)) return false;
    v = b ? 1 : 0;
    return true;
  });
}

bool grid_put_check_column(int grid, int column, const std::vector<int>& checked) {
  return put_column<int>(grid, column, checked, [](int g, int c, int r, int v) { return grid_put_check(g, c, r, v != 0); });
}

bool grid_get_int_column(int grid, int column, std::vector<int>& values) {
  // One cell that holds no integer fails the whole call, with the input error naming that cell,
  // and values keeps its old content.
  return get_column<int>(grid, column, values, grid_get_int);
}

bool grid_put_int_column(int grid, int column, const std::vector<int>& values) {
  return put_column<int>(grid, column, values, grid_put_int);
}

bool grid_get_real_column(int grid, int column, std::vector<double>& values) {
  return get_column<double>(grid, column, values, grid_get_real);
}

bool grid_put_real_column(int grid, int column, const std::vector<double>& values) {
  // The lambda leaves the format argument out so that grid_put_real uses its default; a plain
  // function pointer would not carry default arguments.
  return put_column<double>(grid, column, values, [](int g, int c, int r, double v) { return grid_put_real(g, c, r, v); });
}

bool grid_get_text_column(int grid, int column, std::vector<std::string>& texts) {
  return get_column<std::string>(grid, column, texts, grid_get_text);
}

bool grid_put_text_column(int grid, int column, const std::vector<std::string>& texts) {
  // Each text goes through grid_put_text, so in an option column it selects the matching option
  // and in a text column it is cut to the length allowed.
  return put_column<std::string>(grid, column, texts,
                                 [](int g, int c, int r, const std::string& t) { return grid_put_text(g, c, r, t); });
}

// ---- States and colours -------------------------------------------------------

bool grid_set_cell_state(int grid, int column, int row, Field_State state) {
  Cell_Ref c = cell_of(grid, column, row);
  if (!c) return false;
  if (!state_ok(state)) {
    set_error(Error_Bad_Argument, cell_name(*c.field, column, row) + ": unknown state");
    return false;
  }
  // The flag makes the cell's state count ahead of the column's, until grid_set_column_state
  // clears it again.
  c.cell->has_state = true;
  c.cell->state = state;
  return true;
}

bool grid_set_column_state(int grid, int column, Field_State state) {
  Field* f = grid_of(grid);
  if (f == nullptr || !column_ok(*f, column)) return false;
  if (!state_ok(state)) {
    set_error(Error_Bad_Argument, grid_name(*f) + ": unknown state");
    return false;
  }
  Grid_Model& g = f->ctl.grid;
  g.columns[column - 1].state = state;
  for (auto& row : g.cells) row[column - 1].has_state = false;  // the column's state, given last, holds
  return true;
}

bool grid_cell_state(int grid, int column, int row, Field_State& state) {
  Cell_Ref c = cell_of(grid, column, row);
  if (!c) return false;
  // Reports the state that results from cell, column and grid together, which can differ from the
  // one last set on the cell, for example when the whole grid is disabled.
  state = effective_state(*c.field, *c.cell, *c.column);
  return true;
}

bool grid_set_cell_colours(int grid, int column, int row, int text_colour, int back_colour) {
  Cell_Ref c = cell_of(grid, column, row);
  if (!c) return false;
  // Both colours are checked before either is stored, so a refusal leaves the pair as it was.
  if (!colour_ok(text_colour) || !colour_ok(back_colour)) {
    set_error(Error_Bad_Argument, cell_name(*c.field, column, row) + ": colours are -1 or 0 to 16777215");
    return false;
  }
  c.cell->text_colour = text_colour;
  c.cell->back_colour = back_colour;
  return true;
}

bool grid_get_cell_colours(int grid, int column, int row, int& text_colour, int& back_colour) {
  Cell_Ref c = cell_of(grid, column, row);
  if (!c) return false;
  text_colour = c.cell->text_colour;
  back_colour = c.cell->back_colour;
  return true;
}

// ---- The user's side ------------------------------------------------------------

namespace detail {

namespace {

// The cell the user can act on; "" when there is one.
std::string user_cell(int dialog, int grid, int column, int row, Dialog*& d, Field*& f, Grid_Cell*& cell,
                      Grid_Column*& col) {
  std::string why;
  // The outputs are filled in step by step: cell and col are set only once the position is known
  // to exist. A message together with a non-null cell therefore means that the cell exists but is
  // not enabled, which user_focus_cell relies on.
  f = user_control(dialog, grid, {Field_Kind::Grid}, d, why);
  if (f == nullptr) return why;
  Grid_Model& g = f->ctl.grid;
  if (column < 1 || column > g.shown_columns || row < 1 || row > g.rows())
    return "grid " + std::to_string(grid) + " has no cell (" + std::to_string(column) + ", " + std::to_string(row) +
           "): " + std::to_string(g.shown_columns) + " columns, " + std::to_string(g.rows()) + " rows";
  cell = &g.cells[row - 1][column - 1];
  col = &g.columns[column - 1];
  const Field_State s = effective_state(*f, *cell, *col);
  if (s != Field_State::Enabled)
    return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") of grid " + std::to_string(grid) +
           " is " + field_state_name(s);
  return {};
}

void note_cell(int dialog, int grid, int column, int row, const Grid_Cell& c, const Grid_Column& col) {
  // Uses shown, so the transcript has the value the cell ended up with, after any cut, and not the
  // raw input.
  add_transcript("cell (" + std::to_string(column) + ", " + std::to_string(row) + ") of grid " + std::to_string(grid) +
                 " of dialog " + std::to_string(dialog) + " := " + quote(shown(c, col)));
}

}  // namespace

std::string user_focus_cell(int dialog, int grid, int column, int row) {
  Dialog* d = nullptr;
  Field* f = nullptr;
  Grid_Cell* c = nullptr;
  Grid_Column* col = nullptr;
  // A read-only cell can take the focus.
  std::string why = user_cell(dialog, grid, column, row, d, f, c, col);
  // A null cell means the dialog, the grid or the position was refused, and there is no state to
  // look at. This must come first, as the next test dereferences the pointers.
  if (!why.empty() && c == nullptr) return why;
  if (!why.empty() && effective_state(*f, *c, *col) != Field_State::Read_Only) return why;
  user_focus(*d, grid, column, row);
  return {};
}

namespace {

struct User_Cell {
  Dialog* d = nullptr;
  Field* f = nullptr;
  Grid_Cell* cell = nullptr;
  Grid_Column* col = nullptr;
};

// The cell the user can change, of a kind that `takes` accepts; "" when
// there is one.
std::string changeable_cell(int dialog, int grid, int column, int row, bool (*takes)(Cell_Kind), User_Cell& u) {
  // A read-only cell is refused here, unlike in user_focus_cell, because only an enabled one gives
  // an empty message.
  std::string why = user_cell(dialog, grid, column, row, u.d, u.f, u.cell, u.col);
  if (!why.empty()) return why;
  // takes is a plain function pointer, so the lambdas passed for it cannot capture anything.
  if (!takes(u.col->res.kind))
    return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") of grid " + std::to_string(grid) +
           " is a " + cell_kind_name(u.col->res.kind) + " cell";
  return {};
}

// The change is written down and reported.
std::string changed_cell(int dialog, int grid, int column, int row, const User_Cell& u) {
  // The change is noted before user_changed is called, so the transcript line has the user's own
  // value and stands ahead of anything that call leads to.
  note_cell(dialog, grid, column, row, *u.cell, *u.col);
  user_changed(*u.d, grid, column, row);
  return {};
}

}  // namespace

std::string user_set_cell(int dialog, int grid, int column, int row, const std::string& text) {
  User_Cell u;
  const auto typed = [](Cell_Kind k) { return k != Cell_Kind::Check && k != Cell_Kind::Option; };
  std::string why = changeable_cell(dialog, grid, column, row, typed, u);
  if (!why.empty()) return why;
  user_focus(*u.d, grid, column, row);
  // What the user types is not checked as a number, even in a number cell; a wrong entry stays
  // visible and is reported when the program reads the cell.
  u.cell->text = cut(*u.col, text);
  // Without this, grid_get_real would go on returning the number the program had put in before the
  // user typed.
  u.cell->has_exact = false;
  return changed_cell(dialog, grid, column, row, u);
}

std::string user_check_cell(int dialog, int grid, int column, int row, bool on) {
  User_Cell u;
  std::string why = changeable_cell(dialog, grid, column, row, [](Cell_Kind k) { return k == Cell_Kind::Check; }, u);
  if (!why.empty()) return why;
  user_focus(*u.d, grid, column, row);
  u.cell->checked = on;
  return changed_cell(dialog, grid, column, row, u);
}

std::string user_choose_cell(int dialog, int grid, int column, int row, int index) {
  User_Cell u;
  std::string why = changeable_cell(dialog, grid, column, row, [](Cell_Kind k) { return k == Cell_Kind::Option; }, u);
  if (!why.empty()) return why;
  const int n = static_cast<int>(u.col->res.options.size());
  // Checked before the focus moves, so a refused choice leaves both the focus and the cell alone.
  // The user cannot pick 0, that is, take a choice back.
  if (index < 1 || index > n)
    return "the cell has no option " + std::to_string(index) + " (it has " + std::to_string(n) + ")";
  user_focus(*u.d, grid, column, row);
  u.cell->option = index;
  return changed_cell(dialog, grid, column, row, u);
}

}  // namespace detail

}  // namespace guikit
