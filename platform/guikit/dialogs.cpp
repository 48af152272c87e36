// Dialogs and fields, from the program's side and from the user's.
#include "platform/guikit/dialogs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/guikit/controls_internal.h"
#include "platform/guikit/kit_state.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit {

using namespace detail;

namespace {

// The number as the field shows it: through its edit format, else the
// shortest layout ("(i0)"; "(g15.7)" without its blanks).
std::string shown_int(const Field& f, int v) { return number_text(f.format, v, true); }

std::string shown_real(const Field& f, double v) { return number_text(f.format, v, false); }

// std::clamp needs lo <= hi, which field_set_range keeps for the ranges it sets. A field without a
// range passes the value through.
double clamp_to(const Field& f, double v) {
  if (!f.has_range) return v;
  return std::clamp(v, f.lo, f.hi);
}

// A Fortran "d" exponent is taken as "e".
bool parse_real(std::string_view text, double& v) { return read_real_text(text, v); }

bool parse_int(std::string_view text, long long& v) { return read_int_text(text, v); }

// Takes a double so that a resource's value and an int from the program go the same way. With a
// range of 0 to 10, 25 is stored as the text of 10; the text is the only place the number is kept.
void put_int_value(Field& f, double v) {
  const double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // The field's range comes first and the limits of int last, so the cast below stays defined even
  // when the range reaches beyond int.
  const double c = std::clamp(clamp_to(f, v), lo, hi);
  f.text = shown_int(f, static_cast<int>(c));
}

// The value is kept as written: a read gives it back until the user edits
// the field.
void put_real_value(Field& f, double v) {
  f.ctl.has_exact = true;
  // The clamped value is kept, not the one passed in. With "(f6.4)" a third shows as "0.3333",
  // while field_get_real still returns the full double.
  f.ctl.exact = clamp_to(f, v);
  f.text = shown_real(f, f.ctl.exact);
}

constexpr std::initializer_list<Field_Kind> int_kinds = {Field_Kind::Integer, Field_Kind::Spinner,
                                                          Field_Kind::Track_Bar, Field_Kind::Progress};
constexpr std::initializer_list<Field_Kind> real_kinds = {Field_Kind::Real, Field_Kind::Real_Spinner};

}  // namespace

// Builds the live dialog from its resource without touching the kit's table; dialog_load stores
// the result. Range and format are copied before the value is put, because put_int_value and
// put_real_value clamp and format with them.
Dialog detail::make_dialog(const Dialog_Resource& r) {
  Dialog d;
  d.id = r.id;
  d.caption = r.caption;
  for (const auto& fr : r.fields) {
    Field f;
    f.res = fr;
    f.text = fr.caption;
    f.checked = fr.checked;
    f.state = fr.state;
    f.has_range = fr.has_range;
    f.lo = fr.lo;
    f.hi = fr.hi;
    f.format = fr.format;
    if (fr.kind == Field_Kind::Integer) {
      // A number field shows a number, not its caption, and stays empty when the resource gives no
      // value; reading it then fails until something is put or typed.
      f.text.clear();
      if (fr.has_value) put_int_value(f, fr.value);
    } else if (fr.kind == Field_Kind::Real) {
      f.text.clear();
      if (fr.has_value) put_real_value(f, fr.value);
    }
    d.fields.push_back(std::move(f));
  }
  init_controls(d, r);
  return d;
}

