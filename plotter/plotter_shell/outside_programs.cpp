/*
 * Turns menu command numbers into started programs, opened documents and web pages, and runs whose
 * result is plotted again. The command functions switch on the number, build an argument vector
 * from the configuration and preferences, and hand it to Start_Program, which shows the error box
 * when nothing starts. Peak commands write their file first and ask before running; refinement and
 * PDF runs go through run_and_reload, which also sets the plot mode. A true result from a command
 * function means that the number was recognised, not that a program ran.
 */
#include "plotter/plotter_shell/outside_programs.h"

#include "library/messages/message_windows.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/windows.h"
#include "platform/os/command_text.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/os/peer_programs.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/pattern_operations/pdf_input.h"
#include "plotter/pattern_operations/pdf_run.h"
#include "plotter/pattern_operations/refinement_run.h"
#include "plotter/pattern_operations/sequential_batch.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plotter_shell/shell_state.h"
#include "plotter/plotter_shell/win_root.h"
#include "plotter/scattering_variables/xspace.h"

namespace qv::plotter_shell {

namespace ps = plot_state;
namespace pe = plot_engine;

namespace {

using Argv = std::vector<std::string>;

// Both accessors return references to the shared state itself, so a setting changed while the
// plotter runs is used by the next command.
const ps::Environment_Prefs& env() { return ps::Plot_Preferences.environment; }
const ps::Plotter_Configuration_Type& config() { return ps::Plotter_Configuration; }

// For a setting taken as one program name: blanks inside it stay, so "my prog" is one element
// here, while words() makes two of it.
std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }

// The words of a program setting.
Argv words(std::string_view setting) { return os::split_command_text(runtime::Trim_Right(setting)); }

// argv followed by a file name when it is not blank (the element keeps its
// blanks, so no quotes are added).
Argv with_file(Argv argv, std::string_view file) {
  // Only trailing blanks are dropped from the name that is passed on; the left adjustment serves
  // the blank test alone. "  a.dat  " therefore becomes the argument "  a.dat", and a name of
  // blanks adds no argument.
  const std::string f(runtime::Trim_Right(file));
  if (!runtime::Trim_Right(runtime::Adjust_Left(f)).empty()) argv.push_back(f);
  return argv;
}

// An empty name counts as no choice even when the chooser reports success, so after true the
// callers can use the name without another test.
bool choose(std::string_view filter, std::string_view title, std::string& file) {
  file.clear();
  return guikit::choose_file(guikit::Chooser_Mode::Open, 0, filter, title, "", file) && !file.empty();
}

// Last_PCR_File before its last "."; nullopt without one.
std::optional<std::string> base_name() {
  // "nac.v2.pcr" gives "nac.v2". The test for a missing dot must come before substr, which would
  // otherwise return the whole name and let a file without an extension pass as its own base.
  const std::string pcr(config().Last_PCR_File.trimmed());
  const auto dot = os::extension_dot(pcr);
  if (pcr.empty() || dot == std::string::npos) return std::nullopt;
  return pcr.substr(0, dot);
}

// The derived file B + suffix when it exists, else blank.
std::string derived(std::string_view suffix) {
  // With nac.pcr loaded last, the suffix "1.kvs" looks for nac1.kvs and ".cfl" for nac.cfl. A
  // blank result makes with_file add nothing, so the program still starts, without a file.
  const auto b = base_name();
  if (!b) return {};
  const std::string f = *b + std::string(suffix);
  return os::file_info(f).exists ? f : std::string();
}

// The built-in editor, or the editor program on the file.
void edit(std::string_view file) {
  if (env().use_internal_editor) {
    Open_Editor_Window(file);
    return;
  }
  // The setting may carry options of its own; they are split into words and the file name follows
  // as the last element.
  Start_Program(with_file(words(env().editor_program.view()), file), 0);
}

// The chosen file copied over ito_inp.dat of the working directory. An
// ito_inp.dat there that holds something else (an input of the user's) is
// replaced only on Yes to a question that names it; No, the default, keeps
// it and the program is not started.
bool copy_to_ito_input(const std::string& file) {
  std::string now, chosen;
  // Equal contents need no question, since the copy would change nothing. If either file cannot be
  // read the two count as different, so an existing ito_inp.dat is not replaced unasked.
  if (os::file_info("ito_inp.dat").exists && !(os::read_whole_file("ito_inp.dat", now) &&
                                               os::read_whole_file(file, chosen) && now == chosen)) {
    if (!guikit::ask_replace_file("ito_inp.dat", "Running ITO15")) return false;
  }
  std::string why;
  if (os::copy_file(file, "ito_inp.dat", &why)) return true;
  messages::Show_Error("ERROR: " + file + " could not be copied to ito_inp.dat: " + why);
  return false;
}

// The prefix words come first and the program follows as their arguments: "xterm -e" with {"prog",
// "a.sat"} gives {"xterm", "-e", "prog", "a.sat"}.
Argv console(Argv argv) {
  Argv full = words(env().console_prefix.view());
  full.insert(full.end(), argv.begin(), argv.end());
  return full;
}

// A console program in the terminal of the console prefix. One that is not
// there is named first: in the terminal it would only close it at once.
void start_console(const Argv& argv) {
  if (argv.empty()) return;
  // The lookup has to be made here on the program itself. Start_Program sees the terminal as the
  // first element and reports success once that has started, whatever becomes of the program
  // inside it.
  if (os::find_peer_program(argv.front()).empty()) {
    messages::Show_Error("ERROR: the program " + argv.front() + " could not be started: " +
                         os::peer_not_found_reason(argv.front()));
    return;
  }
  Start_Program(console(argv), 0);
}

// Reload after a refinement or PDF run: the run's profile as profile 1.
template <class Run>
void run_and_reload(Run run) {
  pe::Set_Mode_None();
  // Starts as true, so a run that returns without setting it is treated as failed. The mode then
  // stays at none, and the closing Plot_ReMake still redraws.
  bool error = true;
  run(error);
  if (error) {
    messages::Show_Error("Error loading PRF file ...");
  } else {
    // Mode and loaded flag are set ahead of the x-space check, so a failed check has to take back
    // both before the redraw; otherwise the plotter would go on with a profile it has just
    // refused.
    pe::Set_Mode_Single();
    ps::PRF_Loaded = true;
    bool xerror = true;
    std::string message;
    scattering_variables::Check_New_Profile_XSpace(ps::Profile_Pattern(1), ps::Profile_Info(1), xerror, message);
    if (xerror) {
      messages::Show_Error(message);
      pe::Set_Mode_None();
      ps::PRF_Loaded = false;
    }
  }
  pe::Plot_ReMake();
}

// The peak file for an indexing program, then the question.
void save_peaks_and_run(std::string_view kind, std::string_view question, std::string_view title, int command) {
  bool error = true;
  std::string message, file;
  // The writer supplies the name of the file it wrote, and that name is what the chosen program
  // receives later.
  datafiles::Write_Peak_File(kind, error, message, file);
  if (!Report(error, message)) return;
  messages::Ask_Yes_No(question, title);
  // An answer other than Yes ends here with the peak file already written, so it can still be used
  // by hand or through the commands that choose a file.
  if (guikit::message_box_answer() != guikit::Answer_Yes) return;
  const auto& c = config();
  // The numbers are those of the calls in Outside_Program_Command. A new indexing command needs a
  // case in both places; without one here the file is written and the question asked, but nothing
  // starts.
  switch (command) {
    case 40098: Start_Program(with_file({trimmed(c.dicvol_program.view())}, file), 2); return;
    case 40160:
      // This program is given the fixed name ito_inp.dat instead of the peak file's own, so the
      // copy must succeed first; a refused or failed copy starts nothing.
      if (copy_to_ito_input(file)) Start_Program({trimmed(c.ito_program.view()), "ito_inp.dat"}, 2);
      return;
    case 40191: Start_Program(with_file({trimmed(c.treor_program.view())}, file), 2); return;
    case 40177:
      start_console(with_file({Suite_Program(c.propagation_search_program.view())}, file));
      return;
    default: return;
  }
}

}  // namespace

