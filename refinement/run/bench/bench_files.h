// What the benchmarks of whole jobs share: a file's whole text read (empty
// when it cannot be read), and a text written as a file's whole text.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/files.h"

namespace qv::run_bench {

inline std::string read_file(const std::filesystem::path& p) {
  std::string text;
  return os::read_whole_file(p.string(), text) ? text : std::string();
}

inline bool write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  return static_cast<bool>(out << text);
}

}  // namespace qv::run_bench
