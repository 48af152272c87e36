// What the quick view's tests share: a fresh kit with the plotter's main
// window and the quick view's resources, the directories of profile files
// made from the rutile example's calculated-profile file, and a small
// message loop that routes the quick view's messages as the program does.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/guikit/messages.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "platform/runtime/stop.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plot_state/state_reset.h"
#include "plotter/quick_view/quick_view.h"
#include "plotter/quick_view/resources.h"

namespace quick_view_test {

namespace fs = std::filesystem;
namespace ps = qv::plot_state;
namespace gk = qv::guikit;
namespace qvw = qv::quick_view;

struct Stopped {
  int status;
};

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The rutile example's profile with its sample temperature in the title
// line ("TEMP:" and a field of 10 characters).
inline std::string rutile_at(float kelvin) {
  std::string t = read_file(fs::path(QV_RUTILE) / "rutile_prf3.prf");
  const std::size_t k = t.find("TEMP:");
  char field[32];
  std::snprintf(field, sizeof field, "%10.2f", kelvin);
  if (k != std::string::npos) t.replace(k + 5, 10, field);
  return t;
}

inline const gk::Resource_Set& resources() {
  static const gk::Resource_Set set = [] {
    gk::Resource_Set s = plot_engine_resources();
    const auto& own = quick_view_resources();
    s.dialogs.insert(s.dialogs.end(), own.dialogs.begin(), own.dialogs.end());
    s.toolbars.insert(s.toolbars.end(), own.toolbars.begin(), own.toolbars.end());
    return s;
  }();
  return set;
}

class Quick_View_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ps::Reset_Plot_State();
    qvw::Reset_Quick_View_State();
    ps::QuickView_Open = false;
    ps::QuickView_Window = -1;
    ps::QuickView_Bitmap = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::current_path() / (std::string("scratch_qv_") + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    h = std::make_unique<qv::guikit_session::test::Harness>(resources());
    gk::open_main_window("Serapont-2006", 800, 500);
    qv::runtime::Set_Exit_Handler([](int status) { throw Stopped{status}; });
  }
  void TearDown() override {
    qv::runtime::Set_Exit_Handler({});
    h.reset();
    ps::Reset_Plot_State();
    qvw::Reset_Quick_View_State();
    ps::QuickView_Open = false;
    ps::QuickView_Window = -1;
    ps::QuickView_Bitmap = 0;
  }
  // Opens the window as command 40030 does; its handle.
  int open() {
    qvw::Open_Quick_View_Window();
    ps::QuickView_Open = true;
    return ps::QuickView_Window;
  }
  // The main loop's routing of the quick view's messages, played by the
  // script until it ends.
  // Boxes whose texts hold carriage returns are added by `more`.
  void play(const std::string& script, const std::function<void(qv::guikit_session::Script&)>& more = {}) {
    ASSERT_TRUE(h->load_script(script)) << h->report();
    if (more) more(h->script());
    for (int guard = 0; guard < 100000; ++guard) {
      const gk::Message m = gk::next_message();
      if (m.window == gk::Main_Window && m.kind == gk::Message_Kind::Close_Request) break;
      if (ps::QuickView_Window >= 0 && m.window == ps::QuickView_Window) qvw::ihand_winqvprf(m);
    }
    EXPECT_TRUE(h->passed()) << h->report();
  }
  // The script step that presses a toolbar button of the quick view.
  std::string press(int command) const {
    return "toolbar " + std::to_string(ps::QuickView_Window) + " " + std::to_string(command) + "\n";
  }
  std::string choose(const fs::path& d) const { return press(40127) + "answer-dir \"" + d.string() + "\"\n"; }
  std::string status(int part) const { return gk::window_status_bar_text(ps::QuickView_Window, part); }
  bool enabled(int command) const { return gk::window_toolbar_enabled(ps::QuickView_Window, command); }

  // Three profiles at 10, 100 and 300 K and one file that is no profile.
  fs::path three_and_one_bad() {
    const fs::path d = dir / "series";
    write_file(d / "a_10K.prf", rutile_at(10));
    write_file(d / "b_100K.prf", rutile_at(100));
    write_file(d / "c_bad.prf", "This is no calculated-profile file\n1 2 3\n");
    return d;
  }

  fs::path dir;
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace quick_view_test
