// The Profile Parameters dialog (200): scale and overall B, the cell, and on
// three pages the widths and shapes, the asymmetry or decay parameters and
// the preferred orientation of a phase in a pattern. Which cells hold which
// slot follows the pattern's kind (Uni) and the phase's profile function
// (Npr), decided once at opening; the same bindings fill the grids and are
// read back on OK.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_profile_dialogs/dialog_support.h"
#include "editor/editor_profile_dialogs/editor_profile_dialogs.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"

namespace qv::editor_profile_dialogs {

namespace gk = guikit;
namespace cc = editor_code_cells;
namespace em = editor_model;
using namespace detail;

namespace {

constexpr int Dialog = 200, Width_Page = 143, Asym_Page = 266, Pref_Page = 287;
constexpr int Factors = 1266, Cell = 1378, Tabs = 1441;
constexpr int Width_Grid = 1381, Shape_Grid = 1380, Lambda2_Grid = 1222, Lambda2_Box = 1104;
constexpr int Sl_Dl_Grid = 1383, Asym_Grid = 1382, Decay_Grid = 1384;
constexpr int Pref_Grid = 1068, Axes_Grid = 1069, Axes_Spinner = 1511, Steps_Spinner = 1512;
constexpr const char* Factor_Format = "(g12.5)";
constexpr const char* Length_Format = "(f11.6)";
constexpr const char* Angle_Format = "(f11.3)";
constexpr const char* Page_Format = "(f12.6)";
// The rows of the axes grid. The stored number of axes may be larger, so loops over the rows are
// clamped to this.
constexpr int Max_Axes = 5;

// Ties a value cell in row 1 of a grid to a slot; the box of the value stands in the next column.
struct Binding {
  int grid, column, slot;
};

// The pattern kind, Npr and Nor are copied at opening, and the two lists are built from them once.
// Filling and OK walk the same lists, so a cell cannot be shown from one slot and stored in
// another.
struct Layout {
  int p = 1, n = 1, uni = 0, npr = 0, nor = 0;
  std::vector<Binding> width;  // page 143 (widths and shapes)
  std::vector<Binding> asym;   // page 266
  bool axes_changed = false;
};

// Headings go over the value columns 1, 3, 5 and so on; the box columns between them are left as
// they are.
void label(int grid, std::initializer_list<const char*> names) {
  int c = 1;
  for (const char* s : names) {
    gk::grid_set_column_header(grid, c, s);
    c += 2;
  }
}

// Both ends are included, and a first column beyond the last closes nothing, which the layout
// below uses with 9 and 8.
void read_only(int grid, int first, int last) {
  for (int c = first; c <= last; ++c) gk::grid_set_cell_state(grid, c, 1, gk::Field_State::Read_Only);
}

// Sets up the grids and records their bindings in one pass, so page 143 must be the selected one.
void layout_width_page(Layout& l) {
  auto& w = l.width;
  // Slots 3, 4, 5 and 34 fill columns 1, 3, 5 and 7 for every pattern kind; only the headings
  // differ.
  for (int k = 0; k < 4; ++k) w.push_back({Width_Grid, 2 * k + 1, k < 3 ? 3 + k : 34});
  if (l.uni == 1) {
    // Ten pairs of columns for nine values: slots 46 to 50 follow in columns 9 to 17, and the last
    // pair stays blank and unbound.
    gk::grid_set_columns(Width_Grid, 20);
    label(Width_Grid, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz", " "});
    label(Shape_Grid, {"Extinc", "Abs1", "Abs2", " "});
    read_only(Shape_Grid, 7, 8);
    gk::field_set_state(Lambda2_Box, gk::Field_State::Disabled);
    gk::field_set_state(Lambda2_Grid, gk::Field_State::Disabled);
    for (int k = 0; k < 5; ++k) w.push_back({Width_Grid, 9 + 2 * k, 46 + k});
    w.push_back({Shape_Grid, 1, 17});
    // Slots 41 and 42 join the shape grid only for these functions.
    if (l.npr == 4 || l.npr >= 8) {
      w.push_back({Shape_Grid, 3, 41});
      w.push_back({Shape_Grid, 5, 42});
    }
    return;
  }
  // Function 11 needs a second set of widths: slots 46 to 48 go to columns 9 to 13, then 41 and 42
  // to columns 15 and 17. Slots 49 and 50 appear in the shape grid instead.
  if (l.npr == 11) {
    label(Width_Grid, {"Ul", "Vl", "Wl"});
    for (int k = 0; k < 3; ++k) w.push_back({Width_Grid, 9 + 2 * k, 46 + k});
    w.push_back({Width_Grid, 15, 41});
    w.push_back({Width_Grid, 17, 42});
    gk::grid_set_columns(Width_Grid, 18);
  } else {
    gk::grid_set_columns(Width_Grid, 8);
  }
  // One row of the table below. A null name keeps the heading the grid already has, and slot 0
  // means that the column has no binding.
  struct Shape {
    std::array<const char*, 4> names;
    std::array<int, 4> slots;
    int first_closed;  // first read-only column, 9 for none
  };
  // The starting value closes all eight columns, and it stands for a function below 13 that has no
  // case.
  Shape s{{" ", " ", " ", " "}, {0, 0, 0, 0}, 1};
  switch (l.npr) {
    case 4: s = {{"Eta_0", "X", "Y", "Shp1"}, {17, 15, 16, 41}, 9}; break;
    case 5:
    case 12: s = {{"Eta_0", "X", " ", " "}, {17, 15, 0, 0}, 5}; break;
    case 6: s = {{"m_0", "X", "Y", " "}, {17, 15, 16, 0}, 7}; break;
    // Slots 41 and 42 are not listed here for functions 7 and 12, because layout_asym_page binds
    // them in a grid of its own.
    case 7: s = {{"X", "Y", "SZ", " "}, {15, 16, 51, 0}, 7}; break;
    case 8:
    case 9:
    case 10: s = {{"Shp1", "Shp2", " ", " "}, {41, 42, 0, 0}, 5}; break;
    case 11: s = {{"Eta_0l", "X_l", "Eta_0r", "X_r "}, {17, 15, 49, 50}, 9}; break;
    default:
      if (l.npr >= 13) s = {{nullptr, nullptr, nullptr, nullptr}, {0, 0, 0, 0}, 9};
      break;
  }
  // For function 6, k = 0 heads column 1 "m_0" and binds slot 17; k = 3 has slot 0, so column 7
  // gets no binding and is closed with column 8.
  for (int k = 0; k < 4; ++k) {
    if (s.names[k] != nullptr) gk::grid_set_column_header(Shape_Grid, 2 * k + 1, s.names[k]);
    if (s.slots[k] != 0) w.push_back({Shape_Grid, 2 * k + 1, s.slots[k]});
  }
  read_only(Shape_Grid, s.first_closed, 8);
}

void layout_asym_page(Layout& l) {
  gk::field_set_state(Decay_Grid, gk::Field_State::Disabled);
  if (l.uni != 0) {
    // The tab caption belongs to the main dialog, so that is selected for the change and the page
    // right after it, before its grids are headed.
    gk::dialog_select(Dialog);
    gk::tab_set_caption(Tabs, Asym_Page, "Exponential Decay Parameters");
    gk::dialog_select(Asym_Page);
    label(Asym_Grid, {"Alph0", "Beta0", "Alph1", l.npr == 13 ? "kappa" : "Beta1"});
    if (l.npr == 10) {
      gk::field_set_state(Decay_Grid, gk::Field_State::Enabled);
      label(Decay_Grid, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
    }
  } else {
    label(Asym_Grid, {"Asym1", "Asym2", "Asym3", "Asym4"});
  }
  auto& a = l.asym;
  // Slots 14, 35, 36 and 37 serve the asymmetry and the decay parameters alike; the pattern kind
  // changes only their headings.
  a.push_back({Asym_Grid, 1, 14});
  for (int k = 0; k < 3; ++k) a.push_back({Asym_Grid, 3 + 2 * k, 35 + k});
  if (l.uni == 1 && l.npr == 10)
    for (int k = 0; k < 4; ++k) a.push_back({Decay_Grid, 1 + 2 * k, 60 + k});
  if (l.npr == 7 || l.npr == 12) {
    a.push_back({Sl_Dl_Grid, 1, 41});
    a.push_back({Sl_Dl_Grid, 3, 42});
  } else {
    gk::field_set_state(Sl_Dl_Grid, gk::Field_State::Disabled);
  }
}

// Rows 1..m open, the Fraction box of the last one closed (the fractions
// sum to one), rows below closed.
void open_axes(int m) {
  // With m = 3, rows 1 to 3 are open except for column 7 of row 3, and rows 4 and 5 are closed.
  // With m = 0 all rows are closed and there is no last box to treat.
  for (int r = 1; r <= Max_Axes; ++r)
    for (int c = 1; c <= 7; ++c)
      gk::grid_set_cell_state(Axes_Grid, c, r, r <= m ? gk::Field_State::Enabled : gk::Field_State::Read_Only);
  if (m >= 1) gk::grid_set_cell_state(Axes_Grid, 7, m, gk::Field_State::Read_Only);
}

// Limits only what is shown; the stored count is not changed.
int shown_axes(const Layout& l) {
  return std::clamp(em::Phase_Pattern_Tables.naxes(l.p, l.n), 0, Max_Axes);
}

// With Nor 2 or more the grid holds several axes, each with two slots; below that it holds one
// direction and nothing else.
void fill_pref_page(const Layout& l) {
  const auto& pp = em::Phase_Pattern_Tables;
  if (l.nor >= 2) {
    gk::field_put_int(Axes_Spinner, pp.naxes(l.p, l.n));
    // The integration steps matter only for Nor 3, and store reads the spinner under that
    // condition.
    if (l.nor == 2) gk::field_set_state(Steps_Spinner, gk::Field_State::Disabled);
    else gk::field_put_int(Steps_Spinner, pp.N_Int_steps(l.p, l.n));
    const int m = shown_axes(l);
    for (int a = 1; a <= m; ++a) {
      for (int c = 1; c <= 3; ++c) gk::grid_put_real(Axes_Grid, c, a, pp.Pref_Axes(l.p, c, a, l.n), Page_Format);
      // Each axis takes two slots in turn: axis 1 has 85 and 86, axis 5 has 93 and 94.
      Put_Slot(Axes_Grid, 4, a, l.p, 83 + 2 * a, l.n, Page_Format);
      Put_Slot(Axes_Grid, 6, a, l.p, 84 + 2 * a, l.n, Page_Format);
    }
    open_axes(m);
  } else {
    gk::field_put_int(Axes_Spinner, 1);
    gk::field_set_state(Axes_Spinner, gk::Field_State::Disabled);
    gk::field_set_state(Steps_Spinner, gk::Field_State::Disabled);
    for (int c = 1; c <= 3; ++c) gk::grid_put_real(Axes_Grid, c, 1, pp.Pref_Direction(l.p, c, l.n), Page_Format);
    open_axes(1);
    // This must follow open_axes, which would open columns 4 to 6 again; only the three components
    // of the direction stay editable.
    for (int c = 4; c <= 7; ++c) gk::grid_set_cell_state(Axes_Grid, c, 1, gk::Field_State::Read_Only);
  }
  Put_Slot(Pref_Grid, 1, 1, l.p, 12, l.n, Page_Format);
  Put_Slot(Pref_Grid, 3, 1, l.p, 13, l.n, Page_Format);
}

// Each page is laid out before it is filled, because the layout builds the list of bindings that
// the filling walks through.
void fill(Layout& l) {
  const int p = l.p, n = l.n;
  Put_Slot(Factors, 1, 1, p, 1, n, Factor_Format);
  Put_Slot(Factors, 3, 1, p, 2, n, Factor_Format);
  // The cell values come from their own table, and only the refinement codes from slots 6 to 11.
  // For i = 4 the value goes to column 7 in the angle format, with its code from slot 9.
  for (int i = 1; i <= 6; ++i)
    cc::Put_Grid_Param_Cell(Cell, 2 * i - 1, 1, em::Phase_Pattern_Tables.Cell_Params(p, i, n),
                            cc::Code_Status(Code(p, 5 + i, n)), i <= 3 ? Length_Format : Angle_Format);
  gk::dialog_select(Width_Page);
  layout_width_page(l);
  for (const Binding& b : l.width) Put_Slot(b.grid, b.column, 1, p, b.slot, n, Page_Format);
  // For time of flight the box and its grid stay disabled, but show (and
  // give back on OK) what the pattern holds.
  const bool second = em::Pattern_Tables.Lambda2_UVW(n) == 1;
  gk::field_put_check(Lambda2_Box, second);
  if (l.uni != 1) gk::field_set_state(Lambda2_Grid, State(second));
  if (second)
    for (int k = 0; k < 3; ++k) Put_Slot(Lambda2_Grid, 2 * k + 1, 1, p, 43 + k, n, Page_Format);
  gk::dialog_select(Asym_Page);
  layout_asym_page(l);
  gk::dialog_select(Asym_Page);
  for (const Binding& b : l.asym) Put_Slot(b.grid, b.column, 1, p, b.slot, n, Page_Format);
  gk::dialog_select(Pref_Page);
  fill_pref_page(l);
  gk::dialog_select(Dialog);
}

// The factors and the cell stand on the main dialog and are always included; of the three pages
// only the one in front is changed.
void restyle(const char* status) {
  gk::dialog_select(Dialog);
  for (int c = 1; c <= 3; c += 2) Restyle(Factors, c, 1, status, Factor_Format);
  for (int c = 1; c <= 11; c += 2) Restyle(Cell, c, 1, status, c >= 7 ? Angle_Format : Length_Format);
  int page = Width_Page;
  gk::tab_get(Tabs, page);
  std::vector<int> grids;
  if (page == Width_Page) grids = {Width_Grid, Shape_Grid, Lambda2_Grid};
  if (page == Asym_Page) grids = {Sl_Dl_Grid, Asym_Grid, Decay_Grid};
  if (page == Pref_Page) grids = {Pref_Grid};
  gk::dialog_select(page);
  // Grids that the layout has disabled for this function are passed by.
  for (int g : grids)
    if (Enabled(g)) Restyle_Row(g, status, Page_Format);
  gk::dialog_select(Dialog);
}

// Stops at the first cell that cannot be read, and store then names the page by the number in its
// message.
bool read_all(const std::vector<Binding>& bindings, const Layout& l) {
  for (const Binding& b : bindings)
    if (!Get_Slot(b.grid, b.column, 1, l.p, b.slot, l.n)) return false;
  return true;
}

// store may have a page selected when it fails, so the main dialog is selected again before the
// loop goes on.
bool fail(const char* text) {
  messages::Show_Error(text);
  gk::dialog_select(Dialog);
  return false;
}

// OK, block by block; false while the dialog stays open.
bool store(const Layout& l) {
  const int p = l.p, n = l.n;
  auto& pp = em::Phase_Pattern_Tables;
  gk::dialog_select(Dialog);
  if (!Get_Slot(Factors, 1, 1, p, 1, n) || !Get_Slot(Factors, 3, 1, p, 2, n))
    return fail("Undefine Scale or Overall Displacement parameters");
  // The values go to Cell_Params and the codes to slots 6 to 11, so the two halves of a pair are
  // read by separate calls.
  for (int i = 1; i <= 6; ++i) {
    if (!Get_Real(Cell, 2 * i - 1, 1, pp.Cell_Params(p, i, n))) return fail("Undefine Cell parameters");
    cc::Get_Grid_Refine_Flag(Cell, 2 * i, 1, Code(p, 5 + i, n));
  }
  gk::dialog_select(Width_Page);
  // Reads back through the bindings made at opening; a cell without a binding is not stored.
  if (!read_all(l.width, l)) return fail("Some fields are undefined (1)");
  // The box is read also when it is disabled (time of flight).
  bool second = false;
  gk::field_get_check(Lambda2_Box, second);
  em::Pattern_Tables.Lambda2_UVW(n) = second ? 1 : 0;
  // Without the tick slots 43 to 45 are not written and keep what they hold.
  if (second)
    for (int k = 0; k < 3; ++k)
      if (!Get_Slot(Lambda2_Grid, 2 * k + 1, 1, p, 43 + k, n)) return fail("Some fields are undefined (1)");
  gk::dialog_select(Asym_Page);
  if (!read_all(l.asym, l)) return fail("Some fields are undefined (2)");
  gk::dialog_select(Pref_Page);
  if (l.nor >= 2) {
    int m = 0;
    gk::field_get_int(Axes_Spinner, m);
    // A stored count above what the grid shows stays unless the user
    // changed the spinner.
    if (l.axes_changed || pp.naxes(p, n) <= Max_Axes) pp.naxes(p, n) = m;
    if (l.nor == 3) gk::field_get_int(Steps_Spinner, pp.N_Int_steps(p, n));
    // Counted from the stored number after the update above. With seven stored axes and an
    // untouched spinner the count stays 7, five rows are read, and axes 6 and 7 keep their values.
    const int rows = std::clamp(pp.naxes(p, n), 0, Max_Axes);
    for (int a = 1; a <= rows; ++a) {
      for (int c = 1; c <= 3; ++c)
        if (!Get_Real(Axes_Grid, c, a, pp.Pref_Axes(p, c, a, n))) return fail("Some fields are undefined (3)");
      if (!Get_Slot(Axes_Grid, 4, a, p, 83 + 2 * a, n) || !Get_Slot(Axes_Grid, 6, a, p, 84 + 2 * a, n))
        return fail("Some fields are undefined (3)");
    }
  } else {
    for (int c = 1; c <= 3; ++c)
      if (!Get_Real(Axes_Grid, c, 1, pp.Pref_Direction(p, c, n))) return fail("Some fields are undefined (3)");
  }
  // Slots 12 and 13 are shown and stored for either form of the orientation, so they stand outside
  // the branch.
  if (!Get_Slot(Pref_Grid, 1, 1, p, 12, n) || !Get_Slot(Pref_Grid, 3, 1, p, 13, n))
    return fail("Some fields are undefined (3)");
  return true;
}

// The window of the message is selected first, since the calls below act on its fields, and the
// main dialog again at the end.
void field_changed(const gk::Message& m, Layout& l) {
  gk::dialog_select(m.window);
  if (m.window == Dialog && m.value1 == Factors) {
    cc::Update_Grid_Code_Cell(2, Factor_Format);
  } else if (m.window == Dialog && m.value1 == Cell) {
    // Columns from 7 on hold the angles, the same split as in fill and restyle.
    cc::Update_Grid_Code_Cell(2, m.fields[0] >= 7 ? Angle_Format : Length_Format);
  } else if (m.window == Width_Page && m.value1 == Lambda2_Box) {
    // The box has to be tested before the next branch, which treats any other field of these two
    // pages as a grid with code cells.
    bool on = false;
    gk::field_get_check(Lambda2_Box, on);
    gk::field_set_state(Lambda2_Grid, State(on));
  } else if (m.window == Width_Page || m.window == Asym_Page) {
    cc::Update_Grid_Code_Cell(2, Page_Format);
  } else if (m.window == Pref_Page && m.value1 == Pref_Grid) {
    cc::Update_Grid_Code_Cell(2, Page_Format);
  } else if (m.window == Pref_Page && m.value1 == Axes_Grid) {
    // A row of the axes grid has two boxes, in columns 5 and 7, so both are brought up to date.
    cc::Update_Grid_Code_Cell(5, Page_Format);
    cc::Update_Grid_Code_Cell(7, Page_Format);
  } else if (m.window == Pref_Page && m.value1 == Axes_Spinner) {
    int count = 0;
    gk::field_get_int(Axes_Spinner, count);
    // Tells store that the user has chosen the count, so that it may replace a stored one above
    // five.
    l.axes_changed = true;
    open_axes(std::clamp(count, 0, Max_Axes));
  }
  gk::dialog_select(Dialog);
}

}  // namespace

// Leaves without a dialog when the phase or pattern is not in the model. Otherwise it loops until
// OK has stored all blocks, or until Cancel or a close request, neither of which calls store.
void Edit_Profile_Params(int phase, int pattern) {
  if (!In_Model(phase, pattern)) return;
  Layout l;
  l.p = phase;
  l.n = pattern;
  l.uni = em::Pattern_Tables.Uni(pattern);
  l.npr = em::Phase_Pattern_Tables.Npr(phase, pattern);
  l.nor = em::Pattern_Tables.Nor(pattern);
  gk::dialog_load(Dialog);
  gk::dialog_set_title(Dialog_Title("Profile Parameters: ", phase, pattern, " "));
  fill(l);
  gk::dialog_select(Dialog);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  for (;;) {
    const gk::Message m = Next_Message();
    if (m.kind == gk::Message_Kind::Push_Button && m.window == Dialog) {
      if (m.value1 == 9) {
        editor_settings::Show_Help_Page(l.uni != 0 ? "dialog_refphapatprofiletof.htm" : "dialog_refphapatprofile.htm");
      } else if (m.value1 == gk::Button_Cancel) {
        break;
      } else if (m.value1 == 1342 || m.value1 == 1343) {
        restyle(m.value1 == 1342 ? "refin" : "fixed");
      } else if (m.value1 == gk::Button_Ok) {
        // When a cell is undefined store returns false, and the dialog stays open with the typed
        // values.
        if (store(l)) break;
      }
    } else if (m.kind == gk::Message_Kind::Close_Request) {
      break;
    } else if (Changed_In_Place(m)) {
      field_changed(m, l);
    }
    gk::dialog_select(Dialog);
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_select(Dialog);
  gk::dialog_unload();
}

}  // namespace qv::editor_profile_dialogs
