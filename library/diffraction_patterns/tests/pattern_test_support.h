// Test support: files fed to the readers through memory units or scratch
// files, and the module's message as the tests read it back.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "library/diffraction_patterns/pattern_record.h"
#include "platform/runtime/units.h"

namespace qv::pattern_test {

constexpr int Unit = 31;

inline std::string message() {
  return std::string(diffraction_patterns::Pattern_Error_State.message.trimmed());
}

// The text as the unit's file, from its start.
inline void feed(std::string_view text) {
  runtime::Close_Unit(Unit);
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(Unit, text), runtime::Io_Ok);
}

inline std::string scratch(std::string_view name) { return std::string(QV_TEST_OUTPUT_DIR) + "/" + std::string(name); }
inline std::string data_file(std::string_view name) { return std::string(QV_TEST_DATA_DIR) + "/" + std::string(name); }

inline void write_file(const std::string& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The named file open on the test unit for reading.
inline void open_for_reading(const std::string& path) {
  runtime::Close_Unit(Unit);
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  ASSERT_EQ(runtime::Open_Unit(Unit, path, opt), runtime::Io_Ok) << path;
}

}  // namespace qv::pattern_test
