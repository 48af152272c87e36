#include "platform/runtime/units.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/file_replace.h"
#include "platform/runtime/tests/scratch_files.h"

using namespace qv;

using namespace runtime;
using runtime_test::out_path;
using runtime_test::slurp;

namespace {

void spill(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::vector<std::string> read_all(int unit) {
  std::vector<std::string> recs;
  std::string r;
  while (Read_Record(unit, r) == Io_Ok) recs.push_back(r);
  return recs;
}

Open_Options opts(File_Status st, File_Action act = File_Action::Read_Write,
                  File_Form form = File_Form::Formatted, File_Access acc = File_Access::Sequential,
                  File_Position pos = File_Position::Rewind) {
  Open_Options o;
  o.status = st;
  o.action = act;
  o.form = form;
  o.access = acc;
  o.position = pos;
  return o;
}

class Units : public testing::Test {
 protected:
  void TearDown() override {
    Reset_All_Units();
    Fail_Writes_Of("");
    Clear_Write_Failures();
    Clear_Read_Refusals();
  }
};

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

unsigned mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

}  // namespace

TEST_F(Units, StandardUnitsArePreconnectedAndTakeMemory) {
  for (int u : {0, 5, 6}) EXPECT_TRUE(Unit_Is_Open(u)) << u;
  EXPECT_FALSE(Unit_Is_Open(7));
  EXPECT_EQ(Write_Record(5, "x"), Io_Action_Denied);
  std::string r;
  EXPECT_EQ(Read_Record(6, r), Io_Action_Denied);
  EXPECT_EQ(Rewind_Unit(5), Io_Backspace_Failed);

  ASSERT_EQ(Connect_Unit_To_Memory(5, "a\r\nb\n\nlast"), Io_Ok);
  EXPECT_EQ(read_all(5), (std::vector<std::string>{"a", "b", "", "last"}));
  EXPECT_EQ(Read_Record(5, r), Io_End_Of_File);
  EXPECT_EQ(r, "");
  ASSERT_EQ(Backspace_Unit(5), Io_Ok);  // back before the end of the file ...
  ASSERT_EQ(Backspace_Unit(5), Io_Ok);  // ... then before "last"
  ASSERT_EQ(Read_Record(5, r), Io_Ok);
  EXPECT_EQ(r, "last");
  ASSERT_EQ(Rewind_Unit(5), Io_Ok);
  ASSERT_EQ(Read_Record(5, r), Io_Ok);
  EXPECT_EQ(r, "a");

  for (int u : {0, 6, 44}) {
    ASSERT_EQ(Connect_Unit_To_Memory(u), Io_Ok) << u;
    EXPECT_EQ(Write_Record(u, "x"), Io_Ok);
    EXPECT_EQ(Write_Record(u, ""), Io_Ok);
    EXPECT_EQ(Write_Bytes(u, "yz", 2), Io_Ok);
    EXPECT_EQ(Memory_Unit_Output(u), "x\n\nyz") << u;
  }
  Close_All_Units();  // memory units stay for the test to read
  EXPECT_EQ(Memory_Unit_Output(44), "x\n\nyz");
  EXPECT_EQ(Close_Unit(6), Io_Ok);
  EXPECT_TRUE(Unit_Is_Open(6));  // standard output again
  EXPECT_EQ(Memory_Unit_Output(6), "");
  EXPECT_EQ(Close_Unit(44), Io_Ok);
  EXPECT_FALSE(Unit_Is_Open(44));
}

TEST_F(Units, OpenStatusActionAndPosition) {
  const struct {
    const char* what;
    bool exists;  // the file holds "old\n" before the open
    Open_Options o;
    int want;
    const char* content_after;  // after writing "new" when the open succeeded and allows it
  } cases[] = {
      {"old, missing", false, opts(File_Status::Old), Io_File_Not_Found, nullptr},
      {"old, there", true, opts(File_Status::Old), Io_Ok, "new\n"},
      {"new, there", true, opts(File_Status::New), Io_File_Exists, "old\n"},
      {"new, missing", false, opts(File_Status::New), Io_Ok, "new\n"},
      {"replace, there", true, opts(File_Status::Replace), Io_Ok, "new\n"},
      {"replace, read only", true, opts(File_Status::Replace, File_Action::Read), Io_Ok, ""},
      {"unknown, missing", false, opts(File_Status::Unknown), Io_Ok, "new\n"},
      {"unknown, append", true,
       opts(File_Status::Unknown, File_Action::Write, File_Form::Formatted, File_Access::Sequential,
            File_Position::Append),
       Io_Ok, "old\nnew\n"},
      {"old, read only", true, opts(File_Status::Old, File_Action::Read), Io_Ok, "old\n"},
  };
  for (const auto& c : cases) {
    const std::string p = out_path("f");
    ::unlink(p.c_str());
    if (c.exists) spill(p, "old\n");
    EXPECT_EQ(Open_Unit(12, p, c.o), c.want) << c.what;
    if (c.want == Io_Ok) {
      const int w = Write_Record(12, "new");
      EXPECT_EQ(w, c.o.action == File_Action::Read ? Io_Action_Denied : Io_Ok) << c.what;
      EXPECT_EQ(Close_Unit(12), Io_Ok) << c.what;
    }
    EXPECT_FALSE(Unit_Is_Open(12)) << c.what;
    if (c.content_after) {
      EXPECT_EQ(slurp(p), c.content_after) << c.what;
    }
  }

  // A write-only unit cannot be read; a directory or an empty name cannot be
  // opened; trailing blanks of a name do not count.
  const std::string p = out_path("g");
  ASSERT_EQ(Open_Unit(13, p + "   ", opts(File_Status::Replace, File_Action::Write)), Io_Ok);
  EXPECT_EQ(Unit_File_Name(13), p);
  std::string r;
  EXPECT_EQ(Read_Record(13, r), Io_Action_Denied);
  EXPECT_EQ(Open_Unit(14, QV_TEST_OUTPUT_DIR, opts(File_Status::Old, File_Action::Read)), Io_Open_Failed);
  EXPECT_EQ(Open_Unit(14, "   ", opts(File_Status::Unknown)), Io_Open_Failed);
  EXPECT_EQ(Open_Unit(14, std::string_view("a\0b", 3), opts(File_Status::Unknown)), Io_Open_Failed);
  EXPECT_FALSE(Unit_Is_Open(14));

  // Closing keeps the file or deletes it.
  ASSERT_EQ(Write_Record(13, "kept"), Io_Ok);
  ASSERT_EQ(Close_Unit(13), Io_Ok);
  EXPECT_EQ(slurp(p), "kept\n");
  ASSERT_EQ(Open_Unit(13, p, opts(File_Status::Old)), Io_Ok);
  ASSERT_EQ(Close_Unit(13, true), Io_Ok);
  EXPECT_FALSE(File_Exists(p));
  EXPECT_TRUE(File_Exists(QV_TEST_OUTPUT_DIR));
}

TEST_F(Units, InquiryComparesFilesNotTexts) {
  const std::string p = out_path("a.dat");
  const std::string dir = QV_TEST_OUTPUT_DIR;
  const std::string link = out_path("link.dat");
  spill(p, "1\n");
  ::unlink(link.c_str());
  ASSERT_EQ(::symlink(p.c_str(), link.c_str()), 0);

  ASSERT_EQ(Open_Unit(20, p, opts(File_Status::Old)), Io_Ok);
  EXPECT_EQ(Unit_File_Name(20), p);
  const std::string dotted = dir + "/./" + p.substr(dir.size() + 1);
  for (const std::string& name : {p, dotted, link, p + "  "}) {
    EXPECT_EQ(Unit_Of_File(name), 20) << name;
    EXPECT_EQ(Open_Unit(21, name, opts(File_Status::Old)), Io_Already_Connected) << name;
  }
  EXPECT_FALSE(Unit_Is_Open(21));
  EXPECT_EQ(Unit_Of_File(out_path("missing")), -1);

  // A failed open leaves the unit on its old file; a good one replaces it.
  EXPECT_EQ(Open_Unit(20, out_path("missing"), opts(File_Status::Old)), Io_File_Not_Found);
  EXPECT_EQ(Unit_File_Name(20), p);
  const std::string q = out_path("b.dat");
  ASSERT_EQ(Open_Unit(20, q, opts(File_Status::Replace)), Io_Ok);
  EXPECT_EQ(Unit_Of_File(p), -1);
  EXPECT_EQ(Unit_Of_File(q), 20);
  // Re-opening the same file on the same unit is allowed.
  ASSERT_EQ(Write_Record(20, "x"), Io_Ok);
  ASSERT_EQ(Open_Unit(20, q, opts(File_Status::Old)), Io_Ok);
  EXPECT_EQ(read_all(20), std::vector<std::string>{"x"});
  ASSERT_EQ(Close_Unit(20), Io_Ok);
  EXPECT_EQ(Unit_Of_File(q), -1);
}

TEST_F(Units, RecordsOfAnyLengthAndLineEnds) {
  const std::string p = out_path("lines.txt");
  const std::string longest(256000, 'x');
  spill(p, longest + "\r\nshort\n\n\r\nno terminator");
  ASSERT_EQ(Open_Unit(15, p, opts(File_Status::Old, File_Action::Read)), Io_Ok);
  const auto recs = read_all(15);
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(recs[0], longest);
  EXPECT_EQ(recs[1], "short");
  EXPECT_EQ(recs[2], "");
  EXPECT_EQ(recs[3], "");
  EXPECT_EQ(recs[4], "no terminator");
  std::string r = "stale";
  EXPECT_EQ(Read_Record(15, r), Io_End_Of_File);
  EXPECT_EQ(Read_Record(15, r), Io_End_Of_File);
  EXPECT_EQ(r, "");
  ASSERT_EQ(Close_Unit(15), Io_Ok);

  // Other programs' marks outside the text: a byte order mark before the
  // first record (read again after a rewind), a DOS end of file after the
  // last, and what follows it not read. A mark inside a record is text.
  const std::string marked = out_path("marked.txt");
  spill(marked, "\xEF\xBB\xBF" "3.000 187\r\n3.016 183 \xEF\xBB\xBF\r\n\x1a\r\njunk\n");
  ASSERT_EQ(Open_Unit(15, marked, opts(File_Status::Old, File_Action::Read)), Io_Ok);
  EXPECT_EQ(read_all(15), (std::vector<std::string>{"3.000 187", "3.016 183 \xEF\xBB\xBF"}));
  ASSERT_EQ(Rewind_Unit(15), Io_Ok);
  ASSERT_EQ(Read_Record(15, r), Io_Ok);
  EXPECT_EQ(r, "3.000 187");
  ASSERT_EQ(Close_Unit(15), Io_Ok);
  spill(marked, "a\nb\x1a");  // the mark inside the last line, without its terminator
  ASSERT_EQ(Open_Unit(15, marked, opts(File_Status::Old, File_Action::Read)), Io_Ok);
  EXPECT_EQ(read_all(15), (std::vector<std::string>{"a", "b\x1a"}));
  ASSERT_EQ(Close_Unit(15), Io_Ok);

  // Written records come back whole, and Flush_Unit puts them in the file
  // before the unit is closed.
  const std::string q = out_path("written.txt");
  ASSERT_EQ(Open_Unit(16, q, opts(File_Status::Replace)), Io_Ok);
  const std::string big(300001, 'y');
  for (int k = 0; k < 3; ++k) ASSERT_EQ(Write_Record(16, k == 1 ? std::string_view(big) : "r"), Io_Ok);
  ASSERT_EQ(Flush_Unit(16), Io_Ok);
  EXPECT_EQ(slurp(q), "r\n" + big + "\nr\n");
  ASSERT_EQ(Rewind_Unit(16), Io_Ok);
  EXPECT_EQ(read_all(16), (std::vector<std::string>{"r", big, "r"}));
}

// A line longer than the unit's limit is refused by its number and passed
// over without being held; a NUL byte, or a first megabyte without a line
// end, makes the unit no text: refused, then the end of the file. Files,
// memory units, bytes held whole (Check_Text_Bytes) and files read through
// (Check_Text_File) follow one rule.
TEST_F(Units, RecordLimitsAndFilesThatAreNoText) {
  const std::string at_limit(Text_Line_Limit, 'a'), over(Text_Line_Limit + 1, 'b');
  const std::string no_end(Text_Check_Bytes + 10, 'c');
  const struct {
    const char* what;
    std::string bytes;
    std::size_t limit;  // 0: the unit's default
    std::vector<int> statuses;  // of the reads up to the first end of file
    std::string refusal;        // after the name
  } cases[] = {
      {"the default limit", "one\n" + at_limit + "\r\n" + over + "\nafter\n", 0,
       {Io_Ok, Io_Ok, Io_Record_Too_Long, Io_Ok}, ": line 3 is longer than 1048576 characters"},
      {"a format's limit", "x\n" + std::string(80, 'd') + "\r\r\n" + std::string(81, 'e') + "\nlast", 80,
       {Io_Ok, Io_Ok, Io_Record_Too_Long, Io_Ok}, ": line 3 is longer than 80 characters"},
      {"a last line too long", "x\n" + std::string(81, 'e'), 80, {Io_Ok, Io_Record_Too_Long}, ": line 2 is longer than 80 characters"},
      {"a NUL byte", std::string("text\nbin\0ary\nmore\n", 19), 0, {Io_Ok, Io_Not_Text},
       " is not a text file: line 2 holds a NUL byte"},
      {"no line end in the first megabyte", no_end + "\nx\n", 0, {Io_Not_Text},
       " is not a text file: no line end in its first 1048576 bytes"},
      {"no line end, a smaller limit", no_end, 80, {Io_Not_Text},
       " is not a text file: no line end in its first 1048576 bytes"},
      {"text", "a\n\tb\f\r\n", 0, {Io_Ok, Io_Ok}, ""},
  };
  const std::string p = out_path("limits.txt");
  for (const auto& c : cases) {
    spill(p, c.bytes);
    for (const bool memory : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (memory ? " (memory unit)" : " (file)"));
      const std::string name = memory ? "(memory unit)" : p;
      ASSERT_EQ(memory ? Connect_Unit_To_Memory(20, c.bytes) : Open_Unit(20, p, opts(File_Status::Old, File_Action::Read)),
                Io_Ok);
      if (c.limit != 0) {
        ASSERT_EQ(Set_Record_Limit(20, c.limit), Io_Ok);
      }
      std::vector<int> got;
      std::string r;
      for (int s; (s = Read_Record(20, r)) != Io_End_Of_File && got.size() < 10;) {
        got.push_back(s);
        if (s != Io_Ok) {
          EXPECT_EQ(r, "");
          EXPECT_LE(r.capacity(), 64u) << "a refused record is not held";
        }
      }
      EXPECT_EQ(got, c.statuses);
      EXPECT_EQ(Read_Record(20, r), Io_End_Of_File);
      EXPECT_EQ(Read_Refusal_Text(20), c.refusal.empty() ? "" : name + c.refusal);
      ASSERT_EQ(Close_Unit(20), Io_Ok);
    }
    EXPECT_EQ(Check_Text_Bytes(p, c.bytes, c.limit == 0 ? Text_Line_Limit : c.limit),
              c.refusal.empty() ? "" : p + c.refusal)
        << c.what;
    EXPECT_EQ(Check_Text_File(p, c.limit == 0 ? Text_Line_Limit : c.limit), c.refusal.empty() ? "" : p + c.refusal)
        << c.what << " (the file read through)";
  }
  // A file that is not there, or not a regular file, is left to its reader.
  EXPECT_EQ(Check_Text_File(out_path("absent.txt")), "");
  EXPECT_EQ(Check_Text_File("/dev/null"), "");
  // Each refusal once in the process's list, in the order met.
  const std::vector<std::string> all = Read_Refusals();
  EXPECT_EQ(all.size(), 10u);  // the second file without a line end says the same as the first
  EXPECT_EQ(all.front(), p + ": line 3 is longer than 1048576 characters");
  EXPECT_EQ(all[1], "(memory unit): line 3 is longer than 1048576 characters");
  Clear_Read_Refusals();
  EXPECT_TRUE(Read_Refusals().empty());
  // A limit of 0 or beyond the text limit is the text limit; a rewind counts
  // the lines again.
  spill(p, "1\n" + over + "\n");
  ASSERT_EQ(Open_Unit(20, p, opts(File_Status::Old, File_Action::Read)), Io_Ok);
  ASSERT_EQ(Set_Record_Limit(20, 4 * Text_Line_Limit), Io_Ok);
  std::string r;
  EXPECT_EQ(Read_Record(20, r), Io_Ok);
  EXPECT_EQ(Read_Record(20, r), Io_Record_Too_Long);
  ASSERT_EQ(Rewind_Unit(20), Io_Ok);
  ASSERT_EQ(Set_Record_Limit(20, 1), Io_Ok);
  EXPECT_EQ(Read_Record(20, r), Io_Ok);
  EXPECT_EQ(Read_Record(20, r), Io_Record_Too_Long);
  EXPECT_EQ(Read_Refusal_Text(20), p + ": line 2 is longer than 1 characters");
  EXPECT_EQ(Set_Record_Limit(21, 10), Io_Not_Connected);
}

