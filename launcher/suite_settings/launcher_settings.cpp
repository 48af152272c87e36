/*
 * Turns the text of ziv.set into a Launcher_Settings_Record and back. At start-up
 * Init_Launcher_Defaults gathers the environment, fills the shared Launcher_Settings with defaults
 * and lays the file's lines over them, so a key the file lacks keeps its default.
 * Write_Suite_Settings goes the other way: it formats the same record and puts the new file in
 * place of the old. The defaults have to be set before a save, because Settings_File, the path
 * that is written, is one of them. Reader and writer spell the keys separately, so a key changed
 * in one must change in the other.
 */
#include "launcher/suite_settings/launcher_settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/guikit/system.h"
#include "platform/os/directories.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"

namespace qv::suite_settings {

namespace {

// The result is a view into s and lives no longer than the text behind it.
std::string_view trim_left(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
  return s.substr(k);
}

std::string trimmed(std::string_view s) {
  return std::string(runtime::Trim_Right(trim_left(s)));
}

// The value of a key line: the rest after the first "=", leading blanks
// removed; a line without "=" is its own value.
std::string_view value_of(std::string_view line) {
  // Only the first "=" separates, so a value may hold more of them: "Editor = ed --mode=x" gives
  // "ed --mode=x".
  const auto eq = line.find('=');
  return trim_left(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

void read_tool(std::string_view line, Launcher_Settings_Record& s) {
  if (s.Tools_Count >= Max_Tools) return;
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return;
  // The slot is claimed after the "=" was found, so a malformed line uses none up. The count is
  // not reset here: a second text read over the same record adds to its tools.
  User_Tool& t = s.User_Tools[static_cast<std::size_t>(s.Tools_Count++)];
  const std::string_view rest = line.substr(eq + 1);
  // " /opt/plot it Text= Plot" splits into the command "/opt/plot it" and the label "Plot"; the 5
  // below is the length of "Text=".
  const auto text = rest.find("Text=");
  if (text != std::string_view::npos) {
    t.Command = trim_left(rest.substr(0, text));
    t.Label = trim_left(rest.substr(text + 5));
  } else {
    t.Command = trim_left(rest);
    t.Label = trim_left(rest);
  }
}

// Matches the first five characters, case included, and ignores the rest of the key. A flag is set
// by the mere presence of its line, and no line clears one, so an absent flag relies on the
// defaults being false.
void read_line(std::string_view line, Launcher_Settings_Record& s) {
  line = trim_left(line);
  if (line.empty() || line[0] == '!' || runtime::Trimmed_Length(line) == 0) return;
  if (line.size() < 5) return;
  const std::string_view key = line.substr(0, 5);
  if (key == "r_fou") s.r_fourier = true;
  else if (key == "r_s20") s.r_s2006 = true;
  else if (key == "r_srp") s.r_srp = true;
  else if (key == "r_kvs") s.r_kvs = true;
  else if (key == "r_ves") s.r_vesta = true;
  else if (key == "r_zq2") {
    // The flag and the program name change together: Suite_Settings_Text writes only the flag, and
    // the name comes back from it here.
    s.r_zq2k = true;
    s.Refinement_Program = "zq2k";
  } else if (key == "Prefi" || key == "Behav" || key == "Brows") {
    const std::string_view v = value_of(line);
    // For these three a blank value keeps what the record holds; for the keys below it blanks the
    // field.
    if (runtime::Trimmed_Length(v) == 0) return;
    if (key == "Prefi") s.Prefix = v;
    else if (key == "Behav") s.Behaviour = v;
    else s.Browser = v;
  } else if (key == "Edito") s.Editor = value_of(line);
  else if (key == "VESTA") s.VESTA = value_of(line);
  else if (key == "Dysno") s.Dysnomia = value_of(line);
  else if (key == "PDFVi") s.PDFViewer = value_of(line);
  else if (key == "PSVie") s.PSViewer = value_of(line);
  else if (key == "Web_H") s.Web_Host = value_of(line);
  else if (key == "Halvo") s.Halvostra_Host = value_of(line);
  else if (key == "LastD") {
    std::string v(runtime::Trim_Right(value_of(line)));
    // An empty value stays empty, since a separator alone would name the root directory. The size
    // test leaves room for the separator in the 512-character field.
    if (!v.empty() && v.back() != s.Dir_Separator && v.size() < 512) v += s.Dir_Separator;
    s.LastDirectory = v;
  } else if (key == "Tools") read_tool(line, s);
}

std::string settings_environment_home() { return os::environment_text("HOME"); }

Settings_Environment environment_now() {
  Settings_Environment env;
  switch (guikit::operating_system()) {
    case guikit::Operating_System::Windows: env.os_tag = "WIND"; break;
    case guikit::Operating_System::Linux: env.os_tag = "LINU"; break;
    default: env.os_tag = "MACO"; break;
  }
  env.separator = guikit::directory_separator();
  env.quorvane = os::environment_text("QUORVANE");
  env.home = settings_environment_home();
  return env;
}

}  // namespace

// On Windows the name is put straight after quorvane_dir, which must therefore already end in its
// separator.
std::string Settings_File_Name(const Settings_Environment& env, std::string_view quorvane_dir) {
  const std::string sep(1, env.separator);
  if (env.os_tag == "WIND") return std::string(runtime::Trim_Right(quorvane_dir)) + "ziv.set";
  return trimmed(env.home) + sep + ".zqs" + sep + "ziv.set";
}

void Set_Launcher_Defaults(Launcher_Settings_Record& s, const Settings_Environment& env) {
  // Clearing the whole record drops the tools and flags of an earlier read, so a used record can
  // be set up again.
  s = Launcher_Settings_Record{};
  s.OS_Tag = env.os_tag;
  s.Dir_Separator = env.separator;
  std::string q = trimmed(env.quorvane);
  // The separator is added once here and the names below are simply appended: "/opt/q" gives
  // "/opt/q/quorvane.dim". An unset directory gets none, which leaves those names relative.
  if (!q.empty() && q.back() != env.separator) q += env.separator;
  s.Quorvane_Dir = q;
  s.Dim_File = q + "quorvane.dim";
  s.Refinement_Program = "wzq2k";
  s.Behaviour = "Expose";
  // Both prefixes start as the Windows ones on every system; the other branches replace Prefix but
  // leave Keep_Prefix.
  s.Prefix = "cmd /t:0e /c";
  s.Keep_Prefix = "cmd /t:0e /k";
  s.Settings_File = Settings_File_Name(env, q);
  if (env.os_tag == "WIND") {
    s.Browser = "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe";
    s.Terminal = "cmd.exe";
    s.File_Manager = "explorer.exe";
  } else if (env.os_tag == "LINU") {
    s.Browser = "firefox";
    s.Prefix = "xterm -geometry 140 -bg black -fg green -e";
    s.Terminal = "xterm";
    s.File_Manager = "gnome-open";
  } else {
    s.Editor = "open -e";
    s.Browser = "open";
    s.Prefix = "xterm -geometry 140 -bg white -fg black -e";
  }
  const std::string sep(1, env.separator);
  s.Help_Dir = q + (env.os_tag == "WIND" ? "Help" : "Html") + sep;
  s.Docs_Dir = q + "Docs" + sep;
}

void Read_Suite_Settings_Text(std::string_view text, Launcher_Settings_Record& s) {
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    // A last line without a line end is still read: end becomes the text's size, and the next
    // start lies past it and ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    read_line(line.substr(0, Max_Settings_Line), s);
    start = end + 1;
  }
}

std::string Suite_Settings_Text(const Launcher_Settings_Record& s) {
  std::string out;
  auto line = [&](std::string_view l) {
    out += l;
    out += '\n';
  };
  auto value = [](const auto& f) { return std::string(f.trimmed()); };
  line("! Behaviour of programs after running Quorvane from the Toolbar");
  // A flag that is off gets no line at all, because the reader would take its line as on, whatever
  // the value.
  if (s.r_fourier) line("r_fourier     !Run Fourier after Quorvane");
  if (s.r_kvs) line("r_kvs         !Run ZQ_Studio after Quorvane");
  if (s.r_srp) line("r_srp         !Run Serapont after Quorvane");
  if (s.r_s2006) line("r_s2006       !Run Serapont -2006 after Quorvane");
  if (s.r_vesta) line("r_vesta       !Run VESTA after Quorvane");
  if (s.r_zq2k) line("r_zq2k        !Run zq2k (Quorvane console) instead of wzq2k");
  const struct {
    const char* comment;
    const char* key;
    std::string v;
  } items[] = {
      {"! External ASCII Editor for the Toolbar", "  Editor = ", value(s.Editor)},
      {"! Executable VESTA program", "  VESTA = ", value(s.VESTA)},
      {"! Executable Dysnomia program", "  Dysnomia = ", value(s.Dysnomia)},
      {"! Browser program version", "  Browser = ", value(s.Browser)},
      {"! PDF Viewer program", "  PDFViewer = ", value(s.PDFViewer)},
      {"! PS Viewer program version", "  PSViewer = ", value(s.PSViewer)},
      {"! Behaviour of the toolbar (Always on Top - onTop, or Expose)", "  Behaviour = ", value(s.Behaviour)},
      {"! Prefix for launching console programs", "  Prefix = ", value(s.Prefix)},
  };
  for (const auto& it : items) {
    line(" ");
    line(it.comment);
    line(it.key + it.v);
  }
  if (!s.Web_Host.is_blank() || !s.Halvostra_Host.is_blank()) {
    line(" ");
    line("! Hosts of the web pages of the Help menu");
    if (!s.Web_Host.is_blank()) line("  Web_Host = " + value(s.Web_Host));
    if (!s.Halvostra_Host.is_blank()) line("  Halvostra_Host = " + value(s.Halvostra_Host));
  }
  line(" ");
  if (s.Tools_Count > 0) {
    line("! External Programs");
    for (int i = 0; i < s.Tools_Count && i < Max_Tools; ++i) {
      const User_Tool& t = s.User_Tools[static_cast<std::size_t>(i)];
      line("  Tools Defined = " + value(t.Command) + " Text= " + value(t.Label));
    }
    line(" ");
  }
  line("! Last Working Directory");
  line("  LastDirectory = " + value(s.LastDirectory));
  line(" ");
  return out;
}

void Init_Launcher_Defaults() {
  Launcher_Settings_Record& s = Launcher_Settings;
  Set_Launcher_Defaults(s, environment_now());
  const std::string file(s.Settings_File.trimmed());
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  Read_Suite_Settings_Text(text.str(), s);
  if (!s.LastDirectory.is_blank()) os::change_directory(s.LastDirectory.trimmed());
}

bool Write_Suite_Settings(std::string_view mode) {
  Launcher_Settings_Record& s = Launcher_Settings;
  const std::string file(s.Settings_File.trimmed());
  const std::filesystem::path path(file);
  std::string why;
  if (s.OS_Tag.trimmed() != "WIND" && path.has_parent_path() && !os::directory_exists(path.parent_path().string()) &&
      !os::make_directory(path.parent_path().string(), &why)) {
    messages::Show_Error("The settings file " + file + " cannot be written: its directory cannot be made (" + why + ")");
    return false;
  }
  // The shared record changes before the file is written, so it keeps the working directory even
  // if the write then fails.
  s.LastDirectory = trim_left(os::current_directory());
  const std::string text = Suite_Settings_Text(s);
  // The process number keeps two launchers that save at once out of the same temporary file.
  const std::string temp = file + ".new" + std::to_string(::getpid());
  bool ok = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) {
      out << text;
      // Flushing now brings a full disk to light in the stream's state, before the old file is
      // replaced.
      out.flush();
      ok = static_cast<bool>(out);
    }
    // errno is read inside the block because closing the stream at its end can change it.
    if (!ok) why = std::strerror(errno);
  }
  if (!ok) {
    os::delete_file(temp);
  } else if (!os::replace_file_with(file, temp)) {
    ok = false;
    why = std::strerror(errno);
  }
  if (!ok) {
    messages::Show_Error("The settings file " + file + " could not be written (" + why + "); it is left as it was");
    return false;
  }
  const std::string m(runtime::Trim_Right(mode));
  if (m.size() >= 10 && m.compare(0, 10, "dialog_box") == 0)
    messages::Show_Information(" Preferences have been saved in " + file + " setting file");
  return true;
}

}  // namespace qv::suite_settings
