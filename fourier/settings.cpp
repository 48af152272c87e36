/*
 * Builds the main window and keeps the user's colours, pens, browser and last directory in small
 * text files between sessions. Init_Map_Window puts the defaults in Map_View and Palette first and
 * then lets Read_Map_Settings replace what the settings file supplies, so a missing or short file
 * still leaves usable values. Settings are recognised by their position in the file, not by a key,
 * except for the browser line. Read_Map_Settings and Write_Map_Settings therefore have to change
 * together.
 */
#include "fourier/settings.h"

#include <ctime>

#include "fourier/input_file.h"
#include "fourier/map_window.h"
#include "fourier/menu_states.h"
#include "library/text/text_basics.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/os/directories.h"
#include "platform/os/environment.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::fourier {

namespace {

// Rests on OS_Tag, which says UNIX until Init_Program_State has asked the kit.
bool windows() { return OS_Tag == "WIND"; }

std::string home_path(std::initializer_list<std::string_view> parts) {
  std::string p = os::environment_text("HOME");
  for (auto s : parts) p += Dir_Separator + std::string(s);
  return p;
}

struct Line_Numbers {
  std::array<float, 10> v{};
  std::array<int, 10> iv{};
  int n = 0;
};
// Callers test the count before they use a number, so a line with too few numbers leaves the
// remaining settings as they were.
Line_Numbers numbers_of(std::string_view s) {
  Line_Numbers r;
  text::GETNUM(s, r.v, r.iv, r.n);
  return r;
}

// The empty test must come first, since front() on an empty view is undefined. The '!' is looked
// for in the first column only, so callers pass lines already shifted left.
bool comment_or_blank(std::string_view l) { return runtime::Trim_Right(l).empty() || l.front() == '!'; }

// Any mode other than 2 or 3 falls back to set 1. In mode 3 the parts are packed by hand: (255,
// 128, 0) becomes 255 + 256 * 128 = 33023.
void apply_level_colours() {
  const auto& v = Map_View;
  for (int i = 0; i < Max_Levels; ++i) {
    int c = packed(Level_Colour_Set_1[static_cast<std::size_t>(i)]);
    if (v.Level_Colour_Mode == 2) c = packed(Level_Colour_Set_2[static_cast<std::size_t>(i)]);
    if (v.Level_Colour_Mode == 3)
      c = v.Level_Red[static_cast<std::size_t>(i)] + 256 * v.Level_Green[static_cast<std::size_t>(i)] +
          65536 * v.Level_Blue[static_cast<std::size_t>(i)];
    Palette[static_cast<std::size_t>(Palette_First_Level + i)] = c;
  }
}

}  // namespace

void Set_Menu_Enabled(int command, bool enabled) { guikit::set_menu_enabled(command, enabled); }

// The i2 fields pad a one-digit day or month with a blank, not a zero.
std::string Date_Text(int day, int month, int year) {
  return "Date: " + runtime::Format_Text("(i2,a1,i2,a1,i4)", {day, "-", month, "-", year});
}

// The variable matters only on Windows, where an empty one leaves a bare file name, resolved in
// the current directory. Elsewhere the path is fixed under HOME.
std::string Settings_Path(std::string_view variable) {
  if (windows()) {
    const std::string v = runtime::Adjust_Left(os::environment_text(variable));
    if (trim(v).empty()) return "vlumeria.set";
    return trim(v) + Dir_Separator + "vlumeria.set";
  }
  return home_path({".zqs", "vlumeria.set"});
}

void Init_Map_Window() {
  guikit::Main_Window_Options o;
  o.title = "VLumeria Program";
  o.menu = Main_Menu;
  o.toolbar = Main_Toolbar;
  o.status_bar = true;
  guikit::open_main_window(o);
  guikit::status_bar_set_parts({5000, 3000, guikit::Status_Rest});
  // These commands need something loaded or done first; Load_Map_Input and Run_Fourier_Program
  // switch several of them on.
  for (int c : {Menu_Edit, Menu_Calculations, Menu_Plot, Menu_Save, Menu_Fourier_Program, Menu_Output_Fourier})
    Set_Menu_Enabled(c, false);
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // The C library counts months from 0 and years from 1900, hence the two additions.
  guikit::status_bar_put_text(3, Date_Text(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900));
  auto& v = Map_View;
  v.Level_Colour_Mode = 1;
  for (int i = 0; i < Max_Levels; ++i) {
    Palette[static_cast<std::size_t>(Palette_First_Level + i)] = packed(Level_Colour_Set_1[static_cast<std::size_t>(i)]);
    v.Level_Pen[static_cast<std::size_t>(i)] = {Palette_First_Level + i, 0, 1};
  }
  Read_Map_Settings("QUORVANE");
  Reset_Map_View();
}

