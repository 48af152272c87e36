// What the launcher's tests share: a scratch folder (HOME, the working
// directory, an installation directory named by QUORVANE, a bin folder
// first on PATH) entered as the current directory; the recording stand-in
// installed there under every launch name; a fresh kit with the launcher's
// resources, its runner spawning; the settings at their defaults and the
// main window open. A command is then run and its starts read back from the
// stand-ins' log: the argument vector, the working directory, and whether
// the launcher waited for the program.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/launcher_shell/launcher_shell.h"
#include "launcher/suite_settings/launcher_settings.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit_session/session.h"

namespace launcher_test {

namespace fs = std::filesystem;
namespace ls = qv::launcher_shell;
namespace ss = qv::suite_settings;
using Argv = std::vector<std::string>;

struct Start {
  Argv argv;
  std::string cwd;
  long long end_ns = 0;
  bool waited = false;  // ended before the command returned
};

struct Outcome {
  std::vector<Start> starts;
  std::vector<std::string> boxes;  // the transcript's box lines of the command
};

inline long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write(const fs::path& p, const std::string& text) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Launch names on PATH, and those of the console programs in the
// installation directory.
inline const char* const Path_Programs[] = {
    "ViGOL", "VLumeria", "gvark_nel", "gtoluvern", "tarvo_lemis", "nvigol", "Serapont-2006",
    "serapont", "zq_studio", "3dview", "fourier", "wzq2k", "Wzq2k", "xterm", "firefox", "gnome-open", "gedit",
    "VESTA", "Dysnomia", "xdg-open", "osascript", "open", "cmd", "zq2k"};
inline const char* const Console_Programs[] = {"dicvol06", "treor90", "q_velmor", "halvostra", "LumiKarCon",
                                               "Trevalon", "Brisanto", "Tarmelo", "Zandilo", "Faults",
                                               "Kelmora", "Tor_Pelu", "zq2k", "wdicvol06", "wtreor90",
                                               "VenoKal"};

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    top = fs::current_path();
    dir = top / name;
    fs::remove_all(dir);
    for (const char* d : {"home", "work", "q", "bin"}) fs::create_directories(dir / d);
    for (const char* p : Path_Programs) fs::copy_file(QV_FAKE_PROGRAM, dir / "bin" / p);
    for (const char* p : Console_Programs) fs::copy_file(QV_FAKE_PROGRAM, dir / "q" / p);
    old_home = getenv("HOME") ? getenv("HOME") : "";
    old_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("QUORVANE", (dir / "q").c_str(), 1);
    setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
    setenv("FAKE_LOG", log().c_str(), 1);
    setenv("FAKE_SLEEP_MS", "150", 1);
    unsetenv("FAKE_EXIT");
    fs::current_path(work());
    h = std::make_unique<qv::guikit_session::test::Harness>(ls::Launcher_Resources());
    h->set_runner(qv::guikit::Runner_Mode::Spawn);
    ss::Init_Launcher_Defaults();
    ss::Launcher_Settings.VESTA = (dir / "bin" / "VESTA").string();
    ss::Launcher_Settings.Dysnomia = (dir / "bin" / "Dysnomia").string();
    ls::Reset_Current_File();
    ls::Reset_File_Watch();
    ls::Working_Dir = work().string() + "/";
    ls::Open_Launcher_Window();
  }
  void TearDown() override {
    h.reset();
    fs::current_path(top);
    setenv("HOME", old_home.c_str(), 1);
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("QUORVANE");
    unsetenv("FAKE_LOG");
    unsetenv("FAKE_SLEEP_MS");
    unsetenv("FAKE_EXIT");
    ss::Launcher_Settings = ss::Launcher_Settings_Record{};
    ls::Reset_Current_File();
  }

  fs::path work() const { return dir / "work"; }
  fs::path log() const { return dir / "starts.log"; }
  std::string q(const char* name) const { return (dir / "q" / name).string(); }
  std::string bin(const char* name) const { return (dir / "bin" / name).string(); }

  // The current job, as a chooser would set it.
  static void job(const std::string& code, const std::string& type = "PCR") {
    ls::Current_Code = code;
    ls::Current_Type = type;
    ls::Current_File_Name = code + "." + type;
  }
  void touch(std::initializer_list<const char*> files) const {
    for (const char* f : files) write(work() / f, "x\n");
  }
  // The words of the default console prefix.
  static Argv xterm() { return {"xterm", "-geometry", "140", "-bg", "black", "-fg", "green", "-e"}; }
  Argv console(const char* name, Argv args = {}) const {
    Argv a = xterm();
    a.push_back(q(name));
    a.insert(a.end(), args.begin(), args.end());
    return a;
  }

  std::vector<Start> starts() const {
    std::vector<Start> out;
    std::istringstream in(read(log()));
    std::string line;
    while (std::getline(in, line)) {
      Start s;
      std::size_t start = 0;
      for (;;) {
        const auto sep = line.find('\x1f', start);
        const std::string e = line.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        if (e.rfind("cwd=", 0) == 0) s.cwd = e.substr(4);
        else if (e.rfind("end=", 0) == 0) s.end_ns = std::stoll(e.substr(4));
        else s.argv.push_back(e);
        if (sep == std::string::npos) break;
        start = sep + 1;
      }
      out.push_back(s);
    }
    return out;
  }

  // Runs one command with the script steps given (answers of its boxes and
  // choosers), then waits for `expected` starts (at most 5 s).
  Outcome run(int command, std::size_t expected, const std::string& steps = "") {
    fs::remove(log());
    if (!steps.empty()) {
      EXPECT_TRUE(h->load_script(steps)) << h->report();
    }
    const std::size_t lines = qv::guikit_session::transcript().size();
    ls::Launcher_Command(command);
    const long long back = now_ns();
    for (int i = 0; i < 100 && starts().size() < expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (expected == 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    Outcome o;
    o.starts = starts();
    for (auto& s : o.starts) s.waited = s.end_ns < back;
    const auto& t = qv::guikit_session::transcript();
    for (std::size_t i = lines; i < t.size(); ++i)
      if (t[i].rfind("box ", 0) == 0) o.boxes.push_back(t[i]);
    return o;
  }
  static std::string joined(const Argv& a) {
    std::string s;
    for (const auto& e : a) s += "[" + e + "]";
    return s;
  }
  void passed() { EXPECT_TRUE(h->passed()) << h->report(); }

  fs::path top, dir;
  std::string old_home, old_path;
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace launcher_test
