/*
 * Tests copying, deleting and replacing files, the working directory, the environment and the
 * splitting of paths. The file tests work on real files in scratch folders and check three things
 * after a call: the bytes, the permission bits, and that no temporary file is left, by counting
 * the folder's entries. Failures have to give a reason and leave existing files and folders as
 * they were. The path tests are plain tables that touch no file.
 */
#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/environment.h"
#include "platform/os/tests/scratch_dir.h"

using namespace qv;

namespace fs = std::filesystem;

using os_test::scratch;
using os_test::slurp;
using os_test::spit;

// Each name would mean something else to a shell or, like "-rf", to a command's option parser;
// here it has to reach the file system byte for byte.
TEST(Files, CopyAndDeleteUnderLiteralNames) {
  const fs::path d = scratch("files_literal");
  for (const char* name : {"x;y $(z)", "a b", "`id`", "*", "it's", "-rf"}) {
    const fs::path src = d / name;
    const fs::path dst = d / (std::string(name) + ".copy");
    spit(src, std::string("payload of ") + name);
    // Longer than the payload, so a copy that wrote over the start without emptying the file would
    // leave a tail.
    spit(dst, "an older and much longer destination that must be replaced whole");
    std::string why;
    ASSERT_TRUE(os::copy_file(src.string(), dst.string(), &why)) << name << ": " << why;
    EXPECT_EQ(slurp(dst), std::string("payload of ") + name) << name;
    ASSERT_TRUE(os::delete_file(src.string(), &why)) << why;
    EXPECT_FALSE(fs::exists(src)) << name;
    EXPECT_TRUE(fs::exists(dst)) << name;
  }
  // "z" is a piece of the first name and must not turn up as a file of its own.
  EXPECT_FALSE(fs::exists(d / "z"));
  // Nothing but the copies is left: no temporary files.
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(d)) ++n;
  // One copy for each of the six names, their sources being deleted; a name added to the list
  // raises this number.
  EXPECT_EQ(n, 6);
}