void Read_Map_Settings(std::string_view variable) {
  const std::string path = Settings_Path(variable);
  Settings_File = path;
  // The path and Program_Dir are recorded before the file is looked for, so they are set even when
  // there are no settings to read.
  Program_Dir = trim(runtime::Adjust_Left(os::environment_text(variable)));
  if (!os::file_info(path).exists) return;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Settings_Unit, path, o) != runtime::Io_Ok) return;
  const auto next = [](std::string& line) {
    if (runtime::Read_Record(Settings_Unit, line) != runtime::Io_Ok) return false;
    // The record is cut to Name_Length before it is shifted left, so leading blanks use up part of
    // the 150 characters.
    line = runtime::Adjust_Left(line.substr(0, std::min<std::size_t>(line.size(), Name_Length)));
    return true;
  };
  const auto next_item = [&](std::string& line) {
    while (next(line))
      if (!comment_or_blank(line)) return true;
    return false;
  };
  auto& v = Map_View;
  std::string line;
  if (next_item(line)) {
    const auto n = numbers_of(line);
    if (n.n >= 1) v.Background_Colour = n.iv[0];
    if (n.n >= 2) v.Foreground_Colour = n.iv[1];
    if (next_item(line)) {
      const auto m = numbers_of(line);
      // The mode is taken only from a line with exactly one number; otherwise the current mode
      // stays and decides how the lines below are read.
      if (m.n == 1) v.Level_Colour_Mode = m.iv[0];
      if (v.Level_Colour_Mode == 1 || v.Level_Colour_Mode == 2 || v.Level_Colour_Mode == 3) {
        for (int i = 0; i < Max_Levels; ++i) {
          // Uses next, not next_item: every line here belongs to one level, so a comment or blank
          // line between them would take a level's place and shift the pens after it.
          if (!next(line)) break;
          const auto l = numbers_of(line);
          auto& pen = v.Level_Pen[static_cast<std::size_t>(i)];
          if (v.Level_Colour_Mode == 3) {
            if (l.n >= 1) {
              // Undoes the packing of Write_Map_Settings: 33023 gives red 255, green 128, blue 0.
              // The colour comes first on the line, which moves line type and width one place to
              // the right.
              const int c = l.iv[0];
              v.Level_Red[static_cast<std::size_t>(i)] = c & 255;
              v.Level_Green[static_cast<std::size_t>(i)] = (c >> 8) & 255;
              v.Level_Blue[static_cast<std::size_t>(i)] = (c >> 16) & 255;
            }
            if (l.n >= 2) pen.Line_Type = l.iv[1];
            if (l.n >= 3) pen.Line_Width = l.iv[2];
          } else {
            if (l.n >= 1) pen.Line_Type = l.iv[0];
            if (l.n >= 2) pen.Line_Width = l.iv[1];
          }
        }
      }
      if (!windows()) {
        while (next(line)) {
          // Earlier lines that do not start with "Brow" are passed over, and the first that does
          // ends the search. A line without '=' makes Browser blank.
          if (comment_or_blank(line) || line.rfind("Brow", 0) != 0) continue;
          const auto eq = line.find('=');
          Browser = eq == std::string::npos ? std::string() : runtime::Adjust_Left(line.substr(eq + 1));
          break;
        }
      }
    }
  }
  runtime::Close_Unit(Settings_Unit);
  Palette[Palette_Background] = v.Background_Colour;
  Palette[Palette_Foreground] = v.Foreground_Colour;
  // Mode 1 needs no work here, because Init_Map_Window has already put set 1 in the palette.
  if (v.Level_Colour_Mode == 2 || v.Level_Colour_Mode == 3) apply_level_colours();
}

