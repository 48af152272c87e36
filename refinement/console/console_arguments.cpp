/*
 * Sorts the program's arguments into a Console_Command and works out the names that follow from
 * them. Parse_Command_Line only checks the names and passes them on as given, so Refused_Log_Name
 * derives the job's code again through Job_Code_Path. Relative names depend on the current
 * directory, so the log functions have to run before the job's directory becomes current.
 */
#include "refinement/console/console_arguments.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/fixed_text.h"
#include "refinement/run/job_files.h"

namespace qv::console {

namespace {
namespace fs = std::filesystem;

// Text of blanks only gives an empty string, which the callers take as a missing argument.
std::string trimmed(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(runtime::Trim_Right(s.substr(a)));
}

fs::path absolute_of(const fs::path& p) { return fs::path(os::absolute_name(p.string())); }

Console_Command usage(std::string why) {
  Console_Command c;
  c.kind = Command_Kind::Usage;
  c.error = std::move(why);
  return c;
}
}  // namespace

std::string Usage_Text() {
  return " Usage: zq2k CODE[.pcr] [DATA] [lprompt|LOGFILE]\n"
         "        zq2k seq|cyc ITEMS...\n"
         "        zq2k                   (the code of the files is asked for)\n";
}

// The dot is looked for in the last path part only, so a dot in a directory name does no harm.
// "run/job.pcr" gives "run/job", "a.b" stays whole, and "run/.pcr" leaves no name and gives a
// blank.
std::string Job_Code_Path(std::string_view first) {
  std::string arg = trimmed(run::Without_Quotes(first));
  const std::size_t slash = arg.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : arg.substr(0, slash + 1);
  std::string name = arg.substr(dir.size());
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    const std::string ext = name.substr(dot + 1);
    if (ext == "pcr" || ext == "PCR" || ext == "Pcr" || ext == "PCr") name.erase(dot);
  }
  if (name.empty() || name == "." || name == "..") return {};
  return dir + name;
}

Console_Command Parse_Command_Line(const std::vector<std::string>& args) {
  if (args.empty()) {
    Console_Command c;
    c.kind = Command_Kind::Prompt;
    return c;
  }
  // Three letters decide and the rest of the word is dropped: "SEQuential a b" is a series with
  // the items "a b". A job whose name begins with these letters is taken for a series as well.
  const std::string head = text::Lower_Case(args[0].substr(0, 3));
  if (head == "seq" || head == "cyc") {
    Console_Command c;
    c.kind = Command_Kind::Series;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string item = trimmed(args[i]);
      if (item.empty()) continue;
      if (!c.series.empty()) c.series += ' ';
      c.series += item;
    }
    return c;
  }
  if (args.size() > 3) return usage("too many arguments (" + std::to_string(args.size()) + ")");
  // This test comes after the series words and also refuses an empty first argument.
  if (Job_Code_Path(args[0]).empty()) return usage("the first argument names no control file: \"" + args[0] + "\"");
  Console_Command c;
  c.kind = Command_Kind::Job;
  c.job = args[0];
  if (args.size() >= 2) {
    if (trimmed(run::Without_Quotes(args[1])).empty()) return usage("the data-file argument is blank");
    c.data = args[1];
  }
  if (args.size() == 3) {
    const std::string third = trimmed(args[2]);
    if (third.empty()) return usage("the third argument is blank");
    // "lprompt" in any case leaves the log unset, so no log file is opened.
    if (text::Lower_Case(third) != "lprompt") c.log = third;
  }
  return c;
}

// Both sides of each comparison go through absolute_of, so "job.out" and "./job.out" can meet as
// one path.
std::optional<std::string> Refused_Log_Name(std::string_view log, std::string_view first,
                                            const std::optional<std::string>& data) {
  const fs::path log_path = absolute_of(fs::path(std::string(log)));
  const std::string code = Job_Code_Path(first);
  const fs::path code_path = absolute_of(fs::path(code));
  const fs::path job_dir = code_path.parent_path();
  const auto refuse = [&](const fs::path& p) -> std::optional<std::string> {
    if (absolute_of(p) == log_path) {
      return "the log file " + std::string(log) + " would overwrite the job's file " + p.string();
    }
    return std::nullopt;
  };
  for (const char* ext : {".pcr", ".out", ".sum", ".prf"}) {
    // The extension is appended, not exchanged: the code "a.b" has the control file "a.b.pcr".
    if (auto r = refuse(code_path.string() + ext)) return r;
  }
  if (data) {
    std::string d = trimmed(run::Without_Quotes(*data));
    const std::size_t slash = d.rfind('/'), dot = d.rfind('.');
    // A dot before the last slash belongs to a directory. In "../data/run1" the last dot is at 1
    // and the last slash at 7, so ".dat" is added.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) d += ".dat";
    const fs::path dp = !d.empty() && d[0] == '/' ? fs::path(d) : job_dir / d;
    if (auto r = refuse(dp)) return r;
  }
  return std::nullopt;
}

std::string Absolute_Log_Path(std::string_view log) {
  // The error code keeps a failure from throwing; the name then comes back as given.
  std::error_code ec;
  const fs::path a = fs::absolute(fs::path(std::string(log)), ec);
  return ec ? std::string(log) : a.string();
}

}  // namespace qv::console
