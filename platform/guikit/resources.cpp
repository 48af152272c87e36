#include "platform/guikit/resources.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/guikit/text_words.h"
#include "platform/images/image.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit {

namespace {
template <class T>
const T* find_id(const std::vector<T>& v, int id) {
  for (const auto& x : v)
    if (x.id == id) return &x;
  return nullptr;
}
}  // namespace

const Dialog_Resource* Resource_Set::find_dialog(int id) const { return find_id(dialogs, id); }
const Menu_Resource* Resource_Set::find_menu(int id) const { return find_id(menus, id); }
const Toolbar_Resource* Resource_Set::find_toolbar(int id) const { return find_id(toolbars, id); }
const Bitmap_Resource* Resource_Set::find_bitmap(int id) const { return find_id(bitmaps, id); }
const String_Resource* Resource_Set::find_string(int id) const { return find_id(strings, id); }
const Accelerator_Resource* Resource_Set::find_accelerator(std::string_view keys) const {
  std::string want;
  if (!accelerator_keys(keys, want)) return nullptr;
  for (const auto& a : accelerators)
    if (a.keys == want) return &a;
  return nullptr;
}

bool accelerator_keys(std::string_view text, std::string& keys) {
  // Modifiers first, in any order and case, then one key: "ctrl+shift+s",
  // "Shift+Ctrl+S" and "CTRL+SHIFT+S" are one accelerator, "Ctrl+Shift+S".
  bool ctrl = false, shift = false, alt = false;
  auto lower = [](std::string_view w) {
    std::string l(w);
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  };
  std::size_t start = 0;
  for (std::size_t plus = text.find('+'); plus != std::string_view::npos && plus + 1 < text.size();
       plus = text.find('+', start)) {
    const std::string m = lower(text.substr(start, plus - start));
    bool* flag = m == "ctrl" ? &ctrl : m == "shift" ? &shift : m == "alt" ? &alt : nullptr;
    if (flag == nullptr || *flag) return false;
    *flag = true;
    start = plus + 1;
  }
  const std::string key = lower(text.substr(start));
  std::string name;
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    name = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    // A plain letter or digit would take the key from every text field.
    if (!ctrl && !alt) return false;
  } else if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f' &&
             key.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int n = std::stoi(key.substr(1));
    if (n < 1 || n > 12 || key[1] == '0') return false;
    name = "F" + std::to_string(n);
  } else {
    return false;
  }
  keys = std::string(ctrl ? "Ctrl+" : "") + (shift ? "Shift+" : "") + (alt ? "Alt+" : "") + name;
  return true;
}

int Resource_Set::page_host(int page, int* tab_field) const {
  for (const auto& d : dialogs)
    for (const auto& f : d.fields)
      for (const auto& p : f.pages)
        if (p.dialog == page) {
          if (tab_field != nullptr) *tab_field = f.id;
          return d.id;
        }
  return 0;
}

const char* cell_kind_name(Cell_Kind k) {
  switch (k) {
    case Cell_Kind::Text: return "text";
    case Cell_Kind::Integer: return "integer";
    case Cell_Kind::Real: return "real";
    case Cell_Kind::Check: return "check";
    case Cell_Kind::Option: return "option";
    case Cell_Kind::Spinner: return "spinner";
  }
  return "?";
}

namespace {

// Largest row and column counts of a grid in a resource: a bound on what a
// resource can make the kit allocate.
constexpr int max_grid_rows = 100000;
constexpr int max_grid_columns = 1000;

bool field_kind_from(std::string_view w, Field_Kind& k) {
  static const struct { const char* name; Field_Kind kind; } kinds[] = {
      {"label", Field_Kind::Label},       {"group", Field_Kind::Group},
      {"text", Field_Kind::Text},         {"integer", Field_Kind::Integer},
      {"real", Field_Kind::Real},         {"check", Field_Kind::Check},
      {"button", Field_Kind::Button},     {"radio", Field_Kind::Radio},
      {"list", Field_Kind::List},         {"combo", Field_Kind::Combo},
      {"listbox", Field_Kind::List_Box},  {"spinner", Field_Kind::Spinner},
      {"real-spinner", Field_Kind::Real_Spinner}, {"trackbar", Field_Kind::Track_Bar},
      {"progress", Field_Kind::Progress}, {"picture", Field_Kind::Picture},
      {"tree", Field_Kind::Tree},
  };
  for (const auto& r : kinds)
    if (w == r.name) {
      k = r.kind;
      return true;
    }
  return false;
}

bool cell_kind_from(std::string_view w, Cell_Kind& k) {
  static const struct { const char* name; Cell_Kind kind; } kinds[] = {
      {"text", Cell_Kind::Text},   {"integer", Cell_Kind::Integer}, {"real", Cell_Kind::Real},
      {"check", Cell_Kind::Check}, {"option", Cell_Kind::Option},   {"spinner", Cell_Kind::Spinner},
  };
  for (const auto& r : kinds)
    if (w == r.name) {
      k = r.kind;
      return true;
    }
  return false;
}

bool is_numeric(Field_Kind k) {
  return k == Field_Kind::Integer || k == Field_Kind::Real || k == Field_Kind::Spinner ||
         k == Field_Kind::Real_Spinner || k == Field_Kind::Track_Bar || k == Field_Kind::Progress;
}
bool is_integral(Field_Kind k) {
  return k == Field_Kind::Integer || k == Field_Kind::Spinner || k == Field_Kind::Track_Bar ||
         k == Field_Kind::Progress;
}
bool has_options(Field_Kind k) {
  return k == Field_Kind::List || k == Field_Kind::Combo || k == Field_Kind::List_Box;
}

enum class Block { Dialog, Menu, Popup, Tabs, Grid, Layout, Toolbar };

const char* block_name(Block b) {
  switch (b) {
    case Block::Dialog: return "dialog";
    case Block::Menu:
    case Block::Popup: return "menu";
    case Block::Tabs: return "tab control";
    case Block::Grid: return "grid";
    case Block::Layout: return "layout";
    case Block::Toolbar: return "toolbar";
  }
  return "?";
}

class Reader {
 public:
  Reader(std::string_view file, Resource_Set& set, std::string& error)
      : file_(file), set_(set), error_(error) {}

