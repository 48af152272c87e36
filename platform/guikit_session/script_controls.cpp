// Script steps of the controls, grids, windows and timers: the C++ builder,
// the text reader and the step printer.
#include "platform/guikit_session/script_controls.h"

#include <cstdio>

namespace qv::guikit_session {

using namespace guikit;

namespace {

// Carries the control, grid, window and timer steps between words of text, Step records and
// printed lines. One table links a step's kind to its word and is searched in both directions. The
// kind has to be in the Step before its remaining words are read, because it selects which fields
// are expected; reading stops at the first word that does not fit and gives the reason. The
// printer writes the fields back in the order the reader takes them. The Script methods fill the
// same fields from C++ arguments, so reader, printer and builder must agree on which member holds
// which value.
struct Step_Name {
  Step_Kind kind;
  const char* name;
};

// A kind missing here prints as "?" and its word is not recognised. A new step needs a row here
// and a case in both Reader::read and control_step_text.
constexpr Step_Name names[] = {
    {Step_Kind::Focus, "focus"},                 {Step_Kind::Select_Radio, "select-radio"},
    {Step_Kind::Choose_Option, "choose-option"}, {Step_Kind::Select_Options, "select-options"},
    {Step_Kind::Spin, "spin"},                   {Step_Kind::Track, "track"},
    {Step_Kind::Select_Tab, "select-tab"},       {Step_Kind::Select_Node, "select-node"},
    {Step_Kind::Focus_Cell, "focus-cell"},       {Step_Kind::Set_Cell, "set-cell"},
    {Step_Kind::Check_Cell, "check-cell"},       {Step_Kind::Choose_Cell, "choose-cell"},
    {Step_Kind::Enter, "enter"},                 {Step_Kind::Toolbar, "toolbar"},
    {Step_Kind::Highlight_Menu, "highlight-menu"}, {Step_Kind::Clock, "clock"},
    {Step_Kind::Timer, "timer"},                 {Step_Kind::Key, "key"},
    {Step_Kind::Highlight_Toolbar, "highlight-toolbar"},
    {Step_Kind::Expect_Check, "expect-check"},
    {Step_Kind::Expect_Option, "expect-option"}, {Step_Kind::Expect_State, "expect-state"},
    {Step_Kind::Expect_Cell, "expect-cell"},     {Step_Kind::Expect_Rows, "expect-rows"},
    {Step_Kind::Expect_Tab, "expect-tab"},       {Step_Kind::Expect_Node, "expect-node"},
    {Step_Kind::Expect_Status, "expect-status"}, {Step_Kind::Expect_Cursor, "expect-cursor"},
    {Step_Kind::Expect_Toolbar, "expect-toolbar"}, {Step_Kind::Expect_Menu, "expect-menu"},
    {Step_Kind::Expect_Title, "expect-title"},
    {Step_Kind::Snapshot_Form, "snapshot-form"},
    {Step_Kind::Check_Layout, "check-layout"},   {Step_Kind::Expect_Idle, "expect-idle"},
};

// The pointers in these three arrays are not const themselves, because one_of, listed and word
// take a reference to an array of plain const char*; a const array would not match them.
const char* field_states[] = {"enabled", "disabled", "readonly", "hidden"};
const char* cursor_shapes[] = {"arrow", "busy", "crosshair", "move"};
const char* item_states[] = {"checked", "unchecked", "enabled", "greyed"};

// N is deduced from the array, so a word added to a list is picked up without a count to change.
// The comparison is by content and case matters.
template <std::size_t N>
bool one_of(const std::string& w, const char* (&words)[N]) {
  for (const char* x : words)
    if (w == x) return true;
  return false;
}

// Builds the choice list for error texts from the same array that is checked, so the message
// cannot drift from the accepted words.
template <std::size_t N>
std::string listed(const char* (&words)[N]) {
  std::string s;
  // The first word gets no separator, the last " or ", the others a comma: field_states gives
  // "enabled, disabled, readonly or hidden".
  for (std::size_t i = 0; i < N; ++i) s += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i]);
  return s;
}

// Reads the words of one step into a Step. Token 0 is the step's name, so arguments count from 1,
// and the "field N" of a message is that same index. It holds references only, so tokens and Step
// must outlive it.
class Reader {
 public:
  Reader(const std::vector<Token>& t, Step& s) : t_(t), s_(s) {}

