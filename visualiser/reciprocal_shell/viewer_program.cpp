/*
 * Frames one run of the viewer: start-up settings, main window, event loop and saved settings,
 * with the drawing helpers for the start screen and captions. State passes between the steps
 * through the shared Environment and Window_State rather than through parameters. Settings are
 * read first, because that step fills in the system tag and path separator that the path building
 * and argument splitting rely on. A directory given in the argument is applied after the
 * remembered one, and the directory current when the loop ends is the one saved.
 */
#include "visualiser/reciprocal_shell/viewer_program.h"

#include <fstream>

#include "library/text/text_basics.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/system.h"
#include "platform/guikit/windows.h"
#include "platform/os/directories.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "visualiser/reciprocal_geometry/lattice_nodes.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_loop.h"

// Declared at global scope, outside the namespace, so that the qualified call ::kavrel_resources()
// below finds it.
const qv::guikit::Resource_Set& kavrel_resources();

namespace qv::reciprocal_shell {

const guikit::Resource_Set& Viewer_Resources() { return ::kavrel_resources(); }

namespace {

std::string Trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Strips leading spaces only, not tabs; a string of nothing but spaces comes back empty.
std::string Left_Justified(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  return std::string(s.substr(k));
}

// Depends on Os_Tag, so it answers correctly only after Read_Viewer_Settings has set the tag.
bool Is_Windows() { return Environment.Os_Tag.trimmed() == "WIND"; }

std::string Zqs_Directory() {
  const char sep = Environment.Path_Separator;
  return Trim(os::environment_text("HOME")) + sep + ".zqs";
}

}  // namespace

// Windows uses the suite directory, or the bare file name when that is blank; other systems use
// the .zqs directory under HOME. Os_Tag, Path_Separator and Suite_Directory must already be set.
std::string Settings_Path(bool for_reading) {
  const char* name = (for_reading && Is_Windows()) ? "KavR.set" : "kavr.set";
  if (Is_Windows()) {
    const std::string suite(Environment.Suite_Directory.trimmed());
    return Left_Justified(suite.empty() ? std::string(name) : suite + Environment.Path_Separator + name);
  }
  return Left_Justified(Zqs_Directory() + Environment.Path_Separator + name);
}

void Read_Viewer_Settings() {
  Environment.Suite_Directory = os::environment_text("QUORVANE");
  Environment.Os_Tag = guikit::operating_system() == guikit::Operating_System::Windows ? "WIND" : "UNIX";
  Environment.Path_Separator = guikit::directory_separator();
  Environment.Work_Path = Settings_Path(true);
  // Taken before the loop below can change directory, since Write_Viewer_Settings returns here at
  // the end.
  Environment.Start_Directory = os::current_directory();
  std::ifstream in(Environment.Work_Path, std::ios::binary);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    // A record is read into 80 characters; a carriage return ending it is
    // the line end of a file written on Windows.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The cut comes before the left adjustment, so leading spaces count towards the 80 characters.
    if (line.size() > 80) line.resize(80);
    line = Left_Justified(line);
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    if (text::Lower_Case(std::string_view(line).substr(0, 5)) != "lastd") continue;
    const std::size_t eq = line.find('=');
    // For "  LastDirectory = /data/run1" the text after the equals sign is " /data/run1", which is
    // stored as "/data/run1".
    Environment.Last_Directory = Trim(Left_Justified(eq == std::string::npos ? line : line.substr(eq + 1)));
    if (!Environment.Last_Directory.empty()) os::change_directory(Environment.Last_Directory);
  }
}

void Write_Viewer_Settings() {
  if (!Is_Windows()) {
    const std::string dir = Zqs_Directory();
    if (!os::directory_exists(dir)) os::make_directory(dir);
  }
  const std::string path = Settings_Path(false);
  // Must precede the return to Start_Directory at the end, or the start directory would be saved
  // instead of the last one used.
  Environment.Last_Directory = os::current_directory();
  const std::string temporary = path + ".tmp";
  bool written = false;
  {
    // The inner block closes the stream before the temporary file is renamed or deleted.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      out << "! Last Working Directory \n"
          << "  LastDirectory = " << Trim(Environment.Last_Directory) << "\n"
          << "   \n";
      // Flushing pushes the buffered text out, so a failed write shows in the stream state tested
      // next; if the file never opened, written stays false.
      out.flush();
      written = static_cast<bool>(out);
    }
  }
  if (!written) os::delete_file(temporary);
  else os::replace_file_with(path, temporary);
  if (!Environment.Start_Directory.empty()) os::change_directory(Environment.Start_Directory);
}

