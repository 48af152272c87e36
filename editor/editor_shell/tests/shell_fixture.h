// What the shell's tests share: a fresh kit with the editor's resources, a
// scratch folder with HOME, QUORVANE and the working directory in it, and
// stand-ins of the control-file reader and writer that keep a few items of
// the model in a small key file (the sign of Nba, the -k vector count, Pcr,
// the title, Cry, Job and the layout), written only after a complete write.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The key file of the stand-ins.
inline void fake_read() {
  const std::string file = std::string(em::Job_Controls.File_Code.trimmed()) + ".pcr";
  std::ifstream in(file);
  std::string key;
  int line = 0;
  while (in >> key) {
    ++line;
    int i = 0, v = 0;
    if (key == "TITLE") {
      std::string rest;
      std::getline(in, rest);
      em::Job_Controls.Job_Title = rest.empty() ? rest : rest.substr(1);
    } else if (key == "NPATT") {
      in >> em::Run_Dimensions.NPATT;
    } else if (key == "NPH") {
      in >> em::Job_Controls.Nph;
    } else if (key == "PCR") {
      in >> em::Job_Controls.Pcr;
    } else if (key == "CRY") {
      in >> em::Job_Controls.Cry;
    } else if (key == "LAYOUT") {
      in >> v;
      em::Job_Controls.Single_Pattern_Layout = v != 0;
    } else if (key == "JOB") {
      in >> i >> v;
      em::Pattern_Tables.Job(i) = v;
    } else if (key == "NBA") {
      in >> i >> v;
      em::Pattern_Tables.Nba(i) = std::abs(v);
      em::Pattern_Tables.Nba_Sign(i) = v < 0 ? -1 : 1;
    } else if (key == "NVK") {
      in >> i >> v;
      em::Phase_Tables.Nvk(i) = 2 * std::abs(v);
      em::Phase_Tables.Nvk_Negative(i) = v < 0 ? "Y" : "N";
      if (v >= 0) em::Phase_Tables.Nvk(i) = v;
    } else {
      qv::text::FindFMT_Error_Code = 100;
      qv::text::FindFMT_Message_Lines.count = 2;
      qv::text::FindFMT_Message_Lines.line(1) = " => Unknown item: " + key;
      qv::text::FindFMT_Message_Lines.line(2) = " => Line: " + std::to_string(line);
      return;
    }
  }
}

inline std::string fake_text() {
  std::ostringstream o;
  o << "TITLE " << em::Job_Controls.Job_Title.trimmed() << "\n";
  o << "LAYOUT " << (em::Job_Controls.Single_Pattern_Layout ? 1 : 0) << "\n";
  o << "PCR " << em::Job_Controls.Pcr << "\nCRY " << em::Job_Controls.Cry << "\n";
  o << "NPATT " << em::Run_Dimensions.NPATT << "\n";
  for (int p = 1; p <= em::Run_Dimensions.NPATT; ++p) {
    o << "JOB " << p << " " << em::Pattern_Tables.Job(p) << "\n";
    // The writer expects the absolute value where the file's sign is -1.
    o << "NBA " << p << " " << em::Pattern_Tables.Nba(p) * (em::Pattern_Tables.Nba_Sign(p) == -1 ? -1 : 1) << "\n";
  }
  o << "NPH " << em::Job_Controls.Nph << "\n";
  for (int k = 1; k <= em::Job_Controls.Nph; ++k) {
    const bool minus_k = em::Phase_Tables.Nvk_Negative(k).trimmed() == "Y";
    o << "NVK " << k << " " << (minus_k ? -(em::Phase_Tables.Nvk(k) / 2) : em::Phase_Tables.Nvk(k)) << "\n";
  }
  return o.str();
}

inline int Writes = 0;
inline bool Fail_Writes = false;

inline sh::Editor_Stages fake_stages() {
  sh::Editor_Stages s;
  s.Read_Control_File = fake_read;
  s.Write_Control_File = [](std::string_view path, std::string& why) {
    ++Writes;
    if (Fail_Writes) {
      why = "The file " + std::string(path) + " could not be written (No space left on device); the old file is kept";
      return false;
    }
    return es::Replace_File_Contents(path, fake_text(), why);
  };
  s.Set_Phase_Symmetry = [](bool, std::string&) {
    for (int k = 1; k <= em::Job_Controls.Nph; ++k)
      if (em::Phase_Tables.Nvk_Negative(k).trimmed() == "Y") em::Phase_Tables.Nvk(k) *= 2;
    return true;
  };
  return s;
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
    Writes = 0;
    Fail_Writes = false;
    sh::Install_Editor_Stages(fake_stages());
    h = std::make_unique<qv::guikit_session::test::Harness>(vigol_resources());
  }
  void TearDown() override {
    h.reset();
    sh::Install_Editor_Stages({});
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
    EXPECT_EQ(sh::Control_File_Editor_Main(), 0);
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
  // A job in the key file of the stand-ins.
  void write_job(const fs::path& p, const std::string& items) {
    write(p, "TITLE COMM A job\nLAYOUT 1\nPCR 1\nCRY 0\nNPATT 1\nJOB 1 0\nNBA 1 2\nNPH 1\nNVK 1 0\n" + items);
  }
  fs::path top, dir, work;
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace shell_test