namespace {

const char* mode_name(Dialog_Mode m) {
  switch (m) {
    case Dialog_Mode::Modal: return "modal";
    case Dialog_Mode::Modeless: return "modeless";
    case Dialog_Mode::Semi_Modeless: return "semi-modeless";
  }
  return "?";
}

// The dialog a user can reach now: on screen, and not behind a modal one.
Dialog* reachable(int id, std::string& why) { return dialog_reachable(id, why); }

// Finds a field for a user action in order: the dialog must be reachable, the field must exist,
// its kind must fit, and the field itself must be reachable. The first check that fails returns
// nullptr with the reason in `why`. Asking for Integer or Real also accepts the matching spinner.
Field* user_field(int dialog, int field, Field_Kind kind, std::string& why, bool text_too = false) {
  Dialog* d = reachable(dialog, why);
  if (d == nullptr) return nullptr;
  Field* f = d->find(field);
  if (f == nullptr) {
    why = "dialog " + std::to_string(dialog) + " has no field " + std::to_string(field);
    return nullptr;
  }
  const Field_Kind k = f->res.kind;
  // With `text_too`, typing is accepted in these kinds as well as in the one asked for;
  // user_set_text relies on it to type into number fields and combo boxes.
  const bool number = k == Field_Kind::Integer || k == Field_Kind::Real || k == Field_Kind::Spinner ||
                      k == Field_Kind::Real_Spinner || k == Field_Kind::Combo;
  const bool same = k == kind || (kind == Field_Kind::Integer && k == Field_Kind::Spinner) ||
                    (kind == Field_Kind::Real && k == Field_Kind::Real_Spinner);
  if (!same && !(text_too && number)) {
    why = "field " + std::to_string(field) + " is a " + field_kind_name(f->res.kind) + " field";
    return nullptr;
  }
  why = field_reachable(*d, *f);
  return why.empty() ? f : nullptr;
}

}  // namespace

// Both refusals come before anything is released, so a failed load leaves the loaded dialogs and
// the current one as they were.
bool dialog_load(int dialog) {
  const Dialog_Resource* r = kit().resources.find_dialog(dialog);
  if (r == nullptr) {
    set_error(Error_Bad_Dialog, "no dialog resource " + std::to_string(dialog));
    return false;
  }
  // A page is loaded by load_pages together with its host, so loading it by itself is refused.
  if (const int host = kit().resources.page_host(dialog); host != 0) {
    set_error(Error_Bad_Dialog, "dialog " + std::to_string(dialog) + " is a tab page of dialog " +
                                    std::to_string(host) + ", loaded with it");
    return false;
  }
  // Loading a number that is already loaded starts it afresh: the old dialog is released first,
  // then its entry is overwritten.
  release_dialog(dialog);
  kit().dialogs[dialog] = make_dialog(*r);
  load_pages(*r);
  // Remembers where dialog_unload should return to. Loading 100 and then 200 leaves 100 in the
  // history; loading 200 again adds nothing, as it is already current.
  if (kit().current_dialog != 0 && kit().current_dialog != dialog)
    kit().dialog_history.push_back(kit().current_dialog);
  kit().current_dialog = dialog;
  return true;
}

// Changes only which dialog is current; the history that dialog_unload goes back through is left
// alone.
bool dialog_select(int dialog) {
  if (kit().dialogs.count(dialog) == 0) {
    set_error(Error_Bad_Dialog, "dialog " + std::to_string(dialog) + " is not loaded");
    return false;
  }
  kit().current_dialog = dialog;
  return true;
}

bool dialog_unload() {
  Dialog* d = current_dialog_or_error();
  if (d == nullptr) return false;
  // A tab page goes with the dialog that holds it.
  const int id = top_dialog(d->id);
  // The number was copied beforehand because the erase below destroys the dialog that `d` may
  // point to. The release comes first, while the entry still exists.
  release_dialog(id);
  kit().dialogs.erase(id);
  // A dialog can be unloaded while its modal show is still running, so its number must not stay on
  // the stack.
  auto& stack = kit().modal_stack;
  stack.erase(std::remove(stack.begin(), stack.end(), id), stack.end());
  // Back to the dialog that was current before, if it is still loaded.
  auto& history = kit().dialog_history;
  kit().current_dialog = 0;
  // Entries whose dialogs have since been unloaded are dropped on the way. With a history of 100,
  // 200 and 200 gone, 200 is popped and 100 becomes current; if none is left, the current dialog
  // stays 0.
  while (!history.empty()) {
    const int prev = history.back();
    history.pop_back();
    if (kit().dialogs.count(prev) != 0) {
      kit().current_dialog = prev;
      break;
    }
  }
  return true;
}

