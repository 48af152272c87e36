// Dialog controls: their set-up from the resources, the program's calls and
// the user's actions, and what the kit's dialog files share about them.
#include "platform/guikit/controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/guikit/controls_internal.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/image_files.h"
#include "platform/images/image.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit {

using namespace detail;

namespace {

std::string field_name(const Dialog& d, int field) {
  return "field " + std::to_string(field) + " of dialog " + std::to_string(d.id);
}

// Trims blanks only, not tabs or line ends; a text of nothing but blanks becomes empty.
std::string strip(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const std::size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// Fields of these kinds hold whole numbers: their value is rounded and written with an integer
// format, and no exact real is kept beside the text.
bool integral_kind(Field_Kind k) {
  return k == Field_Kind::Integer || k == Field_Kind::Spinner || k == Field_Kind::Track_Bar ||
         k == Field_Kind::Progress;
}

bool colour_ok(int c) { return c >= -1 && c <= 0xFFFFFF; }

// The text a list shows: its selected option's.
void sync_list_text(Field& f) {
  // The option number counts from 1, with 0 for none, while the options vector counts from 0. A
  // multiple list box instead joins its selected options with bars, so options 1 and 3 of "a",
  // "b", "c" show as "a|c".
  const auto& o = f.ctl.options;
  if (f.res.kind == Field_Kind::List_Box && f.res.multiple) {
    f.text.clear();
    for (std::size_t i = 0; i < o.size(); ++i)
      if (i < f.ctl.selected.size() && f.ctl.selected[i]) f.text += (f.text.empty() ? "" : "|") + o[i];
    return;
  }
  f.text = f.ctl.option >= 1 && f.ctl.option <= static_cast<int>(o.size()) ? o[f.ctl.option - 1] : "";
}

// Accepts 0, which stands for no selection; callers that need a real option must refuse 0
// themselves.
bool option_index_ok(const Field& f, int index, int dialog) {
  const int n = static_cast<int>(f.ctl.options.size());
  if (index < 0 || index > n) {
    set_error(Error_Bad_Argument, "option " + std::to_string(index) + " of field " + std::to_string(f.res.id) +
                                      " of dialog " + std::to_string(dialog) + " outside 0.." + std::to_string(n));
    return false;
  }
  return true;
}

// The index must already be checked to lie in 0..n, as it is used here without a test. In a
// multiple list box the choice replaces the earlier selection instead of adding to it.
void select_option(Field& f, int index) {
  f.ctl.option = index;
  if (f.res.kind == Field_Kind::List_Box && f.res.multiple) {
    f.ctl.selected.assign(f.ctl.options.size(), false);
    if (index > 0) f.ctl.selected[index - 1] = true;
  }
  sync_list_text(f);
}

// A position of a slider or spinner as its range and step allow it.
double clamp_position(const Field& f, double v) {
  // Without a range the value passes through unchanged.
  if (f.has_range) v = std::clamp(v, f.lo, f.hi);
  return v;
}

// Stores a position as the field's text, first brought into the field's range. Real kinds also
// keep the unrounded number, since the formatted text may show fewer digits.
void put_position(Field& f, double v) {
  v = clamp_position(f, v);
  if (integral_kind(f.res.kind)) {
    const double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Limiting to the int range here keeps the conversion to int in number_text defined.
    v = std::clamp(std::round(v), lo, hi);
  } else {
    f.ctl.has_exact = true;
    f.ctl.exact = v;
  }
  f.text = number_text(f.format, v, integral_kind(f.res.kind));
}

// A picture read by the image-file readers as a new kit bitmap; 0 with
// `why` filled when none can be made. The kit's error state is left as it
// was: the callers report with their own context.
static_assert(images::max_side <= Max_Pixel_Size, "a picture the readers take must fit a kit bitmap");
// Saves the error state, tries to make the bitmap and puts the state back. The message must be
// copied into `why` before the restore, or it would be lost.
int picture_bitmap(const images::Image& picture, std::string_view name, std::string& why) {
  const Kit_Error_State keep = kit().error;
  int handle = 0;
  if (!bitmap_from_picture(picture, handle)) {
    why = std::string(name) + ": no bitmap could be made for the image: " + error_message();
    handle = 0;
  }
  kit().error = keep;
  return handle;
}

// Shows a bitmap resource in a field (0 none); false with the error set.
bool put_image(Field& f, int bitmap_resource, int dialog) {
  const bool picture = f.res.kind == Field_Kind::Picture;
  // The old picture goes before the new one is looked up, so a failed call leaves the field empty
  // rather than showing the former image.
  if (picture) drop_picture(f);
  f.ctl.image = 0;
  if (bitmap_resource == 0) return true;
  const std::string name = "field " + std::to_string(f.res.id) + " of dialog " + std::to_string(dialog);
  const Bitmap_Resource* b = kit().resources.find_bitmap(bitmap_resource);
  if (b == nullptr) {
    set_error(Error_Bad_Bitmap, name + ": no bitmap resource " + std::to_string(bitmap_resource));
    return false;
  }
  std::string why;
  // The image is decoded for buttons and radios too, so that a bad resource is reported for them
  // as well.
  const int h = bitmap_from_image_data(b->data, b->file, why);
  if (h == 0) {
    set_error(Error_Bad_Bitmap, name + ": bitmap resource " + std::to_string(bitmap_resource) + ": " + why);
    return false;
  }
  // A picture field owns its bitmap until drop_picture; for other kinds the decoded bitmap was a
  // check, and just the resource number is kept.
  if (picture) f.ctl.picture = h;
  else kit().bitmaps.erase(h);
  f.ctl.image = bitmap_resource;
  return true;
}

}  // namespace

// ---- What the kit's dialog files share ---------------------------------------

namespace detail {

// Gives null without touching the error state, so it suits lookups where absence is normal. The
// pointer refers into the kit's table and must not be used after that dialog is erased.
Dialog* find_dialog(int id) {
  auto it = kit().dialogs.find(id);
  return it == kit().dialogs.end() ? nullptr : &it->second;
}

Dialog* current_dialog_or_error() {
  Dialog* d = find_dialog(kit().current_dialog);
  if (d == nullptr) set_error(Error_Bad_Dialog, "no dialog is selected");
  return d;
}

// The way in for the program's calls: it finds a field of the current dialog and checks its kind,
// and an empty list of kinds accepts any field. Failures go to the error state, so callers can
// simply return false on null.
Field* current_field(int id, std::initializer_list<Field_Kind> kinds) {
  Dialog* d = current_dialog_or_error();
  if (d == nullptr) return nullptr;
  Field* f = d->find(id);
  if (f == nullptr) {
    set_error(Error_Bad_Field, "dialog " + std::to_string(d->id) + " has no field " + std::to_string(id));
    return nullptr;
  }
  if (kinds.size() > 0 && std::find(kinds.begin(), kinds.end(), f->res.kind) == kinds.end()) {
    set_error(Error_Bad_Field, field_name(*d, id) + " is a " + field_kind_name(f->res.kind) + " field");
    return nullptr;
  }
  return f;
}

// The counterpart of current_field for the user's actions. It names the dialog explicitly, also
// demands that dialog and field can be reached, and reports through `why`, leaving the error state
// to the program's calls. On success `d` is the dialog that holds the field.
Field* user_control(int dialog, int field, std::initializer_list<Field_Kind> kinds, Dialog*& d,
                    std::string& why) {
  d = dialog_reachable(dialog, why);
  if (d == nullptr) return nullptr;
  Field* f = d->find(field);
  if (f == nullptr) {
    why = "dialog " + std::to_string(dialog) + " has no field " + std::to_string(field);
    return nullptr;
  }
  if (kinds.size() > 0 && std::find(kinds.begin(), kinds.end(), f->res.kind) == kinds.end()) {
    why = "field " + std::to_string(field) + " is a " + field_kind_name(f->res.kind) + " field";
    return nullptr;
  }
  why = field_reachable(*d, *f);
  return why.empty() ? f : nullptr;
}

// For integral fields v must fit an int, which put_position ensures. Formats may pad with blanks,
// so the result is stripped.
std::string number_text(const std::string& format, double v, bool integral) {
  if (integral) return strip(runtime::Format_Text(format.empty() ? "(i0)" : format, {static_cast<int>(v)}));
  return strip(runtime::Format_Text(format.empty() ? "(g15.7)" : format, {v}));
}

namespace {
// The whole text must be a number: "12" passes, while "12x", an empty text and a number too large
// for T fail.
template <class T>
bool parse_whole(const std::string& t, T& v) {
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  // std::from_chars does not take a leading plus sign, so it is stepped over.
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
}
}  // namespace

bool read_int_text(std::string_view text, long long& v) { return parse_whole(strip(text), v); }

// Takes Fortran's double precision exponents as well: "1.5d3" is read as 1.5e3, which is 1500. The
// last test is needed because std::from_chars accepts "inf" and "nan".
bool read_real_text(std::string_view text, double& v) {
  std::string t = strip(text);
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'e';
  return parse_whole(t, v) && std::isfinite(v);
}

// Kinds without a switch of their own count as on.
bool messages_on(Message_Kind k) {
  const Kit& kk = kit();
  switch (k) {
    case Message_Kind::Mouse_Down: return kk.ext.mouse_down_on;
    case Message_Kind::Mouse_Up: return kk.mouse_up_on;
    case Message_Kind::Mouse_Move: return kk.mouse_move_on;
    case Message_Kind::Field_Changed: return kk.ext.field_changed_on;
    case Message_Kind::Tab_Changed: return kk.ext.tab_changed_on;
    case Message_Kind::Timer: return kk.ext.timer_on;
    default: return true;
  }
}

// The readers check the header's size against their limits before they
// decode or allocate anything.
int bitmap_from_image_data(std::string_view data, std::string_view name, std::string& why) {
  images::Image picture;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  // Failures of both steps, reading and making the bitmap, come back as 0 with the reason in
  // `why`; the error state is left to the caller.
  if (!images::read_image({bytes, data.size()}, name, picture, why)) return 0;
  return picture_bitmap(picture, name, why);
}

int bitmap_from_image_file(const std::string& path, std::string& why) {
  images::Image picture;
  if (!images::read_image_file(path, picture, why)) return 0;
  return picture_bitmap(picture, path, why);
}

// Erases the field's bitmap from the kit. If it was the drawing target, drawing moves to the main
// window first thing after, since the old handle no longer names a bitmap. Does nothing harmful on
// a field without a picture.
void drop_picture(Field& f) {
  if (f.ctl.picture != 0) {
    kit().bitmaps.erase(f.ctl.picture);
    if (kit().drawing.bitmap && kit().drawing.handle == f.ctl.picture) kit().drawing = {false, Main_Window, 0};
  }
  f.ctl.picture = 0;
}

// Finds a radio button's group from the order of the fields. It steps back to the radio that
// carries the group mark, or to the first field, then collects radios up to the next mark. With
// radios 11 (marked), 12 and 13 (marked), member 12 gives 11 and 12. The result is empty when the
// id is unknown or not a radio.
std::vector<Field*> radio_group(Dialog& d, int member) {
  std::vector<Field*> out;
  int at = -1;
  for (std::size_t i = 0; i < d.fields.size(); ++i)
    if (d.fields[i].res.id == member) at = static_cast<int>(i);
  if (at < 0 || d.fields[at].res.kind != Field_Kind::Radio) return out;
  int start = at;
  while (start > 0 && !(d.fields[start].res.kind == Field_Kind::Radio && d.fields[start].res.group)) --start;
  for (std::size_t i = start; i < d.fields.size(); ++i) {
    Field& f = d.fields[i];
    // Fields of other kinds between the radios are passed over and do not end the group.
    if (f.res.kind != Field_Kind::Radio) continue;
    if (static_cast<int>(i) != start && f.res.group) break;
    out.push_back(&f);
  }
  return out;
}

// Brings a dialog's fields to their starting state from the resource. The fields must already
// exist with their resource parts filled in, as the loop works on them in place.
void init_controls(Dialog& d, const Dialog_Resource& r) {
  d.ext.width = r.width;
  d.ext.height = r.height;
  for (Field& f : d.fields) {
    const Field_Resource& fr = f.res;
    Control_State& c = f.ctl;
    c.text_colour = fr.text_colour;
    c.back_colour = fr.back_colour;
    // The step is a divisor in user_track, so a field without one gets 1.
    c.step = fr.has_step ? fr.step : 1;
    switch (fr.kind) {
      case Field_Kind::List:
      case Field_Kind::Combo:
      case Field_Kind::List_Box:
        c.options = fr.options;
        // The flags must match the options in number before select_option sets one of them.
        c.selected.assign(c.options.size(), false);
        f.text.clear();
        // A combo box can hold text that is none of its options, so its caption serves as the
        // first text; a preselected option replaces it.
        if (fr.kind == Field_Kind::Combo && fr.selected == 0) f.text = fr.caption;
        if (fr.selected > 0) select_option(f, fr.selected);
        break;
      case Field_Kind::Spinner:
      case Field_Kind::Real_Spinner:
      case Field_Kind::Track_Bar:
      case Field_Kind::Progress:
        f.text.clear();
        // A bar needs some position and starts at the bottom of its range, whereas a spinner
        // without a value stays blank.
        if (fr.has_value) put_position(f, fr.value);
        else if (fr.kind == Field_Kind::Track_Bar || fr.kind == Field_Kind::Progress) put_position(f, f.lo);
        break;
      case Field_Kind::Grid: {
        Grid_Model& g = c.grid;
        for (const auto& col : fr.columns) g.columns.push_back({col, col.header, col.state});
        g.shown_columns = static_cast<int>(g.columns.size());
        // The columns must be in place first, as their number sets the width of the rows.
        g.cells.assign(fr.rows, std::vector<Grid_Cell>(g.columns.size()));
        g.row_labels.assign(fr.rows, "");
        f.text.clear();
        break;
      }
      case Field_Kind::Tabs:
        for (const auto& p : fr.pages) c.tabs.pages.push_back({p.dialog, p.caption, p.enabled});
        break;
      case Field_Kind::Tree:
      case Field_Kind::Picture: f.text.clear(); break;
      default: break;
    }
    if (fr.bitmap != 0) {
      // A failure is the program's to see in the error state; the dialog still loads.
      put_image(f, fr.bitmap, d.id);
    }
  }
  // A radio group shows at most one selected member: the last one marked.
  for (Field& f : d.fields) {
    // Starting from marked radios handles a group once rather than once for each member.
    if (f.res.kind != Field_Kind::Radio || !f.res.group) continue;
    std::vector<Field*> group = radio_group(d, f.res.id);
    Field* on = nullptr;
    for (Field* m : group)
      if (m->checked) on = m;
    for (Field* m : group) m->checked = m == on;
  }
}

}  // namespace detail

// ---- The current dialog -------------------------------------------------------

bool dialog_set_title(std::string_view title) {
  Dialog* d = current_dialog_or_error();
  if (d == nullptr) return false;
  d->caption = std::string(title);
  return true;
}

// Unlike the setter, this does not set an error when no dialog is selected; it gives an empty
// title.
std::string dialog_title() {
  const Dialog* d = find_dialog(kit().current_dialog);
  return d == nullptr ? std::string() : d->caption;
}

bool dialog_set_size(int width, int height) {
  Dialog* d = current_dialog_or_error();
  if (d == nullptr) return false;
  // Sizes run from 1 to 65536 each way, and a refused size leaves the old one in place.
  if (width < 1 || height < 1 || width > (1 << 16) || height > (1 << 16)) {
    set_error(Error_Bad_Argument, "dialog " + std::to_string(d->id) + ": size " + std::to_string(width) + "x" +
                                      std::to_string(height));
    return false;
  }
  d->ext.width = width;
  d->ext.height = height;
  return true;
}

bool dialog_get_size(int& width, int& height) {
  Dialog* d = current_dialog_or_error();
  if (d == nullptr) return false;
  width = d->ext.width;
  height = d->ext.height;
  return true;
}

// A button marked as default wins over the OK button, whatever their order. The result is 0 when
// there is neither or no dialog is selected, without setting an error.
int dialog_default_button() {
  const Dialog* d = find_dialog(kit().current_dialog);
  if (d == nullptr) return 0;
  for (const auto& f : d->fields)
    if (f.res.kind == Field_Kind::Button && f.res.is_default) return f.res.id;
  for (const auto& f : d->fields)
    if (f.res.kind == Field_Kind::Button && f.res.id == Button_Ok) return Button_Ok;
  return 0;
}

// ---- Radio groups -----------------------------------------------------------------

bool field_put_radio(int member) {
  Field* f = current_field(member, {Field_Kind::Radio});
  if (f == nullptr) return false;
  // The dialog cannot be null here because current_field has just found a field in it. Setting
  // each member in one pass both checks the chosen one and clears the others.
  for (Field* m : radio_group(*current_dialog_or_error(), member)) m->checked = m->res.id == member;
  return true;
}

bool field_get_radio(int member, int& position) {
  Field* f = current_field(member, {Field_Kind::Radio});
  if (f == nullptr) return false;
  const auto group = radio_group(*current_dialog_or_error(), member);
  // Positions count from 1 within the group, not by field id; 0 means that no member is checked.
  position = 0;
  for (std::size_t i = 0; i < group.size(); ++i)
    if (group[i]->checked) position = static_cast<int>(i) + 1;
  return true;
}

// ---- Lists ------------------------------------------------------------------------

bool field_put_options(int field, const std::vector<std::string>& options, int selected) {
  Field* f = current_field(field, {Field_Kind::List, Field_Kind::Combo, Field_Kind::List_Box});
  if (f == nullptr) return false;
  // The selection is checked against the new options, not the ones in the field, and before
  // anything is replaced, so a refused call keeps the old list.
  const int n = static_cast<int>(options.size());
  if (selected < 0 || selected > n) {
    set_error(Error_Bad_Argument, "option " + std::to_string(selected) + " of field " + std::to_string(field) +
                                      " outside 0.." + std::to_string(n));
    return false;
  }
  f->ctl.options = options;
  f->ctl.selected.assign(options.size(), false);
  if (f->res.kind == Field_Kind::Combo && selected == 0) {
    f->ctl.option = 0;
    f->text.clear();
    return true;
  }
  select_option(*f, selected);
  return true;
}

bool field_put_option(int field, int index) {
  Field* f = current_field(field, {Field_Kind::List, Field_Kind::Combo, Field_Kind::List_Box});
  if (f == nullptr || !option_index_ok(*f, index, kit().current_dialog)) return false;
  select_option(*f, index);
  return true;
}

bool field_get_option(int field, int& index) {
  Field* f = current_field(field, {Field_Kind::List, Field_Kind::Combo, Field_Kind::List_Box});
  if (f == nullptr) return false;
  index = f->ctl.option;
  // A multiple list box may have several options selected; the lowest one is reported, or 0 for
  // none.
  if (f->res.kind == Field_Kind::List_Box && f->res.multiple) {
    index = 0;
    for (std::size_t i = 0; i < f->ctl.selected.size() && index == 0; ++i)
      if (f->ctl.selected[i]) index = static_cast<int>(i) + 1;
  }
  return true;
}

bool field_option_count(int field, int& count) {
  Field* f = current_field(field, {Field_Kind::List, Field_Kind::Combo, Field_Kind::List_Box});
  if (f == nullptr) return false;
  count = static_cast<int>(f->ctl.options.size());
  return true;
}

// Checks the whole list before changing the field, so one bad index leaves the selection as it
// was. An empty list clears the selection.
bool field_put_selection(int field, const std::vector<int>& indices) {
  Field* f = current_field(field, {Field_Kind::List_Box});
  if (f == nullptr) return false;
  for (const int i : indices)
    if (i < 1 || !option_index_ok(*f, i, kit().current_dialog)) {
      // The shared check lets 0 through, so it is called with -1 to raise the error for indices
      // below 1.
      if (i < 1) option_index_ok(*f, -1, kit().current_dialog);
      return false;
    }
  if (!f->res.multiple && indices.size() > 1) {
    set_error(Error_Bad_Argument, "field " + std::to_string(field) + " takes one selected option");
    return false;
  }
  f->ctl.selected.assign(f->ctl.options.size(), false);
  for (const int i : indices) f->ctl.selected[i - 1] = true;
  // The single option number follows the lowest selected option: indices 3 and 1 make it 1.
  // Repeated indices do no harm.
  f->ctl.option = indices.empty() ? 0 : *std::min_element(indices.begin(), indices.end());
  sync_list_text(*f);
  return true;
}

// The indices come out in ascending order, whatever the order in which they were given. A
// single-choice box is read from its option number, not from the flags.
bool field_get_selection(int field, std::vector<int>& indices) {
  Field* f = current_field(field, {Field_Kind::List_Box});
  if (f == nullptr) return false;
  indices.clear();
  if (!f->res.multiple) {
    if (f->ctl.option > 0) indices.push_back(f->ctl.option);
    return true;
  }
  for (std::size_t i = 0; i < f->ctl.selected.size(); ++i)
    if (f->ctl.selected[i]) indices.push_back(static_cast<int>(i) + 1);
  return true;
}

// ---- Spinners and track bars ---------------------------------------------------------

bool field_set_step(int field, double step) {
  Field* f = current_field(field, {Field_Kind::Spinner, Field_Kind::Real_Spinner, Field_Kind::Track_Bar});
  if (f == nullptr) return false;
  const bool whole = f->res.kind != Field_Kind::Real_Spinner;
  // Writing the test as !(step > 0) refuses NaN along with zero and negative steps. Whole-number
  // fields also refuse fractions and steps above 1e9; a real spinner takes 0.25, a track bar does
  // not.
  if (!(step > 0) || !std::isfinite(step) || (whole && (step != std::floor(step) || step > 1e9))) {
    set_error(Error_Bad_Argument, "field " + std::to_string(field) + ": step " + std::to_string(step) +
                                      (whole ? " is not a whole number of at least 1" : " is not positive"));
    return false;
  }
  f->ctl.step = step;
  return true;
}

// ---- Pictures -----------------------------------------------------------------------

bool field_load_picture(int field, std::string_view path) {
  Field* f = current_field(field, {Field_Kind::Picture});
  if (f == nullptr) return false;
  // The old picture is released before the file is read, so a file that fails to load leaves the
  // field empty.
  drop_picture(*f);
  // The new picture comes from a file, so the field no longer counts as showing a bitmap resource.
  f->ctl.image = 0;
  std::string why;
  const int h = bitmap_from_image_file(std::string(path), why);
  if (h == 0) {
    set_error(Error_File, "picture field " + std::to_string(field) + ": " + why);
    return false;
  }
  f->ctl.picture = h;
  return true;
}

// Buttons and radios are allowed besides pictures. Resource 0 removes the image and succeeds.
bool field_put_image(int field, int bitmap_resource) {
  Field* f = current_field(field, {Field_Kind::Button, Field_Kind::Radio, Field_Kind::Picture});
  return f != nullptr && put_image(*f, bitmap_resource, kit().current_dialog);
}

// Gives the number of the bitmap resource, which is 0 for a picture loaded from a file or drawn by
// the program; field_picture gives the bitmap handle instead.
int field_image(int field) {
  const Field* f = current_field(field, {});
  return f == nullptr ? 0 : f->ctl.image;
}

int field_picture(int field) {
  const Field* f = current_field(field, {Field_Kind::Picture});
  return f == nullptr ? 0 : f->ctl.picture;
}

// Makes the field's bitmap on first use, so a program can draw into an empty picture field. An
// existing picture is kept and drawn over.
bool field_select_drawing(int field) {
  Field* f = current_field(field, {Field_Kind::Picture});
  if (f == nullptr) return false;
  if (f->ctl.picture == 0) {
    // The bitmap takes the field's size where the resource gives one, else 100 in that direction,
    // and is capped at the largest side a bitmap may have.
    const int w = f->res.has_place && f->res.width > 0 ? f->res.width : 100;
    const int h = f->res.has_place && f->res.height > 0 ? f->res.height : 100;
    f->ctl.picture = create_bitmap(std::min(w, Max_Pixel_Size), std::min(h, Max_Pixel_Size));
    if (f->ctl.picture == 0) return false;
  }
  return select_bitmap(f->ctl.picture);
}

// ---- Look ---------------------------------------------------------------------------

bool field_set_colours(int field, int text_colour, int back_colour) {
  Field* f = current_field(field, {});
  if (f == nullptr) return false;
  // Both colours are tested before either is stored, so a refused call changes neither.
  if (!colour_ok(text_colour) || !colour_ok(back_colour)) {
    set_error(Error_Bad_Argument, "field " + std::to_string(field) + ": colours are -1 or 0 to 16777215");
    return false;
  }
  f->ctl.text_colour = text_colour;
  f->ctl.back_colour = back_colour;
  return true;
}

bool field_get_colours(int field, int& text_colour, int& back_colour) {
  const Field* f = current_field(field, {});
  if (f == nullptr) return false;
  text_colour = f->ctl.text_colour;
  back_colour = f->ctl.back_colour;
  return true;
}

bool field_get_font(int field, Field_Font& font) {
  const Field* f = current_field(field, {});
  if (f == nullptr) return false;
  // A field without a font of its own yields a default-constructed one and still succeeds.
  font = f->res.has_font ? f->res.font : Field_Font{};
  return true;
}

// What clearing means depends on the kind: marks are unset, lists lose their options as well as
// the selection, bars return to the bottom of their range, and trees are emptied.
bool field_clear(int field) {
  Field* f = current_field(field, {});
  if (f == nullptr) return false;
  Control_State& c = f->ctl;
  switch (f->res.kind) {
    case Field_Kind::Check:
    case Field_Kind::Radio: f->checked = false; break;
    case Field_Kind::List:
    case Field_Kind::Combo:
    case Field_Kind::List_Box:
      c.options.clear();
      c.selected.clear();
      c.option = 0;
      f->text.clear();
      break;
    case Field_Kind::Track_Bar:
    case Field_Kind::Progress: put_position(*f, f->has_range ? f->lo : 0); break;
    case Field_Kind::Tree: c.tree = Tree_Model{}; break;
    case Field_Kind::Grid:
      // Just the contents of the cells go; rows, columns and labels stay.
      for (auto& row : c.grid.cells)
        for (auto& cell : row) {
          cell.text.clear();
          cell.checked = false;
          cell.option = 0;
          cell.has_exact = false;
        }
      break;
    case Field_Kind::Picture:
      // Goes through drop_picture so that the bitmap is erased and drawing does not stay aimed at
      // it.
      drop_picture(*f);
      c.image = 0;
      break;
    // The pages belong to the dialog's structure rather than its contents, so clearing leaves
    // them.
    case Field_Kind::Tabs: break;
    default:
      f->text.clear();
      c.has_exact = false;
      break;
  }
  return true;
}

// ---- Content dialogs --------------------------------------------------------------------

bool window_put_dialog(int window, int pane, int dialog) {
  if (find_view(window, pane) == nullptr) return false;
  Dialog* d = find_dialog(dialog);
  if (d == nullptr) {
    set_error(Error_Bad_Dialog, "dialog " + std::to_string(dialog) + " is not loaded");
    return false;
  }
  // A tab page is displayed through its host, so it cannot also be the content of a window.
  if (d->ext.host != 0) {
    set_error(Error_Bad_Dialog, "dialog " + std::to_string(dialog) + " is a tab page of dialog " +
                                    std::to_string(d->ext.host));
    return false;
  }
  // A pane holds one dialog: the one that was there is detached and hidden, but stays loaded and
  // can be shown again.
  for (auto& [id, other] : kit().dialogs)
    if (other.ext.window == window && other.ext.pane == pane && id != dialog) {
      other.ext.window = -1;
      other.shown = false;
    }
  d->shown = true;
  // A content dialog does not block the others, and the exit button of an earlier showing is
  // forgotten.
  d->mode = Dialog_Mode::Modeless;
  d->exit_button = 0;
  d->ext.window = window;
  d->ext.pane = pane;
  add_transcript("dialog " + std::to_string(dialog) + " shown in window " + std::to_string(window) + " pane " +
                 std::to_string(pane) + " " + quote(d->caption));
  return true;
}

// A dialog attached to the pane but not on the screen does not count; 0 means none.
int window_dialog(int window, int pane) {
  for (const auto& [id, d] : kit().dialogs)
    if (d.ext.window == window && d.ext.pane == pane && dialog_on_screen(d)) return id;
  return 0;
}

// ---- Pages, reach and focus ----------------------------------------------------------------

namespace detail {

// Loads the page dialogs of each tab field and then, by recursion, the pages of those pages. A
// page is tied to its host dialog and tab field before it enters the table, since reach and
// release depend on these links.
void load_pages(const Dialog_Resource& r) {
  for (const auto& f : r.fields)
    for (const auto& p : f.pages) {
      const Dialog_Resource* pr = kit().resources.find_dialog(p.dialog);
      if (pr == nullptr) continue;  // the reader refuses such resources
      // An earlier copy may own bitmaps and pages of its own, which would be left behind if it
      // were just overwritten.
      release_dialog(p.dialog);
      Dialog d = make_dialog(*pr);
      d.ext.host = r.id;
      d.ext.tab_field = f.id;
      kit().dialogs[p.dialog] = std::move(d);
      load_pages(*pr);
    }
}

// Frees what a dialog owns, its pictures and its page dialogs, but leaves the dialog itself in the
// table: the caller erases or replaces it. An id that is not loaded is ignored.
void release_dialog(int id) {
  Dialog* d = find_dialog(id);
  if (d == nullptr) return;
  std::vector<int> pages;
  for (Field& f : d->fields) {
    drop_picture(f);
    for (const auto& p : f.ctl.tabs.pages) pages.push_back(p.dialog);
  }
  for (const int p : pages) {
    Dialog* pd = find_dialog(p);
    // A page that has since been tied to another host is left alone.
    if (pd == nullptr || pd->ext.host != id) continue;
    release_dialog(p);
    kit().dialogs.erase(p);
  }
}

// Climbs from a page to the dialog that hosts it until one has no host. If page 30 sits in 20 and
// 20 in 10, the result is 10. The count bounds the climb should the links form a ring.
int top_dialog(int id) {
  for (int guard = 0; guard < 1000; ++guard) {
    const Dialog* d = find_dialog(id);
    if (d == nullptr || d->ext.host == 0) return id;
    id = d->ext.host;
  }
  return id;
}

// A dialog without a host is on the screen when it is shown and its window, if it has one, still
// exists. A page needs its host on the screen, its tab field visible and itself as the current
// page, and the host is tested in the same way, up to the top.
bool dialog_on_screen(const Dialog& d) {
  if (d.ext.host == 0) {
    if (d.ext.window >= 0 && find_window(d.ext.window) == nullptr) return false;
    return d.shown;
  }
  Dialog* host = find_dialog(d.ext.host);
  if (host == nullptr || !dialog_on_screen(*host)) return false;
  const Field* tab = host->find(d.ext.tab_field);
  if (tab == nullptr || tab->res.kind != Field_Kind::Tabs) return false;
  const auto& pages = tab->ctl.tabs.pages;
  // Pages are numbered from 0 here, unlike list options.
  const int cur = tab->ctl.tabs.current;
  return cur >= 0 && cur < static_cast<int>(pages.size()) && pages[cur].dialog == d.id &&
         tab->state != Field_State::Hidden;
}

Dialog* dialog_reachable(int id, std::string& why) {
  Dialog* d = find_dialog(id);
  if (d == nullptr || !dialog_on_screen(*d)) {
    why = "dialog " + std::to_string(id) + " is not shown";
    return nullptr;
  }
  const int top = top_dialog(id);
  // While modal dialogs are open, the user reaches just the newest one and its pages. Comparing
  // the top dialog rather than the id itself lets a page of a modal dialog through.
  if (!kit().modal_stack.empty() && kit().modal_stack.back() != top) {
    why = "dialog " + std::to_string(id) + " is behind modal dialog " + std::to_string(kit().modal_stack.back());
    return nullptr;
  }
  return d;
}

// An empty result means that the field can be used; otherwise it is the reason why not, ready to
// be shown.
std::string field_reachable(const Dialog& d, const Field& f) {
  const std::string name = "field " + std::to_string(f.res.id);
  switch (f.state) {
    case Field_State::Disabled: return name + " is disabled";
    case Field_State::Read_Only: return name + " is read-only";
    case Field_State::Hidden: return name + " is hidden";
    case Field_State::Enabled: break;
  }
  // A shortened dialog cuts off its lower fields: with a height of 100, a field at y = 100 is out
  // of reach and one at 99 is not. Fields without a place are not tested.
  if (f.res.has_place && d.ext.height > 0 && f.res.y >= d.ext.height)
    return name + " lies below the dialog's height " + std::to_string(d.ext.height);
  return {};
}

// Moves the focus, and tells the program when it leaves an earlier field or grid cell. The first
// focus in a dialog posts nothing, nor does focusing the same place again. The message must be
// built before the new focus is stored, because it carries the old one.
void user_focus(Dialog& d, int field, int column, int row) {
  Dialog_Extra& e = d.ext;
  const bool moved = e.focus_field != field || e.focus_column != column || e.focus_row != row;
  if (moved && e.focus_field != 0 && messages_on(Message_Kind::Field_Changed)) {
    Message m;
    m.kind = Message_Kind::Field_Changed;
    m.window = d.id;
    m.value1 = e.focus_field;
    // value1 is the field being left and value2 the one entered; the fields hold the cell left,
    // then the cell entered.
    m.value2 = field;
    m.fields = {e.focus_column, e.focus_row, column, row};
    post(m);
  }
  e.focus_field = field;
  e.focus_column = column;
  e.focus_row = row;
}

// Reports a change within one field, so both values name it and the cell appears twice. A tree
// change passes its node in the first slot instead, with the rest 0.
void user_changed(Dialog& d, int field, int column, int row, int node) {
  if (!messages_on(Message_Kind::Field_Changed)) return;
  Message m;
  m.kind = Message_Kind::Field_Changed;
  m.window = d.id;
  m.value1 = m.value2 = field;
  m.fields = node != 0 ? std::array<int, 4>{node, 0, 0, 0} : std::array<int, 4>{column, row, column, row};
  post(m);
}

// The rejected text and its place are attached after set_error, so that they go with the error
// just set.
void set_input_error(int dialog, int field, int column, int row, const std::string& text,
                     const std::string& message) {
  set_error(Error_Bad_Number, message);
  kit().error.input = Input_Error{dialog, field, column, row, text};
}

// ---- The user's side ------------------------------------------------------------------------

std::string user_select_radio(int dialog, int member) {
  std::string why;
  Dialog* d = nullptr;
  Field* f = user_control(dialog, member, {Field_Kind::Radio}, d, why);
  if (f == nullptr) return why;
  // The user's actions in this part keep one order: focus first, then the change, then its
  // message. The program thus hears of the field being left before it hears of the new value.
  user_focus(*d, member);
  for (Field* m : radio_group(*d, member)) m->checked = m->res.id == member;
  user_changed(*d, member);
  return {};
}

std::string user_choose_option(int dialog, int field, int index) {
  std::string why;
  Dialog* d = nullptr;
  Field* f = user_control(dialog, field, {Field_Kind::List, Field_Kind::Combo, Field_Kind::List_Box}, d, why);
  if (f == nullptr) return why;
  const int n = static_cast<int>(f->ctl.options.size());
  // A user can pick only an existing option, so 0, which the program may use to clear a list, is
  // refused here.
  if (index < 1 || index > n)
    return "field " + std::to_string(field) + " has no option " + std::to_string(index) + " (it has " +
           std::to_string(n) + ")";
  user_focus(*d, field);
  select_option(*f, index);
  user_changed(*d, field);
  return {};
}

std::string user_select_options(int dialog, int field, const std::vector<int>& indices) {
  std::string why;
  Dialog* d = nullptr;
  Field* f = user_control(dialog, field, {Field_Kind::List_Box}, d, why);
  if (f == nullptr) return why;
  if (!f->res.multiple && indices.size() > 1) return "list box " + std::to_string(field) + " takes one option";
  const int n = static_cast<int>(f->ctl.options.size());
  // The list is checked before the focus moves, so a refused action has no effect and posts no
  // message.
  for (const int i : indices)
    if (i < 1 || i > n)
      return "field " + std::to_string(field) + " has no option " + std::to_string(i) + " (it has " +
             std::to_string(n) + ")";
  user_focus(*d, field);
  f->ctl.selected.assign(f->ctl.options.size(), false);
  for (const int i : indices) f->ctl.selected[i - 1] = true;
  f->ctl.option = indices.empty() ? 0 : *std::min_element(indices.begin(), indices.end());
  sync_list_text(*f);
  user_changed(*d, field);
  return {};
}

// The combo box's option that the typed text names, 0 when none.
void sync_combo_option(Field& f) {
  // Keeps the option number in step with typed text. The comparison is exact, the first of equal
  // options wins, and the text itself is left as typed.
  if (f.res.kind != Field_Kind::Combo) return;
  f.ctl.option = 0;
  for (std::size_t i = 0; i < f.ctl.options.size(); ++i)
    if (f.ctl.options[i] == f.text) {
      f.ctl.option = static_cast<int>(i) + 1;
      break;
    }
}

// Selects the first option equal to the text, blanks and case included. The dialog must be loaded,
// since its entry is used for the error message without a test.
bool select_option_text(Field& f, std::string_view text, int dialog) {
  const auto& o = f.ctl.options;
  for (std::size_t i = 0; i < o.size(); ++i)
    if (o[i] == text) {
      select_option(f, static_cast<int>(i) + 1);
      return true;
    }
  set_error(Error_Bad_Argument, field_name(*find_dialog(dialog), f.res.id) + " has no option '" + std::string(text) + "'");
  return false;
}

std::string user_spin(int dialog, int field, int clicks) {
  std::string why;
  Dialog* d = nullptr;
  Field* f = user_control(dialog, field, {Field_Kind::Spinner, Field_Kind::Real_Spinner}, d, why);
  if (f == nullptr) return why;
  // A real spinner starts from its exact value if it has one, so that digits hidden by the format
  // are not lost; otherwise the shown text is read.
  double v = 0;
  if (f->res.kind == Field_Kind::Real_Spinner && f->ctl.has_exact) {
    v = f->ctl.exact;
  } else if (!read_real_text(f->text, v)) {
    v = f->has_range ? f->lo : 0;  // an empty spinner starts from the bottom of its range
  }
  user_focus(*d, field);
  // Clicks may be negative: from 10 with step 5, -2 clicks give 0. put_position then holds the
  // result within the range.
  put_position(*f, v + clicks * f->ctl.step);
  // put_position has just stored an exact value; dropping it makes the shown text the field's
  // value after a user's action.
  if (f->res.kind == Field_Kind::Real_Spinner) f->ctl.has_exact = false;
  user_changed(*d, field);
  return {};
}

std::string user_track(int dialog, int field, int position) {
  std::string why;
  Dialog* d = nullptr;
  Field* f = user_control(dialog, field, {Field_Kind::Track_Bar}, d, why);
  if (f == nullptr) return why;
  // A slider stops only at the steps of its range.
  const double lo = f->has_range ? f->lo : 0;
  double v = clamp_position(*f, position);
  // Steps are counted from the bottom of the range, not from 0: with lo = 10 and step 5, position
  // 23 becomes 10 + 3 * 5 = 25.
  v = lo + std::round((v - lo) / f->ctl.step) * f->ctl.step;
  user_focus(*d, field);
  // Rounding up can overshoot the range when its length is no multiple of the step: if hi were 24,
  // the 25 would come back to 24.
  put_position(*f, clamp_position(*f, v));
  user_changed(*d, field);
  return {};
}

std::string user_focus_field(int dialog, int field) {
  std::string why;
  Dialog* d = nullptr;
  // Any field the user can reach takes the focus; a read-only one too.
  d = dialog_reachable(dialog, why);
  if (d == nullptr) return why;
  Field* f = d->find(field);
  if (f == nullptr) return "dialog " + std::to_string(dialog) + " has no field " + std::to_string(field);
  why = field_reachable(*d, *f);
  // A read-only field cannot be changed but can be focused, so this repeats user_control's checks
  // by hand with that one exception.
  if (!why.empty() && f->state != Field_State::Read_Only) return why;
  user_focus(*d, field);
  return {};
}

std::string user_enter(int dialog) {
  std::string why;
  Dialog* d = dialog_reachable(dialog, why);
  if (d == nullptr) return why;
  const int keep = kit().current_dialog;
  // The search for the default button works on the current dialog, so this dialog is made current
  // for that call. The program's own selection is restored before the press is carried out or an
  // error is returned.
  kit().current_dialog = dialog;
  const int button = dialog_default_button();
  kit().current_dialog = keep;
  if (button == 0) return "dialog " + std::to_string(dialog) + " has no default push button";
  return user_press(dialog, button);
}

}  // namespace detail

}  // namespace guikit
