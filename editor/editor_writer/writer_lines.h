// The records of a control file being written by the editor: fixed-width
// fields through the edit-format layer, collected in memory before anything
// goes to the file.
// A value too wide for its field is never written as asterisks (the file
// would read back wrong): it goes into the narrowest wider field that holds
// it, after a blank, with a warning; so does a value that fills its field
// from a digit or a point, which would run into the field before it. A value that is not a finite number is
// refused: the first one names its record and field, and the caller writes
// nothing.
// Uses: the run time's edit formats.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"

namespace qv::editor_writer {

struct Editor_Lines {
  std::vector<std::string> records;
  std::vector<std::string> warnings;  // one per widened field, and the writer's own
  int widened = 0;
  std::string refusal;  // the first non-finite value, "" when none

  void line(std::string_view text) { records.emplace_back(text); }
  void warn(std::string_view text) { warnings.emplace_back(text); }
};

// Fw.d, Iw, Gw.d of one value (see above for too wide and non-finite values).
std::string F(Editor_Lines& out, float value, int w, int d);

// A coordinate, occupancy or cell parameter in w columns with every figure
// the width can hold (text::Precise_Field, All_Figures): Fw.d for a value
// read with at most d decimals, more decimals or the exponent form for a
// value a conversion made (an occupancy 1/24 is " 0.0416667" in F10.5).
// Non-finite and too wide values as F.
std::string P(Editor_Lines& out, float value, int w, int d);
// A displacement parameter (Biso, beta): the same, in one column more when
// w columns cannot keep five significant figures (text::Precise_Field_Widened):
// a beta of 1.5234e-4 in F9.5 is " 1.5234E-4".
std::string PD(Editor_Lines& out, float value, int w, int d);
std::string I(Editor_Lines& out, int value, int w);
std::string G(Editor_Lines& out, float value, int w, int d);

// A whole record of fixed layout (texts and integers only, whose widths the
// format does not bound, or bounds by design).
std::string format_line(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);

// The text without trailing blanks.
std::string trimmed(std::string_view s);

}  // namespace qv::editor_writer
