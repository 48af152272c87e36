// The status bar of the main window.
#include "platform/guikit/statusbar.h"

#include "platform/guikit/controls_internal.h"

namespace qv::guikit {

using namespace detail;

namespace {

constexpr int max_parts = 32;

std::string window_name(int window) {
  return window == Main_Window ? std::string("the main window") : "window " + std::to_string(window);
}

// Common way to a window's status bar; null when the window is not open or has no bar. Queries
// pass report = false, so that asking about an absent bar leaves the kit's error untouched.
Status_Bar_Model* status(bool report = true, int window = Main_Window) {
  Window* w = find_window(window);
  if (w == nullptr || !w->ext.status.present) {
    if (report) set_error(Error_Bad_Window, window_name(window) + (w == nullptr ? " is not open" : " has no status bar"));
    return nullptr;
  }
  return &w->ext.status;
}

bool part_ok(const Status_Bar_Model& s, int part) {
  if (part < 1 || part > static_cast<int>(s.parts.size())) {
    set_error(Error_Bad_Argument, "status bar part " + std::to_string(part) + " outside 1.." +
                                      std::to_string(s.parts.size()));
    return false;
  }
  return true;
}

}  // namespace

bool status_bar_set_parts(const std::vector<int>& widths, const std::vector<int>& styles) {
  return window_status_bar_set_parts(Main_Window, widths, styles);
}

// Checks the whole request before touching the model, so a refused call keeps the old parts. The
// first successful call also gives the window its bar.
bool window_status_bar_set_parts(int window, const std::vector<int>& widths, const std::vector<int>& styles) {
  Window* w = find_window(window);
  if (w == nullptr) {
    set_error(Error_Bad_Window, window_name(window) + " is not open");
    return false;
  }
  const int n = static_cast<int>(widths.size());
  std::string why;
  long sum = 0;
  if (n < 1 || n > max_parts) why = std::to_string(n) + " parts (1 to " + std::to_string(max_parts) + ")";
  if (styles.size() > widths.size()) why = "more styles than parts";
  for (int i = 0; i < n && why.empty(); ++i) {
    // The rest-of-the-window width is accepted for the last part only and adds nothing to the sum;
    // elsewhere it has to pass as an ordinary width.
    if (widths[i] == Status_Rest && i == n - 1) continue;
    if (widths[i] <= 0) why = "part " + std::to_string(i + 1) + " has width " + std::to_string(widths[i]);
    sum += widths[i];
  }
  // Widths are ten-thousandths of the window's width. They may add up to less: {2500, 2500} is
  // accepted and leaves half of the bar unused.
  if (why.empty() && sum > 10000) why = "the widths add up to " + std::to_string(sum) + ", above 10000";
  if (!why.empty()) {
    set_error(Error_Bad_Argument, "status bar: " + why);
    return false;
  }
  Status_Bar_Model& s = w->ext.status;
  s.present = true;
  // Resizing keeps the texts of the parts that remain, so a new layout does not blank them; parts
  // beyond the new count lose theirs.
  s.parts.resize(n);
  for (int i = 0; i < n; ++i) {
    s.parts[i].width = widths[i];
    // The style list may be shorter than the widths; the parts it does not reach get style 0, even
    // if they had another before.
    s.parts[i].style = i < static_cast<int>(styles.size()) ? styles[i] : 0;
  }
  return true;
}

int status_bar_parts() {
  const Status_Bar_Model* s = status(false);
  return s == nullptr ? 0 : static_cast<int>(s->parts.size());
}

bool status_bar_put_text(int part, std::string_view text) { return window_status_bar_put_text(Main_Window, part, text); }

bool window_status_bar_put_text(int window, int part, std::string_view text) {
  Status_Bar_Model* s = status(true, window);
  if (s == nullptr || !part_ok(*s, part)) return false;
  s->parts[part - 1].text = std::string(text);
  // The main window's line has no window number: part 2 is written as "status 2", and as "status
  // 5:2" for window 5.
  add_transcript("status " + (window == Main_Window ? std::string() : std::to_string(window) + ":") +
                 std::to_string(part) + " " + quote(std::string(text)));
  // Comes after the text is stored, so that the screen shows the new text even while the program
  // is busy.
  kit().screen.refresh();
  return true;
}

int window_status_bar_parts(int window) {
  const Status_Bar_Model* s = status(false, window);
  return s == nullptr ? 0 : static_cast<int>(s->parts.size());
}

std::string window_status_bar_text(int window, int part) {
  // The main window goes through status_bar_text because a menu hint may cover its first part; the
  // texts of other windows are read directly.
  if (window == Main_Window) return status_bar_text(part);
  const Status_Bar_Model* s = status(false, window);
  if (s == nullptr || part < 1 || part > static_cast<int>(s->parts.size())) return {};
  return s->parts[part - 1].text;
}

std::string status_bar_text(int part) {
  const Status_Bar_Model* s = status(false);
  if (s == nullptr || part < 1 || part > static_cast<int>(s->parts.size())) return {};
  // The hint only covers the stored text. A text put into part 1 meanwhile is kept and appears
  // once the highlight ends.
  if (part == 1 && s->hint_on) return s->hint;
  return s->parts[part - 1].text;
}

// Walks the parts from the left, because the last one may take what the others leave. In a window
// 801 pixels wide, {2500, 2500, Status_Rest} gives 200, 200 and 401: the fractions cut off go to
// the rest. The window needs no null test here, as status() has already found it.
bool status_bar_part_width(int part, int& pixels) {
  Status_Bar_Model* s = status();
  if (s == nullptr || !part_ok(*s, part)) return false;
  const int width = find_window(Main_Window)->width;
  int used = 0;
  for (int i = 0; i < static_cast<int>(s->parts.size()); ++i) {
    const Status_Part& p = s->parts[i];
    // The product is formed in long long so that it cannot overflow int before the division.
    const int px = p.width == Status_Rest ? width - used : static_cast<int>(static_cast<long long>(width) * p.width / 10000);
    if (i == part - 1) {
      pixels = px < 0 ? 0 : px;
      return true;
    }
    used += px;
  }
  return false;
}

bool status_bar_part_style(int part, int& style) {
  Status_Bar_Model* s = status();
  if (s == nullptr || !part_ok(*s, part)) return false;
  style = s->parts[part - 1].style;
  return true;
}

namespace detail {

// Plays the user moving onto a menu item. An empty result means success; otherwise it is the
// reason why a user could not do this.
std::string user_highlight_menu(int command) {
  Window* w = find_window(Main_Window);
  if (w == nullptr) return "the main window is not open";
  if (!kit().modal_stack.empty()) return "the menu is behind modal dialog " + std::to_string(kit().modal_stack.back());
  for (const auto& it : w->menu) {
    // Command 0 is never matched, so entries that carry no command cannot be highlighted by asking
    // for 0.
    if (command == 0 || it.res.command != command) continue;
    if (w->ext.status.present) {
      w->ext.status.hint = it.res.help;
      w->ext.status.hint_on = true;
    }
    add_transcript("menu " + std::to_string(command) + " highlighted, help " + quote(it.res.help));
    return {};
  }
  return "window 0 has no menu item " + std::to_string(command);
}

std::string user_highlight_toolbar(int command) {
  Window* w = find_window(Main_Window);
  if (w == nullptr) return "the main window is not open";
  if (!kit().modal_stack.empty())
    return "the toolbar is behind modal dialog " + std::to_string(kit().modal_stack.back());
  for (const auto& bar : w->ext.toolbars)
    for (const auto& b : bar.buttons) {
      if (command == 0 || b.res.command != command) continue;
      std::string help = b.res.help;
      // A button without help of its own borrows that of the menu item with the same command,
      // leaving out popups and separators. The search runs to the end, so the last match wins.
      if (help.empty())
        for (const auto& it : w->menu)
          if (!it.res.popup && !it.res.separator && it.res.command == command) help = it.res.help;
      if (w->ext.status.present) {
        w->ext.status.hint = help;
        w->ext.status.hint_on = true;
      }
      add_transcript("toolbar button " + std::to_string(command) + " highlighted, help " + quote(help));
      return {};
    }
  return "no toolbar button sends command " + std::to_string(command);
}

// Uncovers the text of part 1 for menu and toolbar hints alike. The hint's text stays stored but
// is ignored while the flag is off, and a closed main window is no error.
void end_menu_highlight() {
  if (Window* w = find_window(Main_Window)) w->ext.status.hint_on = false;
}

}  // namespace detail

}  // namespace guikit