// An empty lookup result means not found. Returning the trimmed name instead keeps the first
// argument meaningful, so the later error box can name the program.
std::string Suite_Program(std::string_view program) {
  const std::string p = trimmed(program);
  const std::string file = os::find_peer_program(p);
  return file.empty() ? p : file;
}

// The result tells only whether the program started: one that ran and ended with an error status
// still gives true. On false, exit_status is left untouched.
bool Start_Program(const Argv& argv, int flags, int* exit_status) {
  const os::Run_Result r = guikit::run_command(argv, flags);
  if (!r.started()) {
    // front() on an empty vector is undefined, so an empty argv, as a blank setting can give, gets
    // a placeholder name in the box.
    const std::string name = argv.empty() ? std::string("(no program)") : argv.front();
    messages::Show_Error("ERROR: the program " + name + " could not be started: " +
                         (r.reason.empty() ? std::string("unknown reason") : r.reason));
    return false;
  }
  // An exit with status 3 stores 3; an outcome other than a normal exit stores -1.
  if (exit_status != nullptr) *exit_status = r.outcome == os::Run_Outcome::Exited ? r.exit_status : -1;
  return true;
}

void Open_Editor_Window(std::string_view file) {
  const int handle = guikit::open_child_window("Serapont text editor", 600, 400);
  // Without a window the function ends before Editor_Handle changes, so the handle still refers to
  // the editor window opened before.
  if (handle < 0) return;
  guikit::window_set_position(handle, 0, 0);
  // Plotter_Handle_Message compares a message's window with this handle to find ihand_wineditor,
  // so it must be set for the editor's buttons and close request to work.
  Editor_Handle = handle;
  // editor_open takes no handle, so the new window is selected before the text is placed in it.
  guikit::select_window(handle);
  guikit::editor_open(runtime::Trim_Right(file), guikit::Editor_Mode::Editable);
}

