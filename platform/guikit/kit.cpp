// The kit's model: its state, error state, code tables, targets and queue.
#include "platform/guikit/kit_state.h"

#include <algorithm>

#include "platform/guikit/text_words.h"

namespace qv::guikit {

namespace detail {

// Keeps the whole kit's model in one object and gives the rest of the kit its basic operations:
// lookup of windows, panes and drawing targets, pane layout, the error state and code tables.
// Drawing code asks for the current target, which is the page of an open hard copy or else
// whatever the selection resolves to. Lookups return pointers into the model, so they last only as
// long as the entry they point at. Sizing or splitting a window makes fresh white targets, and
// failed checks record a code and message in the shared error state.
Kit& kit() {
  static Kit k;
  return k;
}

namespace {
// Kept outside the model so that registrations survive a reset. Being a function-local static, the
// list is built on first use, so even a static initialiser elsewhere can register a hook.
std::vector<void (*)()>& reset_hooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}
}  // namespace

void on_reset(void (*hook)()) {
  // A hook registered twice still runs once per reset.
  for (auto* h : reset_hooks())
    if (h == hook) return;
  reset_hooks().push_back(hook);
}

// The model is assigned over in place: references from kit() stay good, but pointers to windows,
// dialogs, bitmaps or targets dangle afterwards.
void reset_kit() {
  for (auto* h : reset_hooks()) h();
  Kit& k = kit();
  // The kit runs unattended again until a session installs its table.
  k = Kit{};
}

void add_transcript(const std::string& line) { kit().session.transcript(line); }

std::string quote(const std::string& s) { return quoted_word(s, true); }

std::string argv_text(const std::vector<std::string>& argv) {
  std::string s = "[";
  for (std::size_t i = 0; i < argv.size(); ++i) s += (i ? " " : "") + quote(argv[i]);
  return s + "]";
}

// The pointer leads into the fields vector, so adding or removing fields can invalidate it. With
// duplicate numbers the first field wins.
Field* Dialog::find(int field_id) {
  for (auto& f : fields)
    if (f.res.id == field_id) return &f;
  return nullptr;
}

void make_target(Target& t, int w, int h) {
  t.width = std::max(1, w);
  t.height = std::max(1, h);
  t.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.width, t.height));
  cairo_t* cr = cairo_create(t.surface.get());
  // A new ARGB32 surface starts fully transparent; this paint makes it opaque white.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  t.list.clear();
  // Counted up rather than restarted, so a screen that remembers the old count sees that the
  // target changed.
  ++t.serial;
}

Window* find_window(int handle) {
  auto it = kit().windows.find(handle);
  return it == kit().windows.end() ? nullptr : &it->second;
}

View* find_view(int handle, int pane, bool report) {
  Window* w = find_window(handle);
  if (w == nullptr) {
    if (report) set_error(Error_Bad_Window, "no window " + std::to_string(handle));
    return nullptr;
  }
  // A split window has panes 1 and 2 only, an unsplit one pane 0 only; this also keeps the index
  // into views within its three entries.
  const bool ok = w->split ? (pane == 1 || pane == 2) : pane == 0;
  if (!ok) {
    if (report)
      set_error(Error_Bad_Window, "window " + std::to_string(handle) + " has no pane " + std::to_string(pane));
    return nullptr;
  }
  return &w->views[pane];
}

Target* find_target(const Target_Ref& ref, bool report) {
  // A field number takes precedence over the bitmap flag, and the handle is then a dialog number.
  if (ref.field != 0) {
    auto it = kit().field_targets.find({ref.handle, ref.field});
    if (it == kit().field_targets.end()) {
      if (report)
        set_error(Error_Bad_Field, "field " + std::to_string(ref.field) + " of dialog " + std::to_string(ref.handle) +
                                       " is not a drawing field");
      return nullptr;
    }
    // The count moves at lookup, not at drawing, so look the target up again for each round of
    // drawing instead of keeping the pointer.
    ++it->second.serial;
    return &it->second;
  }
  if (ref.bitmap) {
    auto it = kit().bitmaps.find(ref.handle);
    if (it == kit().bitmaps.end()) {
      if (report) set_error(Error_Bad_Bitmap, "no bitmap " + std::to_string(ref.handle));
      return nullptr;
    }
    ++it->second.target.serial;
    return &it->second.target;
  }
  View* v = find_view(ref.handle, ref.pane, report);
  if (v == nullptr) return nullptr;
  ++v->target.serial;
  return &v->target;
}

