// What the kit's files of dialogs and controls share: finding the current
// dialog's fields for the program and the reachable ones for the user,
// numbers as fields and cells show them and read them back, pictures, and
// the messages of the controls. Internal to the kit and its backends (the
// headless session).
// Uses: kit_state.h; platform/images through image_files.h.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_state.h"

namespace qv::guikit::detail {

// A loaded dialog by number, or nullptr.
Dialog* find_dialog(int id);
// The current dialog; nullptr with Error_Bad_Dialog set.
Dialog* current_dialog_or_error();
// A field of the current dialog of one of `kinds` (any kind when empty);
// nullptr with Error_Bad_Dialog or Error_Bad_Field set.
Field* current_field(int id, std::initializer_list<Field_Kind> kinds);
// A field of a dialog the user can reach and act on, of one of `kinds`;
// nullptr with `why` filled. `d` is the dialog holding it.
Field* user_control(int dialog, int field, std::initializer_list<Field_Kind> kinds, Dialog*& d,
                    std::string& why);

// A number as a field or a cell shows it: through its edit format, else the
// shortest layout ("(i0)"; "(g15.7)" without its blanks).
std::string number_text(const std::string& format, double v, bool integral);
// A text read whole as one number after blanks are stripped, an optional
// '+' and a Fortran "d" exponent allowed; false for anything else, an
// integer outside int, or a number that is not finite.
bool read_int_text(std::string_view text, long long& v);
bool read_real_text(std::string_view text, double& v);

// Whether messages of this kind reach the queue now.
bool messages_on(Message_Kind k);

// Decodes a PNG, BMP or JPEG file (or a resource bitmap's bytes, `name`
// labelling them) into a new kit bitmap through the image-file readers;
// returns its handle, or 0 with "<name>: <what>" in `why` (the kit's error
// state untouched). A picture larger than the readers' limits is refused
// from its header, before anything is decoded.
int bitmap_from_image_file(const std::string& path, std::string& why);
int bitmap_from_image_data(std::string_view data, std::string_view name, std::string& why);
// Frees the kit bitmap of a picture field, if any.
void drop_picture(Field& f);

// The radio buttons of the group of `member` in the dialog, in order.
std::vector<Field*> radio_group(Dialog& d, int member);
// A combo box whose text was typed selects the option of that text, if any.
void sync_combo_option(Field& f);
// A list (or a list box) selects the option of that text; false with
// Error_Bad_Argument when it has none.
bool select_option_text(Field& f, std::string_view text, int dialog);

// User actions (as in kit_state.h); each returns "" when done, or what was
// wrong, and queues the messages that the program asked for.
std::string user_select_radio(int dialog, int member);
std::string user_choose_option(int dialog, int field, int index);
std::string user_select_options(int dialog, int field, const std::vector<int>& indices);
std::string user_spin(int dialog, int field, int clicks);
std::string user_track(int dialog, int field, int position);
std::string user_enter(int dialog);
std::string user_select_tab(int dialog, int tab, int page);
std::string user_select_node(int dialog, int tree, int node);
std::string user_focus_field(int dialog, int field);
std::string user_focus_cell(int dialog, int grid, int column, int row);
std::string user_set_cell(int dialog, int grid, int column, int row, const std::string& text);
std::string user_check_cell(int dialog, int grid, int column, int row, bool on);
std::string user_choose_cell(int dialog, int grid, int column, int row, int index);
std::string user_toolbar(int window, int command);
std::string user_highlight_menu(int command);
// The user rests on a toolbar button: its help (else its menu item's) in
// status part 1, as a highlighted menu item's.
std::string user_highlight_toolbar(int command);
std::string user_clock(long long ms);
std::string user_timer(int number);

}  // namespace guikit::detail
