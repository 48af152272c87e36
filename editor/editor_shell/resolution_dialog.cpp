// The Instrumental Resolution File dialog (305): a resolution template
// loaded into its three pages, edited and saved.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/imports_templates.h"
#include "editor/editor_shell/resolution_template.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_shell {

namespace es = editor_settings;
namespace gk = guikit;

namespace {

// The three pages are dialogs of their own: each is selected before its fields are used, and its
// number arrives as the window of its messages.
constexpr int Irf_Dialog = 305;
constexpr int Cw_Page = 310;
constexpr int Tof_Page = 309;
constexpr int Table_Page = 308;
constexpr int Irf_Tab = 1131;
constexpr int Table_Grid = 1489;
// Each row holds two points side by side, so the grid has room for 60.
constexpr int Table_Rows = 30;
constexpr char No_Name[] = "You need introduce the name of the IRF file";

// The .irf file this dialog last loaded or saved (an absolute name) and its
// text then: Save writes it again without a question, as it does a new
// file; any other file of the name typed is asked about first.
thread_local std::string Own_File, Own_File_Text;

// When the file cannot be read Own_File becomes empty, and the next Save over an existing file
// asks first.
void take_own_file(const std::string& file) {
  Own_File_Text.clear();
  Own_File = os::read_whole_file(file, Own_File_Text) ? os::absolute_name(file) : std::string();
}

// No question is asked when there is no such file, when the name is a directory, or when it is
// this dialog's own file with unchanged text. Comparing the text catches a file that something
// else rewrote since it was loaded or saved.
bool replace_allowed(const std::string& file) {
  const os::File_Info f = os::file_info(file);
  std::string now;
  if (!f.exists || (f.attributes & os::Attribute_Directory) != 0 ||
      (os::absolute_name(file) == Own_File && os::read_whole_file(file, now) && now == Own_File_Text))
    return true;
  return gk::ask_replace_file(file, "Template Files for Quorvane");
}

// A check box and the controls that are usable only while it is ticked.
struct Block {
  int check;
  std::initializer_list<int> controls;
};
// Both tables need nine entries: clear_page and check_changed are given that number literally, and
// the message loop picks one of the two arrays in a single expression. Box 1501 with list 1465
// stands on both pages, so the selected page decides which one is meant.
constexpr Block Cw_Blocks[] = {{1501, {1465}},       {1467, {1470, 1461}}, {1466, {1469}},
                               {1496, {1499, 1500}}, {1494, {1497}},       {1495, {1498}},
                               {1502, {1503}},       {1468, {1471}},       {1484, {1485}}};
constexpr Block Tof_Blocks[] = {{1501, {1465}}, {1475, {1481}}, {1504, {1505}}, {1472, {1480}}, {1476, {1482}},
                                {1477, {1483}}, {1474, {1462}}, {1478, {1464}}, {1479, {1473}}};

gk::Field_State state(bool on) { return on ? gk::Field_State::Enabled : gk::Field_State::Disabled; }

void set_states(std::initializer_list<int> fields, bool on) {
  for (int f : fields) gk::field_set_state(f, state(on));
}

// Reads from the currently selected dialog, so the caller selects the page first; a failed read
// counts as not ticked.
bool checked(int box) {
  bool on = false;
  gk::field_get_check(box, on);
  return on;
}

// Gives 0 when the list yields no choice, which callers treat as no valid position.
int option(int list) {
  int k = 0;
  gk::field_get_option(list, k);
  return k;
}

// A cell or field that holds no valid number gives 0.
float cell(int grid, int column, int row) {
  double v = 0.0;
  if (!gk::grid_get_real(grid, column, row, v) || !std::isfinite(v)) v = 0.0;
  // Clears the error a blank or malformed cell leaves in the kit, so that a later check does not
  // find it.
  gk::clear_error();
  return static_cast<float>(v);
}
float real_field(int field) {
  double v = 0.0;
  if (!gk::field_get_real(field, v) || !std::isfinite(v)) v = 0.0;
  gk::clear_error();
  return static_cast<float>(v);
}
// Grid columns count from 1 and the array from 0: v[0] comes from column 1.
void cells(int grid, float* v, int n, int row = 1) {
  for (int k = 0; k < n; ++k) v[k] = cell(grid, k + 1, row);
}
void put_cells(int grid, const float* v, int n, int row = 1) {
  for (int k = 0; k < n; ++k) gk::grid_put_real(grid, k + 1, row, v[k]);
}

// Only these list positions go with a number in field 1500; for the others it is disabled and not
// read.
bool geometry_has_value(int position) { return position == 3 || position == 4 || position == 6; }

// The page of resolution kind k made current, the others' tabs disabled.
void select_kind(int k) {
  int page = 0;
  if (k == -1 || (k >= 1 && k <= 3)) page = Cw_Page;
  else if (k == 4) page = Table_Page;
  else if (k == 5 || k == 6) page = Tof_Page;
  // Kinds outside -1 and 1 to 6 leave the tabs as they were.
  if (page == 0) return;
  gk::dialog_select(Irf_Dialog);
  // The tabs are enabled or disabled before the page is selected, because the wanted one may still
  // be disabled from the previous kind.
  for (int p : {Cw_Page, Tof_Page, Table_Page}) gk::tab_set_enabled(Irf_Tab, p, p == page);
  gk::tab_select(Irf_Tab, page);
}

// The table page's rows for n points: two points a row.
void size_table(int n) {
  gk::dialog_select(Table_Page);
  // Without points the whole grid is disabled, but its cells keep their contents.
  if (n < 1) {
    gk::field_set_state(Table_Grid, gk::Field_State::Disabled);
    return;
  }
  gk::field_set_state(Table_Grid, gk::Field_State::Enabled);
  // For 5 points r is 3: rows 1 and 2 are open, row 3 only in columns 1 to 4, and the remaining
  // cells are emptied and made read-only. With 6 points row 3 is open across.
  const int r = std::min((n + 1) / 2, Table_Rows);
  for (int row = 1; row <= Table_Rows; ++row)
    for (int c = 1; c <= 8; ++c) {
      const bool open = row < r || (row == r && (c <= 4 || n % 2 == 0));
      if (!open) gk::grid_clear_cells(Table_Grid, c, row, c, row);
      gk::grid_set_cell_state(Table_Grid, c, row, open ? gk::Field_State::Enabled : gk::Field_State::Read_Only);
    }
}

// Reads the dialog into a template, the reverse of fill. Only the page belonging to the kind is
// read, and a block whose box is not ticked keeps the values a new IRF_Template starts with. The
// main dialog is selected again at the end.
IRF_Template collect() {
  IRF_Template t;
  gk::dialog_select(Irf_Dialog);
  gk::field_get_text(1463, t.title);
  gk::field_get_int(1488, t.ireso);
  const int k = t.ireso;
  if (k == -1 || (k >= 1 && k <= 3)) {
    gk::dialog_select(Cw_Page);
    t.jobt_on = checked(1501);
    if (t.jobt_on) t.jobt = option(1465);
    t.prof_on = checked(1467);
    if (t.prof_on) {
      const int pos = option(1470);
      // The list's order differs from the profile numbers, so the position is translated here and
      // back again in fill.
      t.profile = Profile_Of_List_Position(pos);
      // Position 10 has no shape values; the message loop disables grid 1461 for it as well.
      if (pos != 10) cells(1461, t.shape, 3);
    }
    if ((t.wave_on = checked(1466))) cells(1469, t.wave, 3);
    t.geom_on = checked(1496);
    if (t.geom_on) {
      const int pos = option(1499);
      // A position outside 1 to 6, such as 0 for no choice, is stored as 0.
      t.geometry = pos >= 1 && pos <= 6 ? pos : 0;
      if (geometry_has_value(pos)) t.geom_value = real_field(1500);
    }
    if ((t.range_on = checked(1502))) cells(1503, t.range, 3);
    if ((t.cthm_on = checked(1494))) t.cthm = real_field(1497);
    if ((t.rkk_on = checked(1495))) t.rkk = real_field(1498);
    if ((t.asym_on = checked(1468))) cells(1471, t.asym, 2);
    // The first row is stored whenever the box is ticked, with 0 for blank cells. The second
    // counts only if its first cell holds a number; otherwise uvw_rows stays 1.
    if (checked(1484)) {
      cells(1485, t.uvw[0], 6, 1);
      t.uvw_rows = 1;
      double first = 0.0;
      const bool second = gk::grid_get_real(1485, 1, 2, first) && std::isfinite(first);
      gk::clear_error();
      if (second) {
        t.uvw_rows = 2;
        for (int c = 1; c <= 6; ++c) {
          double v = 0.0;
          const bool ok = gk::grid_get_real(1485, c, 2, v) && std::isfinite(v);
          gk::clear_error();
          // The second row ends at its first blank cell: with numbers in columns 1 to 3 and 5,
          // only the first three are taken.
          if (!ok) break;
          t.uvw[1][c - 1] = static_cast<float>(v);
        }
      }
    }
  } else if (k == 4) {
    gk::dialog_select(Table_Page);
    gk::field_get_int(1493, t.points);
    // Keeps a typed count within the table array, which the loop below indexes by point.
    t.points = std::clamp(t.points, 0, Max_IRF_Points);
    // Odd points stand in columns 2 to 4 and even ones in 6 to 8; columns 1 and 5 hold their
    // numbers. With 5 points the last pass reads row 3, and the test below skips its right half.
    for (int p = 1; p <= t.points; p += 2) {
      const int row = (p + 1) / 2;
      for (int c = 0; c < 3; ++c) t.table[p - 1][c] = cell(Table_Grid, 2 + c, row);
      if (p < t.points)
        for (int c = 0; c < 3; ++c) t.table[p][c] = cell(Table_Grid, 6 + c, row);
    }
  } else if (k == 5 || k == 6) {
    gk::dialog_select(Tof_Page);
    t.jobt_on = checked(1501);
    if (t.jobt_on) t.jobt = option(1465);
    if ((t.twoth_on = checked(1475))) t.twoth = real_field(1481);
    if ((t.range_on = checked(1504))) cells(1505, t.range, 3);
    // Kind 5 takes two values from this grid, kind 6 only the first.
    if ((t.d2tof_on = checked(1472))) cells(1480, t.d2tof, k == 5 ? 2 : 1);
    if ((t.sigma_on = checked(1476))) cells(1482, t.sigma, 3);
    if ((t.gamma_on = checked(1477))) cells(1483, t.gamma, 3);
    if ((t.d2tot_on = checked(1474))) cells(1462, t.d2tot, 4);
    if ((t.alfbe_on = checked(1478))) cells(1464, t.alfbe, 4);
    if ((t.alfbt_on = checked(1479))) cells(1473, t.alfbt, 4);
  }
  gk::dialog_select(Irf_Dialog);
  return t;
}

// Every check box of a page cleared, its controls disabled and emptied.
void clear_page(int page, const Block* blocks, int n) {
  gk::dialog_select(page);
  for (int b = 0; b < n; ++b) {
    gk::field_put_check(blocks[b].check, false);
    for (int c : blocks[b].controls) {
      gk::field_set_state(c, gk::Field_State::Disabled);
      int columns = 0;
      // This call doubles as the test for a grid: it fails for a plain field or list, and the
      // error it leaves is cleared in the other branch.
      if (gk::grid_columns(c, columns)) {
        int rows = 0;
        gk::grid_rows(c, rows);
        if (rows > 0 && columns > 0) gk::grid_clear_cells(c, 1, 1, columns, rows);
      } else {
        gk::clear_error();
      }
    }
  }
  gk::clear_error();
}

// A block's box and its controls from its flag.
void show_block(int box, std::initializer_list<int> controls, bool on) {
  gk::field_put_check(box, on);
  set_states(controls, on);
}

// Shows a template in the dialog. The page is cleared before it is filled, so nothing from the
// file loaded before remains in a block the new one leaves out.
void fill(const IRF_Template& t) {
  gk::dialog_select(Irf_Dialog);
  gk::field_put_text(1463, t.title);
  gk::field_put_int(1488, t.ireso);
  const int k = t.ireso;
  if (k == -1 || (k >= 1 && k <= 3)) {
    clear_page(Cw_Page, Cw_Blocks, 9);
    show_block(1501, {1465}, t.jobt_on);
    // A value outside the list's six entries leaves the selection alone.
    if (t.jobt_on && t.jobt >= 1 && t.jobt <= 6) gk::field_put_option(1465, t.jobt);
    show_block(1467, {1470, 1461}, t.prof_on);
    if (t.prof_on) {
      const int pos = List_Position_Of_Profile(t.profile);
      if (pos > 0) gk::field_put_option(1470, pos);
      // Profile 7 takes no shape values, so the grid that show_block has just enabled is disabled
      // again.
      if (t.profile == 7) gk::field_set_state(1461, gk::Field_State::Disabled);
      else put_cells(1461, t.shape, 3);
    }
    show_block(1466, {1469}, t.wave_on);
    if (t.wave_on) put_cells(1469, t.wave, 3);
    show_block(1496, {1499, 1500}, t.geom_on);
    if (t.geom_on) {
      if (t.geometry >= 1 && t.geometry <= 6) gk::field_put_option(1499, t.geometry);
      // Has to follow show_block, which enables 1500 together with the list whatever the geometry
      // is.
      gk::field_set_state(1500, state(geometry_has_value(t.geometry)));
      gk::field_put_text(1500, runtime::Format_Text("(f10.4)", {t.geom_value}));
    }
    show_block(1494, {1497}, t.cthm_on);
    if (t.cthm_on) gk::field_put_text(1497, runtime::Format_Text("(f10.4)", {t.cthm}));
    show_block(1495, {1498}, t.rkk_on);
    if (t.rkk_on) gk::field_put_text(1498, runtime::Format_Text("(f10.4)", {t.rkk}));
    show_block(1502, {1503}, t.range_on);
    if (t.range_on) put_cells(1503, t.range, 3);
    show_block(1468, {1471}, t.asym_on);
    if (t.asym_on) put_cells(1471, t.asym, 2);
    show_block(1484, {1485}, t.uvw_rows > 0);
    // The bound keeps the loop inside the uvw array if the template reports more rows than it can
    // hold.
    for (int r = 0; r < std::min(t.uvw_rows, Max_IRF_Rows); ++r) put_cells(1485, t.uvw[r], 6, r + 1);
  } else if (k == 4) {
    gk::dialog_select(Table_Page);
    const int points = std::clamp(t.points, 0, Max_IRF_Points);
    gk::field_put_int(1493, points);
    // The grid is sized before it is filled, since sizing empties and locks the cells beyond the
    // count.
    size_table(points);
    gk::dialog_select(Table_Page);
    for (int p = 1; p <= points; p += 2) {
      const int row = (p + 1) / 2;
      gk::grid_put_text(Table_Grid, 1, row, runtime::Format_Text("(i2)", {p}));
      for (int c = 0; c < 3; ++c) gk::grid_put_real(Table_Grid, 2 + c, row, t.table[p - 1][c], "(f10.4)");
      // An odd count leaves the right half of the last row without a point.
      if (p < points) {
        gk::grid_put_text(Table_Grid, 5, row, runtime::Format_Text("(i2)", {p + 1}));
        for (int c = 0; c < 3; ++c) gk::grid_put_real(Table_Grid, 6 + c, row, t.table[p][c], "(f10.4)");
      }
    }
  } else if (k == 5 || k == 6) {
    clear_page(Tof_Page, Tof_Blocks, 9);
    show_block(1501, {1465}, t.jobt_on);
    if (t.jobt_on && t.jobt >= 1 && t.jobt <= 6) gk::field_put_option(1465, t.jobt);
    show_block(1475, {1481}, t.twoth_on);
    if (t.twoth_on) gk::field_put_text(1481, runtime::Format_Text("(f10.4)", {t.twoth}));
    // One line for each grid block of this page: its box, its grid, its flag, its values and how
    // many there are, so that one loop shows them all.
    const struct {
      int box, grid;
      bool on;
      const float* v;
      int n;
    } rows[] = {{1504, 1505, t.range_on, t.range, 3}, {1472, 1480, t.d2tof_on, t.d2tof, 2},
                {1476, 1482, t.sigma_on, t.sigma, 3}, {1477, 1483, t.gamma_on, t.gamma, 3},
                {1474, 1462, t.d2tot_on, t.d2tot, 4}, {1478, 1464, t.alfbe_on, t.alfbe, 4},
                {1479, 1473, t.alfbt_on, t.alfbt, 4}};
    for (const auto& r : rows) {
      show_block(r.box, {r.grid}, r.on);
      if (r.on) put_cells(r.grid, r.v, r.n);
    }
  }
  gk::dialog_select(Irf_Dialog);
}

std::string trimmed_name() {
  std::string name;
  // Leaves the main dialog selected, which the button branches rely on. A name of blanks only
  // comes back empty and is refused by them.
  gk::dialog_select(Irf_Dialog);
  gk::field_get_text(1460, name);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  return name;
}

// A check box of a page ticked or cleared: its controls follow.
void check_changed(int page, int box) {
  gk::dialog_select(page);
  const bool on = checked(box);
  if (page == Cw_Page && box == 1467) {
    set_states({1470, 1461}, on);
  } else if (page == Cw_Page && box == 1496) {
    gk::field_set_state(1499, state(on));
    // Field 1500 needs both the ticked box and a geometry that takes a value; ticking the box
    // alone does not open it.
    gk::field_set_state(1500, state(on && geometry_has_value(option(1499))));
  } else {
    const Block* blocks = page == Cw_Page ? Cw_Blocks : Tof_Blocks;
    for (int b = 0; b < 9; ++b)
      if (blocks[b].check == box)
        for (int c : blocks[b].controls) gk::field_set_state(c, state(on));
  }
}

}  // namespace

