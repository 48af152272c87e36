// Message boxes and file choosers.
#include "platform/guikit/common_dialogs.h"

#include "platform/guikit/kit_state.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"

namespace qv::guikit {

using namespace detail;

namespace detail {

std::string box_title(std::string_view title) { return std::string(title.substr(0, 80)); }

// Gives back a filter of valid shape in either case, so callers can pass the result straight to
// the session; a bad one leaves its trace in the error state.
std::string chooser_filter(std::string_view filter) {
  if (filter_is_valid(filter)) return std::string(filter);
  set_error(Error_Bad_Filter, "chooser filter is not description|patterns| pairs: '" + std::string(filter) + "'");
  return "All files|*|";
}

}  // namespace detail

// The answer is kept in the kit state rather than returned, so the next box overwrites it and
// callers must read it before showing another.
void message_box(Box_Buttons buttons, Box_Icon icon, int default_button, std::string_view text,
                 std::string_view title) {
  Box_Request box;
  box.title = box_title(title);  // texts are shown whole
  box.text = std::string(text);
  box.buttons = buttons;
  box.icon = icon;
  // Button numbers other than 2 and 3 fall back to 1, and so does any number on a box with just
  // OK.
  box.default_button = buttons != Box_Buttons::Ok && (default_button == 2 || default_button == 3) ? default_button : 1;
  // A Yes and No box has no third button, so 3 becomes 1 here.
  if (buttons == Box_Buttons::Yes_No && box.default_button == 3) box.default_button = 1;
  kit().box_answer = kit().session.message_box(box);
}

int message_box_answer() { return kit().box_answer; }

bool ask_replace_file(std::string_view file, std::string_view title) {
  message_box(Box_Buttons::Yes_No, Box_Icon::Question, Answer_No,
              std::string(file) + " already exists. Do you want to replace it?", title);
  return message_box_answer() == Answer_Yes;
}

// Loops until the user picks a name that may be written or gives up. Both outputs are set together
// on success and are untouched otherwise.
bool choose_save_file(int flags, std::string_view filter, std::string_view title, std::string_view initial,
                      const std::function<std::string(const std::string&)>& target_of, std::string& chosen,
                      std::string& target) {
  std::string offered(initial);
  for (;;) {
    std::string path;
    if (!choose_file(Chooser_Mode::Save, flags, filter, title, offered, path)) return false;
    const std::string file = target_of(path);
    if (file.empty()) return false;
    // The chooser asked about the file it named, not about another.
    const bool asked = os::absolute_name(file) == os::absolute_name(path);
    bool replace = true;
    const os::File_Info f = os::file_info(file);
    // The question is put only for an existing file the chooser did not ask about. For example,
    // choosing "run" when the target is "run.pcr" asks about "run.pcr"; a directory of that name
    // raises no question here.
    if (!asked && f.exists && (f.attributes & os::Attribute_Directory) == 0) {
      replace = ask_replace_file(file, title);
    }
    if (replace) {
      chosen = path;
      target = file;
      return true;
    }
    // The user's own name is offered again, not the derived target, so an added extension does not
    // pile up.
    offered = path;
  }
}

bool filter_is_valid(std::string_view filter) {
  // "description|patterns|" pairs: an even number of non-empty parts, each
  // closed by a bar.
  if (filter.empty() || filter.back() != '|') return false;
  int parts = 0;
  std::size_t start = 0;
  // The last character is known to be a bar, so the search finds one on each turn. "Data|*.dat|"
  // counts two parts and passes; "Data|" counts one and fails; "Data||" fails at its empty part.
  while (start < filter.size()) {
    const std::size_t bar = filter.find('|', start);
    if (bar == start) return false;
    ++parts;
    start = bar + 1;
  }
  return parts % 2 == 0;
}

bool choose_file(Chooser_Mode mode, int flags, std::string_view filter, std::string_view title,
                 std::string_view initial, std::string& path) {
  const std::string f = chooser_filter(filter);
  std::string chosen;
  if (!kit().session.choose_file(mode, box_title(title), f, std::string(initial), chosen))
    return false;
  path = chosen;
  if ((flags & Chooser_Change_Directory) != 0) {
    // A path without a slash leaves the working directory as it is.
    const std::size_t slash = chosen.rfind('/');
    if (slash != std::string::npos) {
      // For "/a.pcr" the slash is at position 0 and cutting there would give an empty name, so the
      // root is named outright.
      const std::string dir = slash == 0 ? "/" : chosen.substr(0, slash);
      std::string why;
      if (!os::change_directory(dir, &why)) set_error(Error_File, why);
    }
  }
  return true;
}

}  // namespace guikit
