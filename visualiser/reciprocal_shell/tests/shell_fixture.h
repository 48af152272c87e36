// What the window tests share: a fresh headless kit with the program's
// resources and its main window open, HOME and the working directory in a
// scratch folder of the test's own, the module data reset, and a command
// sent as the loop would send it.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/guikit/graphics.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_loop.h"
#include "visualiser/reciprocal_shell/viewer_program.h"

namespace kavrel_test {

namespace rs = qv::reciprocal_shell;
namespace ri = qv::reciprocal_input;
namespace gk = qv::guikit;
namespace fs = std::filesystem;

inline const std::string Data = QV_KAVREL_DATA;

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    old = fs::current_path();
    // Short: the settings reader takes 80 characters of a line.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("kavrel_" + std::to_string(std::hash<std::string>{}(std::string(info->test_suite_name()) + info->name()) % 1000000) +
           "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    for (const char* f : {"p21c.cfl", "p21c.hkl", "bisecting.cfl", "bisecting.ang"}) fs::copy_file(Data + "/" + f, dir / f);
    fs::current_path(dir);
    const char* h = std::getenv("HOME");
    old_home = h != nullptr ? h : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    harness = std::make_unique<qv::guikit_session::test::Harness>(rs::Viewer_Resources());
    rs::Environment = {};
    rs::Window_State = {};
    rs::Environment.Path_Separator = '/';
    rs::Environment.Os_Tag = "UNIX";
    rs::Open_Main_Window();
    rs::Reset_Display_State();
  }
  void TearDown() override {
    EXPECT_TRUE(harness->passed()) << harness->report();
    harness.reset();
    fs::current_path(old);
    setenv("HOME", old_home.c_str(), 1);
    fs::remove_all(dir);
  }
  qv::guikit_session::Script& script() { return harness->script(); }
  // The command as a menu item or toolbar button sends it.
  static void send(int command) {
    rs::Current_Message = {};
    rs::Current_Message.kind = gk::Message_Kind::Menu_Select;
    rs::Current_Message.value1 = command;
    rs::Reciprocal_Viewer_Command();
  }
  // Open with the chooser answered by `file`.
  void open(const std::string& file) {
    script().answer_file((dir / file).string());
    send(40007);
  }
  static const gk::Display_List& main_list() { return *gk::display_list(gk::Target_Ref::window(gk::Main_Window)); }
  // A mark that only a redraw (which clears the window) removes.
  static void mark() {
    gk::select_window(gk::Main_Window);
    gk::set_colour(0x123456);
    gk::draw_line(1, 1, 2, 2);
  }
  static bool marked() {
    for (const auto& it : main_list())
      if (it.kind == gk::Item_Kind::Polyline && it.colour == 0x123456) return true;
    return false;
  }
  fs::path dir, old;
  std::string old_home;
  std::unique_ptr<qv::guikit_session::test::Harness> harness;
};

}  // namespace kavrel_test
