// The lines of a control file being written: fixed-width fields through the
// edit-format layer, collected record by record before they go to the file.
// A value too wide for its field is never written as asterisks (the file
// would then read back wrong): it goes into the narrowest wider field that
// holds it, after a blank, and a warning is listed.
// Uses: the run time's edit formats and the run services' messages.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::control_file {

struct Control_File_Lines {
  std::vector<std::string> records;
  int widened = 0;  // fields written wider than their descriptor

  // A whole record, trailing blanks kept as given.
  void line(std::string_view text) { records.emplace_back(text); }
};

// Fields: Fw.d, Iw, Gw.d of the value; the text of a too-wide value is
// " " + the value in the narrowest wider field (a warning is listed once per
// field through Write_Message and counted in `lines.widened`).
std::string F(Control_File_Lines& lines, float value, int w, int d);
// A displacement parameter (Biso, beta) with five significant figures at
// least (text::Precise_Field_Widened): Fw.d when it keeps them, more
// decimals or the exponent form when not, and one column more when w
// columns cannot hold them (a beta of 1.5234e-4 in F9.5 is " 1.5234E-4").
// Non-finite and too wide values as F.
std::string D(Control_File_Lines& lines, float value, int w, int d);
// D for the displacement slots of an atom (4 Biso, 13 to 18 the betas), F
// for every other slot.
std::string Atom_Slot_Field(Control_File_Lines& lines, float value, int slot, int w, int d);
std::string I(Control_File_Lines& lines, int value, int w);
std::string G(Control_File_Lines& lines, float value, int w, int d);

}  // namespace qv::control_file
