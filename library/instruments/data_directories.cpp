/*
 * Finds the directory of an instrument and the file of a numor, and unpacks a compressed numor
 * when the plain one is absent. Both look-ups clear the error state and their result first, fill
 * in the default directories when a needed one is blank, and set the result only on success.
 * Unpacking works on a copy in a per-thread private directory, which lives until that thread's
 * next numor look-up. A path handed out from there is therefore good only until then.
 */
#include "library/instruments/data_directories.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "library/instruments/numor_records.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/runtime/edit_format.h"

namespace qv::instruments {

namespace {

constexpr char Sep = '/';

// A path cut from the left to `room` characters ("..." and its tail), so
// that a message naming it keeps its end within the 150 characters.
std::string fit_path(std::string_view path, std::size_t room) {
  // The three dots count towards the room: a path of 60 characters with room 40 becomes "..." and
  // its last 37. Below 4 there is no place for dots and a tail, so the path stays whole.
  if (path.size() <= room || room < 4) return std::string(path);
  return "..." + std::string(path.substr(path.size() - (room - 3)));
}

bool ends_in_separator(std::string_view s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// A blank text comes out as "/", the root of the file system, so blank directories have to be
// caught before this call.
std::string with_separator(std::string_view s) {
  std::string d(runtime::Trim_Right(s));
  if (!ends_in_separator(d)) d += Sep;
  return d;
}

// The value of an environment variable, "" when it is not set or blank.
std::string variable(std::string_view name) {
  const std::string v = os::environment_text(name);
  return runtime::Trim_Right(v).empty() ? std::string() : std::string(runtime::Trim_Right(v));
}

// The error_code form reports a path that cannot be examined as false instead of throwing.
bool is_directory(std::string_view path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(std::string(path)), ec);
}

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

// The private directory of the last unpacked numor: removed, with what it
// holds, at the next look-up and when the thread (or the program) ends.
class Private_Directory {
 public:
  ~Private_Directory() { remove(); }
  void remove() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path_), ec);
    // Forgotten even when the removal failed, so a later call does not try the same path again.
    path_.clear();
  }
  // Makes a new one under `parent`; "" and `why` on failure.
  std::string make(const std::string& parent, std::string& why) {
    remove();
    // mkdtemp overwrites the six X's in place with a unique ending, so it needs a writable string,
    // and `templ` then holds the real name. `parent` must already end in a separator.
    std::string templ = parent + "qv-numor-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) {
      why = std::strerror(errno);
      return {};
    }
    path_ = templ;
    return path_;
  }

 private:
  std::string path_;
};

// One for each thread, so a look-up in one thread does not remove the numor another thread is
// still reading.
thread_local Private_Directory unpack_dir;

}  // namespace

// Sets both directories on every call, replacing whatever they held before.
void Set_Default_Data_Dirs() {
  std::string root = variable("VIDEDEZAVOR");
  if (root.empty()) root = std::string(Default_Data_Root.trimmed());
  Numor_Data_Root = with_separator(root);
  std::string temp;
  for (const char* name : {"TEMP", "TMP", "USERPROFILE", "TMPDIR"}) {
    temp = variable(name);
    if (!temp.empty()) break;
  }
  if (temp.empty()) temp = "/tmp";
  numor_temp_dir = with_separator(temp);
}

// A working directory takes precedence: when one is given, the instrument, year and cycle are not
// looked at.
void Set_Instrm_Directory(std::optional<std::string_view> working_dir, std::optional<std::string_view> instrument,
                          std::optional<int> year, std::optional<int> cycle) {
  Reset_Numor_Error();
  // Blanked before any check, so that each early return below leaves no directory from an earlier
  // call.
  Data_Directory.blank();
  std::string dir;
  if (working_dir) {
    if (runtime::Trim_Right(*working_dir).empty()) {
      lib::Set_Error(Numor_Error_State, "Provided working directory string is empty");
      return;
    }
    dir = with_separator(*working_dir);
  } else {
    if (!instrument) {
      lib::Set_Error(Numor_Error_State, "A working directory or an instrument name must be at least provided.");
      return;
    }
    const std::string name(runtime::Trim_Right(runtime::Adjust_Left(*instrument)));
    if (name.empty()) {
      lib::Set_Error(Numor_Error_State, "An instrument name must be at least provided");
      return;
    }
    if (year || cycle) {
      lib::Set_Error(Numor_Error_State, "Numor look-up by year and cycle is not available");
      return;
    }
    if (Numor_Data_Root.is_blank()) Set_Default_Data_Dirs();
    // With the root "/srv/numors/" and the instrument "Y8R" this gives "/srv/numors/data/Y8R/".
    dir = with_separator(Numor_Data_Root.view()) + "data" + Sep + name + Sep;
  }
  if (!is_directory(dir)) {
    // The fixed words around the path take 23 + 15 = 38 characters, which leaves 112 of the 150
    // for the directory.
    lib::Set_Error(Numor_Error_State, "The INSTRM directory: '" + fit_path(dir, 150 - 38) + "' doesn't exist");
    return;
  }
  Data_Directory = dir;
}

