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
std::string I(Control_File_Lines& lines, int value, int w);
std::string G(Control_File_Lines& lines, float value, int w, int d);

}  // namespace qv::control_file
