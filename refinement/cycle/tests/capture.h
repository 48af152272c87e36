// Test helpers: the listing on unit 7 read back, the message window and the
// boxes recorded, the program stop turned into an exception.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/sinks.h"

namespace qv::test {

struct Program_Stopped {
  int status;
};

class Capture {
 public:
  Capture() {
    // One file per process and capture: ctest runs the tests side by side.
    path_ = ::testing::TempDir() + "qv_cycle_listing_" + std::to_string(::getpid()) + "_" +
            std::to_string(++serial()) + ".out";
    runtime::Open_Unit(7, path_, {runtime::File_Status::Replace, runtime::File_Action::Write});
    run_services::Set_Message_Sink(
        {[this](std::string_view t) { window += t; },
         [this](run_services::Box_Kind, std::string_view, std::string_view t) { boxes.emplace_back(t); }});
    runtime::Set_Exit_Handler([](int status) { throw Program_Stopped{status}; });
  }
  ~Capture() {
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
    runtime::Close_Unit(7);
    std::remove(path_.c_str());
  }
  // The listing so far, line by line.
  std::vector<std::string> listing() {
    runtime::Close_Unit(7);
    std::vector<std::string> lines;
    std::ifstream in(path_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    runtime::Open_Unit(7, path_, {runtime::File_Status::Old, runtime::File_Action::Write,
                                  runtime::File_Position::Append});
    return lines;
  }
  std::string window;
  std::vector<std::string> boxes;

 private:
  static int& serial() {
    static int n = 0;
    return n;
  }
  std::string path_;
};

}  // namespace qv::test
