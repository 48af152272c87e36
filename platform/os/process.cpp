#include "platform/os/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace qv::os {

namespace {

// 100 ms between looks at a waited child.
constexpr long wait_step_ns = 100'000'000;

void sleep_ns(long ns) {
  timespec t{0, ns};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

Run_Result not_started(std::string reason) {
  Run_Result r;
  r.reason = std::move(reason);
  return r;
}

// A thread per unwaited child blocks in waitpid for that pid alone, so waited
// children and the program's own children are never taken from their owners.
void reap_in_background(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

Run_Result run(const std::vector<std::string>& argv, int flags,
               const std::function<void()>& while_waiting) {
  if (argv.empty() || argv[0].empty()) return not_started("empty command");
  for (const auto& a : argv)
    if (a.find('\0') != std::string::npos) return not_started("an argument holds a NUL byte");

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (err != 0) return not_started(argv[0] + ": " + std::strerror(err));

  Run_Result r;
  r.pid = pid;
  if ((flags & Run_Wait) == 0) {
    r.outcome = Run_Outcome::Started;
    reap_in_background(pid);
    return r;
  }
  int status = 0;
  for (;;) {
    const pid_t k = ::waitpid(pid, &status, WNOHANG);
    if (k == pid) break;
    if (k < 0 && errno != EINTR) {
      // Someone else took the child (a SIGCHLD handler of the host program):
      // its status is lost, but it has ended.
      r.outcome = Run_Outcome::Exited;
      return r;
    }
    if (while_waiting) while_waiting();
    sleep_ns(wait_step_ns);
  }
  if (WIFSIGNALED(status)) {
    r.outcome = Run_Outcome::Signalled;
    r.signal = WTERMSIG(status);
  } else {
    r.outcome = Run_Outcome::Exited;
    r.exit_status = WEXITSTATUS(status);
  }
  return r;
}

}  // namespace os
