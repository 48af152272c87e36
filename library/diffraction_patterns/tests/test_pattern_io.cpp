/*
 * Checks what the three pattern writers have in common, plus the helpers for choosing a point
 * range, replacing excluded points and bounding the points of an input file. A table of wrappers
 * lets one test body run over the writers. The main rule is that an existing file changes only
 * when a write has finished: output goes to a temporary file that is then renamed over the target.
 * Refused, blocked and interrupted writes must therefore leave the old contents in place and no
 * temporary file behind.
 */
#include "library/diffraction_patterns/pattern_io.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "library/core/tests/kept_message.h"
#include "library/diffraction_patterns/counts_files.h"
#include "library/diffraction_patterns/free_format_files.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"
#include "library/diffraction_patterns/xydata_files.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

// The abscissa of a point equals its number counted from 1, so limits and expected point numbers
// can be compared directly.
Diffraction_Pattern_Type pattern(std::vector<float> y) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, static_cast<int>(y.size()));
  for (std::size_t i = 0; i < y.size(); ++i) p.x[i] = static_cast<float>(i + 1);
  p.y = y;
  p.step = 1.0f;
  p.xmin = 1.0f;
  p.xmax = static_cast<float>(y.size());
  return p;
}

using Writer = void (*)(const std::string&, Diffraction_Pattern_Type&, std::optional<lib::Vector_View<const bool>>);

// This and the next two wrappers give the writers one exact signature, as a plain function pointer
// needs.
void write_counts(const std::string& f, Diffraction_Pattern_Type& p, std::optional<lib::Vector_View<const bool>> m) {
  Write_Pattern_Counts(f, p, m);
}
void write_free(const std::string& f, Diffraction_Pattern_Type& p, std::optional<lib::Vector_View<const bool>> m) {
  Write_Pattern_FreeFormat(f, p, m);
}
void write_xy(const std::string& f, Diffraction_Pattern_Type& p, std::optional<lib::Vector_View<const bool>> m) {
  Write_Pattern_XYSigma(f, p, m);
}

// The name also becomes part of the scratch file names, which keeps the writers' files apart.
const struct {
  const char* name;
  Writer write;
} writers[] = {{"counts", write_counts}, {"free format", write_free}, {"XYDATA", write_xy}};

}  // namespace

TEST(PatternIO, PointRangeOfTheLimits) {
  const Diffraction_Pattern_Type p = pattern({1, 2, 3, 4, 5, 6});
  // Point numbers count from 1. Limits 2.5 and 5.0 select from the first x not below 2.5, point 3,
  // to the last x not above 5.0, point 5; both limits are inclusive.
  const struct {
    std::optional<float> lo, hi;
    int i1, i2;
  } cases[] = {
      {std::nullopt, std::nullopt, 1, 6}, {2.5f, 5.0f, 3, 5}, {3.0f, 3.0f, 3, 3},
      {9.0f, std::nullopt, 1, 6},  // no point at or above xmin: from point 1
      {std::nullopt, 0.5f, 1, 6},  // none at or below xmax: to the last point
      {4.5f, 2.5f, 5, 2},          // crossed limits give an empty range
  };
  for (const auto& c : cases) {
    int i1 = 0, i2 = 0;
    Select_Point_Range(p, c.lo, c.hi, i1, i2);
    EXPECT_EQ(i1, c.i1);
    EXPECT_EQ(i2, c.i2);
  }
}

TEST(PatternIO, ExcludedPointWithoutANeighbourKeepsItsIntensity) {
  Diffraction_Pattern_Type p = pattern({10, 20, 30, 40, 50, 60});
  // Points 2 and 3 flagged with point 1 flagged too: no unflagged point below them.
  bool left[6] = {true, true, true, false, false, false};
  // A replacement needs an unflagged point on both sides within the given range. The mask is a
  // plain array because std::vector<bool> packs its bits and has no bool elements to view.
  Replace_Excluded_Points(p, lib::Vector_View<const bool>(left, 6), 1, 6);
  EXPECT_EQ(p.y, (std::vector<float>{10, 20, 30, 40, 50, 60}));
  // Points 4 and 5 flagged in the range 2..5: point 6 lies past the range.
  bool right[6] = {false, false, false, true, true, false};
  Replace_Excluded_Points(p, lib::Vector_View<const bool>(right, 6), 2, 5);
  EXPECT_EQ(p.y, (std::vector<float>{10, 20, 30, 40, 50, 60}));
}