TEST_F(Units, BackspaceRewindAndTheLastRecordRule) {
  const std::string p = out_path("seq.txt");
  ASSERT_EQ(Open_Unit(17, p, opts(File_Status::Replace)), Io_Ok);
  for (const char* s : {"r1", "", "r3"}) ASSERT_EQ(Write_Record(17, s), Io_Ok);
  std::string r;
  ASSERT_EQ(Backspace_Unit(17), Io_Ok);  // straight after writing
  ASSERT_EQ(Read_Record(17, r), Io_Ok);
  EXPECT_EQ(r, "r3");

  ASSERT_EQ(Rewind_Unit(17), Io_Ok);
  ASSERT_EQ(Backspace_Unit(17), Io_Ok);  // at the start: nothing happens
  ASSERT_EQ(Read_Record(17, r), Io_Ok);
  EXPECT_EQ(r, "r1");
  ASSERT_EQ(Read_Record(17, r), Io_Ok);
  EXPECT_EQ(r, "");
  ASSERT_EQ(Backspace_Unit(17), Io_Ok);  // over the empty record
  ASSERT_EQ(Read_Record(17, r), Io_Ok);
  EXPECT_EQ(r, "");
  ASSERT_EQ(Backspace_Unit(17), Io_Ok);
  ASSERT_EQ(Backspace_Unit(17), Io_Ok);
  ASSERT_EQ(Read_Record(17, r), Io_Ok);
  EXPECT_EQ(r, "r1");

  // Read to the end, back up once, write: the record goes after the last one.
  while (Read_Record(17, r) == Io_Ok) {
  }
  ASSERT_EQ(Backspace_Unit(17), Io_Ok);
  ASSERT_EQ(Write_Record(17, "r4"), Io_Ok);
  ASSERT_EQ(Flush_Unit(17), Io_Ok);
  EXPECT_EQ(slurp(p), "r1\n\nr3\nr4\n");

  // A write after some reads makes its record the last one.
  ASSERT_EQ(Rewind_Unit(17), Io_Ok);
  ASSERT_EQ(Read_Record(17, r), Io_Ok);
  ASSERT_EQ(Write_Record(17, "new"), Io_Ok);
  ASSERT_EQ(Close_Unit(17), Io_Ok);
  EXPECT_EQ(slurp(p), "r1\nnew\n");

  // Backspace over CRLF records and a last record without its terminator.
  spill(p, "a\r\nbb\r\ncc");
  ASSERT_EQ(Open_Unit(17, p, opts(File_Status::Old)), Io_Ok);
  EXPECT_EQ(read_all(17), (std::vector<std::string>{"a", "bb", "cc"}));
  for (const char* want : {"cc", "bb", "a"}) {
    ASSERT_EQ(Backspace_Unit(17), Io_Ok);
    ASSERT_EQ(Backspace_Unit(17), Io_Ok);  // once for the read below, once to step back
    ASSERT_EQ(Read_Record(17, r), Io_Ok);
    EXPECT_EQ(r, want);
  }
}