void Get_Numor_Filename(int numor, std::string_view instrument, std::string& file, std::optional<int> year,
                        std::optional<int> cycle) {
  Reset_Numor_Error();
  file.clear();
  // Done before the arguments are checked, so the file of the previous call is gone even when this
  // call fails.
  unpack_dir.remove();
  if (year || cycle) {
    lib::Set_Error(Numor_Error_State, "Numor look-up by year and cycle is not available");
    return;
  }
  if (numor < 0 || numor > 999999) {
    lib::Set_Error(Numor_Error_State,
                   "Get_Numor_Filename: numor " + std::to_string(numor) + " has more than six digits");
    return;
  }
  if (Numor_Data_Root.is_blank() || numor_temp_dir.is_blank()) Set_Default_Data_Dirs();
  // Six digits with leading zeros, 1234 giving "001234"; the range check above keeps the number
  // within that width.
  const std::string name = runtime::Format_Text("(i6.6)", {numor});
  const std::string inst(runtime::Trim_Right(runtime::Adjust_Left(instrument)));
  const std::string path = with_separator(Numor_Data_Root.view()) + "data" + Sep + inst + Sep + name;
  // The plain file wins over a compressed one beside it, and nothing is copied or unpacked.
  if (is_file(path)) {
    file = path;
    return;
  }
  // Neither form exists: `file` stays empty and no error is set, which is how a caller tells an
  // absent numor from a failure.
  if (!is_file(path + ".Z")) return;

  std::string why;
  const std::string dir = unpack_dir.make(with_separator(numor_temp_dir.view()), why);
  if (dir.empty()) {
    lib::Set_Error(Numor_Error_State, "Get_Numor_Filename: cannot make a private directory under " +
                                          fit_path(numor_temp_dir.trimmed(), 48) + ": " + why);
    return;
  }
  // The program gets a copy because gzip -d deletes its input once it is unpacked; the stored .Z
  // file must survive.
  const std::string copy = dir + Sep + name + ".Z";
  if (!os::copy_file(path + ".Z", copy, &why)) {
    lib::Set_Error(Numor_Error_State, "Get_Numor_Filename: cannot copy " + fit_path(path + ".Z", 60) + ": " + why);
    unpack_dir.remove();
    return;
  }
  // Needed only for the messages; front() on an empty vector would be undefined, hence the test.
  const std::string program = Numor_Unpack_Command.empty() ? std::string() : Numor_Unpack_Command.front();
  // A copy of the setting, so that the path added next does not pile up in Numor_Unpack_Command
  // from call to call.
  std::vector<std::string> argv = Numor_Unpack_Command;
  argv.push_back(copy);
  // The program runs in the private directory, so that one that unpacks into
  // its working directory (7z e) leaves its file there too.
  const std::string here = os::current_directory();
  os::Run_Result r;
  if (os::change_directory(dir, &why)) {
    r = os::run(argv, os::Run_Wait | os::Run_Hidden);
    // The working directory belongs to the whole process, so it is put back as soon as the program
    // has ended, before its outcome is judged.
    if (!here.empty()) os::change_directory(here);
  } else {
    r.reason = why;
  }
  const std::string prefix = "Get_Numor_Filename: the unpacking program '" + fit_path(program, 24) + "' ";
  const std::string where = fit_path(copy, 48);
  // The order matters: a signal or an exit status says something only about a program that
  // started, and the file is looked for only after a status of 0.
  if (!r.started()) {
    lib::Set_Error(Numor_Error_State, prefix + "could not be started for " + where + ": " + r.reason);
  } else if (r.outcome == os::Run_Outcome::Signalled) {
    lib::Set_Error(Numor_Error_State, prefix + "ended by signal " + std::to_string(r.signal) + " on " + where);
  } else if (r.exit_status != 0) {
    lib::Set_Error(Numor_Error_State,
                   prefix + "failed (exit status " + std::to_string(r.exit_status) + ") on " + where);
  } else if (!is_file(dir + Sep + name)) {
    lib::Set_Error(Numor_Error_State, prefix + "left no file " + name + " in " + fit_path(dir, 40));
  } else {
    file = dir + Sep + name;
    return;
  }
  // Reached by the failing branches only. Success returns above and keeps the directory, since
  // `file` points into it.
  unpack_dir.remove();
}

}  // namespace qv::instruments
