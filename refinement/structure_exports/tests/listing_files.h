// Test helper: units 7 (.out), 8 (.sum) and 2 (.rpa) on scratch files, read
// back line by line.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/units.h"

namespace qv::test {

// Captures what the code under test writes to the three listing units. The constructor points the
// units at fresh scratch files, lines() reads one back at any moment, and the destructor closes
// the units and deletes the files. An object must therefore exist before the tested call writes,
// and units[i] and paths_[i] belong together by index.
class Listing_Files {
 public:
  Listing_Files() {
    for (std::size_t i = 0; i < units.size(); ++i) {
      paths_[i] = ::testing::TempDir() + "qv_listing_" + std::to_string(::getpid()) + "_" +
                  std::to_string(++serial()) + ".txt";
      runtime::Open_Unit(units[i], paths_[i], {runtime::File_Status::Replace, runtime::File_Action::Write});
    }
  }
  ~Listing_Files() {
    for (std::size_t i = 0; i < units.size(); ++i) {
      runtime::Close_Unit(units[i]);
      std::remove(paths_[i].c_str());
    }
  }
  // The lines written so far on unit 7, 8 or 2.
  std::vector<std::string> lines(int unit) {
    // The unit must be one of the three, as the search stops only at a match.
    std::size_t i = 0;
    while (units[i] != unit) ++i;
    // Closing first puts buffered output into the file; reopening with Append lets later writes
    // follow the lines already there.
    runtime::Close_Unit(unit);
    std::vector<std::string> out;
    std::ifstream in(paths_[i]);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    runtime::Open_Unit(unit, paths_[i],
                       {runtime::File_Status::Old, runtime::File_Action::Write, runtime::File_Position::Append});
    return out;
  }
  static constexpr std::array<int, 3> units{7, 8, 2};

 private:
  static int& serial() {
    static int n = 0;
    return n;
  }
  std::array<std::string, 3> paths_;
};

}  // namespace qv::test
