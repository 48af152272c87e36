/*
 * Exercises the entry point that reads a structure from a file, choosing a reader by mode,
 * together with the loader that turns a file into fixed-length lines. A line record can be passed
 * along: if it has lines it stands in for the file, and if its count is 0 it is filled from the
 * file for later calls. The tests cover this exchange, the cutting of long lines, refused files
 * and cells, and what stays in the caller's structure after a failure. Results are judged through
 * Structure_Files_Error_State, which a new read clears and which each thread has for itself.
 */
#include "library/structure_files/read_structure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/structure_files/file_lines.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "library/core/tests/kept_message.h"
#include "platform/runtime/units.h"

using namespace qv;
using structure_files::Structure_Files_Error_State;

namespace {

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

// Five lines in the keyword format; the line counts expected further down build on that number.
const std::string salt =
    "title rock salt\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na Na 0 0 0 0.5\natom Cl Cl 0.5 0.5 0.5 0.5\n";

struct Read {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
};

}  // namespace

TEST(ReadStructureFile, ModeChoosesTheReader) {
  structure_files::File_Lines_Type record;
  // The record is loaded once and serves all modes, so the file name passed in the loop is never
  // opened. Because the text is always in keyword format, a CIF, PCR or SHX reader reveals itself
  // by its own complaint.
  structure_files::Load_File_Lines(sf_test::write_file("salt.cfl", salt), record);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  const struct {
    std::optional<std::string> mode;
    const char* reader;  // the message the reader gives on a keyword file; nullptr: the keyword reader
  } cases[] = {
      {"CIF", " => No _cell_length_a"}, {"Cif", " => No _cell_length_a"}, {"cif", " => No _cell_length_a"},
      {"cifx", " => No _cell_length_a"}, {"PCR", " No Phase information"},  {"shx", "Read_SHX_Structure"},
      {"cfl", nullptr}, {"CFL", nullptr}, {"ins", nullptr}, {"res", nullptr}, {"xyz", nullptr},
      {"", nullptr},    {"   ", nullptr}, {std::nullopt, nullptr},
      {"ci", nullptr},  {"c", nullptr},   {"pc", nullptr}, {"sh", nullptr}, {" cif", nullptr},
  };
  for (const auto& c : cases) {
    const std::string name = c.mode ? "'" + *c.mode + "'" : "absent";
    Read r;
    std::optional<std::string_view> mode;
    // The view points into the case's own string, which outlives the call.
    if (c.mode) mode = *c.mode;
    structure_files::Read_Structure_File("unused.cfl", r.cell, r.group, r.atoms, mode, std::nullopt, nullptr,
                                         &record);
    if (c.reader) {
      EXPECT_TRUE(Structure_Files_Error_State.flag) << name;
      EXPECT_EQ(message().rfind(c.reader, 0), 0u) << name << ": " << message();
    } else {
      EXPECT_FALSE(Structure_Files_Error_State.flag) << name << ": " << message();
      EXPECT_EQ(r.group.Number, 225) << name;
      EXPECT_EQ(r.atoms.N_Atoms, 2) << name;
    }
  }
}

TEST(ReadStructureFile, LinesReachTheReadersCutTo132) {
  // Past column 132 stand Biso 0.7 and occupancy 0.9, which the reader never sees.
  std::string atom = "atom O1 O 0.1 0.2 0.3";
  // Padding to 132 puts the two numbers at column 133, just beyond what the reader gets.
  atom.resize(132, ' ');
  atom += "0.7 0.9";
  atom.resize(200, ' ');
  const std::string path = sf_test::write_file("long.cfl", "cell 4 4 4 90 90 90\nspgr P 1\n" + atom + "\n");
  structure_files::File_Lines_Type record;
  Read r;
  r.cell.Lengths = {1, 1, 1};
  structure_files::Read_Structure_File(path, r.cell, r.group, r.atoms, "cfl", std::nullopt, nullptr, &record);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(r.atoms.N_Atoms, 1);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Biso, 0.0f);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Occ, 1.0f);  // absent: multiplicity 1 over 1
  ASSERT_EQ(record.N_Lines, 3);
  ASSERT_EQ(record.Lines.size(), 3u);
  // The record filled by a read holds the cut text: 132 characters of the line, then 124 blanks up
  // to its length of 256.
  EXPECT_EQ(record.Lines[2].view(), atom.substr(0, 132) + std::string(124, ' '));
  EXPECT_FLOAT_EQ(r.cell.Lengths[0], 4.0f);

  // Load_File_Lines keeps 256 characters.
  structure_files::File_Lines_Type whole;
  structure_files::Load_File_Lines(path, whole);
  // Loaded directly, the same line keeps its 200 characters and gets 56 blanks.
  EXPECT_EQ(whole.Lines[2].view(), atom + std::string(56, ' '));
}