Target* current_target(bool report) {
  // Returns before the selection is looked at, so a closed window or destroyed bitmap raises no
  // error while a hard copy is open.
  if (kit().hardcopy.open) return &kit().hardcopy.page;
  const Selection& s = kit().drawing;
  return find_target({s.bitmap, s.handle, s.pane, s.field}, report);
}

void post(const Message& m) { kit().queue.push_back(m); }

void view_size(const Window& w, int pane, int& width, int& height) {
  width = w.width;
  height = w.height;
  if (!w.split || pane == 0) return;
  const int across = w.split_kind == Split::Left_Right ? w.width : w.height;
  // Rounds to the nearest pixel, and the other pane takes the rest so that none is lost: 801
  // across at 0.5 gives 401 and 400.
  int first = static_cast<int>(across * w.split_fraction + 0.5);
  // A fixed strip overrides the fraction but leaves pane 2 a pixel: a strip of 300 in a window 200
  // across gives 199 and 1.
  if (w.first_pane_pixels > 0) first = std::min(w.first_pane_pixels, across - 1);
  (w.split_kind == Split::Left_Right ? width : height) = pane == 1 ? first : across - first;
  width = std::max(1, width);
  height = std::max(1, height);
}

void resize_window(Window& w, int width, int height) {
  w.width = std::max(1, width);
  w.height = std::max(1, height);
  for (int p = 0; p < 3; ++p) {
    // Skips the views not in use: pane 0 when split, panes 1 and 2 when not.
    if ((p == 0) == w.split) continue;
    int vw = 0, vh = 0;
    view_size(w, p, vw, vh);
    // Replaces surface and display list, so a resize erases what was drawn and the program has to
    // draw it again.
    make_target(w.views[p].target, vw, vh);
  }
}

bool split_views(Window& w, Split split, double fraction) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(fraction > 0 && fraction < 1)) return refuse(Error_Bad_Argument, "split fraction must lie between 0 and 1");
  w.split = true;
  w.split_kind = split;
  w.split_fraction = fraction;
  // A leftover strip size would take precedence over the new fraction in view_size.
  w.first_pane_pixels = 0;
  // Drops the unsplit picture and any text open in its editor.
  w.views[0] = View{};
  // Same size, but called for its side effect of making the pane targets; it must follow the
  // assignments above, which view_size reads.
  resize_window(w, w.width, w.height);
  return true;
}

bool refuse(int code, const std::string& what) {
  set_error(code, what);
  return false;
}

}  // namespace detail

using detail::kit;

int error_code() { return kit().error.code; }
const std::string& error_message() { return kit().error.message; }
bool error_set() { return kit().error.code != Error_None; }
void clear_error() { kit().error = Kit_Error_State{}; }
void set_error(int code, std::string_view message) {
  kit().error.code = code;
  // The copy is built before the assignment, so passing in the current error message itself works.
  kit().error.message = std::string(message);
  // Empties the record of an earlier numeric read, so such a read has to fill in its record after
  // this call, not before.
  kit().error.input = Input_Error{};
}
const Input_Error& input_error() { return kit().error.input; }

// An unknown code still sets a usable value, Ok, and reports false, so a caller may ignore the
// result.
bool buttons_from_code(int code, Box_Buttons& buttons) {
  switch (code) {
    case 0: buttons = Box_Buttons::Ok; return true;
    case 3: buttons = Box_Buttons::Yes_No; return true;
    case 4: buttons = Box_Buttons::Yes_No_Cancel; return true;
    default: buttons = Box_Buttons::Ok; return false;
  }
}

