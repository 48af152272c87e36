// Fuzz target: the settings file kavr.set. Any content reads or is passed
// over; the working directory after the read is the one at the start or a
// directory that exists, and the directory read is at most 80 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/os/files.h"
#include "visualiser/reciprocal_shell/viewer_program.h"

namespace fs = std::filesystem;
using namespace qv::reciprocal_shell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path home = fs::absolute("scratch_kavrel_settings_fuzz");
  static const fs::path start = fs::current_path();
  fs::create_directories(home / ".zqs");
  setenv("HOME", home.c_str(), 1);
  {
    std::ofstream out(home / ".zqs" / "kavr.set", std::ios::binary | std::ios::trunc);
    out << fuzz::text_of(data, size);
  }
  Environment = {};
  Read_Viewer_Settings();
  fuzz::require(Environment.Last_Directory.size() <= 80, "the directory read is cut at 80 characters");
  const std::string now = qv::os::current_directory();
  fuzz::require(!now.empty() && fs::is_directory(now), "the working directory exists");
  qv::os::change_directory(start.string());
  return 0;
}
