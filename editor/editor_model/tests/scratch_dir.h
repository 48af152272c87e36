// A fresh directory under the test output directory, made the working
// directory for one test and left again afterwards, with small routines to
// write files into it.
#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace editor_model_test {

class Scratch_Dir {
 public:
  // Makes <output>/<stem><n> and enters it.
  std::filesystem::path enter(const std::string& stem) {
    static std::atomic<int> counter{0};
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::path(QV_TEST_OUTPUT_DIR) /
           (stem + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    return dir_;
  }
  void leave() {
    if (dir_.empty()) return;
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }
  ~Scratch_Dir() { leave(); }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path().empty() ? "." : p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace editor_model_test
