/*
 * Lets the user edit four maximum sizes and one fraction kept in a text file, changing the values
 * and keeping the rest of each line where it can. Write_Dimension_File reads the file into lines,
 * takes the values from them, fills the dialog and handles its messages. On OK the fields are read
 * and checked, and only then are the lines rewritten and the file replaced. The four maximums are
 * known by their place as the first four lines, not by their keys; the fraction is searched for
 * after them.
 */
#include "launcher/launcher_shell/dimension_dialog.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "launcher/suite_settings/launcher_settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"

namespace qv::launcher_shell {

namespace {

constexpr const char* Keys[] = {"MaxPOINT", "MaxREFLX", "MaxPARAM", "MaxOVERL"};
// Runs parallel to Keys, to the max array and to the first four lines of the file: index i means
// the same quantity in all of them, so their order must change together.
constexpr int Fields[] = {1048, 1049, 1050, 1051};
constexpr int Shorten_Field = 1052;

// Where "=" is and where the first "!" after it is (npos each when absent).
struct Marks {
  std::size_t eq = std::string::npos;
  std::size_t bang = std::string::npos;
};

Marks marks_of(const std::string& line) {
  Marks m;
  m.eq = line.find('=');
  const auto b = line.find('!');
  if (m.eq != std::string::npos && b != std::string::npos && b > m.eq) m.bang = b;
  return m;
}

bool read_integer(std::string_view text, int& value) {
  // The starting value tells a read that stored nothing from one that did. `value` changes only on
  // success, so a caller's default survives a bad text.
  int v = INT_MIN;
  if (runtime::List_Read_Text(text, {v}) != runtime::Io_Ok || v == INT_MIN) return false;
  value = v;
  return true;
}

bool read_real(std::string_view text, double& value) {
  double v = std::nan("");
  // NaN plays the part INT_MIN plays above, and the same test refuses infinities.
  if (runtime::List_Read_Text(text, {v}) != runtime::Io_Ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::size_t shorten_line(const std::vector<std::string>& lines) {
  // The search starts after the four maximums, so the word in one of their remarks is not mistaken
  // for the key.
  for (std::size_t i = 4; i < lines.size(); ++i)
    if (lines[i].find("shorten") != std::string::npos) return i;
  return std::string::npos;
}

void put_at(std::string& line, std::size_t col0, std::string_view text) {
  // The line is first padded with blanks, since replace throws when the column lies past the end.
  if (line.size() < col0 + text.size()) line.resize(col0 + text.size(), ' ');
  line.replace(col0, text.size(), text);
}

// The fraction as few decimals as read back to it exactly (F6.3 for the
// usual 0.7), so that a value typed is the value the file holds.
std::string shorten_field(double v) {
  // 0.7 stops at once with F6.3, while 0.12345 goes on to five decimals and F8.5. The width d + 3
  // leaves one blank before a value below 1.
  for (int d = 3; d <= 17; ++d) {
    const std::string f = runtime::Format_Text("(F" + std::to_string(d + 3) + "." + std::to_string(d) + ")", {v});
    double back = std::nan("");
    if (runtime::List_Read_Text(f, {back}) == runtime::Io_Ok && back == v) return f;
  }
  // 17 significant digits are enough to bring back any double exactly.
  return runtime::Format_Text("(ES24.16)", {v});
}

std::string trimmed_right(std::string s) {
  s.resize(static_cast<std::size_t>(runtime::Trimmed_Length(s)));
  return s;
}

}  // namespace

std::vector<std::string> Standard_Dimension_Lines() {
  return {
      "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
      "MaxREFLX  = 20000     ! Maximum number of reflections",
      "MaxPARAM  =   300     ! Maximum number of free parameters",
      "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
      "shorten   =  0.7      ! Control the size of the window corresponding to the wzq2k program",
  };
}

std::vector<std::string> Dimension_File_Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A newline at the very end adds no empty line, but empty lines in between are kept, so
  // positions in the file hold.
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    // A carriage return is dropped, so a rewritten file has plain newlines throughout.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.emplace_back(l);
    start = end + 1;
  }
  return lines;
}

Dimension_Values Read_Dimension_Lines(const std::vector<std::string>& lines) {
  Dimension_Values v;
  if (lines.size() < 4) return v;
  for (std::size_t i = 0; i < 4; ++i) {
    const Marks m = marks_of(lines[i]);
    // A line without both marks leaves the default in its place and does not stop the others from
    // being read.
    if (m.eq == std::string::npos || m.bang == std::string::npos) continue;
    read_integer(std::string_view(lines[i]).substr(m.eq + 1, m.bang - m.eq - 1), v.max[i]);
  }
  const auto s = shorten_line(lines);
  if (s != std::string::npos) {
    const auto eq = lines[s].find('=');
    // The text runs on past any "!", but just one number is asked for and it stands first.
    if (eq != std::string::npos) read_real(std::string_view(lines[s]).substr(eq + 1), v.shorten);
  }
  return v;
}

std::vector<std::string> Rewrite_Dimension_Lines(std::vector<std::string> lines, const Dimension_Values& v) {
  const std::vector<std::string> standard = Standard_Dimension_Lines();
  if (lines.size() < 4) lines = standard;
  for (std::size_t i = 0; i < 4; ++i) {
    // Seven places hold at most 9999999, the bound that Check_Dimension_Values names, so the
    // values must be checked before they come here.
    const std::string field = runtime::Format_Text("(I7)", {v.max[i]});
    std::string& line = lines[i];
    const Marks m = marks_of(line);
    // Columns e+1 .. b-2 (1-based) take the value; the column before "!" is
    // made blank too, so that nothing of the old value joins the new one.
    if (m.eq == std::string::npos || m.bang == std::string::npos || m.bang < m.eq + 9) {
      // Nine columns from "=" to "!" leave room for the seven digits and a blank. A tighter line
      // is replaced by the standard one, where "=" is at index 10 and the field starts at 11.
      line = standard[i];
      put_at(line, 11, field);
      continue;
    }
    line.replace(m.eq + 1, m.bang - (m.eq + 1), std::string(m.bang - (m.eq + 1), ' '));
    put_at(line, m.eq + 1, field);
  }
  const auto s = shorten_line(lines);
  if (s != std::string::npos) {
    const std::string field = shorten_field(v.shorten);
    std::string& line = lines[s];
    // After this the line surely has an "=", which the arithmetic below relies on.
    if (marks_of(line).eq == std::string::npos) line = standard[4];
    const Marks m = marks_of(line);
    // Room is needed for a blank, the field and a blank before "!". In the standard line "=" is at
    // 10 and "!" at 22; a field of six needs 19, so it fits at 12 to 17.
    if (m.bang != std::string::npos && m.bang >= m.eq + 3 + field.size()) {
      line.replace(m.eq + 1, m.bang - (m.eq + 1), std::string(m.bang - (m.eq + 1), ' '));
      put_at(line, m.eq + 2, field);
    } else {
      // No room before "!", or no "!": the old value (up to "!", or the
      // first word after "=") gives way to a blank and the field, and the
      // rest of the line follows unchanged.
      std::size_t end = m.bang;
      if (end == std::string::npos) {
        end = m.eq + 1;
        while (end < line.size() && line[end] == ' ') ++end;
        while (end < line.size() && line[end] != ' ') ++end;
      }
      // "shorten = 0.7 text" with 0.8 becomes "shorten =  0.800 text". The extra blank is added
      // only before "!", since otherwise the rest starts with its own blank or is empty.
      line = line.substr(0, m.eq + 1) + " " + field + (m.bang != std::string::npos ? " " : "") + line.substr(end);
    }
  }
  for (auto& l : lines) l = trimmed_right(l);
  return lines;
}

// Gives the first problem found, or an empty text when all values are in range.
std::string Check_Dimension_Values(const Dimension_Values& v) {
  static const char* const labels[] = {
      "Maximum number of data points per pattern", "Maximum number of reflections",
      "Maximum number of free parameters", "Maximum number of reflections contributing to a point"};
  for (std::size_t i = 0; i < 4; ++i)
    if (v.max[i] < 1 || v.max[i] > Max_Dimension)
      return std::string(Keys[i]) + " (field " + std::to_string(Fields[i]) + ", " + labels[i] +
             ") must lie between 1 and 9999999, not " + std::to_string(v.max[i]);
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(v.shorten > 0 && v.shorten <= 1))
    return "shorten (field 1052, Fractional size of the windows reserved for wzq2k) must lie in (0, 1], not " +
           runtime::Format_Text("(G12.5)", {v.shorten});
  return {};
}

