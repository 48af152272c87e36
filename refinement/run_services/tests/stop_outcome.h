// What a call that may stop the run leaves behind: the text of its stop box
// and the exit status, with the program kept alive (the exit handler throws).
// Uses: the run time's stop path, the recording message sink, GoogleTest.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/stop.h"
#include "refinement/run_services/tests/recording_sink.h"

namespace run_services_test {

struct Stop_Outcome {
  std::string box;     // the last stop box, "" when the call returned
  int status = 0;      // the exit status, 0 when the call returned
  std::string window;  // what the call wrote to the text window
};

template <class Call>
Stop_Outcome Outcome_Of(Call&& call) {
  struct Stopped {
    int status;
  };
  Recording_Sink sink;
  qv::runtime::Set_Exit_Handler([](int status) { throw Stopped{status}; });
  Stop_Outcome got;
  try {
    std::forward<Call>(call)();
  } catch (const Stopped& s) {
    got.box = sink.boxes.empty() ? "<no box>" : sink.boxes.back().text;
    got.status = s.status;
  }
  qv::runtime::Set_Exit_Handler({});
  got.window = sink.window;
  return got;
}

// The stand-ins of stages not built yet: each case stops the run with its box
// and exit status 1 or, with box "", returns; none writes to the window.
struct Stand_In_Case {
  const char* name;
  std::function<void()> call;
  std::string box;
};
inline void Expect_Stand_Ins(const std::vector<Stand_In_Case>& cases) {
  for (const auto& c : cases) {
    const auto got = Outcome_Of(c.call);
    EXPECT_EQ(got.box, c.box) << c.name;
    EXPECT_EQ(got.status, c.box.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(got.window, "") << c.name;
  }
}

}  // namespace run_services_test