  bool read(std::string_view text) {
    set_ = Resource_Set{};
    set_.source_text = std::string(text);
    std::size_t pos = 0;
    while (pos <= text.size()) {
      const std::size_t nl = text.find('\n', pos);
      const std::string_view line =
          text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
      ++line_;
      std::string why;
      if (!split_words(line, true, toks_, why)) return fail(why);
      if (!toks_.empty() && !item()) return false;
      if (nl == std::string_view::npos) break;
      pos = nl + 1;
    }
    if (!stack_.empty()) {
      line_ = open_line_;
      return fail(std::string(block_name(stack_.front())) + " not closed by 'end'");
    }
    return check_references();
  }

 private:
  // ---- helpers ---------------------------------------------------------
  bool fail(std::string_view what) {
    error_ = std::string(file_) + ":" + std::to_string(line_) + ": " + std::string(what);
    return false;
  }
  bool fail_at(int line, std::string_view what) {
    line_ = line;
    return fail(what);
  }

  bool word_is(std::size_t i, std::string_view w) const {
    return i < toks_.size() && !toks_[i].quoted && toks_[i].text == w;
  }
  bool quoted_at(std::size_t i) const { return i < toks_.size() && toks_[i].quoted; }

  bool positive_number(std::size_t i, const char* what, int& v) {
    if (i >= toks_.size() || !int_of(toks_[i], v)) return fail(std::string("expected ") + what);
    if (v <= 0) return fail(std::string(what) + " must be positive: " + toks_[i].text);
    return true;
  }
  bool bounded(std::size_t i, const char* what, int lo, int hi, int& v) {
    if (i >= toks_.size() || !int_of(toks_[i], v)) return fail(std::string("expected ") + what);
    if (v < lo || v > hi)
      return fail(std::string(what) + " outside " + std::to_string(lo) + " to " + std::to_string(hi) + ": " +
                  toks_[i].text);
    return true;
  }
  // Quoted texts from i on, into out; returns the index after them.
  std::size_t texts_from(std::size_t i, std::vector<std::string>& out) const {
    while (quoted_at(i)) out.push_back(toks_[i++].text);
    return i;
  }
  bool rgb(std::size_t i, const char* what, int& packed) {
    int r = 0, g = 0, b = 0;
    if (!bounded(i, what, 0, 255, r) || !bounded(i + 1, what, 0, 255, g) || !bounded(i + 2, what, 0, 255, b))
      return false;
    packed = r + 256 * g + 65536 * b;
    return true;
  }
  bool edit_format(std::size_t i, std::string& out) {
    if (!quoted_at(i)) return fail("format needs a quoted edit format");
    runtime::Edit_Format fmt;
    int col = 0;
    if (runtime::Parse_Edit_Format(toks_[i].text, fmt, &col) != runtime::Io_Ok)
      return fail("bad edit format \"" + toks_[i].text + "\" at column " + std::to_string(col));
    out = toks_[i].text;
    return true;
  }
  bool unique_top(bool found, const char* what, int id) {
    if (found) return fail(std::string("duplicate ") + what + " number " + std::to_string(id));
    return true;
  }

  // ---- lines -----------------------------------------------------------
  bool item() {
    if (stack_.empty()) return top_level();
    if (word_is(0, "end")) {
      if (toks_.size() != 1) return fail("unexpected text after 'end'");
      return close_block();
    }
    switch (stack_.back()) {
      case Block::Dialog: return dialog_line();
      case Block::Menu:
      case Block::Popup: return menu_item();
      case Block::Tabs: return page_line();
      case Block::Grid:
      case Block::Layout: return column_line();
      case Block::Toolbar: return toolbar_line();
    }
    return fail("internal: unknown block");
  }

