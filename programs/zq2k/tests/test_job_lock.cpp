// Two runs of one job at once: the second is refused at once with its own
// status and leaves the first run's files alone; the lock goes with the run.
#include <gtest/gtest.h>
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
