// What the data-reduction tests share: a run of the whole program in a
// scratch folder of its own, with its files, its argument and its console
// input, and the files and console text it leaves.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/arguments.h"
#include "platform/runtime/units.h"
#include "reduction/reduction_program.h"

namespace reduction_checks {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void write_file(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

#ifndef REDUCTION_TEST_DATA_DIR
#define REDUCTION_TEST_DATA_DIR QV_TEST_DATA_DIR
#endif
inline std::string data_file(const std::string& name) { return read_file(fs::path(REDUCTION_TEST_DATA_DIR) / name); }

struct Program_Run {
  int status = -1;
  std::string console;
  fs::path dir;
  std::unique_ptr<qv::reduction::Reduction_Run> run;
  std::string file(const std::string& name) const { return read_file(dir / name); }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  std::vector<std::string> lines(const std::string& name) const {
    std::vector<std::string> out;
    std::istringstream in(file(name));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

// Runs the program in scratch_<name> (made afresh) with `files` written there;
// `argument` empty means no argument; `input` is the console input.
inline Program_Run run_program(const std::string& name, const std::map<std::string, std::string>& files,
                               const std::string& argument, const std::string& input = "",
                               bool keep_dir = false) {
  Program_Run r;
  // Test programs run side by side in one folder: the test's name keeps
  // their scratch folders apart.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = info ? std::string(info->test_suite_name()) + "_" + info->name() + "_" : "";
  r.dir = fs::absolute("scratch_" + test + name);
  if (!keep_dir) fs::remove_all(r.dir);
  fs::create_directories(r.dir);
  for (const auto& [f, text] : files) write_file(r.dir / f, text);
  const fs::path here = fs::current_path();
  fs::current_path(r.dir);
  std::vector<const char*> argv{"VenoKal"};
  if (!argument.empty()) argv.push_back(argument.c_str());
  qv::runtime::Set_Command_Arguments(int(argv.size()), argv.data());
  qv::runtime::Connect_Unit_To_Memory(5, input);
  qv::runtime::Connect_Unit_To_Memory(6);
  r.run = std::make_unique<qv::reduction::Reduction_Run>();
  r.status = r.run->run();
  r.console = qv::runtime::Memory_Unit_Output(6);
  qv::runtime::Reset_All_Units();
  fs::current_path(here);
  return r;
}

}  // namespace reduction_checks