  bool close_block() {
    const Block b = stack_.back();
    if (b == Block::Dialog && table_open_) return fail_at(table_line_, "table not closed by 'endtable'");
    if (b == Block::Grid) {
      Field_Resource& g = set_.dialogs.back().fields.back();
      if (g.columns.empty()) return fail("grid " + std::to_string(g.id) + " has no columns");
    }
    if (b == Block::Tabs && set_.dialogs.back().fields.back().pages.empty())
      return fail("tab control " + std::to_string(set_.dialogs.back().fields.back().id) + " has no pages");
    if (b == Block::Layout && layouts_[layout_id_].empty())
      return fail("layout " + std::to_string(layout_id_) + " has no columns");
    stack_.pop_back();
    if (b == Block::Popup) --depth_;
    return true;
  }

  bool top_level() {
    open_line_ = line_;
    if (word_is(0, "dialog")) {
      Dialog_Resource d;
      if (!positive_number(1, "dialog number", d.id)) return false;
      if (!unique_top(set_.find_dialog(d.id) != nullptr, "dialog", d.id)) return false;
      std::size_t i = 2;
      if (quoted_at(i)) d.caption = toks_[i++].text;
      if (word_is(i, "size")) {
        if (!positive_number(i + 1, "dialog width", d.width) || !positive_number(i + 2, "dialog height", d.height))
          return false;
        i += 3;
      }
      if (i < toks_.size()) return fail("unexpected '" + toks_[i].text + "' in dialog line");
      set_.dialogs.push_back(std::move(d));
      stack_.push_back(Block::Dialog);
      return true;
    }
    if (word_is(0, "menu")) {
      Menu_Resource m;
      if (!positive_number(1, "menu number", m.id)) return false;
      if (!unique_top(set_.find_menu(m.id) != nullptr, "menu", m.id)) return false;
      if (toks_.size() > 2) return fail("unexpected '" + toks_[2].text + "' in menu line");
      set_.menus.push_back(std::move(m));
      stack_.push_back(Block::Menu);
      depth_ = 0;
      return true;
    }
    if (word_is(0, "layout")) {
      if (!positive_number(1, "layout number", layout_id_)) return false;
      if (!unique_top(layouts_.count(layout_id_) != 0, "layout", layout_id_)) return false;
      if (toks_.size() > 2) return fail("unexpected '" + toks_[2].text + "' in layout line");
      layouts_[layout_id_];
      stack_.push_back(Block::Layout);
      return true;
    }
    if (word_is(0, "toolbar")) return toolbar_head();
    if (word_is(0, "bitmap")) {
      Bitmap_Resource b;
      if (!positive_number(1, "bitmap number", b.id)) return false;
      if (!unique_top(set_.find_bitmap(b.id) != nullptr, "bitmap", b.id)) return false;
      if (!quoted_at(2) || toks_[2].text.empty()) return fail("bitmap needs a quoted file name");
      if (toks_.size() > 3) return fail("unexpected '" + toks_[3].text + "' in bitmap line");
      b.file = toks_[2].text;
      b.line = line_;
      set_.bitmaps.push_back(std::move(b));
      return true;
    }
    if (word_is(0, "string")) {
      String_Resource s;
      if (!positive_number(1, "string number", s.id)) return false;
      if (!unique_top(set_.find_string(s.id) != nullptr, "string", s.id)) return false;
      if (!quoted_at(2)) return fail("string needs a quoted text");
      if (toks_.size() > 3) return fail("unexpected '" + toks_[3].text + "' in string line");
      s.text = toks_[2].text;
      set_.strings.push_back(std::move(s));
      return true;
    }
    if (word_is(0, "accelerator")) {
      Accelerator_Resource a;
      if (!quoted_at(1)) return fail("accelerator needs a quoted key, as \"Ctrl+O\" or \"F1\"");
      if (!accelerator_keys(toks_[1].text, a.keys)) return fail("unknown accelerator key \"" + toks_[1].text + "\"");
      if (set_.find_accelerator(a.keys) != nullptr) return fail("duplicate accelerator \"" + a.keys + "\"");
      if (!positive_number(2, "command number", a.command)) return false;
      if (toks_.size() > 3) return fail("unexpected '" + toks_[3].text + "' in accelerator line");
      set_.accelerators.push_back(std::move(a));
      return true;
    }
    if (word_is(0, "page")) return fail("tab page outside a tab control");
    if (word_is(0, "column")) return fail("grid column outside a grid or layout");
    return fail("expected 'dialog', 'menu', 'toolbar', 'layout', 'bitmap', 'string' or 'accelerator', found '" +
                toks_[0].text + "'");
  }

