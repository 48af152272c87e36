/*
 * Finds programs, composes their argument vectors and hands these to the kit's runner, reporting a
 * failed start in an error box. Run_Suite_Program is the main path: it looks the program up,
 * composes the vector and starts it. The viewer functions first choose a job file by testing names
 * in a fixed order and then take that path. Dysnomia builds its own vector, because it needs the
 * prefix of a console window that stays open. Platform differences hang on OS_Tag in the settings,
 * which is read at each start.
 */
#include "launcher/launcher_shell/program_starts.h"

#include <iostream>

#include "launcher/launcher_shell/current_file.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/statusbar.h"
#include "platform/os/command_text.h"
#include "platform/os/peer_programs.h"
#include "platform/runtime/units.h"

namespace qv::launcher_shell {

using suite_settings::Launcher_Settings;

namespace {

std::string trimmed(std::string_view s) {
  s = runtime::Trim_Right(s);
  // Only blanks are dropped at the front; a leading tab stays part of the text.
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  return std::string(s.substr(k));
}

bool is_windows() { return Launcher_Settings.OS_Tag.trimmed() == "WIND"; }

// The words of a launch name: a name holding a double quote is split, any
// other is one word.
Arguments launch_words(std::string_view program) {
  const std::string p = trimmed(program);
  // Options therefore need a quoted program name: /opt/tool -v without quotes stays one word and
  // is looked up as a file of that name.
  if (p.find('"') != std::string::npos) return os::split_command_text(p);
  return p.empty() ? Arguments{} : Arguments{p};
}
bool is_mac() { return Launcher_Settings.OS_Tag.trimmed() == "MACO"; }

// The first file of the job that exists among the suffixes, "" none.
std::string first_existing(std::initializer_list<const char*> suffixes) {
  for (const char* s : suffixes)
    if (Job_File_Exists(s)) return Job_File(s);
  return {};
}

// The prefix of a console window: Keep_Prefix on Windows for a window that
// stays open, Prefix elsewhere.
Arguments console_words(bool keep) {
  const auto& s = Launcher_Settings;
  return os::split_command_text(keep && is_windows() ? s.Keep_Prefix.trimmed() : s.Prefix.trimmed());
}

os::Run_Result start(const Arguments& argv, int flags, std::string_view shown_name) {
  os::Run_Result r = guikit::run_command(argv, flags);
  if (!r.started()) {
    messages::Show_Error("The program " + std::string(shown_name) + " could not be started: " +
                         (r.reason.empty() ? std::string("the system gave no reason") : r.reason));
  } else if ((flags & os::Run_Wait) != 0) {
    // Only a waited run has an ending to report. An exit status of 0 leaves the status bar as it
    // was.
    if (r.outcome == os::Run_Outcome::Exited && r.exit_status != 0)
      guikit::status_bar_put_text(8, std::string(shown_name) + " ended with status " + std::to_string(r.exit_status));
    else if (r.outcome == os::Run_Outcome::Signalled)
      guikit::status_bar_put_text(8, std::string(shown_name) + " ended by signal " + std::to_string(r.signal));
  }
  return r;
}

// Whether the program a start names is there (always, on Windows, where the
// system searches); a program that is not gets the error box naming it and
// the places looked in, before anything starts: run in a terminal, it would
// only close the terminal at once.
bool found(const std::string& word, std::string_view shown_name) {
  if (is_windows() || !os::find_peer_program(word).empty()) return true;
  messages::Show_Error("The program " + std::string(shown_name) + " could not be started: " +
                       os::peer_not_found_reason(word));
  return false;
}

// Whether an outside program's setting names one; a blank one gets the box
// of a program that cannot be started, naming the setting to fill in.
bool setting_names_program(std::string_view program, std::string_view setting) {
  if (!trimmed(program).empty()) return true;
  messages::Show_Error("The program " + std::string(setting) + " could not be started: the setting " +
                       std::string(setting) + " names no program; fill it in under Settings (it is kept in " +
                       trimmed(Launcher_Settings.Settings_File.view()) + ")");
  return false;
}

std::string escape_applescript(std::string_view s) {
  std::string out;
  for (char c : s) {
    // A bare quote would end the AppleScript string and a bare backslash would start an escape, so
    // each gets a backslash in front: a"b becomes a\"b.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

Arguments Compose_Program_Vector(std::string_view program, const Arguments& args, bool console) {
  const std::string p = trimmed(program);
  // Leaving before the prefix is added keeps a blank program from yielding a vector that holds
  // only the terminal's words.
  if (p.empty()) return {};
  Arguments argv;
  if (console) argv = console_words(false);
  Arguments name = launch_words(p);
  if (name.empty()) return {};
  if (is_windows()) {
    // No separator is put between the two parts, so Quorvane_Dir has to end with its own.
    if (console) name[0] = std::string(Launcher_Settings.Quorvane_Dir.trimmed()) + name[0];
  } else if (const std::string file = os::find_peer_program(name[0]); !file.empty()) {
    // Only the first word is replaced, so options from a quoted name keep their place after the
    // program's file. When the lookup finds nothing, the name stays as given.
    name[0] = file;
  }
  argv.insert(argv.end(), name.begin(), name.end());
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

os::Run_Result Run_Suite_Program(std::string_view program, int flags, const Arguments& args, bool console) {
  const Arguments words = launch_words(program);
  // A blank name ends here silently, while a missing program has already had its error box from
  // found(). In both cases the caller gets a default-constructed result.
  if (words.empty() || !found(words[0], trimmed(program))) return {};
  return start(Compose_Program_Vector(program, args, console), flags, trimmed(program));
}

void Open_In_Browser(std::string_view target) {
  if (Launcher_Settings.Browser.is_blank()) return;
  Arguments argv = os::split_command_text(Launcher_Settings.Browser.trimmed());
  if (argv.empty()) return;
  // Added after the split, so a target holding blanks stays one argument.
  argv.emplace_back(runtime::Trim_Right(target));
  start(argv, 0, argv[0]);
}

void Show_Mac_Message(std::string_view first, std::string_view second) {
  // The line break between the texts is written as backslash and n for AppleScript to read. It is
  // added outside the escaping, which would otherwise double its backslash.
  const std::string script = "display dialog \"" + escape_applescript(runtime::Trim_Right(first)) + "\\n" +
                             escape_applescript(runtime::Trim_Right(second)) +
                             "\" buttons {\"Okay\"} default button 1 with icon 2";
  start({"osascript", "-e", script}, 0, "osascript");
}

void Open_Document(std::string_view file) {
  const std::string name(runtime::Trim_Right(file));
  // Linux takes this way out before the existence test, so there the name goes to the help viewer
  // unchecked.
  if (!is_windows() && !is_mac()) {
    guikit::show_help_file(name);
    return;
  }
  if (!runtime::File_Exists(name)) {
    if (is_mac()) Show_Mac_Message("File not found:", name);
    else std::cout << "File not found: " << name << std::endl;
    return;
  }
  start({"open", name}, os::Run_Wait | os::Run_Shell_Prefix, "open");
}

void Strip_Quote_Characters(std::string& text) {
  // Each search starts again at k because the erase moves the next character into that place;
  // stepping on would leave the second of two adjacent quotes.
  for (char c : {'\'', '"', '\\'})
    for (auto k = text.find(c); k != std::string::npos; k = text.find(c)) text.erase(k, 1);
}

std::string Plotter_File() {
  std::string f = first_existing({".prf", "_1.prf", ".dat", ".xys", ".xy", "1.prf"});
  if (!f.empty()) return f;
  const std::string code = Code();
  // The base is what stands before the first "_new". For abc_new the tries are abc.prf, then
  // abc_NP01.prf. For plain abc the first try is left empty, since abc.prf was already tested
  // above, and only abc_NP01.prf remains.
  const auto k = code.find("_new");
  const std::string base = k == std::string::npos ? code : code.substr(0, k);
  const std::string tries[] = {k == std::string::npos ? std::string() : base + ".prf", base + "_NP01.prf"};
  for (const auto& t : tries)
    if (!t.empty() && runtime::File_Exists(t)) return t;
  return {};
}

void Run_Plotter_On_Job(bool from_menu) {
  const std::string f = Plotter_File();
  if (!f.empty()) {
    Run_Suite_Program("Serapont-2006", 0, {f});
  } else if (from_menu) {
    messages::Show_Error("Sorry, good file for Serapont-2006 not found!");
    Run_Suite_Program("Serapont-2006", 0);
  }
}

void Run_Old_Plotter(bool from_menu) {
  const std::string f = first_existing({".prf", "_1.prf", ".dat"});
  if (!f.empty()) {
    Run_Suite_Program("serapont", 0, {f});
  } else if (from_menu) {
    messages::Show_Error("Sorry, good file for Serapont not found!");
    Run_Suite_Program("serapont", 0);
  }
}

void Run_Old_Plotter_On_Job() {
  // The same suffixes in the same order as in Run_Old_Plotter; change both together, or the menu
  // and the start after a refinement will open different files.
  const std::string f = first_existing({".prf", "_1.prf", ".dat"});
  if (!f.empty()) Run_Suite_Program("serapont", 0, {f});
}

void Run_Viewer3D(bool from_menu) {
  // The second suffix has no underscore: for job abc the order is abc.kvs, abc1.kvs, abc.cfl.
  const std::string f = first_existing({".kvs", "1.kvs", ".cfl"});
  if (!f.empty()) Run_Suite_Program("zq_studio", 0, {f});
  else if (from_menu) Run_Suite_Program("zq_studio", 0);
}

void Run_Viewer3D_On_Job() { Run_Viewer3D(false); }

std::string VESTA_File() {
  const std::string code = Code();
  if (code.empty()) return {};
  const auto k = code.find("_new");
  const bool is_new = k != std::string::npos;
  const std::string base = is_new ? code.substr(0, k) : code;
  const auto exists = [](const std::string& f) { return runtime::File_Exists(f); };
  // The refined structure of a "_new" job is the base's: its VESTA file is
  // taken when the base's CIF is beside it, else the code's own, which is
  // opened only when it exists.
  if (is_new) {
    // For abc_new, abc.vesta together with abc.cif gives abc.vesta; abc.vesta without abc.cif
    // gives abc_new.vesta if that exists.
    if (exists(base + ".vesta")) {
      if (exists(base + ".cif")) return base + ".vesta";
      if (exists(code + ".vesta")) return code + ".vesta";
    }
  } else if (exists(code + ".vesta")) {
    return code + ".vesta";
  }
  // Reached when no VESTA file was chosen. These names are built on the full code, not the base,
  // so abc_new looks for abc_new.cif and not abc.cif.
  for (const char* s : {".cif", ".pgrid", "1.mcif", "2.mcif", "3.mcif"})
    if (exists(code + s)) return code + s;
  return {};
}

void Run_VESTA() {
  if (setting_names_program(Launcher_Settings.VESTA.view(), "VESTA"))
    Run_Suite_Program(Launcher_Settings.VESTA.trimmed(), 0);
}

void Run_VESTA_On_Job(bool from_menu) {
  const std::string f = VESTA_File();
  // The file is looked for before the setting is checked, so a job with nothing to show raises no
  // box about a blank VESTA setting after a refinement.
  if (f.empty()) {
    if (from_menu) Run_VESTA();
    return;
  }
  if (setting_names_program(Launcher_Settings.VESTA.view(), "VESTA"))
    Run_Suite_Program(Launcher_Settings.VESTA.trimmed(), 0, {f});
}

void Run_Fourier_Viewer_On_Job(bool from_menu) {
  const std::string f = first_existing({".inp", ".bin"});
  if (!f.empty()) Run_Suite_Program("VLumeria", 0, {f});
  else if (from_menu) Run_Suite_Program("VLumeria", 0);
}

void Run_Fourier_On_Job() {
  if (Current_Code.is_blank()) return;
  // Waiting makes the runs follow one another and lets Run_Refinement_Program start its viewers
  // only after the last of them has ended.
  constexpr int hidden_wait = os::Run_Hidden | os::Run_Wait;
  if (Job_File_Exists(".inp")) {
    Run_Suite_Program("fourier", hidden_wait, {Job_File(".inp")});
    return;
  }
  for (int i = 1; i <= 9; ++i) {
    const std::string f = Job_File("_" + std::to_string(i) + ".inp");
    // A gap ends the series: with _1, _2 and _4 present, only _1 and _2 are run.
    if (!runtime::File_Exists(f)) break;
    Run_Suite_Program("fourier", hidden_wait, {f});
  }
}

bool Dysnomia_Is_Set() { return setting_names_program(Launcher_Settings.Dysnomia.view(), "Dysnomia"); }

void Run_Dysnomia() {
  const std::string d(Launcher_Settings.Dysnomia.trimmed());
  // The whole setting is taken as one word, both for the lookup and in the vector. It does not
  // pass through launch_words, so quotes in it are not split and options cannot be added.
  if (!Dysnomia_Is_Set() || !found(d, d)) return;
  Arguments argv = console_words(true);
  argv.push_back(d);
  start(argv, 0, d);
}

void Run_Dysnomia_On_Job() {
  const std::string d(Launcher_Settings.Dysnomia.trimmed());
  if (d.empty()) {
    // Called only for its error box; the result is not needed.
    Dysnomia_Is_Set();
    return;
  }
  // Both files must exist, though only the .prf is passed on. Run_Dysnomia does its own lookup, so
  // the one below serves just the job's start and a missing program is reported once.
  if (!(Job_File_Exists("_dys.prf") && Job_File_Exists("_dys.mem"))) {
    Run_Dysnomia();
    return;
  }
  if (!found(d, d)) return;
  Arguments argv = console_words(true);
  argv.push_back(d);
  argv.push_back(Job_File("_dys.prf"));
  // The Windows console window waits for a key before it closes.
  if (is_windows()) argv.insert(argv.end(), {"&&", "pause"});
  start(argv, 0, d);
}

void Run_Dysnomia_If_Asked(bool asked) {
  if (asked) Run_Dysnomia_On_Job();
  else Run_Dysnomia();
}

}  // namespace qv::launcher_shell
