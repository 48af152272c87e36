/*
 * Looks programs up along PATH and runs them through posix_spawnp. The run overload that takes
 * bare flags wraps them in a Run_Options and hands over to the other one, which checks the
 * arguments, the working directory and the output files before it spawns. An unwaited child is
 * left to a detached thread that collects it. A waited one is polled with waitpid, so that the
 * caller's callback and the time-out get their turn between looks.
 */
#include "platform/os/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace qv::os {

namespace {

// 100 ms between looks at a waited child.
constexpr long wait_step_ns = 100'000'000;

void sleep_ns(long ns) {
  // tv_sec stays 0, so ns must be below 1,000,000,000. nanosleep writes what is left back into t
  // after a signal, and the loop then sleeps the rest rather than the whole span again.
  timespec t{0, ns};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Sets the reason alone: outcome and pid keep their defaults, Not_Started and -1, so started() is
// false.
Run_Result not_started(std::string reason) {
  Run_Result r;
  r.reason = std::move(reason);
  return r;
}

// A thread per unwaited child blocks in waitpid for that pid alone, so waited
// children and the program's own children are never taken from their owners.
void reap_in_background(pid_t pid) {
  // pid is captured by value, since run() may return long before the child ends.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

Run_Result run(const std::vector<std::string>& argv, int flags,
               const std::function<void()>& while_waiting) {
  Run_Options o;
  o.flags = flags;
  return run(argv, o, while_waiting);
}

std::string find_program(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};
  auto runnable = [](const std::string& p) {
    struct stat st {};
    // Directories usually carry the x bit too, so access() alone would accept one.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
  };
  const std::string n(name);
  if (n.find('/') != std::string::npos) return runnable(n) ? n : std::string();
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/usr/local/bin:/bin:/usr/bin";
  std::size_t at = 0;
  // "<=" lets an empty last part be looked at: with PATH "/a:" (size 3) the second round starts at
  // 3, and d becomes ".". An empty PATH gives one round, in "." as well.
  while (at <= dirs.size()) {
    const std::size_t colon = dirs.find(':', at);
    std::string d = dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    if (d.empty()) d = ".";
    const std::string p = d + "/" + n;
    if (runnable(p)) return p;
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  return {};
}

Run_Result run(const std::vector<std::string>& argv, const Run_Options& options,
               const std::function<void()>& while_waiting) {
  const int flags = options.flags;
  if (argv.empty() || argv[0].empty()) return not_started("empty command");
  for (const auto& a : argv)
    if (a.find('\0') != std::string::npos) return not_started("an argument holds a NUL byte");

  // The pointers lead into argv's own strings, which outlive the spawn; the null pointer ends the
  // list.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // The child changes directory before it executes, so a relative argv[0] holding '/' is resolved
  // there, while relative output files are opened from the caller's directory.
  const std::string& wd = options.working_directory;
  if (!wd.empty()) {
    struct stat st {};
    if (wd.find('\0') != std::string::npos || ::stat(wd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      ::posix_spawn_file_actions_destroy(&actions);
      return not_started(wd + ": no such directory to run " + argv[0] + " in");
    }
    ::posix_spawn_file_actions_addchdir_np(&actions, wd.c_str());
  }
  // The output files are opened here, so that one that cannot be opened is
  // said before anything starts.
  int redirected[2] = {-1, -1};
  const std::string* files[2] = {&options.output_file, &options.error_file};
  for (int k = 0; k < 2; ++k) {
    const std::string& f = *files[k];
    if (f.empty()) continue;
    // O_CLOEXEC keeps this descriptor out of the started program; the dup2 onto 1 or 2 (k + 1)
    // leaves it a copy without that flag.
    redirected[k] = f.find('\0') == std::string::npos ? ::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    if (redirected[k] < 0) {
      // errno is turned into text before the close calls, which may change it.
      const std::string why = f.find('\0') == std::string::npos ? std::strerror(errno) : "a NUL byte in the name";
      for (int fd : redirected)
        if (fd >= 0) ::close(fd);
      ::posix_spawn_file_actions_destroy(&actions);
      return not_started(f + ": the output of " + argv[0] + " cannot be written there: " + why);
    }
    ::posix_spawn_file_actions_adddup2(&actions, redirected[k], k + 1);
  }
  if (options.discard_output && redirected[0] < 0)
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies by now, so these are closed whether or not the spawn worked.
  for (int fd : redirected)
    if (fd >= 0) ::close(fd);
  if (err != 0) return not_started(argv[0] + ": " + std::strerror(err));

  Run_Result r;
  r.pid = pid;
  if ((flags & Run_Wait) == 0) {
    r.outcome = Run_Outcome::Started;
    reap_in_background(pid);
    return r;
  }
  int status = 0;
  const bool kill_late = (flags & Run_Kill_On_Timeout) != 0;
  const double limit = options.timeout_seconds > 0 ? options.timeout_seconds : 600;
  const auto t0 = std::chrono::steady_clock::now();
  bool termed = false;
  std::chrono::steady_clock::time_point termed_at;
  for (;;) {
    const pid_t k = ::waitpid(pid, &status, WNOHANG);
    if (k == pid) break;
    // k == 0 means the child is not yet collected, so its pid cannot have passed to another
    // process when it is signalled.
    if (kill_late && k == 0) {
      const auto now = std::chrono::steady_clock::now();
      // With a limit of 5 s, SIGTERM goes out at the first look at or past 5 s, and SIGKILL from
      // the first look two seconds after that, again at each look until the child is collected.
      if (!termed && std::chrono::duration<double>(now - t0).count() >= limit) {
        ::kill(pid, SIGTERM);
        termed = true;
        termed_at = now;
        r.timed_out = true;
        r.reason = argv[0] + ": killed after its time-out of " + std::to_string(limit) + " s";
      } else if (termed && now - termed_at >= std::chrono::seconds(2)) {
        ::kill(pid, SIGKILL);
      }
    }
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
