// A program on the Qt backend that, given "leak", loses a block of its own:
// the leak checker must report it even with Qt's and fontconfig's caches
// suppressed. Given "clean", it loses nothing and must end cleanly.
#include <cstring>
#include <string>

#include "platform/guikit/guikit.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_session/session.h"

namespace {

int* volatile kept = nullptr;

__attribute__((noinline)) void lose_a_block_of_our_own() {
  kept = new int[64];
  kept[0] = 1;
  kept = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const bool leak = argc > 1 && std::strcmp(argv[1], "leak") == 0;
  qv::guikit_session::start_session({}, {});
  qv::guikit_qt::Qt_Options o;
  o.script_answers = true;
  qv::guikit_qt::start_qt(argc, argv, o);
  qv::guikit::open_main_window("Leak probe", 200, 100);
  qv::guikit::select_window(qv::guikit::Main_Window);
  qv::guikit::draw_text(0.1, 0.5, "Qt and fontconfig caches");
  qv::guikit_qt::show_model();
  if (leak) lose_a_block_of_our_own();
  qv::guikit::close_main_window();
  qv::guikit_qt::stop_qt();
  qv::guikit_session::end_session();
  return 0;
}
