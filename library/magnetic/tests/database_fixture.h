// Test support for the magnetic-group database: an installation directory
// in the test's scratch area whose Docs/magnetic_data.txt is the committed
// file or a variant of it, and the load of the committed file.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "library/magnetic/magnetic_database.h"

namespace db_fixture {

namespace fs = std::filesystem;

inline const std::string& committed_path() {
  static const std::string p = std::string(QV_SOURCE_DIR) + "/library/magnetic/data/magnetic_data.txt";
  return p;
}

inline const std::string& committed_text() {
  static const std::string text = [] {
    std::ifstream in(committed_path(), std::ios::binary);
    EXPECT_TRUE(in) << committed_path();
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return text;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// <scratch>/<name>, holding Docs/magnetic_data.txt with `text`; returns the
// directory (the value for QUORVANE).
inline std::string install_dir(const std::string& name, const std::string& text) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "installs" / name;
  fs::create_directories(dir / "Docs");
  std::ofstream(dir / "Docs" / "magnetic_data.txt", std::ios::binary) << text;
  return dir.string();
}

// An installation whose Docs/magnetic_data.txt is the committed file itself.
inline std::string committed_install() {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "installs" / "committed";
  fs::create_directories(dir / "Docs");
  const fs::path link = dir / "Docs" / "magnetic_data.txt";
  std::error_code ec;
  if (!fs::exists(link, ec)) fs::create_symlink(committed_path(), link, ec);
  return dir.string();
}

inline void load_from(const std::string& dir) {
  setenv("QUORVANE", dir.c_str(), 1);
  qv::magnetic::Load_Magnetic_Database_Text();
  unsetenv("QUORVANE");
}

// Loads the committed file; true when it loaded.
inline bool load_committed() {
  load_from(committed_install());
  EXPECT_FALSE(qv::magnetic::Magnetic_Database_Error_State.flag)
      << qv::magnetic::Magnetic_Database_Error_State.message.trimmed();
  return !qv::magnetic::Magnetic_Database_Error_State.flag;
}

inline std::string message() { return std::string(qv::magnetic::Magnetic_Database_Error_State.message.trimmed()); }

// The 1-based number of the first line of group g's identity (value group
// C1) in the committed file.
inline int group_line(int g) {
  const auto lines = lines_of(committed_text());
  int seen = 0;
  // after the 72 point operators, only the identity lines hold two texts side by side
  for (std::size_t i = 72; i < lines.size(); ++i) {
    if (lines[i].find("\" \"") == std::string::npos) continue;
    if (++seen == g) return static_cast<int>(i + 1);
  }
  return 0;
}

}  // namespace db_fixture