TEST(ReadStructureFile, RecordServesLaterCallsWithoutTheFile) {
  const std::string path = sf_test::write_file(
      "two.cfl", "phase_1\n" + salt + "phase_2\ncell 3 3 3 90 90 90\nspgr P 1\natom A1 O 0 0 0\n");
  structure_files::File_Lines_Type record;
  Read r1;
  structure_files::Read_Structure_File(path, r1.cell, r1.group, r1.atoms, "cfl", 1, nullptr, &record);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(r1.group.Number, 225);
  // The record takes the whole file although only phase 1 was asked for: 1 + 5 lines, then 1 + 3.
  // Without the rest the second call could not find phase 2.
  EXPECT_EQ(record.N_Lines, 10);
  // With the file gone, the next read can succeed only from the record.
  std::filesystem::remove(path);
  Read r2;
  structure_files::Read_Structure_File(path, r2.cell, r2.group, r2.atoms, "cfl", 2, nullptr, &record);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(r2.group.Number, 1);
  EXPECT_FLOAT_EQ(r2.cell.Lengths[0], 3.0f);

  // A record that claims more lines than it holds is read as far as it holds them.
  record.N_Lines = 500;
  Read r3;
  structure_files::Read_Structure_File(path, r3.cell, r3.group, r3.atoms, "cfl", 2, nullptr, &record);
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(r3.atoms.N_Atoms, 1);

  // A record of 0 lines is absent: the file is read and the record filled.
  const std::string again = sf_test::write_file("again.cfl", salt);
  structure_files::File_Lines_Type stale;
  // The count decides, not the vector: these four lines are ignored while N_Lines is 0. If they
  // were used, the cell would come out as 9 instead of 5.64.
  stale.Lines.assign(4, runtime::Fixed_Text<256>("cell 9 9 9 90 90 90"));
  Read r4;
  structure_files::Read_Structure_File(again, r4.cell, r4.group, r4.atoms, "cfl", std::nullopt, nullptr, &stale);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(r4.cell.Lengths[0], 5.64f);
  EXPECT_EQ(stale.N_Lines, 5);
  EXPECT_EQ(stale.Lines.size(), 5u);
}

TEST(ReadStructureFile, MissingEmptyAndUnreadableFiles) {
  const std::string missing = sf_test::out_path("missing.cfl");
  const std::string empty = sf_test::write_file("empty.cfl", "");
  const std::string folder = sf_test::out_path("folder.cfl");
  std::filesystem::create_directories(folder);
  for (const std::string& path : {missing, empty}) {
    structure_files::File_Lines_Type record;
    // The record starts with lines in it so that the test can see the failure empty it.
    record.N_Lines = 2;
    record.Lines.resize(2);
    // The message is cut at 150 characters, as every message is.
    const std::string want = lib_test::kept_message("The file " + path + " contains nothing");
    // Trailing blanks are not part of the file name, and the message shows the name without them.
    structure_files::Load_File_Lines(path + "   ", record);
    EXPECT_EQ(message(), want);
    EXPECT_EQ(record.N_Lines, 0);
    EXPECT_TRUE(record.Lines.empty());

    structure_files::File_Lines_Type stale;
    stale.Lines.resize(3);  // N_Lines 0: absent, and emptied by the failure
    Read r;
    r.cell.Lengths = {2, 3, 4};
    structure_files::Job_Description_Type job;
    job.Pattern_Count = 3;
    structure_files::Read_Structure_File(path, r.cell, r.group, r.atoms, "cfl", std::nullopt, &job, &stale);
    EXPECT_EQ(message(), want);
    EXPECT_TRUE(stale.Lines.empty());
    EXPECT_FLOAT_EQ(r.cell.Lengths[1], 3.0f);
    // The job description is reset even when nothing can be read, whereas the cell keeps the
    // caller's values.
    EXPECT_EQ(job.Pattern_Count, 0);
  }
  structure_files::File_Lines_Type record;
  structure_files::Load_File_Lines(folder, record);
  EXPECT_TRUE(Structure_Files_Error_State.flag);
  // The text begins with the name of the text module's routine, so its error is passed on in this
  // module's state.
  EXPECT_EQ(message(), lib_test::kept_message("Count_File_Lines: " + folder + ": cannot be opened"));
  EXPECT_TRUE(record.Lines.empty());
}

