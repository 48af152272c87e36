// What the refinement dialogs share: the next message of a dialog (kept as
// the shell's last message, a probe called first), value cells read back
// with a failure flag that stays set until cleared, value cells shown again
// with a status, the titles ending in the pattern or phase, the signed
// background kind of a pattern and the yellow of the count spinners.
// Uses: the refinement-code cells, the editor's model and shell state, the
// kit's dialogs and grids.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_types.h"

namespace qv::editor_refinement_dialogs {

// Called with the dialog's number each time one of these dialogs waits for
// its next message; empty by default. A test looks at the dialog through it.
inline std::function<void(int dialog)> Refinement_Dialog_Probe;

namespace detail {

constexpr int Yellow = 255 + 256 * 255;

guikit::Message Next_Message(int dialog);

// "Pattern " and the pattern number as one digit.
std::string Pattern_Tag(int pattern);
// "Phase " and the phase number right-justified in two places.
std::string Phase_Tag(int phase);

// Nba of the pattern with its sign (the model keeps |Nba| and the sign).
int Signed_Nba(int pattern);
void Store_Signed_Nba(int pattern, int nba);

// Reads of cells and fields: a failed read (an empty or non-numeric cell)
// leaves the target as it was and sets the flag.
struct Cell_Reads {
  bool failed = false;
  void clear();
  void real(int grid, int column, int row, float& value);
  // The value and the codeword from the box to its right.
  void param(int grid, int value_column, int row, float& value, float& code);
};
// A readable value cell put back with `status`; an unreadable one left.
void Restyle_Cell(int grid, int column, int row, std::string_view status, std::string_view format);
// The value and its box with the status of the codeword.
void Show_Param(int grid, int column, int row, float value, float code, std::string_view format);

int Spinner_Value(int spinner, int lo, int hi);
void Enable(int field, bool on);
bool Enabled(int field);

}  // namespace detail
}  // namespace qv::editor_refinement_dialogs
