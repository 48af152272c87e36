// The lines after the output lines: VARY and FIX lines with their give-backs,
// the ratio and backgd words, background points and excluded regions, the
// additional scattering factors; and the line numbering and the debug
// listing over every line of a file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "editor/editor_reader/reader_io.h"
#include "editor/editor_reader/tests/reader_support.h"

namespace em = qv::editor_model;
using editor_reader_test::layout_a;
using editor_reader_test::layout_a_job;
using editor_reader_test::Reader_Fixture;

namespace {

auto& P = em::Pattern_Tables;

std::string first_line(const editor_reader_test::Outcome& o) { return o.lines.empty() ? "" : o.lines[0]; }

TEST(VaryLines, OrdersAndGiveBacks) {
  struct Case {
    const char* what;
    const char* lines;  // after the wavelength line
    bool vary, fix;
    const char* vary_line;
    const char* fix_line;
    int code;  // 0, or > 0 when the next reader fails on a left-over line
  };
  const Case cases[] = {
      {"none", "", false, false, "", "", 0},
      {"VARY then FIX", "! c\nVARY x y ratio\n! c\nFIX backgd\n", true, true, "VARY x y ratio", "FIX backgd", 0},
      {"FIX alone", "FIX ratio\n", false, true, "", "FIX ratio", 0},
      {"blank-led comment with the keyword", "  ! VARY ratio\n", true, false, "  ! VARY ratio", "", 0},
      {"FIX before VARY", "FIX ratio\nVARY ratio\n", false, true, "", "FIX ratio", 1},
      {"capital RATIO", "VARY RATIO\n", true, false, "VARY RATIO", "", 0},
  };
  for (const auto& c : cases) {
    Reader_Fixture f;
    f.file("xy.dat");
    const auto o = f.read(layout_a(layout_a_job(), " 1.54056 1.54439 0.5 40.0 8.0 0.91 0.0 0.0 0.0 0.0", " 10 1 0\n 60 1 0\n 120 1 0\n", c.lines));
    if (c.code != 0) {
      EXPECT_GT(o.code, 0) << c.what;
      continue;
    }
    ASSERT_EQ(o.code, 0) << c.what << ": " << first_line(o);
    EXPECT_EQ(P.Has_Vary_Line(1), c.vary) << c.what;
    EXPECT_EQ(P.Has_Fix_Line(1), c.fix) << c.what;
    if (c.vary) {
      EXPECT_EQ(P.Vary_Line(1).trimmed(), c.vary_line) << c.what;
    }
    if (c.fix) {
      EXPECT_EQ(P.Fix_Line(1).trimmed(), c.fix_line) << c.what;
    }
    // The ratio word in small letters frees slot 13; FIX changes nothing here.
    const bool ratio = c.vary && std::string(c.vary_line).find("ratio") != std::string::npos;
    EXPECT_FLOAT_EQ(P.Global_Param_Code(13, 1), ratio ? 1.0f : 0.0f) << c.what;
  }
}

TEST(VaryLines, ASecondFileWithoutThemKeepsNoneOfTheFirst) {
  Reader_Fixture f;
  f.file("xy.dat");
  ASSERT_EQ(f.read(layout_a(layout_a_job(), " 1.54 1.54 0.5 40 8 0.9 0 0 0 0", " 10 1 0\n 60 1 0\n 120 1 0\n",
                            "VARY ratio\nFIX ratio\n"))
                .code,
            0);
  ASSERT_TRUE(P.Has_Vary_Line(1));
  ASSERT_EQ(f.read(layout_a()).code, 0);
  EXPECT_FALSE(P.Has_Vary_Line(1));
  EXPECT_FALSE(P.Has_Fix_Line(1));
}

TEST(BackgroundLines, PointsRegionsAndTheBackgdWords) {
  // Points at 10, 20 and 30; excluded region 20 to 30 holds the last two.
  const std::string job = "   0   7   3   1   0   0   0   0   0   0   0   0   0   0";
  const std::string back = " 10.0 1.0 0.0\n 20.0 2.0 0.0\n 30.0 3.0 0.03\n";
  const auto with = [&](const std::string& words) {
    std::string s = layout_a(job, " 1.54 1.54 0.5 40 8 0.9 0 0 0 0", back, words);
    s.replace(s.find(" 0.0 10.0\n"), 10, " 20.0 30.0\n");
    return s;
  };
  struct Case {
    const char* words;
    float c1, c2, c3;
    bool refined;
  };
  const Case cases[] = {
      {"", 0.0f, 0.0f, 0.03f, false},
      {"VARY backgd\n", 1.0f, 0.0f, 0.03f, true},  // points in the region keep their codes
      {"VARY backgd\nFIX backgd\n", 0.0f, 0.0f, 0.0f, false},
  };
  for (const auto& c : cases) {
    Reader_Fixture f;
    f.file("xy.dat");
    const auto o = f.read(with(c.words));
    ASSERT_EQ(o.code, 0) << c.words << first_line(o);
    EXPECT_FLOAT_EQ(P.Global_Param_Code(14, 1), c.c1) << c.words;
    EXPECT_FLOAT_EQ(P.Global_Param_Code(15, 1), c.c2) << c.words;
    EXPECT_FLOAT_EQ(P.Global_Param_Code(16, 1), c.c3) << c.words;
    EXPECT_EQ(P.Bckg_Refined(1), c.refined) << c.words;
  }
}

TEST(BackgroundLines, NegativeCountsPointsAndCoefficients) {
  // -6 reads six points in the head; -5 and -3 read none there, and their
  // coefficient pairs in the pattern block (-5 with two optional pairs,
  // absent here: the look-ahead comment lines are consumed).
  const std::string pair = " 1 2 3 4 5 6\n 0 0 0 0 0 0\n";
  struct Case {
    const char* nba;
    int points_read;
    std::string block;
  };
  for (const Case& c : {Case{"-6", 6, ""}, Case{"-5", 0, pair + pair + "! no pair\n! no pair\n"},
                        Case{"-3", 0, pair + pair}}) {
    std::string back;
    for (int k = 1; k <= c.points_read; ++k) back += " " + std::to_string(10 * k) + " 1.0 0.0\n";
    Reader_Fixture f;
    f.file("xy.dat");
    const auto o =
        f.read(layout_a(std::string("   0   7  ") + c.nba + "   1   0   0   0   0   0   0   0   0   0   0",
                        " 1.54 1.54 0.5 40 8 0.9 0 0 0 0", back) +
               c.block);
    ASSERT_EQ(o.code, 0) << c.nba << first_line(o);
    EXPECT_EQ(P.Nba(1), std::abs(std::stoi(c.nba)));
    EXPECT_EQ(P.Nba_Sign(1), -1);
    EXPECT_FLOAT_EQ(P.Bck_Pos(1, 1), c.points_read > 0 ? 10.0f : 0.0f) << c.nba;
    EXPECT_FLOAT_EQ(P.Global_Param_Value(20, 1), c.block.empty() ? 0.0f : 1.0f) << c.nba;
  }
}

// A file with scattering entries after the excluded region.
std::string with_scattering(int nsc, const char* job, const std::string& entries) {
  return layout_a(std::string("   ") + job + "   7   3   1  " + std::to_string(nsc) +
                      "   0   0   0   0   0   0   0   0   0",
                  " 1.54 1.54 0.5 40 8 0.9 0 0 0 0", " 10 1 0\n 60 1 0\n 120 1 0\n", "", entries);
}

TEST(ScatteringFactors, AnalyticAndTabulatedEntries) {
  {
    // X-ray pattern: a type-0 name in capitals is stored in small letters;
    // the pairs before the coefficient line are kept, entry by entry.
    Reader_Fixture f;
    f.file("xy.dat");
    const auto o = f.read(with_scattering(2, "0",
                                          "FE3P 0.1 0.2 0\n 1.5 2.5 0.0 0 0 0 0 0 0\n 1 2 3 4 5 6 7 8 9\n"
                                          "O2M 0.3 0.4 0\n 9 8 7 6 5 4 3 2 1\n"));
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_EQ(P.Scat_Name(1, 1).trimmed(), "fe3p");
    EXPECT_EQ(P.Sf_Aux_N(1, 1), 1);
    EXPECT_FLOAT_EQ(P.Sf_Aux1(1, 1, 1), 1.5f);
    EXPECT_FLOAT_EQ(P.Sf_Aux2(1, 1, 1), 2.5f);
    EXPECT_FLOAT_EQ(P.Scat_Coeff(3, 1, 1), 3.0f);
    EXPECT_EQ(P.Sf_Aux_N(2, 1), 0);
    EXPECT_FLOAT_EQ(P.Scat_Coeff(1, 2, 1), 9.0f);
  }
  {
    // Neutron pattern: a type-0 entry is its line alone; a tabulated entry
    // ends at the abscissa -100.
    Reader_Fixture f;
    f.file("xy.dat");
    const auto o = f.read(with_scattering(-2, "1", "Ab 0.1 0.2 0\nCd 0.3 0.4 1\n 0.0 1.0\n 0.1 0.9\n 0.2 0.8\n -100 0\n"));
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_EQ(P.Scat_Name(1, 1).trimmed(), "Ab");
    EXPECT_EQ(P.Scat_Tab_N(2, 1), 3);
    EXPECT_FLOAT_EQ(P.Scat_Tab_X(3, 2, 1), 0.2f);
    EXPECT_FLOAT_EQ(P.Scat_Coeff(3, 2, 1), 0.8f);
  }
  {
    // 59 points without the end mark: the table ends, the next line is the
    // next entry's.
    std::string pts;
    for (int k = 1; k <= 59; ++k) pts += " " + std::to_string(k) + " 1.0\n";
    Reader_Fixture f;
    f.file("xy.dat");
    const auto o = f.read(with_scattering(-2, "1", "Ab 0.1 0.2 1\n" + pts + "Cd 0.3 0.4 2\n"));
    ASSERT_EQ(o.code, 0) << first_line(o);
    EXPECT_EQ(P.Scat_Tab_N(1, 1), 59);
    EXPECT_EQ(P.Scat_Type(2, 1), 2);
  }
  {
    std::string lines;
    for (int k = 1; k <= 61; ++k) lines += " 1 2 0 0 0 0 0 0 0\n";
    Reader_Fixture f;
    f.file("xy.dat");
    const auto o = f.read(with_scattering(1, "0", "Xx 0.1 0.2 1\n" + lines));
    EXPECT_EQ(o.code, 100);
    EXPECT_EQ(o.lines, std::vector<std::string>{" Too many scattering factor entries"});
  }
}

// Every data line k of a file: its first field replaced by "x" gives an
// error naming line k; the debug listing of the good file holds every line
// once, in order.
void check_line_numbers(const std::string& pcr, const std::vector<std::string>& data_files) {
  std::vector<std::string> lines;
  {
    std::istringstream in(pcr);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    const std::size_t a = l.find_first_not_of(' ');
    if (a == std::string::npos || l[a] == '!') continue;
    const std::size_t b = l.find(' ', a);
    std::string broken;
    for (std::size_t i = 0; i < lines.size(); ++i)
      broken += (i == k ? l.substr(0, a) + "x" + (b == std::string::npos ? "" : l.substr(b)) : lines[i]) + "\n";
    Reader_Fixture f;
    for (const auto& d : data_files) f.file(d);
    const auto o = f.read(broken);
    const std::string where = "line " + std::to_string(k + 1) + ": " + l;
    // A name line read as text takes "x" as a name: the error names the file.
    if (o.code == 0 || (!o.lines.empty() && o.lines[0].find("does not exist") != std::string::npos)) continue;
    bool named = false;
    for (const auto& m : o.lines) named = named || m.find(std::to_string(k + 1)) != std::string::npos;
    EXPECT_TRUE(named) << where << " -> " << first_line(o);
    EXPECT_EQ(o.line_number, static_cast<int>(k + 1)) << where;
  }
  Reader_Fixture f;
  for (const auto& d : data_files) f.file(d);
  std::string title = pcr;
  title.insert(0, "print_PCR ");
  const auto o = f.read(title);
  ASSERT_EQ(o.code, 0);
  // The lines consumed, in order, each once (data lines left-adjusted).
  std::ifstream in(f.dir() / "debug_PCR.lst");
  std::vector<std::string> listed;
  for (std::string l; std::getline(in, l);) listed.push_back(qv::editor_reader::detail::left_adjusted(l));
  std::vector<std::string> expected;
  {
    std::istringstream src(title);
    for (std::string l; std::getline(src, l) && static_cast<int>(expected.size()) < o.line_number;)
      expected.push_back(qv::editor_reader::detail::left_adjusted(l));
  }
  EXPECT_EQ(listed, expected);
}

TEST(LineNumbers, EveryDataLineIsNamedAndListedOnce) {
  check_line_numbers(layout_a(layout_a_job(), " 1.54 1.54 0.5 40 8 0.9 0 0 0 0", " 10 1 0\n 60 1 0\n 120 1 0\n",
                              "! before\nVARY backgd\n") +
                         "! plot\nPattern to plot\n 10.0 100.0 1\n! after\n",
                     {"xy.dat"});
  check_line_numbers(with_scattering(-1, "1", "Ab 0.1 0.2 1\n 0.0 1.0\n -100 0\n"), {"xy.dat"});
}

}  // namespace
