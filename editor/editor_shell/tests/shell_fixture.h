// What the shell's tests share: a fresh kit with the editor's resources, a
// scratch folder with HOME, QUORVANE and the working directory in it, and
// small real control files: the rutile example with a few fields set.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_settings/file_replace.h"
#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/editor_shell.h"
#include "library/text/findfmt.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit_session/session.h"
#include "platform/runtime/arguments.h"

const qv::guikit::Resource_Set& vigol_resources();

namespace shell_test {

namespace fs = std::filesystem;
namespace em = qv::editor_model;
namespace es = qv::editor_settings;
namespace sh = qv::editor_shell;

// The rutile example's control file, the job most tests load.
inline std::string rutile_pcr() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/rutile/rutile.pcr", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of the field `name` in the line below the comment line "!..."
// that heads it (the first such line), as the words of the two lines pair
// up; "" when there is none.
inline std::string field_of(const std::string& text, const std::string& name, int row = 1) {
  std::istringstream in(text);
  for (std::string head; std::getline(in, head);) {
    if (head.empty() || head[0] != '!') continue;
    std::istringstream h(head.substr(1));
    std::vector<std::string> names{std::istream_iterator<std::string>(h), {}};
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) continue;
    std::string line;
    for (int r = 0; r < row; ++r) std::getline(in, line);
    std::istringstream l(line);
    std::vector<std::string> values{std::istream_iterator<std::string>(l), {}};
    const auto k = static_cast<std::size_t>(at - names.begin());
    return k < values.size() ? values[k] : std::string();
  }
  return {};
}

// `text` with the field `name` (see field_of) set to `value`, the line
// rewritten in fields of four.
inline std::string with_field(std::string text, const std::string& name, int value) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    const std::string head = text.substr(pos, end - pos);
    if (!head.empty() && head[0] == '!') {
      std::istringstream h(head.substr(1));
      std::vector<std::string> names{std::istream_iterator<std::string>(h), {}};
      const auto at = std::find(names.begin(), names.end(), name);
      if (at != names.end()) {
        const std::size_t from = end + 1, to = text.find('\n', from);
        std::istringstream l(text.substr(from, to - from));
        std::vector<std::string> values{std::istream_iterator<std::string>(l), {}};
        values[static_cast<std::size_t>(at - names.begin())] = std::to_string(value);
        std::string line;
        for (const auto& v : values) line += std::string(v.size() < 4 ? 4 - v.size() : 1, ' ') + v;
        return text.replace(from, to - from, line);
      }
    }
    pos = end + 1;
  }
  return text;
}

// A job of the tests: the rutile example with its title, Job, Pcr and Cry.
struct Job_Items {
  std::string title = "COMM A job";
  int job = 0;
  int pcr = 1;
  int cry = 0;
};
inline std::string job_text(const Job_Items& j = {}) {
  std::string t = rutile_pcr();
  t.replace(0, t.find('\n'), j.title);
  return with_field(with_field(with_field(t, "Job", j.job), "Pcr", j.pcr), "Cry", j.cry);
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    top = fs::current_path();
    dir = top / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "home" / ".zqs");
    fs::create_directories(dir / "install");
    fs::create_directories(dir / "work");
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("QUORVANE", (dir / "install").c_str(), 1);
    fs::current_path(dir / "work");
    work = dir / "work";
    es::Reset_Editor_Shell_State();
    es::Editor_Settings = es::Editor_Settings_Type{};
    em::Editor_Reset_Job_Data();
    em::Run_Dimensions.NPATT = 0;
    em::Job_Controls.Nph = 0;
    h = std::make_unique<qv::guikit_session::test::Harness>(vigol_resources());
  }
  void TearDown() override {
    h.reset();
    es::Set_Replace_Check({});
    fs::current_path(top);
  }
  // The program on the command line `args`, played by `script` (text form);
  // the script must pass and the program end with 0.
  void run(const std::vector<std::string>& args, const std::string& script) {
    std::vector<const char*> argv{"ViGOL"};
    for (const auto& a : args) argv.push_back(a.c_str());
    qv::runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(h->load_script(script)) << h->report();
    try {
      EXPECT_EQ(sh::Control_File_Editor_Main(), 0);
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << "the session aborted:\n" << a.report;
      return;
    }
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u) << h->report();
  }
  void write(const fs::path& p, const std::string& text) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write_job(const fs::path& p, const Job_Items& j = {}) { write(p, job_text(j)); }
  fs::path top, dir, work;
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace shell_test