  // ---- dialogs ---------------------------------------------------------
  bool dialog_line() {
    if (word_is(0, "endgroup")) return end_group();
    if (word_is(0, "table")) return open_table();
    if (word_is(0, "endtable") || word_is(0, "gap")) {
      if (toks_.size() != 1) return fail("unexpected text after '" + toks_[0].text + "'");
      if (!table_open_) return fail("'" + toks_[0].text + "' outside a table");
      if (word_is(0, "gap")) {
        ++table_cell_;
        return true;
      }
      table_open_ = false;
      if (set_.dialogs.back().tables.back().count == 0) return fail("table without fields");
      return true;
    }
    if (word_is(0, "page")) return fail("tab page outside a tab control");
    if (word_is(0, "column")) return fail("grid column outside a grid or layout");
    Dialog_Resource& d = set_.dialogs.back();
    Field_Resource f;
    const bool tabs = word_is(0, "tabs");
    const bool grid = word_is(0, "grid");
    if (tabs) f.kind = Field_Kind::Tabs;
    else if (grid) f.kind = Field_Kind::Grid;
    else if (toks_[0].quoted || !field_kind_from(toks_[0].text, f.kind))
      return fail("unknown field kind '" + toks_[0].text + "'");
    if (!positive_number(1, "field number", f.id)) return false;
    for (const auto& g : d.fields)
      if (g.id == f.id)
        return fail("duplicate field number " + std::to_string(f.id) + " in dialog " + std::to_string(d.id));
    std::size_t i = 2;
    if (quoted_at(i)) f.caption = toks_[i++].text;
    if (!field_options(f, i)) return false;
    if ((f.kind == Field_Kind::Track_Bar || f.kind == Field_Kind::Progress) && !f.has_range) {
      f.has_range = true;  // the kit's own range of a slider and a progress bar
      f.lo = 0;
      f.hi = 100;
    }
    if (f.has_value && f.has_range && (f.value < f.lo || f.value > f.hi))
      return fail("value outside the range of field " + std::to_string(f.id));
    if (f.selected > static_cast<int>(f.options.size()))
      return fail("selected option " + std::to_string(f.selected) + " of field " + std::to_string(f.id) +
                  " beyond its " + std::to_string(f.options.size()) + " options");
    if (f.kind == Field_Kind::Radio) {
      bool any = false;
      for (const auto& g : d.fields) any = any || g.kind == Field_Kind::Radio;
      if (!any) f.group = true;
    }
    // A placed field lies inside a dialog of a given size, or no window can
    // lay it out.
    if (f.has_place && d.width > 0 && d.height > 0 && (f.x + f.width > d.width || f.y + f.height > d.height))
      return fail("field " + std::to_string(f.id) + " at " + std::to_string(f.x) + " " + std::to_string(f.y) + " " +
                  std::to_string(f.width) + " " + std::to_string(f.height) + " lies outside dialog " +
                  std::to_string(d.id) + " of size " + std::to_string(d.width) + " " + std::to_string(d.height));
    if (f.bitmap != 0) bitmap_refs_.push_back({f.bitmap, line_});
    if (f.layout != 0) layout_refs_.push_back({line_, static_cast<int>(set_.dialogs.size()) - 1,
                                               static_cast<int>(d.fields.size()), f.layout});
    if (table_open_) {
      if (f.kind == Field_Kind::Group || f.kind == Field_Kind::Tabs) return fail("a group box or tab control inside a table");
      Table_Resource& t = d.tables.back();
      t.cells.push_back(table_cell_++);
      ++t.count;
    }
    d.fields.push_back(std::move(f));
    // A grid with a layout takes its columns from it and opens no block.
    if (tabs || (grid && d.fields.back().layout == 0)) stack_.push_back(tabs ? Block::Tabs : Block::Grid);
    return true;
  }

  // `table N "header"...`: the fields up to `endtable` fill N columns.
  bool open_table() {
    if (table_open_) return fail("a table inside a table");
    Table_Resource t;
    if (!bounded(1, "number of columns", 1, 64, t.columns)) return false;
    const std::size_t end = texts_from(2, t.headers);
    if (end < toks_.size()) return fail("unexpected '" + toks_[end].text + "' in table line");
    if (static_cast<int>(t.headers.size()) > t.columns) return fail("more headers than columns");
    t.first = static_cast<int>(set_.dialogs.back().fields.size());
    set_.dialogs.back().tables.push_back(std::move(t));
    table_open_ = true;
    table_cell_ = 0;
    table_line_ = line_;
    return true;
  }

  // `endgroup`: the last group box holds the fields since it, and no more.
  bool end_group() {
    if (toks_.size() != 1) return fail("unexpected text after 'endgroup'");
    auto& fields = set_.dialogs.back().fields;
    for (std::size_t i = fields.size(); i-- > 0;) {
      if (fields[i].kind != Field_Kind::Group) continue;
      if (fields[i].members >= 0) break;
      fields[i].members = static_cast<int>(fields.size() - i - 1);
      return true;
    }
    return fail("'endgroup' without an open group box");
  }

  // Word n as a number: an integer for integral fields and columns.
  bool number_at(std::size_t n, bool integral, double& v) const {
    if (n >= toks_.size()) return false;
    if (!integral) return real_of(toks_[n], v);
    int m = 0;
    if (!int_of(toks_[n], m)) return false;
    v = m;
    return true;
  }

