/*
 * Drives the outside programs for the current job: vark_nel, which is waited for, and VESTA, which
 * is left running on its own. Run_Command is the full chain: the dialog goes into
 * Bond_Valence_Job, the job into its file, the file to vark_nel, and the .bvs result into a
 * read-only window. Result names are built from Job_Code and looked up in the current directory,
 * so that has to be the job's folder. Run_Bond_Valence shows its own failures, and its caller
 * needs only the true or false.
 */
#include "calculators/bond_valence_job/bond_valence_run.h"

#include "calculators/bond_valence_job/bond_valence_dialog.h"
#include "calculators/bond_valence_job/bond_valence_job.h"
#include "calculators/bond_valence_job/bond_valence_shell.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/windows.h"
#include "platform/os/command_text.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"

namespace qv::bond_valence_job {

namespace {

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// The cut comes before the trim, so a cut that lands just after a blank leaves no blank at the
// end. A 95-character name comes back as its first 80.
std::string cut80(std::string s) {
  if (s.size() > 80) s.resize(80);
  return trim(s);
}

}  // namespace

void Run_Command() {
  Take_Bond_Valence_Dialog();
  // A failed check or write keeps the dialog as typed, to be mended: a
  // reload would drop the edits. Vark_Nel reads the job file, which is
  // written as Save writes it: a file that is not the job's own is asked
  // about, and a cancel runs nothing.
  if (Bond_Valence_Job.Check_Failed || !Save_Bond_Valence_Cfl()) return;
  // The file now holds what the dialog shows, so a later Confirm_Discard_Changes finds no
  // difference and does not ask.
  Mark_Form_Saved();
  if (Run_Bond_Valence("vark_nel")) View_Text_File("bvs");
  Load_Bond_Valence_File();
}

bool Run_Bond_Valence(std::string_view program) {
  const auto& j = Bond_Valence_Job;
  const std::string argument = cut80(trim(j.Job_Code.is_blank() ? j.Job_Path.view() : j.Job_Code.view()));
  guikit::set_cursor(guikit::Cursor_Shape::Busy);
  // Loading the running box changes the current dialog, so the one in use is remembered and
  // selected again afterwards; zero or less means there was none.
  const int previous = guikit::current_dialog();
  guikit::dialog_load(Running_Dialog);
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  os::Run_Options o;
  o.flags = os::Run_Hidden | os::Run_Wait;
  o.working_directory = os::current_directory();
  const os::Run_Result r = guikit::run_command({trim(program), argument}, o);
  // Success is judged from r alone, so the kit's error state is cleared and cannot be taken for a
  // later call's failure.
  guikit::clear_error();
  // dialog_unload takes no id, so the running box is selected first to be the one that goes.
  guikit::dialog_select(Running_Dialog);
  guikit::dialog_unload();
  if (previous > 0) guikit::dialog_select(previous);
  guikit::clear_error();
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
  if (!r.started()) {
    messages::Show_Error("The program " + trim(program) + " could not be started: " + r.reason +
                         " => vark_nel did not run: the results shown are not from this run. vark_nel is the "
                         "outside bond-valence program, which this suite does not ship: install it on PATH "
                         "(the job's .cfl file is written for it)");
    return false;
  }
  // The exit status counts only for a program that exited, so the outcome is tested first. Status
  // 2 reads "ended with status 2"; a kill by signal 9 reads "was stopped by signal 9".
  if (r.outcome != os::Run_Outcome::Exited || r.exit_status != 0) {
    const std::string how = r.outcome == os::Run_Outcome::Exited ? "ended with status " + std::to_string(r.exit_status)
                                                                 : "was stopped by signal " + std::to_string(r.signal);
    messages::Show_Error("The program " + trim(program) + " " + how +
                         " => vark_nel did not run: the results shown are not from this run");
    return false;
  }
  return true;
}

// With a name given, the extension is ignored; otherwise code "rutile" and extension "bvs" open
// "rutile.bvs".
void View_Text_File(std::string_view extension, std::optional<std::string_view> name) {
  const std::string file = name ? cut80(std::string(*name)) : cut80(trim(Bond_Valence_Job.Job_Code.view()) + "." + trim(extension));
  if (!runtime::File_Exists(file)) {
    messages::Show_Information("The file " + file + " does not exist!");
    return;
  }
  const int w = guikit::open_child_window("Vark_Nel Text Editor", 0, 0);
  if (w < 0) {
    guikit::clear_error();
    return;
  }
  guikit::select_window(w);
  guikit::editor_open(file, guikit::Editor_Mode::Read_Only);
  // The front end waits on the window: its own messages are dropped meanwhile,
  // but for Exit, which closes the window and is handed to the main loop.
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.kind == guikit::Message_Kind::Menu_Select && (m.value1 == Cmd_Exit || m.value1 == Cmd_File_Exit)) {
      // Put back, the message is the next one the main loop reads, so the question about unsaved
      // changes is asked there, after this window has closed.
      guikit::put_back_message(m);
      break;
    }
  }
  guikit::close_child_window(w);
  guikit::select_window(guikit::Main_Window);
  guikit::clear_error();
}

void Run_Vesta_Viewer() {
  const std::string setting = trim(Bond_Valence_Environment.Vesta_Program.view());
  const std::string file = trim(Bond_Valence_Job.Job_Code.view()) + "_str.vesta";
  if (!runtime::File_Exists(file)) {
    guikit::message_box(guikit::Box_Buttons::Ok, guikit::Box_Icon::Information, 1,
                        "The file: " + file + " does not exist!", "Info_Message");
    return;
  }
  std::vector<std::string> argv = os::split_command_text(setting);
  // Tested before anything reads argv[0], since a setting without words gives an empty list.
  if (argv.empty() || argv[0].empty()) {
    messages::Show_Error("The VESTA program of the settings file is empty: " + setting);
    return;
  }
  argv.push_back(file);
  os::Run_Options o;
  // Without Run_Wait the form stays usable while VESTA is open, and only a failed start can be
  // reported.
  o.flags = 0;
  o.working_directory = os::current_directory();
  const os::Run_Result r = guikit::run_command(argv, o);
  guikit::clear_error();
  if (!r.started()) messages::Show_Error("The program " + argv[0] + " could not be started: " + r.reason);
}

}  // namespace qv::bond_valence_job