int current_dialog() { return kit().current_dialog; }

// A modeless or semi-modeless show only marks the dialog and returns. A modal one stays inside the
// session's modal_dialog call until that returns, then hides the dialog.
bool dialog_show(Dialog_Mode mode, int x, int y) {
  Dialog* d = current_dialog_or_error();
  if (d == nullptr) return false;
  d = find_dialog(top_dialog(d->id));  // a tab page shows the dialog that holds it
  if (mode != Dialog_Mode::Modal && mode != Dialog_Mode::Modeless && mode != Dialog_Mode::Semi_Modeless) {
    set_error(Error_Bad_Argument, "unknown dialog mode");
    return false;
  }
  d->shown = true;
  d->mode = mode;
  d->ext.window = -1;
  d->ext.focus_field = 0;  // shown anew, no field has had the focus yet
  d->x = x;
  d->y = y;
  // Clears the button of an earlier show. Zero means that none has been pressed yet, which the
  // modal ending below depends on.
  d->exit_button = 0;
  add_transcript("dialog " + std::to_string(d->id) + " shown " + mode_name(mode) + " " + quote(d->caption));
  if (mode != Dialog_Mode::Modal) return true;
  // From here on the dialog is known by number only: it may be unloaded during the modal call,
  // which would leave `d` dangling. That is why it is looked up again afterwards.
  const int id = d->id;
  kit().modal_stack.push_back(id);
  kit().session.modal_dialog(id);
  auto& stack = kit().modal_stack;
  // Removes by number rather than popping the top, since dialog_unload may already have taken the
  // entry out.
  stack.erase(std::remove(stack.begin(), stack.end(), id), stack.end());
  auto it = kit().dialogs.find(id);
  if (it != kit().dialogs.end()) {
    // A modal session that ends without a button press counts as cancelled, so the program never
    // reads 0 after a modal show.
    if (it->second.exit_button == 0) it->second.exit_button = Button_Cancel;
    it->second.shown = false;
  }
  return true;
}

bool dialog_hide() {
  Dialog* d = current_dialog_or_error();
  if (d == nullptr) return false;
  d = find_dialog(top_dialog(d->id));
  d->shown = false;
  return true;
}

bool dialog_shown(int dialog) {
  auto it = kit().dialogs.find(dialog);
  return it != kit().dialogs.end() && dialog_on_screen(it->second);
}

// Buttons on a tab page are recorded on the dialog that holds the page, so the lookup goes to the
// top one. Zero means no button yet, or no current dialog with the error set.
int dialog_exit_button() {
  Dialog* d = current_dialog_or_error();
  return d == nullptr ? 0 : find_dialog(top_dialog(d->id))->exit_button;
}

bool field_put_text(int field, std::string_view text) {
  Field* f = current_field(field, {});
  if (f == nullptr) return false;
  if (f->res.kind == Field_Kind::List || f->res.kind == Field_Kind::List_Box)
    return select_option_text(*f, text, kit().current_dialog);  // the option of that text
  // A text field takes no more than its maximum length.
  const std::size_t n = f->res.max_length > 0 ? static_cast<std::size_t>(f->res.max_length) : text.size();
  f->text = std::string(text.substr(0, n));
  // Otherwise field_get_real would go on returning the number put earlier instead of reading the
  // new text.
  f->ctl.has_exact = false;
  sync_combo_option(*f);
  kit().screen.refresh();
  return true;
}

bool field_get_text(int field, std::string& text) {
  Field* f = current_field(field, {});
  if (f == nullptr) return false;
  text = f->text;
  return true;
}

