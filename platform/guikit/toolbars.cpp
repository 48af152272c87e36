// Toolbars: loading, the state each button shares with its menu item, and
// the user's presses.
#include "platform/guikit/toolbars.h"

#include "platform/guikit/windows.h"

#include "platform/guikit/controls_internal.h"

namespace qv::guikit {

using namespace detail;

namespace {

// Finds the first item of the window's menu with this command and points into the menu itself, so
// that callers change the item in place. Command 0 never matches, which keeps buttons without a
// command from sharing state with an item.
Menu_Item* menu_item_of(int command, int window = Main_Window) {
  Window* w = find_window(window);
  if (w == nullptr || command == 0) return nullptr;
  for (auto& it : w->menu)
    if (it.res.command == command) return &it;
  return nullptr;
}

// Turns a public place number into an index of the window's toolbar slots: 1 gives 0, 4 gives 1,
// and anything else gives -1, which callers must test before indexing.
int place_index(int place) { return place == Toolbar_Main ? 0 : place == Toolbar_Second ? 1 : -1; }

// Every button of the loaded toolbars that sends the command.
std::vector<Toolbar_Button*> buttons_of(int command, int window = Main_Window) {
  // The pointers lead into the toolbars' own button lists, so they must not be kept across a
  // toolbar load. One command may have several buttons, at either place.
  std::vector<Toolbar_Button*> out;
  Window* w = find_window(window);
  if (w == nullptr || command == 0) return out;
  for (auto& t : w->ext.toolbars)
    for (auto& b : t.buttons)
      if (b.res.command == command) out.push_back(&b);
  return out;
}

// Looks at the main window only and sets the error state when neither a button nor a menu item has
// the command. After a true result without a menu item there is at least one button, which the
// getters below rely on when they call front().
bool known(int command) {
  if (!buttons_of(command).empty() || menu_item_of(command) != nullptr) return true;
  set_error(Error_Bad_Menu, "no toolbar button or menu command " + std::to_string(command));
  return false;
}

}  // namespace

bool toolbar_load(int toolbar, int place) { return window_toolbar_load(Main_Window, toolbar, place); }

bool window_toolbar_load(int window, int toolbar, int place) {
  Window* w = find_window(window);
  if (w == nullptr) {
    set_error(Error_Bad_Window, window == Main_Window ? std::string("the main window is not open")
                                                      : "no window " + std::to_string(window));
    return false;
  }
  // The transcript names a child window's toolbars by their window.
  const std::string where = window == Main_Window ? std::string() : " of window " + std::to_string(window);
  const int p = place_index(place);
  if (p < 0) {
    set_error(Error_Bad_Argument, "toolbar place " + std::to_string(place) + " (the places are 1 and 4)");
    return false;
  }
  // The slot is replaced only once the resource has been found, so an unknown toolbar number
  // leaves the current toolbar in place.
  Toolbar_Model& model = w->ext.toolbars[p];
  if (toolbar == 0) {
    if (model.id != 0)
      add_transcript("toolbar " + std::to_string(model.id) + " removed from place " + std::to_string(place) + where);
    model = Toolbar_Model{};
    return true;
  }
  const Toolbar_Resource* r = kit().resources.find_toolbar(toolbar);
  if (r == nullptr) {
    set_error(Error_Bad_Menu, "no toolbar resource " + std::to_string(toolbar));
    return false;
  }
  Toolbar_Model t;
  t.id = toolbar;
  // Counts only buttons with a command, since the others take no picture from the bitmap: commands
  // 10, 0, 11 give the two real buttons slices 1 and 2.
  int slice = 0;
  for (const auto& br : r->buttons) {
    Toolbar_Button b;
    b.res = br;
    b.checked = br.checked;
    b.enabled = br.enabled;
    if (br.command != 0) b.image = ++slice;
    // An existing menu item overrides the state given in the resource, so that a toolbar loaded
    // late starts in step with the menu.
    if (const Menu_Item* m = menu_item_of(br.command, window)) {
      b.checked = m->checked;
      b.enabled = m->enabled;
    }
    if (b.res.tooltip.empty())
      if (const String_Resource* s = kit().resources.find_string(br.command)) b.res.tooltip = s->text;
    t.buttons.push_back(std::move(b));
  }
  // A toolbar that names no bitmap has nothing to check and counts as complete.
  bool images = r->bitmap == 0;
  if (r->bitmap != 0) {
    std::string why;
    const Bitmap_Resource* b = kit().resources.find_bitmap(r->bitmap);
    // The bitmap is decoded here only to measure it. It must hold all slices side by side: 3
    // slices of 16x15 need at least 48x15 pixels.
    const int h = b == nullptr ? 0 : bitmap_from_image_data(b->data, b->file, why);
    if (h != 0) {
      const Target& img = kit().bitmaps[h].target;
      images = img.width >= slice * r->button_width && img.height >= r->button_height;
      if (!images)
        why = "its " + std::to_string(img.width) + "x" + std::to_string(img.height) + " pixels hold no " +
              std::to_string(slice) + " buttons of " + std::to_string(r->button_width) + "x" +
              std::to_string(r->button_height);
      // Erased only after the message is built, because img refers to this entry.
      kit().bitmaps.erase(h);
    } else if (b == nullptr) {
      why = "no bitmap resource " + std::to_string(r->bitmap);
    }
    if (!images) {
      // The toolbar is still installed, with its buttons' slices set to 0, yet the call returns
      // false with the error set. A false result therefore does not always mean that the place is
      // unchanged.
      for (auto& btn : t.buttons) btn.image = 0;
      model = std::move(t);
      add_transcript("toolbar " + std::to_string(toolbar) + " at place " + std::to_string(place) + where +
                     " without images");
      set_error(Error_Bad_Bitmap, "toolbar " + std::to_string(toolbar) + ": bitmap " + std::to_string(r->bitmap) +
                                      ": " + why);
      return false;
    }
  }
  model = std::move(t);
  add_transcript("toolbar " + std::to_string(toolbar) + " at place " + std::to_string(place) + where);
  return true;
}

int window_toolbar(int window) {
  const Window* w = find_window(window);
  return w == nullptr ? 0 : w->ext.toolbars[0].id;
}

// For a child window only the buttons change. A menu item of the same command keeps its own state,
// and user_toolbar goes by the item when there is one.
bool window_toolbar_set_enabled(int window, int command, bool enabled) {
  if (window == Main_Window) return toolbar_set_enabled(command, enabled);
  const auto b = buttons_of(command, window);
  if (b.empty()) {
    set_error(Error_Bad_Menu, "window " + std::to_string(window) + " has no toolbar button " + std::to_string(command));
    return false;
  }
  for (Toolbar_Button* x : b) x->enabled = enabled;
  return true;
}

bool window_toolbar_enabled(int window, int command) {
  if (window == Main_Window) return toolbar_enabled(command);
  const auto b = buttons_of(command, window);
  // A command without a button reads as disabled and sets no error here, unlike the main window's
  // path above.
  return !b.empty() && b.front()->enabled;
}

std::string window_toolbar_tooltip(int window, int command) {
  const auto b = buttons_of(command, window);
  return b.empty() ? std::string() : b.front()->res.tooltip;
}

int toolbar_at(int place) {
  const Window* w = find_window(Main_Window);
  const int p = place_index(place);
  // Gives 0 for an unknown place or a main window that is not open, as well as for an empty place.
  return w == nullptr || p < 0 ? 0 : w->ext.toolbars[p].id;
}

bool toolbar_has(int command) { return !buttons_of(command).empty(); }

bool toolbar_set_check(int command, bool checked) {
  if (!known(command)) return false;
  // Buttons and menu item are written together, because toolbar_checked reads the item first and
  // falls back to a button only without one.
  for (Toolbar_Button* b : buttons_of(command)) b->checked = checked;
  if (Menu_Item* m = menu_item_of(command)) m->checked = checked;
  return true;
}

bool toolbar_checked(int command) {
  if (!known(command)) return false;
  if (const Menu_Item* m = menu_item_of(command)) return m->checked;
  return buttons_of(command).front()->checked;
}

bool window_toolbar_set_check(int window, int command, bool checked) {
  const auto buttons = buttons_of(command, window);
  if (buttons.empty()) {
    set_error(Error_Bad_Menu, "no toolbar button " + std::to_string(command) + " in window " + std::to_string(window));
    return false;
  }
  for (Toolbar_Button* b : buttons) b->checked = checked;
  // The menu is touched only when its mark differs. The result of the call is not used, since a
  // button need not have a menu item.
  if (window_menu_checked(window, command) != checked) set_window_menu_check(window, command, checked);
  // Runs last, so that an error left by the menu calls does not outlive a successful change.
  clear_error();
  return true;
}

bool window_toolbar_checked(int window, int command) {
  const auto buttons = buttons_of(command, window);
  return !buttons.empty() && buttons.front()->checked;
}

bool toolbar_set_enabled(int command, bool enabled) {
  if (!known(command)) return false;
  for (Toolbar_Button* b : buttons_of(command)) b->enabled = enabled;
  if (Menu_Item* m = menu_item_of(command)) m->enabled = enabled;
  return true;
}

bool toolbar_enabled(int command) {
  if (!known(command)) return false;
  if (const Menu_Item* m = menu_item_of(command)) return m->enabled;
  return buttons_of(command).front()->enabled;
}

std::string toolbar_tooltip(int command) {
  const auto b = buttons_of(command);
  return b.empty() ? std::string() : b.front()->res.tooltip;
}

int toolbar_image(int command) {
  const auto b = buttons_of(command);
  return b.empty() ? 0 : b.front()->image;
}

namespace detail {

// Plays a user's press and returns an empty text on success, otherwise the reason why the press is
// refused. All refusals come before the first change, so a refused press alters no state and sends
// no message.
std::string user_toolbar(int window, int command) {
  const Window* w = find_window(window);
  if (w == nullptr || (window != Main_Window && w->ext.toolbars[0].id == 0 && w->ext.toolbars[1].id == 0))
    return "window " + std::to_string(window) + " has no toolbar";
  // An open modal dialog blocks the toolbars of every window, and the reason names the one on top
  // of the stack.
  if (!kit().modal_stack.empty())
    return "the toolbar is behind modal dialog " + std::to_string(kit().modal_stack.back());
  const auto buttons = buttons_of(command, window);
  if (buttons.empty()) return "no toolbar button sends command " + std::to_string(command);
  Menu_Item* m = menu_item_of(command, window);
  // The menu item's state decides where there is one; otherwise the first button speaks for all
  // buttons of the command.
  const bool enabled = m != nullptr ? m->enabled : buttons.front()->enabled;
  if (!enabled) return "toolbar button " + std::to_string(command) + " is greyed";
  std::string note;
  if (buttons.front()->res.checkable) {
    // The new mark is worked out once and then given to every button and the item, which brings
    // them into step even if they differed: with the item checked, all end up unchecked.
    const bool on = !(m != nullptr ? m->checked : buttons.front()->checked);
    for (Toolbar_Button* b : buttons) b->checked = on;
    if (m != nullptr) m->checked = on;
    note = on ? " -> checked" : " -> unchecked";
  }
  add_transcript("toolbar button " + std::to_string(command) + (window == Main_Window ? "" : " of window " + std::to_string(window)) + " pressed" + note);
  // Posted after the flip, so whoever handles the message already reads the new check mark.
  Message msg;
  msg.kind = Message_Kind::Menu_Select;
  msg.window = window;
  msg.value1 = command;
  post(msg);
  return {};
}

}  // namespace detail

}  // namespace guikit
