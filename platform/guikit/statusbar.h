// The status bar of the main window (and of a child window opened with
// one): parts with relative widths and texts, and the help of a
// highlighted menu item.
// Uses: kit_error.h.
//
// Widths are in ten-thousandths of the window's width; the last part may
// take the rest (-1). A window opened with a status bar has one part that
// takes the whole width until the parts are set. While the user highlights a
// menu item, part 1 shows the item's help text; the part's own text returns
// with the user's next action.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::guikit {

constexpr int Status_Rest = -1;

// Up to 32 parts; widths positive, adding up to at most 10000, only the last
// one Status_Rest. Styles are the kit's (0 plain, 1 sunken); missing styles
// are 0. Texts already set stay with their parts.
bool status_bar_set_parts(const std::vector<int>& widths, const std::vector<int>& styles = {});
int status_bar_parts();  // 0 without a status bar
bool status_bar_put_text(int part, std::string_view text);
// What the part shows now (the menu help in part 1 while an item is
// highlighted); "" for a part that does not exist.
std::string status_bar_text(int part);
// The part's width in pixels at the window's present width.
bool status_bar_part_width(int part, int& pixels);
bool status_bar_part_style(int part, int& style);

// The same for the status bar of any window (a child window opened with
// one, windows.h); the transcript names a child window's bar.
bool window_status_set_parts(int window, const std::vector<int>& widths, const std::vector<int>& styles = {});
bool window_status_put_text(int window, int part, std::string_view text);
std::string window_status_text(int window, int part);

}  // namespace guikit