bool field_put_int(int field, int value) {
  Field* f = current_field(field, int_kinds);
  if (f == nullptr) return false;
  put_int_value(*f, value);
  kit().screen.refresh();  // a progress bar moves while the program works
  return true;
}

// The number is read back from the shown text, so what the edit format lost is lost here too: a
// field showing "***" fails as malformed.
bool field_get_int(int field, int& value) {
  Field* f = current_field(field, int_kinds);
  if (f == nullptr) return false;
  long long v = 0;
  if (!parse_int(f->text, v)) {
    set_input_error(kit().current_dialog, field, 0, 0, f->text,
                    "field " + std::to_string(field) + " holds no integer: '" + f->text + "'");
    return false;
  }
  const double lo = f->has_range ? f->lo : std::numeric_limits<int>::min();
  const double hi = f->has_range ? f->hi : std::numeric_limits<int>::max();
  // Clamping as doubles before the cast keeps the result within int. A typed "25" with a range of
  // 0 to 10 reads as 10, and the text stays "25".
  value = static_cast<int>(std::clamp(static_cast<double>(v), lo, hi));
  return true;
}

bool field_put_real(int field, double value) {
  Field* f = current_field(field, real_kinds);
  if (f == nullptr) return false;
  // Checked before clamping, which would quietly turn an infinity into the end of the range.
  if (!std::isfinite(value)) {
    set_error(Error_Bad_Number, "field " + std::to_string(field) + ": value is not finite");
    return false;
  }
  put_real_value(*f, value);
  kit().screen.refresh();
  return true;
}

bool field_get_real(int field, double& value) {
  Field* f = current_field(field, real_kinds);
  if (f == nullptr) return false;
  // A value put by the program comes back without a trip through the text, so no digits are lost
  // to the format. Once the text is typed or replaced, it is parsed and clamped instead.
  if (f->ctl.has_exact) {
    value = f->ctl.exact;
    return true;
  }
  double v = 0;
  if (!parse_real(f->text, v)) {
    set_input_error(kit().current_dialog, field, 0, 0, f->text,
                    "field " + std::to_string(field) + " holds no number: '" + f->text + "'");
    return false;
  }
  value = clamp_to(*f, v);
  return true;
}

bool field_put_check(int field, bool checked) {
  Field* f = current_field(field, {Field_Kind::Check});
  if (f == nullptr) return false;
  f->checked = checked;
  return true;
}

bool field_get_check(int field, bool& checked) {
  Field* f = current_field(field, {Field_Kind::Check});
  if (f == nullptr) return false;
  checked = f->checked;
  return true;
}

bool field_set_state(int field, Field_State state) {
  Field* f = current_field(field, {});
  if (f == nullptr) return false;
  f->state = state;
  return true;
}

bool field_get_state(int field, Field_State& state) {
  Field* f = current_field(field, {});
  if (f == nullptr) return false;
  state = f->state;
  return true;
}

bool field_set_range(int field, double lo, double hi) {
  Field* f = current_field(field, {Field_Kind::Integer, Field_Kind::Real, Field_Kind::Spinner, Field_Kind::Real_Spinner,
                              Field_Kind::Track_Bar, Field_Kind::Progress});
  if (f == nullptr) return false;
  // Written as a negated comparison so that a NaN at either end is refused too.
  if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) {
    set_error(Error_Bad_Argument, "field " + std::to_string(field) + ": range minimum above its maximum");
    return false;
  }
  f->has_range = true;
  const bool whole = f->res.kind != Field_Kind::Real && f->res.kind != Field_Kind::Real_Spinner;
  // Whole-number kinds round the ends inwards, so both ends are values the field can hold: 0.5 to
  // 3.7 becomes 1 to 3.
  f->lo = whole ? std::ceil(lo) : lo;
  f->hi = whole ? std::floor(hi) : hi;
  // A range with no whole number in it would turn round: 1.2 to 1.8 gives 2 and 1. Both ends then
  // become 2, keeping lo <= hi for std::clamp.
  if (f->lo > f->hi) f->hi = f->lo;
  return true;
}