// The same write and report as in save_peaks_and_run, but no program follows, so the file name is
// not used further.
void Save_Free_Format_Peaks() {
  bool error = true;
  std::string message, file;
  datafiles::Write_Peak_File("FreeFormat", error, message, file);
  Report(error, message);
}

// A cancelled chooser, a refused question or a program that did not start still gives true,
// because the number belongs to this function; false leaves it to the caller.
bool Outside_Program_Command(int command) {
  const auto& c = config();
  std::string file;
  switch (command) {
    case 40128: Start_Program(words(c.terminal_program.view()), 0); return true;
    case 40132: Start_Program(words(c.explorer_program.view()), 0); return true;
    // With no PCR file yet the name is blank: the built-in editor then opens a new text, and an
    // outside editor starts without a file argument.
    case 40107:
      if (env().use_internal_editor) Open_Editor_Window("");
      else Start_Program(words(env().editor_program.view()), 0);
      return true;
    case 40104: edit(c.Last_PCR_File.trimmed()); return true;
    case 40225:
      if (choose("Edit PIK/NEW File (*.pik,*.new)|*.pik;*.new|", "Select PIK/NEW file to open", file)) edit(file);
      return true;
    case 40117:
      Start_Program(with_file({Suite_Program(c.pcr_editor_program.view())}, c.Last_PCR_File.view()), 0);
      return true;
    case 40108: Start_Program(with_file({Suite_Program(c.viewer3d_program.view())}, derived("1.kvs")), 0); return true;
    case 40129: Start_Program(with_file({Suite_Program(c.bond_valence_program.view())}, derived(".cfl")), 0); return true;
    case 40134: Start_Program(with_file({Suite_Program(c.fourier_program.view())}, derived(".inp")), 0); return true;
    case 40142: Start_Program({Suite_Program(c.representation_program.view())}, 0); return true;
    case 40188:
      if (choose("Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06|", "Run DICVOL06 program", file))
        Start_Program(with_file({Suite_Program(c.dicvol_program.view())}, file), 0);
      return true;
    case 40193:
      if (choose("Select TREOR90 file (*.inp)|*.inp|", "Run TREOR90 program", file))
        Start_Program(with_file({Suite_Program(c.treor_program.view())}, file), 0);
      return true;
    case 40192:
      // The order of the && matters: the copy may ask about replacing ito_inp.dat, so it is tried
      // only after a file has been chosen.
      if (choose("Select ITO15 file (*.ito)|*.ito|", "Run ITO15 program", file) && copy_to_ito_input(file))
        Start_Program({Suite_Program(c.ito_program.view()), "ito_inp.dat"}, 0);
      return true;
    case 40178:
      if (choose("Select q_Velmor file (*.sat)|*.sat;*.cfl|", "Run Q_VELMOR program", file))
        start_console(with_file({Suite_Program(c.propagation_search_program.view())}, file));
      return true;
    case 40197:
      // The name follows "-fil" as an element of its own, so blanks do not split it. choose has
      // already ruled out an empty name, so with_file is not needed.
      if (choose("Select Pul_Varo file (*.inp)|*.inp|", "Run Pul_Varo program", file))
        start_console({Suite_Program(c.numor_program.view()), "-fil", file});
      return true;
    case 40161: {
      bool error = true;
      std::string arguments, message;
      Argv items;
      pattern_operations::Make_Sequential_Batch(arguments, error, message, items);
      if (!Report(error, message)) return true;
      Argv argv{Suite_Program(env().refinement_program.view())};
      // Only the item list is passed on, not the joined text in `arguments`: each item stays one
      // element, so a file name with blanks needs no quoting.
      argv.insert(argv.end(), items.begin(), items.end());
      Start_Program(argv, 2);
      return true;
    }
    case 40135: run_and_reload(pattern_operations::Run_Refinement_Program); return true;
    case 40207:
      // The lambda fits the two-argument PDF run to the run(error) form that run_and_reload calls.
      // Capturing `file` by reference holds because the call is finished before this case returns.
      if (choose("Select a CFL file (*.cfl)|*.cfl|", "Run Serlona program", file))
        run_and_reload([&file](bool& error) { pattern_operations::Run_PDF_Program(file, error); });
      return true;
    case 40213: {
      // Starts as false, so the PDF program runs only when the writer asks for it, on the name it
      // was handed in `file`.
      bool run = false;
      pattern_operations::Write_PDF_CFL_File(file, run);
      if (run) run_and_reload([&file](bool& error) { pattern_operations::Run_PDF_Program(file, error); });
      return true;
    }
    case 40098: save_peaks_and_run("DicvolFormat", "Do you want to run DICVOL06?", "Running DICVOL06", command); return true;
    case 40160: save_peaks_and_run("ItoFormat", "Do you want to run ITO15?", "Running ITO15", command); return true;
    case 40191: save_peaks_and_run("TreorFormat", "Do you want to run TREOR90?", "Running TREOR90", command); return true;
    case 40177:
      save_peaks_and_run("q_velmorFormat", "Do you want to run q_Velmor?", "Running Q_Velmor", command);
      return true;
    default: return false;
  }
}