void Write_Dimension_File() {
  const std::string file(suite_settings::Launcher_Settings.Dim_File.trimmed());
  std::vector<std::string> lines;
  {
    // Opened in binary so that line ends arrive unchanged. A missing file leaves no lines and is
    // no error: defaults are shown and the standard lines serve as the base.
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      lines = Dimension_File_Lines(text.str());
    }
  }
  Dimension_Values v = Read_Dimension_Lines(lines);
  if (lines.size() < 4) lines = Standard_Dimension_Lines();
  if (!guikit::dialog_load(Dimensions_Dialog)) return;
  for (std::size_t i = 0; i < 4; ++i) guikit::field_put_int(Fields[i], v.max[i]);
  guikit::field_put_real(Shorten_Field, v.shorten);
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  for (;;) {
    const guikit::Message m = guikit::next_message();
    // This loop takes every message while the dialog is open, and those of other windows are
    // dropped.
    if (m.window != Dimensions_Dialog) continue;
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.kind != guikit::Message_Kind::Push_Button) continue;
    if (m.value1 == guikit::Button_Cancel) break;
    if (m.value1 != guikit::Button_Ok) continue;
    // A fresh copy for each OK, so a refused attempt leaves nothing behind in v.
    Dimension_Values got = v;
    std::string problem;
    for (std::size_t i = 0; i < 4 && problem.empty(); ++i)
      if (!guikit::field_get_int(Fields[i], got.max[i]))
        problem = std::string(Keys[i]) + " (field " + std::to_string(Fields[i]) + ") does not hold an integer";
    if (problem.empty() && !guikit::field_get_real(Shorten_Field, got.shorten))
      problem = "shorten (field 1052) does not hold a number";
    if (problem.empty()) problem = Check_Dimension_Values(got);
    if (!problem.empty()) {
      messages::Show_Error(problem + ": the file " + file + " is not written");
      // The dialog stays open with what was typed, so the user can correct it and press OK again.
      continue;
    }
    std::string text;
    // The lines are passed by value, so a retry after a failed write starts again from the text
    // first read.
    for (const auto& l : Rewrite_Dimension_Lines(lines, got)) text += l + "\n";
    if (!os::write_file_whole(file, text)) {
      messages::Show_Error("The dimensions file " + file + " could not be written (" + std::strerror(errno) +
                           "); it is left as it was");
      continue;
    }
    break;
  }
  // Cancel, closing and a successful write all leave the loop to here. The failed load above
  // returned earlier, with nothing to unload.
  guikit::dialog_unload();
}

}  // namespace qv::launcher_shell
