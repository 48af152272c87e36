// The unattended session and the installing of a session's table.
#include "platform/guikit/session_table.h"

#include <cstdio>

#include "platform/guikit/kit_state.h"

namespace qv::guikit {

namespace {

void no_transcript(const std::string&) {}

// False says that no message will ever come, so an unattended wait ends instead of hanging.
bool nothing_comes() { return false; }

void stop_waiting() {}  // the kit stops the program

int print_box(const Box_Request& box) {
  std::fprintf(stderr, "[%s] (%s, %s) %s\n", box.title.c_str(), icon_name(box.icon), buttons_name(box.buttons),
               box.text.c_str());
  // A Yes_No box gets No and a Yes_No_Cancel box gets Cancel, so no question is ever agreed to
  // with Yes; other button sets get Ok. The request's default_button plays no part.
  return box.buttons == Box_Buttons::Yes_No ? Answer_No : box.buttons == Box_Buttons::Yes_No_Cancel ? Answer_Cancel : Answer_Ok;
}

// The path stays as the caller passed it; the false alone tells of the cancel.
bool cancel_file(Chooser_Mode, const std::string&, const std::string&, const std::string&, std::string&) {
  return false;
}

bool cancel_files(const std::string&, const std::string&, const std::string&, std::string&,
                  std::vector<std::string>&) {
  return false;
}

bool cancel_directory(const std::string&, const std::string&, std::string&) { return false; }

bool cancel_colour(int, int&) { return false; }

void close_modal(int) {}

Runner_Mode spawn(const std::vector<std::string>&) { return Runner_Mode::Spawn; }

// Fills an entry that may not be null: spawn above never chooses Record, the mode in which this
// status is asked for.
int exit_zero(const std::vector<std::string>&) { return 0; }

constexpr Session_Table unattended{no_transcript, nothing_comes,  stop_waiting, print_box,
                                   cancel_file,   cancel_files,   cancel_directory,
                                   cancel_colour, close_modal,    spawn,        exit_zero};

}  // namespace

const Session_Table& unattended_session() { return unattended; }

void install_session(const Session_Table& table) { detail::kit().session = table; }

}  // namespace guikit