  bool field_options(Field_Resource& f, std::size_t i) {
    const Field_Kind k = f.kind;
    const bool numeric = is_numeric(k);
    const bool integral = is_integral(k);
    auto number = [&](std::size_t n, double& v) { return number_at(n, integral, v); };
    auto needs = [&](bool ok, const std::string& w, const char* what) {
      if (!ok) return fail("'" + w + "' needs " + what);
      return true;
    };
    while (i < toks_.size()) {
      const Token& t = toks_[i];
      const std::string w = t.text;
      if (t.quoted) return fail("unexpected text \"" + w + "\"");
      if (w == "range" || w == "value") {
        if (!needs(numeric, w, "an integer or real field, a spinner, a track bar or a progress bar")) return false;
        double a = 0, b = 0;
        if (w == "range") {
          if (!number(i + 1, a) || !number(i + 2, b))
            return fail(std::string("range needs two ") + (integral ? "integers" : "numbers"));
          if (a > b)
            return fail("range minimum " + toks_[i + 1].text + " above its maximum " + toks_[i + 2].text);
          f.has_range = true;
          f.lo = a;
          f.hi = b;
          i += 3;
        } else {
          if (!number(i + 1, a)) return fail(std::string("value needs ") + (integral ? "an integer" : "a number"));
          f.has_value = true;
          f.value = a;
          i += 2;
        }
      } else if (w == "format") {
        if (!needs(numeric && k != Field_Kind::Track_Bar && k != Field_Kind::Progress, w,
                   "an integer or real field or a spinner"))
          return false;
        if (!edit_format(i + 1, f.format)) return false;
        i += 2;
      } else if (w == "step") {
        if (!needs(k == Field_Kind::Spinner || k == Field_Kind::Real_Spinner || k == Field_Kind::Track_Bar, w,
                   "a spinner or a track bar"))
          return false;
        double s = 0;
        if (!number(i + 1, s) || !(s > 0)) return fail("step needs a positive number");
        f.has_step = true;
        f.step = s;
        i += 2;
      } else if (w == "checked") {
        if (!needs(k == Field_Kind::Check || k == Field_Kind::Radio, w, "a check field or a radio button"))
          return false;
        f.checked = true;
        ++i;
      } else if (w == "group") {
        if (!needs(k == Field_Kind::Radio, w, "a radio button")) return false;
        f.group = true;
        ++i;
      } else if (w == "default") {
        if (!needs(k == Field_Kind::Button, w, "a button")) return false;
        f.is_default = true;
        ++i;
      } else if (w == "options") {
        if (!needs(has_options(k), w, "a list, a combo box or a list box")) return false;
        const std::size_t j = texts_from(i + 1, f.options);
        if (j == i + 1) return fail("options needs quoted texts");
        i = j;
      } else if (w == "selected") {
        if (!needs(has_options(k), w, "a list, a combo box or a list box")) return false;
        if (!positive_number(i + 1, "selected option", f.selected)) return false;
        i += 2;
      } else if (w == "multiple") {
        if (!needs(k == Field_Kind::List_Box, w, "a list box")) return false;
        f.multiple = true;
        ++i;
      } else if (w == "multiline") {
        if (!needs(k == Field_Kind::Text, w, "a text field")) return false;
        f.multiline = true;
        ++i;
      } else if (w == "maxlen") {
        if (!needs(k == Field_Kind::Text || k == Field_Kind::Combo, w, "a text field or a combo box")) return false;
        if (!bounded(i + 1, "maximum length", 1, 1 << 20, f.max_length)) return false;
        i += 2;
      } else if (w == "chars") {
        if (!needs(k == Field_Kind::Text, w, "a text field")) return false;
        if (!bounded(i + 1, "width in characters", 1, 400, f.shown_chars)) return false;
        i += 2;
      } else if (w == "bitmap") {
        if (!needs(k == Field_Kind::Button || k == Field_Kind::Radio || k == Field_Kind::Picture, w,
                   "a button, a radio button or a picture"))
          return false;
        if (!positive_number(i + 1, "bitmap number", f.bitmap)) return false;
        i += 2;
      } else if (w == "rows") {
        if (!needs(k == Field_Kind::Grid, w, "a grid")) return false;
        if (!bounded(i + 1, "row count", 0, max_grid_rows, f.rows)) return false;
        i += 2;
      } else if (w == "layout") {
        if (!needs(k == Field_Kind::Grid, w, "a grid")) return false;
        if (!positive_number(i + 1, "layout number", f.layout)) return false;
        i += 2;
      } else if (w == "at") {
        if (!bounded(i + 1, "x", 0, 1 << 16, f.x) || !bounded(i + 2, "y", 0, 1 << 16, f.y) ||
            !bounded(i + 3, "width", 0, 1 << 16, f.width) || !bounded(i + 4, "height", 0, 1 << 16, f.height))
          return false;
        f.has_place = true;
        i += 5;
      } else if (w == "font") {
        ++i;
        if (quoted_at(i)) f.font.name = toks_[i++].text;
        if (!bounded(i, "font size", 1, 200, f.font.size)) return false;
        ++i;
        for (;; ++i) {
          if (word_is(i, "bold")) f.font.bold = true;
          else if (word_is(i, "italic")) f.font.italic = true;
          else break;
        }
        f.has_font = true;
      } else if (w == "colour" || w == "background") {
        if (!rgb(i + 1, w == "colour" ? "colour component" : "background component",
                 w == "colour" ? f.text_colour : f.back_colour))
          return false;
        i += 4;
      } else if (w == "disabled" || w == "readonly" || w == "hidden") {
        f.state = w == "disabled" ? Field_State::Disabled
                  : w == "readonly" ? Field_State::Read_Only
                                    : Field_State::Hidden;
        ++i;
      } else {
        return fail("unknown option '" + w + "'");
      }
    }
    return true;
  }

