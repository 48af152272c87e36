// Dialogs and fields, from the program's side and from the user's.
#include "platform/guikit/dialogs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/guikit/kit_state.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit {

using namespace detail;

namespace {

Dialog* current() {
  auto it = kit().dialogs.find(kit().current_dialog);
  if (it == kit().dialogs.end()) {
    set_error(Error_Bad_Dialog, "no dialog is selected");
    return nullptr;
  }
  return &it->second;
}

Field* field_of(int id, std::initializer_list<Field_Kind> kinds) {
  Dialog* d = current();
  if (d == nullptr) return nullptr;
  Field* f = d->find(id);
  if (f == nullptr) {
    set_error(Error_Bad_Field, "dialog " + std::to_string(d->id) + " has no field " + std::to_string(id));
    return nullptr;
  }
  if (kinds.size() > 0 && std::find(kinds.begin(), kinds.end(), f->res.kind) == kinds.end()) {
    set_error(Error_Bad_Field, "field " + std::to_string(id) + " of dialog " + std::to_string(d->id) +
                                   " is a " + field_kind_name(f->res.kind) + " field");
    return nullptr;
  }
  return f;
}

std::string strip(std::string s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// The number as the field shows it: through its edit format, else the
// shortest layout ("(i0)"; "(g15.7)" without its blanks).
std::string shown_int(const Field& f, int v) {
  return strip(runtime::Format_Text(f.format.empty() ? "(i0)" : f.format, {v}));
}

std::string shown_real(const Field& f, double v) {
  return strip(runtime::Format_Text(f.format.empty() ? "(g15.7)" : f.format, {v}));
}

double clamp_to(const Field& f, double v) {
  if (!f.has_range) return v;
  return std::clamp(v, f.lo, f.hi);
}

// A stripped text read whole as one number, after an optional '+'.
template <class T>
bool parse_whole(const std::string& t, T& v) {
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
}

// A Fortran "d" exponent is taken as "e".
bool parse_real(std::string_view text, double& v) {
  std::string t = strip(std::string(text));
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'e';
  return parse_whole(t, v) && std::isfinite(v);
}

bool parse_int(std::string_view text, long long& v) { return parse_whole(strip(std::string(text)), v); }

void put_int_value(Field& f, double v) {
  const double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const double c = std::clamp(clamp_to(f, v), lo, hi);
  f.text = shown_int(f, static_cast<int>(c));
}

void put_real_value(Field& f, double v) { f.text = shown_real(f, clamp_to(f, v)); }

Dialog make_dialog(const Dialog_Resource& r) {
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
      f.text.clear();
      if (fr.has_value) put_int_value(f, fr.value);
    } else if (fr.kind == Field_Kind::Real) {
      f.text.clear();
      if (fr.has_value) put_real_value(f, fr.value);
    }
    d.fields.push_back(std::move(f));
  }
  return d;
}

const char* mode_name(Dialog_Mode m) {
  switch (m) {
    case Dialog_Mode::Modal: return "modal";
    case Dialog_Mode::Modeless: return "modeless";
    case Dialog_Mode::Semi_Modeless: return "semi-modeless";
  }
  return "?";
}

// The dialog a user can reach now: shown, and not behind a modal one.
Dialog* reachable(int id, std::string& why) {
  auto it = kit().dialogs.find(id);
  if (it == kit().dialogs.end() || !it->second.shown) {
    why = "dialog " + std::to_string(id) + " is not shown";
    return nullptr;
  }
  if (!kit().modal_stack.empty() && kit().modal_stack.back() != id) {
    why = "dialog " + std::to_string(id) + " is behind modal dialog " + std::to_string(kit().modal_stack.back());
    return nullptr;
  }
  return &it->second;
}

