// What the control-file tests share: reading a control file given as text
// (a memory unit on unit 1), the stored error lines, small data files in the
// test's working directory, and the pieces of a one-pattern file.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

namespace qv::control_file::testing {

// Each test works in a directory of its own (the tests of one program run in
// parallel in one working directory): made empty on entry, left on exit.
class Scratch_Directory {
 public:
  explicit Scratch_Directory(const std::string& name) : home_(std::filesystem::current_path()) {
    const auto dir = home_ / ("scratch_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~Scratch_Directory() { std::filesystem::current_path(home_); }
  Scratch_Directory(const Scratch_Directory&) = delete;
  Scratch_Directory& operator=(const Scratch_Directory&) = delete;

 private:
  std::filesystem::path home_;
};

inline std::string test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "_" + info->name();
}

struct Reading {
  int code = 0;
  std::vector<std::string> lines;  // the stored lines, trimmed
  bool run_error = false;
  std::string run_error_text;
};

inline Reading read_text(const std::string& text, const std::string& code = "job") {
  tables::Run_File_Names.File_Code() = code;
  tables::Run_File_Names.Data_File_Name[1].blank();
  tables::Run_File_Names.Data_File_Ext[1].blank();
  runtime::Connect_Unit_To_Memory(1, text);
  Read_Control_File();
  runtime::Close_Unit(1);
  Reading r;
  r.code = text::FindFMT_Error_Code;
  for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
    r.lines.emplace_back(text::FindFMT_Message_Lines.line(i).trimmed());
  r.run_error = tables::Run_Error_State.Run_Error_Flag;
  r.run_error_text = std::string(tables::Run_Error_State.Run_Error_Text.trimmed());
  return r;
}

inline void write_file(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Small dimensions for the tests: MaxPARAM 50.
inline void small_dimensions() {
  write_file("quorvane.dim",
             "MaxPOINT = 2000 !\nMaxREFLX = 500 !\nMaxPARAM = 50 !\nMaxOVERL = 100 !\n");
}

// One two-theta pattern in the single-pattern layout: the job line (19
// integers), the output switches (17), the instrument line, the cycle line,
// then `rest` (background points and excluded regions, the number of refined
// parameters and the pattern block).
inline std::string single_job(const std::string& job, const std::string& rest,
                              const std::string& instrument = " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0",
                              const std::string& cycle = " 5 0.1 1 1 1 1 10 0.02 150 0 0",
                              const std::string& title = "COMM test job",
                              const std::string& switches = " 0 0 1 0 1 0 0 0 0 1 0 0 0 0 0 0 0") {
  return title + "\n" + job + "\n" + switches + "\n" + instrument + "\n" + cycle + "\n" + rest;
}

// The pattern block of Nba 0 after the count line: zero line, two lines of
// polynomial coefficients.
inline const std::string polynomial_block =
    "0\n 0 0 0 0 0 0 0 0 0\n 100 0 0 0 0 0\n 0 0 0 0 0 0\n";

constexpr const char* plain_job = " 0 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";

}  // namespace qv::control_file::testing