  bool page_line() {
    Field_Resource& tab = set_.dialogs.back().fields.back();
    if (!word_is(0, "page"))
      return fail("expected 'page' or 'end' in tab control " + std::to_string(tab.id) + ", found '" +
                  toks_[0].text + "'");
    Tab_Page_Resource p;
    if (!positive_number(1, "page dialog number", p.dialog)) return false;
    for (const auto& q : tab.pages)
      if (q.dialog == p.dialog)
        return fail("dialog " + std::to_string(p.dialog) + " is twice a page of tab control " +
                    std::to_string(tab.id));
    std::size_t i = 2;
    if (quoted_at(i)) p.caption = toks_[i++].text;
    if (word_is(i, "disabled")) {
      p.enabled = false;
      ++i;
    }
    if (i < toks_.size()) return fail("unknown option '" + toks_[i].text + "'");
    page_refs_.push_back({p.dialog, line_, set_.dialogs.back().id});
    tab.pages.push_back(std::move(p));
    return true;
  }

  bool column_line() {
    std::vector<Grid_Column_Resource>& cols = stack_.back() == Block::Grid
                                                  ? set_.dialogs.back().fields.back().columns
                                                  : layouts_[layout_id_];
    if (!word_is(0, "column"))
      return fail(std::string("expected 'column' or 'end' in ") + block_name(stack_.back()) + ", found '" +
                  toks_[0].text + "'");
    if (cols.size() >= static_cast<std::size_t>(max_grid_columns))
      return fail("more than " + std::to_string(max_grid_columns) + " columns");
    Grid_Column_Resource c;
    if (toks_.size() < 2 || toks_[1].quoted) return fail("grid column without a kind");
    if (!cell_kind_from(toks_[1].text, c.kind)) return fail("unknown column kind '" + toks_[1].text + "'");
    std::size_t i = 2;
    if (quoted_at(i)) c.header = toks_[i++].text;
    const bool integral = c.kind == Cell_Kind::Integer || c.kind == Cell_Kind::Spinner;
    const bool numeric = integral || c.kind == Cell_Kind::Real;
    auto number = [&](std::size_t n, double& v) { return number_at(n, integral, v); };
    while (i < toks_.size()) {
      const std::string w = toks_[i].text;
      if (toks_[i].quoted) return fail("unexpected text \"" + w + "\"");
      if (w == "width") {
        if (!bounded(i + 1, "column width", 0, 1 << 16, c.width)) return false;
        i += 2;
      } else if (w == "format") {
        if (!numeric) return fail("'format' needs an integer, real or spinner column");
        if (!edit_format(i + 1, c.format)) return false;
        i += 2;
      } else if (w == "maxlen") {
        if (c.kind != Cell_Kind::Text) return fail("'maxlen' needs a text column");
        if (!bounded(i + 1, "maximum length", 1, 1 << 20, c.max_length)) return false;
        i += 2;
      } else if (w == "range") {
        if (!numeric) return fail("'range' needs an integer, real or spinner column");
        double a = 0, b = 0;
        if (!number(i + 1, a) || !number(i + 2, b))
          return fail(std::string("range needs two ") + (integral ? "integers" : "numbers"));
        if (a > b) return fail("range minimum " + toks_[i + 1].text + " above its maximum " + toks_[i + 2].text);
        c.has_range = true;
        c.lo = a;
        c.hi = b;
        i += 3;
      } else if (w == "step") {
        if (c.kind != Cell_Kind::Spinner) return fail("'step' needs a spinner column");
        double s = 0;
        if (!number(i + 1, s) || !(s > 0)) return fail("step needs a positive number");
        c.step = s;
        i += 2;
      } else if (w == "options") {
        if (c.kind != Cell_Kind::Option) return fail("'options' needs an option column");
        const std::size_t j = texts_from(i + 1, c.options);
        if (j == i + 1) return fail("options needs quoted texts");
        i = j;
      } else if (w == "disabled" || w == "readonly") {
        c.state = w == "disabled" ? Field_State::Disabled : Field_State::Read_Only;
        ++i;
      } else {
        return fail("unknown option '" + w + "'");
      }
    }
    if (c.kind == Cell_Kind::Option && c.options.empty()) return fail("option column without options");
    cols.push_back(std::move(c));
    return true;
  }

