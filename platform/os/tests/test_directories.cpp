/*
 * Tests name patterns, folder listing and making, the walk over a folder's files, and file facts
 * against real files. Each test that touches the disk starts from its own emptied scratch folder,
 * so leftovers of an earlier run cannot change the expected lists. Failure cases also look into
 * the reason text, which has to point at what went wrong.
 */
#include "platform/os/directories.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/os/file_info.h"
#include "platform/os/tests/scratch_dir.h"

using namespace qv;
namespace fs = std::filesystem;

using os_test::scratch;

// The rows fix the edges: '*' may stand for nothing, '?' needs exactly one character, brackets are
// plain characters, and case counts. "a*b*c" fails on "aXbYbZ" because the last part has to end
// the name.
TEST(Directories, PatternsMatchWholeNames) {
  const struct { const char* p; const char* n; bool m; } cases[] = {
      {"*.pcr", "job.pcr", true},    {"*.pcr", "job.pcr.bak", false}, {"job*.out", "job_1.out", true},
      {"job*.out", "job.out", true}, {"?ob.out", "job.out", true},    {"?ob.out", "ob.out", false},
      {"*", "", true},               {"a*b*c", "aXbYbZc", true},      {"a*b*c", "aXbYbZ", false},
      {"*.PCR", "job.pcr", false},   {"[x].pcr", "[x].pcr", true},    {"**.out", "x.out", true},
  };
  for (const auto& c : cases) EXPECT_EQ(os::name_matches(c.p, c.n), c.m) << c.p << " / " << c.n;
}

TEST(Directories, ListCountAndMake) {
  const fs::path d = scratch("dirs");
  // Made out of order, so that the sorted list expected below is the listing's own work; '.' sorts
  // before the letters.
  for (const char* f : {"b.out", "a.out", "job.pcr", "job_1.out", ".hidden.out"}) std::ofstream(d / f) << "x";
  fs::create_directories(d / "sub.out");
  const std::string pat = (d / "*.out").string();
  EXPECT_EQ(os::list_directory(pat), (std::vector<std::string>{".hidden.out", "a.out", "b.out", "job_1.out"}));
  EXPECT_EQ(os::list_directory(pat, os::Entry_Kinds::Directories), std::vector<std::string>{"sub.out"});
  // The four files ending in ".out" and the folder sub.out.
  EXPECT_EQ(os::count_directory(pat, os::Entry_Kinds::Both), 5);
  EXPECT_EQ(os::count_directory((d / "job*").string()), 2);
  std::string why;
  // An empty list could also mean that nothing matched; the reason tells a failed look apart from
  // that.
  EXPECT_TRUE(os::list_directory((d / "none" / "*").string(), os::Entry_Kinds::Files, &why).empty());
  EXPECT_NE(why.find("cannot list"), std::string::npos);
  // Parents are made too; an existing directory is fine, a file in the way is not.
  EXPECT_TRUE(os::make_directory((d / "x" / "y" / "z").string(), &why)) << why;
  EXPECT_TRUE(os::directory_exists((d / "x" / "y" / "z").string()));
  EXPECT_TRUE(os::make_directory((d / "x").string()));
  EXPECT_FALSE(os::make_directory((d / "a.out").string(), &why));
  // Here the file stands in the middle of the path, where a folder would be needed, and the reason
  // has to name it.
  EXPECT_FALSE(os::make_directory((d / "a.out" / "q").string(), &why));
  EXPECT_NE(why.find("a.out"), std::string::npos) << why;
}