Field* user_field(int dialog, int field, Field_Kind kind, std::string& why, bool text_too = false) {
  Dialog* d = reachable(dialog, why);
  if (d == nullptr) return nullptr;
  Field* f = d->find(field);
  if (f == nullptr) {
    why = "dialog " + std::to_string(dialog) + " has no field " + std::to_string(field);
    return nullptr;
  }
  const bool number = f->res.kind == Field_Kind::Integer || f->res.kind == Field_Kind::Real;
  if (f->res.kind != kind && !(text_too && number)) {
    why = "field " + std::to_string(field) + " is a " + field_kind_name(f->res.kind) + " field";
    return nullptr;
  }
  if (f->state != Field_State::Enabled) {
    why = "field " + std::to_string(field) + " is " + (f->state == Field_State::Disabled ? "disabled" : "read-only");
    return nullptr;
  }
  return f;
}

}  // namespace

bool dialog_load(int dialog) {
  const Dialog_Resource* r = kit().resources.find_dialog(dialog);
  if (r == nullptr) {
    set_error(Error_Bad_Dialog, "no dialog resource " + std::to_string(dialog));
    return false;
  }
  kit().dialogs[dialog] = make_dialog(*r);
  if (kit().current_dialog != 0 && kit().current_dialog != dialog)
    kit().dialog_history.push_back(kit().current_dialog);
  kit().current_dialog = dialog;
  return true;
}

bool dialog_select(int dialog) {
  if (kit().dialogs.count(dialog) == 0) {
    set_error(Error_Bad_Dialog, "dialog " + std::to_string(dialog) + " is not loaded");
    return false;
  }
  kit().current_dialog = dialog;
  return true;
}

bool dialog_unload() {
  Dialog* d = current();
  if (d == nullptr) return false;
  const int id = d->id;
  kit().dialogs.erase(id);
  auto& stack = kit().modal_stack;
  stack.erase(std::remove(stack.begin(), stack.end(), id), stack.end());
  // Back to the dialog that was current before, if it is still loaded.
  auto& history = kit().dialog_history;
  kit().current_dialog = 0;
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

bool dialog_show(Dialog_Mode mode, int x, int y) {
  Dialog* d = current();
  if (d == nullptr) return false;
  if (mode != Dialog_Mode::Modal && mode != Dialog_Mode::Modeless && mode != Dialog_Mode::Semi_Modeless) {
    set_error(Error_Bad_Argument, "unknown dialog mode");
    return false;
  }
  d->shown = true;
  d->mode = mode;
  d->x = x;
  d->y = y;
  d->exit_button = 0;
  add_transcript("dialog " + std::to_string(d->id) + " shown " + mode_name(mode) + " " + quote(d->caption));
  if (mode != Dialog_Mode::Modal) return true;
  const int id = d->id;
  kit().modal_stack.push_back(id);
  run_modal_dialog(*d);
  auto& stack = kit().modal_stack;
  stack.erase(std::remove(stack.begin(), stack.end(), id), stack.end());
  auto it = kit().dialogs.find(id);
  if (it != kit().dialogs.end()) it->second.shown = false;
  return true;
}

bool dialog_hide() {
  Dialog* d = current();
  if (d == nullptr) return false;
  d->shown = false;
  return true;
}

bool dialog_shown(int dialog) {
  auto it = kit().dialogs.find(dialog);
  return it != kit().dialogs.end() && it->second.shown;
}

int dialog_exit_button() {
  Dialog* d = current();
  return d == nullptr ? 0 : d->exit_button;
}

bool field_put_text(int field, std::string_view text) {
  Field* f = field_of(field, {});
  if (f == nullptr) return false;
  f->text = std::string(text);
  return true;
}

bool field_get_text(int field, std::string& text) {
  Field* f = field_of(field, {});
  if (f == nullptr) return false;
  text = f->text;
  return true;
}

bool field_put_int(int field, int value) {
  Field* f = field_of(field, {Field_Kind::Integer});
  if (f == nullptr) return false;
  put_int_value(*f, value);
  return true;
}

bool field_get_int(int field, int& value) {
  Field* f = field_of(field, {Field_Kind::Integer});
  if (f == nullptr) return false;
  long long v = 0;
  if (!parse_int(f->text, v)) {
    set_error(Error_Bad_Number, "field " + std::to_string(field) + " holds no integer: '" + f->text + "'");
    return false;
  }
  const double lo = f->has_range ? f->lo : std::numeric_limits<int>::min();
  const double hi = f->has_range ? f->hi : std::numeric_limits<int>::max();
  value = static_cast<int>(std::clamp(static_cast<double>(v), lo, hi));
  return true;
}

bool field_put_real(int field, double value) {
  Field* f = field_of(field, {Field_Kind::Real});
  if (f == nullptr) return false;
  if (!std::isfinite(value)) {
    set_error(Error_Bad_Number, "field " + std::to_string(field) + ": value is not finite");
    return false;
  }
  put_real_value(*f, value);
  return true;
}

bool field_get_real(int field, double& value) {
  Field* f = field_of(field, {Field_Kind::Real});
  if (f == nullptr) return false;
  double v = 0;
  if (!parse_real(f->text, v)) {
    set_error(Error_Bad_Number, "field " + std::to_string(field) + " holds no number: '" + f->text + "'");
    return false;
  }
  value = clamp_to(*f, v);
  return true;
}

bool field_put_check(int field, bool checked) {
  Field* f = field_of(field, {Field_Kind::Check});
  if (f == nullptr) return false;
  f->checked = checked;
  return true;
}

bool field_get_check(int field, bool& checked) {
  Field* f = field_of(field, {Field_Kind::Check});
  if (f == nullptr) return false;
  checked = f->checked;
  return true;
}

bool field_set_state(int field, Field_State state) {
  Field* f = field_of(field, {});
  if (f == nullptr) return false;
  f->state = state;
  return true;
}

bool field_get_state(int field, Field_State& state) {
  Field* f = field_of(field, {});
  if (f == nullptr) return false;
  state = f->state;
  return true;
}

bool field_set_range(int field, double lo, double hi) {
  Field* f = field_of(field, {Field_Kind::Integer, Field_Kind::Real});
  if (f == nullptr) return false;
  if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) {
    set_error(Error_Bad_Argument, "field " + std::to_string(field) + ": range minimum above its maximum");
    return false;
  }
  f->has_range = true;
  f->lo = f->res.kind == Field_Kind::Integer ? std::ceil(lo) : lo;
  f->hi = f->res.kind == Field_Kind::Integer ? std::floor(hi) : hi;
  if (f->lo > f->hi) f->hi = f->lo;
  return true;
}