// Splits the argument at its last separator: with '/', "data/a.cif" gives directory "data" and
// file "a.cif". Without a separator the whole argument is the file part and the directory stays as
// it was. With no argument all three fields are left empty.
void Read_Viewer_Command_Line() {
  Environment.File_Code.blank();
  Environment.Argument_Directory.blank();
  Environment.Work_Path.clear();
  if (runtime::Command_Argument_Count() >= 1) {
    Environment.Work_Path = runtime::Command_Argument(1).substr(0, 512);
    const std::size_t sep = Environment.Work_Path.rfind(Environment.Path_Separator);
    if (sep != std::string::npos) {
      Environment.Argument_Directory = Environment.Work_Path.substr(0, sep);
      Environment.File_Code = Environment.Work_Path.substr(sep + 1);
    } else {
      Environment.File_Code = Environment.Work_Path;
    }
  }
  if (!Environment.Argument_Directory.is_blank()) os::change_directory(Environment.Argument_Directory.trimmed());
}

// Parts count from 1: the odd ones 1, 3 and 5 hold fixed labels, and the wider part after each is
// left for its value, such as the cell in part 2.
void Reset_Viewer_Status_Bar() {
  guikit::status_bar_set_parts({900, 5000, 720, 850, 290, 600, guikit::Status_Rest}, {0, 1, 0, 1, 0, 1, 0});
  guikit::status_bar_put_text(1, "Cell Parameters:");
  guikit::status_bar_put_text(3, "Space group:");
  guikit::status_bar_put_text(5, "HKL:");
}

void Open_Main_Window() {
  guikit::Main_Window_Options options;
  options.title = Main_Title;
  options.menu = Main_Menu;
  options.toolbar = Main_Toolbar;
  options.status_bar = true;
  guikit::open_main_window(options);
  Reset_Viewer_Status_Bar();
  Window_State.Child_Window = -1;
}

void Clear_Viewer_Graphics() {
  guikit::select_window(guikit::Main_Window);
  guikit::set_background_colour(0);
  guikit::clear_target();
  reciprocal_geometry::Reset_Drawing_Area();
  Set_User_Units(0, 0, 1, 1);
}

void Draw_Start_Screen() {
  guikit::select_window(guikit::Main_Window);
  guikit::set_background_colour(0);
  guikit::clear_target();
  reciprocal_geometry::Reset_Drawing_Area();
  Set_User_Units(0, 0, 1, 1);
  guikit::set_colour(Yellow);
  guikit::set_text_justify(guikit::Justify::Centre);
  guikit::set_text_font(103, guikit::Text_Bold, 0.04, 0.06);
  guikit::draw_text(0.5, 0.65, "Reciprocal Lattice Visualizer");
  guikit::set_text_font(101, guikit::Text_Bold, 0.015, 0.03);
  guikit::draw_text(0.5, 0.35, std::string(Viewer_Version) + "  " + Viewer_Date);
  guikit::set_text_style(0);
}

// Draws in unit-square coordinates at the top right, then puts back the caller's units if any were
// set, so a plot can go on drawing in its own scale. At most length characters are shown, and a
// negative length counts as zero.
void Draw_Corner_Caption(const std::string& text, int length) {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  const bool had = Current_Units(x1, y1, x2, y2);
  guikit::set_graphics_units(0, 0, 1, 1);
  guikit::set_text_justify(guikit::Justify::Right);
  guikit::set_text_font(101, guikit::Text_Bold, 0.01, 0.03);
  guikit::set_colour(Yellow);
  const std::string shown = Trim(std::string_view(text).substr(0, static_cast<std::size_t>(std::max(0, length))));
  guikit::draw_text(0.95, 0.95, shown);
  guikit::set_text_font(101, 0, 0.013333, 0.033333);
  if (had) Set_User_Units(x1, y1, x2, y2);
}

// The fields can be filled only once the dialog is loaded, so a failed load returns at once; the
// modal show holds here until the box is closed, and then it is unloaded.
void Show_Viewer_About() {
  if (!guikit::dialog_load(About_Dialog)) return;
  guikit::field_put_text(1180, Viewer_Version);
  guikit::field_put_text(1181, Viewer_Date);
  guikit::field_put_text(1179, "Quorvane reciprocal-space viewer");
  guikit::dialog_show(guikit::Dialog_Mode::Modal, -1, -1);
  guikit::dialog_unload();
}

int Reciprocal_Viewer_Main() {
  Read_Viewer_Settings();
  Read_Viewer_Command_Line();
  Open_Main_Window();
  Reciprocal_Viewer_Loop();
  Write_Viewer_Settings();
  guikit::close_main_window();
  return 0;
}

}  // namespace qv::reciprocal_shell
