/*
 * Runs the refinement program on a control file the user picks and adds its result to the profile
 * list. Run_Refinement_Program scans the top of the control file to see whether a data file is
 * needed, settles the names and builds the argument list; Run_And_Load_Result then starts the
 * program, waits for it and reads the result file it wrote. The last control and data file names
 * are remembered in shared state for the next choice. Errors are shown where they occur, so
 * callers only see success or failure.
 */
#include "plotter/pattern_operations/refinement_run.h"

#include <charconv>
#include <fstream>
#include <optional>

#include "library/messages/message_windows.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/runner.h"
#include "platform/os/command_text.h"
#include "platform/os/file_info.h"
#include "platform/os/peer_programs.h"
#include "platform/os/files.h"
#include "platform/runtime/fixed_text.h"
#include "plotter/datafiles/prf_reader.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

namespace {

constexpr std::string_view Title = "Quorvane Program";
constexpr std::string_view Pcr_Filter = "Input PCR File|*.pcr;*.new|";
constexpr std::string_view Data_Filter =
    "Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";
// Enough for every line the scan reads; a longer file is read no further.
constexpr std::size_t Scan_Limit = 64 * 1024;

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }

// Splits off the next line (LF or CR LF); nullopt at the end of the text.
std::optional<std::string_view> next_line(std::string_view& rest) {
  if (rest.empty()) return std::nullopt;
  // On a last line without LF, end is npos: substr then takes the remainder and rest becomes
  // empty, which ends the next call.
  const auto end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The first item of a free-format read as an integer: blanks skipped, the
// item ends at a blank, a comma or a slash. nullopt when it is no integer.
std::optional<int> first_integer(std::string_view line) {
  // A line "  2 0 1" gives 2 and "+3,1" gives 3, while "2.5" gives nullopt because the conversion
  // stops at the point, short of the item's end.
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::size_t j = i;
  while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',' && line[j] != '/') ++j;
  std::string_view item = line.substr(i, j - i);
  // from_chars accepts a minus sign but no plus sign.
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  int v = 0;
  const auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
  if (item.empty() || ec != std::errc() || p != item.data() + item.size()) return std::nullopt;
  return v;
}

// A file that cannot be opened counts as different, so the caller asks the user before replacing
// it.
bool same_contents(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  std::istreambuf_iterator<char> ia(fa), ib(fb), end;
  for (; ia != end && ib != end; ++ia, ++ib)
    if (*ia != *ib) return false;
  // Both must end together; otherwise one file is merely the beginning of the other.
  return ia == end && ib == end;
}

// The .new file onto the .pcr beside it; a different .pcr is replaced only
// when the user says so (the program writes .new when it keeps .pcr).
bool copy_new_onto_pcr(const std::string& from, const std::string& to) {
  // No question is asked when the .pcr is missing or already identical.
  if (os::file_info(to).exists && !same_contents(from, to)) {
    guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 2,
                        std::string("The file exist,") + CR + "Do you want overwrite it?", "Over Write this file?");
    if (guikit::message_box_answer() != guikit::Answer_Yes) return false;
  }
  std::string why;
  if (os::copy_file(from, to, &why)) return true;
  messages::Show_Error("ERROR: " + from + " could not be copied to " + to + ": " + why);
  return false;
}

// A result file counts when the run created it or changed it.
bool fresh(const std::string& path, const os::File_Info& before) {
  const os::File_Info now = os::file_info(path);
  if (!now.exists) return false;
  // The time must be strictly later than before the run, so a result left by an earlier run is not
  // taken for a new one.
  return !before.exists || os::compare_modification(now, before) > 0;
}

std::string after_separator(const std::string& s, char sep) {
  // A slash is accepted besides the configured separator: "work/abc" gives "abc", and a name
  // without either comes back whole.
  const auto p = s.find_last_of(std::string(1, sep) + "/");
  return p == std::string::npos ? s : s.substr(p + 1);
}

}  // namespace

