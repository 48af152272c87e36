// Dialog controls beyond the plain fields of dialogs.h: radio groups,
// drop-down lists, combo boxes and list boxes, spinners, track bars and
// progress bars, pictures, the look of fields (colours, fonts), clearing a
// field, the title and size of a dialog and its default button, and dialogs
// shown as the content of a window or pane.
// Uses: kit_types.h, kit_error.h, resources.h.
//
// Every call works on the current dialog (dialog_select; a tab page is a
// dialog of its own, tabs_trees.h) and names its field by number. A call
// naming an unknown field, or a field of another kind, sets the kit's error
// state and changes nothing; so does an index outside a control's options.
//
// Numbers: spinners, track bars and progress bars are read and written with
// field_put_int and field_get_int, real spinners with field_put_real and
// field_get_real, and take their ranges from field_set_range (dialogs.h).
// A real field or real spinner reads back the value that the program wrote
// last until the user edits it; its edit format only shapes what it shows.
//
// Messages: once field-changed messages are switched on (enable_messages),
// every change a user makes to a field gives one (value1 the field left,
// value2 the field entered); moving to another field first gives one with
// the two fields (or cells) that differ.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_types.h"
#include "platform/guikit/resources.h"

namespace qv::guikit {

// ---- The current dialog ---------------------------------------------------
bool dialog_set_title(std::string_view title);
std::string dialog_title();  // "" without a current dialog
// The dialog's size in dialog units; fields placed at or below the height
// (resource option `at`) are out of sight and out of the user's reach.
bool dialog_set_size(int width, int height);
bool dialog_get_size(int& width, int& height);
// The push button that Enter presses: the one marked `default`, else button
// 1 (OK) when there is one; 0 when there is none.
int dialog_default_button();

// ---- Radio groups -----------------------------------------------------------
// Selects the member (and clears the others of its group).
bool field_put_radio(int member);
// The position (from 1) of the selected member of the group of `member`,
// 0 when none is selected.
bool field_get_radio(int member, int& position);

// ---- Drop-down lists, combo boxes and list boxes ----------------------------
// Puts the options and selects one (from 1; 0 selects none). A list's text
// (field_get_text) is the selected option's, and field_put_text selects the
// option of that text (Error_Bad_Argument when there is none); a combo box's
// text is its edit text, which selecting an option replaces.
bool field_put_options(int field, const std::vector<std::string>& options, int selected = 0);
bool field_put_option(int field, int index);
// The selected option (from 1), 0 when none is selected (a combo box whose
// text matches no option).
bool field_get_option(int field, int& index);
bool field_option_count(int field, int& count);
// List boxes with several selected: the selected options, ascending, from 1.
bool field_put_selection(int field, const std::vector<int>& indices);
bool field_get_selection(int field, std::vector<int>& indices);

// ---- Spinners and track bars --------------------------------------------------
// The step of one click of a spinner (integer spinners and track bars: a
// whole number of at least 1).
bool field_set_step(int field, double step);

// ---- Pictures and images ------------------------------------------------------
// Loads a PNG, BMP or JPEG file into a picture field (the readers of
// image_files.h). A file that cannot be read (missing, truncated, of another
// format) or of more than the kit's maximum pixel size, which is refused from
// its header, sets Error_File and leaves the field empty.
bool field_load_picture(int field, std::string_view path);
// Shows a bitmap resource in a button, a radio button or a picture field
// (0 shows none); an unknown or unreadable bitmap sets the error state and
// leaves the field without an image.
bool field_put_image(int field, int bitmap_resource);
// The bitmap resource a field shows, 0 none.
int field_image(int field);
// The kit bitmap that holds a picture field's pixels (0 when empty): a
// drawing target (select_bitmap) and a snapshot source (Target_Ref::of_bitmap).
int field_picture(int field);
// Makes the picture field the drawing target, as a white bitmap of its
// resource size (at least 1 x 1 pixel; 100 x 100 without one) when empty.
bool field_select_drawing(int field);

// ---- The look of a field ------------------------------------------------------
// Colours packed R + 256 G + 65536 B; -1 is the kit's own.
bool field_set_colours(int field, int text_colour, int back_colour);
bool field_get_colours(int field, int& text_colour, int& back_colour);
// The font of a field as its resource gives it (the kit's own when none).
bool field_get_font(int field, Field_Font& font);

// Empties a field: texts and numbers blank, check boxes and radio buttons
// clear, lists and trees without options or nodes, grids with every cell
// blank, pictures empty.
bool field_clear(int field);

// ---- Dialogs as the content of windows ----------------------------------------
// Shows a loaded dialog (modeless) filling a window or a pane of a split
// window: the main window's content dialog, or the dialog pane of a child
// window split into a dialog pane and a graphics pane. Its push buttons send
// their messages as a modeless dialog's do. Closing the window hides it.
bool window_put_dialog(int window, int pane, int dialog);
// The dialog a window or pane shows as its content, 0 none.
int window_dialog(int window, int pane);

}  // namespace guikit
