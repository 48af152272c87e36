#include "platform/os/file_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/os/tests/scratch_dir.h"

using namespace qv;

namespace fs = std::filesystem;

using os_test::scratch;
using os_test::spit;

namespace {

std::string bytes_of(const os::Mapped_File& m) {
  return m.data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(m.data), m.size);
}

}  // namespace

TEST(File_Map, GivesTheFilesBytesUnderEachAdvice) {
  const fs::path d = scratch("file_map_bytes");
  // Past a page, with NUL bytes and a length that is no multiple of a page.
  std::string bytes;
  for (int i = 0; i < 3 * 4096 + 17; ++i) bytes += static_cast<char>((i * 7919) & 0xff);
  const fs::path f = d / "a b;$(c)";
  spit(f, bytes);
  for (const os::Map_Advice advice : {os::Map_Advice::Normal, os::Map_Advice::Sequential, os::Map_Advice::Populate}) {
    os::Mapped_File m;
    std::string why;
    ASSERT_TRUE(os::map_file_read(f.string(), m, advice, &why)) << why;
    EXPECT_EQ(bytes_of(m), bytes);
    EXPECT_NE(m.mapping, nullptr);  // a regular file is mapped, not read
    os::unmap_file(m);
    EXPECT_EQ(m.data, nullptr);
    EXPECT_EQ(m.size, 0u);
    os::unmap_file(m);  // twice does nothing
  }
  // Filling a holder again releases what it held.
  os::Mapped_File m;
  ASSERT_TRUE(os::map_file_read(f.string(), m));
  spit(d / "short", "xyz");
  ASSERT_TRUE(os::map_file_read((d / "short").string(), m));
  EXPECT_EQ(bytes_of(m), "xyz");
  os::unmap_file(m);
}

TEST(File_Map, ReadsWhatCannotBeMapped) {
  const fs::path d = scratch("file_map_read");
  // An empty file: success, no bytes.
  spit(d / "empty", "");
  os::Mapped_File m;
  ASSERT_TRUE(os::map_file_read((d / "empty").string(), m));
  EXPECT_EQ(m.data, nullptr);
  EXPECT_EQ(m.size, 0u);

  // A pipe: read to its end, longer than the first piece of the read.
  const fs::path fifo = d / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sent(100000, 'q');
  std::thread writer([&] { spit(fifo, sent); });
  std::string why;
  const bool ok = os::map_file_read(fifo.string(), m, os::Map_Advice::Sequential, &why);
  writer.join();
  ASSERT_TRUE(ok) << why;
  EXPECT_EQ(m.mapping, nullptr);
  EXPECT_EQ(bytes_of(m), sent);
  os::unmap_file(m);

  // A system file whose size says 0 but which has bytes.
  ASSERT_TRUE(os::map_file_read("/proc/self/status", m));
  EXPECT_NE(bytes_of(m).find("Name:"), std::string::npos);
  os::unmap_file(m);
}

TEST(File_Map, FailuresLeaveTheHolderEmpty) {
  const fs::path d = scratch("file_map_fail");
  spit(d / "kept", "kept");
  const struct {
    std::string path, reason;
  } bad[] = {
      {(d / "missing").string(), "No such file or directory"},
      {d.string(), "Is a directory"},
      {"", "No such file or directory"},
      {std::string("a\0b", 3), "name holds a NUL byte"},
  };
  for (const auto& c : bad) {
    os::Mapped_File m;
    ASSERT_TRUE(os::map_file_read((d / "kept").string(), m));
    std::string why;
    EXPECT_FALSE(os::map_file_read(c.path, m, os::Map_Advice::Normal, &why)) << c.path;
    EXPECT_EQ(why, "cannot map '" + c.path + "': " + c.reason);
    EXPECT_EQ(m.data, nullptr);
    EXPECT_EQ(m.size, 0u);
    EXPECT_EQ(m.mapping, nullptr);
  }
}
