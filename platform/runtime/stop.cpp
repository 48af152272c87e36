#include "platform/runtime/stop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"

namespace qv::runtime {

namespace {
std::function<void(int)>& exit_handler() {
  static std::function<void(int)> h;
  return h;
}

struct Failure_Report {
  std::mutex lock;
  int status = 1;
  std::vector<std::string> named;  // what standard error has been told
};

Failure_Report& report() {
  static Failure_Report* r = new Failure_Report;  // never destroyed: used at exit
  return *r;
}

void say(const std::string& what) {
  const std::string line = " => Error writing file " + what + " (the file is incomplete)\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void say_refused(const std::string& what) {
  const std::string line = " => Error reading input: " + what + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace

int Checked_Exit_Status(int status) {
  Close_All_Units();
  // Standard output: what the program wrote there must have arrived too.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int err = errno;
  std::vector<std::string> failed = Write_Failures();
  if (!flushed || std::ferror(stdout) != 0) {
    failed.push_back(std::string("(standard output): ") +
                     (err != 0 ? std::strerror(err) : "a write failed"));
    std::clearerr(stdout);
  }
  Failure_Report& r = report();
  std::lock_guard<std::mutex> g(r.lock);
  bool any = false;
  for (const std::string& f : failed) {
    bool told = false;
    for (const std::string& n : r.named) told = told || n == f;
    if (!told) {
      say(f);
      r.named.push_back(f);
    }
    any = true;
  }
  // A file read only in part (a line too long for its format, bytes that
  // are no text): whatever the program made of the rest is no success.
  bool refused = false;
  for (const std::string& f : Read_Refusals()) {
    const std::string key = "read: " + f;
    bool told = false;
    for (const std::string& n : r.named) told = told || n == key;
    if (!told) {
      say_refused(f);
      r.named.push_back(key);
    }
    refused = true;
  }
  std::fflush(stderr);
  if (status != 0) return status;
  return any ? r.status : refused ? 1 : 0;
}

void Set_Write_Failure_Status(int status) {
  Failure_Report& r = report();
  std::lock_guard<std::mutex> g(r.lock);
  r.status = status;
}

void Program_Stop(int status, std::string_view message) {
  // Units first, so that a listing on standard output ends before the message.
  Flush_All_Units();
  if (!message.empty()) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
  }
  status = Checked_Exit_Status(status);
  std::fflush(nullptr);
  if (exit_handler()) {
    exit_handler()(status);
    std::_Exit(status);
  }
  std::exit(status);
}

void Set_Exit_Handler(std::function<void(int)> handler) { exit_handler() = std::move(handler); }

}  // namespace runtime