// An empty format is accepted and brings back the shortest layout. The text on show is not
// rewritten; the new format applies from the next number put.
bool field_set_format(int field, std::string_view format) {
  Field* f = current_field(field, {Field_Kind::Integer, Field_Kind::Real, Field_Kind::Spinner, Field_Kind::Real_Spinner});
  if (f == nullptr) return false;
  runtime::Edit_Format fmt;
  if (!format.empty() && runtime::Parse_Edit_Format(format, fmt) != runtime::Io_Ok) {
    set_error(Error_Bad_Argument, "field " + std::to_string(field) + ": bad edit format '" + std::string(format) + "'");
    return false;
  }
  f->format = std::string(format);
  return true;
}

namespace detail {

// What a press does depends on the top dialog's mode, not the page's: a button on a tab page of a
// modal dialog ends the whole dialog. In the other modes the press is posted as a message.
std::string user_press(int dialog, int button) {
  std::string why;
  Field* f = user_field(dialog, button, Field_Kind::Button, why);
  if (f == nullptr) return why;
  Dialog* d = reachable(dialog, why);
  user_focus(*d, button);
  Dialog* top = find_dialog(top_dialog(dialog));
  if (top->mode == Dialog_Mode::Modal) {
    top->exit_button = button;  // the modal loop sees it and returns
    return {};
  }
  Message m;
  m.kind = Message_Kind::Push_Button;
  // The message names the dialog that holds the button, which may be a tab page, not the top
  // dialog.
  m.window = dialog;
  m.value1 = button;
  post(m);
  return {};
}

// Typed text is not checked as a number or clamped here, so a number field can hold any text; the
// field_get calls judge it when the program reads it.
std::string user_set_text(int dialog, int field, const std::string& text) {
  std::string why;
  Field* f = user_field(dialog, field, Field_Kind::Text, why, true);
  if (f == nullptr) return why;
  Dialog* d = reachable(dialog, why);
  user_focus(*d, field);
  // The control takes no more characters than its maximum length.
  const std::size_t n = f->res.max_length > 0 ? static_cast<std::size_t>(f->res.max_length) : text.size();
  f->text = text.substr(0, n);
  f->ctl.has_exact = false;
  sync_combo_option(*f);
  user_changed(*d, field);
  return {};
}

// Unlike typing through user_set_text, the value is clamped and formatted at once, so the text
// left behind is a number within the range, as far as the edit format can show it.
std::string user_set_int(int dialog, int field, int value) {
  std::string why;
  Field* f = user_field(dialog, field, Field_Kind::Integer, why);
  if (f == nullptr) return why;
  Dialog* d = reachable(dialog, why);
  user_focus(*d, field);
  put_int_value(*f, value);
  user_changed(*d, field);
  return {};
}

std::string user_set_real(int dialog, int field, double value) {
  std::string why;
  Field* f = user_field(dialog, field, Field_Kind::Real, why);
  if (f == nullptr) return why;
  if (!std::isfinite(value)) return "value is not finite";
  Dialog* d = reachable(dialog, why);
  user_focus(*d, field);
  put_real_value(*f, value);
  // put_real_value has just marked the number as exact, so this must come after it. A third
  // entered under "(f6.4)" then reads back as 0.3333.
  f->ctl.has_exact = false;  // typed: read back as shown
  user_changed(*d, field);
  return {};
}

std::string user_check(int dialog, int field, bool on) {
  std::string why;
  Field* f = user_field(dialog, field, Field_Kind::Check, why);
  if (f == nullptr) return why;
  Dialog* d = reachable(dialog, why);
  user_focus(*d, field);
  f->checked = on;
  // Called once the new mark is in place, so whatever follows from the change sees it. The
  // program's own field_put_check makes no such call.
  user_changed(*d, field);
  return {};
}

}  // namespace detail

}  // namespace guikit
