// The seam between the kit's model and whatever plays the user: a table of
// functions that the model calls where a person would see, answer or act
// (a transcript line, a wait with nothing queued, a message box, a chooser,
// a modal dialog, a started command). The headless session
// (platform/guikit_session) installs its table when it starts; an on-screen
// backend installs its own. The model never calls either directly.
// Uses: kit_types.h.
//
// Until a table is installed, and after reset, the kit runs unattended:
// transcript lines go nowhere, a wait with nothing queued gives a close
// request for the main window, message boxes are printed to standard error
// and answered with their default (OK, or No), choosers are cancelled, a
// modal dialog closes at once with Cancel, commands are started.
#pragma once
#include <string>
#include <vector>

#include "platform/guikit/kit_types.h"

namespace qv::guikit {

// Whether the command runner starts a program or only writes it down.
enum class Runner_Mode { Record, Spawn };

// A message box as the user sees it.
struct Box_Request {
  std::string title, text;
  Box_Buttons buttons = Box_Buttons::Ok;
  Box_Icon icon = Box_Icon::None;
  int default_button = 1;
};

// Every entry is called on the kit's one thread; none may be null.
struct Session_Table {
  // A line of the transcript, as it happens.
  void (*transcript)(const std::string& line);
  // The program waits and nothing is queued: act as the user until a
  // message is queued (true), or say that none will come (false).
  bool (*wait)();
  // The program went on waiting 100 times after a wait gave nothing: end it.
  // Should this return, the kit stops the program with status 3.
  void (*abort)();
  // The answer to a box: Answer_Ok, Answer_Yes or Answer_No.
  int (*message_box)(const Box_Request& box);
  // Choosers; each returns false when cancelled. The open chooser of
  // several files gives the directory and the names in it; a colour is
  // packed R + 256 G + 65536 B.
  bool (*choose_file)(Chooser_Mode mode, const std::string& title, const std::string& filter,
                      const std::string& initial, std::string& path);
  bool (*choose_files)(const std::string& title, const std::string& filter, const std::string& initial,
                       std::string& directory, std::vector<std::string>& names);
  bool (*choose_directory)(const std::string& title, const std::string& initial, std::string& directory);
  bool (*choose_colour)(int initial, int& colour);
  // Dialog `dialog` is shown modally: act in it until one of its push
  // buttons closes it (dialog_exit_button). When it returns with the dialog
  // still open, the kit closes it with Cancel.
  void (*modal_dialog)(int dialog);
  // Called for every command the program starts, before it starts: Spawn
  // lets the kit start it, Record only writes it down.
  Runner_Mode (*command_mode)(const std::vector<std::string>& argv);
  // The exit status of a recorded command that the program waits for; -1
  // when it counts as not started.
  int (*waited_command)(const std::vector<std::string>& argv);
};

// The unattended table described above.
const Session_Table& unattended_session();
// Installs `table` until the next install or reset of the kit.
void install_session(const Session_Table& table);

}  // namespace qv::guikit
