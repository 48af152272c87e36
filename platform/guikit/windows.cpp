// Windows, panes, menus, text editors and the message queue.
#include "platform/guikit/windows.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/guikit/kit_state.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/stop.h"

namespace qv::guikit {

using namespace detail;

namespace {

// Items and numbered popups; separators and unnumbered popups have no command.
Menu_Item* find_item(int command, int window = Main_Window) {
  // The pointer returned aims into the window's own menu list, so it must not be kept across a
  // call that refills that list. A missing window and a missing command are both reported as
  // Error_Bad_Menu.
  Window* w = find_window(window);
  if (w != nullptr && command != 0)
    for (auto& it : w->menu)
      if (it.res.command == command) return &it;
  set_error(Error_Bad_Menu, "no menu command " + std::to_string(command) +
                                (window == Main_Window ? std::string() : " in window " + std::to_string(window)));
  return nullptr;
}

// Zero passes on purpose: the callers replace it with a share of the screen afterwards.
// `max_pixel_size` itself is still allowed.
bool size_ok(int width, int height) {
  if (width < 0 || height < 0 || width > max_pixel_size || height > max_pixel_size) {
    set_error(Error_Bad_Argument, "window size " + std::to_string(width) + "x" + std::to_string(height));
    return false;
  }
  return true;
}

// Works on a window that the caller has not yet stored in the kit. The resize comes before the
// transcript line because that line prints the size the window ended up with.
void open_window(Window& w, int handle, std::string_view title, int width, int height) {
  w.handle = handle;
  w.title = std::string(title);
  resize_window(w, width, height);
  add_transcript("window " + std::to_string(handle) + " opened " + quote(w.title) + " " +
                 std::to_string(w.width) + "x" + std::to_string(w.height));
}

View* current_view() { return find_view(kit().current_window, kit().current_pane); }

// Null means either that the current pane could not be found or that it has no open editor, so
// callers just return their failure value.
Editor* current_editor() {
  View* v = current_view();
  if (v == nullptr) return nullptr;
  if (!v->editor.open) {
    set_error(Error_Bad_Window, "no text editor in window " + std::to_string(kit().current_window));
    return nullptr;
  }
  return &v->editor;
}

}  // namespace

bool open_main_window(std::string_view title, int width, int height, int menu) {
  if (!size_ok(width, height)) return false;
  const Menu_Resource* m = nullptr;
  // The menu is looked up before anything is changed, so an unknown number leaves a main window
  // that is already open untouched.
  if (menu != 0) {
    m = kit().resources.find_menu(menu);
    if (m == nullptr) {
      set_error(Error_Bad_Menu, "no menu resource " + std::to_string(menu));
      return false;
    }
  }
  // Each dimension defaults by itself: width 0 with height 300 on a screen 1200 wide gives 800 x
  // 300.
  if (width == 0) width = kit().screen_w * 2 / 3;
  if (height == 0) height = kit().screen_h * 2 / 3;
  Window w;
  open_window(w, Main_Window, title, width, height);
  w.menu_id = menu;
  // The checked and enabled flags start from the resource and then belong to this window; later
  // menu calls change them here and leave the resource as it was.
  if (m != nullptr)
    for (const auto& it : m->items) w.menu.push_back({it, it.checked, it.enabled});
  // Opening again replaces the window stored under this handle; there is no refusal for a second
  // open.
  kit().windows[Main_Window] = std::move(w);
  kit().current_window = Main_Window;
  kit().current_pane = 0;
  // The selection reads as bitmap or not, handle, pane, so this draws on pane 0 of the main window
  // and drops any bitmap selected before.
  kit().drawing = {false, Main_Window, 0};
  return true;
}

bool close_main_window() {
  if (find_window(Main_Window) == nullptr) {
    set_error(Error_Bad_Window, "the main window is not open");
    return false;
  }
  kit().windows.erase(Main_Window);
  add_transcript("window 0 closed");
  return true;
}

bool split_main_window(Split split, double fraction) {
  Window* w = find_window(Main_Window);
  if (w == nullptr) return refuse(Error_Bad_Window, "the main window is not open");
  if (!split_views(*w, split, fraction)) return false;
  // Once the split has succeeded, pane 1 becomes both the current pane and the drawing target; a
  // refused split leaves the selection alone.
  kit().current_pane = 1;
  kit().drawing = {false, Main_Window, 1};
  return true;
}

int open_child_window(std::string_view title, int width, int height) {
  if (!size_ok(width, height)) return -1;
  if (width == 0) width = kit().screen_w / 2;
  if (height == 0) height = kit().screen_h / 2;
  int h = kit().next_child;
  // Never a dialog's number, so that one number never means two things.
  while (kit().resources.find_dialog(h) != nullptr) ++h;
  // The counter moves past the number taken and closing does not move it back. With next_child at
  // 5 and dialogs 5 and 6 defined, this window gets 7 and the next search starts at 8.
  kit().next_child = h + 1;
  Window w;
  open_window(w, h, title, width, height);
  kit().windows[h] = std::move(w);
  return h;
}

// The main window is refused here, since its menu is given when it is opened. The resource is
// resolved before the old items are cleared, so a bad number keeps the present menu.
bool set_window_menu(int handle, int menu) {
  Window* w = find_window(handle);
  if (handle == Main_Window || w == nullptr) {
    set_error(Error_Bad_Window, "no child window " + std::to_string(handle));
    return false;
  }
  const Menu_Resource* m = nullptr;
  if (menu != 0) {
    m = kit().resources.find_menu(menu);
    if (m == nullptr) {
      set_error(Error_Bad_Menu, "no menu resource " + std::to_string(menu));
      return false;
    }
  }
  w->menu_id = menu;
  w->menu.clear();
  if (m != nullptr)
    for (const auto& it : m->items) w->menu.push_back({it, it.checked, it.enabled});
  return true;
}

int open_child_window(std::string_view title, int width, int height, int menu, bool status_bar) {
  // Checked before the window is opened, so a bad menu number leaves no half-made window behind.
  // It is also why the result of set_window_menu below can be ignored.
  if (menu != 0 && kit().resources.find_menu(menu) == nullptr) {
    set_error(Error_Bad_Menu, "no menu resource " + std::to_string(menu));
    return -1;
  }
  const int h = open_child_window(title, width, height);
  if (h < 0) return h;
  set_window_menu(h, menu);
  if (status_bar) {
    Window& w = kit().windows[h];
    w.ext.status.present = true;
    w.ext.status.parts.resize(1);
    w.ext.status.parts[0].width = -1;  // the whole width
  }
  return h;
}

bool close_child_window(int handle) {
  if (handle == Main_Window || find_window(handle) == nullptr) {
    set_error(Error_Bad_Window, "no child window " + std::to_string(handle));
    return false;
  }
  kit().windows.erase(handle);
  // The current window and the drawing target are mended separately because they can differ: with
  // a bitmap selected, the current window falls back to the main one while drawing stays on the
  // bitmap.
  if (kit().current_window == handle) {
    kit().current_window = Main_Window;
    kit().current_pane = 0;
  }
  if (!kit().drawing.bitmap && kit().drawing.handle == handle) kit().drawing = {false, Main_Window, 0};
  add_transcript("window " + std::to_string(handle) + " closed");
  return true;
}

// Selecting a window also takes the drawing target away from a bitmap. An unknown pane changes
// neither selection.
bool select_window(int handle, int pane) {
  if (find_view(handle, pane) == nullptr) return false;
  kit().current_window = handle;
  kit().current_pane = pane;
  kit().drawing = {false, handle, pane};
  return true;
}

int current_window() { return kit().current_window; }
int current_pane() { return kit().current_pane; }
bool window_exists(int handle) { return find_window(handle) != nullptr; }

std::string window_title(int handle) {
  const Window* w = find_window(handle);
  return w == nullptr ? std::string() : w->title;
}

// On failure `width` and `height` keep the values the caller had in them.
bool window_client_size(int handle, int pane, int& width, int& height) {
  View* v = find_view(handle, pane);
  if (v == nullptr) return false;
  width = v->target.width;
  height = v->target.height;
  return true;
}

bool set_menu_check(int command, bool checked) {
  Menu_Item* it = find_item(command);
  if (it == nullptr) return false;
  it->checked = checked;
  return true;
}

// False can mean unchecked or unknown; for an unknown command find_item also sets the error state.
bool menu_checked(int command) {
  const Menu_Item* it = find_item(command);
  return it != nullptr && it->checked;
}

bool set_menu_enabled(int command, bool enabled) {
  Menu_Item* it = find_item(command);
  if (it == nullptr) return false;
  it->enabled = enabled;
  return true;
}

bool menu_enabled(int command) {
  const Menu_Item* it = find_item(command);
  return it != nullptr && it->enabled;
}

bool set_window_menu_check(int window, int command, bool checked) {
  Menu_Item* it = find_item(command, window);
  if (it == nullptr) return false;
  it->checked = checked;
  return true;
}

bool window_menu_checked(int window, int command) {
  const Menu_Item* it = find_item(command, window);
  return it != nullptr && it->checked;
}

std::string menu_help(int command) {
  const Menu_Item* it = find_item(command);
  return it == nullptr ? std::string() : it->res.help;
}

// The editor is built aside and moved into the pane only after the file has been read, so an
// unreadable file leaves the pane's previous editor and text in place.
bool editor_open(std::string_view file, Editor_Mode mode) {
  View* v = current_view();
  if (v == nullptr) return false;
  Editor e;
  e.open = true;
  e.editable = mode == Editor_Mode::Editable;
  // Only Listing wraps; both it and Read_Only leave `editable` false.
  e.wrapped = mode == Editor_Mode::Listing;
  e.file = std::string(file);
  if (!file.empty()) {
    // Binary mode keeps the bytes as they are in the file, line ends included, so editor positions
    // count bytes of the file.
    std::ifstream f(e.file, std::ios::binary);
    if (!f) {
      set_error(Error_File, "cannot read '" + e.file + "'");
      return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    e.text = s.str();
  }
  v->editor = std::move(e);
  return true;
}

// The `editable` flag is not consulted: the program can add text to read-only and listing editors
// as well.
bool editor_append(std::string_view text) {
  Editor* e = current_editor();
  if (e == nullptr) return false;
  e->text.append(text);
  kit().screen.refresh();
  return true;
}

// Zero stands for an empty text and also for no open editor.
long editor_end() {
  Editor* e = current_editor();
  return e == nullptr ? 0 : static_cast<long>(e->text.size());
}

bool editor_put_text(long position, std::string_view text) {
  Editor* e = current_editor();
  if (e == nullptr) return false;
  const long n = static_cast<long>(e->text.size());
  // With the text "abc" the valid positions are 1 to 4: putting "X" at 2 gives "aXbc", and at 4
  // gives "abcX".
  if (position < 1 || position > n + 1) {
    set_error(Error_Bad_Argument, "editor position " + std::to_string(position) + " outside 1.." +
                                      std::to_string(n + 1));
    return false;
  }
  if (position == n + 1)
    e->text.append(text);
  else
    e->text.insert(static_cast<std::size_t>(position - 1), text);
  kit().screen.refresh();
  return true;
}

bool editor_save(std::string_view path) {
  Editor* e = current_editor();
  if (e == nullptr) return false;
  // An empty path means the file the editor was opened on. Saving under another path does not
  // change that remembered name.
  const std::string p(path.empty() ? std::string_view(e->file) : path);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << e->text;
  // Closing before the test flushes the buffer, so a write that fails only at that moment, as on a
  // full disk, is still reported.
  f.close();
  if (p.empty() || !f) {
    set_error(Error_File, "cannot write '" + p + "'");
    return false;
  }
  return true;
}

bool editor_text(int handle, int pane, std::string& text) {
  View* v = find_view(handle, pane);
  if (v == nullptr) return false;
  if (!v->editor.open) {
    set_error(Error_Bad_Window, "no text editor in window " + std::to_string(handle));
    return false;
  }
  text = v->editor.text;
  return true;
}

bool editor_is_open(int handle, int pane) {
  View* v = find_view(handle, pane, false);
  return v != nullptr && v->editor.open;
}

bool editor_editable(int handle, int pane) {
  View* v = find_view(handle, pane, false);
  return v != nullptr && v->editor.open && v->editor.editable;
}

// ---- Messages -------------------------------------------------------------

Message next_message() {
  Kit& k = kit();
  // The wait happens only on an empty queue, and the queue is tested again afterwards because the
  // wait may return without having brought a message.
  if (k.queue.empty()) k.session.wait();
  if (!k.queue.empty()) {
    const Message m = k.queue.front();
    k.queue.pop_front();
    return m;
  }
  // Nothing more will come: ask the program to close, and stop it should it
  // keep waiting.
  if (++k.polls_after_end > 100) {
    // The first 100 calls that find nothing get the close request below; the 101st ends the
    // session and stops the program, so a loop that ignores close requests cannot run for ever.
    k.session.abort();
    runtime::Program_Stop(3, "the program went on waiting 100 times after its last message");
  }
  Message m;
  m.kind = Message_Kind::Close_Request;
  m.window = Main_Window;
  return m;
}

// Unlike next_message this does not wait: an empty queue gives a default Message and does not
// count towards the limit on waiting. A message found is removed, not just looked at.
Message peek_message() {
  Kit& k = kit();
  if (k.queue.empty()) return Message{};
  const Message m = k.queue.front();
  k.queue.pop_front();
  return m;
}

// The message goes to the front and is the next one read. Of two put back in a row, the second
// comes out first.
void put_back_message(const Message& m) { kit().queue.push_front(m); }

void enable_messages(Message_Kind kind, bool on) {
  if (kind == Message_Kind::Mouse_Up) kit().mouse_up_on = on;
  // A release that user_mouse kept while these messages were off is delivered now. It is posted
  // before the reset, which destroys it, and the reset keeps it from being sent twice.
  if (kind == Message_Kind::Mouse_Up && on && kit().held_release) {
    post(*kit().held_release);
    kit().held_release.reset();
  }
  // Kinds without a switch in this function are ignored without an error.
  if (kind == Message_Kind::Mouse_Move) kit().mouse_move_on = on;
  if (kind == Message_Kind::Mouse_Down) kit().ext.mouse_down_on = on;
  if (kind == Message_Kind::Field_Changed) kit().ext.field_changed_on = on;
  if (kind == Message_Kind::Tab_Changed) kit().ext.tab_changed_on = on;
  if (kind == Message_Kind::Timer) kit().ext.timer_on = on;
}

// ---- User actions on windows ---------------------------------------------

namespace detail {

// Like the other user actions here, this returns an empty string on success and otherwise the
// reason for refusing, which is text for the caller and not the kit's error state.
std::string user_command(int window, int command) {
  Window* w = find_window(window);
  if (w == nullptr) return "no window " + std::to_string(window);
  if (!kit().modal_stack.empty()) return "the menu is behind modal dialog " + std::to_string(kit().modal_stack.back());
  // An item can be picked only when it and every popup it lies in are enabled.
  std::vector<const Menu_Item*> path;
  for (const auto& it : w->menu) {
    // `path` holds the open popups above the item. Cutting it to the item's depth drops branches
    // already left: for File (0), Recent (1), A (2), Edit (0), the path at A is File, Recent, A
    // and at Edit just Edit. Depth may rise by at most one from an item to the next, since a
    // larger jump would fill the gap with null pointers.
    path.resize(static_cast<std::size_t>(std::max(0, it.res.depth)));
    path.push_back(&it);
    // Popups and separators are never picked, even if their number matches. The first real item
    // with the number decides, greyed or not.
    if (it.res.popup || it.res.separator || it.res.command != command) continue;
    for (const Menu_Item* p : path)
      if (!p->enabled) return "menu command " + std::to_string(command) + " is greyed";
    Message m;
    m.kind = Message_Kind::Menu_Select;
    m.window = window;
    m.value1 = command;
    post(m);
    return {};
  }
  return "window " + std::to_string(window) + " has no menu command " + std::to_string(command);
}

std::string user_key(std::string_view keys) {
  const Accelerator_Resource* a = kit().resources.find_accelerator(keys);
  if (a == nullptr) return "no accelerator \"" + std::string(keys) + "\"";
  if (find_window(Main_Window) == nullptr) return "no main window for accelerator \"" + a->keys + "\"";
  // The key goes through the same route as a menu pick, so modal dialogs and greyed popups block
  // it too. The transcript line is written only once the command has been sent.
  const std::string why = user_command(Main_Window, a->command);
  if (!why.empty()) return "accelerator \"" + a->keys + "\": " + why;
  add_transcript("accelerator " + a->keys + " sends command " + std::to_string(a->command));
  return {};
}

// Checks the target, converts the position into both pixel and graphics units, updates the button
// state, and only then decides whether the program gets the message. A message the program has
// switched off still counts as success.
std::string user_mouse(Message_Kind kind, int window, int pane, int button, double x, double y,
                       bool pixels, int keys) {
  Window* w = find_window(window);
  if (w == nullptr) return "no window " + std::to_string(window);
  if (!kit().modal_stack.empty()) return "window " + std::to_string(window) + " is behind modal dialog " + std::to_string(kit().modal_stack.back());
  View* v = find_view(window, pane, false);
  if (v == nullptr) return "window " + std::to_string(window) + " has no pane " + std::to_string(pane);
  if (!std::isfinite(x) || !std::isfinite(y)) return "pointer position is not finite";
  Message m;
  m.kind = kind;
  m.window = window;
  m.pane = pane;
  m.value1 = kind == Message_Kind::Mouse_Move ? 0 : button;
  // The buttons held, as the key-and-button state counts them: 4 left, 8 middle, 16 right.
  const int bit = button >= 1 && button <= 3 ? 2 << button : 0;
  // Conversions use the drawing state with this pane's size.
  const Selection keep = kit().drawing;
  // The conversions can alter the error state, which belongs to the program, so it is put back
  // together with the drawing selection. A return added between the swap and the restore would
  // leave both changed.
  const Kit_Error_State err = kit().error;
  kit().drawing = {false, window, pane};
  double px = x, py = y, gx = x, gy = y;
  // Only one pair is computed; the other already holds the position as it was given.
  bool ok = pixels ? pixels_to_graphics(x, y, gx, gy) : graphics_to_pixels(x, y, px, py);
  kit().drawing = keep;
  kit().error = err;
  if (!ok) return "the pane's graphics units are degenerate";
  // The bound also keeps the conversions to int below within range.
  if (std::abs(px) > 1e6 || std::abs(py) > 1e6) return "pointer far outside the pane";
  m.gx = gx;
  m.gy = gy;
  // Floor, not truncation, keeps positions just outside the pane outside: -0.5 becomes pixel -1
  // and not 0.
  m.px = static_cast<int>(std::floor(px));
  m.py = static_cast<int>(std::floor(py));
  // The held buttons are tracked before any message is suppressed, so moves report them correctly
  // even with press messages off. With the left button down and keys = 1, a move carries 1 | 4 =
  // 5.
  if (kind == Message_Kind::Mouse_Down) kit().ext.buttons_down |= bit;
  if (kind == Message_Kind::Mouse_Up) kit().ext.buttons_down &= ~bit;
  if (kind == Message_Kind::Mouse_Move) m.value2 = (keys & 3) | kit().ext.buttons_down;
  // A new press makes a release kept from an earlier click stale.
  if (kind == Message_Kind::Mouse_Down) kit().held_release.reset();
  if (kind == Message_Kind::Mouse_Down && !kit().ext.mouse_down_on) return {};
  if (kind == Message_Kind::Mouse_Up && !kit().mouse_up_on) {
    // With release messages off, the release is kept only while a press of the same button in the
    // same window is still unread in the queue. A program that turns releases on when it handles
    // that press then still receives the matching release.
    const auto& q = kit().queue;
    if (std::any_of(q.begin(), q.end(), [&](const Message& p) {
          return p.kind == Message_Kind::Mouse_Down && p.window == window && p.value1 == button;
        }))
      kit().held_release = m;
    return {};
  }
  if (kind == Message_Kind::Mouse_Move && !kit().mouse_move_on) return {};
  post(m);
  return {};
}

std::string user_resize(int window, int width, int height) {
  Window* w = find_window(window);
  if (w == nullptr) return "no window " + std::to_string(window);
  // Zero is refused here, as it has no default meaning for a user's resize. A modal dialog does
  // not block resizing, unlike the mouse and close actions.
  if (width < 1 || height < 1 || width > max_pixel_size || height > max_pixel_size) return "bad window size";
  resize_window(*w, width, height);
  Message m;
  m.kind = Message_Kind::Resize;
  m.window = window;
  // The size is read back from the window after the resize, so the message carries what the window
  // now has.
  m.value1 = w->width;
  m.value2 = w->height;
  post(m);
  m.kind = Message_Kind::Expose;
  // The same message object is reused for the expose, so the size must be cleared from it. Resize
  // is posted first, letting the program learn the new size before it is asked to redraw.
  m.value1 = m.value2 = 0;
  post(m);
  return {};
}

std::string user_close(int window) {
  if (find_window(window) == nullptr) return "no window " + std::to_string(window);
  if (!kit().modal_stack.empty()) return "window " + std::to_string(window) + " is behind modal dialog " + std::to_string(kit().modal_stack.back());
  Message m;
  m.kind = Message_Kind::Close_Request;
  m.window = window;
  // Only a request is queued; the window stays open until the program closes it.
  post(m);
  return {};
}

}  // namespace detail

}  // namespace guikit
