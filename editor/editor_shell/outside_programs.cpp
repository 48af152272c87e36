/*
 * Runs other programs for the editor and shows or prints text files. Programs are started from
 * argument vectors, split by Command_Words where the command comes from the settings, and a failed
 * start becomes an error text. The refinement run is the longest path: the job is saved if needed,
 * the program is found and waited for in the job's directory, Refinement_Run_Outcome condenses its
 * captured messages, and the answer to the closing question may load the job again. Job_Path and
 * Last_Message in the shared Editor_Shell_State tie these routines to the rest of the editor.
 */
#include "editor/editor_shell/outside_programs.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/control_file.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/hardcopy.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/windows.h"
#include "platform/os/directories.h"
#include "platform/os/environment.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/os/peer_programs.h"

namespace qv::editor_shell {

namespace es = editor_settings;
namespace em = editor_model;

namespace {

constexpr std::size_t View_Name_Length = 250;

bool exists(const std::string& p) { return os::file_info(p).exists; }

// Strips blanks only, so tabs stay; a text of nothing but blanks gives "".
std::string trimmed(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

// A new folder of our own under TMPDIR (or /tmp), "" when none can be made.
std::string private_folder(const char* pattern) {
  const std::string tmp = os::environment_text("TMPDIR");
  std::string tmpl = (tmp.empty() ? std::string("/tmp") : tmp) + "/" + pattern;
  // mkdtemp writes the generated name over the X's of its argument, so it needs a writable buffer
  // ending in a null character.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) == nullptr ? std::string() : std::string(buf.data());
}

// A file that cannot be opened gives "", the same as an empty one; binary mode keeps the bytes as
// they were written.
std::string whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines are views into text, which must outlive them. Both "\n" and "\r\n" end a line, and a
// final line end adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

std::string first_word(std::string_view s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const auto b = s.find(' ', a);
  // The end is searched from a, the first non-blank: "  1.85 x" has a = 2 and b = 6, so four
  // characters are taken.
  return std::string(s.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
}

// The reason a program was not started, for the error box.
void report_not_started(const std::vector<std::string>& argv, const os::Run_Result& r) {
  messages::Show_Error("The program " + (argv.empty() ? std::string() : argv[0]) + " could not be started" +
                       (r.reason.empty() ? std::string() : ": " + r.reason));
}

// Shows a file in the outside editor (waited for) or in the kit's text window
// under `title`, until that window is closed.
void show_file(const std::string& file, const std::string& title) {
  const std::string editor = trimmed(es::Editor_Settings.Outside_Editor);
  if (!editor.empty()) {
    std::vector<std::string> argv = Command_Words(editor);
    // An empty file name is left out, so that the editor starts without an argument instead of
    // being given an empty one.
    if (!file.empty()) argv.push_back(file);
    const os::Run_Result r = guikit::run_command(argv, os::Run_Wait);
    if (!r.started()) report_not_started(argv, r);
    return;
  }
  const int w = guikit::open_child_window(title, 0, 0);
  if (w < 0) return;
  guikit::select_window(w);
  guikit::editor_open(file, guikit::Editor_Mode::Editable);
  // This loop takes over the message queue while the window is open. A close request for the main
  // window ends it too and stays in Last_Message; other messages are recorded there and otherwise
  // dropped.
  for (;;) {
    const guikit::Message m = guikit::next_message();
    es::Editor_Shell_State.Last_Message = m;
    if (m.kind == guikit::Message_Kind::Close_Request && (m.window == w || m.window == guikit::Main_Window)) break;
  }
  guikit::close_child_window(w);
  guikit::select_window(guikit::Main_Window);
}

}  // namespace

// Quotes are switches inside a word, not separators: "/opt/my ed/ed" -w, with the path quoted,
// gives the words /opt/my ed/ed and -w. A pair of quotes with nothing between them gives an empty
// word, and an unclosed quote runs to the end of the line.
std::vector<std::string> Command_Words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

void Start_Program(const std::vector<std::string>& argv) {
  if (argv.empty()) return;
  // Flags of 0 leave out Run_Wait, so only a failure to start is seen here, not how the program
  // ends.
  const os::Run_Result r = guikit::run_command(argv, 0);
  if (!r.started()) report_not_started(argv, r);
}

void Start_Suite_Program(std::string_view name) {
  const std::string file = os::find_peer_program(name);
  if (file.empty()) {
    messages::Show_Error("The program " + std::string(name) + " could not be started: " +
                         os::peer_not_found_reason(name));
    return;
  }
  // The path found goes in as one ready word, not through Command_Words, so a blank in a directory
  // name does not split it.
  Start_Program({file});
}

void Run_Refinement_On_Job() {
  auto& st = es::Editor_Shell_State;
  std::string job = st.Job_Path;
  if (job.empty()) {
    std::string chosen;
    // Without a current job one is chosen for this run only; Job_Path is not set here. Cancelling
    // the chooser drops the run.
    if (!guikit::choose_file(guikit::Chooser_Mode::Open, guikit::Chooser_Change_Directory,
                             "Quorvane Input File|*.pcr|", "Quorvane Files (PCR)", "", chosen))
      return;
    job = es::Without_Extension(chosen);
  }
  if (!st.Saved_Since_Load && !Save_Unless_Read_Only_And_Unchanged()) return;  // the reason was shown
  std::string data;
  if (em::Job_Controls.Single_Pattern_Layout) {
    // A data file is asked for only when none with the job's own name exists and the first
    // pattern's Job value lies between -1 and 1. Cancelling that chooser leaves data empty, and
    // the run goes on without the extra argument.
    const bool has_data = exists(job + ".dat") || exists(job + ".int") || exists(job + ".csv");
    if (!has_data && std::abs(em::Pattern_Tables.Job(1)) <= 1) {
      std::string chosen;
      if (guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Quorvane Data File|*.dat;*.int;*.csv|",
                              "Quorvane Files (DAT, INT, etc)", "", chosen))
        data = es::Without_Extension(chosen);
    }
  }
  // The program runs in the job's directory: the job is named there without
  // its directory, and so is a data file of the same directory; a data file
  // elsewhere keeps its whole path.
  const std::string job_dir = es::Directory_Part(job);
  const std::string job_name = es::File_Part(job);
  if (!data.empty()) {
    const std::string data_dir = es::Directory_Part(data);
    // The error code keeps equivalent from throwing: a directory that cannot be examined counts as
    // a different one. For job /w/a, data /w/b becomes "b" while /x/b stays whole. A relative name
    // elsewhere is made absolute, because the program's working directory differs from the
    // editor's.
    std::error_code ec;
    const bool same_dir = data_dir == job_dir ||
                          std::filesystem::equivalent(data_dir.empty() ? "." : data_dir,
                                                      job_dir.empty() ? "." : job_dir, ec);
    if (same_dir) data = es::File_Part(data);
    else if (!data.empty() && data.front() != '/') data = std::filesystem::absolute(data).string();
  }
  std::vector<std::string> argv = Command_Words(trimmed(es::Editor_Settings.Refinement_Program));
  // An empty setting falls back to this program name. Further words of the setting stay in argv
  // ahead of the job name.
  if (argv.empty()) argv.push_back("zq2k");
  const std::string program = argv[0];
  std::string outcome;
  if (const std::string file = os::find_peer_program(program); file.empty()) {
    outcome = "The program " + program + " could not be started: " + os::peer_not_found_reason(program);
  } else {
    argv[0] = file;
    argv.push_back(job_name);
    if (!data.empty()) argv.push_back(data);
    os::Run_Options o;
    o.flags = os::Run_Wait;
    o.working_directory = job_dir;
    // The run's messages are kept in a folder of our own, for the outcome,
    // and then written on our own output as the run wrote them.
    const std::string folder = private_folder("vigol_run_XXXXXX");
    // Without a folder the run still takes place, but output and errors stay empty and the outcome
    // can tell only how the run ended.
    if (!folder.empty()) {
      o.output_file = folder + "/output.txt";
      o.error_file = folder + "/errors.txt";
    }
    // Run_Wait matters here: the two files are read and deleted directly after this call.
    const os::Run_Result r = guikit::run_command(argv, o);
    std::string output, errors;
    if (!folder.empty()) {
      output = whole_file(o.output_file);
      errors = whole_file(o.error_file);
      std::cout << output << std::flush;
      std::cerr << errors << std::flush;
      for (const std::string& f : {o.output_file, o.error_file})
        if (exists(f)) os::delete_file(f);
      // rmdir removes only an empty directory, so both files have to be deleted first.
      rmdir(folder.c_str());
    }
    outcome = Refinement_Run_Outcome(program + " " + job_name, r, output, errors);
  }
  // Asked after every attempt that gets this far, including a program that was not found, whose
  // reason then stands above the question.
  messages::Ask_Yes_No(outcome + "\r\n\r\nRe-load PCR File?", Run_Question_Title);
  if (guikit::message_box_answer() == guikit::Answer_Yes) Load_Control_File();
}

std::string Refinement_Run_Outcome(std::string_view run, const os::Run_Result& r, std::string_view output,
                                   std::string_view errors) {
  const std::string who(run);
  // A run that did not start has no status and no messages, so its reason is the whole text.
  if (!r.started()) return who + " could not be started: " + (r.reason.empty() ? std::string("no reason given") : r.reason);
  std::string text;
  if (r.outcome == os::Run_Outcome::Signalled) {
    text = who + " was ended by signal " + std::to_string(r.signal);
  } else {
    // The refinement program's exit statuses.
    static const char* const meaning[] = {
        "the run reached its final output",
        "a fatal error stopped the run",
        "the cycles ended by divergence or a singular matrix",
        "the run reached its final output, but the control file could not be rewritten",
        "the command line could not be used",
        "a file of the run could not be written completely",
        "another run of the job holds its lock file",
    };
    text = who + " ended with status " + std::to_string(r.exit_status);
    // The status is the index into meaning, so the bound must match its seven entries; any other
    // status is shown as a bare number.
    if (r.exit_status >= 0 && r.exit_status < 7) text += ": " + std::string(meaning[r.exit_status]);
  }
  // The chi-square of each pattern's last R-factors line.
  std::vector<std::pair<std::string, std::string>> chi2;  // pattern, value
  // A later line for a pattern overwrites its earlier value. If pattern 2 reports a Chi2 of 3.10
  // and then 1.85, 1.85 is kept. A line without "Patt#:" counts as pattern 1.
  for (std::string_view line : lines_of(output)) {
    const auto at = line.find(" => R-Factors:");
    const auto c = line.find("Chi2:");
    if (at == std::string_view::npos || c == std::string_view::npos) continue;
    const std::string value = first_word(line.substr(c + 5));
    const auto p = line.find("Patt#:");
    const std::string pattern = p == std::string_view::npos ? std::string("1") : first_word(line.substr(p + 6));
    auto it = std::find_if(chi2.begin(), chi2.end(), [&](const auto& e) { return e.first == pattern; });
    if (it == chi2.end()) chi2.emplace_back(pattern, value);
    else it->second = value;
  }
  // A single value is shown without its pattern number; several come in the order in which the
  // patterns first appeared, and none adds nothing.
  if (chi2.size() == 1) text += "\r\nFinal Chi2: " + chi2.front().second;
  else
    for (const auto& [pattern, value] : chi2) text += "\r\nFinal Chi2 of pattern " + pattern + ": " + value;
  // What a failed run said last: its error line.
  if (r.outcome != os::Run_Outcome::Exited || r.exit_status != 0) {
    std::string last;
    // Errors are searched before output, and output only when errors holds no text but blanks.
    for (std::string_view said : {errors, output}) {
      for (std::string_view line : lines_of(said))
        if (!trimmed(line).empty()) last = trimmed(line);
      if (!last.empty()) break;
    }
    if (!last.empty()) text += "\r\n" + last;
  }
  return text;
}

void View_Job_File(std::string_view ext) {
  const std::string& job = es::Editor_Shell_State.Job_Path;
  std::string file;
  // The star also lets longer names match: job /w/lab with extension out finds lab.out and
  // lab2.out, and the first listed is taken.
  const std::vector<std::string> names = os::list_directory(job + "*." + std::string(ext));
  if (!names.empty()) {
    // The listed names carry no directory, so the job's own is put back in front.
    const std::string dir = es::Directory_Part(job);
    file = dir.empty() ? names.front() : dir + "/" + names.front();
    if (file.size() > View_Name_Length) {
      messages::Show_Error("The file name is longer than " + std::to_string(View_Name_Length) +
                           " characters and cannot be shown: " + file);
      return;
    }
  }
  // With no match file is still empty, and the editor or text window opens without a file.
  show_file(file, "External ViGOL Text Editor");
}

void View_Unsaved_Control_File() {
  // A directory of our own holds the file, so no file of the user's is
  // touched whatever its name.
  const std::string dir = private_folder("vigol_unsaved_XXXXXX");
  if (dir.empty()) {
    const std::string tmp = os::environment_text("TMPDIR");
    messages::Show_Error("No temporary directory could be made for Unsaved.pcr in " +
                         (tmp.empty() ? std::string("/tmp") : tmp));
    return;
  }
  const std::string file = dir + "/Unsaved.pcr";
  std::string why;
  // show_file returns only when the editor has ended or the window is closed, so the file can be
  // deleted right after it.
  if (Write_Prepared_Control_File(file, why)) show_file(file, "Unsaved.pcr");
  else messages::Show_Error(why);
  // A failed write may have left no file, or a partial one; the folder can go only once it is
  // empty.
  if (exists(file)) os::delete_file(file);
  rmdir(dir.c_str());
}

void Print_Text_File() {
  std::string chosen;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Quorvane Files|*.pcr;*.out|", "Print Quorvane Files", "",
                           chosen))
    return;
  guikit::Print_Options o;
  o.landscape = false;
  guikit::print_text_file(chosen, o);
}

}  // namespace qv::editor_shell
