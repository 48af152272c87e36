// The background-file reader: which lines are points, the codeword of a
// point, lines cut at 150 characters, non-finite numbers and the refusal
// of a 278th point.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_refinement_dialogs/background_file.h"

namespace rd = qv::editor_refinement_dialogs;

// Two or three numbers make a point; one, four or five don't. Lines that are no points are skipped
// without failing the file, so ok holds in every case. 1E39 is rejected although it is written as
// a finite number, because it exceeds the range of a float.
TEST(BackgroundFile, PointLines) {
  const struct {
    const char* line;
    int points;
    float code;
  } cases[] = {
      {"10.0 200.0", 1, 0.0f},       {"   10.0 200.0 31.0", 1, 31.0f}, {"\t10.0 200.0", 1, 0.0f},
      {"! 10.0 200.0", 0, 0.0f},     {"", 0, 0.0f},                   {"   ", 0, 0.0f},
      {"10.0", 0, 0.0f},             {"1 2 3 4", 0, 0.0f},            {"1 2 3 4 5", 0, 0.0f},
      {"10.0 NaN", 0, 0.0f},         {"Inf 2.0", 0, 0.0f},            {"1E39 2.0", 0, 0.0f},
      {"10.0 x", 0, 0.0f},           {"10.0 200.0\r", 1, 0.0f},       {"1,5 2", 0, 0.0f},
  };
  for (const auto& k : cases) {
    const rd::Background_File f = rd::Parse_Background_File(k.line, "a.bgr");
    ASSERT_TRUE(f.ok) << k.line;
    ASSERT_EQ(static_cast<int>(f.points.size()), k.points) << k.line;
    if (k.points == 1) {
      EXPECT_FLOAT_EQ(f.points[0].position, 10.0f) << k.line;
      EXPECT_FLOAT_EQ(f.points[0].height, 200.0f) << k.line;
      EXPECT_EQ(f.points[0].code, k.code) << k.line;
    }
  }
}

TEST(BackgroundFile, LinesAreReadTo150Characters) {
  // The third number starts after column 150: the line is a point of two.
  const std::string line = "10.0 200.0" + std::string(145, ' ') + "7.0";
  // The line has 10 characters, then 145 blanks, so the 7.0 starts in column 156 and must not
  // become the codeword.
  const rd::Background_File f = rd::Parse_Background_File(line, "a.bgr");
  ASSERT_EQ(f.points.size(), 1u);
  EXPECT_EQ(f.points[0].code, 0.0f);
}

TEST(BackgroundFile, AtMost277Points) {
  std::string text = "! header\n";
  for (int i = 1; i <= 277; ++i) text += std::to_string(i) + " 1\n";
  EXPECT_EQ(rd::Parse_Background_File(text, "a.bgr").points.size(), 277u);
  text += "\n! comment\n278 1\n";
  const rd::Background_File f = rd::Parse_Background_File(text, "dir/a.bgr");
  EXPECT_FALSE(f.ok);
  EXPECT_TRUE(f.points.empty());
  EXPECT_EQ(f.message, "The background file dir/a.bgr holds more than 277 points (the 278th is on line 281): nothing is imported");
}

// A failed opening is reported through ok and the message, with the path as it was given.
TEST(BackgroundFile, AFileThatCannotBeOpened) {
  const rd::Background_File f = rd::Read_Background_File("no/such/dir/x.bgr");
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(f.message, "The background file no/such/dir/x.bgr cannot be opened: nothing is imported");
}