bool field_set_format(int field, std::string_view format) {
  Field* f = field_of(field, {Field_Kind::Integer, Field_Kind::Real});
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

std::string user_press(int dialog, int button) {
  std::string why;
  Field* f = user_field(dialog, button, Field_Kind::Button, why);
  if (f == nullptr) return why;
  Dialog* d = reachable(dialog, why);
  if (d->mode == Dialog_Mode::Modal) {
    d->exit_button = button;  // the modal loop sees it and returns
    return {};
  }
  Message m;
  m.kind = Message_Kind::Push_Button;
  m.window = dialog;
  m.value1 = button;
  post(m);
  return {};
}

std::string user_set_text(int dialog, int field, const std::string& text) {
  std::string why;
  Field* f = user_field(dialog, field, Field_Kind::Text, why, true);
  if (f == nullptr) return why;
  f->text = text;
  return {};
}

std::string user_set_int(int dialog, int field, int value) {
  std::string why;
  Field* f = user_field(dialog, field, Field_Kind::Integer, why);
  if (f == nullptr) return why;
  put_int_value(*f, value);
  return {};
}

std::string user_set_real(int dialog, int field, double value) {
  std::string why;
  Field* f = user_field(dialog, field, Field_Kind::Real, why);
  if (f == nullptr) return why;
  if (!std::isfinite(value)) return "value is not finite";
  put_real_value(*f, value);
  return {};
}

std::string user_check(int dialog, int field, bool on) {
  std::string why;
  Field* f = user_field(dialog, field, Field_Kind::Check, why);
  if (f == nullptr) return why;
  f->checked = on;
  return {};
}

}  // namespace detail

}  // namespace guikit
