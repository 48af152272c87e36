/*
 * Turns the lines of vigol.set into the settings record and back. Start-up finds the installation
 * directory, tag and separator, clears the rest, reads the lines and last builds the help
 * directory. At exit the record is formatted again and passed to Replace_File_Contents. The line
 * functions work on the record they are given, while Read_Editor_Settings and
 * Write_Editor_Settings share the global one, so the reading has to come first.
 */
#include "editor/editor_settings/settings_file.h"

#include <fstream>

#include "editor/editor_settings/file_replace.h"
#include "platform/guikit/system.h"
#include "platform/os/directories.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"

namespace qv::editor_settings {

namespace {

// Only blanks are removed, not tabs; the result is a view into the caller's text.
std::string_view left_adjusted(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string trimmed(std::string_view s) {
  s = left_adjusted(s);
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

// Blanks are dropped after the cut, because the cut itself can leave one at the end: "ab cd" cut
// to 3 gives "ab".
std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// Tag, separator and installation directory outlive the reset. The help directory does not, so it
// has to be built afterwards.
void Clear_Editor_Settings(Editor_Settings_Type& s) {
  const std::string tag = s.OS_Tag, install = s.Install_Directory;
  const char sep = s.Separator;
  s = Editor_Settings_Type{};
  s.OS_Tag = tag;
  s.Separator = sep;
  s.Install_Directory = install;
}

// Tools are added after those already in `s`, and fields without a line keep their value, so a
// fresh reading needs a cleared record.
void Read_Settings_Lines(const std::vector<std::string>& lines, Editor_Settings_Type& s,
                         std::vector<std::string>& notes) {
  int number = 0;
  for (const std::string& raw : lines) {
    ++number;
    std::string_view whole = raw;
    // The file is opened in binary mode, so a line ended by CR LF still carries its CR, which
    // would become part of the value.
    if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
    const std::string_view full = left_adjusted(whole);
    // Leading blanks are gone before the 80 characters are counted, so indentation costs nothing.
    const std::string_view line = full.substr(0, Settings_Line_Length);
    if (line.empty() || line.front() == '!') continue;
    const std::string_view key = line.substr(0, 5);
    const auto eq = line.find('=');
    // Without "=" the value is empty, and the keys other than "Tools" then blank their field.
    const std::string value = eq == std::string_view::npos ? std::string() : trimmed(line.substr(eq + 1));
    if (key == "Edito") s.Outside_Editor = value;
    else if (key == "Quorv") s.Refinement_Program = value;
    else if (key == "Brows") s.Browser = value;
    else if (key == "LastD") s.Last_Directory = value;
    else if (key == "Tools") {
      if (eq == std::string_view::npos) continue;
      // Returns rather than skips: a LastDirectory line after the eleventh tool is not read
      // either.
      if (s.Tool_Count >= Max_User_Tools) {
        s.Tool_Count = Max_User_Tools;
        return;
      }
      // Measured on `full`, since `line` is already cut and could never be too long.
      if (full.size() > Settings_Line_Length) {
        // Cut at 80 characters, the command would name another program.
        notes.push_back("Line " + std::to_string(number) + " of the settings file (a tool) is longer than " +
                        std::to_string(Settings_Line_Length) + " characters and is not used");
        continue;
      }
      User_Tool t;
      const std::string_view rest = line.substr(eq + 1);
      // For "Tools Defined = view.exe Text= Viewer", `rest` is " view.exe Text= Viewer" and `text`
      // is 10, which gives the command "view.exe" and the caption "Viewer".
      const auto text = rest.find("Text=");
      if (text != std::string_view::npos) {
        t.Command_Line = trimmed(rest.substr(0, text));
        t.Caption = cut(trimmed(rest.substr(text + 5)), Tool_Caption_Length);
      } else {
        t.Command_Line = trimmed(rest);
        t.Caption = cut(t.Command_Line, Tool_Caption_Length);
      }
      s.Tools[static_cast<std::size_t>(s.Tool_Count++)] = t;
    }
  }
}

// The " " entries and the "!" headings are skipped on reading. The other labels must keep their
// first five characters, by which Read_Settings_Lines knows them.
std::vector<std::string> Settings_File_Lines(const Editor_Settings_Type& s) {
  std::vector<std::string> out{"! External ASCII Editor for ViGOL", "  Editor = " + trimmed(s.Outside_Editor), " ",
                               "! Executable Quorvane program", "  Quorvane = " + trimmed(s.Refinement_Program), " "};
  if (s.OS_Tag == "UNIX") {
    out.push_back("! Browser for Linux version");
    out.push_back("  Browser = " + trimmed(s.Browser));
    out.push_back(" ");
  }
  out.push_back("! Last Directory Worked");
  out.push_back("  LastDirectory = " + trimmed(s.Last_Directory));
  out.push_back(" ");
  out.push_back("! External Programs");
  for (int i = 0; i < s.Tool_Count && i < Max_User_Tools; ++i) {
    const User_Tool& t = s.Tools[static_cast<std::size_t>(i)];
    out.push_back("  Tools Defined = " + trimmed(t.Command_Line) + " Text= " + trimmed(t.Caption));
  }
  out.push_back(" ");
  return out;
}

std::string Settings_File_Path(const Editor_Settings_Type& s) {
  const std::string sep(1, s.Separator);
  if (s.OS_Tag == "WIND") {
    const std::string install = trimmed(s.Install_Directory);
    // Without an installation directory the bare name is used, relative to the working directory.
    return install.empty() ? std::string("vigol.set") : install + sep + "vigol.set";
  }
  return os::environment_text("HOME") + sep + ".zqs" + sep + "vigol.set";
}

void Read_Editor_Settings(std::vector<std::string>& notes) {
  Editor_Settings_Type& s = Editor_Settings;
  // These three are set before the clearing, which keeps them, and before Settings_File_Path,
  // which depends on them.
  s.Install_Directory = cut(os::environment_text("QUORVANE"), Settings_Line_Length);
  s.OS_Tag = guikit::operating_system() == guikit::Operating_System::Windows ? "WIND" : "UNIX";
  s.Separator = guikit::directory_separator();
  Clear_Editor_Settings(s);
  std::ifstream in(Settings_File_Path(s), std::ios::binary);
  if (in) {
    std::vector<std::string> lines;
    std::string line;
    // A settings file is a handful of lines; a runaway one is not read past
    // what could ever matter.
    while (lines.size() < 100000 && std::getline(in, line)) {
      if (line.size() > 4096) line.resize(4096);
      lines.push_back(line);
    }
    Read_Settings_Lines(lines, s, notes);
  } else {
    // Applies only when the file cannot be opened; a file without a "Quorv" line leaves the
    // program blank until Write_Editor_Settings fills it.
    s.Refinement_Program = s.OS_Tag == "WIND" ? "wzq2k " : "zq2k  ";
  }
  s.Help_Directory = trimmed(s.Install_Directory) + s.Separator + "vigol_htman" + s.Separator;
}

void Read_Editor_Settings() {
  std::vector<std::string> notes;
  Read_Editor_Settings(notes);
}

bool Write_Editor_Settings(std::string& why) {
  Editor_Settings_Type& s = Editor_Settings;
  if (s.OS_Tag == "UNIX") {
    // Must name the same directory as the Unix branch of Settings_File_Path, or the file would be
    // written where none was made.
    const std::string dir = os::environment_text("HOME") + s.Separator + ".zqs";
    std::string reason;
    if (!os::directory_exists(dir) && !os::make_directory(dir, &reason)) {
      why = "The directory " + dir + " could not be made: " + reason;
      return false;
    }
  }
  // The default goes into the shared record, not just the file, and stays there even if the write
  // fails.
  if (trimmed(s.Refinement_Program).empty()) s.Refinement_Program = "wzq2k ";
  // A working directory too long for the field keeps the last one: cut, it
  // would name another directory.
  const std::string here = os::current_directory();
  if (!here.empty() && here.size() <= Settings_Line_Length) s.Last_Directory = here;
  std::string text;
  for (const std::string& l : Settings_File_Lines(s)) text += l + "\n";
  return Replace_File_Contents(Settings_File_Path(s), text, why);
}

}  // namespace qv::editor_settings
