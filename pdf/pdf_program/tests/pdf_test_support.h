// What the program's tests share: a scratch working directory per test, the
// console and standard input as memory units, the stop path turned into a
// status; the engine is the program's own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_engine/pdf_cost.h"
#include "pdf/pdf_program/pdf_driver.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::pdf_program::testing {

namespace fs = std::filesystem;

struct Stopped {
  int status;
};

class Pdf_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    old = fs::current_path();
    dir = old / ("scratch_pdf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    pdf_run_data::Reset_Pdf_Run_Data();
    Driver = Driver_State{};
    pdf_engine::Best_Chi2 = 1.0e35f;
    runtime::Set_Exit_Handler([](int s) { throw Stopped{s}; });
    runtime::Connect_Unit_To_Memory(6);
    runtime::Connect_Unit_To_Memory(5, "\n");
  }
  void TearDown() override {
    runtime::Reset_All_Units();
    runtime::Set_Exit_Handler({});
    fs::current_path(old);
    fs::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  // Runs f; -1 when it returned, else the exit status. The console output
  // so far is appended to `console`.
  int run(const std::function<void()>& f) {
    int status = -1;
    try {
      f();
    } catch (const Stopped& s) {
      status = s.status;
    }
    console += runtime::Memory_Unit_Output(6);
    runtime::Connect_Unit_To_Memory(6);
    return status;
  }
  bool said(const std::string& text) const { return console.find(text) != std::string::npos; }
  std::string console;
  fs::path dir, old;
};

}  // namespace qv::pdf_program::testing
