// The main window's options, window places and flags, split child windows.
#include "platform/guikit/main_window.h"

#include "platform/guikit/controls.h"
#include "platform/guikit/controls_internal.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"

namespace qv::guikit {

using namespace detail;

namespace {

// Leaves Error_Bad_Window set when the handle is unknown, so callers need only return false.
Window* window_of(int handle) {
  Window* w = find_window(handle);
  if (w == nullptr) set_error(Error_Bad_Window, "no window " + std::to_string(handle));
  return w;
}

// Both bounds are inclusive and negative places pass, so the default place of -1,-1 is accepted.
bool place_ok(int x, int y) {
  const int lim = 4 * max_pixel_size;
  if (x < -lim || y < -lim || x > lim || y > lim) {
    set_error(Error_Bad_Argument, "window place " + std::to_string(x) + "," + std::to_string(y));
    return false;
  }
  return true;
}

}  // namespace

// Toolbar, content dialog and place are checked before the window is created, so a refusal there
// leaves nothing half open.
bool open_main_window(const Main_Window_Options& o) {
  if (o.toolbar != 0 && kit().resources.find_toolbar(o.toolbar) == nullptr) {
    set_error(Error_Bad_Menu, "no toolbar resource " + std::to_string(o.toolbar));
    return false;
  }
  if (o.content_dialog != 0 && kit().resources.find_dialog(o.content_dialog) == nullptr) {
    set_error(Error_Bad_Dialog, "no dialog resource " + std::to_string(o.content_dialog));
    return false;
  }
  if (!place_ok(o.x, o.y)) return false;
  // Multiplying before dividing keeps the integer result exact to the pixel: a screen 1366 wide
  // gives 5464 / 5 = 1092.
  const int w = o.width == 0 ? kit().screen_w * 4 / 5 : o.width;
  const int h = o.height == 0 ? kit().screen_h * 4 / 5 : o.height;
  // Four arguments select the overload of windows.h, so this is not a recursion.
  if (!open_main_window(o.title, w, h, o.menu)) return false;
  Window& win = *find_window(Main_Window);
  win.ext.x = o.x;
  win.ext.y = o.y;
  win.ext.on_top = o.always_on_top;
  if (o.always_on_top) add_transcript("window 0 always on top");
  if (o.status_bar) status_bar_set_parts({Status_Rest});
  // From here on the window stays open; a failing step only turns the result false.
  bool ok = true;
  if (o.toolbar != 0) ok = toolbar_load(o.toolbar, Toolbar_Main);
  // The dialog must be loaded before it can be put in the window. The earlier result is tested
  // last, so a failed toolbar does not keep the dialog from loading.
  if (o.content_dialog != 0)
    ok = dialog_load(o.content_dialog) && window_put_dialog(Main_Window, 0, o.content_dialog) && ok;
  return ok;
}

bool set_window_title(int handle, std::string_view title) {
  Window* w = window_of(handle);
  if (w == nullptr) return false;
  w->title = std::string(title);
  return true;
}

bool window_set_position(int handle, int x, int y) {
  Window* w = window_of(handle);
  if (w == nullptr || !place_ok(x, y)) return false;
  w->ext.x = x;
  w->ext.y = y;
  return true;
}

// On false, x and y keep the caller's values.
bool window_position(int handle, int& x, int& y) {
  const Window* w = window_of(handle);
  if (w == nullptr) return false;
  x = w->ext.x;
  y = w->ext.y;
  return true;
}

bool window_set_size(int handle, int width, int height) {
  Window* w = window_of(handle);
  if (w == nullptr) return false;
  if (width < 1 || height < 1 || width > max_pixel_size || height > max_pixel_size) {
    set_error(Error_Bad_Argument, "window size " + std::to_string(width) + "x" + std::to_string(height));
    return false;
  }
  resize_window(*w, width, height);
  return true;
}

// Uses find_window directly, so asking about an unknown handle answers false without setting an
// error.
bool window_always_on_top(int handle) {
  const Window* w = find_window(handle);
  return w != nullptr && w->ext.on_top;
}

bool split_window(int handle, Split split, double fraction) {
  Window* w = window_of(handle);
  if (w == nullptr || !split_views(*w, split, fraction)) return false;
  // If the window is current, or is the drawing target, both now mean pane 1 instead of the
  // undivided window. A bitmap target is left alone, since its handle is numbered separately.
  if (kit().current_window == handle) kit().current_pane = 1;
  if (!kit().drawing.bitmap && kit().drawing.handle == handle) kit().drawing = {false, handle, 1};
  return true;
}

}  // namespace guikit