  // Each case chains its readers with &&, so the first failure ends the step and its reason is the
  // one reported. Fields read before the failure stay written in the Step.
  bool read(std::string& why) {
    switch (s_.kind) {
      case Step_Kind::Focus:
      case Step_Kind::Select_Radio: return ints(why, {&s_.window, &s_.id}) && done(3, why);
      case Step_Kind::Choose_Option:
      case Step_Kind::Spin:
      case Step_Kind::Track:
      case Step_Kind::Select_Tab:
      case Step_Kind::Select_Node:
      case Step_Kind::Expect_Rows:
      case Step_Kind::Expect_Tab:
      case Step_Kind::Expect_Node: return ints(why, {&s_.window, &s_.id, &s_.number}) && done(4, why);
      // The option numbers run to the end of the line, so the loop itself consumes or rejects each
      // remaining word and no done() is needed.
      case Step_Kind::Select_Options:
      case Step_Kind::Expect_Option:
        if (!ints(why, {&s_.window, &s_.id})) return false;
        for (std::size_t i = 3; i < t_.size(); ++i) {
          int v = 0;
          if (!int_of(t_[i], v)) return bad("field " + std::to_string(i) + ": expected an option number", why);
          // Values are appended, so the Step has to arrive with an empty list.
          s_.values.push_back(v);
        }
        // Selecting no options is a valid action, but an expectation has to name at least one.
        if (s_.kind == Step_Kind::Expect_Option && s_.values.empty()) return bad("expected the option numbers", why);
        return true;
      case Step_Kind::Focus_Cell: return cell(why) && done(5, why);
      case Step_Kind::Set_Cell:
      case Step_Kind::Expect_Cell: return cell(why) && text(5, s_.text, why) && done(6, why);
      case Step_Kind::Check_Cell: return cell(why) && on_off(5, why) && done(6, why);
      // The option goes into values because number and number2 already hold the column and row.
      case Step_Kind::Choose_Cell: {
        int v = 0;
        if (!cell(why)) return false;
        if (t_.size() < 6 || !int_of(t_[5], v)) return bad("field 5: expected an option number", why);
        s_.values = {v};
        return done(6, why);
      }
      case Step_Kind::Enter: return ints(why, {&s_.window}) && done(2, why);
      case Step_Kind::Toolbar: return ints(why, {&s_.window, &s_.id}) && done(3, why);
      case Step_Kind::Highlight_Menu:
      case Step_Kind::Highlight_Toolbar: return ints(why, {&s_.id}) && done(2, why);
      case Step_Kind::Clock:
      case Step_Kind::Timer: return ints(why, {&s_.number}) && done(2, why);
      case Step_Kind::Key: return text(1, s_.text, why) && done(2, why);
      case Step_Kind::Snapshot_Form: return ints(why, {&s_.window}) && text(2, s_.text, why) && done(3, why);
      case Step_Kind::Check_Layout: return text(1, s_.text, why) && done(2, why);
      case Step_Kind::Expect_Idle:
        if (!ints(why, {&s_.number})) return false;
        if (s_.number <= 0) return bad("field 1: expected a positive number of milliseconds", why);
        // Written as !(x > 0) rather than x <= 0 so that a NaN is refused too.
        if (t_.size() < 3 || t_[2].quoted || !real_of(t_[2], s_.x) || !(s_.x > 0))
          return bad("field 2: expected a positive percentage of a processor", why);
        return done(3, why);
      case Step_Kind::Expect_Check: return ints(why, {&s_.window, &s_.id}) && on_off(3, why) && done(4, why);
      case Step_Kind::Expect_State:
        // The word count decides the form: name, dialog, field and state make 4, while a grid cell
        // makes 6. Any other count is read as a cell, so "expect-state 901 1007" fails with "field
        // 3: expected an integer".
        if (t_.size() == 4) return ints(why, {&s_.window, &s_.id}) && word(3, field_states, why);
        // The printer relies on this flag to know that column and row belong in the line.
        s_.flag = true;  // a cell
        return cell(why) && word(5, field_states, why) && done(6, why);
      case Step_Kind::Expect_Status:
        return ints(why, {&s_.number}) && text(2, s_.text, why) && done(3, why);
      case Step_Kind::Expect_Cursor: return word(1, cursor_shapes, why) && done(2, why);
      case Step_Kind::Expect_Title: return ints(why, {&s_.window}) && text(2, s_.text, why) && done(3, why);
      case Step_Kind::Expect_Toolbar:
      case Step_Kind::Expect_Menu: {
        if (!ints(why, {&s_.id})) return false;
        // States are bare words and the caption is quoted, so the first quoted word ends the
        // states. In expect-menu 40043 checked "Open" the loop stops at i = 3, the caption moves i
        // to 4, and done(4) finds nothing left over.
        std::size_t i = 2;
        for (; i < t_.size() && !t_[i].quoted; ++i) {
          if (!one_of(t_[i].text, item_states))
            return bad("field " + std::to_string(i) + ": expected " + listed(item_states), why);
          s_.argv.push_back(t_[i].text);
        }
        // For a toolbar step a quoted word is not consumed, so i still points at it and done()
        // below rejects it.
        if (s_.kind == Step_Kind::Expect_Menu && i < t_.size()) {
          s_.text = t_[i++].text;
          // Set even for an empty quoted caption, so "" in the text counts as a caption to check.
          s_.flag = true;
        }
        // A caption alone is enough for a menu step; without one, at least one state is required.
        if (s_.argv.empty() && !s_.flag) return bad("expected the states to check", why);
        return done(i, why);
      }
      default: return bad("unknown step", why);
    }
  }

