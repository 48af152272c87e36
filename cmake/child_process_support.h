// What tests that run a small child program share: the child started
// directly from its argument vector (no shell), its standard error into a
// file, and its end as one number.
// Uses: POSIX process calls.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace child_process {

// Runs `exe` with `args` and waits for it, its standard error into
// `err_path`, with the environment `env` ("NAME=value" texts; the test's own
// when absent). Returns its exit status; -1000 - e when it could not be
// started (e the spawn error), -2000 when waiting failed, -3000 - s when
// signal s ended it.
inline int run_with_stderr(const std::string& exe, const std::vector<std::string>& args,
                           const std::string& err_path, const std::vector<std::string>* env = nullptr) {
  std::string program = exe;
  std::vector<std::string> copy = args;
  std::vector<char*> argv{program.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy = env ? *env : std::vector<std::string>{};
  std::vector<char*> envp;
  for (auto& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1000 - rc;
  int ws = 0;
  if (waitpid(pid, &ws, 0) != pid) return -2000;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -3000 - WTERMSIG(ws);
}

}  // namespace child_process