// The lines are those of the text module's reader (line ends with or without
// a carriage return, a last line without its end, blank lines, records across
// the reading buffer), each blank-padded or cut to 256 characters.
TEST(ReadStructureFile, FileLinesAreTheTextModulesRecords) {
  std::string big;
  // Line lengths grow with i % 300 up to 308 characters, so some lines fit in 256 and others are
  // cut. The whole text is about 477,000 bytes, below the limit at which a file is refused.
  for (int i = 0; i < 3000; ++i) big += "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 300), 'x') + "\n";
  const std::string cases[] = {
      "a\r\nb\r\n", "no end of line", "\n", "\n\n\n", "x\n\ny\n   \n", "a\rb\n\r", "tab\there\n",
      std::string(300, 'q') + "\nshort", "\r\n", big};
  int k = 0;
  for (const std::string& text : cases) {
    SCOPED_TRACE(k);
    const std::string path = sf_test::write_file("lines" + std::to_string(k++) + ".txt", text);
    text::Reset_Text_Error();
    int count = 0;
    // The count comes first because Read_File_Lines takes it as an argument.
    text::Count_File_Lines(path, count);
    std::vector<std::string> want;
    text::Read_File_Lines(path, count, want);
    ASSERT_FALSE(text::Text_Error_State.flag);
    structure_files::File_Lines_Type got;
    structure_files::Load_File_Lines(path, got);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
    ASSERT_EQ(got.N_Lines, count);
    ASSERT_EQ(got.Lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      // Cutting and then padding reproduces the fixed length, so the comparison also covers the
      // trailing blanks.
      std::string line = want[i].substr(0, 256);
      line.resize(256, ' ');
      ASSERT_EQ(got.Lines[i].view(), line) << "line " << i + 1;
    }
  }
}