TEST_F(Units, UnformattedSequentialMatchesGfortran) {
  const std::string ref = slurp(std::string(QV_TEST_DATA_DIR) + "/unformatted_sequential.bin");
  ASSERT_EQ(ref.size(), 95u);

  // The same four records written here give gfortran's bytes.
  std::string rec1, rec3, rec4;
  Put_Int32_LE(rec1, 42);
  Put_Float32_LE(rec1, 1.5f);
  Put_Float64_LE(rec1, -2.25);
  for (int i = 1; i <= 10; ++i) Put_Int32_LE(rec3, i * i);
  rec4 = "abc";
  Put_Int32_LE(rec4, -7);
  const Open_Options o = opts(File_Status::Replace, File_Action::Read_Write, File_Form::Unformatted);
  const std::string p = out_path("seq.bin");
  ASSERT_EQ(Open_Unit(18, p, o), Io_Ok);
  ASSERT_EQ(Write_Bytes(18, rec1.data(), rec1.size()), Io_Ok);
  ASSERT_EQ(Write_Bytes(18, nullptr, 0), Io_Ok);
  ASSERT_EQ(Write_Bytes(18, rec3.data(), rec3.size()), Io_Ok);
  ASSERT_EQ(Write_Bytes(18, rec4.data(), rec4.size()), Io_Ok);
  ASSERT_EQ(Close_Unit(18), Io_Ok);
  EXPECT_EQ(slurp(p), ref);

  // gfortran's file read back: whole records, a record read in part, a record
  // shorter than the read, backspace, and the end of the file.
  ASSERT_EQ(Open_Unit(19, std::string(QV_TEST_DATA_DIR) + "/unformatted_sequential.bin",
                      opts(File_Status::Old, File_Action::Read, File_Form::Unformatted)),
            Io_Ok);
  unsigned char b[40];
  ASSERT_EQ(Read_Bytes(19, b, 16), Io_Ok);
  EXPECT_EQ(Get_Int32_LE(b), 42);
  EXPECT_EQ(Get_Float32_LE(b + 4), 1.5f);
  EXPECT_EQ(Get_Float64_LE(b + 8), -2.25);
  ASSERT_EQ(Read_Bytes(19, b, 0), Io_Ok);  // the empty record
  ASSERT_EQ(Read_Bytes(19, b, 8), Io_Ok);  // two of ten integers; the rest is skipped
  EXPECT_EQ(Get_Int32_LE(b + 4), 4);
  std::memset(b, 0x55, sizeof b);
  EXPECT_EQ(Read_Bytes(19, b, 8), Io_Short_Record);  // "abc" and -7 are 7 bytes
  EXPECT_EQ(b[0], 0x55);
  EXPECT_EQ(Read_Bytes(19, b, 4), Io_End_Of_File);
  ASSERT_EQ(Backspace_Unit(19), Io_Ok);  // before the end of the file
  ASSERT_EQ(Backspace_Unit(19), Io_Ok);  // before record 4
  ASSERT_EQ(Backspace_Unit(19), Io_Ok);  // before record 3
  ASSERT_EQ(Read_Bytes(19, b, 40), Io_Ok);
  EXPECT_EQ(Get_Int32_LE(b + 36), 100);
  ASSERT_EQ(Read_Bytes(19, b, 7), Io_Ok);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 3), "abc");
  EXPECT_EQ(Get_Int32_LE(b + 3), -7);
  ASSERT_EQ(Close_Unit(19), Io_Ok);

  // Damaged files: cut inside a record, a text file read as binary.
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {{"cut in record 3", ref.substr(0, 60)},
                 {"cut in a marker", ref.substr(0, 22)},
                 {"text", "1.0 2.0 3.0\n4.0 5.0 6.0\n"}};
  for (const auto& d : damaged) {
    const std::string q = out_path("damaged.bin");
    spill(q, d.bytes);
    ASSERT_EQ(Open_Unit(19, q, opts(File_Status::Old, File_Action::Read, File_Form::Unformatted)), Io_Ok);
    int s = Io_Ok;
    for (int k = 0; k < 5 && s == Io_Ok; ++k) s = Read_Bytes(19, b, 0);
    EXPECT_EQ(s, Io_Bad_Record_Marker) << d.what;
    ASSERT_EQ(Close_Unit(19), Io_Ok);
  }
}

