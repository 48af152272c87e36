// Message windows of the windowed programs: information, warning and error
// boxes with an optional copy to a file unit, yes/no questions, and the
// "Info Window" that collects lines.
// Uses: the GUI kit (boxes, child windows, text editor), the run time's units
// and its stop path.
//
// The copy to a unit is one record per line, each a blank followed by the
// text; for the warning 'Cell not found' the records are ' ****',
// ' **** WARNING: Cell not found' and ' ****'.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qv::messages {

// The kit's handle of the info window, -1 while it is closed.
inline int Info_Window_Handle = -1;
inline bool Info_Window_Open = false;

// OK box, information icon, "Information Message". Copy: ' ', '  ' + text, ' '.
void Show_Information(std::string_view text, std::optional<int> unit = std::nullopt);
// OK box, exclamation icon, "Warning Message". Copy: ' ****',
// ' **** WARNING: ' + text, ' ****'.
void Show_Warning(std::string_view text, std::optional<int> unit = std::nullopt);
// OK box, exclamation icon, "Error Message". Copy: ' ****',
// ' **** ERROR: ' + text, ' ****', ' ', then ' **** Subroutine: ' + routine
// when given; with stop true, '' and ' **** The Program Will Stop Here.',
// after which the program ends through the run time's stop path (units
// flushed and closed) with status 1, so that a script or launcher sees the
// failure. Without a unit the stop flag is not looked at: the call returns.
void Show_Error(std::string_view text, std::optional<int> unit = std::nullopt,
                std::optional<std::string_view> routine = std::nullopt,
                std::optional<bool> stop = std::nullopt);
// The refusal of a routine that is not built yet: the text "<routine> is
// not built yet", as a text or shown in the error box above.
std::string Not_Built_Text(std::string_view routine);
void Show_Not_Built(std::string_view routine);
// Yes/No box with the question icon and the title (blank when absent, cut
// at 80 characters). The pressed button is read from the kit afterwards
// (guikit::message_box_answer(), 1 for Yes).
void Ask_Yes_No(std::string_view text, std::optional<std::string_view> title = std::nullopt);
// As Ask_Yes_No, with the stop icon.
void Ask_Yes_No_Stop(std::string_view text, std::optional<std::string_view> title = std::nullopt);
// Appends the text (without trailing blanks) and CR LF to the info window,
// opening it first when closed: a child window "Info Window" of half the
// screen's width and height, with a text editor that is editable for mode 1
// and read-only for mode 0 (and for any other mode).
void Add_Info_Window_Line(std::string_view text, std::optional<int> mode = std::nullopt);
// Closes the info window when open; the handle becomes -1 in every case.
void Close_Info_Window();

}  // namespace messages
