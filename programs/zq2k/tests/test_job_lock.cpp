// zq2k as a process among others: two runs of one job at once (the second
// is refused at once with its own status and leaves the first run's files,
// its log among them, alone; the lock goes with the run), and a run killed
// part-way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cmake/child_process_support.h"
#include "platform/os/file_lock.h"

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// zq2k started with `args`, its standard output and error into files.
pid_t start_zq2k(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = QV_ZQ2K;
  std::vector<std::string> copy = args;
  std::vector<char*> argv{program.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// The exit status of `pid`, killed after `seconds` (then -1): a run that
// hangs fails the test instead of holding it.
int wait_bounded(pid_t pid, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int ws = 0;
    const pid_t r = ::waitpid(pid, &ws, WNOHANG);
    if (r == pid) return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1000 - WTERMSIG(ws);
    if (r < 0 || std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &ws, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The writing end of the FIFO `path`, once the process `pid` has opened it
// for reading; -1 when `pid` ended first or did not open it within a minute.
int open_when_read(const fs::path& path, pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    int ws = 0;
    if (errno != ENXIO || ::waitpid(pid, &ws, WNOHANG) == pid) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

// Whether `pid` has ended; the process is left to be waited for.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// What `pid` writes into the non-blocking reading end `fd`, read until
// `until` shows, `pid` has ended and all it wrote is read, or five minutes
// have passed. A FIFO that no writer has opened yet reads as empty.
std::string read_until(int fd, pid_t pid, const std::string& until) {
  std::string seen;
  char buf[512];
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (seen.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd wait_for{fd, POLLIN, 0};
    ::poll(&wait_for, 1, 100);
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      seen.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    if (has_ended(pid)) break;
  }
  return seen;
}
}  // namespace

// A second run of the job with the same log, started while the first is
// held at the read of its data file (a FIFO, written by the test only after
// the second run has ended): the lock is taken before the log is opened, so
// the refused run leaves the log as the first run wrote it, says why on
// standard error only, and the first run's log is whole at its end.
TEST(JobLock, ARefusedRunLeavesTheRunningRunsLogAlone) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "job_lock_log";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.pcr", dir / "rutile.pcr");
  const std::string data = slurp(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.dat");
  ASSERT_FALSE(data.empty());
  ASSERT_EQ(::mkfifo((dir / "rutile.dat").c_str(), 0644), 0);
  const std::vector<std::string> args = {(dir / "rutile").string(), "rutile.dat", (dir / "run.log").string()};

  const pid_t first = start_zq2k(args, dir / "first.out", dir / "first.err");
  ASSERT_GT(first, 0);
  const int fifo = open_when_read(dir / "rutile.dat", first);
  ASSERT_GE(fifo, 0) << slurp(dir / "first.err");
  // The first run holds the job and reads its data: the log so far.
  const std::string log_before = slurp(dir / "run.log");

  const pid_t second = start_zq2k(args, dir / "second.out", dir / "second.err");
  ASSERT_GT(second, 0);
  const int refused = wait_bounded(second, 60);
  const std::string log_between = slurp(dir / "run.log");

  const bool written = ::write(fifo, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  ::close(fifo);
  const int status = wait_bounded(first, 120);

  EXPECT_EQ(refused, 6) << slurp(dir / "second.err");
  EXPECT_NE(slurp(dir / "second.err").find("is being run by another program"), std::string::npos)
      << slurp(dir / "second.err");
  EXPECT_EQ(slurp(dir / "second.out"), "");
  EXPECT_EQ(log_between, log_before) << "the refused run changed the log";
  ASSERT_TRUE(written);
  EXPECT_EQ(status, 0) << slurp(dir / "first.err");
  const std::string log = slurp(dir / "run.log");
  EXPECT_EQ(log.find('\0'), std::string::npos) << "NUL bytes in the log";
  EXPECT_EQ(log.find("being run by another program"), std::string::npos) << log;
  EXPECT_NE(log.find("M U L T I -- P A T T E R N"), std::string::npos) << log;
  EXPECT_NE(log.find("Convergence reached"), std::string::npos) << log;
  EXPECT_LT(log.find("M U L T I -- P A T T E R N"), log.find(" => START Date:")) << log;
  EXPECT_FALSE(fs::exists(dir / "rutile.pcr.lock"));
  fs::remove_all(dir);
}

TEST(JobLock, ASecondRunOfTheJobIsRefusedAtOnce) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "job_lock";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"rutile.pcr", "rutile.dat"}) fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile" / f, dir / f);
  { std::ofstream(dir / "rutile.out") << "the listing of the run under way\n"; }
  const std::string err = (dir / "stderr.txt").string();

  // Another run holds the job: refused, status 6, nothing of the job touched.
  qv::os::File_Lock held;
  ASSERT_EQ(qv::os::take_file_lock((dir / "rutile.pcr.lock").string(), held), qv::os::Lock_Outcome::Taken);
  EXPECT_EQ(child_process::run_with_stderr(QV_ZQ2K, {(dir / "rutile").string()}, err), 6);
  EXPECT_NE(slurp(err).find("the job rutile is being run by another program (its lock file rutile.pcr.lock is held by "
                            "process " + std::to_string(::getpid()) + "): this run is not started"),
            std::string::npos)
      << slurp(err);
  EXPECT_EQ(slurp(dir / "rutile.out"), "the listing of the run under way\n");
  EXPECT_EQ(slurp(dir / "rutile.pcr"), slurp(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.pcr"));

  // Released (or left by a process that died): the next run takes it, and
  // gives it back at its end.
  qv::os::release_file_lock(held);
  { std::ofstream(dir / "rutile.pcr.lock") << "999999999\n"; }
  EXPECT_EQ(child_process::run_with_stderr(QV_ZQ2K, {(dir / "rutile").string()}, err), 0) << slurp(err);
  EXPECT_NE(slurp(dir / "rutile.out").find("Convergence reached"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "rutile.pcr.lock"));
}

// A run killed in its second cycle leaves its listings up to the first: they
// are written as the run goes, not kept for its end. Its messages are small
// enough for the pipe, so on a loaded machine the run may end before the
// kill lands; it is then run again.
TEST(KilledRun, LeavesItsListingUpToTheLastCycle) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "killed_run";
  std::string seen;
  int cycles = 0, ws = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"rutile.pcr", "rutile.dat"}) fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile" / f, dir / f);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string program = QV_ZQ2K, job = (dir / "rutile").string();
    char* argv[] = {program.data(), job.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    // The messages until the second cycle begins, then the kill (on a loaded
    // machine one read may bring the third cycle's start too).
    seen.clear();
    char buf[4096];
    cycles = 0;
    while (cycles < 2) {
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<std::size_t>(n));
      cycles = 0;
      for (std::size_t at = seen.find(">>> CYCLE:"); at != std::string::npos; at = seen.find(">>> CYCLE:", at + 1)) ++cycles;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &ws, 0);
    ::close(out[0]);
    if (cycles < 2 || WIFSIGNALED(ws)) break;
  }
  ASSERT_GE(cycles, 2) << seen;
  ASSERT_TRUE(WIFSIGNALED(ws)) << "every run ended before its kill";
  for (const char* f : {"rutile.out", "rutile.sum"}) {
    const std::string listing = slurp(dir / f);
    EXPECT_NE(listing.find("M U L T I -- P A T T E R N"), std::string::npos) << f << " holds:\n" << listing;
    EXPECT_NE(listing.find(" => PCR file code: rutile"), std::string::npos) << f;
  }
  EXPECT_NE(slurp(dir / "rutile.out").find(" => CYCLE No.:    1"), std::string::npos) << slurp(dir / "rutile.out");
  EXPECT_EQ(slurp(dir / "rutile.pcr"), slurp(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.pcr"));
}

// An annealing search killed at a chosen temperature keeps, in its listings,
// its message output (standard output or the log) and its annealing file,
// the block of every temperature done: each is written out when its
// temperature ends. The messages are read through a pipe (or the log, a
// FIFO) of one page, so the search cannot run far past the temperature the
// test waits for (the rest of its messages fill two pages), and is killed
// there.
TEST(KilledSearch, AnnealingKeepsTheTemperaturesDone) {
  for (const bool with_log : {false, true}) {
    SCOPED_TRACE(with_log ? "messages to a log file" : "messages to standard output");
    const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "killed_anneal";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"anneal.pcr", "anneal.int"}) fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/anneal" / f, dir / f);
    const fs::path log = dir / "run.log";
    // The messages' reading end is one page before the search starts (a
    // pipe resized once the run has written to it could already hold the
    // whole search): standard output's pipe, or the log, a FIFO opened here
    // first, so that the run's open of it finds a reader.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    int messages = out[0];
    if (with_log) {
      ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
      messages = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(messages, 0);
    }
    ASSERT_GE(::fcntl(messages, F_SETPIPE_SZ, 4096), 4096);
    ASSERT_LT(::fcntl(messages, F_GETPIPE_SZ), 8192);
    ::fcntl(messages, F_SETFL, ::fcntl(messages, F_GETFL) | O_NONBLOCK);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    if (with_log) posix_spawn_file_actions_addclose(&fa, messages);
    posix_spawn_file_actions_addopen(&fa, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = QV_ZQ2K, job = (dir / "anneal").string(), data = "anneal.int", log_arg = log.string();
    std::vector<char*> argv{program.data(), job.data()};
    if (with_log) argv.insert(argv.end(), {data.data(), log_arg.data()});
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    const std::string seen = read_until(messages, pid, " => NT:   3 ");
    ::kill(pid, SIGKILL);
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    ::close(out[0]);
    if (with_log) ::close(messages);
    ASSERT_NE(seen.find(" => NT:   3 "), std::string::npos) << seen << slurp(dir / "err.txt");
    EXPECT_TRUE(WIFSIGNALED(ws)) << "the search ended before the kill";
    const std::string listing = slurp(dir / "anneal.out");
    EXPECT_EQ(listing.find(" => Run finished at:"), std::string::npos);
    // Each temperature before the one seen is whole: its heading, its
    // statistics line and its average parameters.
    for (const char* f : {"anneal.out", "anneal.sum"}) {
      const std::string text = slurp(dir / f);
      for (const char* nt : {" => NT:   1 Temp:", " => NT:   2 Temp:"}) {
        const std::size_t at = text.find(nt);
        ASSERT_NE(at, std::string::npos) << f << " lacks" << nt << "; it holds " << text.size() << " bytes";
        EXPECT_NE(text.find("Num-RF-Evaluations:", at), std::string::npos) << f << nt;
        EXPECT_NE(text.find(" => Average value of parameters, sigmas and steps:", at), std::string::npos) << f << nt;
      }
    }
    const std::string anl = slurp(dir / "anneal.anl");
    EXPECT_NE(anl.find("\n   1 "), std::string::npos) << anl;
    EXPECT_NE(anl.find("\n   2 "), std::string::npos) << anl;
    EXPECT_NE(seen.find(" => NT:   1 "), std::string::npos);
    EXPECT_EQ(slurp(fs::path(QV_SOURCE_DIR) / "examples/anneal/anneal.pcr"), slurp(dir / "anneal.pcr"));
    fs::remove_all(dir);
  }
}