// A file that is no text, or holds a line longer than any structure file
// has, is refused by its line before the rest of it is taken into memory,
// in the same words by the reader of fixed-length lines and by the CIF
// reader, which holds the lines whole.
TEST(ReadStructureFile, NoTextAndOverlongLinesAreRefusedByTheirLine) {
  const std::size_t limit = runtime::Text_Line_Limit;
  const struct {
    const char* name;
    std::string text;
    std::string said;  // after the file's name
  } cases[] = {
      {"nul", std::string("text\nnul\0byte\nmore\n", 19), " is not a text file: line 2 holds a NUL byte"},
      {"control", "text\nbell\x07here\nmore\n", "!binary"},
      {"long", "short\n" + std::string(limit + 1, 'x') + "\nmore\n", ": line 2 is longer than 1048576 characters"},
      {"no_end", std::string(runtime::Text_Check_Bytes + 1, '1'),
       " is not a text file: no line end in its first 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = sf_test::write_file(std::string(c.name) + ".cif", c.text);
    const std::string want = c.said == "!binary" ? "The file " + path + " is not a text file: line 2 holds binary data"
                                                 : path + c.said;
    structure_files::File_Lines_Type got;
    structure_files::Load_File_Lines(path, got);
    EXPECT_TRUE(Structure_Files_Error_State.flag);
    EXPECT_EQ(message(), lib_test::kept_message(want));
    EXPECT_TRUE(got.Lines.empty());
    Read r;
    // No record is passed, so the CIF reader has to open the file and meet the same obstacle on
    // its own.
    structure_files::Read_Structure_File(path, r.cell, r.group, r.atoms, "cif");
    EXPECT_TRUE(Structure_Files_Error_State.flag);
    EXPECT_EQ(message(), lib_test::kept_message(want));
    EXPECT_EQ(r.atoms.N_Atoms, 0);
  }
  // A line at the limit is read.
  const std::string at_limit = sf_test::write_file("at_limit.cif", "#" + std::string(limit - 1, 'x') + "\n" + salt);
  structure_files::File_Lines_Type got;
  structure_files::Load_File_Lines(at_limit, got);
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(got.N_Lines, 6);
}

TEST(ReadStructureFile, NoCellLeavesTheCellAndNextCallStartsClear) {
  const std::string path = sf_test::write_file("nocell.cfl", "spgr P 1\natom O1 O 0 0 0\n");
  Read r;
  r.cell.Lengths = {7, 8, 9};
  // 504 is 7 x 8 x 9, so the preset cell is consistent in itself and must come through the failed
  // read unchanged.
  r.cell.Volume = 504;
  structure_files::Read_Structure_File(path, r.cell, r.group, r.atoms);
  EXPECT_EQ(message(), " Bad Cell Parameters...");
  EXPECT_FLOAT_EQ(r.cell.Lengths[2], 9.0f);
  EXPECT_FLOAT_EQ(r.cell.Volume, 504.0f);
  EXPECT_EQ(r.atoms.N_Atoms, 0);
  const std::string good = sf_test::write_file("good.cfl", salt);
  // The same structure is used again right after the failure; both the flag and the message of the
  // first call must be gone.
  structure_files::Read_Structure_File(good, r.cell, r.group, r.atoms);
  EXPECT_FALSE(Structure_Files_Error_State.flag);
  EXPECT_TRUE(Structure_Files_Error_State.message.is_blank());
}

// Mended fault: Cell_Error_State was never read, so a cell no metric allows
// read as success with a zero metric. The reader names the file, the line
// and the field.
TEST(ReadStructureFile, ImpossibleCellsAreRefusedWithFileAndLine) {
  // Three cell angles need a sum below 360 degrees. The first two cases give 390 and 370, while
  // the flat cell at the end, 3 x 119 = 357, is still allowed.
  const struct {
    const char* cell;
    const char* why;
  } cases[] = {
      {"cell 5 5 5 130 130 130", "the angles allow no metric"},
      {"cell 5 5 5 100 100 170", "the angles allow no metric"},
      {"cell 5 -5 5 90 90 90", "a, b and c must be above 0"},
      {"cell 5 5 0 90 90 90", "a, b and c must be above 0"},
      {"cell 5 5 5 90 90 190", "an angle of 180 degrees or more"},
  };
  for (const auto& c : cases) {
    const std::string path = sf_test::write_file("badcell.cfl", std::string("title t\n") + c.cell + "\nspgr P 1\n");
    Read r;
    structure_files::Read_Structure_File(path, r.cell, r.group, r.atoms);
    EXPECT_TRUE(Structure_Files_Error_State.flag) << c.cell;
    const std::string want = "badcell.cfl: line 2: field cell: '" + std::string(c.cell) + "' makes no cell: " + c.why;
    // The message starts with the directory of the file, so the expected text is looked for
    // anywhere in it.
    EXPECT_NE(message().find(want), std::string::npos) << message();
    EXPECT_EQ(r.group.Number, 0) << c.cell;  // nothing after the cell is read
  }
  // Angles near the limit that still allow a metric read as before.
  const std::string path = sf_test::write_file("flatcell.cfl", "cell 5 5 5 119 119 119\nspgr P 1\n");
  Read r;
  structure_files::Read_Structure_File(path, r.cell, r.group, r.atoms);
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_GT(r.cell.Volume, 0.0f);
}

TEST(ReadStructureFile, ErrorStateIsPerThread) {
  const std::string bad = sf_test::write_file("bad.cfl", "spgr P 1\n");
  const std::string good = sf_test::write_file("good.cfl", salt);
  Read r;
  structure_files::Read_Structure_File(bad, r.cell, r.group, r.atoms);
  ASSERT_TRUE(Structure_Files_Error_State.flag);
  // Preset to true, so the check below passes only if the thread has really stored its own cleared
  // flag.
  bool other_flag = true;
  std::thread t([&] {
    Read q;
    structure_files::Read_Structure_File(good, q.cell, q.group, q.atoms);
    // Inside the lambda this name means the new thread's copy of the state, so the value must be
    // carried out through other_flag.
    other_flag = Structure_Files_Error_State.flag;
  });
  // The join must come before other_flag is read, since the thread writes to that variable.
  t.join();
  EXPECT_FALSE(other_flag);
  EXPECT_TRUE(Structure_Files_Error_State.flag);  // this thread's failure stays
}
