// The keyword file: keywords in columns 1-4, values from column 5 (column 6
// for TITL, FILE and HKL_), the later line winning.
#include <string>

#include "calculators/spacegroup_check/spacegroup_check.h"
#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::spacegroup_check {

namespace {

// An empty or all-blank value comes back as an empty string. Only the space counts as blank here,
// so a leading tab stays.
std::string left_adjusted(std::string_view s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(s.substr(k));
}

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Gives a space for an empty or blank value, the same mark by which the checks after the loop know
// an unset system or centring letter.
char first_nonblank(std::string_view s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? ' ' : s[k];
}

// NaN fails the comparison with itself; infinities fall outside the two bounds.
bool is_finite_all(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!(v[i] == v[i]) || v[i] > 3.4e38f || v[i] < -3.4e38f) return false;
  return true;
}

}  // namespace

// Settings whose keyword does not occur keep their former value. An error sets stop_flag and
// returns at once, so values taken from earlier lines stay in Check_Settings.
void Read_Check_Keywords() {
  auto& s = Check_Settings;
  const std::string file = trimmed(s.keyword_file);
  std::vector<std::string> lines;
  if (!runtime::File_Exists(file) || !Read_Text_Lines(file, lines)) {
    messages::Show_Error("Error opening the file: " + file);
    s.stop_flag = 1;
    return;
  }
  int number = 0;
  for (std::string line : lines) {
    ++number;
    if (line.size() > 132) line.resize(132);
    // Padding lets the four-character key be cut from any line: "CEN" becomes "CEN ", which
    // matches no keyword and is passed over.
    if (line.size() < 4) line.resize(4, ' ');
    const std::string key = text::Upper_Case(std::string_view(line).substr(0, 4));
    const auto value_from = [&](std::size_t col) {
      return line.size() > col ? line.substr(col) : std::string();
    };
    const std::string v5 = value_from(4);
    const auto bad_value = [&] {
      messages::Show_Error("Error reading the value of " + key + " in line " + std::to_string(number) +
                           " of file " + file);
      s.stop_flag = 1;
    };
    // Reads into a local first, so a value that is refused leaves the setting as it was.
    const auto read_real = [&](float& target) {
      float x = 0;
      if (runtime::List_Read_Text(v5, {x}) != runtime::Io_Ok || !is_finite_all(&x, 1)) return false;
      target = x;
      return true;
    };
    if (key == "TITL") {
      s.title = left_adjusted(value_from(5));
      if (s.title.size() > 80) s.title.resize(80);
    } else if (key == "FILE") {
      s.reflection_file = trimmed(left_adjusted(value_from(5)));
    } else if (key == "SYST") {
      s.crystal_system = first_nonblank(v5);
    } else if (key == "CENT") {
      s.centred_letter = first_nonblank(v5);
    } else if (key == "THRE") {
      if (!read_real(s.threshold)) return bad_value();
    } else if (key == "NSIG") {
      if (!read_real(s.n_sigma)) return bad_value();
    } else if (key == "HKL_") {
      int code = 0;
      if (runtime::List_Read_Text(value_from(5), {code}) != runtime::Io_Ok) return bad_value();
      // Read_Check_Reflections takes 0 as fixed columns, 1 as free format and any other code as
      // CIF.
      s.format_code = code;
    } else if (key == "LAMB" || key == "WAVE") {
      if (!read_real(s.wavelength)) return bad_value();
    } else if (key == "CELL") {
      // All six values must be read and finite before the first is copied, so the cell is never
      // half replaced.
      float c[6] = {};
      if (runtime::List_Read_Text(v5, {c[0], c[1], c[2], c[3], c[4], c[5]}) != runtime::Io_Ok ||
          !is_finite_all(c, 6))
        return bad_value();
      for (int i = 0; i < 6; ++i) s.cell[static_cast<std::size_t>(i)] = c[i];
    } else if (key == "POWD") {
      // The keyword alone switches powder data on; its value is not looked at.
      s.powder = true;
    } else if (key == "ANGM") {
      if (!read_real(s.max_angle)) return bad_value();
    } else if (key == "DFWH") {
      if (!read_real(s.fwhm_factor)) return bad_value();
    }
  }
  // Tested after the loop because a later SYST line can still replace or blank the letter.
  if (s.crystal_system == ' ') {
    messages::Show_Error("Crystallographic system was undefined!\r\nKeyword file: " + file);
    s.stop_flag = 1;
    return;
  }
  s.crystal_system = text::Upper_Case(std::string(1, s.crystal_system))[0];
  if (std::string_view("MOTRHC").find(s.crystal_system) == std::string_view::npos) {
    messages::Show_Error(std::string("Illegal crystal system: ") + s.crystal_system + "\r\nKeyword file: " + file);
    s.stop_flag = 1;
    return;
  }
  // Only N, in either case, means not centred. A blank or any other letter becomes Y, so "n" gives
  // false and "x" gives true.
  char c = s.centred_letter == ' ' ? 'Y' : text::Upper_Case(std::string(1, s.centred_letter))[0];
  if (c == 'N') {
    s.centred = false;
  } else {
    c = 'Y';
    s.centred = true;
  }
  s.centred_letter = c;
  // Keeps what follows the last separator: with "/" as separator, "data/run.hkl" becomes
  // "run.hkl", which is then opened relative to the current directory.
  const auto sep = s.reflection_file.find_last_of(s.separator);
  if (sep != std::string::npos) s.reflection_file = s.reflection_file.substr(sep + 1);
}

}  // namespace qv::spacegroup_check
