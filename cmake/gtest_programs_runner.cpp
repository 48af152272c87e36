// Runs every gtest program of the build whole, its tests in a shuffled order,
// so that a test that passes alone but fails after another (state left
// behind) shows. CTest runs each test in a process of its own and cannot see
// that.
//   gtest_programs_runner <list file> [<jobs> [<seed>]]
// The list file holds one program a line: "<program>\t<working folder>".
// Each program is started by its argument vector (posix_spawn, no shell) as
//   <program> --gtest_shuffle --gtest_random_seed=<seed> --gtest_brief=1
// in its working folder, with its output in <working folder>/<name>.shuffled.log;
// up to <jobs> (default 4) run at once. The seed (the same for every
// program: <seed> when given, else from the clock, 1 to 99999) is printed,
// and for every program that fails its failures and the tail of its log, so
// that its order can be replayed. Exit status 0 when every program passes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Program {
  std::string path, folder, log;
};

std::string base_name(const std::string& p) {
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

int seed = 1;

// Starts one program; -1 when it cannot be started.
pid_t start(const Program& p) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, p.folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, p.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> args = {p.path, "--gtest_shuffle", "--gtest_random_seed=" + std::to_string(seed),
                                   "--gtest_brief=1"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, p.path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The failures gtest reported (each "Failure" line with the 12 lines after
// it, and the "[  FAILED  ]" lines), then the last lines of the log: a
// program whose tests print much would otherwise hide which test failed.
void report(const Program& p, const std::string& why) {
  std::ifstream in(p.log);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::printf("FAILED %s (%s), replay: %s --gtest_shuffle --gtest_random_seed=%d\n", base_name(p.path).c_str(),
              why.c_str(), p.path.c_str(), seed);
  std::size_t shown_to = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool failure = lines[i].find(": Failure") != std::string::npos;
    if (!failure && lines[i].rfind("[  FAILED  ]", 0) != 0) continue;
    const std::size_t to = std::min(lines.size(), failure ? i + 13 : i + 1);
    for (std::size_t k = std::max(i, shown_to); k < to; ++k) std::printf("  ! %s\n", lines[k].c_str());
    shown_to = std::max(shown_to, to);
  }
  const std::size_t from = lines.size() > 30 ? lines.size() - 30 : 0;
  for (std::size_t i = from; i < lines.size(); ++i) std::printf("  | %s\n", lines[i].c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: gtest_programs_runner <list file> [<jobs> [<seed>]]\n");
    return 2;
  }
  const int jobs = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 4;
  seed = argc == 4 ? std::max(1, std::atoi(argv[3])) : static_cast<int>(std::time(nullptr) % 99999) + 1;
  std::printf("seed %d\n", seed);
  std::vector<Program> programs;
  std::ifstream list(argv[1]);
  for (std::string l; std::getline(list, l);) {
    const std::size_t tab = l.find('\t');
    if (tab == std::string::npos) continue;
    Program p{l.substr(0, tab), l.substr(tab + 1), ""};
    p.log = p.folder + "/" + base_name(p.path) + ".shuffled.log";
    programs.push_back(p);
  }
  if (programs.empty()) {
    std::fprintf(stderr, "gtest_programs_runner: no programs in %s\n", argv[1]);
    return 2;
  }
  std::map<pid_t, std::size_t> running;
  std::size_t next = 0;
  int failed = 0;
  while (next < programs.size() || !running.empty()) {
    while (next < programs.size() && static_cast<int>(running.size()) < jobs) {
      const pid_t pid = start(programs[next]);
      if (pid < 0) {
        report(programs[next], "not started");
        ++failed;
      } else {
        running[pid] = next;
      }
      ++next;
    }
    if (running.empty()) continue;
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    if (done < 0) break;
    const auto at = running.find(done);
    if (at == running.end()) continue;
    const Program& p = programs[at->second];
    running.erase(at);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    ++failed;
    report(p, WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                : "signal " + std::to_string(WTERMSIG(status)));
  }
  std::printf("%zu gtest programs run whole in shuffled order, %d failed\n", programs.size(), failed);
  return failed == 0 ? 0 : 1;
}