// Two scans from the top. NPATT in the first four lines settles the matter at once; otherwise a
// "!Job" heading is sought, and the number on the line after it decides. A heading followed by "2
// 7" returns false. Whenever the scans find nothing decisive the answer is true, so the user is
// asked for data rather than the program started without it.
bool Control_Text_Needs_Data_File(std::string_view text) {
  std::string_view rest = text;
  for (int i = 0; i < 4; ++i) {
    const auto line = next_line(rest);
    if (!line) break;
    if (line->find("NPATT") != std::string_view::npos) return false;
  }
  // The first scan has consumed lines, and the second must start at the top again.
  rest = text;
  for (int i = 0; i < 6; ++i) {
    const auto line = next_line(rest);
    if (!line) break;
    if (line->find("!Job") == std::string_view::npos) continue;
    const auto job_line = next_line(rest);
    if (!job_line) break;
    const auto job = first_integer(*job_line);
    if (job && (*job == 2 || *job == 3 || *job == -2 || *job == -3)) return false;
  }
  return true;
}

// An unreadable file also returns true, so the caller has to look at readable before using the
// result.
bool Control_File_Needs_Data_File(std::string_view path, bool& readable) {
  std::ifstream in{std::string(path), std::ios::binary};
  readable = static_cast<bool>(in);
  if (!readable) return true;
  std::string text(Scan_Limit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cuts the buffer to the bytes actually read, since a shorter file leaves zero characters behind
  // them.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return Control_Text_Needs_Data_File(text);
}

std::vector<std::string> Terminal_Words(std::string_view prefix, bool windows) {
  auto words = os::split_command_text(runtime::Trim_Right(prefix));
  const bool cmd_prefix = !words.empty() && (words.front() == "cmd" || words.front() == "CMD" ||
                                             words.front() == "cmd.exe" || words.front() == "CMD.EXE");
  // The Windows command interpreter is no use as a prefix elsewhere, so the whole prefix is
  // dropped and the program is started directly.
  if (cmd_prefix && !windows) words.clear();
  return words;
}

// With prefix words xterm and -e, program prog, code abc and data abc, the words are xterm -e prog
// abc abc lprompt; without data they end after the first abc. A windowed build gets neither the
// prefix nor lprompt.
std::vector<std::string> Refinement_Command(std::string_view program, std::string_view prefix,
                                            std::string_view code, std::string_view data, bool windows) {
  const std::string prog = trimmed(program);
  std::vector<std::string> argv;
  // The windowed build by its name ("wzq2k"), also given as a file's path.
  const std::string name = prog.substr(prog.find_last_of('/') + 1);
  const bool gui = !name.empty() && name.front() == 'w';
  if (!gui) argv = Terminal_Words(prefix, windows);
  argv.push_back(prog);
  argv.emplace_back(code);
  if (data.empty()) return argv;
  argv.emplace_back(data);
  if (!gui) argv.emplace_back("lprompt");
  return argv;
}

void Run_Refinement_Program(bool& failed) {
  // Stays true through all the early returns below; only a loaded result clears it.
  failed = true;
  auto& config = ps::Plotter_Configuration;
  const auto& env = ps::Plot_Preferences.environment;
  const char sep = config.Dir_Sep;

  std::string file;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, Pcr_Filter, Title, config.Last_PCR_File.trimmed(), file))
    return;
  file = std::string(runtime::Trim_Right(file));
  if (file.empty()) return;

  bool readable = true;
  const bool needs_data = Control_File_Needs_Data_File(file, readable);
  if (!readable) {
    messages::Show_Error("ERROR: the control file " + file + " cannot be read");
    return;
  }

  std::string name = file;
  if (const auto dot = os::extension_dot(file); dot != std::string::npos) {
    const std::string ext = file.substr(dot);
    name = file.substr(0, dot);
    // "work/abc.new" is copied onto "work/abc.pcr" before the run, because the program is given
    // just the name abc without an extension.
    if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) {
      if (!copy_new_onto_pcr(file, name + ".pcr")) return;
    }
  }

  std::string data;
  if (needs_data) {
    // A .dat beside the control file is preferred to an .int. In both cases the program gets the
    // name without its extension, whereas a file the user chooses keeps its own.
    if (os::file_info(name + ".dat").exists) {
      data = name;
      Refinement_Run.last_data_file = name + ".dat";
    } else if (os::file_info(name + ".int").exists) {
      data = name;
      Refinement_Run.last_data_file = name + ".int";
    } else {
      std::string chosen;
      if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, Data_Filter, Title,
                               runtime::Trim_Right(Refinement_Run.last_data_file), chosen))
        return;
      chosen = std::string(runtime::Trim_Right(chosen));
      if (chosen.empty()) return;
      data = chosen;
      Refinement_Run.last_data_file = chosen;
    }
  }

  // "work/abc" splits into code "abc" and directory "work/". The separator stays with the
  // directory, so result paths can be formed by plain joining, and the directory is empty when the
  // name has none.
  const std::string code = after_separator(name, sep);
  data = after_separator(data, sep);
  const std::string directory = name.substr(0, name.size() - code.size());
  const std::string pcr_name = code + ".pcr";
  // Last_PCR_File has a fixed width, so a longer name is refused instead of being stored cut
  // short.
  if (pcr_name.size() > config.Last_PCR_File.view().size()) {
    messages::Show_Error("ERROR: the control file name " + pcr_name + " is longer than " +
                         std::to_string(config.Last_PCR_File.view().size()) + " characters");
    return;
  }
  config.Last_PCR_File = pcr_name;

  const std::string program = Suite_Program_File(env.refinement_program.view());
  // The failure has already been shown by Suite_Program_File, so nothing more is reported here.
  if (program.empty()) return;
  const auto argv = Refinement_Command(program, env.console_prefix.view(), code, data,
                                       runtime::Trim_Right(config.OS_Code.view()) == "WIND");
  // Two result names are possible, and the plain .prf is tried first.
  failed = !Run_And_Load_Result(argv, directory, {directory + code + ".prf", directory + code + "_1.prf"},
                                trimmed(env.refinement_program.view()));
}

