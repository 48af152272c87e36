// Test support for the run stages: a fresh directory for each test in the
// test output folder, entered as the working directory and removed after,
// and whole-file writes and reads.
// Uses: GoogleTest (the running test's name), the runtime tests' file reader.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/runtime/tests/scratch_files.h"

namespace run_services_test {

using qv::runtime_test::slurp;

inline void write(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

class Scratch_Dir {
 public:
  // Makes QV_TEST_OUTPUT_DIR/<prefix><test name> afresh with `subdirs` in it
  // (none: the directory alone) and enters `work` below it ("": the
  // directory itself). Returns the directory.
  std::filesystem::path enter(const std::string& prefix, std::initializer_list<const char*> subdirs = {},
                              const char* work = "") {
    namespace fs = std::filesystem;
    home_ = fs::current_path();
    dir_ = fs::path(QV_TEST_OUTPUT_DIR) / (prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    if (subdirs.size() == 0) fs::create_directories(dir_);
    for (const char* s : subdirs) fs::create_directories(dir_ / s);
    fs::current_path(*work ? dir_ / work : dir_);
    return dir_;
  }
  // Back to the working directory before enter(); the directory removed.
  void leave() {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path home_, dir_;
};

}  // namespace run_services_test