 private:
  // The result is false in every case, so a caller can store the reason and leave in one return
  // statement.
  bool bad(const std::string& what, std::string& why) {
    why = what;
    return false;
  }
  // Fills the targets in list order from token 1 on, so the order of the pointers is the order of
  // the words on the line.
  bool ints(std::string& why, std::initializer_list<int*> out) {
    std::size_t i = 1;
    for (int* p : out) {
      if (i >= t_.size() || !int_of(t_[i], *p)) return bad("field " + std::to_string(i) + ": expected an integer", why);
      ++i;
    }
    return true;
  }
  // The common start of the cell steps: dialog, grid, column, row in tokens 1 to 4. What follows a
  // cell therefore begins at token 5.
  bool cell(std::string& why) { return ints(why, {&s_.window, &s_.id, &s_.number, &s_.number2}); }
  // Quotes are required, so a bare word is never taken for a text.
  bool text(std::size_t i, std::string& out, std::string& why) {
    if (i >= t_.size() || !t_[i].quoted) return bad("field " + std::to_string(i) + ": expected a quoted text", why);
    out = t_[i].text;
    return true;
  }
  bool on_off(std::size_t i, std::string& why) {
    if (i >= t_.size() || t_[i].quoted || (t_[i].text != "on" && t_[i].text != "off"))
      return bad("expected on or off", why);
    s_.flag = t_[i].text == "on";
    return true;
  }
  // Accepts one unquoted word of the list and also checks that nothing follows it, so it only
  // suits a step's last argument.
  template <std::size_t N>
  bool word(std::size_t i, const char* (&words)[N], std::string& why) {
    if (i >= t_.size() || t_[i].quoted || !one_of(t_[i].text, words))
      return bad("field " + std::to_string(i) + ": expected " + listed(words), why);
    s_.text = t_[i].text;
    return done(i + 1, why);
  }
  // n counts the step's name as well. Only surplus words are caught here, as missing ones were
  // reported by the readers before: "focus 901 1007 5" has 4 tokens against n = 3 and gives
  // "unexpected '5'".
  bool done(std::size_t n, std::string& why) {
    if (t_.size() > n) return bad("unexpected '" + t_[n].text + "'", why);
    return true;
  }
  const std::vector<Token>& t_;
  Step& s_;
};

}  // namespace

// Returns "?" instead of null, so the result can go straight into a std::string.
const char* control_step_name(Step_Kind k) {
  for (const auto& n : names)
    if (n.kind == k) return n.name;
  return "?";
}

// k is left untouched when the name is not found, so it may be used only after a true result.
bool control_step_kind(std::string_view name, Step_Kind& k) {
  for (const auto& n : names)
    if (name == n.name) {
      k = n.kind;
      return true;
    }
  return false;
}