TEST(Files, CopyFailuresAndSelfCopy) {
  const fs::path d = scratch("files_fail");
  const fs::path a = d / "a.pcr";
  spit(a, "keep me");
  std::string why;
  // Onto itself, directly and through another path: unchanged.
  EXPECT_TRUE(os::copy_file(a.string(), a.string()));
  // The two paths differ as text but lead to the same file, so comparing strings would not notice
  // it, and emptying the destination first would lose the contents.
  EXPECT_TRUE(os::copy_file(a.string(), (d / "." / "a.pcr").string()));
  EXPECT_EQ(slurp(a), "keep me");

  const struct { std::string from, to; } bad[] = {
      {(d / "missing").string(), (d / "b").string()},
      {d.string(), (d / "b").string()},                     // a directory
      {a.string(), (d / "no" / "such" / "dir").string()},   // destination folder missing
      {std::string("a\0b", 3), (d / "b").string()},
      {a.string(), std::string("b\0c", 3)},
  };
  for (const auto& c : bad) {
    // Cleared each round, so that a reason left by the row before cannot pass for this one's.
    why.clear();
    EXPECT_FALSE(os::copy_file(c.from, c.to, &why)) << c.from << " -> " << c.to;
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(fs::exists(d / "b"));
  // The reason names what the source is, not what an earlier call left in errno.
  EXPECT_FALSE(os::copy_file(d.string(), (d / "b").string(), &why));
  EXPECT_NE(why.find("Is a directory"), std::string::npos) << why;
  // A misleading errno is planted on purpose: /dev/null exists, so the reason has to come from its
  // file type and not from a stale "No such file".
  errno = ENOENT;
  EXPECT_FALSE(os::copy_file("/dev/null", (d / "b").string(), &why));
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  EXPECT_FALSE(os::delete_file((d / "missing").string(), &why));
  EXPECT_FALSE(os::delete_file(d.string(), &why));  // directories are not deleted
  EXPECT_TRUE(fs::exists(d));
}

// The file beside a target: new each time, never one that is there (the
// fixed names ".part" and ".tmp" beside a file were once taken over), with
// its suffix, empty, and with the permission bits of a file made as usual.
TEST(Files, AFileBesideIsNewAndTouchesNoOther) {
  const fs::path d = scratch("files_beside");
  const std::string target = (d / "plot.svg").string();
  spit(d / "plot.svg.part", "the user's\n");
  // umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::string why;
  const std::string a = os::make_file_beside(target, ".part", &why);
  const std::string b = os::make_file_beside(target, ".part", &why);
  ASSERT_FALSE(a.empty()) << why;
  ASSERT_FALSE(b.empty()) << why;
  EXPECT_NE(a, b);
  for (const std::string& f : {a, b}) {
    EXPECT_EQ(f.rfind(target + ".", 0), 0u) << f;
    // The 7 is a '.' and six more characters, the 5 is ".part": "plot.svg" (8) becomes a name of
    // 20 characters.
    EXPECT_EQ(f.size(), target.size() + 7 + 5) << f;
    EXPECT_EQ(f.substr(f.size() - 5), ".part") << f;
    EXPECT_EQ(fs::file_size(f), 0u) << f;
    // With a mask of 022 this expects 0644.
    EXPECT_EQ(static_cast<int>(fs::status(f).permissions()) & 0777, 0666 & ~static_cast<int>(mask)) << f;
  }
  // The user's own "plot.svg.part" carries the plain suffix name and has to keep its text.
  EXPECT_EQ(slurp(d / "plot.svg.part"), "the user's\n");
  EXPECT_TRUE(os::make_file_beside((d / "no such folder" / "x").string(), "", &why).empty());
  EXPECT_NE(why.find("no such folder"), std::string::npos) << why;
  EXPECT_TRUE(os::make_file_beside("", ".part", &why).empty());
}

// A whole file written: it replaces the old one only when complete, takes
// the bits of a new file (not the 0600 of its temporary), and a failure
// leaves the old file and no temporary.
TEST(Files, AWholeFileReplacesTheOldOnlyWhenWritten) {
  const fs::path d = scratch("files_whole");
  const fs::path f = d / "model.w3d";
  // Both the length and the 0600 set next differ from what is expected later, so neither an old
  // tail nor the old bits can go unnoticed.
  spit(f, "the old and longer text of the file\n");
  ::chmod(f.c_str(), 0600);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::string why;
  ASSERT_TRUE(os::write_file_whole(f.string(), "new\n", &why)) << why;
  EXPECT_EQ(slurp(f), "new\n");
  EXPECT_EQ(static_cast<int>(fs::status(f).permissions()) & 0777, 0666 & ~static_cast<int>(mask));
  // A NUL is allowed in the contents, though the same three bytes are refused as a file name
  // below.
  ASSERT_TRUE(os::write_file_whole(f.string(), std::string("a\0b", 3), &why)) << why;
  EXPECT_EQ(slurp(f), std::string("a\0b", 3));
  for (const std::string& bad : {(d / "no such folder" / "x").string(), std::string(), std::string("a\0b", 3)}) {
    why.clear();
    EXPECT_FALSE(os::write_file_whole(bad, "x", &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  EXPECT_FALSE(os::write_file_whole(d.string(), "x", &why));  // a folder is not replaced
  EXPECT_TRUE(fs::is_directory(d));
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(d)) ++n;
  // The one entry is model.w3d itself, after two good writes and the failed ones.
  EXPECT_EQ(n, 1) << "no temporary file is left";
}

// A finished file beside its target takes the target's place with the bits
// it has; where it cannot (the name a folder's), it is removed and the
// folder stays.
TEST(Files, AFinishedFileBesideReplacesItsTarget) {
  const fs::path d = scratch("files_replace");
  const fs::path f = d / "job.cfl";
  spit(f, "the old text\n");
  std::string why;
  const std::string tmp = os::make_file_beside(f.string(), ".tmp", &why);
  ASSERT_FALSE(tmp.empty()) << why;
  // The file made beside the target is empty; it is filled and given 0640 first, because the
  // replacement carries over both text and bits.
  spit(tmp, "the new text\n");
  ::chmod(tmp.c_str(), 0640);
  ASSERT_TRUE(os::replace_file_with(f.string(), tmp, &why)) << why;
  EXPECT_EQ(slurp(f), "the new text\n");
  EXPECT_EQ(static_cast<int>(fs::status(f).permissions()) & 0777, 0640);
  fs::create_directories(d / "inside");
  const std::string bad = os::make_file_beside((d / "inside").string(), ".tmp", &why);
  ASSERT_FALSE(bad.empty()) << why;
  // Set to 0 so that the EISDIR below has to come from this call; callers can read errno as well
  // as the reason.
  errno = 0;
  EXPECT_FALSE(os::replace_file_with((d / "inside").string(), bad, &why));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_NE(why.find("inside': Is a directory"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_directory(d / "inside"));
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(d)) ++n;
  // The two entries are job.cfl and the folder "inside"; the file that could not take its place is
  // gone.
  EXPECT_EQ(n, 2) << "no temporary file is left";
}

TEST(Files, CurrentDirectoryAndEnvironment) {
  const fs::path d = scratch("files_cwd dir;x");
  // Kept so that the test can go back at its end: the working directory is shared by the whole
  // process, and later tests would otherwise run in the scratch folder.
  const std::string before = os::current_directory();
  ASSERT_FALSE(before.empty());
  std::string why;
  ASSERT_TRUE(os::change_directory(d.string(), &why)) << why;
  // Compared with the canonical path, since the system reports the directory with symbolic links
  // resolved.
  EXPECT_EQ(fs::path(os::current_directory()), fs::canonical(d));
  EXPECT_FALSE(os::change_directory((d / "missing").string(), &why));
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
  EXPECT_FALSE(os::change_directory(""));
  // Both failed changes have to leave the process where it was.
  EXPECT_EQ(fs::path(os::current_directory()), fs::canonical(d));
  ASSERT_TRUE(os::change_directory(before));

  ::setenv("QV_OS_TEST_VAR", "a b;c", 1);
  EXPECT_EQ(os::environment_variable("QV_OS_TEST_VAR").value_or("?"), "a b;c");
  ::unsetenv("QV_OS_TEST_VAR");
  // An unset variable gives no value here, while environment_text turns the same case into "".
  EXPECT_FALSE(os::environment_variable("QV_OS_TEST_VAR").has_value());
  EXPECT_EQ(os::environment_text("QV_OS_TEST_VAR"), "");
  for (const char* bad : {"", "A=B"}) EXPECT_FALSE(os::environment_variable(bad).has_value());
  // Cut at its NUL the name would read HOME, which is usually set, so a careless lookup would find
  // a value.
  EXPECT_FALSE(os::environment_variable(std::string("HOME\0X", 6)).has_value());
}

// The last dot counts, and only after the last '/' or '\': in "/data/run.2/rutile.pcr" the folder
// part takes 12 characters and "rutile" 6, which gives 18. A leading dot, as in ".hidden", counts
// too.
TEST(Files, ExtensionDotIsInTheFileNameOnly) {
  const std::size_t none = std::string_view::npos;
  const struct {
    std::string_view path;
    std::size_t dot;
  } cases[] = {
      {"rutile.pcr", 6},           {"/data/run.2/rutile", none}, {"/data/run.2/rutile.pcr", 18},
      {"C:\\run.2\\rutile", none}, {"a.b.c", 3},                 {"", none},
      {"dir.d/", none},            {"/x/.hidden", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(os::extension_dot(c.path), c.dot) << c.path;
}

// Both '/' and '\' end a folder name, a path that ends in '/' has an empty file name, and the
// suffix ".Z" stays on the name.
TEST(Files, FileNameIsTheLastComponent) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"obs.hkl", "obs.hkl"},      {"runs.int/obs.hkl", "obs.hkl"}, {"C:\\a.Z\\000102", "000102"},
      {"/x/y/", ""},               {"", ""},                        {"/tmp.Z7/p/000101.Z", "000101.Z"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(os::file_name(path), name) << path;
}
