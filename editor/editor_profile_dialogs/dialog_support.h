// What the four dialogs share: the next message (kept as the shell's last
// message, which the code cells read), the titles, and reading and writing
// the value cells of the model's phase-and-pattern slots.
#pragma once
#include <string>
#include <string_view>

#include "platform/guikit/kit_types.h"

namespace qv::editor_profile_dialogs::detail {

guikit::Message Next_Message();
// "<head>Phase " + phase as (i2,2x) + <gap> + "Pattern " + pattern as (i1,1x).
std::string Dialog_Title(std::string_view head, int phase, int pattern, std::string_view gap);
guikit::Field_State State(bool on);
// False, with a message, for a phase or pattern outside the model's slots.
bool In_Model(int phase, int pattern);

// The value and codeword of slot k of the phase in the pattern.
float& Value(int phase, int k, int pattern);
float& Code(int phase, int k, int pattern);

// A value cell of slot k and its box at (column + 1, row).
void Put_Slot(int grid, int column, int row, int phase, int k, int pattern, std::string_view format);
// Reads a value cell into slot k and its box into the codeword; false (and
// nothing stored) when the cell holds no number.
bool Get_Slot(int grid, int column, int row, int phase, int k, int pattern);
// A real or integer cell; false when it holds no number (value untouched).
bool Get_Real(int grid, int column, int row, float& value);
bool Get_Int(int grid, int column, int row, int& value);
// Refine All and Fix All on one cell: a number is shown again with the
// status, in the format it was filled with; a cell without one is skipped.
void Restyle(int grid, int column, int row, std::string_view status, std::string_view format);
// The same on the odd columns 1, 3, ... up to the grid's column count.
void Restyle_Row(int grid, std::string_view status, std::string_view format);
// An enabled field of the current dialog.
bool Enabled(int field);
// The field-changed message of a cell, or of a field, that was changed
// where it was (not a move between two fields).
bool Changed_In_Place(const guikit::Message& m);

}  // namespace qv::editor_profile_dialogs::detail
