// The profile-intensity file: its name, the counts, the point list ended by
// a reflection past Num_Ref, the contribution lines, and the refusals.
#include <gtest/gtest.h>

#include "editor/editor_reader/tests/reader_support.h"

namespace {

namespace em = qv::editor_model;
using qv::editor_reader::Spr_Profile_Set;

// Builds the lines for n contributions: eight to a line after 24 blanks, value j being 0.5 + j in
// a 12-column field. For n = 17 the lines hold 8, 8 and 1 values, the last 16.5, so a test can
// tell a value's index from the value itself.
std::string contributions(int n) {
  std::string s;
  for (int k = 0; k < n; k += 8) {
    std::string line(24, ' ');
    for (int j = k; j < std::min(n, k + 8); ++j) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%12.4f", 0.5 + j);
      line += buf;
    }
    s += line + "\n";
  }
  return s;
}

struct Spr : editor_reader_test::Reader_Fixture {
  int read(const std::string& name, int num_ref) {
    // The reset comes before the assignments so that it cannot undo them.
    em::Editor_Reset_Job_Data();
    em::Pattern_Tables.Spr_File_Name(1) = name;
    em::Job_Controls.Num_Ref = num_ref;
    // One test reads several files in a row; the code and messages are cleared so that a refusal's
    // 100 is not taken for the result of the next read.
    qv::text::FindFMT_Error_Code = 0;
    qv::text::FindFMT_Message_Lines.count = 0;
    qv::editor_reader::Editor_Read_Spr_File(1);
    return qv::text::FindFMT_Error_Code;
  }
  std::string message() const { return std::string(qv::text::FindFMT_Message_Lines.line(1).trimmed()); }
};

// Points with 1, 8 and 17 contributions (one, one and three lines), then one
// whose NRef2 passes Num_Ref.
const std::string File = "! Npoi  Neff x-unit\n   4   30  2theta\n! comment\n! comment\n"
                         "  1 1  5  5  100.0  4.0  90.0  10.0  20.00 0 0\n" + contributions(1) +
                         "  2 2  3 10  200.0  9.0  190.0  11.0  20.05 0 0\n" + contributions(8) +
                         "  3 3  1 17  300.0 16.0  290.0  12.0  20.10 0 0\n" + contributions(17) +
                         "  4 4  20 40 400.0 25.0  390.0  13.0  20.15 0 0\n" + contributions(21);

TEST(SprFile, PointsContributionsAndTheEndOfTheList) {
  Spr f;
  f.file("prof.spr", File);
  ASSERT_EQ(f.read("prof", 0), 0) << f.message();
  const auto& s = Spr_Profile_Set;
  EXPECT_EQ(em::Job_Controls.Num_Ref, 30);  // Num_Ref 0 takes Neff
  EXPECT_EQ(s.Neff, 30);
  EXPECT_EQ(s.x_unit, "2theta");
  // The header announces four points, but the fourth covers reflections 20 to 40 and 40 > 30, so
  // three are kept.
  ASSERT_EQ(s.Npoi, 3);
  ASSERT_EQ(s.points.size(), 3u);
  EXPECT_EQ(s.points[0].n_contributions, 1);
  EXPECT_EQ(s.points[2].n_contributions, 17);
  // Index 16 is the only value on the point's third line, so this shows that continuation lines
  // are joined in order.
  EXPECT_FLOAT_EQ(s.points[2].jLPC_x_Omega[16], 16.5f);
  EXPECT_FLOAT_EQ(s.points[1].jLPC_x_Omega[7], 7.5f);
  // Point 2 covers reflections 3 to 10, and the index is counted back from MaxREFLX using the
  // upper one, 10.
  EXPECT_EQ(s.points[1].first_from_end, em::Run_Dimensions.MaxREFLX - 10 + 1);
  // Point 4 passes Num_Ref: its sigma^2 is counted, its yobs not.
  EXPECT_DOUBLE_EQ(s.sum_yobs, 600.0);
  EXPECT_DOUBLE_EQ(s.mean_sigma2, (4.0 + 9.0 + 16.0 + 25.0) / 4);
}

TEST(SprFile, NamesAndRefusals) {
  Spr f;
  f.file("prof.dat", File);
  EXPECT_EQ(f.read("prof.dat", 0), 0) << f.message();  // a name with a dot is taken as it is
  // Contributions longer than the file.
  f.file("cut.spr", File.substr(0, File.rfind('\n', File.size() - 2) + 1));
  // The limit of 100 keeps point 4 in the list; with 0 it would be Neff, 30, and the point would
  // be past it. The cut leaves 16 of its 21 contributions.
  EXPECT_EQ(f.read("cut", 100), 100);
  EXPECT_NE(f.message().find("ends inside the contributions"), std::string::npos) << f.message();
  // The range 1 to 9 asks for nine contributions; the second word on their line is no number.
  f.file("short.spr", "! t\n   2   30  2theta\n! c\n! c\n  1 1 1 9 1 1 1 1 1\n" + std::string(24, ' ') + " 1.0 x\n");
  EXPECT_EQ(f.read("short", 50), 100);
  EXPECT_NE(f.message().find("a contribution does not read"), std::string::npos) << f.message();
  f.file("counts.spr", "! t\n  two 30  2theta\n");
  EXPECT_EQ(f.read("counts", 50), 100);
  EXPECT_NE(f.message().find("counts.spr line     2"), std::string::npos) << f.message();
  EXPECT_EQ(f.read("absent", 50), 100);
  EXPECT_EQ(f.message(), " Error reading the profile intensity file: absent.spr");
  // A negative count is not refused: it gives an empty list.
  f.file("neg.spr", "! t\n  -3 30  2theta\n! c\n! c\n");
  EXPECT_EQ(f.read("neg", 50), 0) << f.message();
  EXPECT_TRUE(Spr_Profile_Set.points.empty());
}

TEST(SprFile, IntegerFormats) {
  // The width is the digit count for positive numbers, while 0 and negative numbers take the full
  // 9.
  const struct { int n; const char* fmt; int digits; } cases[] = {
      {7, "(a,i1)", 1}, {0, "(a,i9)", 9}, {12345678, "(a,i8)", 8}, {-5, "(a,i9)", 9}, {100000000, "(a,i9)", 9}, {10, "(a,i2)", 2}};
  for (const auto& c : cases) {
    int d = 0;
    EXPECT_EQ(qv::editor_reader::Editor_Format_Int_Suffix(c.n, &d), c.fmt) << c.n;
    EXPECT_EQ(d, c.digits) << c.n;
  }
}

}  // namespace
