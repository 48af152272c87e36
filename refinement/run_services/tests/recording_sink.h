// A message sink that records what the run would show in its window.
#pragma once
#include <string>
#include <vector>

#include "refinement/run_services/sinks.h"

namespace run_services_test {

struct Recording_Sink {
  struct Box {
    qv::run_services::Box_Kind kind;
    std::string title, text;
  };
  std::string window;  // everything appended to the text window
  std::vector<Box> boxes;

  Recording_Sink() {
    qv::run_services::Set_Message_Sink(
        {[this](std::string_view t) { window += t; },
         [this](qv::run_services::Box_Kind k, std::string_view title, std::string_view text) {
           boxes.push_back({k, std::string(title), std::string(text)});
         }});
  }
  ~Recording_Sink() { qv::run_services::Set_Message_Sink({}); }
  Recording_Sink(const Recording_Sink&) = delete;
  Recording_Sink& operator=(const Recording_Sink&) = delete;
};

}  // namespace run_services_test
