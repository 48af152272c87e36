// What the benchmarks of whole jobs share: a file's whole text read, and a
// text written as a file's whole text.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qv::run_bench {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace qv::run_bench