TEST_F(Units, StreamBytesMatchGfortran) {
  const std::string ref = slurp(std::string(QV_TEST_DATA_DIR) + "/unformatted_stream.bin");
  std::string bytes;
  Put_Int32_LE(bytes, -2);
  Put_Float32_LE(bytes, 3.14159f);
  Put_Float64_LE(bytes, 1.0e300);
  bytes += "xyz";
  Put_Int32_LE(bytes, 1);  // gfortran's .true.
  Put_Int32_LE(bytes, 0);
  EXPECT_EQ(bytes, ref);

  const std::string p = out_path("stream.bin");
  const Open_Options o = opts(File_Status::Replace, File_Action::Read_Write, File_Form::Unformatted,
                              File_Access::Stream);
  ASSERT_EQ(Open_Unit(22, p, o), Io_Ok);
  ASSERT_EQ(Write_Bytes(22, bytes.data(), 10), Io_Ok);  // split anywhere: no framing
  ASSERT_EQ(Write_Bytes(22, bytes.data() + 10, bytes.size() - 10), Io_Ok);
  ASSERT_EQ(Close_Unit(22), Io_Ok);
  EXPECT_EQ(slurp(p), ref);

  ASSERT_EQ(Open_Unit(22, p, opts(File_Status::Old, File_Action::Read, File_Form::Unformatted,
                                  File_Access::Stream)),
            Io_Ok);
  unsigned char b[16];
  ASSERT_EQ(Read_Bytes(22, b, 16), Io_Ok);
  EXPECT_EQ(Get_Int32_LE(b), -2);
  EXPECT_EQ(Get_Float32_LE(b + 4), 3.14159f);
  EXPECT_EQ(Get_Float64_LE(b + 8), 1.0e300);
  std::memset(b, 0x55, sizeof b);
  EXPECT_EQ(Read_Bytes(22, b, 12), Io_End_Of_File);  // 11 bytes are left
  EXPECT_EQ(b[0], 0x55);
  ASSERT_EQ(Read_Bytes(22, b, 11), Io_Ok);  // the failed read moved nothing
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 3), "xyz");
  EXPECT_EQ(Backspace_Unit(22), Io_Wrong_Access);
  ASSERT_EQ(Rewind_Unit(22), Io_Ok);
  ASSERT_EQ(Read_Bytes(22, b, 4), Io_Ok);
  EXPECT_EQ(Get_Int32_LE(b), -2);
  ASSERT_EQ(Close_Unit(22), Io_Ok);

  // Stream writes overwrite in place and never cut the file.
  ASSERT_EQ(Open_Unit(22, p, o), Io_Ok);  // replace: empty again
  ASSERT_EQ(Write_Bytes(22, "abcdef", 6), Io_Ok);
  ASSERT_EQ(Rewind_Unit(22), Io_Ok);
  ASSERT_EQ(Write_Bytes(22, "XY", 2), Io_Ok);
  ASSERT_EQ(Close_Unit(22), Io_Ok);
  EXPECT_EQ(slurp(p), "XYcdef");

  // Bytes read again after a write on the same unit are the new ones, not
  // those the read buffer held before it.
  ASSERT_EQ(Open_Unit(22, p, opts(File_Status::Old, File_Action::Read_Write, File_Form::Unformatted,
                                  File_Access::Stream)),
            Io_Ok);
  char four[4];
  ASSERT_EQ(Read_Bytes(22, four, 4), Io_Ok);
  EXPECT_EQ(std::string(four, 4), "XYcd");
  ASSERT_EQ(Rewind_Unit(22), Io_Ok);
  ASSERT_EQ(Write_Bytes(22, "pq", 2), Io_Ok);
  ASSERT_EQ(Rewind_Unit(22), Io_Ok);
  ASSERT_EQ(Read_Bytes(22, four, 4), Io_Ok);
  EXPECT_EQ(std::string(four, 4), "pqcd");
  ASSERT_EQ(Read_Bytes(22, four, 2), Io_Ok);
  EXPECT_EQ(std::string(four, 2), "ef");
  EXPECT_EQ(Read_Bytes(22, four, 1), Io_End_Of_File);
  ASSERT_EQ(Close_Unit(22), Io_Ok);

  // A large block goes straight through.
  std::vector<float> map(100000);
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<float>(i) * 0.5f;
  ASSERT_EQ(Open_Unit(22, p, o), Io_Ok);
  ASSERT_EQ(Write_Bytes(22, map.data(), map.size() * 4), Io_Ok);
  ASSERT_EQ(Rewind_Unit(22), Io_Ok);
  std::vector<float> back(map.size());
  ASSERT_EQ(Read_Bytes(22, back.data(), back.size() * 4), Io_Ok);
  EXPECT_EQ(back, map);
}

