#include "refinement/run_window/refinement_main.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "library/text/text_basics.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/system.h"
#include "platform/guikit/windows.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/os/peer_programs.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/dimension_file.h"
#include "refinement/run/job_files.h"
#include "refinement/run/sequential.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_window/job_choice.h"
#include "refinement/run_window/plot_state.h"
#include "refinement/run_window/sequential_dialog.h"
#include "refinement/run_window/window_sink.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::run_window {

namespace {
// Not 33: a run's set-up closes that unit (the domain-contribution file)
// and the temperature file is read on it, so the last-directory file would
// be lost by the first run, or written into a run's file.
constexpr int Directory_Unit = 88;
constexpr int Cmd_Load = 40001, Cmd_Run = 40003, Cmd_Exit = 40004, Cmd_Sequential = 40005, Cmd_Normal = 40006,
              Cmd_Edit = 40007;
constexpr int Red = 255;
constexpr double Click_Tolerance = 0.001;
constexpr std::string_view Window_Title = "Quorvane Program";

struct Zoom_State {
  double x0 = 0, y0 = 0;  // where the left button went down
  double x1 = 0, y1 = 0;  // the last corner drawn
  int dragging = 0;
};
Zoom_State zoom;

std::string sep() { return tables::Directory_Separator.str(); }

// `dir` with the separator appended when it is not blank and lacks it.
std::string with_separator(std::string dir) {
  dir = std::string(runtime::Trim_Right(dir));
  if (!dir.empty() && dir.back() != tables::Directory_Separator(1)) dir += sep();
  return dir;
}

void set_mode(int mode) {
  tables::Sequential_Mode = mode;
  guikit::set_menu_check(Cmd_Sequential, mode == 1);
  guikit::set_menu_check(Cmd_Normal, mode != 1);
}

runtime::Open_Options read_write(runtime::File_Status status) {
  runtime::Open_Options o;
  o.status = status;
  o.action = runtime::File_Action::Read_Write;
  return o;
}

// At start-up: the last-directory file, and the directory to start in.
void open_directory_file(bool with_arguments) {
  const std::string name(Directory_File_Name.trimmed());
  if (with_arguments) {
    run::Job_Directory = with_separator(os::current_directory());
    Directory_File_Open = runtime::Open_Unit(Directory_Unit, name, read_write(runtime::File_Status::Replace)) ==
                          runtime::Io_Ok;
    return;
  }
  run::Job_Directory.blank();
  if (!runtime::File_Exists(name)) {
    Directory_File_Open = runtime::Open_Unit(Directory_Unit, name, read_write(runtime::File_Status::New)) ==
                          runtime::Io_Ok;
    return;
  }
  Directory_File_Open = runtime::Open_Unit(Directory_Unit, name, read_write(runtime::File_Status::Old)) ==
                        runtime::Io_Ok;
  if (!Directory_File_Open) return;
  std::string line;
  if (runtime::Read_Record(Directory_Unit, line) == runtime::Io_Ok && line.size() <= 512) {
    run::Job_Directory = with_separator(runtime::Adjust_Left(line));
  }
}

void save_directory_file() {
  if (!Directory_File_Open || runtime::Rewind_Unit(Directory_Unit) != runtime::Io_Ok) return;
  runtime::Write_Record(Directory_Unit, run::Job_Directory.trimmed());
  runtime::Write_Record(Directory_Unit, tables::Run_File_Names.File_Code().trimmed());
  runtime::Flush_Unit(Directory_Unit);
}

// The main window's title names the job.
void show_job_title() {
  const std::string_view code = tables::Run_File_Names.File_Code().trimmed();
  guikit::set_window_title(guikit::Main_Window,
                           code.empty() ? std::string(Window_Title) : std::string(Window_Title) + " - " + std::string(code));
}

// Whether the command line named a job that was refused (its control file
// or its data file missing, a name too long, a sequential text too long).
bool command_line_refused = false;

// The command line: a sequential command text, or a job.
void take_command_line() {
  command_line_refused = true;
  const int n = runtime::Command_Argument_Count();
  const std::string first = runtime::Command_Argument(1);
  const std::string head = text::Lower_Case(first.substr(0, 3));
  if (head == "cyc" || head == "seq") {
    std::string command;
    for (int i = 2; i <= n; ++i) {
      if (!command.empty()) command += ' ';
      command += runtime::Command_Argument(i);
    }
    command = runtime::Adjust_Left(command);
    if (command.size() > 512) {
      run_services::Error_Message_Box("! The sequential command is longer than 512 characters !");
      return;
    }
    tables::Command_Text = command;
    command_line_refused = false;
    set_mode(1);
    if (command.find("multi_pattern") != std::string::npos) tables::Multi_Pattern_Sequential = true;
    Job_Loaded = true;
    run::Run_Sequential(tables::Command_Text.view());
    return;
  }
  std::optional<std::string> second;
  if (n >= 2) second = runtime::Command_Argument(2);
  const run::Job_Outcome outcome = run::Job_From_Arguments(first, second);
  if (outcome == run::Job_Outcome::Refused) return;
  // A job whose control file is missing was reported by the scan: the window
  // stays open for Load, with no job.
  if (!runtime::File_Exists(std::string(tables::Run_File_Names.File_Code().trimmed()) + ".pcr")) {
    tables::Run_File_Names.File_Code().blank();
    return;
  }
  // A data file named on the command line that does not exist: no run (no
  // other file is refined in its place); the window stays open for Load.
  if (outcome == run::Job_Outcome::Data_Missing) {
    run_services::Error_Message_Box(run::Missing_Data_Message());
    tables::Run_File_Names.File_Code().blank();
    return;
  }
  // A cancelled chooser leaves the data name blank: the run goes on, and the
  // control-file reader takes the code for it.
  if (outcome == run::Job_Outcome::Data_Needed) Find_Data_File();
  command_line_refused = false;
  set_mode(0);
  Job_Loaded = true;
  show_job_title();
  Start_Refinement_Run();
}

void edit_control_file() {
  if (!Job_Loaded) return;
  // The editor is the suite's ViGOL, looked for beside this program first;
  // the file name is one argument of its own, never a shell's text.
  const std::string editor = os::find_peer_program("ViGOL");
  if (editor.empty()) {
    run_services::Error_Message_Box("! The control-file editor ViGOL could not be started: " +
                                    os::peer_not_found_reason("ViGOL") + " !");
    return;
  }
  const std::vector<std::string> argv{editor, std::string(tables::Run_File_Names.File_Code().trimmed()) + ".pcr"};
  const os::Run_Result r = guikit::run_command(argv, 0);
  if (!r.started()) {
    run_services::Error_Message_Box("! The control-file editor ViGOL could not be started: " + r.reason + " !");
  }
}

void menu_command(int command, bool& done) {
  switch (command) {
    case Cmd_Load:
      if (tables::Sequential_Mode == 0) {
        bool cancelled = false;
        Select_Job_Files(cancelled);
        if (cancelled) return;
        Job_Loaded = true;
        show_job_title();
        Start_Refinement_Run();
      } else {
        tables::Command_Text.blank();
        run::Run_Sequential(tables::Command_Text.view());
      }
      Job_Loaded = true;
      return;
    case Cmd_Run:
      if (!Job_Loaded) {
        run_services::Error_Message_Box("! No job is loaded: choose its control file with Load !");
        return;
      }
      save_directory_file();
      Start_Refinement_Run();
      return;
    case Cmd_Exit: done = true; return;
    case Cmd_Sequential: set_mode(1); return;
    case Cmd_Normal: set_mode(0); return;
    case Cmd_Edit: edit_control_file(); return;
    default: return;  // 40002 and any other
  }
}

void band(double x0, double y0, double x1, double y1) { guikit::draw_rectangle(x0, y0, x1, y1); }

void mouse_down(const guikit::Message& m) {
  if (m.value1 == 1) {
    guikit::select_window(guikit::Main_Window, Plot_Pane);
    guikit::set_colour(Red);
    guikit::set_fill(guikit::Fill_Mode::Outline);
    guikit::set_xor_mode(true);
    zoom = {m.gx, m.gy, m.gx, m.gy, 1};
    band(zoom.x0, zoom.y0, zoom.x1, zoom.y1);
  } else if (m.value1 == 3) {
    guikit::select_window(guikit::Main_Window, Plot_Pane);
    Compute_Plot_Scales();
    Set_Plot_Units();
    Draw_Plot(1);
  }
}

void mouse_move(const guikit::Message& m) {
  if (zoom.dragging != 1) return;
  band(zoom.x0, zoom.y0, zoom.x1, zoom.y1);  // XOR: erases the last one
  band(zoom.x0, zoom.y0, m.gx, m.gy);
  zoom.x1 = m.gx;
  zoom.y1 = m.gy;
}

void mouse_up(const guikit::Message& m) {
  if (m.value1 != 1 || zoom.dragging != 1) return;
  band(zoom.x0, zoom.y0, zoom.x1, zoom.y1);
  guikit::set_xor_mode(false);
  band(zoom.x0, zoom.y0, m.gx, m.gy);
  zoom.dragging = 0;
  if (std::fabs(m.gx - zoom.x0) <= Click_Tolerance && std::fabs(m.gy - zoom.y0) <= Click_Tolerance) return;
  double ax = 0, ay = 0, bx = 0, by = 0;
  if (!guikit::graphics_to_presentation(zoom.x0, zoom.y0, ax, ay) ||
      !guikit::graphics_to_presentation(m.gx, m.gy, bx, by)) {
    return;  // no plot drawn yet: nothing to zoom into
  }
  Plot_Limits.X_Min = static_cast<float>(std::min(ax, bx));
  Plot_Limits.X_Max = static_cast<float>(std::max(ax, bx));
  Plot_Limits.Y_Min = static_cast<float>(std::min(ay, by));
  Plot_Limits.Y_Max = static_cast<float>(std::max(ay, by));
  Plot_Limits.Margin = 0.08f * (Plot_Limits.Y_Max - Plot_Limits.Y_Min);
  Set_Plot_Units();
  Draw_Plot(1);
}

void pane_message(const guikit::Message& m) {
  if (Plot_Pane == 0 || !Job_Loaded) return;
  switch (m.kind) {
    case guikit::Message_Kind::Mouse_Down:
      if (m.pane == Plot_Pane) mouse_down(m);
      break;
    case guikit::Message_Kind::Mouse_Move: mouse_move(m); break;
    case guikit::Message_Kind::Mouse_Up: mouse_up(m); break;
    case guikit::Message_Kind::Expose:
      guikit::select_window(guikit::Main_Window, Plot_Pane);
      if (Plot_Bitmap != 0) guikit::copy_bitmap(Plot_Bitmap);
      break;
    case guikit::Message_Kind::Resize:
      Set_Plot_Units();
      Draw_Plot(1);
      break;
    default: break;
  }
}

void start_up() {
  // Before anything is known.
  auto& names = tables::Run_File_Names;
  for (int i = 1; i <= tables::Max_Patterns; ++i) names.Data_File_Ext[static_cast<std::size_t>(i)].blank();
  run_services::Message_Unit = 6;
  tables::Command_Text.blank();
  Window_Size_Factor = 0.7f;
  Job_Loaded = false;
  Plot_Pane = 0;
  tables::Sequential_Mode = 0;  // the menu resource checks Normal
  // The platform.
  switch (guikit::operating_system()) {
    case guikit::Operating_System::Windows: tables::Platform_Tag = "WIND"; tables::OS_Tag = "WIN"; break;
    case guikit::Operating_System::Linux: tables::Platform_Tag = "UNIX"; tables::OS_Tag = "LIN"; break;
    case guikit::Operating_System::Mac: tables::Platform_Tag = "UNIX"; tables::OS_Tag = "MAC"; break;
  }
  tables::Directory_Separator = std::string(1, guikit::directory_separator());
  // Home, last-directory file name, window factor.
  const bool windows = tables::Platform_Tag == "WIND";
  Home_Directory = with_separator(os::environment_text(windows ? "QUORVANE" : "HOME"));
  Directory_File_Name =
      runtime::Adjust_Left(std::string(Home_Directory.trimmed()) + (windows ? "quorvane.dir" : ".quorvane_dir"));
  Window_Size_Factor = dimensions::Read_Window_Size_Factor(Home_Directory.view());
  // The last directory, made current.
  open_directory_file(runtime::Command_Argument_Count() > 0);
  if (!run::Job_Directory.is_blank()) os::change_directory(run::Job_Directory.trimmed());
  // The main window: text pane 1 (the messages), plot pane 2.
  const auto size = [](int screen) { return static_cast<int>(std::lround(screen * static_cast<double>(Window_Size_Factor))); };
  guikit::open_main_window(Window_Title, size(guikit::screen_width()), size(guikit::screen_height()), Menu_Id);
  guikit::split_main_window(guikit::Split::Left_Right, 0.5);
  guikit::select_window(guikit::Main_Window, Text_Pane);
  guikit::editor_open("", guikit::Editor_Mode::Listing);
  Install_Window_Sink(guikit::Main_Window, Text_Pane);
  Install_Sequential_Dialog();
  Install_Live_Plot();
  Plot_Pane = 2;
  guikit::enable_messages(guikit::Message_Kind::Mouse_Up, true);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Move, true);
  // No data file named yet.
  names.Data_File_Name[1].blank();
  names.Data_File_Ext[1].blank();
}
}  // namespace

int Refinement_Main() {
  start_up();
  command_line_refused = false;
  if (runtime::Command_Argument_Count() > 0) take_command_line();
  bool done = false;
  while (!done) {
    const guikit::Message m = guikit::next_message();
    switch (m.kind) {
      case guikit::Message_Kind::Menu_Select: menu_command(m.value1, done); break;
      case guikit::Message_Kind::Close_Request: done = true; break;
      default: pane_message(m); break;
    }
  }
  save_directory_file();
  runtime::Close_Unit(Directory_Unit);
  Directory_File_Open = false;
  guikit::close_main_window();
  // A job named on the command line that was refused, and no job loaded
  // after it: the program did not do what it was asked (without a display
  // nothing else can be asked of it).
  return command_line_refused && !Job_Loaded ? 1 : 0;
}

}  // namespace qv::run_window