std::string Suite_Program_File(std::string_view program) {
  const std::string name = trimmed(program);
  const std::string file = os::find_peer_program(name);
  if (file.empty())
    messages::Show_Error("ERROR: the program " + name + " could not be started: " + os::peer_not_found_reason(name));
  return file;
}

bool Run_And_Load_Result(const std::vector<std::string>& argv, const std::string& directory,
                         const std::vector<std::string>& results, const std::string& program) {
  // Must be taken before the program starts, as fresh() compares against it; entry i belongs to
  // results[i].
  std::vector<os::File_Info> before;
  for (const auto& f : results) before.push_back(os::file_info(f));
  os::Run_Options options;
  // The result files can be judged only after the program has ended, so the run waits for it.
  options.flags = os::Run_Wait;
  options.working_directory = directory;
  const os::Run_Result r = guikit::run_command(argv, options);
  if (!r.started()) {
    messages::Show_Error("ERROR: the program " + argv.front() + " could not be started: " +
                         (r.reason.empty() ? std::string("unknown reason") : r.reason));
    return false;
  }

  std::string message;
  // Checked before the count is raised below; with a full list the result stays on disk unread.
  if (!List_Has_Room(message)) {
    messages::Show_Error(message);
    return false;
  }

  std::string result;
  // Stops at the first fresh file, so the order of results is an order of preference.
  for (std::size_t i = 0; i < results.size() && result.empty(); ++i)
    if (fresh(results[i], before[i])) result = results[i];
  if (result.empty()) {
    std::string text = "PRF File not found";
    if (r.outcome == os::Run_Outcome::Exited && r.exit_status != 0)
      text += CR + program + " ended with exit status " + std::to_string(r.exit_status);
    else if (r.outcome == os::Run_Outcome::Signalled)
      text += CR + program + " ended by signal " + std::to_string(r.signal);
    messages::Show_Error(text);
    return false;
  }

  // The reader fills slot k in place, so the slot is claimed first. With three profiles loaded the
  // count becomes 4, and a failed read takes it back to 3 so that the list shows no half-read
  // profile.
  const int k = ++ps::nperfiles;
  int flag = 0;
  message.clear();
  datafiles::Read_PRF_File(result, ps::Profile_Pattern(k), ps::Profile_Info(k), flag, message, 256);
  if (flag != 0) {
    // rfind with position 0 tests only the beginning of the message, which tells a file that was
    // not found from one that could not be understood.
    messages::Show_Error(message.rfind("ERROR 00", 0) == 0 ? "PRF File not found" : "Unknown PRF Format");
    --ps::nperfiles;
    return false;
  }
  return true;
}

}  // namespace qv::pattern_operations
