/*
 * Saves the file names of loaded "DATA" profiles as a list and loads such a list back as profiles.
 * Read_Buffer_List parses the text into a Buffer_List without touching the plotter's tables;
 * Read_Buffer_File then reads, tests and registers the names one after another. The shared count
 * ps::nperfiles is raised before a file is read, because the new number selects the slot to fill,
 * and is lowered again when that file fails. The format is asked for before the loop, since one
 * keyword serves the whole list.
 */
#include "plotter/datafiles/buffer_files.h"

#include <cstdio>

#include "library/diffraction_patterns/pattern_file.h"
#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/runtime/units.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/datafiles/pattern_opening.h"
#include "plotter/datafiles/recent_files.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/scattering_variables/xspace.h"

namespace qv::datafiles {

namespace ps = plot_state;
namespace dp = diffraction_patterns;

namespace {

constexpr char CR = '\r';
constexpr std::string_view Filter = "Buffer Data File (*.buf)|*.buf|";

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

std::string left(std::string_view s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a));
}

// Columns a..b (from 1) of a line, blank beyond its end.
std::string columns(const std::string& line, std::size_t a, std::size_t b) {
  // A start beyond the end of the string makes substr throw, so a line too short to reach column a
  // gives an empty text here. Columns 9..58 become substr(8, 50).
  if (line.size() < a) return {};
  return trim(line.substr(a - 1, b - a + 1));
}

}  // namespace

bool Read_Buffer_List(std::string_view path, Buffer_List& list) {
  list = Buffer_List{};
  int u = -1;
  text::Get_Free_Unit(u);
  if (u < 0) return false;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(u, path, o) != runtime::Io_Ok) return false;
  std::string line;
  bool header = true;
  while (runtime::Read_Record(u, line) == runtime::Io_Ok) {
    if (line.size() > 256) line.resize(256);
    const std::string t = trim(line);
    if (t.find_first_not_of(' ') == std::string::npos) break;  // a blank line ends header and list
    if (header) {
      const std::string l = left(t);
      // l has at least one character, because a blank line has already left the loop. Comments are
      // recognised in the header alone: after the first file name a line starting with "!" is
      // stored as a name.
      if (l[0] == '!' || l[0] == '#') continue;
      // rfind with position 0 tests the start of the line only, and in capitals. In "COMMENT Ni
      // powder" the word fills columns 1..7 and a blank column 8, so the title starts at 9; TITLE
      // is two letters shorter and starts at 7.
      if (l.rfind("COMMENT", 0) == 0) {
        list.title = columns(l, 9, 58);
        list.has_title = true;
        continue;
      }
      if (l.rfind("TITLE", 0) == 0) {
        list.title = columns(l, 7, 56);
        list.has_title = true;
        continue;
      }
      header = false;
    }
    list.files.push_back(t);
  }
  runtime::Close_Unit(u);
  return true;
}

void Write_Buffer_File() {
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Save, 0, Filter, "Save Buffer Data File", "", path)) return;
  if (runtime::File_Exists(path)) {
    guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 2,
                        std::string("The file exist,") + CR + "Do you want overwrite it?", "Over Write BUF file?");
    if (guikit::message_box_answer() != guikit::Answer_Yes) return;
  }
  Text_File_Writer w;
  bool ok = w.open(path);
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  for (int k = 1; ok && k <= ps::Loaded_Profiles(); ++k) {
    const auto& info = ps::Profile_Info(k);
    // Profiles of another origin are left out. "DATA" is also the origin that Read_Buffer_File
    // gives to the profiles it loads, so these are saved again.
    if (info.origin.trimmed() == "DATA")
      w.line(trim(info.profile_dir.view()) + sep + trim(info.profile_file.view()));
  }
  if (!ok || !w.commit()) messages::Show_Error("Unable to write buffer file!");
}

