// zq2k as a process among others: two runs of one job at once (the second
// is refused at once with its own status and leaves the first run's files
// alone; the lock goes with the run), and a run killed part-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
}  // namespace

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
// are written as the run goes, not kept for its end.
TEST(KilledRun, LeavesItsListingUpToTheLastCycle) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "killed_run";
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
  // The messages until the second cycle begins, then the kill.
  std::string seen;
  char buf[4096];
  int cycles = 0;
  while (cycles < 2) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    cycles = 0;
    for (std::size_t at = seen.find(">>> CYCLE:"); at != std::string::npos; at = seen.find(">>> CYCLE:", at + 1)) ++cycles;
  }
  ::kill(pid, SIGKILL);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  ::close(out[0]);
  ASSERT_EQ(cycles, 2) << seen;
  for (const char* f : {"rutile.out", "rutile.sum"}) {
    const std::string listing = slurp(dir / f);
    EXPECT_NE(listing.find("M U L T I -- P A T T E R N"), std::string::npos) << f << " holds:\n" << listing;
    EXPECT_NE(listing.find(" => PCR file code: rutile"), std::string::npos) << f;
  }
  EXPECT_NE(slurp(dir / "rutile.out").find(" => CYCLE No.:    1"), std::string::npos) << slurp(dir / "rutile.out");
  EXPECT_EQ(slurp(dir / "rutile.pcr"), slurp(fs::path(QV_SOURCE_DIR) / "examples/rutile/rutile.pcr"));
}
