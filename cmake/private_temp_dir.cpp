// Linked into every test program and fuzz replay: before anything else runs,
// the process gets a temporary folder of its own, made fresh under the
// temporary folder it was given (TMPDIR, else /tmp), and TMPDIR and
// TEST_TMPDIR name it, so that std::filesystem::temp_directory_path(),
// ::testing::TempDir(), mkstemp under TMPDIR and the programs a test starts
// all write there. A fixed name a test writes there meets no file of another
// test, run or user. The folder goes with what it holds when the process
// ends normally; a child forked without exec that exits does not remove it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct Private_Temp_Dir {
  std::string path;
  pid_t owner = 0;

  Private_Temp_Dir() {
    const char* given = std::getenv("TMPDIR");
    std::string tmpl = std::string(given != nullptr && *given != '\0' ? given : "/tmp") + "/qv-test-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::perror(("the test's private temporary folder cannot be made: " + tmpl).c_str());
      std::_Exit(2);
    }
    path = tmpl;
    owner = getpid();
    setenv("TMPDIR", path.c_str(), 1);
    setenv("TEST_TMPDIR", path.c_str(), 1);
  }

  ~Private_Temp_Dir() {
    if (getpid() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Made before the other static objects of the program, removed after them.
__attribute__((init_priority(101))) Private_Temp_Dir private_temp_dir;

}  // namespace
