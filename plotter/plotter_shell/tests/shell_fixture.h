// What the shell's tests share: a fresh kit with the program's resources, a
// scratch folder with HOME, QUORVANE and the working directory in it, the
// program run on a script, and small profiles built in place.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit_session/session.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/state_reset.h"
#include "plotter/plotter_shell/plotter_main.h"
#include "plotter/plotter_shell/shell_state.h"

namespace shell_test {

namespace fs = std::filesystem;
namespace ps = qv::plot_state;
namespace sh = qv::plotter_shell;

struct Stopped {
  int status;
};

// A profile of n points from x0 by step, intensity f(x), in slot k.
inline void make_profile(int k, int n, float x0, float step, const std::function<float(float)>& f,
                         const char* name = "profile.dat", const char* var = "2theta") {
  auto& p = ps::Profile_Pattern(k);
  ps::Reset_Profile_Pattern(p);
  p.t_sample = 0.0f;  // the reset keeps a slot's temperature; a test may have set one
  p.npts = n;
  p.x.resize(static_cast<std::size_t>(n));
  p.y.resize(static_cast<std::size_t>(n));
  p.sigma.assign(static_cast<std::size_t>(n), 1.0f);
  p.has_x = p.has_y = p.has_sigma = true;
  p.ymin = 1e30f;
  p.ymax = -1e30f;
  for (int i = 0; i < n; ++i) {
    const float x = x0 + step * static_cast<float>(i);
    p.x[static_cast<std::size_t>(i)] = x;
    p.y[static_cast<std::size_t>(i)] = f(x);
    p.ymin = std::min(p.ymin, f(x));
    p.ymax = std::max(p.ymax, f(x));
  }
  p.xmin = x0;
  p.xmax = x0 + step * static_cast<float>(n - 1);
  p.scat_var = var;
  p.title = name;
  auto& info = ps::Profile_Info(k);
  ps::Reset_Profile_Info(info);
  info.profile_file = name;
  info.origin = "DATA";
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fontconfig reads its configuration under HOME once; it does so here,
    // before HOME moves into the scratch folder.
    static const bool fonts = [] {
      qv::guikit_session::test::Harness once;
      const int b = qv::guikit::create_bitmap(40, 20);
      qv::guikit::select_bitmap(b);
      qv::guikit::draw_text(1, 1, "A");
      return true;
    }();
    (void)fonts;
    ps::Reset_Plot_State();
    sh::Reset_Shell_State();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    top = fs::current_path();
    dir = top / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "install");
    fs::create_directories(dir / "work");
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("QUORVANE", (dir / "install").c_str(), 1);
    fs::current_path(dir / "work");
    h = std::make_unique<qv::guikit_session::test::Harness>(sh::Plotter_Resources());
    qv::runtime::Set_Exit_Handler([](int status) { throw Stopped{status}; });
  }
  void TearDown() override {
    qv::runtime::Set_Exit_Handler({});
    h.reset();
    fs::current_path(top);
    ps::Reset_Plot_State();
    sh::Reset_Shell_State();
  }
  // The program on the command line `args`, played by `script`; the
  // script must pass.
  void run(const std::vector<std::string>& args, const std::string& script) {
    std::vector<const char*> argv{"Serapont-2006"};
    for (const auto& a : args) argv.push_back(a.c_str());
    qv::runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(h->load_script(script)) << h->report();
    EXPECT_EQ(sh::Plotter_Main(), 0);
    EXPECT_TRUE(h->passed()) << h->report();
  }
  // Started with `n` profiles of 201 points over 10..50 degrees (a peak at
  // 30), the script `script` queued for the loop that follows.
  void start(int n, const std::string& script) {
    qv::runtime::Set_Command_Arguments(1, std::vector<const char*>{"Serapont-2006"}.data());
    ASSERT_TRUE(h->load_script(no_prefs() + script)) << h->report();
    sh::Plotter_Start_Up();
    for (int k = 1; k <= n; ++k)
      make_profile(k, 201, 10.0f, 0.2f, [k](float x) { return 100.0f * k + 1000.0f / (1.0f + (x - 30) * (x - 30)); },
                   ("p" + std::to_string(k) + ".dat").c_str());
    ps::nperfiles = n;
    if (n > 0) qv::plot_engine::Plot_ReMake();
  }
  // A new kit and session for another run in the same test.
  void fresh() {
    h.reset();
    ps::Reset_Plot_State();
    sh::Reset_Shell_State();
    fs::current_path(dir / "work");
    h = std::make_unique<qv::guikit_session::test::Harness>(sh::Plotter_Resources());
  }
  void loop() {
    sh::Plotter_Message_Loop();
    EXPECT_TRUE(h->passed()) << h->report();
  }
  // The script played to its end as the loop plays it, the window left open
  // to be looked at: the close request of the ended script stays queued for
  // loop().
  void play() {
    while (qv::guikit_session::steps_left() > 0) {
      const qv::guikit::Message m = sh::Plotter_Next_Message();
      if (m.kind == qv::guikit::Message_Kind::Close_Request && m.window == qv::guikit::Main_Window) {
        qv::guikit::put_back_message(m);
        return;
      }
      sh::Plotter_Handle_Message(m);
    }
  }
  // The start-up's warning box of a missing preferences file, answered.
  static std::string no_prefs() { return "expect-box \"Loading preferences file\"\nanswer-box ok\n"; }
  void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The lines of the transcript that hold `part`.
  static int transcript_count(const std::string& part) {
    int n = 0;
    for (const auto& l : qv::guikit_session::transcript())
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
  fs::path top, dir;
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace shell_test