// s.kind must already be set, as by control_step_kind; the name in t[0] is not looked at again.
bool read_control_step(const std::vector<Token>& t, Step& s, std::string& why) {
  Reader r(t, s);
  return r.read(why);
}

// Each case must print its fields in the order Reader::read expects them, quoting exactly those
// texts that the reader wants quoted.
std::string control_step_text(const Step& s) {
  std::string t = control_step_name(s.kind);
  // Puts the separating space before each number, so the line never ends in a blank.
  auto n = [&](int v) { t += " " + std::to_string(v); };
  auto cell = [&] {
    n(s.window);
    n(s.id);
    n(s.number);
    n(s.number2);
  };
  switch (s.kind) {
    case Step_Kind::Focus:
    case Step_Kind::Select_Radio:
    case Step_Kind::Toolbar: n(s.window); n(s.id); break;
    case Step_Kind::Choose_Option:
    case Step_Kind::Spin:
    case Step_Kind::Track:
    case Step_Kind::Select_Tab:
    case Step_Kind::Select_Node:
    case Step_Kind::Expect_Rows:
    case Step_Kind::Expect_Tab:
    case Step_Kind::Expect_Node: n(s.window); n(s.id); n(s.number); break;
    case Step_Kind::Select_Options:
    case Step_Kind::Expect_Option:
      n(s.window);
      n(s.id);
      for (const int v : s.values) n(v);
      break;
    case Step_Kind::Focus_Cell: cell(); break;
    case Step_Kind::Set_Cell:
    case Step_Kind::Expect_Cell: cell(); t += " " + quoted_word(s.text); break;
    case Step_Kind::Check_Cell: cell(); t += s.flag ? " on" : " off"; break;
    // A step without an option, possible when a Step is filled by hand, prints 0 instead of
    // reading past an empty list.
    case Step_Kind::Choose_Cell: cell(); n(s.values.empty() ? 0 : s.values[0]); break;
    case Step_Kind::Enter: n(s.window); break;
    case Step_Kind::Highlight_Menu:
    case Step_Kind::Highlight_Toolbar: n(s.id); break;
    case Step_Kind::Clock:
    case Step_Kind::Timer: n(s.number); break;
    case Step_Kind::Key: t += " " + quoted_word(s.text); break;
    case Step_Kind::Snapshot_Form: n(s.window); t += " " + quoted_word(s.text); break;
    case Step_Kind::Check_Layout: t += " " + quoted_word(s.text); break;
    case Step_Kind::Expect_Idle: {
      n(s.number);
      char x[32];
      // %g drops trailing zeros and keeps six significant digits, so 2.0 prints as "2". Its
      // longest output fits easily in the 32 characters.
      std::snprintf(x, sizeof x, " %g", s.x);
      t += x;
      break;
    }
    case Step_Kind::Expect_Check: n(s.window); n(s.id); t += s.flag ? " on" : " off"; break;
    case Step_Kind::Expect_State:
      // The flag tells a cell's state from a field's; without it column and row would be lost from
      // the report.
      if (s.flag) cell();
      else {
        n(s.window);
        n(s.id);
      }
      t += " " + s.text;
      break;
    case Step_Kind::Expect_Status: n(s.number); t += " " + quoted_word(s.text); break;
    case Step_Kind::Expect_Cursor: t += " " + s.text; break;
    case Step_Kind::Expect_Title: n(s.window); t += " " + quoted_word(s.text); break;
    case Step_Kind::Expect_Toolbar:
    case Step_Kind::Expect_Menu:
      n(s.id);
      for (const auto& w : s.argv) t += " " + w;
      // For a menu step the flag means that a caption is to be checked, so the quotes appear even
      // when it is empty.
      if (s.flag) t += " " + quoted_word(s.text);
      break;
    default: break;
  }
  return t;
}

// ---- The builder ------------------------------------------------------------