  // ---- menus -----------------------------------------------------------
  bool menu_item() {
    Menu_Resource& m = set_.menus.back();
    Menu_Item_Resource it;
    it.depth = depth_;
    std::size_t i = 1;
    auto unique_command = [&](int c) {
      for (const auto& o : m.items)
        if (o.command == c)
          return fail("duplicate command number " + std::to_string(c) + " in menu " + std::to_string(m.id));
      return true;
    };
    if (word_is(0, "separator")) {
      if (toks_.size() > 1) return fail("unexpected '" + toks_[1].text + "' after 'separator'");
      it.separator = true;
      m.items.push_back(std::move(it));
      return true;
    }
    if (word_is(0, "popup")) {
      it.popup = true;
      if (i < toks_.size() && !toks_[i].quoted) {
        if (!positive_number(i, "popup number", it.command) || !unique_command(it.command)) return false;
        ++i;
      }
      if (!quoted_at(i)) return fail("popup needs a quoted caption");
      it.caption = toks_[i++].text;
    } else if (word_is(0, "item")) {
      if (!positive_number(1, "command number", it.command) || !unique_command(it.command)) return false;
      i = 2;
      if (!quoted_at(i)) return fail("item needs a quoted caption");
      it.caption = toks_[i++].text;
    } else {
      return fail("expected 'item', 'popup', 'separator' or 'end', found '" + toks_[0].text + "'");
    }
    while (i < toks_.size()) {
      if (word_is(i, "help")) {
        if (!quoted_at(i + 1)) return fail("help needs a quoted text");
        it.help = toks_[i + 1].text;
        i += 2;
      } else if (word_is(i, "checked") && !it.popup) {
        it.checked = true;
        ++i;
      } else if (word_is(i, "disabled")) {
        it.enabled = false;
        ++i;
      } else {
        return fail("unknown option '" + toks_[i].text + "'");
      }
    }
    const bool popup = it.popup;
    m.items.push_back(std::move(it));
    if (popup) {
      ++depth_;
      stack_.push_back(Block::Popup);
    }
    return true;
  }

  // ---- toolbars --------------------------------------------------------
  bool toolbar_head() {
    Toolbar_Resource t;
    if (!positive_number(1, "toolbar number", t.id)) return false;
    if (!unique_top(set_.find_toolbar(t.id) != nullptr, "toolbar", t.id)) return false;
    std::size_t i = 2;
    while (i < toks_.size()) {
      if (word_is(i, "size")) {
        if (!bounded(i + 1, "button width", 1, 256, t.button_width) ||
            !bounded(i + 2, "button height", 1, 256, t.button_height))
          return false;
        i += 3;
      } else if (word_is(i, "bitmap")) {
        if (!positive_number(i + 1, "bitmap number", t.bitmap)) return false;
        bitmap_refs_.push_back({t.bitmap, line_});
        i += 2;
      } else {
        return fail("unexpected '" + toks_[i].text + "' in toolbar line");
      }
    }
    set_.toolbars.push_back(std::move(t));
    stack_.push_back(Block::Toolbar);
    return true;
  }

  bool toolbar_line() {
    Toolbar_Resource& t = set_.toolbars.back();
    Toolbar_Button_Resource b;
    if (word_is(0, "separator")) {
      if (toks_.size() > 1) return fail("unexpected '" + toks_[1].text + "' after 'separator'");
      t.buttons.push_back(b);
      return true;
    }
    if (!word_is(0, "button"))
      return fail("expected 'button', 'separator' or 'end' in toolbar " + std::to_string(t.id) + ", found '" +
                  toks_[0].text + "'");
    if (!positive_number(1, "command number", b.command)) return false;
    for (const auto& o : t.buttons)
      if (o.command == b.command)
        return fail("duplicate command number " + std::to_string(b.command) + " in toolbar " + std::to_string(t.id));
    std::size_t i = 2;
    if (quoted_at(i)) b.tooltip = toks_[i++].text;
    for (; i < toks_.size(); ++i) {
      if (word_is(i, "check")) b.checkable = true;
      else if (word_is(i, "checked")) b.checked = b.checkable = true;
      else if (word_is(i, "disabled")) b.enabled = false;
      else if (word_is(i, "help") && quoted_at(i + 1)) b.help = toks_[++i].text;
      else if (word_is(i, "help")) return fail("help needs a quoted text");
      else return fail("unknown option '" + toks_[i].text + "'");
    }
    t.buttons.push_back(std::move(b));
    return true;
  }

  // ---- references, once everything is read -----------------------------
  bool check_references() {
    for (const auto& r : layout_refs_) {
      auto it = layouts_.find(r.layout);
      if (it == layouts_.end()) return fail_at(r.line, "no layout " + std::to_string(r.layout));
      set_.dialogs[r.dialog].fields[r.field].columns = it->second;
    }
    for (const auto& r : bitmap_refs_)
      if (set_.find_bitmap(r.id) == nullptr) return fail_at(r.line, "no bitmap " + std::to_string(r.id));
    std::map<int, int> host;  // page -> the dialog holding it
    for (const auto& r : page_refs_) {
      if (set_.find_dialog(r.page) == nullptr)
        return fail_at(r.line, "tab page " + std::to_string(r.page) + " is no dialog");
      if (!host.emplace(r.page, r.host).second)
        return fail_at(r.line, "dialog " + std::to_string(r.page) + " is already a page of dialog " +
                                   std::to_string(host[r.page]));
    }
    for (const auto& r : page_refs_) {
      // Up the chain of hosts: a page must never hold its own host.
      std::set<int> seen{r.page};
      for (int d = r.host; d != 0;) {
        if (!seen.insert(d).second)
          return fail_at(r.line, "dialog " + std::to_string(r.page) + " holds itself through its tab pages");
        auto h = host.find(d);
        d = h == host.end() ? 0 : h->second;
      }
    }
    return true;
  }

