// The model of the controls, grids, tab controls, tree views, toolbars,
// status bars, timers and the cursor: the state that the kit's model
// (kit_state.h) holds for them. Internal to the kit.
// Uses: resources.h, kit_types.h.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/guikit/kit_types.h"
#include "platform/guikit/resources.h"

namespace qv::guikit::detail {

// ---- Grids ----------------------------------------------------------------

struct Grid_Cell {
  std::string text;       // as shown: typed text, the number as written, the option's text
  bool checked = false;   // check cells
  int option = 0;         // option cells: 1-based, 0 none
  bool has_exact = false; // real cells: the value the program wrote last, until the user edits the cell
  double exact = 0;
  bool has_state = false; // a state of its own, set after its column's
  Field_State state = Field_State::Enabled;
  int text_colour = -1;   // packed; -1 the kit's own
  int back_colour = -1;
};

struct Grid_Column {
  Grid_Column_Resource res;  // kind, width, format, length, range, options as laid out
  std::string header;
  Field_State state = Field_State::Enabled;
};

struct Grid_Model {
  std::vector<Grid_Column> columns;  // every column of the layout
  int shown_columns = 0;             // the grid's column count, at most columns.size()
  std::vector<std::string> row_labels;
  std::vector<std::vector<Grid_Cell>> cells;  // [row][column], every layout column
  int rows() const { return static_cast<int>(cells.size()); }
};

// ---- Tree views -----------------------------------------------------------

struct Tree_Node {
  int id = 0;
  int parent = 0;  // 0 for a top-level node
  std::string text;
  bool expanded = false;
};

struct Tree_Model {
  std::vector<Tree_Node> nodes;  // in the order shown: each node before its children
  int selected = -1;             // identifier, -1 none
};

// ---- Tab controls ---------------------------------------------------------

struct Tab_Page {
  int dialog = 0;
  std::string caption;
  bool enabled = true;
};

struct Tab_Model {
  std::vector<Tab_Page> pages;
  int current = 0;  // index of the page shown
};

// ---- What a field holds beyond its text and check ---------------------------

struct Control_State {
  std::vector<std::string> options;  // lists, combo boxes, list boxes
  int option = 0;                    // 1-based, 0 none
  std::vector<bool> selected;        // list boxes with several selected
  bool has_exact = false;            // real fields: the value written last by the program
  double exact = 0;
  double step = 1;                   // spinners and track bars
  int text_colour = -1;
  int back_colour = -1;
  int image = 0;    // bitmap resource shown (buttons, radio buttons, pictures), 0 none
  int picture = 0;  // kit bitmap holding what a picture field shows, 0 none
  Grid_Model grid;
  Tree_Model tree;
  Tab_Model tabs;
};

// What a dialog holds beyond its fields.
struct Dialog_Extra {
  int host = 0;       // the dialog whose tab control shows this one as a page, 0 none
  int tab_field = 0;  // that tab control
  int width = 0;      // dialog units; 0 the kit's own
  int height = 0;
  int window = -1;    // the window (and pane) this dialog fills as content, -1 none
  int pane = 0;
  int focus_field = 0;  // the field that has the focus, 0 none
  int focus_column = 0;
  int focus_row = 0;
};

// ---- Windows --------------------------------------------------------------

struct Toolbar_Button {
  Toolbar_Button_Resource res;
  bool checked = false;
  bool enabled = true;
  int image = 0;  // slice of the toolbar's bitmap, from 1; 0 none
};

struct Toolbar_Model {
  int id = 0;  // resource number, 0 none
  std::vector<Toolbar_Button> buttons;
};

struct Status_Part {
  int width = -1;  // ten-thousandths of the window width; -1 the rest
  int style = 0;
  std::string text;
};

struct Status_Bar_Model {
  bool present = false;
  std::vector<Status_Part> parts;
  bool hint_on = false;  // a menu item is highlighted: part 1 shows its help
  std::string hint;
};

struct Window_Extra {
  int x = -1;  // screen pixels; -1 the kit's default place
  int y = -1;
  bool on_top = false;
  Toolbar_Model toolbars[2];  // the main place (1) and the second place (4)
  Status_Bar_Model status;
};

// ---- The kit --------------------------------------------------------------

struct Timer_Model {
  int interval = 0;      // ms
  std::int64_t due = 0;  // clock time of the next tick
};

struct Kit_Extra {
  bool mouse_down_on = true;
  bool field_changed_on = false;
  bool tab_changed_on = false;
  bool timer_on = true;
  int buttons_down = 0;  // 4 left, 8 middle, 16 right, as in the key-and-button state
  std::int64_t clock_ms = 0;  // the session's clock, moved on by the script
  std::map<int, Timer_Model> timers;
  int cursor = 0;  // Cursor_Shape
};

}  // namespace guikit::detail