namespace {
// Returns the step it was given, so the builder methods can set the one remaining member in the
// same expression.
Step& field_step(Step& s, int dialog, int field) {
  s.window = dialog;
  s.id = field;
  return s;
}
// Uses the same four members as Reader::cell, so steps built in C++ and steps read from text look
// alike.
Step& cell_step(Step& s, int dialog, int grid, int column, int row) {
  field_step(s, dialog, grid);
  s.number = column;
  s.number2 = row;
  return s;
}
}  // namespace

// loc defaults to Loc::current() in the declaration, which the compiler evaluates at the call, so
// the step is tied to the line of the test. Returning *this lets calls be chained.
Script& Script::focus(int dialog, int field, Loc loc) {
  field_step(push(Step_Kind::Focus, loc), dialog, field);
  return *this;
}
Script& Script::select_radio(int dialog, int member, Loc loc) {
  field_step(push(Step_Kind::Select_Radio, loc), dialog, member);
  return *this;
}
Script& Script::choose_option(int dialog, int field, int option, Loc loc) {
  field_step(push(Step_Kind::Choose_Option, loc), dialog, field).number = option;
  return *this;
}
// An empty list is allowed and stands for no option selected, as in the text form.
Script& Script::select_options(int dialog, int field, std::vector<int> options, Loc loc) {
  field_step(push(Step_Kind::Select_Options, loc), dialog, field).values = std::move(options);
  return *this;
}
Script& Script::spin(int dialog, int field, int clicks, Loc loc) {
  field_step(push(Step_Kind::Spin, loc), dialog, field).number = clicks;
  return *this;
}
Script& Script::track(int dialog, int field, int position, Loc loc) {
  field_step(push(Step_Kind::Track, loc), dialog, field).number = position;
  return *this;
}
Script& Script::select_tab(int dialog, int tab, int page, Loc loc) {
  field_step(push(Step_Kind::Select_Tab, loc), dialog, tab).number = page;
  return *this;
}
Script& Script::select_node(int dialog, int tree, int node, Loc loc) {
  field_step(push(Step_Kind::Select_Node, loc), dialog, tree).number = node;
  return *this;
}
Script& Script::focus_cell(int dialog, int grid, int column, int row, Loc loc) {
  cell_step(push(Step_Kind::Focus_Cell, loc), dialog, grid, column, row);
  return *this;
}
Script& Script::set_cell(int dialog, int grid, int column, int row, std::string_view text, Loc loc) {
  cell_step(push(Step_Kind::Set_Cell, loc), dialog, grid, column, row).text = std::string(text);
  return *this;
}
Script& Script::check_cell(int dialog, int grid, int column, int row, bool on, Loc loc) {
  cell_step(push(Step_Kind::Check_Cell, loc), dialog, grid, column, row).flag = on;
  return *this;
}
Script& Script::choose_cell(int dialog, int grid, int column, int row, int option, Loc loc) {
  // Stored as a one-element list, matching what the reader produces.
  cell_step(push(Step_Kind::Choose_Cell, loc), dialog, grid, column, row).values = {option};
  return *this;
}
Script& Script::enter(int dialog, Loc loc) {
  push(Step_Kind::Enter, loc).window = dialog;
  return *this;
}
// The window takes the dialog's place and the command the field's, so field_step fits here as
// well.
Script& Script::toolbar(int window, int command, Loc loc) {
  field_step(push(Step_Kind::Toolbar, loc), window, command);
  return *this;
}
Script& Script::highlight_menu(int command, Loc loc) {
  push(Step_Kind::Highlight_Menu, loc).id = command;
  return *this;
}
Script& Script::highlight_toolbar(int command, Loc loc) {
  push(Step_Kind::Highlight_Toolbar, loc).id = command;
  return *this;
}
Script& Script::clock(int ms, Loc loc) {
  push(Step_Kind::Clock, loc).number = ms;
  return *this;
}
Script& Script::timer(int number, Loc loc) {
  push(Step_Kind::Timer, loc).number = number;
  return *this;
}
Script& Script::check_layout(std::string_view directory, Loc loc) {
  push(Step_Kind::Check_Layout, loc).text = std::string(directory);
  return *this;
}
// The arguments are stored as given; the test for positive values is made only when the step is
// read from text.
Script& Script::expect_idle(int ms, double max_percent, Loc loc) {
  Step& s = push(Step_Kind::Expect_Idle, loc);
  s.number = ms;
  // x, a coordinate in mouse steps, carries the percentage here because it is a floating-point
  // member.
  s.x = max_percent;
  return *this;
}
Script& Script::snapshot_form(int dialog, std::string_view file, Loc loc) {
  Step& s = push(Step_Kind::Snapshot_Form, loc);
  s.window = dialog;
  s.text = std::string(file);
  return *this;
}
Script& Script::key(std::string_view keys, Loc loc) {
  push(Step_Kind::Key, loc).text = std::string(keys);
  return *this;
}
// Builds an ordinary Mouse_Move step with keys set, not a kind of its own. That kind is not in the
// names table above, so control_step_name gives "?" for it.
Script& Script::mouse_move_keys(int window, int pane, double x, double y, int keys, Loc loc) {
  Step& s = push(Step_Kind::Mouse_Move, loc);
  s.window = window;
  s.pane = pane;
  s.x = x;
  s.y = y;
  s.keys = keys;
  return *this;
}
Script& Script::expect_check(int dialog, int field, bool on, Loc loc) {
  field_step(push(Step_Kind::Expect_Check, loc), dialog, field).flag = on;
  return *this;
}
Script& Script::expect_option(int dialog, int field, std::vector<int> options, Loc loc) {
  field_step(push(Step_Kind::Expect_Option, loc), dialog, field).values = std::move(options);
  return *this;
}
// Leaves flag false, which marks the state as that of a whole field. The word is not compared with
// field_states here.
Script& Script::expect_state(int dialog, int field, std::string_view state, Loc loc) {
  field_step(push(Step_Kind::Expect_State, loc), dialog, field).text = std::string(state);
  return *this;
}
Script& Script::expect_cell_state(int dialog, int grid, int column, int row, std::string_view state, Loc loc) {
  Step& s = cell_step(push(Step_Kind::Expect_State, loc), dialog, grid, column, row);
  s.text = std::string(state);
  // Without this the step would pass for a field's state, and control_step_text would leave out
  // column and row.
  s.flag = true;
  return *this;
}
Script& Script::expect_cell(int dialog, int grid, int column, int row, std::string_view text, Loc loc) {
  cell_step(push(Step_Kind::Expect_Cell, loc), dialog, grid, column, row).text = std::string(text);
  return *this;
}
Script& Script::expect_rows(int dialog, int grid, int rows, Loc loc) {
  field_step(push(Step_Kind::Expect_Rows, loc), dialog, grid).number = rows;
  return *this;
}
Script& Script::expect_tab(int dialog, int tab, int page, Loc loc) {
  field_step(push(Step_Kind::Expect_Tab, loc), dialog, tab).number = page;
  return *this;
}
Script& Script::expect_node(int dialog, int tree, int node, Loc loc) {
  field_step(push(Step_Kind::Expect_Node, loc), dialog, tree).number = node;
  return *this;
}
Script& Script::expect_status(int part, std::string_view text, Loc loc) {
  Step& s = push(Step_Kind::Expect_Status, loc);
  s.number = part;
  s.text = std::string(text);
  return *this;
}
Script& Script::expect_cursor(std::string_view shape, Loc loc) {
  push(Step_Kind::Expect_Cursor, loc).text = std::string(shape);
  return *this;
}
// The states are kept in argv in the order given, and flag stays false because a toolbar step has
// no caption.
Script& Script::expect_toolbar(int command, std::vector<std::string> states, Loc loc) {
  Step& s = push(Step_Kind::Expect_Toolbar, loc);
  s.id = command;
  s.argv = std::move(states);
  return *this;
}
Script& Script::expect_title(int dialog, std::string_view title, Loc loc) {
  Step& s = push(Step_Kind::Expect_Title, loc);
  s.window = dialog;
  s.text = std::string(title);
  return *this;
}
Script& Script::expect_menu(int command, std::vector<std::string> states, std::string_view caption, Loc loc) {
  Step& s = push(Step_Kind::Expect_Menu, loc);
  s.id = command;
  s.argv = std::move(states);
  s.text = std::string(caption);
  // An empty caption, the default, means that the caption is not checked. A check for an empty one
  // can be written only in the text form, where "" sets the flag.
  s.flag = !caption.empty();
  return *this;
}

}  // namespace guikit_session
