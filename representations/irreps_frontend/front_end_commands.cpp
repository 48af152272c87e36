// The front end's command line, help path and program run.
#include "representations/irreps_frontend/front_end_commands.h"

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/guikit/cursor.h"
#include "platform/guikit/runner.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/os/peer_programs.h"

namespace qv::irreps_frontend {

namespace {

// Takes off blanks at the end only; blanks in front and tabs stay. A text of nothing but blanks
// gives "".
std::string trim_right(std::string_view s) {
  const std::size_t b = s.find_last_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}

// A new folder of this process's own under TMPDIR (or /tmp); "" when none
// can be made.
std::string private_folder() {
  const std::string tmp = os::environment_text("TMPDIR");
  // mkdtemp needs the six X at the end and writes the chosen letters over them in place, so name
  // must be a string that can be changed. On success it then holds the path of the new folder.
  std::string name = (tmp.empty() ? std::string("/tmp") : tmp) + "/gtoluvern_run_XXXXXX";
  return mkdtemp(name.data()) == nullptr ? std::string() : name;
}

// A path without a separator is its own last part and comes back whole.
std::string after_separator(const std::string& path, char separator) {
  const std::size_t p = path.rfind(separator);
  return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

void Read_Command_Line_Code(std::string_view argument, char separator, std::string& path_code,
                            std::string& file_code) {
  // Only the first 250 characters of the argument count, so an extension that begins after them is
  // not seen.
  const std::string a = trim_right(argument.substr(0, std::min<std::size_t>(250, argument.size())));
  const std::size_t dot = os::extension_dot(a);
  // For "/a/b.c/run.smb" path_code is "/a/b.c/run" and file_code "run".
  path_code = dot == std::string::npos ? std::string() : a.substr(0, dot);
  file_code = trim_right(after_separator(path_code, separator));
}

void Code_Of_Chosen_File(std::string_view name, char separator, std::string& path_code, std::string& file_code) {
  const std::string a = trim_right(name);
  const std::size_t dot = os::extension_dot(a);
  path_code = dot == std::string::npos ? a : a.substr(0, dot);
  file_code = trim_right(after_separator(path_code, separator));
}

// The lower-case copy of the extension serves the comparison only; the message shows name and
// extension as they were given.
std::string Not_Smb_File_Message(std::string_view name) {
  const std::string a = trim_right(name);
  const std::size_t dot = os::extension_dot(a);
  if (dot == std::string::npos) return {};
  std::string ext = a.substr(dot);
  // The cast to unsigned char is needed because std::tolower is undefined for a negative char,
  // which a byte of a non-ASCII name can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".smb") return {};
  return a + ": this program reads .smb files (symmetry and k-vector input), not " + a.substr(dot) + " files";
}

std::string Help_File_Path(std::string_view suite_directory, char separator) {
  const std::string d = trim_right(suite_directory);
  if (d.empty()) return {};
  const std::string sep(1, separator);
  return d + sep + "Html" + sep + "toluvern.html";
}

// Blanks in front are taken off here too, because the result becomes both the program's argument
// and the start of the listing's name.
std::string Run_Code(const Irreps_Dialog_Store& s) {
  std::string code = trim_right(s.file_code);
  if (code.empty()) code = trim_right(s.path_code);
  const std::size_t a = code.find_first_not_of(' ');
  code = a == std::string::npos ? std::string() : code.substr(a);
  return code.substr(0, std::min<std::size_t>(80, code.size()));
}

Run_Outcome_Text Run_Irreps_Program(const Irreps_Dialog_Store& s, const std::string& program) {
  namespace fs = std::filesystem;
  Run_Outcome_Text out;
  const std::string code = Run_Code(s);
  // Unless the code holds a folder, this name is relative, so the listing is looked for in the
  // process's current directory, which the form's check sets before a run.
  const fs::path listing = code + ".bsr";
  std::error_code ec;
  const bool existed = fs::exists(listing, ec);
  // The time must be taken before the start: it is the only means of telling a listing written by
  // this run from one left by an earlier run.
  const fs::file_time_type before = existed ? fs::last_write_time(listing, ec) : fs::file_time_type::min();
  // The suite's TolUvern: beside this program, in QUORVANE or on PATH.
  const std::string file = os::find_peer_program(program);
  // Returns before the private folder is made and the cursor changed, so nothing has to be undone.
  if (file.empty()) {
    out.messages.push_back("The program " + program + " cannot be started: " + os::peer_not_found_reason(program));
    return out;
  }
  // Its standard error is kept, in a folder of our own, for the reason of a
  // run that fails: such a run leaves the listing of an earlier run as it
  // was, so the reason is told here.
  os::Run_Options o;
  o.flags = os::Run_Hidden | os::Run_Wait;
  const std::string folder = private_folder();
  // Without a folder the run still goes ahead; only the reason is then missing from the message.
  if (!folder.empty()) o.error_file = folder + "/errors.txt";
  guikit::set_cursor(guikit::Cursor_Shape::Busy);
  const os::Run_Result r = guikit::run_command({file, code}, o);
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
  std::string errors;
  if (!folder.empty()) {
    // The text is read and the folder removed before any of the outcomes is looked at, so the
    // early return below leaves no folder behind.
    os::read_whole_file(o.error_file, errors);
    fs::remove_all(folder, ec);
  }
  // The last line, without its arrow: " => Input error: abc.smb, line 3 ..."
  while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' ')) errors.pop_back();
  // When there is just one line, rfind gives npos, and npos + 1 is 0, so the whole text is taken.
  std::string last = errors.substr(errors.rfind('\n') + 1);
  last.erase(0, last.find_first_not_of(' '));
  // The search for the text starts at index 2, after the arrow. When nothing follows it, npos
  // makes erase clear the line, and the message then carries no reason.
  if (last.rfind("=>", 0) == 0) last.erase(0, last.find_first_not_of(' ', 2));
  const std::string reason = last.empty() ? std::string() : ": " + last;
  // A program that never started wrote nothing, so the reason comes from the run's result and not
  // from the error file.
  if (!r.started()) {
    out.messages.push_back("The program " + program + " cannot be started" +
                           (r.reason.empty() ? std::string() : ": " + r.reason));
    return out;
  }
  if (r.outcome == os::Run_Outcome::Signalled) {
    out.messages.push_back("The program " + program + " was ended by the signal " + std::to_string(r.signal));
  } else if (r.exit_status != 0) {
    out.messages.push_back("The program " + program + " ended with the exit status " + std::to_string(r.exit_status) +
                           reason);
  }
  const bool now = fs::exists(listing, ec);
  // A listing that was there before counts only with a strictly later time. After a failed run the
  // message below therefore comes in addition to the one about the status.
  out.listing_written = now && (!existed || fs::last_write_time(listing, ec) > before);
  if (!out.listing_written) out.messages.push_back("No listing " + listing.string() + " was written by this run");
  return out;
}

}  // namespace qv::irreps_frontend