// Runs the dialog with a message loop of its own until button 1486 or cancel. Field changes only
// adjust which pages and controls are usable; files are read and written only from the buttons.
void Edit_Resolution_File() {
  gk::dialog_load(Irf_Dialog);
  gk::tab_set_enabled(Irf_Tab, Tof_Page, false);
  gk::tab_set_enabled(Irf_Tab, Table_Page, false);
  gk::dialog_select(Cw_Page);
  // The value controls of the first page start disabled; check_changed opens them when their box
  // is ticked, or fill does after a load.
  set_states({1465, 1470, 1461, 1469, 1499, 1500, 1503, 1497, 1498, 1471, 1485}, false);
  gk::dialog_select(Irf_Dialog);
  gk::tab_select(Irf_Tab, Cw_Page);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  // Field changes are reported only while this dialog runs; the end of the routine turns them off
  // again.
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = gk::next_message();
    es::Editor_Shell_State.Last_Message = m;
    // Messages of other windows are dropped here, after being recorded in Last_Message.
    if (m.window != Irf_Dialog && m.window != Cw_Page && m.window != Tof_Page && m.window != Table_Page) continue;
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == m.value2) {
      const int f = m.value1;
      if (m.window == Irf_Dialog && f == 1488) {
        gk::dialog_select(Irf_Dialog);
        int k = 0;
        gk::field_get_int(1488, k);
        // Zero is refused and the current page stays; another unknown kind is ignored silently by
        // select_kind.
        if (k == 0) messages::Show_Error("Zero value is not permitted");
        else select_kind(k);
      } else if ((m.window == Cw_Page || m.window == Tof_Page) && f != 1465 && f != 1470 && f != 1499) {
        bool is_box = false;
        // Changes in value fields arrive here too; only a box listed in the page's table has
        // controls to switch.
        for (const Block& b : m.window == Cw_Page ? Cw_Blocks : Tof_Blocks) is_box = is_box || b.check == f;
        if (is_box) check_changed(m.window, f);
      } else if (m.window == Cw_Page && f == 1470) {
        gk::dialog_select(Cw_Page);
        gk::field_set_state(1461, state(option(1470) != 10));
      } else if (m.window == Cw_Page && f == 1499) {
        gk::dialog_select(Cw_Page);
        gk::field_set_state(1500, state(geometry_has_value(option(1499))));
      } else if (m.window == Table_Page && f == 1493) {
        gk::dialog_select(Table_Page);
        int n = 0;
        gk::field_get_int(1493, n);
        size_table(n);
      }
      // Each branch may have left a page selected, so the main dialog is selected again before the
      // next message.
      gk::dialog_select(Irf_Dialog);
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const int b = m.value1;
    if (b == 1105) {
      gk::dialog_select(Irf_Dialog);
      // The name field is emptied before the chooser opens, so cancelling it leaves no name.
      // Choosing only fills in the name; the file is read by button 1459.
      gk::field_put_text(1460, "");
      std::string name;
      if (gk::choose_file(gk::Chooser_Mode::Open, 0, "Name of Instrumental Resolution File|*.irf|",
                          "Template Files for Quorvane", "", name))
        name = es::Without_Extension(name);
      else
        name.clear();
      gk::dialog_select(Irf_Dialog);
      gk::field_put_text(1460, name);
    } else if (b == 1458) {
      // The order matters: the question about replacing comes first, the dialog is collected and
      // written only if that is allowed, and the file is remembered as this dialog's own only
      // after a successful write.
      const std::string name = trimmed_name();
      if (name.empty()) {
        messages::Show_Error(No_Name);
      } else if (replace_allowed(name + ".irf") && Write_Resolution_Template(name, collect())) {
        take_own_file(name + ".irf");
      }
    } else if (b == 1459) {
      const std::string name = trimmed_name();
      if (name.empty()) {
        messages::Show_Error(No_Name);
      } else {
        // The kind comes from the file itself and is needed to read the rest. A nonzero one is
        // shown and its page opened before the template is read.
        const int ireso = Get_IRF_Resolution_Type(name + ".irf");
        if (ireso != 0) {
          gk::dialog_select(Irf_Dialog);
          gk::field_put_int(1488, ireso);
          select_kind(ireso);
        }
        IRF_Template t;
        // If the read fails, the fields of the page and the remembered file stay as they were.
        if (Read_Resolution_Template(name, ireso, t)) {
          fill(t);
          take_own_file(name + ".irf");
        }
      }
    } else if (b == 1486 || b == gk::Button_Cancel) {
      break;
    }
    gk::dialog_select(Irf_Dialog);
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_select(Irf_Dialog);
  gk::dialog_unload();
}

}  // namespace qv::editor_shell
