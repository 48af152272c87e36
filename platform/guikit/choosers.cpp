// Choosers of several files, of a directory and of a colour; the help viewer.
#include "platform/guikit/choosers.h"

#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit/runner.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/os/process.h"

namespace qv::guikit {

using namespace detail;

namespace {

// The desktop's viewer of documents and web pages.
constexpr const char* help_viewer = "xdg-open";

}  // namespace

// The answer is collected in a local selection and moved to the caller's at the end, so a
// cancelled chooser changes nothing. Trailing slashes are trimmed from the directory on the way,
// but a lone "/" is kept as the root.
bool choose_files(int flags, std::string_view filter, std::string_view title, std::string_view initial,
                  File_Selection& selection) {
  const std::string f = chooser_filter(filter);
  File_Selection got;
  if (!kit().session.choose_files(box_title(title), f, std::string(initial), got.directory, got.names))
    return false;
  while (got.directory.size() > 1 && got.directory.back() == '/') got.directory.pop_back();
  // An accepted chooser that names no file counts as cancelled, which keeps the promise of one or
  // more names.
  if (got.names.empty()) return false;
  // A directory that cannot be entered sets the error state but does not undo the choice: the
  // result is still true.
  if ((flags & Chooser_Change_Directory) != 0 && !got.directory.empty()) {
    std::string why;
    if (!os::change_directory(got.directory, &why)) set_error(Error_File, why);
  }
  selection = std::move(got);
  return true;
}

// With directory "/data", the one name "a" gives "/data/a", while "a" and "b" give "/data", NUL,
// "a", NUL, "b". The text can hold NULs, so its length must come from the string and not from a
// C-style scan.
std::string selection_text(const File_Selection& s) {
  if (s.names.size() == 1) {
    if (s.directory.empty()) return s.names[0];
    // The root already ends in a slash, so none is added: "/" and "a" give "/a", not "//a".
    return s.directory + (s.directory == "/" ? "" : "/") + s.names[0];
  }
  std::string out = s.directory;
  for (const auto& n : s.names) {
    out += '\0';
    out += n;
  }
  return out;
}

bool choose_directory(int flags, std::string_view title, std::string_view initial, std::string& directory) {
  std::string got;
  if (!kit().session.choose_directory(box_title(title), std::string(initial), got)) return false;
  while (got.size() > 1 && got.back() == '/') got.pop_back();
  directory = got;
  if ((flags & Chooser_Change_Directory) != 0) {
    std::string why;
    if (!os::change_directory(got, &why)) set_error(Error_File, why);
  }
  return true;
}

bool choose_colour(int initial, int& colour) {
  // A bad starting colour is reported but does not stop the chooser, which then opens on 0.
  if (initial < 0 || initial > 0xFFFFFF) {
    set_error(Error_Bad_Argument, "colour " + std::to_string(initial) + " outside 0..16777215");
    initial = 0;
  }
  int got = initial;
  if (!kit().session.choose_colour(initial, got)) return false;
  colour = got;
  return true;
}

bool show_help_file(std::string_view path, std::string_view topic) {
  const std::string file(path);
  // An empty or all-blank name is treated as a missing file without asking the file system.
  if (file.find_first_not_of(' ') == std::string::npos || !os::file_info(file).exists) {
    const std::string text = "The help file " + file + " was not found.";
    message_box(Box_Buttons::Ok, Box_Icon::Exclamation, 1, text, "Help");
    set_error(Error_File, text);
    return false;
  }
  const std::string viewer = os::find_program(help_viewer);
  if (viewer.empty()) {
    const std::string text = std::string("No help viewer was found: the desktop's \"") + help_viewer +
                             "\" is not on the PATH. Open " + file + " with a web browser.";
    message_box(Box_Buttons::Ok, Box_Icon::Exclamation, 1, text, "Help");
    set_error(Error_Command_Failed, text);
    return false;
  }
  const std::string target = topic.empty() ? file : file + "#" + std::string(topic);
  // The result tells whether the viewer was started, not whether it could show the file.
  return run_command({help_viewer, target}, 0).started();
}

}  // namespace guikit