TEST_F(Units, LittleEndianLayouts) {
  const struct {
    std::string bytes;
    std::string want;
  } cases[] = {
      {[] { std::string s; Put_Int32_LE(s, 1); return s; }(), std::string("\x01\0\0\0", 4)},
      {[] { std::string s; Put_Int32_LE(s, -2); return s; }(), "\xfe\xff\xff\xff"},
      {[] { std::string s; Put_Int32_LE(s, INT32_MIN); return s; }(), std::string("\0\0\0\x80", 4)},
      {[] { std::string s; Put_Float32_LE(s, 1.0f); return s; }(), std::string("\0\0\x80\x3f", 4)},
      {[] { std::string s; Put_Float32_LE(s, -0.0f); return s; }(), std::string("\0\0\0\x80", 4)},
      {[] { std::string s; Put_Float64_LE(s, 1.0); return s; }(), std::string("\0\0\0\0\0\0\xf0\x3f", 8)},
      {[] { std::string s; Put_Float64_LE(s, -2.5); return s; }(), std::string("\0\0\0\0\0\0\x04\xc0", 8)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes, c.want);
  const auto* u = reinterpret_cast<const unsigned char*>("\x78\x56\x34\x12");
  EXPECT_EQ(Get_Int32_LE(u), 0x12345678);
  const auto* f = reinterpret_cast<const unsigned char*>("\xdb\x0f\x49\x40");
  EXPECT_EQ(Get_Float32_LE(f), 3.14159274f);
}

TEST_F(Units, BadUnitsAndAccessGiveStatusCodes) {
  std::string r;
  char b[4] = {};
  for (int unit : {-1, Max_Unit + 1, INT32_MIN}) {
    EXPECT_EQ(Open_Unit(unit, out_path("x"), opts(File_Status::Scratch)), Io_Bad_Unit);
    EXPECT_EQ(Close_Unit(unit), Io_Bad_Unit);
    EXPECT_EQ(Read_Record(unit, r), Io_Bad_Unit);
    EXPECT_EQ(Write_Record(unit, "x"), Io_Bad_Unit);
    EXPECT_EQ(Read_Bytes(unit, b, 4), Io_Bad_Unit);
    EXPECT_EQ(Write_Bytes(unit, b, 4), Io_Bad_Unit);
    EXPECT_EQ(Rewind_Unit(unit), Io_Bad_Unit);
    EXPECT_EQ(Backspace_Unit(unit), Io_Bad_Unit);
    EXPECT_EQ(Flush_Unit(unit), Io_Bad_Unit);
    EXPECT_EQ(Connect_Unit_To_Memory(unit, "x"), Io_Bad_Unit);
    EXPECT_FALSE(Unit_Is_Open(unit));
    EXPECT_EQ(Unit_File_Name(unit), "");
  }
  const int free_unit = Max_Unit;
  EXPECT_EQ(Read_Record(free_unit, r), Io_Not_Connected);
  EXPECT_EQ(Write_Record(free_unit, "x"), Io_Not_Connected);
  EXPECT_EQ(Read_Bytes(free_unit, b, 4), Io_Not_Connected);
  EXPECT_EQ(Write_Bytes(free_unit, b, 4), Io_Not_Connected);
  EXPECT_EQ(Rewind_Unit(free_unit), Io_Not_Connected);
  EXPECT_EQ(Backspace_Unit(free_unit), Io_Not_Connected);
  EXPECT_EQ(Flush_Unit(free_unit), Io_Not_Connected);
  EXPECT_EQ(Close_Unit(free_unit), Io_Ok);

  // Records on binary units and bytes on text units are refused.
  ASSERT_EQ(Open_Unit(23, out_path("t"), opts(File_Status::Replace)), Io_Ok);
  EXPECT_EQ(Write_Bytes(23, b, 4), Io_Wrong_Access);
  EXPECT_EQ(Read_Bytes(23, b, 4), Io_Wrong_Access);
  ASSERT_EQ(Open_Unit(24, out_path("u"), opts(File_Status::Replace, File_Action::Read_Write,
                                               File_Form::Unformatted)),
            Io_Ok);
  EXPECT_EQ(Write_Record(24, "x"), Io_Wrong_Access);
  EXPECT_EQ(Read_Record(24, r), Io_Wrong_Access);

  // Every positive code fits an I4 field.
  for (int code : {Io_Bad_Unit, Io_Out_Of_Memory}) EXPECT_LE(code, 9999);
}

TEST_F(Units, ScratchFilesHaveNoName) {
  ASSERT_EQ(Open_Unit(25, "ignored", opts(File_Status::Scratch)), Io_Ok);
  EXPECT_EQ(Unit_File_Name(25), "");
  EXPECT_FALSE(File_Exists("ignored"));
  for (const char* s : {"one", "two"}) ASSERT_EQ(Write_Record(25, s), Io_Ok);
  ASSERT_EQ(Rewind_Unit(25), Io_Ok);
  EXPECT_EQ(read_all(25), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Close_Unit(25, false), Io_Ok);
  EXPECT_FALSE(Unit_Is_Open(25));
}

// A full disk, a device that takes nothing and a file cut part-way: the
// writes may be buffered, but the close and the list of incomplete files
// say what was lost; a file the caller deletes is no loss.
TEST_F(Units, FailedWritesAreRememberedUntilTheClose) {
  const std::string cut = out_path("cut.txt"), dropped = out_path("dropped.txt");
  Fail_Writes_Of(std::filesystem::path(cut).filename().string() + ":100," +
                 std::filesystem::path(dropped).filename().string());
  const struct {
    std::string path;
    bool delete_file;
    std::size_t bytes_left;  // npos: not looked at
  } cases[] = {{"/dev/full", false, std::string::npos}, {cut, false, 100}, {dropped, true, std::string::npos}};
  for (const auto& c : cases) {
    ASSERT_EQ(Open_Unit(40, c.path, opts(File_Status::Replace, File_Action::Write)), Io_Ok) << c.path;
    int worst = Io_Ok;
    for (int k = 0; k < 20000; ++k) worst = std::max(worst, Write_Record(40, "record " + std::to_string(k)));
    EXPECT_EQ(worst, Io_Write_Failed) << c.path;  // a buffer went out and failed
    EXPECT_EQ(Write_Record(40, "still taken"), Io_Ok) << c.path;
    EXPECT_EQ(Close_Unit(40, c.delete_file), Io_Write_Failed) << c.path;
    if (c.bytes_left != std::string::npos) {
      EXPECT_EQ(slurp(c.path).size(), c.bytes_left);
    }
  }
  EXPECT_EQ(Write_Failures(), (std::vector<std::string>{"/dev/full: No space left on device",
                                                        cut + ": No space left on device"}));
  EXPECT_FALSE(File_Exists(dropped));
  // The stop path's close of everything finds it too.
  Clear_Write_Failures();
  ASSERT_EQ(Open_Unit(41, cut, opts(File_Status::Replace, File_Action::Write)), Io_Ok);
  ASSERT_EQ(Write_Record(41, std::string(200, 'x')), Io_Ok);
  Close_All_Units();
  EXPECT_EQ(Write_Failures(), (std::vector<std::string>{cut + ": No space left on device"}));
}

// A replacement takes the file's place only complete, keeps its mode, writes
// through a symbolic link, never replaces a read-only file, and leaves no
// temporary file behind, nor one of a process that was killed.
TEST_F(Units, ReplaceOnCloseTakesThePlaceOnlyWhenComplete) {
  const std::string dir = out_path("job");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/real");
  const std::string file = dir + "/job.pcr", target = dir + "/real/job.pcr", link = dir + "/link.pcr";
  const auto reset = [&](unsigned mode) {
    for (const std::string& f : {file, target}) {
      ::chmod(f.c_str(), 0644);
      spill(f, "old\n");
      ::chmod(f.c_str(), mode);
    }
  };
  std::filesystem::create_symlink("real/job.pcr", link);
  // A temporary of a process that is gone, and one of a process that runs.
  spill(dir + "/job.pcr.999999999.Ab3xYz.tmp", "stale");
  spill(dir + "/job.pcr.1.Ab3xYz.tmp", "in use");
  const auto replace = [&](const std::string& name, bool complete, bool drop = false) {
    if (!complete) Fail_Writes_Of(std::filesystem::path(name).filename().string());
    const int s = Open_Replacing_Unit(42, name);
    Fail_Writes_Of("");
    if (s != Io_Ok) return s;
    EXPECT_EQ(Write_Record(42, "new"), Io_Ok);
    return Close_Unit(42, drop);
  };
  const struct {
    std::string name, changed;
    unsigned mode;
    bool complete, drop;
    int want;
  } cases[] = {
      {file, file, 0600, true, false, Io_Ok},
      {link, target, 0640, true, false, Io_Ok},             // the link stays, its file is rewritten
      {file, "", 0444, true, false, Io_Read_Only_File},     // kept, even for root
      {file, "", 0644, false, false, Io_Write_Failed},      // the disk filled: the old text stays
      {file, "", 0644, true, true, Io_Ok},                  // dropped by the caller
  };
  for (const auto& c : cases) {
    reset(c.mode);
    EXPECT_EQ(replace(c.name, c.complete, c.drop), c.want) << c.name << " " << c.mode;
    for (const std::string& f : {file, target})
      EXPECT_EQ(slurp(f), f == c.changed ? "new\n" : "old\n") << c.name << " " << c.mode << " " << f;
    EXPECT_EQ(mode_of(file), c.mode);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"job.pcr", "job.pcr.1.Ab3xYz.tmp", "link.pcr", "real"}));
  EXPECT_EQ(names_in(dir + "/real"), (std::vector<std::string>{"job.pcr"}));
  EXPECT_TRUE(Write_Failures().empty());

  // The file stays open for reading meanwhile: that unit reads the old text.
  reset(0644);
  ASSERT_EQ(Open_Unit(43, file, opts(File_Status::Old, File_Action::Read)), Io_Ok);
  ASSERT_EQ(Open_Replacing_Unit(42, file), Io_Ok);
  std::string r;
  EXPECT_EQ(Read_Record(42, r), Io_Action_Denied);
  ASSERT_EQ(Write_Record(42, "new"), Io_Ok);
  ASSERT_EQ(Close_Unit(42), Io_Ok);
  EXPECT_EQ(read_all(43), (std::vector<std::string>{"old"}));
  EXPECT_EQ(slurp(file), "new\n");
  // A replacement still open at a stop is not finished: the old file stays.
  ASSERT_EQ(Open_Replacing_Unit(42, file), Io_Ok);
  ASSERT_EQ(Write_Record(42, "half"), Io_Ok);
  Close_All_Units();
  EXPECT_EQ(slurp(file), "new\n");
  EXPECT_EQ(names_in(dir).size(), 4u);
  // A device is never replaced.
  EXPECT_EQ(Open_Replacing_Unit(42, "/dev/null"), Io_Open_Failed);
}