// Both helpers split the viewer setting first and add the path or address afterwards as one
// element, so blanks in the installation directory cannot break the path. With Install_Dir
// "/opt/q" and separator "/", quorvane.ins is opened as /opt/q/Docs/quorvane.ins.
bool Document_Command(int command) {
  const auto doc = [](std::string_view viewer, std::string_view name) {
    const auto& c = config();
    const std::string path = std::string(c.Install_Dir.trimmed()) + c.Dir_Sep + "Docs" + c.Dir_Sep + std::string(name);
    Argv argv = words(viewer);
    argv.push_back(path);
    Start_Program(argv, 0);
  };
  const auto web = [](std::string_view address) {
    Argv argv = words(env().browser_program.view());
    argv.push_back(std::string(runtime::Trim_Right(address)));
    Start_Program(argv, 0);
  };
  const auto& e = env();
  switch (command) {
    case 40076: doc(e.editor_program.view(), "serapont-2006_news.txt"); return true;
    case 40082: doc(e.editor_program.view(), "quorvane.ins"); return true;
    case 40084: doc(e.browser_program.view(), "zq_frame.htm"); return true;
    case 40085: doc(e.pdf_reader.view(), "Quorvane_Manual.pdf"); return true;
    case 40086: doc(e.pdf_reader.view(), "Manual_Quorvane_Studio.pdf"); return true;
    case 40121: doc(e.editor_program.view(), "zq2k.inf"); return true;
    case 40156: doc(e.browser_program.view(), "Quorvane_News.htm"); return true;
    case 40130: web(Home_Page_Address.view()); return true;
    case 40079:
    case 40080: web(Download_Page_Address.view()); return true;
    default: return false;
  }
}

}  // namespace qv::plotter_shell
