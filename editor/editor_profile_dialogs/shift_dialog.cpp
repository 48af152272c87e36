// The HKL Shift Parameters dialog (199): Sol, the three general shifts and
// the shift model of the page shown (axis vector, rules on the Bragg
// positions, or the terms of a Laue class).
#include <cmath>
#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_profile_dialogs/dialog_support.h"
#include "editor/editor_profile_dialogs/editor_profile_dialogs.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "library/pcr_rules/laue_terms.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"

namespace qv::editor_profile_dialogs {

namespace gk = guikit;
namespace cc = editor_code_cells;
using namespace detail;
using pcr_rules::Laue_Term_Tables;

namespace {

constexpr int Dialog = 199, Axis_Page = 130, Rules_Page = 207, Laue_Page = 261;
constexpr int Sol_Box = 1386, Shift_Grid = 1259, Tabs = 1204, Axis_Grid = 1260, Rules_Grid = 1277;
constexpr int Laue_List = 1284, Laue_Grid = 1412;
constexpr const char* Shift_Format = "(f10.5)";
constexpr const char* Term_Format = "(f12.5)";
constexpr int Pages[] = {Axis_Page, Rules_Page, Laue_Page};

void set_tabs(bool on) {
  for (int page : Pages) gk::tab_set_enabled(Tabs, page, on);
  gk::field_set_state(Tabs, State(on));
}

// Reads the tab control of the current dialog, so callers select Dialog first. Axis_Page is the
// answer if tab_get leaves the variable alone.
int shown_page() {
  int page = Axis_Page;
  gk::tab_get(Tabs, page);
  return page;
}

// The fields of the page shown, on or off.
void set_page_fields(int page, bool on) {
  // The grids belong to the page's own dialog, so the page has to be current while their state is
  // set.
  gk::dialog_select(page);
  if (page == Axis_Page) gk::field_set_state(Axis_Grid, State(on));
  if (page == Rules_Page) gk::field_set_state(Rules_Grid, State(on));
  if (page == Laue_Page) {
    gk::field_set_state(Laue_List, State(on));
    gk::field_set_state(Laue_Grid, State(on));
  }
  gk::dialog_select(Dialog);
}

// Leaves the page current instead of Dialog, so that fill can write to the page's grid straight
// afterwards.
void show_page(int page) {
  gk::dialog_select(Dialog);
  gk::tab_select(Tabs, page);
  gk::dialog_select(page);
}

void fill(int p, int n) {
  auto& ph = editor_model::Phase_Tables;
  // With Sol 0 no stored number is shown: the grids stay empty and disabled until the box is
  // ticked.
  if (ph.Sol(p) == 0) {
    gk::field_set_state(Shift_Grid, gk::Field_State::Disabled);
    set_tabs(false);
    show_page(Axis_Page);
    gk::field_set_state(Axis_Grid, gk::Field_State::Disabled);
    return;
  }
  gk::field_put_check(Sol_Box, true);
  // The shifts in slots 38, 39 and 40 go to columns 1, 3 and 5, which leaves a column beside each
  // for its code.
  for (int k = 1; k <= 3; ++k) Put_Slot(Shift_Grid, 2 * k - 1, 1, p, 37 + k, n, Shift_Format);
  const int mods = ph.ModS(p);
  // A negative ModS counts rules: -4 fills rows 1 to 4, with their values from slots 64 to 67. -1
  // is not a rule count but the axis model below.
  if (mods <= -2 && mods >= -10) {
    show_page(Rules_Page);
    for (int r = 1; r <= -mods; ++r) {
      for (int c = 1; c <= 5; ++c) gk::grid_put_int(Rules_Grid, c, r, ph.Shift_Integers(c, r, p));
      Put_Slot(Rules_Grid, 6, r, p, 63 + r, n, Term_Format);
    }
  } else if (mods == 1 || mods == -1) {
    show_page(Axis_Page);
    for (int c = 1; c <= 3; ++c) gk::grid_put_real(Axis_Grid, c, 1, ph.Shift_Axis(c, p), "(f8.4)");
  } else if (Laue_Term_Tables.Shift_Terms(mods).count > 0) {
    show_page(Laue_Page);
    gk::field_put_option(Laue_List, Laue_Term_Tables.Shift_Item(mods));
    Label_Shift_Terms(mods);
    const auto t = Laue_Term_Tables.Shift_Terms(mods);
    // Terms take every second column: the third one (i = 2) goes to column 5, from the slot the
    // class's table gives it.
    for (int i = 0; i < t.count; ++i) Put_Slot(Laue_Grid, 2 * i + 1, 1, p, t.slot[i], n, Term_Format);
  } else {
    // Sol is set but ModS names no model, as with 0. Unticking and ticking Sol_Box enables the
    // tabs and the axis grid through field_changed.
    gk::dialog_select(Dialog);
    gk::field_set_state(Tabs, gk::Field_State::Disabled);
    show_page(Axis_Page);
    gk::field_set_state(Axis_Grid, gk::Field_State::Disabled);
  }
}

// Works on the cells of the shift grid and of the page shown. The axis page has no branch because
// its three numbers carry no codes.
void restyle(const char* status) {
  gk::dialog_select(Dialog);
  if (Enabled(Shift_Grid))
    for (int c = 1; c <= 5; c += 2) Restyle(Shift_Grid, c, 1, status, Shift_Format);
  bool on = false;
  gk::field_get_check(Sol_Box, on);
  if (!on) return;
  const int page = shown_page();
  if (page == Rules_Page) {
    gk::dialog_select(Rules_Page);
    for (int r = 1; r <= 10; ++r) Restyle(Rules_Grid, 6, r, status, Term_Format);
  } else if (page == Laue_Page) {
    gk::dialog_select(Laue_Page);
    Restyle_Row(Laue_Grid, status, Term_Format);
  }
}

// OK; false while the dialog stays open.
bool store(int p, int n) {
  auto& ph = editor_model::Phase_Tables;
  gk::dialog_select(Dialog);
  bool on = false;
  gk::field_get_check(Sol_Box, on);
  // The model is written while the fields are read, so Sol keeps its new value even if a later
  // cell is refused and the user then cancels. With the box off, the shifts and ModS stay as they
  // were.
  ph.Sol(p) = on ? 1 : 0;
  if (!on) return true;
  for (int k = 1; k <= 3; ++k)
    if (!Get_Slot(Shift_Grid, 2 * k - 1, 1, p, 37 + k, n)) {
      messages::Show_Error("Some cells are undefined");
      return false;
    }
  const int page = shown_page();
  if (page == Axis_Page) {
    ph.ModS(p) = -1;
    gk::dialog_select(Axis_Page);
    for (int c = 1; c <= 3; ++c)
      if (!Get_Real(Axis_Grid, c, 1, ph.Shift_Axis(c, p))) {
        messages::Show_Error("Some cells are undefined in axis vector");
        return false;
      }
  } else if (page == Rules_Page) {
    gk::dialog_select(Rules_Page);
    // A rule is stored only when its row is complete; the first row that is
    // not ends the rules.
    int count = 0;
    for (int r = 1; r <= 10; ++r) {
      // The row is collected in locals first, so an incomplete row leaves the stored rule with its
      // number untouched. With rows 1 to 3 complete and row 4 half filled, count ends at 3 and
      // rows 5 to 10 are not looked at.
      int v[5] = {};
      float value = 0.0f;
      bool whole = true;
      for (int c = 1; c <= 5 && whole; ++c) whole = Get_Int(Rules_Grid, c, r, v[c - 1]);
      whole = whole && Get_Real(Rules_Grid, 6, r, value);
      if (!whole) break;
      ++count;
      for (int c = 1; c <= 5; ++c) ph.Shift_Integers(c, count, p) = v[c - 1];
      Value(p, 63 + count, n) = value;
      cc::Get_Grid_Refine_Flag(Rules_Grid, 7, r, Code(p, 63 + count, n));
    }
    // A single rule would give ModS -1, which already means the axis model. ModS is unchanged on
    // this refusal, though a complete first row has been stored by then.
    if (count < 2) {
      messages::Show_Error("Insufficient number of relations");
      return false;
    }
    ph.ModS(p) = -count;
  } else {
    gk::dialog_select(Laue_Page);
    int item = 1, mods = 0;
    gk::field_get_option(Laue_List, item);
    if (!Laue_Term_Tables.Shift_Code(item, mods)) mods = 101;
    ph.ModS(p) = mods;
    // The class decides how many cells are read: four terms mean columns 1, 3, 5 and 7, and
    // whatever stands further right is ignored.
    const auto t = Laue_Term_Tables.Shift_Terms(mods);
    for (int i = 0; i < t.count; ++i)
      if (!Get_Slot(Laue_Grid, 2 * i + 1, 1, p, t.slot[i], n)) {
        messages::Show_Error("Some Cells are undefined");
        return false;
      }
  }
  return true;
}

void field_changed(const gk::Message& m) {
  if (m.window == Dialog && m.value1 == Sol_Box) {
    gk::dialog_select(Dialog);
    bool on = false;
    gk::field_get_check(Sol_Box, on);
    gk::field_set_state(Shift_Grid, State(on));
    set_tabs(on);
    // Switching the shown page is enough: while the box is off the tabs are disabled, so the same
    // page is still in front when it is ticked again.
    set_page_fields(shown_page(), on);
  } else if (m.window == Dialog && m.value1 == Shift_Grid) {
    gk::dialog_select(Dialog);
    cc::Update_Grid_Code_Cell(2, Shift_Format);
  } else if (m.window == Rules_Page) {
    gk::dialog_select(Rules_Page);
    // This grid has a single code column, 7, beside the value in column 6.
    cc::Update_Grid_Code_Cell(7, Term_Format);
  } else if (m.window == Laue_Page) {
    gk::dialog_select(Laue_Page);
    if (m.value1 == Laue_List) {
      int item = 1, mods = 0;
      gk::field_get_option(Laue_List, item);
      // Choosing a class only changes the labels here; ModS follows when OK runs store.
      if (Laue_Term_Tables.Shift_Code(item, mods)) Label_Shift_Terms(mods);
    } else {
      cc::Update_Grid_Code_Cell(2, Term_Format);
    }
  }
  gk::dialog_select(Dialog);
}

}  // namespace

// Runs its own message loop, so it returns only after Cancel, a close request or an OK that store
// accepts, although the dialog is shown modeless. A phase and pattern outside the model open
// nothing.
void Edit_Hkl_Shifts(int phase, int pattern) {
  if (!In_Model(phase, pattern)) return;
  gk::dialog_load(Dialog);
  gk::dialog_set_title(Dialog_Title("HKL Shifts: ", phase, pattern, " "));
  gk::grid_set_row_label(Shift_Grid, 1, "Coefficents");
  gk::dialog_select(Axis_Page);
  gk::grid_set_row_label(Axis_Grid, 1, "Parameters");
  gk::dialog_select(Rules_Page);
  // Ten rows match the lowest rule count fill accepts, ModS -10.
  for (int r = 1; r <= 10; ++r) gk::grid_set_row_label(Rules_Grid, r, "#" + std::to_string(r));
  gk::dialog_select(Laue_Page);
  gk::grid_set_row_label(Laue_Grid, 1, "Coefficients");
  // Before a class is chosen the grid shows twelve unlabelled columns.
  gk::grid_set_columns(Laue_Grid, 12);
  gk::dialog_select(Dialog);
  fill(phase, pattern);
  gk::dialog_select(Dialog);
  // Field messages are on only while the loop runs, after fill has put in the stored values.
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  for (;;) {
    const gk::Message m = Next_Message();
    if (m.kind == gk::Message_Kind::Push_Button && m.window == Dialog) {
      if (m.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_refphapatshifts.htm");
      } else if (m.value1 == gk::Button_Cancel) {
        break;
      } else if (m.value1 == 1342 || m.value1 == 1343) {
        restyle(m.value1 == 1342 ? "refin" : "fixed");
      } else if (m.value1 == gk::Button_Ok) {
        if (store(phase, pattern)) break;
      }
    } else if (m.kind == gk::Message_Kind::Close_Request) {
      break;
    } else if (Changed_In_Place(m)) {
      field_changed(m);
    }
    // restyle and store can leave a page current, so Dialog is selected again before the next
    // message.
    gk::dialog_select(Dialog);
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  // A break skips the select at the end of the loop, and store may have left a page current, so
  // Dialog is selected for the unload.
  gk::dialog_select(Dialog);
  // The dialog that was current before (the hub's) is current again.
  gk::dialog_unload();
}

}  // namespace qv::editor_profile_dialogs
