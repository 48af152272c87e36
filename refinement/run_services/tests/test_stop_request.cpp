/*
 * Checks how Check_Stop_Request reacts to the first line of quorvane.tmp. A finish request moves
 * the cycle just past the last one, a stop request raises a box and leaves the cycle alone, and
 * other text does nothing. Each test writes the file, calls check() from cycle 5 and looks at the
 * returned cycle and the recorded boxes. The environment variable QUORVANE decides which directory
 * is searched, so the fixture unsets it before and after each test.
 */
#include "refinement/run_services/stop_request.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/run_services/tests/scratch_dir.h"
#include "refinement/tables/job_controls.h"

using namespace qv;
using namespace qv::run_services;
using run_services_test::Recording_Sink;
using run_services_test::slurp;
using run_services_test::write;
namespace fs = std::filesystem;

namespace {

class StopRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests run inside "work"; "install" beside it serves as the directory QUORVANE points to.
    // dir_ is the parent of both.
    dir_ = scratch_.enter("stop_request_", {"work", "install"}, "work");
    unsetenv("QUORVANE");
    // The last cycle, so a finish request shows as 20 + 1 = 21.
    tables::Job_Controls.NCY = 20;
  }
  void TearDown() override {
    scratch_.leave();
    unsetenv("QUORVANE");
    // The switch is global, and one test turns it off.
    Stop_Request_Check_On = true;
    tables::Reset_Job_Controls();
  }
  // The cycle after one check at cycle 5 (the boxes go to the sink).
  static int check(Recording_Sink&) {
    // The sink parameter is not used; it makes the caller have one alive to catch the boxes.
    int cycle = 5;
    Check_Stop_Request(cycle);
    return cycle;
  }
  run_services_test::Scratch_Dir scratch_;
  fs::path dir_;
};

}  // namespace

TEST_F(StopRequest, OnlyTheExactRequestsAct) {
  const struct {
    const char* first_line;
    int cycle;
    bool box;
  } cases[] = {
      {"   QUORVANE FINISH REQUIRED", 21, false},
      {"QUORVANE FINISH REQUIRED   \r", 21, false},  // CR LF ends the record
      {"quorvane finish required", 5, false},
      {"QUORVANE FINISH REQUIRED now", 5, false},
      {"QUORVANE STOP REQUIRED", 5, true},
      {"", 5, false},
      {"   ", 5, false},
      {"\x01\xff binary", 5, false},
  };
  for (const auto& c : cases) {
    // The second line is a valid finish request, so a check that read past the first line would
    // return 21 in every case.
    write("quorvane.tmp", std::string(c.first_line) + "\nQUORVANE FINISH REQUIRED\n");
    Recording_Sink sink;
    EXPECT_EQ(check(sink), c.cycle) << c.first_line;
    // Stops the test on a wrong count, before boxes[0] is read from an empty list.
    ASSERT_EQ(sink.boxes.size(), c.box ? 1u : 0u) << c.first_line;
    if (c.box) {
      EXPECT_EQ(sink.boxes[0].title, "Stop/Warning Box");
      EXPECT_EQ(sink.boxes[0].text, "QUORVANE INTERRUPTED");
    }
    // The file is only read.
    EXPECT_EQ(slurp("quorvane.tmp"), std::string(c.first_line) + "\nQUORVANE FINISH REQUIRED\n");
  }
}

TEST_F(StopRequest, AFirstLineOfAnyLength) {
  Recording_Sink sink;
  // Trailing blanks do not count, even 300 of them.
  write("quorvane.tmp", "QUORVANE FINISH REQUIRED" + std::string(300, ' ') + "\n");
  EXPECT_EQ(check(sink), 21);
  write("quorvane.tmp", std::string(100000, 'Q') + "\n");
  EXPECT_EQ(check(sink), 5);
}

TEST_F(StopRequest, TheFileIsLookedForInOnePlace) {
  Recording_Sink sink;
  write("quorvane.tmp", "QUORVANE FINISH REQUIRED\n");
  EXPECT_EQ(check(sink), 21);  // QUORVANE unset: the working directory
  setenv("QUORVANE", (dir_ / "install").c_str(), 1);
  // The request in the working directory is still there but is ignored, since "install" has no
  // file yet.
  EXPECT_EQ(check(sink), 5);  // QUORVANE set: only there
  write(dir_ / "install" / "quorvane.tmp", "QUORVANE STOP REQUIRED\n");
  EXPECT_EQ(check(sink), 5);
  // A stop leaves the cycle at 5 just as no request does, so the box is what tells them apart.
  EXPECT_EQ(sink.boxes.size(), 1u);
  setenv("QUORVANE", "   ", 1);  // blank counts as unset
  EXPECT_EQ(check(sink), 21);
  // A directory in the file's place, or no file: no request.
  unsetenv("QUORVANE");
  fs::remove("quorvane.tmp");
  EXPECT_EQ(check(sink), 5);
  fs::create_directory("quorvane.tmp");
  EXPECT_EQ(check(sink), 5);
}

TEST_F(StopRequest, SwitchedOffItReadsNothing) {
  Recording_Sink sink;
  // Both requests are tried because each shows differently: a finish in the cycle, a stop in the
  // boxes.
  Stop_Request_Check_On = false;
  write("quorvane.tmp", "QUORVANE FINISH REQUIRED\n");
  EXPECT_EQ(check(sink), 5);
  write("quorvane.tmp", "QUORVANE STOP REQUIRED\n");
  EXPECT_EQ(check(sink), 5);
  EXPECT_TRUE(sink.boxes.empty());
}
