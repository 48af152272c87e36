/*
 * Turns a sequential summary into curves in two stages. read_summary finds the blocks and takes
 * the names of the quantities from the first one; run_dialog lets the user choose among them and
 * then fetches the chosen numbers from every block by line offset. Seq_Selection carries the
 * lines, names and choices between the stages and on to later runs of the dialog. A quantity's
 * number, counted from 1, is its grid row, its place in the names and the key to its line offset,
 * so these must change together. The curves are gathered in a local record and moved into
 * Generic_Graph_Data only when every value has been read.
 */
#include "plotter/generic_graphics/sequential_summary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "library/core/views.h"
#include "library/messages/message_windows.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "plotter/generic_graphics/reader_support.h"
#include "plotter/generic_graphics/resources.h"

namespace qv::generic_graphics {

namespace {

using detail::fail;
namespace gk = guikit;

using Lines = text::Text_Lines;

// The words of line l (from 1): four of up to 50 characters, blank beyond
// the line's own; a line outside the file has none.
struct Words {
  std::array<runtime::Fixed_Text<50>, 4> w;
  int count = 0;
};
Words words_of(const Lines& lines, int l) {
  Words out;
  // The count stays 0 for a line outside the file, so a caller that checks the count rejects it
  // like a short line.
  if (l < 1 || l > lines.size()) return out;
  text::Split_Into_Words(lines(l), text::Text_Array(out.w), out.count);
  return out;
}

// Tests the first seven characters after leading blanks without regard to case: "  NEW_REFINEMENT"
// opens a block, "NEW REF" does not.
bool opens_block(std::string_view line) {
  std::size_t k = 0;
  while (k < line.size() && line[k] == ' ') ++k;
  std::string w(line.substr(k, std::min<std::size_t>(7, line.size() - k)));
  // The cast matters because std::tolower is undefined for negative char values.
  for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return w == "new_ref";
}

// Accepts a word only when it holds exactly one number; value is left untouched on failure.
bool read_real(std::string_view word, float& value) {
  std::array<float, 2> v{};
  std::array<int, 2> iv{};
  int n = 0;
  if (runtime::Trim_Right(word).empty()) return false;
  text::GETNUM(word, lib::Vector_View<float>(v), lib::Vector_View<int>(iv), n);
  if (n != 1 || text::Text_Error_State.flag) return false;
  value = v[0];
  return true;
}

// The numbers found after a keyword, with the line to name in an error box.
struct Key_Numbers {
  std::array<float, 8> v{};
  std::array<int, 8> iv{};
  int count = 0;
  int line = 0;
};
// The search moves f to the line of the key. When no number is found, line falls back to the start
// of the range so that an error still points into the block.
Key_Numbers key_numbers(const Lines& lines, int first, int last, std::string_view key) {
  Key_Numbers k;
  int f = first;
  text::Find_Key_Values(text::Line_Array(lines), f, last, key, lib::Vector_View<float>(k.v),
                        lib::Vector_View<int>(k.iv), k.count);
  k.line = k.count > 0 ? f : first;
  return k;
}

// The name of a phase line, cut before its first ":" ("R_Bragg(%):" -> "R_Bragg(%)").
std::string cut_at_colon(std::string_view w) {
  const std::size_t c = w.find(':');
  return std::string(runtime::Trim_Right(c == std::string_view::npos ? w : w.substr(0, c)));
}

// A read of the summary: the lines, the blocks, the names and fresh
// choices, into `s` (Seq_Selection is replaced only when all went well).
bool read_summary(std::string_view path, Seq_Selection_Type& s, int& error) {
  if (!detail::load_lines(path)) {
    fail("No lines could be read", path, 0, {}, error);
    return false;
  }
  const Lines& lines = Generic_Reader.lines;
  const int n = Generic_Reader.n_lines;
  for (int l = 1; l <= n; ++l)
    if (opens_block(lines(l))) s.block_first.push_back(l);
  if (s.block_first.empty()) {
    fail("No Sequential Blocks was found!", path, 0, "no NEW_REFINEMENT line", error);
    return false;
  }
  // A block ends on the line before the next one starts, and the last block runs to the end of the
  // file: starts at 1 and 21 in a file of 40 lines give 1..20 and 21..40.
  s.nblocks = static_cast<int>(s.block_first.size());
  for (int j = 0; j < s.nblocks; ++j)
    s.block_last.push_back(j + 1 < s.nblocks ? s.block_first[static_cast<std::size_t>(j + 1)] - 1 : n);
  // Counts and names are taken from the first block alone; the later blocks are read with the same
  // offsets.
  const int s1 = s.block_first[0], e1 = s.block_last[0];

  auto& g = Generic_Graph_Data;
  // A title already in the record is kept; otherwise the text after the keyword becomes the title
  // that the dialog offers for editing.
  if (g.title.is_blank()) {
    std::string t;
    int f = s1;
    text::Find_Key_Text(text::Line_Array(lines), f, e1, "NEW_REFINEMENT", t);
    g.title = t;
  }
  const Key_Numbers numpar = key_numbers(lines, s1, e1, "NUMPAR");
  if (numpar.count != 1 || numpar.iv[0] < 0) {
    fail("Error reading the number of Parameters!", path, numpar.line, "NUMPAR", error);
    return false;
  }
  const Key_Numbers npatt = key_numbers(lines, s1, e1, "N_PATT");
  if (npatt.count != 1) {
    fail("Error reading the number of Patterns!", path, npatt.line, "N_PATT", error);
    return false;
  }
  const Key_Numbers nphase = key_numbers(lines, s1, e1, "NPHASE");
  if (nphase.count != 1 || nphase.iv[0] < 0) {
    fail("Error reading the number of Phases!", path, nphase.line, "NPHASE", error);
    return false;
  }
  s.nphase = nphase.iv[0];
  const int npar = numpar.iv[0];
  // The names are located from the GLOBAL_CHI_2 line: the phase lines start right after it and the
  // parameter lines follow them.
  int g_line = s1;
  {
    Key_Numbers chi = key_numbers(lines, s1, e1, "GLOBAL_CHI_2");
    if (chi.count > 0) g_line = chi.line;
  }
  // The parameter lines must lie in the first block before anything is
  // sized by NUMPAR: a count larger than the file names lines it has not.
  if (g_line + 3L * s.nphase + npar > e1) {
    const bool phases = g_line + 3L * s.nphase > e1;
    fail(phases ? "Error reading the Phase Parameters!" : "Error reading the Plot Parameters!", path, e1,
         phases ? "NPHASE " + std::to_string(s.nphase) + ": the block is too short"
                : "NUMPAR " + std::to_string(npar) + ": the block is too short",
         error);
    return false;
  }
  // Five fixed quantities come before the parameters: the temperature, the global chi and three of
  // the first phase. NUMPAR 10 gives 15 names, with the parameters as quantities 6 to 15.
  s.nnames = npar + 5;
  s.names.assign(static_cast<std::size_t>(s.nnames), runtime::Fixed_Text<50>{});
  s.names[0] = "Temperature/File Order";
  s.names[1] = "Global Chi**2";

  // Only the three lines of the first phase become quantities 3 to 5; those of further phases are
  // stepped over by the 3 * nphase offset below.
  for (int i = 1; i <= 3; ++i) {
    const Words w = words_of(lines, g_line + i);
    if (w.count != 4 || g_line + i > e1) {
      fail("Error reading the Phase Parameters!", path, g_line + i, "four words", error);
      return false;
    }
    s.names[static_cast<std::size_t>(1 + i)] = cut_at_colon(w.w[1].trimmed());
  }
  for (int p = 1; p <= npar; ++p) {
    const long l = static_cast<long>(g_line) + 3L * s.nphase + p;
    const Words w = l <= e1 ? words_of(lines, static_cast<int>(l)) : Words{};
    if (w.count != 4) {
      fail("Error reading the Plot Parameters!", path, static_cast<int>(std::min<long>(l, n + 1)), "four words", error);
      return false;
    }
    // Parameter p is quantity 5 + p, stored one place lower because the vector counts from 0.
    s.names[static_cast<std::size_t>(4 + p)] = w.w[1].trimmed();
  }
  // Every choice column gets one entry per name, so it can be indexed by quantity; quantity 1
  // starts as the X axis.
  for (auto* c : {&s.X, &s.Y, &s.E, &s.M, &s.L}) c->assign(static_cast<std::size_t>(s.nnames), 0);
  s.X[0] = 1;
  // A copy of its own, because Generic_Reader can be freed or refilled while the dialog may still
  // be shown again.
  s.lines = lines;
  s.kept = true;
  return true;
}

// The value and sigma of quantity r (from 1) in block j (from 1).
bool quantity_value(const Seq_Selection_Type& s, int r, int j, float& value, float& sd, std::string_view path,
                    int& error) {
  // Turns a quantity number into a line of block j and the words to read there. The offsets must
  // agree with the order in which read_summary built the names.
  const int first = s.block_first[static_cast<std::size_t>(j - 1)];
  const int last = s.block_last[static_cast<std::size_t>(j - 1)];
  long l = 0;
  int vw = 3, sw = 4;  // words of the value and its sigma, 0 none
  if (r == 1) {
    l = first + 4;
    sw = 0;
  } else if (r == 2) {
    l = first + 5;
    vw = 2;
    sw = 0;
  } else if (r <= 5) {
    l = first + r + 3;
  } else {
    // Steps over all phase lines: with two phases, quantity 6 lies at first + 12, just after the
    // six lines at first + 6 to first + 11.
    l = first + 3L * s.nphase + r;
  }
  const std::string field = "quantity " + std::to_string(r) + " (" + std::string(s.names[static_cast<std::size_t>(r - 1)].trimmed()) + ")";
  // Without this check a short block would yield numbers from the block after it.
  if (l > last) {
    fail("Error reading data!", path, first, "the block is too short for " + field, error);
    return false;
  }
  const Words w = words_of(s.lines, static_cast<int>(l));
  // A temperature written exactly "0.0000" counts as not given, and the file order in word 2 takes
  // its place. This is decided block by block and on the text, so "0.0" stays a temperature.
  if (r == 1 && runtime::Trim_Right(w.w[2].view()) == "0.0000") vw = 2;
  // Quantities without a sigma word report 0.
  sd = 0;
  if (!read_real(w.w[static_cast<std::size_t>(vw - 1)].view(), value)) {
    fail("Error reading data!", path, static_cast<int>(l), "word " + std::to_string(vw) + " of " + field, error);
    return false;
  }
  if (sw > 0 && !read_real(w.w[static_cast<std::size_t>(sw - 1)].view(), sd)) {
    fail("Error reading data!", path, static_cast<int>(l), "word " + std::to_string(sw) + " of " + field, error);
    return false;
  }
  return true;
}

// Counts the cells that hold exactly 1.
int checked_count(const std::vector<int>& c) { return static_cast<int>(std::count(c.begin(), c.end(), 1)); }

// The rows beyond the names stay out of reach; E and M only for poly-lines.
void set_grid_states(const Seq_Selection_Type& s, bool polyline) {
  gk::grid_set_column_state(Grid_Y, 3, polyline ? gk::Field_State::Enabled : gk::Field_State::Disabled);
  gk::grid_set_column_state(Grid_Y, 4, polyline ? gk::Field_State::Enabled : gk::Field_State::Disabled);
  int rows = 0;
  gk::grid_rows(Grid_X, rows);
  for (int r = s.nnames + 1; r <= rows; ++r) {
    gk::grid_set_cell_state(Grid_X, 1, r, gk::Field_State::Disabled);
    gk::grid_set_cell_state(Grid_X, 2, r, gk::Field_State::Disabled);
    for (int c = 1; c <= 5; ++c) gk::grid_set_cell_state(Grid_Y, c, r, gk::Field_State::Disabled);
  }
}

// Reads a check column and brings it to n entries, filling with 0 or cutting, so that callers can
// index it by quantity.
std::vector<int> column_of(int grid, int column, int n) {
  std::vector<int> c;
  gk::grid_get_check_column(grid, column, c);
  c.resize(static_cast<std::size_t>(n), 0);
  return c;
}

// Dialog 175 on `s`, then the data. error 1 on Cancel (or OK without a Y
// quantity) and on a value that cannot be read.
void run_dialog(std::string_view path, Seq_Selection_Type& s, int& error) {
  auto& g = Generic_Graph_Data;
  if (!gk::dialog_load(Dialog_Selection)) {
    error = 1;
    return;
  }
  gk::field_put_text(Field_Title, g.title.trimmed());
  // A blank legend is not written, which leaves the field with the text the dialog was loaded
  // with.
  if (!g.legend_x.is_blank()) gk::field_put_text(Field_Legend_X, g.legend_x.trimmed());
  if (!g.legend_y.is_blank()) gk::field_put_text(Field_Legend_Y, g.legend_y.trimmed());
  const int rows = std::max(s.nnames, 4);
  gk::grid_set_rows(Grid_X, rows);
  gk::grid_set_rows(Grid_Y, rows);
  for (int r = 1; r <= s.nnames; ++r) {
    gk::grid_put_text(Grid_X, 2, r, s.names[static_cast<std::size_t>(r - 1)].trimmed());
    gk::grid_put_text(Grid_Y, 2, r, s.names[static_cast<std::size_t>(r - 1)].trimmed());
  }
  const bool polyline = g.plot_type.view() == "polyl";
  set_grid_states(s, polyline);
  // One buffer of full grid height serves every column. The choice vectors all have nnames
  // entries, so each put overwrites what the previous one left there.
  std::vector<int> padded(static_cast<std::size_t>(rows), 0);
  auto put = [&](int grid, int col, const std::vector<int>& v) {
    std::copy(v.begin(), v.end(), padded.begin());
    gk::grid_put_check_column(grid, col, padded);
  };
  put(Grid_X, 1, s.X);
  put(Grid_Y, 1, s.Y);
  put(Grid_Y, 5, s.L);
  // For the other plot types the kept marker and error-bar choices stay in s without being shown.
  if (polyline) {
    put(Grid_Y, 4, s.M);
    put(Grid_Y, 3, s.E);
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  // Modeless, so that the loop below receives the messages itself and can enforce the limits while
  // the user is ticking cells.
  gk::dialog_show(gk::Dialog_Mode::Modeless);

  int button = 0;
  while (button == 0) {
    const gk::Message m = gk::next_message();
    // A close request of any window while the dialog is up cancels it.
    if (m.kind == gk::Message_Kind::Close_Request) {
      button = gk::Button_Cancel;
      continue;
    }
    // Messages of other windows are dropped while the dialog is up.
    if (m.window != Dialog_Selection) continue;
    if (m.kind == gk::Message_Kind::Push_Button && (m.value1 == gk::Button_Ok || m.value1 == gk::Button_Cancel)) {
      button = m.value1;
    } else if (m.kind == gk::Message_Kind::Field_Changed) {
      // The four fields give the first and last column and row of the change; equal pairs mean a
      // single cell.
      const bool in_cell = m.fields[0] == m.fields[2] && m.fields[1] == m.fields[3];
      const int col = m.fields[0], row = m.fields[1];
      if (m.value1 == Grid_X && m.value2 == Grid_X && in_cell && col == 1 && row >= 1 && row <= s.nnames) {
        // Makes the X column act like radio buttons: the new state of the cell is read, the column
        // is cleared and the state is put back. Ticking row 5 while row 2 is ticked leaves only
        // row 5; unticking row 5 leaves none.
        bool on = false;
        gk::grid_get_check(Grid_X, 1, row, on);
        gk::grid_put_check_column(Grid_X, 1, std::vector<int>(static_cast<std::size_t>(rows), 0));
        gk::grid_put_check(Grid_X, 1, row, on);
      } else if (m.value1 == Grid_Y && m.value2 == Grid_Y && in_cell && col == 1 && row >= 1) {
        // The tick has already been made when the message arrives, so a count above the maximum
        // means this row went over it and is unticked again.
        if (checked_count(column_of(Grid_Y, 1, rows)) > Max_Generic_Plots) {
          messages::Show_Information("Maximum number of curves attained!");
          gk::grid_put_check(Grid_Y, 1, row, false);
        }
      } else if (m.value2 == Radio_Polyline || m.value2 == Radio_Histogram || m.value2 == Radio_Polar) {
        int pos = 0;
        // The group is read through its first button and answers with a position from 1:
        // poly-line, histogram, polar.
        gk::field_get_radio(Radio_Polyline, pos);
        if (pos > 0) set_grid_states(s, pos == 1);
      }
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);

  // Whatever the cells were given, at most one X and at most 40 Y reach the data.
  std::vector<int> X = column_of(Grid_X, 1, s.nnames);
  std::vector<int> Y = column_of(Grid_Y, 1, s.nnames);
  // Returns before anything is stored in s, so the choices of the last accepted dialog come back
  // next time.
  if (button == gk::Button_Cancel || checked_count(Y) == 0) {
    gk::dialog_unload();
    error = 1;
    return;
  }
  int pos = 0;
  gk::field_get_radio(Radio_Polyline, pos);
  // Starts from the current type, which stands when no radio button is set.
  runtime::Fixed_Text<5> type = g.plot_type;
  if (pos == 1) type = "polyl";
  if (pos == 2) type = "histo";
  if (pos == 3) type = "polar";
  std::string title, lx, ly;
  gk::field_get_text(Field_Title, title);
  gk::field_get_text(Field_Legend_X, lx);
  gk::field_get_text(Field_Legend_Y, ly);
  // The choices are stored before any number is read, so they are offered again even if the
  // reading below fails. All fields must be fetched before dialog_unload.
  s.L = column_of(Grid_Y, 5, s.nnames);
  if (type.view() == "polyl") {
    s.M = column_of(Grid_Y, 4, s.nnames);
    s.E = column_of(Grid_Y, 3, s.nnames);
  }
  gk::dialog_unload();

  // The first ticked row wins and quantity 1 is the default: ticks at 3 and 7 give 3, no tick
  // gives 1.
  int xq = 1;
  bool seen = false;
  for (int r = 1; r <= s.nnames; ++r) {
    if (X[static_cast<std::size_t>(r - 1)] != 1) continue;
    if (!seen) xq = r;
    seen = true;
  }
  std::fill(X.begin(), X.end(), 0);
  X[static_cast<std::size_t>(xq - 1)] = 1;
  int kept = 0;
  // Ticks beyond the limit are dropped from the bottom of the grid, so the first 40 in row order
  // remain.
  for (int& y : Y)
    if (y == 1 && ++kept > Max_Generic_Plots) y = 0;
  s.X = X;
  s.Y = Y;

  // The points into a new record first: a value that cannot be read leaves
  // the window's data as they were.
  const int n_plots = checked_count(Y);
  Generic_Graph_Data_Type d;
  d.size_arrays(s.nblocks, n_plots);
  for (int j = 1; j <= s.nblocks; ++j) {
    float v = 0, sd = 0;
    // The sigma of the X quantity is not stored, yet an unreadable sigma word still stops the
    // whole build.
    if (!quantity_value(s, xq, j, v, sd, path, error)) return;
    // Each curve carries its own X values, so the same number is repeated for every curve.
    for (int k = 1; k <= n_plots; ++k) d.X(j, k) = v;
  }
  // Works on a copy, so an early return leaves the window's plots alone. The three flags are
  // cleared in every slot, or those of an earlier chart would survive in slots this one does not
  // use.
  std::array<Generic_Plot, Max_Generic_Plots> plots = g.plots;
  for (auto& p : plots) p.show_legend = p.error_bars = p.markers = false;
  // k numbers the curves and r the quantities: ticks at quantities 2, 6 and 9 become curves 1, 2
  // and 3.
  int k = 0;
  for (int r = 1; r <= s.nnames; ++r) {
    if (Y[static_cast<std::size_t>(r - 1)] != 1) continue;
    ++k;
    Generic_Plot& p = plots[static_cast<std::size_t>(k - 1)];
    p.show_legend = s.L[static_cast<std::size_t>(r - 1)] == 1;
    p.markers = s.M[static_cast<std::size_t>(r - 1)] == 1;
    p.error_bars = s.E[static_cast<std::size_t>(r - 1)] == 1;
    // Labels are cut at 40 characters, while the names may have 50.
    p.label = s.names[static_cast<std::size_t>(r - 1)].trimmed().substr(0, 40);
    for (int j = 1; j <= s.nblocks; ++j) {
      float v = 0, sd = 0;
      if (!quantity_value(s, r, j, v, sd, path, error)) return;
      d.Y(j, k) = v;
      d.S(j, k) = sd;
    }
  }
  for (auto& p : plots) p.n_points = s.nblocks;
  // No step from here on returns early, so the record changes as a whole. The sizes are taken over
  // together with the arrays they belong to.
  g.plot_type = type.view();
  g.title = title;
  g.legend_x = lx;
  g.legend_y = ly;
  g.n_plots = n_plots;
  g.plots = plots;
  g.max_points = d.max_points;
  g.columns = d.columns;
  g.x = std::move(d.x);
  g.y = std::move(d.y);
  g.sigma = std::move(d.sigma);
  error = 0;
}

}  // namespace

// Assigning a fresh value also resets kept, which makes the next call read the file.
void Free_Seq_Selection() { Seq_Selection = Seq_Selection_Type{}; }

void Read_Sequential_Summary(std::string_view path, bool read_file, int& error) {
  error = 0;
  if (!read_file && Seq_Selection.kept) {
    int count = 0;
    // The kept lines are used, but the file must still exist and have a line. Here path serves
    // only this check and the error texts.
    text::Count_File_Lines(path, count);
    if (count < 1) return fail("No lines could be read", path, 0, {}, error);
    return run_dialog(path, Seq_Selection, error);
  }
  Seq_Selection_Type s;
  if (!read_summary(path, s, error)) return;
  // The summary is kept before the dialog runs, so after Cancel it can be shown again without
  // another read. A failed read returns earlier and leaves the previous selection in place.
  Seq_Selection = std::move(s);
  run_dialog(path, Seq_Selection, error);
}

}  // namespace qv::generic_graphics
