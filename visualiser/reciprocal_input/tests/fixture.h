// The tests' scratch folder, the files written into it, the error boxes and
// the standard output of a read.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/guikit/kit_types.h"
#include "platform/guikit/session_table.h"
#include "platform/runtime/units.h"
#include "visualiser/reciprocal_input/input_file.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace reciprocal_test {

inline std::vector<std::string>& boxes() {
  static std::vector<std::string> b;
  return b;
}

inline int record_box(const qv::guikit::Box_Request& box) {
  boxes().push_back(box.text);
  return qv::guikit::Answer_Ok;
}

// Replaces every `from` in `s` by `to`.
inline std::string replaced(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

// Each test has a folder of its own, so that tests may run side by side;
// inputs name it "scratch_reciprocal_input/", and the outputs and boxes are
// read back with that name.
class Scratch : public ::testing::Test {
 protected:
  const std::string common = "scratch_reciprocal_input";
  std::filesystem::path dir;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Short: paths in the files are read to 80 characters.
    dir = common + "_" + std::to_string(std::hash<std::string>{}(std::string(info->test_suite_name()) + "." + info->name()) % 1000000);
    std::filesystem::create_directories(dir);
    qv::reciprocal_input::Reset_Reciprocal_Data();
    boxes().clear();
    qv::guikit::Session_Table t = qv::guikit::unattended_session();
    t.message_box = record_box;
    qv::guikit::install_session(t);
    qv::runtime::Connect_Unit_To_Memory(6);
  }
  void TearDown() override {
    qv::runtime::Reset_All_Units();
    qv::guikit::install_session(qv::guikit::unattended_session());
  }

  std::string write(const std::string& name, const std::string& text) {
    const std::string p = (dir / name).string();
    std::ofstream(p) << text;
    return p;
  }
  // Writes the input file and reads it.
  void read_input(const std::string& text) {
    qv::reciprocal_input::Input_File_Path = write("input.cfl", replaced(text, common + "/", dir.string() + "/"));
    qv::reciprocal_input::Read_Reciprocal_Input();
  }
  std::string output() const { return replaced(qv::runtime::Memory_Unit_Output(6), dir.string(), common); }
  std::string last_box() const {
    return boxes().empty() ? std::string() : replaced(boxes().back(), dir.string(), common);
  }
};

}  // namespace reciprocal_test
