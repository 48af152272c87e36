// The anisotropic microstructure dialog (198): the formulation Str, the
// strain side (Str1 to Str3, the Lorentzian mixing coefficient, and a
// strain model: axial vector, additional or general parameters, or the
// quartic form of a Laue class) and the size side (platelet vector, rules
// on reflections, spherical harmonics of a class, and the six generalised
// size parameters). Several models share slots (18 to 20, 21 to 32, 51 to
// 59); OK reads them in an order that decides which write wins.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/phase_pattern_tables.h"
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
namespace em = editor_model;
using namespace detail;
using pcr_rules::Laue_Term_Tables;

namespace {

constexpr int Dialog = 198, Str_List = 1413, Tabs = 1208;
constexpr int Strain_Page = 210, Size_Page = 134;
// The strain page.
constexpr int Str_Grid = 1385, Mixing_Grid = 1414, Strain_List = 1310, Strain_Tabs = 1410;
constexpr int Axial_Page = 169, Additional_Page = 244, Quartic_Page = 269;
constexpr int Axial_Grid = 1247, Additional_Grid = 1398, Class_List = 1392, Quartic_Grid = 1402;
// The size page.
constexpr int Size_List = 1255, Size_Tabs = 1290;
constexpr int Platelet_Page = 205, Rules_Page = 265, Harmonics_Page = 280, General_Size_Page = 286;
constexpr int Platelet_Grid = 1294, Rules_Grid = 1387, Harmonic_List = 1393, Harmonic_Grid = 1391;
constexpr int General_Size_Grid = 1394;

// Used for grid 1385 alone; filling, restyling and the code cell update must pass the same format,
// or a cell would change its decimals when its box changes.
constexpr const char* Str_Format = "(f10.5)";
constexpr const char* Format = "(f14.5)";
constexpr int Strain_Pages[] = {Axial_Page, Additional_Page, Quartic_Page};
constexpr int Size_Pages[] = {Platelet_Page, Rules_Page, Harmonics_Page};

// Str by item of list 1413 and back.
constexpr int Str_Of_Item[] = {0, 1, 2, -1, 3};
// The reverse of the table above: the 1-based position of the formulation, so Str -1 gives item 4
// and Str 3 gives item 5. A Str that is not in the table gives 0, and the caller then leaves the
// list as it was loaded.
int item_of_str(int str) {
  for (int i = 0; i < 5; ++i)
    if (Str_Of_Item[i] == str) return i + 1;
  return 0;
}

// The strain and size model items.
enum { None = 1, First_Model = 2, Third_Model = 3, Class_Model = 4 };

// What lives as long as the dialog. The two class codes start at 1 and 22, are replaced by the
// stored models when these name a class, and then follow the lists; store starts from them when it
// asks for the class code.
struct Edit_State {
  int p = 1, n = 1;
  int strain_code = 1;  // the class last chosen in list 1392
  int size_code = 22;   // and in list 1393
};

// Reads the list afresh rather than the phase table, because Str is stored only on OK. Item 4, for
// example, gives Str_Of_Item[3] = -1, and an item outside 1 to 5 counts as Str 0.
int selected_str() {
  gk::dialog_select(Dialog);
  int item = 1;
  gk::field_get_option(Str_List, item);
  return item >= 1 && item <= 5 ? Str_Of_Item[item - 1] : 0;
}

// The page of the generalised size parameters is not in Size_Pages, so a change of size model
// leaves it open or closed as Str has set it.
void enable_only(int tabs, const int (&pages)[3], int page) {
  for (int q : pages) gk::tab_set_enabled(tabs, q, q == page);
}

// Grid 1398 for five additional parameters (Str 0) or the twelve general
// ones, headed "Str1" to "Str12".
void size_additional_grid(bool general) {
  // Each parameter takes a value column and a box column: five need 10 columns, twelve need 24.
  // Parameter k is headed in column 2k - 1, so "Str12" stands over column 23.
  gk::grid_set_columns(Additional_Grid, general ? 24 : 10);
  if (general)
    for (int k = 1; k <= 12; ++k) gk::grid_set_column_header(Additional_Grid, 2 * k - 1, "Str" + std::to_string(k));
}

// The tab control belongs to the host, so the host is selected before the tab; the page is
// selected last, so that the grid calls after it act on the page now in front.
void show(int host, int tabs, int page) {
  gk::dialog_select(host);
  gk::tab_select(tabs, page);
  gk::dialog_select(page);
}

// Turns Str and the stored strain model into an item of the list, one open tab and one filled
// grid. It only reads the tables; store makes the way back and must use the same pairs of Str and
// model.
void fill_strain(Edit_State& s, int str, int sm, int npr) {
  const int p = s.p, n = s.n;
  gk::dialog_select(Strain_Page);
  gk::grid_set_row_label(Str_Grid, 1, "Coefficients");
  gk::grid_set_row_label(Mixing_Grid, 1, "Coefficient");
  // Only in these cases do slots 18 to 20 hold Str1 to Str3. Otherwise a class model may own them,
  // so the cells show a fixed zero instead of a number that means something else. The same test
  // guards the write in store.
  if (str == 0 || str == 3 || (str == 1 && sm == 0)) {
    for (int k = 0; k < 3; ++k) Put_Slot(Str_Grid, 2 * k + 1, 1, p, 18 + k, n, Str_Format);
  } else {
    for (int k = 0; k < 3; ++k) cc::Put_Grid_Param_Cell(Str_Grid, 2 * k + 1, 1, 0.0f, "fixed", Str_Format);
  }
  // The coefficient in slot 33 needs Npr 7 or more and a strain model or Str 1 or 3. The disabled
  // state is also the signal for store and restyle to pass the grid by, so slot 33 then keeps its
  // number.
  if ((sm != 0 || str == 1 || str == 3) && npr >= 7) Put_Slot(Mixing_Grid, 1, 1, p, 33, n, Format);
  else gk::field_set_state(Mixing_Grid, gk::Field_State::Disabled);
  // All three pages are closed first, so each branch below has to open only its own.
  for (int q : Strain_Pages) gk::tab_set_enabled(Strain_Tabs, q, false);
  gk::field_put_option(Strain_List, None);
  // Str 1 and -1 have the same strain side and differ in the size side, where only -1 opens the
  // generalised parameters. Str 2 matches no branch and leaves the list at None.
  const int a = std::abs(str);
  if (a == 0) {
    if (sm == 7) {
      gk::field_put_option(Strain_List, First_Model);
      gk::tab_set_enabled(Strain_Tabs, Axial_Page, true);
    } else if (sm >= 9) {
      gk::field_put_option(Strain_List, Third_Model);
      gk::tab_set_enabled(Strain_Tabs, Additional_Page, true);
    }
  } else if (a == 1) {
    // With |Str| 1, a strain model of 0 means the twelve general parameters, not the absence of a
    // model; any other number is the code of a Laue class.
    if (sm == 0) {
      gk::field_put_option(Strain_List, Third_Model);
      gk::tab_set_caption(Strain_Tabs, Additional_Page, "General Parameters");
    } else {
      gk::field_put_option(Strain_List, Class_Model);
      gk::tab_set_enabled(Strain_Tabs, Quartic_Page, true);
    }
  } else if (a == 3) {
    gk::field_put_option(Strain_List, Third_Model);
    gk::tab_set_caption(Strain_Tabs, Additional_Page, "General Parameters");
  }
  // With the list and the tabs set, this second chain brings one page to the front and fills its
  // grid.
  if (a == 0 && sm == 7) {
    show(Strain_Page, Strain_Tabs, Axial_Page);
    for (int c = 1; c <= 3; ++c) gk::grid_put_real(Axial_Grid, c, 1, em::Phase_Tables.Strain_Axis(c, p), "(f8.4)");
  } else if (a == 0 && sm >= 9) {
    show(Strain_Page, Strain_Tabs, Additional_Page);
    size_additional_grid(false);
    // Slots 21 to 25 go to columns 1, 3, 5, 7 and 9; the general form below carries the same
    // series on to slot 32 in column 23.
    for (int k = 0; k < 5; ++k) Put_Slot(Additional_Grid, 2 * k + 1, 1, p, 21 + k, n, Format);
  } else if (a == 0) {
    // Without a strain model the axial page stands in front with its grid disabled, so there is a
    // page to show but nothing to type.
    show(Strain_Page, Strain_Tabs, Axial_Page);
    gk::field_set_state(Axial_Grid, gk::Field_State::Disabled);
  } else if ((a == 1 && sm == 0) || a == 3) {
    show(Strain_Page, Strain_Tabs, Additional_Page);
    size_additional_grid(true);
    for (int k = 0; k < 12; ++k) Put_Slot(Additional_Grid, 2 * k + 1, 1, p, 21 + k, n, Format);
  } else if (a == 1) {
    show(Strain_Page, Strain_Tabs, Quartic_Page);
    // The class sets the number of columns, so the grid is laid out before the terms are put.
    Label_Strain_Terms(sm);
    const auto t = Laue_Term_Tables.Strain_Quartic_Terms(sm);
    // The slots of a class come from its table and need not follow one another, so the column is
    // counted from i and the slot looked up: term i = 2 goes to column 5, whatever its slot.
    for (int i = 0; i < t.count; ++i) Put_Slot(Quartic_Grid, 2 * i + 1, 1, p, t.slot[i], n, Format);
  }
}

// The size side has two independent parts: the generalised parameters, opened by Str, and one size
// model, chosen by its code. Both pages can be open at once.
void fill_size(Edit_State& s, int str, int szm) {
  const int p = s.p, n = s.n;
  const bool general = str == -1 || str == 2 || str == 3;
  gk::dialog_select(Size_Page);
  for (int q : Size_Pages) gk::tab_set_enabled(Size_Tabs, q, false);
  gk::tab_set_enabled(Size_Tabs, General_Size_Page, general);
  gk::field_put_option(Size_List, None);
  // A negative size model counts rules: -4 means four rules, with their parameters in slots 51 to
  // 54. A single rule cannot be told apart from the platelet code -1, so the rules begin at -2.
  const bool rules = szm <= -2 && szm >= -9, platelet = szm == 1 || szm == -1;
  const bool harmonics = Laue_Term_Tables.Size_Terms(szm).count > 0;
  if (rules) {
    gk::tab_set_enabled(Size_Tabs, Rules_Page, true);
    gk::field_put_option(Size_List, Third_Model);
  } else if (platelet) {
    gk::tab_set_enabled(Size_Tabs, Platelet_Page, true);
    gk::field_put_option(Size_List, First_Model);
  } else if (harmonics) {
    gk::tab_set_enabled(Size_Tabs, Harmonics_Page, true);
    gk::field_put_option(Size_List, Class_Model);
  }
  // Filled before the model pages, because show brings its page to the front and the page of the
  // size model is meant to stay there. Slots 51 to 56 may appear both here and in the rules.
  if (general) {
    show(Size_Page, Size_Tabs, General_Size_Page);
    for (int k = 0; k < 6; ++k) Put_Slot(General_Size_Grid, 2 * k + 1, 1, p, 51 + k, n, Format);
  }
  if (rules) {
    show(Size_Page, Size_Tabs, Rules_Page);
    for (int r = 1; r <= -szm; ++r) {
      // The five conditions are kept as real numbers but edited as integers, so they are rounded
      // to the nearest rather than cut: a stored 1.9999 shows as 2.
      for (int c = 1; c <= 5; ++c)
        gk::grid_put_int(Rules_Grid, c, r, static_cast<int>(std::lround(em::Phase_Tables.Size_Conditions(c, r, p))));
      // The parameter of rule r stands in column 6 with its box in column 7; rule 9 uses slot 59,
      // the last of the series.
      Put_Slot(Rules_Grid, 6, r, p, 50 + r, n, Format);
    }
  } else if (harmonics) {
    show(Size_Page, Size_Tabs, Harmonics_Page);
    Label_Size_Harmonics(szm);
    const auto t = Laue_Term_Tables.Size_Terms(szm);
    for (int i = 0; i < t.count; ++i) Put_Slot(Harmonic_Grid, 2 * i + 1, 1, p, t.slot[i], n, Format);
  } else if (platelet) {
    show(Size_Page, Size_Tabs, Platelet_Page);
    for (int c = 1; c <= 3; ++c) gk::grid_put_real(Platelet_Grid, c, 1, em::Phase_Tables.Size_Axis(c, p), Format);
  } else {
    show(Size_Page, Size_Tabs, Platelet_Page);
    gk::field_set_state(Platelet_Grid, gk::Field_State::Disabled);
  }
}

// Gives the page in front of a tab control by its dialog number, which the callers compare with
// the page constants. The host stays selected, so a caller selects the page before touching its
// grids.
int shown(int host, int tabs) {
  gk::dialog_select(host);
  int page = 0;
  gk::tab_get(tabs, page);
  return page;
}

// Sets the boxes to "refin" or "fixed" only on what the user is looking at: the strain side with
// its front page, or the front page of the size side. The vector grids have no boxes and are left
// out.
void restyle(const char* status) {
  if (shown(Dialog, Tabs) == Strain_Page) {
    gk::dialog_select(Strain_Page);
    for (int c = 1; c <= 5; c += 2) Restyle(Str_Grid, c, 1, status, Str_Format);
    if (Enabled(Mixing_Grid)) Restyle(Mixing_Grid, 1, 1, status, Format);
    const int page = shown(Strain_Page, Strain_Tabs);
    gk::dialog_select(page);
    if (page == Additional_Page) Restyle_Row(Additional_Grid, status, Format);
    if (page == Quartic_Page) Restyle_Row(Quartic_Grid, status, Format);
  } else {
    const int page = shown(Size_Page, Size_Tabs);
    gk::dialog_select(page);
    // The rules grid runs down its rows, not along one row: columns 1 to 5 are conditions without
    // a box, so only the parameter in column 6 is restyled in each of the nine rows.
    if (page == Rules_Page)
      for (int r = 1; r <= 9; ++r) Restyle(Rules_Grid, 6, r, status, Format);
    if (page == Harmonics_Page) Restyle_Row(Harmonic_Grid, status, Format);
    if (page == General_Size_Page) Restyle_Row(General_Size_Grid, status, Format);
  }
}

// Leaves the given page selected, and callers rely on that or select another one before they go
// on.
int option(int page, int list) {
  gk::dialog_select(page);
  int item = 1;
  gk::field_get_option(list, item);
  return item;
}

// Returns false so that store can report and leave in one statement, which keeps the dialog open.
bool fail(const char* text) {
  messages::Show_Error(text);
  return false;
}

// OK in its eight steps; false while the dialog stays open.
bool store(Edit_State& s) {
  const int p = s.p, n = s.n;
  auto& ph = em::Phase_Tables;
  // The formulation.
  const int str = selected_str();
  ph.Str(p) = str;
  // Str1 to Str3, kept aside until the strain model is known.
  gk::dialog_select(Strain_Page);
  // Str1 to Str3 cannot go to slots 18 to 20 yet: the strain model read below may claim these
  // slots for its own terms.
  float value[3], code[3];
  for (int k = 0; k < 3; ++k) {
    value[k] = Value(p, 18 + k, n);
    code[k] = Code(p, 18 + k, n);
    if (!Get_Real(Str_Grid, 2 * k + 1, 1, value[k])) return fail("Undefine Values parameters");
    cc::Get_Grid_Refine_Flag(Str_Grid, 2 * k + 2, 1, code[k]);
  }
  // The Lorentzian mixing coefficient.
  if (Enabled(Mixing_Grid) && !Get_Slot(Mixing_Grid, 1, 1, p, 33, n))
    return fail("Lorentzian Strain mixing is undefined");
  // The strain model.
  const int strain_item = option(Strain_Page, Strain_List);
  // The list item, not the stored model, decides which page is read; cells on the other strain
  // pages are ignored.
  if (strain_item == None) {
    ph.Strain_Model(p) = 0;
  } else if (strain_item == First_Model) {
    // Strain-Model 7 is the axial vector only with Str 0; with |Str| 1 it
    // names the class -3m (rhombohedral axes).
    if (str != 0)
      return fail("The axial vector needs the model \"Strain/Size parameters according to selected models\"");
    ph.Strain_Model(p) = 7;
    gk::dialog_select(Axial_Page);
    for (int c = 1; c <= 3; ++c)
      if (!Get_Real(Axial_Grid, c, 1, ph.Strain_Axis(c, p))) return fail("Axial vector is undefined");
  } else if (strain_item == Third_Model) {
    // Str 0 needs the code 9 to mark the additional parameters. For the general ones 0 is enough,
    // because fill_strain recognises them by |Str| 1 with model 0, or by Str 3.
    ph.Strain_Model(p) = str == 0 ? 9 : 0;
    // The count must agree with size_additional_grid: slots 21 to 25 for five parameters, 21 to 32
    // for twelve.
    const int count = str == 0 ? 5 : 12;
    gk::dialog_select(Additional_Page);
    for (int k = 0; k < count; ++k)
      if (!Get_Slot(Additional_Grid, 2 * k + 1, 1, p, 21 + k, n))
        return fail("Additional Strain Parameters are undefined");
  } else {
    int sm = s.strain_code;
    Laue_Term_Tables.Strain_Code(option(Quartic_Page, Class_List), sm);
    ph.Strain_Model(p) = sm;
    // Only the columns of the terms are read; the blank closed pairs that fill up the grid of a
    // class are passed over.
    const auto t = Laue_Term_Tables.Strain_Quartic_Terms(sm);
    gk::dialog_select(Quartic_Page);
    for (int i = 0; i < t.count; ++i)
      if (!Get_Slot(Quartic_Grid, 2 * i + 1, 1, p, t.slot[i], n)) return fail("Broadening model was not completly fill");
  }
  // Str1 to Str3 where the strain model leaves them their slots.
  const int sm = ph.Strain_Model(p);
  // Outside these cases the kept values are dropped. With Str 1 and a class model, for instance,
  // writing them now would overwrite terms the quartic grid has just put in slots 18 to 20.
  if (str == 0 || str == 3 || (str == 1 && sm == 0))
    for (int k = 0; k < 3; ++k) {
      Value(p, 18 + k, n) = value[k];
      Code(p, 18 + k, n) = code[k];
    }
  // The size model.
  const int size_item = option(Size_Page, Size_List);
  if (size_item == None) {
    ph.Size_Model(p) = 0;
  } else if (size_item == First_Model) {
    // fill_size takes 1 and -1 alike for the platelet vector; 1 is the code written here.
    ph.Size_Model(p) = 1;
    gk::dialog_select(Platelet_Page);
    for (int c = 1; c <= 3; ++c)
      if (!Get_Real(Platelet_Grid, c, 1, ph.Size_Axis(c, p))) return fail("Platelets vector is undefined");
  } else if (size_item == Third_Model) {
    // Complete rows are rules; the first incomplete one ends them. Too few
    // leave the stored size model as it was.
    gk::dialog_select(Rules_Page);
    int count = 0;
    for (int r = 1; r <= 9; ++r) {
      // A row is gathered in locals and copied only when all six cells can be read, so a
      // half-filled row changes nothing in the tables.
      int v[5] = {};
      float parameter = 0.0f;
      bool whole = true;
      for (int c = 1; c <= 5 && whole; ++c) whole = Get_Int(Rules_Grid, c, r, v[c - 1]);
      whole = whole && Get_Real(Rules_Grid, 6, r, parameter);
      if (!whole) break;
      ++count;
      for (int c = 1; c <= 5; ++c) ph.Size_Conditions(c, r, p) = static_cast<float>(v[c - 1]);
      Value(p, 50 + r, n) = parameter;
      cc::Get_Grid_Refine_Flag(Rules_Grid, 7, r, Code(p, 50 + r, n));
    }
    if (count < 2) return fail("Incorrect number of rules");
    // Three whole rows give -3, from which fill_size later knows to show three rules. With at
    // least two and at most nine rows the code stays between -2 and -9, clear of the platelet code
    // -1.
    ph.Size_Model(p) = -count;
  } else {
    // The class code decides which slots the columns belong to, so it is settled before a cell is
    // read.
    int szm = s.size_code;
    Laue_Term_Tables.Size_Code(option(Harmonics_Page, Harmonic_List), szm);
    ph.Size_Model(p) = szm;
    const auto t = Laue_Term_Tables.Size_Terms(szm);
    gk::dialog_select(Harmonics_Page);
    for (int i = 0; i < t.count; ++i)
      if (!Get_Slot(Harmonic_Grid, 2 * i + 1, 1, p, t.slot[i], n))
        return fail("Broadening Spherical Model are undefined");
  }
  // The generalised size parameters, read last: they win at 51 to 56.
  if (str == -1 || str == 2 || str == 3) {
    // This must stay behind the size model. With Str 2 and seven rules, slots 51 to 56 end with
    // the numbers of this grid, and only rule 7 keeps its own, in slot 57.
    gk::dialog_select(General_Size_Page);
    for (int k = 0; k < 6; ++k)
      if (!Get_Slot(General_Size_Grid, 2 * k + 1, 1, p, 51 + k, n)) return fail("Generalized Size Parameters undefined");
  }
  return true;
}

// Rearranges the pages for the new item without touching the phase tables; the choice counts only
// when store reads the list again.
void strain_model_changed(Edit_State& s) {
  const int item = option(Strain_Page, Strain_List);
  gk::dialog_select(Strain_Page);
  if (item == None) {
    for (int q : Strain_Pages) gk::tab_set_enabled(Strain_Tabs, q, false);
    show(Strain_Page, Strain_Tabs, Axial_Page);
    gk::field_set_state(Axial_Grid, gk::Field_State::Disabled);
    return;
  }
  const int page = item == First_Model ? Axial_Page : item == Third_Model ? Additional_Page : Quartic_Page;
  enable_only(Strain_Tabs, Strain_Pages, page);
  show(Strain_Page, Strain_Tabs, page);
  if (item == First_Model) {
    // The grid may be disabled from a spell without a model, so it is opened again here.
    gk::field_set_state(Axial_Grid, gk::Field_State::Enabled);
    gk::dialog_select(Quartic_Page);
    // Code 7 is also that of a class, so the class list and the quartic grid are set to it while
    // their page is closed, and strain_code is kept in step.
    Label_Strain_Terms(7);
    s.strain_code = 7;
  } else if (item == Third_Model) {
    gk::field_set_state(Additional_Grid, gk::Field_State::Enabled);
    size_additional_grid(selected_str() != 0);
    gk::dialog_select(Quartic_Page);
    Label_Strain_Terms(9);
    s.strain_code = 9;
  } else {
    gk::field_set_state(Class_List, gk::Field_State::Enabled);
    gk::field_set_state(Quartic_Grid, gk::Field_State::Enabled);
    // The class is taken from the list as it stands now, since the item may have been moved by
    // Label_Strain_Terms in the meantime.
    Laue_Term_Tables.Strain_Code(option(Quartic_Page, Class_List), s.strain_code);
    gk::dialog_select(Quartic_Page);
    Label_Strain_Terms(s.strain_code);
  }
}

// The counterpart for the size side; it leaves the tab of the generalised parameters alone, as
// that one follows Str.
void size_model_changed(Edit_State& s) {
  const int item = option(Size_Page, Size_List);
  gk::dialog_select(Size_Page);
  if (item == None) {
    for (int q : Size_Pages) gk::tab_set_enabled(Size_Tabs, q, false);
    show(Size_Page, Size_Tabs, Platelet_Page);
    gk::field_set_state(Platelet_Grid, gk::Field_State::Disabled);
    return;
  }
  const int page = item == First_Model ? Platelet_Page : item == Third_Model ? Rules_Page : Harmonics_Page;
  enable_only(Size_Tabs, Size_Pages, page);
  show(Size_Page, Size_Tabs, page);
  if (item == First_Model) gk::field_set_state(Platelet_Grid, gk::Field_State::Enabled);
  if (item == Third_Model) gk::field_set_state(Rules_Grid, gk::Field_State::Enabled);
  if (item == Class_Model) {
    gk::field_set_state(Harmonic_List, gk::Field_State::Enabled);
    gk::field_set_state(Harmonic_Grid, gk::Field_State::Enabled);
    Laue_Term_Tables.Size_Code(option(Harmonics_Page, Harmonic_List), s.size_code);
    gk::dialog_select(Harmonics_Page);
    Label_Size_Harmonics(s.size_code);
  }
}

// Dispatches on the window and the field. The lists change the layout; a change in a grid only
// brings its code cell up to date.
void field_changed(const gk::Message& m, Edit_State& s) {
  const int w = m.window, f = m.value1;
  if (w == Dialog && f == Str_List) {
    const int item = option(Dialog, Str_List);
    gk::dialog_select(Size_Page);
    // Items 3, 4 and 5 are Str 2, -1 and 3, the same set that fill_size and store test by value. A
    // new order in Str_Of_Item would break this line.
    gk::tab_set_enabled(Size_Tabs, General_Size_Page, item >= 3);
    // Str also decides whether grid 1398 has five or twelve parameters, so it is resized when that
    // model is the chosen one.
    if (option(Strain_Page, Strain_List) == Third_Model) {
      gk::dialog_select(Additional_Page);
      size_additional_grid(selected_str() != 0);
    }
  } else if (w == Strain_Page && f == Strain_List) {
    strain_model_changed(s);
  } else if (w == Size_Page && f == Size_List) {
    size_model_changed(s);
  } else if (w == Quartic_Page && f == Class_List) {
    // Only the layout follows the new class: no value is fetched from its slots here, and store
    // will read the columns against the slot table of the new class.
    Laue_Term_Tables.Strain_Code(option(Quartic_Page, Class_List), s.strain_code);
    gk::dialog_select(Quartic_Page);
    Label_Strain_Terms(s.strain_code);
  } else if (w == Harmonics_Page && f == Harmonic_List) {
    Laue_Term_Tables.Size_Code(option(Harmonics_Page, Harmonic_List), s.size_code);
    gk::dialog_select(Harmonics_Page);
    Label_Size_Harmonics(s.size_code);
  } else if (f == Str_Grid) {
    gk::dialog_select(w);
    cc::Update_Grid_Code_Cell(2, Str_Format);
  } else if (f == Mixing_Grid || f == Additional_Grid || f == Quartic_Grid || f == Harmonic_Grid ||
             f == General_Size_Grid) {
    gk::dialog_select(w);
    cc::Update_Grid_Code_Cell(2, Format);
  } else if (f == Rules_Grid) {
    gk::dialog_select(w);
    // The rules grid has its box in column 7, where the paired grids pass 2.
    cc::Update_Grid_Code_Cell(7, Format);
  }
}

}  // namespace