void Read_Buffer_File(std::string_view given) {
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  // Kept for the last line of the function, which must know whether the plot was empty before this
  // list.
  const int at_entry = ps::nperfiles;
  std::string name = trim(given.substr(0, std::min<std::size_t>(given.size(), 256)));
  if (name.find_first_not_of(' ') == std::string::npos) {
    if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, Filter, "Load Buffer Data File", "", name)) return;
    name = trim(name);
  }
  if (!runtime::File_Exists(name)) {
    guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 2, "File doesn't exist...",
                        "File doesn't exist");
    if (guikit::message_box_answer() != guikit::Answer_Yes) return;
  }
  Add_Recent_File(Whole_File_Name(name));
  plot_engine::Update_Recent_Files_Menu();
  if (!Ask_Format(Format_Code)) return;
  // Names of the list without a folder are read from the buffer file's own
  // folder: the part of its name before the last separator, or the current
  // folder when its name holds none ("/set.buf" lies in the root folder).
  const std::size_t last = name.rfind(sep);
  const bool buffer_has_dir = last != std::string::npos;
  const std::string buffer_dir = buffer_has_dir ? name.substr(0, last) : std::string();
  Buffer_List list;
  if (!Read_Buffer_List(name, list)) {
    messages::Show_Error("Unable to read buffer file ");
    return;
  }
  if (list.has_title) ps::Plot_Preferences.graph2d.title_multi = list.title;
  // Format codes count from 1 and the keyword table from 0, so code 1 takes entry 0.
  const std::string keyword(Format_Keywords[static_cast<std::size_t>(Format_Code - 1)]);
  for (const std::string& line : list.files) {
    // Tested before the count is raised, so that nperfiles cannot pass Max_Profiles in this loop.
    if (ps::nperfiles + 1 > ps::Max_Profiles) {
      messages::Show_Error("The maximum number of profiles has been attained!");
      return;  // uniform_profiles unchanged
    }
    const int n = ++ps::nperfiles;
    const std::size_t s = line.rfind(sep);
    const std::string dir = s == std::string::npos ? std::string() : trim(line.substr(0, s));
    const std::string file = left(s == std::string::npos ? line : line.substr(s + 1));
    std::string path = line;
    // With the list in "/set.buf" buffer_dir is empty but buffer_has_dir is true, so "a.dat"
    // becomes "/a.dat"; with the list in "set.buf" it stays "a.dat". A name that has its own
    // folder is used as written.
    if (dir.find_first_not_of(' ') == std::string::npos)
      path = buffer_has_dir ? buffer_dir + sep + trim(file) : trim(file);
    std::printf(" Reading file: %s\n", path.c_str());
    std::fflush(stdout);
    auto& p = ps::Profile_Pattern(n);
    // The slot may still hold a profile that was there before; the reset keeps its values from
    // mixing with the new ones.
    p = ps::Diffraction_Pattern_Type{};
    dp::Read_Pattern_File(path, p, keyword);
    if (dp::Pattern_Error_State.flag) {
      messages::Show_Error("ERROR Opening file: " + trim(file) + CR + trim(dp::Pattern_Error_State.message.view()));
      ps::nperfiles = n - 1;
      break;  // the profiles read before it stay
    }
    // The tests of the pattern opener: an empty or inverted pattern would
    // break every later search of its points, a point that is not finite or
    // a negative variance every plot and fit.
    std::string why;
    // Point_Fault runs only on a pattern that passed the first test, and its text then replaces
    // why; an empty text means no fault. Either way why holds the reason shown below.
    if (!Pattern_Is_Usable(p, why) || !(why = Point_Fault(p, path, Format_Code)).empty()) {
      messages::Show_Error("ERROR Opening file: " + trim(file) + CR + why);
      ps::nperfiles = n - 1;
      continue;
    }
    const std::size_t comm = p.title.view().find("COMM");
    // Drops everything up to and including "COMM" and the blanks after it: "COMM  Ni powder"
    // becomes "Ni powder". left returns a new string, so the title is not read while it is being
    // overwritten.
    if (comm != std::string_view::npos) p.title = left(p.title.view().substr(comm + 4));
    dp::Set_Pattern_Arrays_Mode(p, "DATA");
    Set_File_Profile_Info(ps::Profile_Info(n), trim(file), dir, "DATA", "");
    bool failed = true;
    std::string message;
    scattering_variables::Check_New_Profile_XSpace(p, ps::Profile_Info(n), failed, message);
    if (failed) {
      messages::Show_Error(trim(message.substr(0, 200)));
      ps::nperfiles = n - 1;
    }
  }
  // True only when the plot was empty at the start and at least two profiles stayed. Three names
  // with one dropped still give 2 and true; one profile loaded beforehand gives false. The break
  // after an unreadable file also arrives here.
  ps::Uniform_Profiles = at_entry == 0 && ps::nperfiles >= 2;
}

}  // namespace qv::datafiles
