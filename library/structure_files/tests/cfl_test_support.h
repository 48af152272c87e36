// Test support of the structure-file tests: texts as line arrays, scratch
// files named after the running test, and the reference data file.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qv::sf_test {

// "a\nb\n" -> {"a", "b"}: a text as the lines of a file.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A path in the test output folder named after the running test.
inline std::string out_path(const std::string& name) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string(QV_TEST_OUTPUT_DIR) + "/" + info->test_suite_name() + "_" + info->name() + "_" + name;
}

inline std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = out_path(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// cfl_reference.txt: every line "<key> <rest>" under its key, in order.
inline std::multimap<std::string, std::string> reference() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/cfl_reference.txt");
  std::multimap<std::string, std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t k = line.find(' ');
    rows.emplace(line.substr(0, k), k == std::string::npos ? "" : line.substr(k + 1));
  }
  return rows;
}

inline std::vector<double> numbers(const std::string& s) {
  std::istringstream in(s);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

}  // namespace qv::sf_test