TEST(PatternIO, RefusedWritesKeepTheOldFile) {
  for (const auto& w : writers) {
    const std::string file = scratch(std::string("kept_") + w.name);
    write_file(file, "old contents\n");
    write_file(file + ".tmp", "a file of the user\n");
    Diffraction_Pattern_Type p = pattern({1, 2, 3, 4});
    bool mask[3] = {false, false, false};
    // The previous round ends with a failed open, so without this reset the flag could still be
    // set from then and the check below would prove nothing.
    Reset_Pattern_Error();
    w.write(file, p, lib::Vector_View<const bool>(mask, 3));
    EXPECT_TRUE(Pattern_Error_State.flag) << w.name;
    EXPECT_EQ(message(),
              lib_test::kept_message(" The excluded-points mask has 3 flags for the 4 points of the pattern: " + file))
        << w.name;
    EXPECT_EQ(file_text(file), "old contents\n") << w.name;

    Diffraction_Pattern_Type empty;
    // A pattern without points has nothing to write, which is refused before the old file is
    // touched.
    w.write(file, empty, std::nullopt);
    EXPECT_EQ(message(), lib_test::kept_message(" No point of the pattern lies in the range to write: " + file)) << w.name;
    EXPECT_EQ(file_text(file), "old contents\n") << w.name;

    // A finished write replaces the file and leaves the user's .tmp alone.
    w.write(file, p, std::nullopt);
    // The refusal above left the flag set and nothing here resets it, so this also requires the
    // writer to clear the error state itself.
    EXPECT_FALSE(Pattern_Error_State.flag) << w.name << message();
    EXPECT_NE(file_text(file), "old contents\n") << w.name;
    EXPECT_EQ(file_text(file + ".tmp"), "a file of the user\n") << w.name;
    // With .tmp taken by the user, a temporary file needs another name; this checks that none
    // remains under .tmp1.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp1")) << w.name;

    const std::string nowhere = scratch("no such folder/out.dat");
    w.write(nowhere, p, std::nullopt);
    EXPECT_EQ(message(), lib_test::kept_message(" Error opening the file: " + nowhere + " for writing!")) << w.name;
  }
}

// A folder in the file's place: the rename fails, the folder stays and no
// temporary file is left beside it.
TEST(PatternIO, AFolderInTheFilesPlaceStays) {
  namespace fs = std::filesystem;
  Diffraction_Pattern_Type p = pattern({1, 2, 3, 4});
  for (const auto& w : writers) {
    const fs::path dir = scratch(std::string("blocked_") + w.name);
    // Remains of an earlier run would upset the count of entries below.
    fs::remove_all(dir);
    fs::create_directories(dir / "out.dat" / "inside");
    const std::string file = (dir / "out.dat").string();
    w.write(file, p, std::nullopt);
    EXPECT_EQ(message(), lib_test::kept_message(" Error writing the file: " + file)) << w.name;
    EXPECT_TRUE(fs::is_directory(dir / "out.dat" / "inside")) << w.name;
    // Only out.dat may be left directly in the folder; a forgotten temporary file would make the
    // count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << w.name;
  }
}

TEST(PatternIO, PointBoundOfAFile) {
  // 10 bytes: at most 6 points, for a named file and a memory unit alike,
  // and the memory unit is left where the reader was.
  const std::string text = "a\nb\n1 2 3\n";
  const std::string file = scratch("bound.dat");
  write_file(file, text);
  open_for_reading(file);
  // A value and its separator take at least two bytes, so ten bytes hold about five values and 6
  // is still an upper bound.
  EXPECT_EQ(Max_Points_In_File(Unit, 0), 6);
  runtime::Close_Unit(Unit);
  feed(text);
  std::string line;
  runtime::Read_Record(Unit, line);
  EXPECT_EQ(Max_Points_In_File(Unit, 1), 6);
  runtime::Read_Record(Unit, line);
  // Measuring the text must not consume it: after one record was read, the next one is still "b".
  EXPECT_EQ(line, "b");
}

TEST(PatternIO, FailedWriteKeepsTheOldFile) {
  // The file-size limit makes the system refuse the write past 512 bytes.
  Diffraction_Pattern_Type p = pattern(std::vector<float>(400, 5.0f));
  // Four hundred points need at least a digit and a separator each, some 800 bytes, so the output
  // passes the limit of 512 whichever writer is used.
  p.sigma.assign(400, 1.0f);
  for (const auto& w : writers) {
    const std::string file = scratch(std::string("full_") + w.name);
    write_file(file, "old contents\n");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored the write fails with an error that the writer can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be restored
    // without privileges.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    w.write(file, p, std::nullopt);
    // The limit holds for the whole process, including any log the test program writes to a file,
    // so it is lifted before the checks.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(Pattern_Error_State.flag) << w.name;
    EXPECT_EQ(message(), lib_test::kept_message(" Error writing the file: " + file)) << w.name;
    EXPECT_EQ(file_text(file), "old contents\n") << w.name;
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp")) << w.name;
  }
}
