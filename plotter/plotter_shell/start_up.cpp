/*
 * Fills the plotter's shared configuration and preferences with built-in defaults, then finds from
 * the environment and small text files where the last session worked. init_configure has to run
 * first, because init_directories depends on the OS_Code and Dir_Sep it sets. init_directories
 * opens the files, hands their streams to the parsers, stores what they return and may change the
 * process's working directory. Save_Directory_Memory closes the circle by writing the line that
 * Last_Directory_From_Memory parses.
 */
#include "plotter/plotter_shell/start_up.h"

#include <cctype>
#include <fstream>

#include "library/messages/message_windows.h"
#include "platform/os/directories.h"
#include "platform/os/environment.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/stop.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"

namespace qv::plotter_shell {

namespace ps = plot_state;

namespace {

constexpr int Settings_Line_Width = 132;
constexpr int Directory_Line_Width = 512;

// One line of at most `width` characters (the rest of a longer line is
// skipped); false at the end of the input.
bool read_line(std::istream& in, int width, std::string& line) {
  line.clear();
  int c = in.get();
  // Only an end met before the first character counts as the end of input: a last line without a
  // newline is still returned, and an empty line gives true with empty text.
  if (c == std::char_traits<char>::eof()) return false;
  while (c != std::char_traits<char>::eof() && c != '\n') {
    // Characters past the width are read but not stored, so the next call starts at the next line
    // and not in the middle of this one.
    if (static_cast<int>(line.size()) < width) line += static_cast<char>(c);
    c = in.get();
  }
  // The files are opened in binary, so the carriage return of a CR LF line end arrives here and
  // would otherwise stay at the end of a directory name.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool exists(const std::string& path) { return os::file_info(path).exists; }

std::string left_adjusted(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// An existing, readable plain file opened for reading.
bool open_existing(const std::string& path, std::ifstream& in) {
  // The directory test is needed because on some systems opening a directory as a stream succeeds
  // and only the reading fails.
  if (!exists(path) || os::directory_exists(path)) return false;
  in.open(path, std::ios::binary);
  return in.is_open();
}

// Puts one Dir_Sep between the two. A blank directory would give a path at the root, so callers
// test for blank first.
std::string join(std::string_view dir, std::string_view name) {
  return trimmed(dir) + ps::Plotter_Configuration.Dir_Sep + std::string(name);
}

// Removes one separator at most, so that join does not double it; a directory that is the
// separator alone becomes blank.
void drop_trailing_separator(runtime::Fixed_Text<512>& dir) {
  std::string d = trimmed(dir.view());
  if (!d.empty() && d.back() == ps::Plotter_Configuration.Dir_Sep) d.pop_back();
  dir = d;
}

// Anything other than "WIND" or "MACO" takes the Linux defaults; init_configure has already
// stopped on an unknown system.
void set_outside_programs(std::string_view os_code) {
  auto& c = ps::Plotter_Configuration;
  auto& e = ps::Plot_Preferences.environment;
  const bool win = os_code == "WIND", mac = os_code == "MACO";
  e.editor_program = win ? "notepad.exe" : mac ? "bbedit" : "gedit";
  c.explorer_program = win ? "explorer.exe" : mac ? "open ." : "gnome-open";
  e.browser_program = win ? "C:\\Program Files\\Internet Explorer\\iexplore.exe" : mac ? "open -a firefox" : "firefox";
  e.pdf_reader = win ? "" : mac ? "open -a acroread" : "acroread";
  e.cif_viewer = "";
  e.ps_viewer = "";
  // Linux: the numor commands unpack a ".Z" file with it, so it decompresses.
  e.compression_program = win ? "7zFM " : mac ? "" : "gzip -d";
  c.terminal_program = win ? "cmd.exe" : "xterm";
  e.console_prefix = win ? "cmd /t:0e /c" : "xterm -e";
  // On Windows suite("ViGOL") gives "ViGOL.exe", elsewhere "ViGOL". The programs whose Windows
  // name also gains a leading "w" are written out instead.
  const auto suite = [win](const char* name) { return std::string(name) + (win ? ".exe" : ""); };
  e.refinement_program = suite("wzq2k");
  // The suite's programs by their deliverable names.
  c.pcr_editor_program = suite("ViGOL");
  c.viewer3d_program = suite("zq_studio");
  c.bond_valence_program = suite("gvark_nel");
  c.representation_program = suite("gtoluvern");
  c.fourier_program = suite("VLumeria");
  c.dicvol_program = win ? "wdicvol06.exe" : "dicvol06";
  c.propagation_search_program = suite("q_velmor");
  c.treor_program = win ? "wtreor90.exe" : "treor90";
  c.ito_program = win ? "wito15.exe" : "ito15";
  c.numor_program = "Pul_Varo";
  c.pdf_calc_program = "Kelmora";
}

}  // namespace

std::optional<std::string> Prefs_File_Name_From(std::string_view version_text) {
  std::string v(version_text);
  // The padding lets a short text have two characters after its dot, so the range test below fails
  // only for a dot near the end of a text of 30 characters or more.
  if (v.size() < 30) v.resize(30, ' ');
  const auto dot = v.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 2 >= v.size()) return std::nullopt;
  // For "Version: 0.50" the dot is at index 10, giving "0" and "50", hence "srpnt050.set".
  return "srpnt" + v.substr(dot - 1, 1) + v.substr(dot + 1, 2) + ".set";
}

void init_configure() {
  auto& c = ps::Plotter_Configuration;
  c.Program_Name = "Serapont-2006";
  c.Version_Text = "Version: 0.50";
  c.Version_Date = "June 2013";
  c.Subtitle_1 = "a Powder Diffraction graphic tool";
  c.Subtitle_2 = "for Windows, Linux and MacOS";
  auto& w = ps::Plot_Preferences.main_window;
  w.Window_Width = 800;
  w.Window_Height = 500;
  w.background = ps::Rgb(130, 200, 130);
  w.foreground = ps::Rgb(0, 0, 255);
  w.save_recent_files = true;
#if defined(_WIN32)
  c.OS_Code = "WIND";
#elif defined(__APPLE__)
  c.OS_Code = "MACO";
#elif defined(__linux__)
  c.OS_Code = "LINU";
#else
  c.OS_Code = "UNKN";
#endif
  const std::string os_code(c.OS_Code.trimmed());
  if (os_code == "UNKN") {
    messages::Show_Error("Fault: Unknown Operating System ");
    runtime::Program_Stop(1, "Fault: Unknown Operating System ");
  }
  c.Dir_Sep = os_code == "WIND" ? '\\' : '/';
  c.Line_End = "\r\n";
  set_outside_programs(os_code);
  c.Clipboard_Loaded = false;
  c.Start_Dir.blank();
  // Taken now, because init_directories may move the process to another working directory.
  c.Start_Dir = os::current_directory();
  const auto prefs = Prefs_File_Name_From(c.Version_Text.view());
  // The assignment below dereferences prefs, so it relies on this stop not returning.
  if (!prefs) runtime::Program_Stop(1, "Fault: /kserp_initialize/init_configure/03 bad setfilename");
  c.Prefs_File_Name = *prefs;
  c.Recent_Memory_File = "serapont.mlf";
  // "-" marks an empty entry; an exit with no file opened writes these marks out as they are.
  for (auto& r : c.Recent_Files) r = "-";
}

std::optional<std::string> Last_Directory_From_Settings(std::istream& in) {
  std::string line;
  while (read_line(in, Settings_Line_Width, line)) {
    const std::string l = runtime::Adjust_Left(line);
    if (runtime::Trim_Right(l).empty() || l[0] == '!') continue;
    // Only five characters are compared, so "LastDir = /data/x" matches too and yields "/data/x".
    std::string key = l.substr(0, 5);
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (key != "LASTD") continue;
    const auto eq = l.find('=');
    // The first matching line decides even without "=": the empty text, unlike nullopt, makes the
    // caller store a blank Last_Dir, and no directory change follows.
    if (eq == std::string::npos) return std::string();
    return left_adjusted(std::string_view(l).substr(eq + 1));
  }
  return std::nullopt;
}

std::optional<std::string> Last_Directory_From_Memory(std::istream& in) {
  std::string line;
  if (!read_line(in, Directory_Line_Width, line)) return std::nullopt;
  return left_adjusted(line);
}

std::string Last_PCR_File_From(std::istream& in, char dir_sep) {
  std::string line1, line2;
  if (!read_line(in, Directory_Line_Width, line1)) return {};
  if (!read_line(in, Settings_Line_Width, line2)) return {};
  const std::string second = left_adjusted(line2);
  if (second.empty()) return {};
  if (second.find(dir_sep) != std::string::npos) return second;
  // Line 1, the directory, keeps its leading blanks as written.
  const std::string joined = trimmed(line1) + second;
  return joined.size() > Directory_Line_Width ? joined.substr(0, Directory_Line_Width) : joined;
}

std::string Directory_Memory_Path() {
  const auto& c = ps::Plotter_Configuration;
  const std::string_view dir = c.Settings_Dir.trimmed();
  if (dir.empty()) return {};
  return join(dir, "serapont.dir");
}

void init_directories() {
  auto& c = ps::Plotter_Configuration;
  const std::string os_code(c.OS_Code.trimmed());
  const auto install = os::environment_variable("QUORVANE");
  c.Install_Dir.blank();
  // A value that is unset, empty, longer than 512 characters or not a directory leaves Install_Dir
  // blank.
  if (install && !install->empty() && install->size() <= 512 && os::directory_exists(*install)) c.Install_Dir = *install;
  c.Settings_Dir.blank();
  if (os_code == "WIND") {
    c.Settings_Dir = c.Install_Dir.view();
  } else {
    const std::string home = os::environment_text("HOME");
    // The 5 counts the separator and ".zqs", so the whole path fits in 512 characters.
    if (!home.empty() && home.size() + 5 <= 512) {
      c.Settings_Dir = home + c.Dir_Sep + ".zqs";
      const std::string dir(c.Settings_Dir.trimmed());
      if (!os::directory_exists(dir)) os::make_directory(dir);
    }
  }
  c.Last_Dir.blank();
  c.Last_PCR_File.blank();
  // Without an installation directory none of the start-up files is read, although Settings_Dir
  // may already be set.
  if (c.Install_Dir.trimmed().empty()) return;
  drop_trailing_separator(c.Install_Dir);
  drop_trailing_separator(c.Settings_Dir);
  // Tested again after the separators are dropped, since that can leave the directory blank.
  if (c.Settings_Dir.trimmed().empty()) return;

  const auto change_to_last = [&c] {
    const std::string dir(c.Last_Dir.trimmed());
    if (!dir.empty()) os::change_directory(dir);  // a directory that does not exist: stay
  };
  const std::string settings = join(c.Settings_Dir.view(), "ziv.set");
  // When ziv.set exists the directory memory is not consulted, even if ziv.set names no last
  // directory.
  if (exists(settings)) {
    std::ifstream in;
    // Returning here also skips the last control file below.
    if (!open_existing(settings, in)) return;
    if (const auto last = Last_Directory_From_Settings(in)) {
      c.Last_Dir = last->substr(0, 512);
      change_to_last();
    }
  } else if (const std::string memory = Directory_Memory_Path(); exists(memory)) {
    std::ifstream in;
    if (!open_existing(memory, in)) return;
    if (const auto last = Last_Directory_From_Memory(in)) {
      c.Last_Dir = *last;
      change_to_last();
    }
  }
  const std::string refinement = join(c.Settings_Dir.view(), "quorvane.dir");
  if (exists(refinement)) {
    std::ifstream in;
    if (!open_existing(refinement, in)) return;
    c.Last_PCR_File = Last_PCR_File_From(in, c.Dir_Sep);
  }
}

bool Save_Directory_Memory() {
  auto& c = ps::Plotter_Configuration;
  // Last_Dir is updated before the path is tested, so it changes even when nothing is written.
  c.Last_Dir = os::current_directory();
  const std::string path = Directory_Memory_Path();
  if (path.empty()) return false;
  return os::write_file_whole(path, std::string(c.Last_Dir.trimmed()) + '\n');
}

}  // namespace qv::plotter_shell
