// Dialog, menu, toolbar, bitmap and string resources: the records, and the
// reader of their text form.
// Uses: kit_types.h; the run time's edit formats (formats of number fields);
// platform/images (bitmap files are decoded whole when they are loaded).
//
// The text form, one item a line, '#' to the end of a line is a comment:
//
//   dialog 101 "Quorvane Sequential Options" size 420 300
//     group   1010 "Starting PCR File"
//     text    1007 maxlen 80
//     button  1002 "Browse"
//     integer 1014 range 0 99999999 value 0
//     real    1030 range 0 1 format "(f6.4)" value 0.5
//     check   1017 "Save PRF files" checked
//     radio   1153 "X-Ray" group checked
//     radio   1154 "Neutron"
//     list    1413 options "None" "Strain" selected 1
//     spinner 1356 range 0 500 step 1 value 0 background 255 255 0
//     label   1001 "Running" font "MS Sans Serif" 18 bold colour 255 0 0
//     tabs    1208
//       page  210 "Strain"
//       page  134 "Size" disabled
//     end
//     grid    1353 rows 3
//       column text "Label" width 60 maxlen 6
//       column option "Kind" options "Isotropic" "Anisotropic"
//       column real "x" format "(f10.5)"
//       column check
//     end
//     group   1020 "Weights"
//     radio   1021 "Least squares" group
//     radio   1022 "Unit weights"
//     endgroup                        # the group box holds the fields above
//     table 3 "Item" "Font" "Size"    # the fields below, three to a row
//       label   1030 "Title"
//       list    1031 options "Courier" "Times"
//       spinner 1032 range 1 40
//       label   1033 "Legend"
//       gap                           # an empty cell
//       spinner 1034 range 1 40
//     endtable
//     button  1 "OK" default
//   end
//
//   layout 103                        # column layouts that grids share
//     column text "Symbol" maxlen 4
//     column real "x/a" format "(f9.5)"
//   end
//
//   menu 30001
//     item 40001 "Load" help "Load PCR File"
//     popup 40002 "Mode" help "Modes"
//       item 40005 "Sequential"
//       separator
//       item 40006 "Normal" help "Normal Operation" checked
//     end
//     item 40004 "Exit" disabled
//   end
//
//   toolbar 30102 size 24 24 bitmap 30102
//     button 40006 "New Data"
//     separator
//     button 40105 check checked
//   end
//   bitmap 30102 "toolbar.png"        # a PNG, BMP or JPEG file beside the resources
//   string 40105 "Observed reflections"
//   accelerator "Ctrl+O" 40007          # a key that sends a main-window command
//
// A table lays the fields between `table N ["header" ...]` and `endtable`
// out N to a row under the headers, row by row, in a form (`gap` leaves a
// cell empty); a field there is named by its column's header, else by the
// label that begins its row.
// A group box holds the fields that follow it up to the next group box, tab
// control or `endgroup` line (or the dialog's last push buttons) when the
// dialog is laid out as a form, and the fields placed inside it otherwise.
// Field kinds: label, group, text, integer, real, check, button, radio,
// list (a drop-down list), combo (a combo box), listbox, spinner,
// real-spinner, trackbar, progress, picture, tree, and the blocks tabs and
// grid. Options (each on the kinds that it suits):
//   range LO HI, value V       integer, real, spinners, trackbar, progress
//   format "(...)"             integer, real, spinners
//   step S                     spinners, trackbar
//   checked                    check, radio
//   group                      radio: starts a group (a radio joins the group
//                              of the radio before it otherwise)
//   default                    button: pressed by Enter
//   options "a" "b" ...        list, combo, listbox; selected N picks one
//   multiple                   listbox with several selected options
//   multiline, maxlen N        text (maxlen also combo)
//   chars N                    text: shown N characters wide in its font (a form
//                              otherwise gives a long one the room of 30)
//   bitmap N                   button, radio, picture: the bitmap resource shown
//   at X Y W H                 the field's place in dialog units
//   font ["name"] SIZE [bold] [italic], colour R G B, background R G B
//   disabled, readonly, hidden
// Grid column kinds: text, integer, real, check, option, spinner; column
// options: width N, format, maxlen N, range, step, options, readonly,
// disabled. A grid takes its columns from its block (closed by `end`), or
// from `layout N` on its own line (no block).
// Toolbar buttons: the command, an optional tooltip (else the string of the
// same number), check, checked, disabled, help "..." (the status text while
// the user rests on the button; else its menu item's help). The N-th button that is not a
// separator shows the N-th slice of the toolbar's bitmap, button-wide.
// Accelerators: a quoted key (accelerator_keys below) and the command it
// sends, each key once.
// Texts are double-quoted; \" and \\ stand for a quote and a backslash.
// The reader checks: numbers positive and unique (dialogs, menus, toolbars,
// bitmaps, strings, layouts, fields within a dialog, commands within a menu
// or a toolbar), kinds and options known and suited to the kind, ranges with
// LO <= HI and values inside them, formats that parse, every block closed,
// every tab page a dialog that no other tab control holds and that does not
// hold its own host, every layout and bitmap named exists.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_types.h"

