// What the program's tests share: a fresh kit with the program's resources,
// a scratch folder (HOME and the working directory in it) entered as the
// current directory, the program state reset, and a few file routines.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fourier/fourier.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit_session/session.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/units.h"

namespace fourier_test {

namespace fs = std::filesystem;
namespace fr = qv::fourier;

inline const fs::path Data = QV_FOURIER_DATA;

inline void reset_program() {
  fr::Model = fr::Fourier_Input_Model{};
  fr::Density = fr::Density_Map_Model{};
  fr::Map_View = fr::Map_View_State{};
  fr::Palette = fr::Default_Palette();
  fr::Input_Error = fr::Input_Modified = fr::Edit_Cancelled = fr::Run_Succeeded = false;
  fr::Map_Shown = fr::Settings_Modified = fr::Program_Ending = false;
  fr::Input_Kind = 0;
  fr::Output_Window = -1;
  fr::Program_Dir.blank();
  fr::Ascii_File.blank();
  fr::Output_File.blank();
  fr::Browser.blank();
  qv::runtime::Reset_All_Units();
}

class Fixture : public ::testing::Test {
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
    reset_program();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    top = fs::current_path();
    dir = top / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "work");
    old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    unsetenv("QUORVANE");
    fs::current_path(dir / "work");
    h = std::make_unique<qv::guikit_session::test::Harness>(fr::Fourier_Resources());
  }
  void TearDown() override {
    qv::runtime::Reset_All_Units();
    h.reset();
    fs::current_path(top);
    setenv("HOME", old_home.c_str(), 1);
    reset_program();
  }
  // The script that the next steps play; it must load.
  void script(const std::string& text) { ASSERT_TRUE(h->load_script(text)) << h->report(); }
  void passed() { EXPECT_TRUE(h->passed()) << h->report(); }
  // The texts of the message boxes shown so far.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& l : qv::guikit_session::transcript())
      if (l.rfind("box ", 0) == 0) out.push_back(l);
    return out;
  }
  static bool box_has(const std::string& part) {
    for (const auto& b : boxes())
      if (b.find(part) != std::string::npos) return true;
    return false;
  }
  static void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<float> floats(const fs::path& p) {
    const std::string b = read(p);
    std::vector<float> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
  }
  fs::path work() const { return dir / "work"; }
  fs::path top, dir;
  std::string old_home;
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace fourier_test