void Write_Map_Settings(std::string_view variable) {
  const std::string path = Settings_Path(variable);
  // The directory has to exist before the settings file can be written into it.
  if (!windows()) os::make_directory(home_path({".zqs"}));
  const auto& v = Map_View;
  std::vector<std::string> l;
  // Heading lines start with '!' so that next_item skips them; none may be added among the level
  // lines.
  l.push_back("!---- Background /Foreground ----!");
  l.push_back(runtime::Format_Text("(2i20)", {v.Background_Colour, v.Foreground_Colour}));
  l.push_back("!---- Levels ----!");
  l.push_back(runtime::Format_Text("(i3)", {v.Level_Colour_Mode}));
  for (int i = 0; i < Max_Levels; ++i) {
    const auto& p = v.Level_Pen[static_cast<std::size_t>(i)];
    // The colours of modes 1 and 2 come from built-in sets, so only line type and width are saved.
    if (v.Level_Colour_Mode == 1 || v.Level_Colour_Mode == 2) {
      l.push_back(runtime::Format_Text("(2i5)", {p.Line_Type, p.Line_Width}));
    } else if (v.Level_Colour_Mode == 3) {
      const int c = v.Level_Red[static_cast<std::size_t>(i)] + 256 * v.Level_Green[static_cast<std::size_t>(i)] +
                    65536 * v.Level_Blue[static_cast<std::size_t>(i)];
      l.push_back(runtime::Format_Text("(i15,2i5)", {c, p.Line_Type, p.Line_Width}));
    }
  }
  if (!windows()) {
    l.push_back("!---- Browser for Linux version ----!");
    // The reader shifts lines left before comparing, so the leading blanks do not hide the "Brow"
    // prefix.
    l.push_back("  Browser = " + Browser.str());
    l.push_back(" ");
  }
  Replace_File_With_Lines(path, l);
}

// A mode beginning with 'w' or 'W' saves the current directory; any other, an empty or an absent
// one restores it.
void Read_Last_Directory(std::optional<std::string_view> mode) {
  bool write = false;
  if (mode) {
    const std::string m = trim(*mode);
    write = !m.empty() && (m[0] == 'w' || m[0] == 'W');
  }
  std::string memory, suite;
  if (windows()) {
    std::string dir = trim(os::environment_text("QUORVANE"));
    if (dir.empty()) dir = trim(os::environment_text("VLUMERIA"));
    // With neither variable set there is no place for the files, and nothing is read, written or
    // changed.
    if (dir.empty()) return;
    memory = dir + Dir_Separator + "vlumeria.dir";
    suite = dir + Dir_Separator + "ziv.set";
  } else {
    memory = home_path({".vlumeria_dir"});
    suite = home_path({".zqs", "ziv.set"});
  }
  Suite_Dir_Text = suite;
  if (write) {
    Replace_File_With_Lines(memory, {trim(os::current_directory())});
    return;
  }
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  // The suite's file takes precedence: once it exists, the program's own file is not consulted,
  // even if no LastD line has a value. Saving writes only the program's own file.
  if (os::file_info(suite).exists) {
    if (runtime::Open_Unit(Last_Dir_Unit, suite, o) != runtime::Io_Ok) return;
    std::string line;
    while (runtime::Read_Record(Last_Dir_Unit, line) == runtime::Io_Ok) {
      if (line.find("LastD") == std::string::npos) continue;
      const auto eq = line.find('=');
      const std::string dir = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
      Model.Work_Dir = dir;
      // An empty value does not end the search; a later LastD line may still supply a directory.
      if (!dir.empty()) {
        os::change_directory(dir);
        break;
      }
    }
    runtime::Close_Unit(Last_Dir_Unit);
    return;
  }
  if (os::file_info(memory).exists) {
    if (runtime::Open_Unit(Last_Dir_Unit, memory, o) != runtime::Io_Ok) return;
    std::string line;
    if (runtime::Read_Record(Last_Dir_Unit, line) == runtime::Io_Ok) {
      Model.Work_Dir = trim(line);
      if (!trim(line).empty()) os::change_directory(trim(line));
    }
    runtime::Close_Unit(Last_Dir_Unit);
  }
}

}  // namespace qv::fourier
