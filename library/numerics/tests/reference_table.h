// Reads the committed reference tables of tests/data: whitespace-separated
// fields, one row a line, '#' lines and blank lines skipped.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_data {

using Row = std::vector<std::string>;

inline std::vector<Row> read_rows(const std::string& name) {
  std::vector<Row> rows;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    Row r;
    for (std::string f; ss >> f;) r.push_back(f);
    if (!r.empty()) rows.push_back(r);
  }
  return rows;
}

inline double num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

}  // namespace test_data