  struct Bitmap_Ref {
    int id;
    int line;
  };
  struct Layout_Ref {
    int line;
    int dialog;  // indices into the set
    int field;
    int layout;
  };
  struct Page_Ref {
    int page;
    int line;
    int host;
  };

  std::string_view file_;
  Resource_Set& set_;
  std::string& error_;
  std::vector<Token> toks_;
  int line_ = 0;
  int open_line_ = 0;
  std::vector<Block> stack_;
  int depth_ = 0;
  int layout_id_ = 0;
  bool table_open_ = false;
  int table_cell_ = 0;
  int table_line_ = 0;
  std::map<int, std::vector<Grid_Column_Resource>> layouts_;
  std::vector<Bitmap_Ref> bitmap_refs_;
  std::vector<Layout_Ref> layout_refs_;
  std::vector<Page_Ref> page_refs_;
};

// A C string literal of any bytes, in lines of about 76 characters.
std::string literal(std::string_view s) {
  std::string out = "\"";
  std::size_t col = 0;
  for (const unsigned char c : s) {
    char buf[8];
    if (c == '"' || c == '\\') {
      buf[0] = '\\';
      buf[1] = static_cast<char>(c);
      buf[2] = 0;
    } else if (c == '\n') {
      std::snprintf(buf, sizeof buf, "\\n");
    } else if (c < 32 || c >= 127 || c == '?') {
      std::snprintf(buf, sizeof buf, "\\%03o", c);  // three digits: never runs into a following digit
    } else {
      buf[0] = static_cast<char>(c);
      buf[1] = 0;
    }
    out += buf;
    col += std::char_traits<char>::length(buf);
    if (col >= 76 || c == '\n') {
      out += "\"\n    \"";
      col = 0;
    }
  }
  return out + "\"";
}

}  // namespace

bool read_resources(std::string_view text, std::string_view file_name, Resource_Set& set,
                    std::string& error) {
  Reader r(file_name, set, error);
  return r.read(text);
}

bool load_resource_bitmaps(Resource_Set& set, std::string_view directory, std::string_view file_name,
                           std::string& error) {
  for (auto& b : set.bitmaps) {
    const std::string where = std::string(file_name) + ":" + std::to_string(b.line) + ": bitmap " +
                              std::to_string(b.id) + ": ";
    std::string path = b.file;
    if (!path.empty() && path[0] != '/' && !directory.empty()) path = std::string(directory) + "/" + path;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
      error = where + "cannot read '" + path + "'";
      return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    b.data = s.str();
    // Decoded whole, so that a bitmap the kit could not show fails the
    // build, not the program; the reader refuses a size beyond its limits
    // (the kit's) from the header.
    images::Image picture;
    std::string why;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(b.data.data());
    if (!images::read_image({bytes, b.data.size()}, "'" + path + "'", picture, why)) {
      error = where + why;
      return false;
    }
  }
  return true;
}

std::string resource_source(const Resource_Set& set, std::string_view function,
                            std::string_view file_name) {
  std::string s;
  s += "// Generated by guikit_rc from " + std::string(file_name) + ".\n";
  s += "// Do not edit: change the resource file, the build regenerates this.\n";
  s += "#include <cstdio>\n#include <cstdlib>\n#include <string>\n\n";
  s += "#include \"platform/guikit/resources.h\"\n\n";
  s += "namespace guikit = qv::guikit;\n\n";
  s += "namespace {\n";
  s += "// The resource text as checked at build time.\n";
  s += "const char resource_text[] =\n    " + literal(set.source_text) + ";\n";
  for (std::size_t i = 0; i < set.bitmaps.size(); ++i) {
    s += "// Bitmap " + std::to_string(set.bitmaps[i].id) + ", " + std::to_string(set.bitmaps[i].data.size()) +
         " bytes of " + literal(set.bitmaps[i].file) + ".\n";
    s += "const char bitmap_" + std::to_string(i) + "[] =\n    " + literal(set.bitmaps[i].data) + ";\n";
  }
  s += "}  // namespace\n\n";
  s += "const guikit::Resource_Set& " + std::string(function) + "() {\n";
  s += "  static const guikit::Resource_Set set = [] {\n";
  s += "    guikit::Resource_Set s;\n";
  s += "    std::string error;\n";
  s += "    if (!guikit::read_resources(std::string(resource_text, sizeof resource_text - 1), " +
       literal(file_name) + ", s, error)) {\n";
  s += "      std::fprintf(stderr, \"%s\\n\", error.c_str());  // checked at build time: never\n";
  s += "      std::abort();\n    }\n";
  for (std::size_t i = 0; i < set.bitmaps.size(); ++i)
    s += "    s.bitmaps[" + std::to_string(i) + "].data.assign(bitmap_" + std::to_string(i) + ", " +
         std::to_string(set.bitmaps[i].data.size()) + ");\n";
  s += "    return s;\n  }();\n  return set;\n}\n";
  return s;
}

}  // namespace guikit
