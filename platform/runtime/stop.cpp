#include "platform/runtime/stop.h"

#include <cstdio>
#include <cstdlib>

#include "platform/runtime/units.h"

namespace qv::runtime {

namespace {
std::function<void(int)>& exit_handler() {
  static std::function<void(int)> h;
  return h;
}
}  // namespace

void Program_Stop(int status, std::string_view message) {
  // Units first, so that a listing on standard output ends before the message.
  Flush_All_Units();
  if (!message.empty()) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
  }
  Close_All_Units();
  std::fflush(nullptr);
  if (exit_handler()) {
    exit_handler()(status);
    std::_Exit(status);
  }
  std::exit(status);
}

void Set_Exit_Handler(std::function<void(int)> handler) { exit_handler() = std::move(handler); }

}  // namespace runtime
