// Dialog and menu resources: the records, and the reader of their text form.
// Uses: kit_types.h; the run time's edit formats (formats of number fields).
//
// The text form, one item a line, '#' to the end of a line is a comment:
//
//   dialog 101 "Quorvane Sequential Options" size 420 300
//     group   1010 "Starting PCR File"
//     text    1007
//     button  1002 "Browse"
//     integer 1014 range 0 99999999 value 0
//     real    1030 range 0 1 format "(f6.4)" value 0.5
//     check   1017 "Save PRF files" checked
//     button  1 "OK" default
//     button  2 "Cancel"
//   end
//
//   menu 30001
//     item 40001 "Load" help "Load PCR File"
//     popup "Mode"
//       item 40005 "Sequential"
//       item 40006 "Normal" help "Normal Operation" checked
//     end
//     item 40004 "Exit" disabled
//   end
//
// Field kinds: label, group, text, integer, real, check, button. Options:
// range LO HI (integer and real), format "(...)" (integer and real), value V
// (integer and real), checked (check), default (button), disabled, readonly.
// Texts are double-quoted; \" and \\ stand for a quote and a backslash.
// The reader checks: numbers positive and unique (dialogs, menus, fields
// within a dialog, commands within a menu), kinds and options known and
// suited to the kind, ranges with LO <= HI and values inside them, formats
// that parse, every popup closed.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_types.h"

namespace qv::guikit {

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
};

struct Dialog_Resource {
  int id = 0;
  std::string caption;
  int width = 0;  // 0: the kit's default size
  int height = 0;
  std::vector<Field_Resource> fields;
};

struct Menu_Item_Resource {
  int command = 0;     // 0 for a popup's own entry
  std::string caption;
  std::string help;
  int depth = 0;       // 0 for the menu bar, 1 inside a popup, ...
  bool popup = false;  // this entry opens the items of depth + 1 that follow it
  bool checked = false;
  bool enabled = true;
};

struct Menu_Resource {
  int id = 0;
  std::vector<Menu_Item_Resource> items;  // in order, popups before their items
};

struct Resource_Set {
  std::vector<Dialog_Resource> dialogs;
  std::vector<Menu_Resource> menus;
  const Dialog_Resource* find_dialog(int id) const;
  const Menu_Resource* find_menu(int id) const;
};

// Reads the text form. On failure returns false and puts
// "<file_name>:<line>: <what>" in `error` (the first fault found); `set` is
// then unspecified.
bool read_resources(std::string_view text, std::string_view file_name, Resource_Set& set,
                    std::string& error);

// Writes a C++ source defining `const guikit::Resource_Set& <function>()`,
// which returns `set` as it was read. Used by the build-time resource step.
std::string resource_source(const Resource_Set& set, std::string_view function,
                            std::string_view file_name);

}  // namespace guikit