namespace qv::guikit {

// A font as a field attribute: family name ("" the kit's own), size in
// points (0 the kit's own), bold and italic.
struct Field_Font {
  std::string name;
  int size = 0;
  bool bold = false;
  bool italic = false;
};

enum class Cell_Kind { Text, Integer, Real, Check, Option, Spinner };
const char* cell_kind_name(Cell_Kind k);

struct Grid_Column_Resource {
  Cell_Kind kind = Cell_Kind::Text;
  std::string header;
  int width = 0;       // dialog units; 0 the kit's own
  std::string format;  // integer, real and spinner cells; "" the shortest layout
  int max_length = 0;  // text cells; 0 unlimited
  bool has_range = false;
  double lo = 0;
  double hi = 0;
  double step = 1;                   // spinner cells
  std::vector<std::string> options;  // option cells
  Field_State state = Field_State::Enabled;
};

struct Tab_Page_Resource {
  int dialog = 0;
  std::string caption;
  bool enabled = true;
};

struct Field_Resource {
  int id = 0;
  Field_Kind kind = Field_Kind::Label;
  std::string caption;
  bool has_range = false;
  double lo = 0;
  double hi = 0;
  std::string format;  // "" for the default layout
  bool has_value = false;
  double value = 0;
  bool checked = false;
  bool is_default = false;
  Field_State state = Field_State::Enabled;
  // Controls.
  bool group = false;  // radio: the first member of a group
  int members = -1;    // group box: the fields after it that it holds, -1 up to the next group box
  std::vector<std::string> options;
  int selected = 0;    // 1-based, 0 none
  bool multiple = false;
  bool multiline = false;
  int max_length = 0;  // 0 unlimited
  int shown_chars = 0; // text: the width it is shown at, in characters; 0 the kit's own
  bool has_step = false;
  double step = 1;
  int bitmap = 0;      // bitmap resource, 0 none
  bool has_place = false;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  bool has_font = false;
  Field_Font font;
  int text_colour = -1;  // packed R + 256 G + 65536 B; -1 the kit's own
  int back_colour = -1;
  std::vector<Tab_Page_Resource> pages;       // tabs
  int rows = 0;                               // grid
  int layout = 0;                             // grid: the layout it took, 0 none
  std::vector<Grid_Column_Resource> columns;  // grid
};

// A table of fields in a form: `count` fields from `first` (an index into
// the dialog's fields), field i in cell cells[i] (row-major, `columns` to a
// row).
struct Table_Resource {
  int first = 0;
  int count = 0;
  int columns = 0;
  std::vector<std::string> headers;  // at most `columns`
  std::vector<int> cells;
};

struct Dialog_Resource {
  int id = 0;
  std::string caption;
  int width = 0;  // 0: the kit's default size
  int height = 0;
  std::vector<Field_Resource> fields;
  std::vector<Table_Resource> tables;
};

struct Menu_Item_Resource {
  int command = 0;     // 0 for a separator or a popup without a number
  std::string caption;
  std::string help;
  int depth = 0;       // 0 for the menu bar, 1 inside a popup, ...
  bool popup = false;  // this entry opens the items of depth + 1 that follow it
  bool checked = false;
  bool enabled = true;
  bool separator = false;
};

struct Menu_Resource {
  int id = 0;
  std::vector<Menu_Item_Resource> items;  // in order, popups before their items
};

struct Toolbar_Button_Resource {
  int command = 0;  // 0 for a separator
  std::string tooltip;
  bool checkable = false;
  bool checked = false;
  bool enabled = true;
  std::string help;  // the status text while the user rests on it; "" the menu item's
};

struct Toolbar_Resource {
  int id = 0;
  int button_width = 16;  // pixels
  int button_height = 16;
  int bitmap = 0;         // bitmap resource of the buttons' images, 0 none
  std::vector<Toolbar_Button_Resource> buttons;
};

struct Bitmap_Resource {
  int id = 0;
  std::string file;  // as written in the resource file
  int line = 0;      // of its line there, for reports
  std::string data;  // the file's bytes, once loaded (load_resource_bitmaps)
};

struct String_Resource {
  int id = 0;
  std::string text;
};

// A key (or key with modifiers) that sends a command of the main window
// as its menu item does; `keys` in the canonical form of accelerator_keys.
struct Accelerator_Resource {
  std::string keys;
  int command = 0;
};

struct Resource_Set {
  std::vector<Dialog_Resource> dialogs;
  std::vector<Menu_Resource> menus;
  std::vector<Toolbar_Resource> toolbars;
  std::vector<Bitmap_Resource> bitmaps;
  std::vector<String_Resource> strings;
  std::vector<Accelerator_Resource> accelerators;
  std::string source_text;  // the text the set was read from
  const Dialog_Resource* find_dialog(int id) const;
  const Menu_Resource* find_menu(int id) const;
  const Toolbar_Resource* find_toolbar(int id) const;
  const Bitmap_Resource* find_bitmap(int id) const;
  const String_Resource* find_string(int id) const;
  // By the key in any accepted spelling; nullptr when none.
  const Accelerator_Resource* find_accelerator(std::string_view keys) const;
  // The dialog whose tab control holds `page` as a page (0 when none), and
  // that tab control's field number.
  int page_host(int page, int* tab_field = nullptr) const;
};

// The canonical form of an accelerator's key: modifiers Ctrl, Shift and Alt
// (any case, any order, each once) joined by '+' before the key, a letter or
// digit (with Ctrl or Alt) or F1 to F12: "ctrl+o" gives "Ctrl+O". False for
// anything else.
bool accelerator_keys(std::string_view text, std::string& keys);

// Reads the text form. On failure returns false and puts
// "<file_name>:<line>: <what>" in `error` (the first fault found); `set` is
// then unspecified. Bitmap files are named, not read.
bool read_resources(std::string_view text, std::string_view file_name, Resource_Set& set,
                    std::string& error);

// Reads the files of the set's bitmaps, relative to `directory` unless they
// are absolute, into their `data`; each must be a PNG, BMP or JPEG file that
// the image readers take whole (platform/images: at most the kit's maximum
// pixel size a side). On failure returns false with
// "<file_name>:<line>: bitmap N: '<path>': <what>".
bool load_resource_bitmaps(Resource_Set& set, std::string_view directory, std::string_view file_name,
                           std::string& error);

// Writes a C++ source defining `const guikit::Resource_Set& <function>()`,
// which returns `set` as it was read: the checked text and the bitmaps'
// bytes are embedded and read again once, on the first call. Used by the
// build-time resource step.
std::string resource_source(const Resource_Set& set, std::string_view function,
                            std::string_view file_name);

}  // namespace guikit