// Runs its own message loop and returns when OK has stored everything, or on Cancel or a close
// request. A phase or pattern that fails In_Model opens no dialog.
void Edit_Size_Strain(int phase, int pattern) {
  if (!In_Model(phase, pattern)) return;
  const auto& ph = em::Phase_Tables;
  Edit_State s;
  s.p = phase;
  s.n = pattern;
  const int str = ph.Str(phase), sm = ph.Strain_Model(phase), szm = ph.Size_Model(phase);
  // A stored model that names a class becomes the starting class; for any other the default of
  // Edit_State stands.
  if (Laue_Term_Tables.Strain_Quartic_Terms(sm).count > 0) s.strain_code = sm;
  if (Laue_Term_Tables.Size_Terms(szm).count > 0) s.size_code = szm;
  gk::dialog_load(Dialog);
  gk::dialog_set_title(Dialog_Title("Size / Strain Information: ", phase, pattern, " "));
  if (const int item = item_of_str(str); item != 0) gk::field_put_option(Str_List, item);
  for (auto [page, grid, rows] : {std::tuple{Axial_Page, Axial_Grid, 1}, {Additional_Page, Additional_Grid, 1},
                                  {Quartic_Page, Quartic_Grid, 1}, {Platelet_Page, Platelet_Grid, 1},
                                  {Harmonics_Page, Harmonic_Grid, 1}, {General_Size_Page, General_Size_Grid, 1}}) {
    gk::dialog_select(page);
    gk::grid_set_row_label(grid, rows, page == Additional_Page ? "Coefficents" : "Coefficients");
  }
  fill_strain(s, str, sm, em::Phase_Pattern_Tables.Npr(phase, pattern));
  fill_size(s, str, szm);
  gk::dialog_select(Dialog);
  // Switched on only after the grids are filled, and off again once the loop has ended.
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  for (;;) {
    const gk::Message m = Next_Message();
    if (m.kind == gk::Message_Kind::Push_Button && m.window == Dialog) {
      if (m.value1 == 9) {
        editor_settings::Show_Help_Page("dialog_refphapatmicrostruct.htm");
      } else if (m.value1 == gk::Button_Cancel) {
        break;
      } else if (m.value1 == 1342 || m.value1 == 1343) {
        restyle(m.value1 == 1342 ? "refin" : "fixed");
      } else if (m.value1 == gk::Button_Ok) {
        // A failed store has already shown its message; the loop goes on so the user can correct
        // the cell.
        if (store(s)) break;
      }
    } else if (m.kind == gk::Message_Kind::Close_Request) {
      break;
    } else if (Changed_In_Place(m)) {
      field_changed(m, s);
    }
    // The handlers leave one of the pages selected, so the dialog itself is selected again before
    // the next message.
    gk::dialog_select(Dialog);
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_select(Dialog);
  gk::dialog_unload();
}

}  // namespace qv::editor_profile_dialogs
