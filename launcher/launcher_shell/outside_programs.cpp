/*
 * Turns a menu command number into its action: the editor, a command line kept in the settings, a
 * user tool, a viewer or a dialog. The terminal and file manager settings are split into words and
 * run here, while the user tools, 3DView, VESTA and Dysnomia go through the shared start
 * functions. Settings and current job are read when the command arrives, so an edited setting
 * counts from the next command on.
 */
#include "launcher/launcher_shell/outside_programs.h"

#include <string>

#include "launcher/launcher_shell/current_file.h"
#include "launcher/launcher_shell/dimension_dialog.h"
#include "launcher/launcher_shell/file_types.h"
#include "launcher/launcher_shell/program_starts.h"
#include "launcher/launcher_shell/settings_dialog.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/runner.h"
#include "platform/os/command_text.h"

namespace qv::launcher_shell {

using suite_settings::Launcher_Settings;

namespace {

// A setting's words, then its target; a blank setting starts nothing.
void start_setting(std::string_view setting, const Arguments& targets) {
  // The targets are added after the split, so a working directory with blanks stays one argument:
  // setting "fm -n" and target "/my data" give fm, -n, /my data.
  Arguments argv = os::split_command_text(runtime::Trim_Right(setting));
  if (argv.empty()) return;
  argv.insert(argv.end(), targets.begin(), targets.end());
  const os::Run_Result r = guikit::run_command(argv, 0);
  if (!r.started())
    messages::Show_Error("The program " + argv[0] + " could not be started: " +
                         (r.reason.empty() ? std::string("the system gave no reason") : r.reason));
}

void run_tool(int i) {
  const auto& s = Launcher_Settings;
  // With one tool defined, i = 1 and i = 2 stop here, before a slot that is not in use is read.
  if (i >= s.Tools_Count) return;
  Run_Suite_Program(s.User_Tools[static_cast<std::size_t>(i)].Command.trimmed(), 0);
}

void run_dysnomia() {
  // Checked first so that a blank setting gets its error box instead of the question below.
  if (!Dysnomia_Is_Set()) return;
  if (Current_Code.is_blank()) {
    Run_Dysnomia();
    return;
  }
  // The question comes up only when the job has a _dys.mem file; an answer other than Yes falls
  // through to starting Dysnomia alone.
  if (Job_File_Exists("_dys.mem")) {
    messages::Ask_Yes_No("Do you want to use parameters in *_dys.prf file?", "Run Dysnomia");
    if (guikit::message_box_answer() == guikit::Answer_Yes) {
      Run_Dysnomia_On_Job();
      return;
    }
  }
  Run_Dysnomia();
}

}  // namespace

bool Run_Outside_Command(int command) {
  const auto& s = Launcher_Settings;
  switch (command) {
    case 40003: Open_In_Editor(Current_File_Name.view()); return true;
    case 40011: start_setting(s.Terminal.view(), {}); return true;
    case 40122: start_setting(s.File_Manager.view(), {std::string(Working_Dir.trimmed())}); return true;
    case 40117: run_tool(0); return true;
    case 40112: run_tool(1); return true;
    case 40114: run_tool(2); return true;
    case 40115: Run_Suite_Program("3dview", 0); return true;
    case 40116:
      if (Current_Code.is_blank()) Run_VESTA();
      else Run_VESTA_On_Job(true);
      return true;
    case 40139: run_dysnomia(); return true;
    case 40010: Edit_Launcher_Settings(); return true;
    case 40070: Run_Script_Dialog(); return true;
    case 40071: Write_Dimension_File(); return true;
    default: return false;
  }
}

}  // namespace qv::launcher_shell
