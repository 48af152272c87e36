// The kit's vocabulary: handles, the message record, message kinds and the
// enums of boxes, dialogs and fields, with the one table that turns the
// numeric codes of callers into them.
// Uses: nothing beyond the standard library.
#pragma once
#include <array>
#include <cstdint>

namespace qv::guikit {

// Window handles. The main window is 0; child windows count up from 60001
// and are never reused, never -1, 40 or 41 (values callers keep as "none"
// markers) and never the number of a dialog resource.
constexpr int Main_Window = 0;
constexpr int First_Child_Window = 60001;
// Bitmap handles count up from 1; 0 means no bitmap.
constexpr int No_Bitmap = 0;
// The largest width or height, in pixels, of any window, bitmap or image
// that the kit makes or reads.
constexpr int Max_Pixel_Size = 16384;

// Message kinds, with the codes that callers switch on.
enum class Message_Kind : int {
  None = -1,          // a non-blocking poll found nothing
  Menu_Select = 2,    // value1: command number
  Push_Button = 3,    // window: dialog number; value1: button number
  Mouse_Down = 4,     // value1: button (1 left, 2 middle, 3 right; the wheel
                      // turned forward 4, backward 5)
  Mouse_Up = 5,       // value1: button; only once switched on
  Mouse_Move = 6,     // only once switched on
  Expose = 7,
  Resize = 8,         // value1, value2: new client width and height in pixels
  Close_Request = 9,
  // Controls, grids and timers; each only once switched on.
  Field_Changed = 10,  // window: the dialog (or tab page) holding the field;
                       // value1: field left, value2: field entered; fields:
                       // column and row left, column and row entered (grids),
                       // or fields[0] the node selected (tree views)
  Tab_Changed = 11,    // window: the dialog holding the tab control; value1:
                       // the tab control, value2: the page entered; fields[0]:
                       // the page left (pages are numbered by their dialogs)
  Timer = 12,          // value1: the timer's number
};

struct Message {
  Message_Kind kind = Message_Kind::None;
  int window = 0;   // window handle or dialog number
  int pane = 0;     // 1 or 2 in a split main window, else 0
  int value1 = 0;
  int value2 = 0;
  double gx = 0;    // pointer in the target's graphics units
  double gy = 0;
  int px = 0;       // pointer in pixels from the top-left corner
  int py = 0;
  // Field and cell pairs of the message kinds that carry them (field
  // changes, grids); zero for the kinds above. A mouse-move message carries
  // in value2 its key-and-button state: the sum of 1 (Ctrl held), 2 (Shift
  // held), 4 (left), 8 (middle) and 16 (right button down).
  std::array<int, 4> fields{};
};

enum class Box_Buttons { Ok, Yes_No, Yes_No_Cancel };
enum class Box_Icon { None, Stop, Question, Exclamation, Information };
// What a message box answered: 1 is Yes or OK.
constexpr int Answer_Yes = 1;
constexpr int Answer_Ok = 1;
constexpr int Answer_No = 2;
constexpr int Answer_Cancel = 3;  // Yes_No_Cancel boxes only

// The numeric codes of message boxes as callers pass them: button sets
// 0 (one OK button), 3 (Yes and No) and 4 (Yes, No and Cancel); icons 1 stop, 2 question,
// 3 exclamation, 4 information; default button 1. An unknown code gives the
// OK button or no icon and returns false.
bool buttons_from_code(int code, Box_Buttons& buttons);
bool icon_from_code(int code, Box_Icon& icon);
bool default_button_from_code(int code, int& button);

enum class Dialog_Mode { Modal = 1, Modeless = 2, Semi_Modeless = 3 };
// Push buttons with these numbers are the dialog's OK (also Enter) and Cancel.
constexpr int Button_Ok = 1;
constexpr int Button_Cancel = 2;

enum class Field_Kind {
  Label, Group, Text, Integer, Real, Check, Button,
  // Controls.
  Radio, List, Combo, List_Box, Spinner, Real_Spinner, Track_Bar, Progress, Picture, Tabs, Tree, Grid,
};
enum class Field_State { Enabled, Disabled, Read_Only, Hidden };
// The numeric codes of field and cell states as callers pass them: 0
// disabled, 1 enabled, 2 read-only, 3 hidden. An unknown code gives Enabled
// and returns false.
bool field_state_from_code(int code, Field_State& state);
const char* field_state_name(Field_State s);

enum class Chooser_Mode { Open, Save };
// Chooser flag: the working directory follows the chosen file's folder.
constexpr int Chooser_Change_Directory = 1;

const char* kind_name(Message_Kind k);
const char* field_kind_name(Field_Kind k);
const char* icon_name(Box_Icon i);
const char* buttons_name(Box_Buttons b);

}  // namespace guikit