// A binary replacement puts the bytes as they are (no record frames, no line
// ends, NUL and line-end bytes kept) and, cut by a full disk, keeps the old
// file and no temporary.
TEST_F(Units, StreamReplacementWritesTheBytesAsTheyAre) {
  const std::string dir = out_path("stream_job");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/image.bin";
  const std::string bytes("ab\0\n\r\xff cd", 10);
  for (const bool full : {false, true}) {
    spill(file, "old\n");
    if (full) Fail_Writes_Of("image.bin:4");
    ASSERT_EQ(Open_Replacing_Stream_Unit(42, file), Io_Ok);
    Fail_Writes_Of("");
    EXPECT_EQ(Write_Bytes(42, bytes.data(), 6), Io_Ok);
    EXPECT_EQ(Write_Bytes(42, bytes.data() + 6, 4), Io_Ok);
    EXPECT_EQ(Close_Unit(42), full ? Io_Write_Failed : Io_Ok) << full;
    EXPECT_EQ(slurp(file), full ? std::string("old\n") : bytes) << full;
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"image.bin"})) << full;
  }
}

// An appended entry lands whole at the end of the file, made when missing;
// entries of many writers at once keep theirs (threads here, as two
// processes do: the file is opened for appending each time); a folder is no
// file to append to; a full disk that cuts the entry is reported and names
// the file.
TEST_F(Units, AppendedEntriesLandWholeAtTheEnd) {
  const std::string dir = out_path("appends");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/run.log";
  ASSERT_EQ(Append_To_File(file, ""), Io_Ok);
  EXPECT_EQ(slurp(file), "");
  ASSERT_EQ(Append_To_File(file, "first entry\n"), Io_Ok);

  constexpr int writers = 4, entries = 200;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w)
    threads.emplace_back([&, w] {
      const std::string entry = std::string(3000, static_cast<char>('a' + w)) + "\n";
      for (int k = 0; k < entries; ++k) EXPECT_EQ(Append_To_File(file, entry), Io_Ok);
    });
  for (std::thread& t : threads) t.join();
  std::istringstream all(slurp(file));
  std::string line;
  std::getline(all, line);
  EXPECT_EQ(line, "first entry");
  int counts[writers] = {};
  while (std::getline(all, line)) {
    ASSERT_EQ(line.size(), 3000u);
    ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "an entry cut into by another";
    ++counts[line[0] - 'a'];
  }
  for (int w = 0; w < writers; ++w) EXPECT_EQ(counts[w], entries) << w;

  EXPECT_EQ(Append_To_File(dir, "x\n"), Io_Open_Failed);
  const auto size = std::filesystem::file_size(file);
  Fail_Writes_Of("run.log:" + std::to_string(size + 5));
  EXPECT_EQ(Append_To_File(file, "a longer entry\n"), Io_Write_Failed);
  ASSERT_EQ(Write_Failures().size(), 1u);
  EXPECT_EQ(Write_Failures()[0], file + ": No space left on device");
}