// A link counts as what it leads to: to_file.out is given under its own name, while to_dir.out and
// the dangling link are left out like sub.cif.
TEST(Directories, EachRegularFileOnceLinksFollowed) {
  const fs::path d = scratch("each_file");
  for (const char* f : {"a.pcr", ".hidden", "noext"}) std::ofstream(d / f) << "x";
  fs::create_directories(d / "sub.cif");
  fs::create_symlink(d / "a.pcr", d / "to_file.out");
  fs::create_symlink(d / "sub.cif", d / "to_dir.out");
  fs::create_symlink(d / "missing", d / "dangling.out");
  std::vector<std::string> seen;
  EXPECT_TRUE(os::for_each_file(d.string(), [&seen](std::string_view n) { seen.emplace_back(n); }));
  // Sorted here because the walk's order is not part of what is tested.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{".hidden", "a.pcr", "noext", "to_file.out"}));
  // The working directory when none is named.
  const fs::path back = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before the results are
  // compared.
  fs::current_path(d / "sub.cif");
  std::ofstream("here.dat") << "x";
  seen.clear();
  EXPECT_TRUE(os::for_each_file("", [&seen](std::string_view n) { seen.emplace_back(n); }));
  fs::current_path(back);
  EXPECT_EQ(seen, std::vector<std::string>{"here.dat"});
  std::string why;
  EXPECT_FALSE(os::for_each_file((d / "none").string(), [](std::string_view) { ADD_FAILURE(); }, &why));
  EXPECT_NE(why.find("none"), std::string::npos) << why;
  // The length 3 is given because a string built from the literal alone would end at the NUL, as
  // "a".
  EXPECT_FALSE(os::for_each_file(std::string("a\0b", 3), [](std::string_view) { ADD_FAILURE(); }));
}

TEST(FileInfo, SizeTimeAndAttributes) {
  const fs::path d = scratch("file_info");
  const fs::path f = d / "data.dat";
  std::ofstream(f) << std::string(1500, 'x');
  os::File_Info a = os::file_info(f.string());
  ASSERT_TRUE(a.exists);
  EXPECT_EQ(a.size, 1500);
  // 1500 / 1024 is about 1.46, so a started kilobyte counts as a whole one; cutting off would give
  // 1.
  EXPECT_EQ(a.size_kb, 2);
  EXPECT_EQ(a.attributes, os::Attribute_Archive);
  // The time agrees with the system's, to the nanosecond.
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(a.nanosecond, st.st_mtim.tv_nsec);
  tm t {};
  localtime_r(&st.st_mtim.tv_sec, &t);
  EXPECT_EQ(a.year, t.tm_year + 1900);
  EXPECT_EQ(a.second, t.tm_sec);
  // A rewrite within the same second is later by its sub-second part.
  timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec, 100}};
  // UTIME_OMIT leaves the access time alone; the modification time keeps its second and gets 100
  // ns, then 900,000,000 ns, so the two readings differ in the sub-second part alone.
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  const os::File_Info early = os::file_info(f.string());
  times[1].tv_nsec = 900'000'000;
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  const os::File_Info late = os::file_info(f.string());
  EXPECT_EQ(early.second, late.second);
  // -1 means that the first argument is the older one, 0 that the times are equal.
  EXPECT_EQ(os::compare_modification(early, late), -1);
  EXPECT_EQ(os::compare_modification(late, late), 0);
  // Read-only on and off; directories and hidden names.
  ASSERT_TRUE(os::set_file_attributes(f.string(), os::Attribute_Read_Only));
  EXPECT_EQ(os::file_info(f.string()).attributes, os::Attribute_Archive | os::Attribute_Read_Only);
  // Clearing all attributes takes away read-only, yet the archive bit is still reported for a
  // plain file.
  ASSERT_TRUE(os::set_file_attributes(f.string(), 0));
  EXPECT_EQ(os::file_info(f.string()).attributes, os::Attribute_Archive);
  std::ofstream(d / ".rc") << "";
  EXPECT_EQ(os::file_info((d / ".rc").string()).attributes, os::Attribute_Archive | os::Attribute_Hidden);
  // Masked, so that other bits a folder may carry do not matter.
  EXPECT_EQ(os::file_info(d.string()).attributes & os::Attribute_Directory, os::Attribute_Directory);
  const os::File_Info none = os::file_info((d / "missing").string());
  EXPECT_FALSE(none.exists);
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(none.size, -1);
  EXPECT_FALSE(os::set_file_attributes((d / "missing").string(), 0));
}
