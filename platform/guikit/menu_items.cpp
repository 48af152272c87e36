// Menu items of the main window at run time.
#include "platform/guikit/menu_items.h"

#include "platform/guikit/controls_internal.h"

namespace qv::guikit {

using namespace detail;

namespace {

// Command 0 never matches, so an item carrying 0 cannot be addressed. The first match wins, and -1
// means none.
int item_index(const Window& w, int command) {
  if (command == 0) return -1;
  for (std::size_t i = 0; i < w.menu.size(); ++i)
    if (w.menu[i].res.command == command) return static_cast<int>(i);
  return -1;
}

// For the calls that change the menu: a closed main window sets an error here, while menu_caption
// and menu_has stay silent.
Window* menu_window() {
  Window* w = find_window(Main_Window);
  if (w == nullptr) set_error(Error_Bad_Window, "the main window is not open");
  return w;
}

}  // namespace

bool set_menu_caption(int command, std::string_view caption) {
  Window* w = menu_window();
  if (w == nullptr) return false;
  const int i = item_index(*w, command);
  if (i < 0) {
    set_error(Error_Bad_Menu, "no menu command " + std::to_string(command));
    return false;
  }
  w->menu[i].res.caption = std::string(caption);
  return true;
}

std::string menu_caption(int command) {
  const Window* w = find_window(Main_Window);
  const int i = w == nullptr ? -1 : item_index(*w, command);
  return i < 0 ? std::string() : w->menu[i].res.caption;
}

bool menu_has(int command) {
  const Window* w = find_window(Main_Window);
  return w != nullptr && item_index(*w, command) >= 0;
}

// Every check comes before the first change, so a refused call leaves the menu as it was.
bool insert_menu_item(int after, int command, std::string_view caption, std::string_view help) {
  Window* w = menu_window();
  if (w == nullptr) return false;
  const int i = item_index(*w, after);
  if (i < 0) {
    set_error(Error_Bad_Menu, "no menu command " + std::to_string(after) + " to insert after");
    return false;
  }
  if (command <= 0 || item_index(*w, command) >= 0) {
    set_error(Error_Bad_Menu, "menu command " + std::to_string(command) + (command <= 0 ? " is not positive" : " exists"));
    return false;
  }
  // The menu is a flat list in which a popup's items follow it at greater depth. With depths 0, 1,
  // 1, 0 and `after` at index 0, the search starts at 1, passes both deeper items and stops at 3,
  // where the new item goes in at depth 0.
  const int depth = w->menu[i].res.depth;
  std::size_t at = static_cast<std::size_t>(i) + 1;
  while (at < w->menu.size() && w->menu[at].res.depth > depth) ++at;  // past a popup's items
  Menu_Item it;
  it.res.command = command;
  it.res.caption = std::string(caption);
  it.res.help = std::string(help);
  it.res.depth = depth;
  // Later items move up by one, so an index from item_index holds only until the next insertion.
  w->menu.insert(w->menu.begin() + static_cast<std::ptrdiff_t>(at), it);
  return true;
}

}  // namespace guikit
