/*
 * Opens the main window and keeps its menus, buttons, status line and picture in step with the
 * current job. The job path in the shared shell state drives most of this: it is shown in the
 * status line and is the stem of the side-file and picture names. Read_Command_Line_File sets that
 * path, so it has to run before Open_Main_Window for the named job to appear at once. Functions
 * that change the panel put the previously selected dialog back, so that they can be called while
 * another one is in use.
 */
#include "editor/editor_shell/main_window.h"

#include <algorithm>
#include <ctime>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/menu_items.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/os/directories.h"
#include "platform/os/file_info.h"
#include "platform/runtime/arguments.h"

namespace qv::editor_shell {

namespace es = editor_settings;
namespace em = editor_model;

namespace {

// A longer argument is refused, not cut, since a shortened name could stand for another file.
constexpr std::size_t Command_Line_Name_Length = 250;

constexpr int Job_Menu_Items[] = {40041, 40008, 40009, 40036, 40022, 40002, 40023, 40025, 40013};
constexpr int Main_Buttons[] = {1002, 1004, 1005, 1030, 1457, 1006, 1008};

// Pairs an extension, written without its dot, with the menu item that depends on such files.
struct Side_File {
  const char* ext;
  int item;
};
constexpr Side_File Side_Files[] = {{"pcr", 40023}, {"dat", 40029}, {"irf", 40010}, {"shp", 40011},
                                    {"cor", 40019}, {"mic", 40030}, {"out", 40025}, {"sym", 40032},
                                    {"bac", 40026}, {"sum", 40024}, {"sub", 40027}, {"hkl", 40028},
                                    {"int", 40031}, {"atm", 40033}, {"dis", 40034}, {"inp", 40035}};

// Always two characters wide: 7 gives " 7", 12 gives "12", and 123 or -12 gives "**".
std::string i2(int v) {
  std::string s = std::to_string(v);
  if (s.size() > 2) return "**";
  return std::string(2 - s.size(), ' ') + s;
}

}  // namespace

void Read_Command_Line_File() {
  // Cleared first, so that a missing or refused argument leaves no job.
  es::Editor_Shell_State.Job_Path.clear();
  if (runtime::Command_Argument_Count() < 1) return;
  const std::string arg = runtime::Command_Argument(1);
  if (arg.size() > Command_Line_Name_Length) {
    messages::Show_Error("The control file named on the command line is longer than " +
                         std::to_string(Command_Line_Name_Length) + " characters and is not loaded: " + arg);
    return;
  }
  es::Editor_Shell_State.Job_Path = es::Without_Extension(arg);
}

// The month counts from 1. Day 5, month 4, year 2005 gives " 5/ 4/2005"; a year of more than four
// digits is not cut.
std::string Status_Date(int day, int month, int year) {
  std::string y = std::to_string(year);
  if (y.size() < 4) y = std::string(4 - y.size(), ' ') + y;
  return i2(day) + "/" + i2(month) + "/" + y;
}

// The hour right-aligned, minutes and seconds zero-padded as a clock shows
// them: "13:56:04", " 9:05:00".
std::string Status_Time(int hour, int minute, int second) {
  // One digit gets a leading zero, 5 becoming "05"; anything else falls back to i2.
  const auto z2 = [](int v) { return v >= 0 && v < 10 ? "0" + std::to_string(v) : i2(v); };
  return i2(hour) + ":" + z2(minute) + ":" + z2(second);
}

void Show_Status_Line() {
  guikit::select_window(guikit::Main_Window);
  const std::string& job = es::Editor_Shell_State.Job_Path;
  guikit::status_bar_put_text(1, job.empty() ? std::string(" ") : job);
  guikit::status_bar_put_text(2, "Profiles: " + i2(em::Run_Dimensions.NPATT));
  guikit::status_bar_put_text(3, "Phases: " + i2(em::Job_Controls.Nph));
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // The C library counts months from 0 and years from 1900, hence the two additions.
  guikit::status_bar_put_text(4, Status_Date(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900));
  guikit::status_bar_put_text(5, Status_Time(t.tm_hour, t.tm_min, t.tm_sec));
}

void Set_File_Menu_State(bool enabled) {
  for (int item : Job_Menu_Items) guikit::set_menu_enabled(item, enabled);
}

void Set_Main_Buttons_State(bool enabled) {
  const int before = guikit::current_dialog();
  guikit::dialog_select(Main_Panel);
  for (int b : Main_Buttons)
    guikit::field_set_state(b, enabled ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
  // 0 means that no dialog was selected, so there is nothing to go back to.
  if (before != 0 && before != Main_Panel) guikit::dialog_select(before);
}

void Build_User_Tools_Menu() {
  auto& s = es::Editor_Settings;
  // The count comes from the settings and is held to the size of the Tools array before it is used
  // as an index.
  const int n = std::clamp(s.Tool_Count, 0, es::Max_User_Tools);
  if (n == 0) {
    guikit::set_menu_enabled(40042, false);
    return;
  }
  // The first tool takes over menu item 40043, which exists already; only the further ones are
  // inserted.
  guikit::set_menu_caption(40043, s.Tools[0].Caption);
  s.Tools[0].Command = 40043;
  int after = 40043;
  for (int i = 2; i <= n; ++i) {
    es::User_Tool& t = s.Tools[static_cast<std::size_t>(i - 1)];
    // Tool 2 gets command 40145, tool 3 gets 40146. Each is inserted after the one before, which
    // keeps the order of the settings.
    t.Command = 40143 + i;
    guikit::insert_menu_item(after, t.Command, t.Caption);
    after = t.Command;
  }
}

// An item is enabled when at least one file matches the job path, anything, and the extension: for
// "quartz" both "quartz.dat" and "quartz1.dat" count.
void Update_Side_File_Menu() {
  const std::string& job = es::Editor_Shell_State.Job_Path;
  for (const Side_File& f : Side_Files)
    guikit::set_menu_enabled(f.item, os::count_directory(job + "*." + f.ext) > 0);
}

void Reset_Job_Picture() {
  const int before = guikit::current_dialog();
  guikit::dialog_select(Main_Panel);
  guikit::field_put_image(Job_Picture_Field, Job_Picture_Field);
  if (before != 0 && before != Main_Panel) guikit::dialog_select(before);
}

void Show_Job_Picture() {
  auto& st = es::Editor_Shell_State;
  st.Picture_File.clear();
  if (st.Job_Path.empty()) return;
  // The order decides: with both files present the .png is taken.
  for (const char* ext : {".png", ".bmp"}) {
    const std::string p = st.Job_Path + ext;
    if (os::file_info(p).exists) {
      st.Picture_File = p;
      break;
    }
  }
  // Without a picture file the field is left alone; Reset_Job_Picture is what puts the standard
  // image back.
  if (st.Picture_File.empty()) return;
  guikit::select_window(guikit::Main_Window);
  const int before = guikit::current_dialog();
  guikit::dialog_select(Main_Panel);
  guikit::field_load_picture(Job_Picture_Field, st.Picture_File);
  if (before != 0 && before != Main_Panel) guikit::dialog_select(before);
}

void Open_Main_Window() {
  guikit::Main_Window_Options o;
  o.title = "Editor of PCR Files";
  o.x = 15;
  o.y = 15;
  o.menu = Main_Menu;
  o.toolbar = Main_Toolbar;
  o.content_dialog = Main_Panel;
  o.status_bar = true;
  guikit::open_main_window(o);
  // Five parts for the five texts of Show_Status_Line, so they are set up before it is called.
  guikit::status_bar_set_parts({6400, 900, 900, 900, 900});
  Show_Status_Line();
  Show_Job_Picture();
}

void Show_About() {
  guikit::dialog_load(102);
  guikit::field_put_text(1351, "ViGOL (version 2.00)");
  guikit::field_put_text(1312, "Apr-2005");
  // A modal dialog returns from this call once it is closed, so no message loop is needed before
  // the unload.
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  guikit::dialog_unload();
}

}  // namespace qv::editor_shell
