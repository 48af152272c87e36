// The script engine's side of the steps of the controls, grids, windows and
// timers: actions applied as a user would, checks evaluated at a wait.
#include <functional>

#include "platform/guikit/controls_internal.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/menu_items.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/session_state.h"

namespace qv::guikit_session::detail {

using namespace guikit;
using namespace guikit::detail;

namespace {

// Runs a query of the program's side on dialog `id`, leaving the current
// dialog and the error state as they were; "" when it worked, else why not.
std::string on_dialog(int id, const std::function<bool()>& query) {
  // The queries act on the current dialog, so one that is not loaded is refused before anything is
  // switched.
  if (find_dialog(id) == nullptr) return "dialog " + std::to_string(id) + " is not loaded";
  const int keep = kit().current_dialog;
  const Kit_Error_State err = kit().error;
  kit().current_dialog = id;
  // The old error is cleared so that the message read after a failed query belongs to that query.
  // It has to be read before the saved error state is put back.
  clear_error();
  const bool ok = query();
  std::string why = ok ? std::string() : error_message();
  // Both values are restored whether the query worked or not, so a check does not change what the
  // program sees afterwards.
  kit().current_dialog = keep;
  kit().error = err;
  return why;
}

std::string numbers(const std::vector<int>& v) {
  std::string s;
  // The values 1 and 3 give "1 3"; an empty list gives "none".
  for (const int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s.empty() ? "none" : s;
}

std::string item_states(const Step& s, bool checked, bool enabled) {
  for (const auto& w : s.argv) {
    // Each word must hold, and a word other than the first three is taken as greyed. With "checked
    // enabled" on a checked but greyed item, the first word passes and the second fails; the
    // message then gives both states. An empty list passes.
    const bool ok = w == "checked" ? checked : w == "unchecked" ? !checked : w == "enabled" ? enabled : !enabled;
    if (!ok)
      return std::string("command ") + std::to_string(s.id) + " is " + (checked ? "checked" : "unchecked") + " and " +
             (enabled ? "enabled" : "greyed");
  }
  return {};
}

}  // namespace

namespace {

// The transcript line of a field the user changed: what it shows now.
std::string noted(const std::string& why, int dialog, int field) {
  // A refused action passes its reason through and leaves no transcript line.
  if (!why.empty()) return why;
  // The field is looked up after the change, so the line shows the new text. If the dialog or
  // field no longer exists, nothing is noted and the action still counts as done.
  Dialog* d = find_dialog(dialog);
  const Field* f = d == nullptr ? nullptr : d->find(field);
  if (f != nullptr)
    add_transcript("field " + std::to_string(field) + " of dialog " + std::to_string(dialog) +
                   (f->res.kind == Field_Kind::Radio ? " selected" : " := " + quote(f->text)));
  return why;
}

}  // namespace

// Takes the actions that apply_action does not handle itself. The result is "" when the action
// worked, else the reason. The steps wrapped in `noted` get their transcript line here, once the
// change has been made.
std::string apply_control_action(const Step& s) {
  switch (s.kind) {
    case Step_Kind::Focus: return user_focus_field(s.window, s.id);
    case Step_Kind::Select_Radio: return noted(user_select_radio(s.window, s.id), s.window, s.id);
    case Step_Kind::Choose_Option: return noted(user_choose_option(s.window, s.id, s.number), s.window, s.id);
    case Step_Kind::Select_Options: return noted(user_select_options(s.window, s.id, s.values), s.window, s.id);
    case Step_Kind::Spin: return noted(user_spin(s.window, s.id, s.number), s.window, s.id);
    case Step_Kind::Track: return noted(user_track(s.window, s.id, s.number), s.window, s.id);
    case Step_Kind::Select_Tab: return user_select_tab(s.window, s.id, s.number);
    case Step_Kind::Select_Node: return user_select_node(s.window, s.id, s.number);
    case Step_Kind::Focus_Cell: return user_focus_cell(s.window, s.id, s.number, s.number2);
    case Step_Kind::Set_Cell: return user_set_cell(s.window, s.id, s.number, s.number2, s.text);
    case Step_Kind::Check_Cell: return user_check_cell(s.window, s.id, s.number, s.number2, s.flag);
    case Step_Kind::Choose_Cell:
      // A step without values chooses 0; of several values the first one counts.
      return user_choose_cell(s.window, s.id, s.number, s.number2, s.values.empty() ? 0 : s.values[0]);
    case Step_Kind::Enter: return user_enter(s.window);
    case Step_Kind::Toolbar: return user_toolbar(s.window, s.id);
    case Step_Kind::Highlight_Menu: return user_highlight_menu(s.id);
    case Step_Kind::Highlight_Toolbar: return user_highlight_toolbar(s.id);
    case Step_Kind::Clock: return user_clock(s.number);
    case Step_Kind::Timer: return user_timer(s.number);
    case Step_Kind::Key: return user_key(s.text);
    default: return "not an action";
  }
}

// Reached from eval_check for the kinds it does not know. Queries that need a current dialog go
// through on_dialog, while the others read the kit's model directly.
std::string eval_control_check(const Step& s) {
  switch (s.kind) {
    case Step_Kind::Expect_Check: {
      Dialog* d = find_dialog(s.window);
      if (d == nullptr) return "dialog " + std::to_string(s.window) + " is not loaded";
      const Field* f = d->find(s.id);
      if (f == nullptr) return "dialog " + std::to_string(s.window) + " has no field " + std::to_string(s.id);
      // The kind is tested first, so a script that names another sort of field is told so instead
      // of being given a meaningless on or off.
      if (f->res.kind != Field_Kind::Check && f->res.kind != Field_Kind::Radio)
        return "field " + std::to_string(s.id) + " is a " + field_kind_name(f->res.kind) + " field";
      if (f->checked != s.flag) return "field " + std::to_string(s.id) + " is " + (f->checked ? "on" : "off");
      return {};
    }
    case Step_Kind::Expect_Option: {
      std::vector<int> got;
      const std::string why = on_dialog(s.window, [&] {
        Field* f = current_field(s.id, {Field_Kind::List, Field_Kind::Combo, Field_Kind::List_Box});
        if (f == nullptr) return false;
        // A list box may have several options selected and fills the whole list; the other two
        // kinds give a single number, put in a list of one so that both compare alike.
        if (f->res.kind == Field_Kind::List_Box) return field_get_selection(s.id, got);
        int i = 0;
        if (!field_get_option(s.id, i)) return false;
        got = {i};
        return true;
      });
      if (!why.empty()) return why;
      std::vector<int> want = s.values;
      // A lone 0 and an empty list both mean that nothing is selected, so both sides are brought
      // to the empty list: a step with 0 matches a list box that returns no selection. Otherwise
      // the numbers must agree in order as well as in value.
      if (want == std::vector<int>{0}) want.clear();
      if (got == std::vector<int>{0}) got.clear();
      if (got != want) return "field " + std::to_string(s.id) + " has selected " + numbers(got);
      return {};
    }
    case Step_Kind::Expect_State: {
      Field_State st = Field_State::Enabled;
      const std::string why = on_dialog(s.window, [&] {
        // The flag chooses between one cell of a grid, given by the two numbers, and the field as
        // a whole.
        if (s.flag) return grid_cell_state(s.id, s.number, s.number2, st);
        return field_get_state(s.id, st);
      });
      if (!why.empty()) return why;
      // The state is compared by its name, so the word in the script must be exactly what
      // field_state_name gives.
      if (s.text != field_state_name(st))
        return (s.flag ? "the cell is " : "field " + std::to_string(s.id) + " is ") + field_state_name(st);
      return {};
    }
    case Step_Kind::Expect_Cell: {
      std::string text;
      // The cell is read through the same grid query a program would use, so a bad grid or cell
      // number comes back as the kit's own error message.
      const std::string why = on_dialog(s.window, [&] { return grid_get_text(s.id, s.number, s.number2, text); });
      if (!why.empty()) return why;
      if (text != s.text) return "the cell holds " + quote(text);
      return {};
    }
    case Step_Kind::Expect_Rows: {
      int rows = 0;
      const std::string why = on_dialog(s.window, [&] { return grid_rows(s.id, rows); });
      if (!why.empty()) return why;
      if (rows != s.number) return "grid " + std::to_string(s.id) + " has " + std::to_string(rows) + " rows";
      return {};
    }
    case Step_Kind::Expect_Tab: {
      int page = 0;
      const std::string why = on_dialog(s.window, [&] { return tab_get(s.id, page); });
      if (!why.empty()) return why;
      if (page != s.number) return "tab control " + std::to_string(s.id) + " shows page " + std::to_string(page);
      return {};
    }
    case Step_Kind::Expect_Node: {
      int node = -1;
      std::string text;
      const std::string why = on_dialog(s.window, [&] { return tree_get_selected(s.id, node, text); });
      if (!why.empty()) return why;
      if (node != s.number) return "tree " + std::to_string(s.id) + " has node " + std::to_string(node) + " selected";
      return {};
    }
    case Step_Kind::Expect_Status: {
      // Parts are counted from 1 up to status_bar_parts(), both included; with no parts each
      // number is refused.
      if (s.number < 1 || s.number > status_bar_parts())
        return "the status bar has no part " + std::to_string(s.number);
      const std::string text = status_bar_text(s.number);
      if (text != s.text) return "status part " + std::to_string(s.number) + " shows " + quote(text);
      return {};
    }
    case Step_Kind::Expect_Cursor:
      if (s.text != cursor_name(cursor())) return std::string("the cursor is ") + cursor_name(cursor());
      return {};
    case Step_Kind::Expect_Toolbar: {
      if (!toolbar_has(s.id)) return "no toolbar button sends command " + std::to_string(s.id);
      // The error state is saved around the queries and put back, so the check leaves the
      // program's last error as it was.
      const Kit_Error_State err = kit().error;
      const std::string why = item_states(s, toolbar_checked(s.id), toolbar_enabled(s.id));
      kit().error = err;
      return why;
    }
    case Step_Kind::Expect_Menu: {
      if (!menu_has(s.id)) return "the menu has no item " + std::to_string(s.id);
      const Kit_Error_State err = kit().error;
      std::string why = item_states(s, menu_checked(s.id), menu_enabled(s.id));
      kit().error = err;
      // The caption is compared only when the step gives one (s.flag) and the states already hold,
      // so a wrong state is reported before a wrong caption.
      if (why.empty() && s.flag && menu_caption(s.id) != s.text)
        why = "menu item " + std::to_string(s.id) + " reads " + quote(menu_caption(s.id));
      return why;
    }
    case Step_Kind::Expect_Title: {
      // The caption comes straight from the kit's model, which needs no switch of the current
      // dialog.
      auto it = kit().dialogs.find(s.window);
      if (it == kit().dialogs.end()) return "dialog " + std::to_string(s.window) + " is not loaded";
      if (it->second.caption != s.text) return "dialog " + std::to_string(s.window) + " is titled " + quote(it->second.caption);
      return {};
    }
    // A kind that is neither listed here nor in eval_check fails with this text rather than
    // passing silently.
    default: return "not a check";
  }
}

}  // namespace guikit_session::detail
