// The kit's process-wide model, shared by the kit's own source files and by
// the backends that play the user on it (the headless session of
// platform/guikit_session): they read the model for their checks and act
// through the user-side routines below.
// Uses: every public header of the kit; cairo.
//
// One thread, no callbacks: the program calls in, the model changes, and
// messages wait in one queue until the program polls.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/guikit/controls_model.h"
#include "platform/guikit/display_list.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/resources.h"
#include "platform/guikit/screen_table.h"
#include "platform/guikit/session_table.h"
#include "platform/guikit/windows.h"

namespace qv::guikit::detail {

// The largest width or height, in pixels, of a window, a bitmap or the
// screen: a bound on every surface the kit allocates.
constexpr int max_pixel_size = Max_Pixel_Size;

struct Surface_Deleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface_Ptr = std::unique_ptr<cairo_surface_t, Surface_Deleter>;

// A drawing target: an opaque ARGB32 surface of the target's size and the
// display list of what was drawn on it since it was last cleared.
struct Target {
  int width = 0;
  int height = 0;
  Surface_Ptr surface;
  Display_List list;
  // Counts up whenever the target is looked up to be drawn on (or made
  // anew): a screen repaints a target whose count moved, and only then.
  std::uint64_t serial = 0;
};

// Makes `t` a white surface of w x h pixels (at least 1 x 1).
void make_target(Target& t, int w, int h);

struct Editor {
  bool open = false;
  bool editable = true;
  bool wrapped = false;  // long lines wrapped at the pane's width
  std::string file;
  std::string text;
};

// What one pane (or an unsplit window) holds.
struct View {
  Target target;
  Editor editor;
};

struct Menu_Item {
  Menu_Item_Resource res;
  bool checked = false;
  bool enabled = true;
};

struct Window {
  int handle = 0;
  std::string title;
  int width = 0;
  int height = 0;
  int menu_id = 0;
  std::vector<Menu_Item> menu;
  bool split = false;
  Split split_kind = Split::Left_Right;
  double split_fraction = 0.5;
  // Above 0: pane 1 of a split is this many pixels across the split (the
  // on-screen backend sets it to the height of a dialog's strip above the
  // other pane); else it takes split_fraction.
  int first_pane_pixels = 0;
  View views[3];  // 0 unsplit; 1 and 2 the panes of a split window
  Window_Extra ext;  // place, toolbars, status bar
};

struct Field {
  Field_Resource res;
  std::string text;  // caption, typed text or the number as shown
  bool checked = false;
  Field_State state = Field_State::Enabled;
  bool has_range = false;
  double lo = 0;
  double hi = 0;
  std::string format;
  Control_State ctl;  // options, grids, trees, tabs, pictures, colours
};

struct Dialog {
  int id = 0;
  std::string caption;
  bool shown = false;
  Dialog_Mode mode = Dialog_Mode::Modeless;
  int exit_button = 0;
  int x = -1;
  int y = -1;
  std::vector<Field> fields;
  Dialog_Extra ext;  // tab-page host, size, content window, focus
  Field* find(int field_id);
};

struct Bitmap {
  Target target;
};

// The drawing state of the kit: it holds for whichever target is selected.
struct Draw_State {
  std::uint32_t colour = 0;
  Line_Style style = Line_Style::Solid;
  double line_width = 1;
  Fill_Mode fill = Fill_Mode::Outline;
  bool xor_mode = false;
  double char_w = 0.01;  // fractions of the graphics area
  double char_h = 0.02;
  int font = 101;
  Justify justify = Justify::Left;
  double angle = 0;
  double area[4] = {0, 0, 1, 1};   // x1, y1, x2, y2: fractions of the target, y up
  double units[4] = {0, 0, 1, 1};  // graphics units at the area's corners
  double pres_area[4] = {0, 0, 1, 1};  // fractions of the graphics area
  double pres[4] = {0, 0, 1, 1};       // presentation units x1, y1, x2, y2
  Axis_Scale x_scale = Axis_Scale::Linear;
  Axis_Scale y_scale = Axis_Scale::Linear;
  double pen_x = 0;  // graphics units
  double pen_y = 0;
  // Areas, two-colour markers, text styles and clipping (shapes.h).
  std::uint32_t colour2 = 0xFFFFFF;     // marker fill, opaque text box
  std::uint32_t background = 0xFFFFFF;  // what clear_target paints
  Hatch_Style hatch = Hatch_Style::Diagonal_Up;
  double hatch_spacing = 6;             // pixels
  int text_style = 0;
  bool clip_on = false;
  double clip[4] = {0, 0, 1, 1};        // graphics units x1, y1, x2, y2
  double polar_max = 1;                 // the radius at the polar area's rim (presentation_charts.h)
};

struct Selection {
  bool bitmap = false;
  int handle = 0;  // window, bitmap or (with a field) dialog
  int pane = 0;
  int field = 0;
};

// An open hard copy (hardcopy.h): while it is open every primitive goes to
// its page, whatever target the program selects.
struct Hardcopy_State {
  bool open = false;
  int device = 0;
  std::string path;
  bool background = false;  // keep the picture's background colour on the page
  Target page;
  Selection selected;       // what was selected when it opened
};

struct Kit {
  Resource_Set resources;
  std::map<int, Window> windows;
  int next_child = First_Child_Window;
  std::map<int, Dialog> dialogs;  // loaded dialogs by number
  int current_dialog = 0;
  std::vector<int> dialog_history;  // dialogs current before, latest last
  std::map<int, Bitmap> bitmaps;
  int next_bitmap = 1;
  int current_window = Main_Window;
  int current_pane = 0;
  Selection drawing;
  Draw_State draw;
  std::deque<Message> queue;
  bool mouse_up_on = false;
  // A button's release that came while release messages were off and its
  // press still waited in the queue (a quick click: the program had not yet
  // taken the press, on which it turns releases on). It is posted when the
  // program turns them on, and forgotten at the next press.
  std::optional<Message> held_release;
  bool mouse_move_on = false;
  int screen_w = 1280;
  int screen_h = 1024;
  int box_answer = 0;
  std::vector<int> modal_stack;  // dialogs shown modally, innermost last
  Kit_Error_State error;
  // What plays the user (session_table.h), and how many waits found
  // nothing queued and nothing coming.
  Session_Table session = unattended_session();
  int polls_after_end = 0;
  // What shows the model on screen (screen_table.h).
  Screen_Table screen = no_screen();
  Kit_Extra ext;  // message switches, clock and timers, cursor
  // Dialog fields painted by the program, by dialog and field number.
  std::map<std::pair<int, int>, Target> field_targets;
  Hardcopy_State hardcopy;
};

Kit& kit();
// Clears the whole model; the hooks given to on_reset run first, so that a
// backend drops what it holds for the old model (its OpenGL contexts).
void reset_kit();
void on_reset(void (*hook)());

// The target that primitives go to: the page of an open hard copy, else the
// selected window pane, bitmap or dialog field.

Window* find_window(int handle);
// The view of a window and pane; nullptr (with the error set) when there is none.
View* find_view(int handle, int pane, bool report = true);
Target* current_target(bool report = true);
Target* find_target(const Target_Ref& ref, bool report = true);

void post(const Message& m);

// Pixel size of the view's client area.
void view_size(const Window& w, int pane, int& width, int& height);
void resize_window(Window& w, int width, int height);
// Splits the window into panes 1 and 2 (`fraction` of it to pane 1, strictly
// between 0 and 1, else Error_Bad_Argument), each a new white target.
bool split_views(Window& w, Split split, double fraction);
// Sets the error state and returns false.
bool refuse(int code, const std::string& what);

// User-side actions, what a person does (the session's script steps, an
// on-screen backend's events): each returns "" when done, or what was
// wrong; a message is queued when the program asked for that kind.
std::string user_command(int window, int command);
// A key pressed in the main window: the command of its accelerator, under
// the rules of the menu item (a greyed item's accelerator does nothing).
std::string user_key(std::string_view keys);
std::string user_press(int dialog, int button);
std::string user_set_text(int dialog, int field, const std::string& text);
std::string user_set_int(int dialog, int field, int value);
std::string user_set_real(int dialog, int field, double value);
std::string user_check(int dialog, int field, bool on);
// `keys`: 1 Ctrl, 2 Shift held, as in a mouse-move message's key-and-button state.
std::string user_mouse(Message_Kind kind, int window, int pane, int button, double x, double y,
                       bool pixels, int keys = 0);
std::string user_resize(int window, int width, int height);
std::string user_close(int window);

// ---- Controls, grids, tabs, trees, toolbars, timers (controls.cpp and beside it)
// A dialog as loaded from its resource (dialogs.cpp).
Dialog make_dialog(const Dialog_Resource& r);
// Sets up the controls of a dialog made from its resource; loads its tab
// pages (and theirs) as dialogs of their own, hosted by it.
void init_controls(Dialog& d, const Dialog_Resource& r);
void load_pages(const Dialog_Resource& r);
// Frees what a dialog's controls hold (pictures) and unloads its pages.
void release_dialog(int id);
// The outermost dialog that shows `id` (itself unless it is a tab page).
int top_dialog(int id);
// A dialog is on screen when it is shown, or when it is the page shown by a
// tab control of a dialog on screen.
bool dialog_on_screen(const Dialog& d);
// The dialog a user can reach now: on screen, and not behind a modal one.
Dialog* dialog_reachable(int id, std::string& why);
// "" when the user can act on the field (enabled, not hidden, inside the
// dialog's height), else what stops it.
std::string field_reachable(const Dialog& d, const Field& f);
// A user acts on a field (a cell of a grid, a node of a tree): the focus
// moves there first (a field-changed message from the field left), then the
// change is reported (a field-changed message from the field to itself).
void user_focus(Dialog& d, int field, int column = 0, int row = 0);
void user_changed(Dialog& d, int field, int column = 0, int row = 0, int node = 0);
// Sets Error_Bad_Number with the input-error record of a failed read.
void set_input_error(int dialog, int field, int column, int row, const std::string& text,
                     const std::string& message);
// Any user action ends the highlight of a menu item (its help leaves the
// status bar).
void end_menu_highlight();

// Titles of boxes and choosers are cut to 80 characters.
std::string box_title(std::string_view title);
// The chooser's filter when it is "description|patterns|" pairs; else
// "All files|*|" with Error_Bad_Filter set.
std::string chooser_filter(std::string_view filter);

// A line for the transcript of the installed session.
void add_transcript(const std::string& line);
// A text in double quotes, '"' and '\\' escaped, a newline as \n and a
// carriage return as \r: one line of a transcript or a report.
std::string quote(const std::string& s);
// A command's argument vector for reports: ["prog" "arg 1" ...].
std::string argv_text(const std::vector<std::string>& argv);

}  // namespace guikit::detail