bool icon_from_code(int code, Box_Icon& icon) {
  // Entry 0 only pads the table so that codes 1 to 4 index it directly; code 0 itself yields None
  // and false.
  static constexpr Box_Icon icons[] = {Box_Icon::None, Box_Icon::Stop, Box_Icon::Question,
                                       Box_Icon::Exclamation, Box_Icon::Information};
  if (code >= 1 && code <= 4) {
    icon = icons[code];
    return true;
  }
  icon = Box_Icon::None;
  return false;
}

bool default_button_from_code(int code, int& button) {
  // Button 1 whatever the code; the result only tells whether the code was 1.
  button = 1;
  return code == 1;
}

const char* kind_name(Message_Kind k) {
  switch (k) {
    case Message_Kind::None: return "none";
    case Message_Kind::Menu_Select: return "menu";
    case Message_Kind::Push_Button: return "push-button";
    case Message_Kind::Mouse_Down: return "mouse-down";
    case Message_Kind::Mouse_Up: return "mouse-up";
    case Message_Kind::Mouse_Move: return "mouse-move";
    case Message_Kind::Expose: return "expose";
    case Message_Kind::Resize: return "resize";
    case Message_Kind::Close_Request: return "close-request";
    case Message_Kind::Field_Changed: return "field-changed";
    case Message_Kind::Tab_Changed: return "tab-changed";
    case Message_Kind::Timer: return "timer";
  }
  // Reached only by a value that matches no case, such as an integer cast to the type.
  return "?";
}

const char* field_kind_name(Field_Kind k) {
  switch (k) {
    case Field_Kind::Label: return "label";
    case Field_Kind::Group: return "group";
    case Field_Kind::Text: return "text";
    case Field_Kind::Integer: return "integer";
    case Field_Kind::Real: return "real";
    case Field_Kind::Check: return "check";
    case Field_Kind::Button: return "button";
    case Field_Kind::Radio: return "radio";
    case Field_Kind::List: return "list";
    case Field_Kind::Combo: return "combo";
    case Field_Kind::List_Box: return "listbox";
    case Field_Kind::Spinner: return "spinner";
    case Field_Kind::Real_Spinner: return "real-spinner";
    case Field_Kind::Track_Bar: return "trackbar";
    case Field_Kind::Progress: return "progress";
    case Field_Kind::Picture: return "picture";
    case Field_Kind::Tabs: return "tabs";
    case Field_Kind::Tree: return "tree";
    case Field_Kind::Grid: return "grid";
  }
  return "?";
}

bool field_state_from_code(int code, Field_State& state) {
  // Ordered by the program's codes, so reordering changes their meaning: 0 disabled, 1 enabled, 2
  // read-only, 3 hidden.
  static constexpr Field_State states[] = {Field_State::Disabled, Field_State::Enabled, Field_State::Read_Only,
                                           Field_State::Hidden};
  if (code >= 0 && code <= 3) {
    state = states[code];
    return true;
  }
  state = Field_State::Enabled;
  return false;
}

const char* field_state_name(Field_State s) {
  switch (s) {
    case Field_State::Enabled: return "enabled";
    case Field_State::Disabled: return "disabled";
    case Field_State::Read_Only: return "readonly";
    case Field_State::Hidden: return "hidden";
  }
  return "?";
}

const char* icon_name(Box_Icon i) {
  switch (i) {
    case Box_Icon::None: return "none";
    case Box_Icon::Stop: return "stop";
    case Box_Icon::Question: return "question";
    case Box_Icon::Exclamation: return "exclamation";
    case Box_Icon::Information: return "information";
  }
  return "?";
}

const char* buttons_name(Box_Buttons b) {
  // The last name is the fallback, so a further button set would read "yes-no-cancel" until given
  // its own test.
  return b == Box_Buttons::Ok ? "ok" : b == Box_Buttons::Yes_No ? "yes-no" : "yes-no-cancel";
}

}  // namespace guikit
