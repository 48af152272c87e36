#include "platform/os/file_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/os/tests/scratch_dir.h"

using namespace qv;
using os_test::scratch;
using os_test::slurp;

// One holder at a time, named to the one refused; the file gone at release;
// a lock file a dead process left is taken over.
TEST(File_Lock, OneHolderAtATimeAndStaleFilesTakenOver) {
  const std::filesystem::path dir = scratch("file_lock");
  const std::string path = (dir / "job.pcr.lock").string();
  os::File_Lock first, second;
  std::string why;
  ASSERT_EQ(os::take_file_lock(path, first, &why), os::Lock_Outcome::Taken) << why;
  EXPECT_EQ(slurp(path), std::to_string(::getpid()) + "\n");
  EXPECT_EQ(os::take_file_lock(path, second, &why), os::Lock_Outcome::Held);
  EXPECT_EQ(why, "held by process " + std::to_string(::getpid()));
  EXPECT_EQ(second.fd, -1);
  os::release_file_lock(first);
  EXPECT_FALSE(std::filesystem::exists(path));

  // A child that takes the lock and is killed: the file stays, the lock does not.
  const pid_t child = ::fork();
  if (child == 0) {
    os::File_Lock l;
    if (os::take_file_lock(path, l) != os::Lock_Outcome::Taken) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  while (!std::filesystem::exists(path) || slurp(path).empty()) ::usleep(1000);
  EXPECT_EQ(os::take_file_lock(path, second, &why), os::Lock_Outcome::Held);
  EXPECT_EQ(why, "held by process " + std::to_string(child));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(std::filesystem::exists(path));
  ASSERT_EQ(os::take_file_lock(path, second, &why), os::Lock_Outcome::Taken) << why;
  EXPECT_EQ(slurp(path), std::to_string(::getpid()) + "\n");
  os::release_file_lock(second);

  EXPECT_EQ(os::take_file_lock((dir / "no_such_folder" / "x.lock").string(), first, &why), os::Lock_Outcome::Failed);
  EXPECT_EQ(why, "No such file or directory");
}
