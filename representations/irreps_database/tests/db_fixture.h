// Shared helpers of the database tests: the committed fixture, its expected
// tables, and small database texts written to scratch files.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "representations/irreps_database/irreps_database.h"

namespace qv::irreps_database::testing {

inline std::string data_path(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Writes text to a scratch file in the current directory and returns its name.
inline std::string scratch_file(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
  return name;
}

inline bool load_fixture() {
  Reset_Irreps_Database_Error();
  return pir_data_read_file(data_path("PIR_fixture.txt"));
}

// Three header lines and the given records.
inline std::string db_text(const std::string& records) { return "h1\nh2\nh3\n" + records; }

}  // namespace qv::irreps_database::testing
