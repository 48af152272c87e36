/*
 * Shows message boxes through the GUI kit, copies their texts to a file unit on request and runs a
 * window that collects lines. The box routines go through one helper that turns numeric codes into
 * the kit's values; the unit records follow once the box call has returned. The info window is
 * tracked by a handle and an open flag shared through the header, which opening and closing have
 * to change together.
 */
#include "library/messages/message_windows.h"

#include <string>

#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/system.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::messages {

namespace {

// Box codes as the kit takes them: button sets 0 (OK) and 3 (Yes and No);
// icons 1 stop, 2 question, 3 exclamation, 4 information; default button 1.
constexpr int Ok_Button_Set = 0;
constexpr int Yes_No_Button_Set = 3;
constexpr int Stop_Icon = 1;
constexpr int Question_Icon = 2;
constexpr int Exclamation_Icon = 3;
constexpr int Information_Icon = 4;
constexpr int First_Button = 1;

// The titles of the last question boxes (80 characters, blank-padded).
runtime::Fixed_Text<80> question_title;
runtime::Fixed_Text<80> stop_question_title;

const std::string line_end = "\r\n";

// Turns the codes into kit values and shows the box. The results of the conversions are not
// examined, so callers pass only the constants above.
void show_box(int buttons_code, int icon_code, std::string_view text, std::string_view title) {
  guikit::Box_Buttons buttons;
  guikit::Box_Icon icon;
  int def = 1;
  guikit::buttons_from_code(buttons_code, buttons);
  guikit::icon_from_code(icon_code, icon);
  guikit::default_button_from_code(First_Button, def);
  guikit::message_box(buttons, icon, def, text, title);
}

void write(int unit, std::string_view text) { runtime::Write_Record(unit, text); }

}  // namespace

// The box gets the text as given; trailing blanks are removed only in the copy.
void Show_Information(std::string_view text, std::optional<int> unit) {
  show_box(Ok_Button_Set, Information_Icon, text, "Information Message");
  if (!unit) return;
  write(*unit, " ");
  write(*unit, "  " + std::string(runtime::Trim_Right(text)));
  write(*unit, " ");
}

void Show_Warning(std::string_view text, std::optional<int> unit) {
  show_box(Ok_Button_Set, Exclamation_Icon, text, "Warning Message");
  if (!unit) return;
  write(*unit, " ****");
  write(*unit, " **** WARNING: " + std::string(runtime::Trim_Right(text)));
  write(*unit, " ****");
}

void Show_Error(std::string_view text, std::optional<int> unit, std::optional<std::string_view> routine,
                std::optional<bool> stop) {
  show_box(Ok_Button_Set, Exclamation_Icon, text, "Error Message");
  if (!unit) return;
  write(*unit, " ****");
  write(*unit, " **** ERROR: " + std::string(runtime::Trim_Right(text)));
  write(*unit, " ****");
  write(*unit, " ");
  if (routine) write(*unit, " **** Subroutine: " + std::string(runtime::Trim_Right(*routine)));
  // An absent flag counts as false. The records have to be written before the stop, since
  // Program_Stop ends the process and nothing could be added after it.
  if (stop && *stop) {
    write(*unit, "");
    write(*unit, " **** The Program Will Stop Here.");
    // A failure, so not the status 0 of a normal stop.
    runtime::Program_Stop(1);
  }
}

void Ask_Yes_No(std::string_view text, std::optional<std::string_view> title) {
  // An absent title becomes 80 blanks, and a shorter one is padded to 80 characters before the box
  // sees it.
  question_title.assign(title.value_or(""));
  show_box(Yes_No_Button_Set, Question_Icon, text, question_title.view());
}

void Ask_Yes_No_Stop(std::string_view text, std::optional<std::string_view> title) {
  // Kept apart from question_title, so a stop question does not replace the title of the last
  // plain one.
  stop_question_title.assign(title.value_or(""));
  show_box(Yes_No_Button_Set, Stop_Icon, text, stop_question_title.view());
}

void Add_Info_Window_Line(std::string_view text, std::optional<int> mode) {
  if (!Info_Window_Open) {
    // Halves are rounded up: a width of 1281 gives 641.
    const int w = (guikit::screen_width() + 1) / 2;
    const int h = (guikit::screen_height() + 1) / 2;
    Info_Window_Handle = guikit::open_child_window("Info Window", w, h);
    // The editor calls name no window, so the new window is selected before its editor is opened.
    guikit::select_window(Info_Window_Handle);
    guikit::editor_open("", mode.value_or(0) == 1 ? guikit::Editor_Mode::Editable
                                                  : guikit::Editor_Mode::Read_Only);
    Info_Window_Open = true;
  }
  // Needed on each call, because the previous one may have ended by selecting the main window.
  guikit::select_window(Info_Window_Handle);
  const long end = guikit::editor_end();
  // Position end + 1 lies just behind the existing text, so lines are appended in the order of the
  // calls.
  guikit::editor_put_text(end + 1, std::string(runtime::Trim_Right(text)) + line_end);
  if (guikit::window_exists(guikit::Main_Window)) guikit::select_window(guikit::Main_Window);
}

// Can be called repeatedly: the kit is asked to close only while the flag is set, and the next
// added line opens a new window.
void Close_Info_Window() {
  if (Info_Window_Open) guikit::close_child_window(Info_Window_Handle);
  Info_Window_Handle = -1;
  Info_Window_Open = false;
}

std::string Not_Built_Text(std::string_view routine) { return std::string(routine) + " is not built yet"; }

// Passes no unit, so the box is all that happens: no record is written and the program goes on.
void Show_Not_Built(std::string_view routine) { Show_Error(Not_Built_Text(routine)); }

}  // namespace messages
