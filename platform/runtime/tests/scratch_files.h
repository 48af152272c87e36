// Scratch files of the runtime tests: a path in the test output folder named
// after the running test, and the whole contents of a file.
// Uses: GoogleTest (the running test's names).
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qv::runtime_test {

// CTest runs every test as its own process in one folder: each test names its
// files after its suite and itself ("Units_ScratchFilesHaveNoName_f").
inline std::string out_path(const std::string& name) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(QV_TEST_OUTPUT_DIR) + "/" + info->test_suite_name() + "_" + info->name() + "_" +
         name;
}

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace runtime_test
